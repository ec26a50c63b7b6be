// The in-place editor's start record: every rule that refuses a record, and
// a refused record leaving the edit as it was; a started edit grows with
// its text inside the bounding rectangle and never below the smallest one.
#include "ShortcutBarSample.h"

using namespace shb_sample;

namespace {

class SHBEditTest : public ShortcutBarSampleTest {
protected:
    // A record that passes every rule, so a case that spoils one thing is refused for that thing
    // alone. The text has 5 characters, and the display and smallest rectangles lie inside the
    // bound.
    SHB_EDIT_PARAMS Good() const
    {
        SHB_EDIT_PARAMS p{};
        p.nMask = SHB_EP_TEXT | SHB_EP_RECT | SHB_EP_BOUND_RECT | SHB_EP_AUTO_SIZE | SHB_EP_SELECTION |
                  SHB_EP_MIN_RECT | SHB_EP_STYLE;
        p.lpszText = u"Hello";
        p.rectDisplay = CRect(20, 20, 60, 40);
        p.rectBound = CRect(10, 10, 180, 60);
        p.rectMin = CRect(20, 20, 60, 40);
        p.bAutoSize = TRUE;
        p.nSelStart = 0;
        p.nSelEnd = -1;
        p.dwStyle = WS_BORDER | ES_AUTOHSCROLL | ES_CENTER;
        return p;
    }
};

TEST_F(SHBEditTest, RecordsBreakingARuleAreRefusedAndChangeNothing)
{
    COXSHBEdit* edit = dialog.bar.GetTitleEdit();
    ASSERT_TRUE(::IsWindow(edit->m_hWnd));
    struct Case {
        const char* name;
        std::function<void(SHB_EDIT_PARAMS&)> spoil;
    };
    // With 5 characters a start of 5 is already too far, as is an end of 9. The bound runs from x
    // 10 to 180, so a left of 5 and a right of 200 fall outside. The last case drops the bound and
    // auto size, leaving the empty rectangle as the reason.
    const Case cases[] = {
        {"a mask bit above 0x200", [](SHB_EDIT_PARAMS& p) { p.nMask |= 0x400; }},
        {"auto size without a bound", [](SHB_EDIT_PARAMS& p) { p.nMask &= ~(SHB_EP_BOUND_RECT | SHB_EP_MIN_RECT); }},
        {"selection start past the text", [](SHB_EDIT_PARAMS& p) { p.nSelStart = 5; p.nSelEnd = 5; }},
        {"selection end past the text", [](SHB_EDIT_PARAMS& p) { p.nSelStart = 1; p.nSelEnd = 9; }},
        {"an empty rectangle", [](SHB_EDIT_PARAMS& p) { p.rectDisplay = CRect(20, 20, 20, 40); }},
        {"the rectangle outside the bound", [](SHB_EDIT_PARAMS& p) { p.rectDisplay = CRect(5, 20, 60, 40); }},
        {"the smallest outside the bound", [](SHB_EDIT_PARAMS& p) { p.rectMin = CRect(20, 20, 200, 40); }},
        {"an empty smallest rectangle", [](SHB_EDIT_PARAMS& p) { p.nMask &= ~SHB_EP_BOUND_RECT; p.nMask &= ~SHB_EP_AUTO_SIZE; p.rectMin = CRect(0, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        SHB_EDIT_PARAMS p = Good();
        c.spoil(p);
        // A refused start must keep the same window, so the handle is compared across the call.
        const HWND before = edit->m_hWnd;
        EXPECT_FALSE(edit->ValidateParams(&p)) << c.name;
        EXPECT_FALSE(edit->StartEdit(&p)) << c.name;
        EXPECT_EQ(edit->m_hWnd, before) << c.name << ": the window was not re-created";
        EXPECT_FALSE(::IsWindowVisible(edit->m_hWnd)) << c.name;
    }
    SHB_EDIT_PARAMS p = Good();
    // With a start of -1 the end is not held against the text length: 40 passes although the text
    // has 5 characters.
    p.nSelStart = -1;
    p.nSelEnd = 40;
    EXPECT_TRUE(edit->ValidateParams(&p)) << "a selection starting at -1 is accepted";
    EXPECT_TRUE(edit->ValidateParams(nullptr) == FALSE);
}

TEST_F(SHBEditTest, TheEditGrowsAroundItsCentreWithinTheBound)
{
    COXSHBEdit* edit = dialog.bar.GetTitleEdit();
    SHB_EDIT_PARAMS p = Good();
    ASSERT_TRUE(edit->StartEdit(&p));
    Pump();
    // Converts the window rectangle from screen to bar coordinates, the ones the record's
    // rectangles are given in.
    auto place = [&] {
        CRect r;
        edit->GetWindowRect(&r);
        dialog.bar.ScreenToClient(&r);
        return r;
    };
    edit->SetWindowText(u"A much longer title than before");
    Pump();
    const CRect wide = place();
    // 40 is the width the edit started with, 60 - 20.
    EXPECT_GT(wide.Width(), 40);
    EXPECT_LE(wide.right, 180);
    EXPECT_GE(wide.left, 10);
    // Compares sums of the edges instead of halved centres. The bound gives 10 + 180 = 190, and a
    // difference of 1 is allowed for an odd width.
    EXPECT_LE(std::abs((wide.left + wide.right) - (10 + 180)), 1) << "centred on the bound";
    edit->SetWindowText(u"");
    Pump();
    EXPECT_EQ(place(), CRect(20, 20, 60, 40)) << "no text: the smallest rectangle";
    edit->FinishEdit(FALSE);
}

} // namespace
