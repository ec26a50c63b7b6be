// The status bar: parts, texts, owner drawing, simple mode and its place at
// the bottom of the parent.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/win/commctrl/statusbar.h"

namespace {

namespace dt = vesk::display::test;

// Checks a status bar through its messages, its placement and its painting. MakeBar creates it
// with the text "Ready" in its single first part; the tests then split it into parts, whose
// indexes later calls use, so the splitting has to come first. PartText reads a part back together
// with the packed result that holds its length and drawing style. Owner drawing and mode changes
// are seen through the fixture's callback and its record of notification codes.
class StatusBar : public bars::BarTest {
protected:
    HWND MakeBar(DWORD style = 0)
    {
        HWND sb = Ctl(STATUSCLASSNAME, u"Ready", style, {0, 0, 10, 10}, 60);
        return sb;
    }
    static std::u16string PartText(HWND sb, int part, LRESULT* result = nullptr)
    {
        // SB_GETTEXT is given no buffer size, so the texts used here must stay below 256
        // characters. Zeroing the buffer makes a part that writes nothing read as an empty string.
        WCHAR buf[256] = {};
        LRESULT r = SendMessage(sb, SB_GETTEXT, part, reinterpret_cast<LPARAM>(buf));
        if (result) *result = r;
        return buf;
    }
};

TEST_F(StatusBar, PartsAndTexts)
{
    HWND sb = MakeBar();
    EXPECT_EQ(PartText(sb, 0), u"Ready") << "the window text is part 0";
    // These are the right edges of the parts in client pixels, and -1 stretches the last part to
    // the end of the bar.
    int rights[] = {100, 250, -1};
    EXPECT_TRUE(SendMessage(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights)));
    int got[5] = {};
    // The reply is the number of parts the bar has, not the number asked for: 3 although there is
    // room for 5, and 3 again with no array at all.
    EXPECT_EQ(SendMessage(sb, SB_GETPARTS, 5, reinterpret_cast<LPARAM>(got)), 3);
    EXPECT_EQ(got[1], 250);
    EXPECT_EQ(got[2], -1);
    EXPECT_EQ(SendMessage(sb, SB_GETPARTS, 0, 0), 3);

    // The part index is in the low byte and the drawing style above it. Reading back packs the 11
    // characters into the low word and the style into the high word.
    EXPECT_TRUE(SendMessage(sb, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>(u"Ln 4, Col 7")));
    LRESULT r = 0;
    EXPECT_EQ(PartText(sb, 1, &r), u"Ln 4, Col 7");
    EXPECT_EQ(LOWORD(r), 11);
    EXPECT_EQ(HIWORD(r), SBT_POPOUT);
    EXPECT_EQ(SendMessage(sb, SB_GETTEXTLENGTH, 1, 0), MAKELONG(11, SBT_POPOUT));
    SetWindowText(sb, u"Building");
    EXPECT_EQ(PartText(sb, 0), u"Building");

    RECT a{}, b{}, c{};
    EXPECT_TRUE(SendMessage(sb, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&a)));
    EXPECT_TRUE(SendMessage(sb, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&b)));
    EXPECT_TRUE(SendMessage(sb, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&c)));
    RECT client;
    GetClientRect(sb, &client);
    EXPECT_EQ(a.right, 100);
    EXPECT_GT(b.left, a.right);
    EXPECT_EQ(b.right, 250);
    EXPECT_EQ(c.right, client.right);
    int borders[3] = {-1, -1, -1};
    EXPECT_TRUE(SendMessage(sb, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
    EXPECT_EQ(b.left - a.right, borders[2]);

    // Out-of-range parts and null pointers.
    EXPECT_FALSE(SendMessage(sb, SB_SETTEXT, 3, reinterpret_cast<LPARAM>(u"x")));
    EXPECT_FALSE(SendMessage(sb, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&a)));
    EXPECT_FALSE(SendMessage(sb, SB_GETRECT, 0, 0));
    EXPECT_FALSE(SendMessage(sb, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(rights)));
    EXPECT_FALSE(SendMessage(sb, SB_SETPARTS, 300, reinterpret_cast<LPARAM>(rights)));
    EXPECT_FALSE(SendMessage(sb, SB_SETPARTS, 2, 0));
    EXPECT_FALSE(SendMessage(sb, SB_GETBORDERS, 0, 0));
    EXPECT_EQ(SendMessage(sb, SB_GETTEXT, 7, 0), 0);
    EXPECT_TRUE(SendMessage(sb, SB_SETTEXT, 0, 0)) << "a null text clears the part";
    EXPECT_EQ(PartText(sb, 0), u"");
    // Fewer parts drop the texts of the others.
    SendMessage(sb, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(rights));
    EXPECT_EQ(SendMessage(sb, SB_GETTEXTLENGTH, 1, 0), 0);
}

TEST_F(StatusBar, SitsAtTheBottomOfTheParentAndFollowsItsSize)
{
    HWND sb = MakeBar(SBARS_SIZEGRIP);
    // Compares the bar with the parent's client area in the parent's own coordinates and returns
    // the height, so that callers can check it across resizes. The 10 by 10 rectangle given at
    // creation has no say in the placement.
    auto check = [&] {
        RECT pr, wr;
        GetClientRect(host, &pr);
        GetWindowRect(sb, &wr);
        MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&wr), 2);
        EXPECT_EQ(wr.left, 0);
        EXPECT_EQ(wr.right, pr.right);
        EXPECT_EQ(wr.bottom, pr.bottom);
        return wr.bottom - wr.top;
    };
    int h = check();
    EXPECT_GE(h, 18);
    SetWindowPos(host, nullptr, 0, 0, 300, 250, SWP_NOMOVE | SWP_NOZORDER);
    // The size in the message is zero; the bar takes its new place from the parent's client area.
    // The minimum height set below is likewise followed by this message before it is checked.
    SendMessage(sb, WM_SIZE, 0, 0);
    EXPECT_EQ(check(), h);
    SendMessage(sb, SB_SETMINHEIGHT, 40, 0);
    SendMessage(sb, WM_SIZE, 0, 0);
    EXPECT_GE(check(), 40);
    // The grip answers as the bottom-right corner of a frame.
    RECT wr;
    GetWindowRect(sb, &wr);
    // The hit test takes screen coordinates, hence the window rectangle. Two pixels in from the
    // right corner is on the grip; the same height at the left is not.
    EXPECT_EQ(SendMessage(sb, WM_NCHITTEST, 0, MAKELPARAM(wr.right - 2, wr.bottom - 2)), HTBOTTOMRIGHT);
    EXPECT_NE(SendMessage(sb, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 2, wr.bottom - 2)), HTBOTTOMRIGHT);
}

TEST_F(StatusBar, OwnerDrawnPartsAndSimpleMode)
{
    HWND sb = MakeBar();
    int rights[] = {80, -1};
    SendMessage(sb, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
    std::vector<std::pair<UINT, ULONG_PTR>> drawn;
    onDrawItem = [&](DRAWITEMSTRUCT* dis, LRESULT* r) {
        drawn.emplace_back(dis->itemID, dis->itemData);
        FillRect(dis->hDC, &dis->rcItem, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        *r = TRUE;
        return true;
    };
    // With SBT_OWNERDRAW the last argument is a plain value, not a string. The bar hands it back
    // as itemData when the part is drawn, and as the reply to SB_GETTEXT.
    SendMessage(sb, SB_SETTEXT, 1 | SBT_OWNERDRAW, 0x1234);
    EXPECT_EQ(SendMessage(sb, SB_GETTEXT, 1, 0), 0x1234) << "an owner-drawn part answers its value";
    UpdateWindow(sb);
    // Part 0 has ordinary text and is painted by the bar itself, so one paint asks the parent for
    // part 1 alone.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].first, 1u);
    EXPECT_EQ(drawn[0].second, 0x1234u);
    RECT r{};
    SendMessage(sb, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(dt::PixelAt(sb, (r.left + r.right) / 2, (r.top + r.bottom) / 2), RGB(0, 0, 0));

    // Simple mode shows its own text in one pane and keeps the parts' texts.
    SendMessage(sb, SB_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Part zero"));
    SendMessage(sb, SB_SIMPLE, TRUE, 0);
    EXPECT_TRUE(SendMessage(sb, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(CountCode(SBN_SIMPLEMODECHANGE), 1);
    SendMessage(sb, SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>(u"Menu help"));
    // Forgets the earlier drawing, so that an empty list shows that the forced repaint in simple
    // mode skipped the owner-drawn part.
    drawn.clear();
    InvalidateRect(sb, nullptr, TRUE);
    UpdateWindow(sb);
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(PartText(sb, SB_SIMPLEID), u"Menu help");
    SendMessage(sb, SB_SIMPLE, FALSE, 0);
    EXPECT_EQ(PartText(sb, 0), u"Part zero");
    EXPECT_EQ(CountCode(SBN_SIMPLEMODECHANGE), 2);
}

} // namespace
