// The colour-scheme list box: items in the scheme's colours, an empty item
// one line high, the brush of colour requests after a colour change, data
// left alone on deletion, and Enter posted to its parent only.
#include "mainframe/CZvListBox.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/keyboard.h"
#include "tests/controls/ModalStep.h"
#include "tests/mainframe/SchemeColorsFixture.h"

#include <string>

namespace dt = vesk::display::test;

namespace {

constexpr UINT kListId = 101;
constexpr DWORD kStyle =
    WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS | LBS_NOTIFY;

class ZvListBoxTest : public SchemeColorsFixture {
protected:
    void SetUp() override
    {
        SchemeColorsFixture::SetUp();
        ASSERT_TRUE(list_.Create(kStyle, CRect(10, 10, 210, 160), host_, kListId));
    }
    RECT ItemRect(int index)
    {
        RECT rc{};
        list_.SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rc));
        return rc;
    }
    HBRUSH AskBrush()
    {
        const HDC dc = ::GetDC(list_.m_hWnd);
        const HBRUSH brush = reinterpret_cast<HBRUSH>(
            host_->SendMessage(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(list_.m_hWnd)));
        ::ReleaseDC(list_.m_hWnd, dc);
        return brush;
    }
    CZvListBox list_;
};

// Enter in the list comes to the dialog as the list's message; the dialog's
// default button would end it with IDOK instead.
class EnterDialog : public CDialog {
public:
    EnterDialog() { InitModalIndirect(&OkOnlyDialogTemplate(), nullptr); }
    CZvListBox list;
    WPARAM wParam = 99;
    LPARAM lParam = 99;
    int messages = 0;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        list.Create(kStyle, CRect(5, 5, 150, 80), this, kListId);
        list.AddString(u"one");
        list.SetCurSel(0);
        list.SetFocus();
        SetTimer(1, 5000, nullptr); // a limit: no answer in time ends the dialog
        return FALSE;
    }
    afx_msg LRESULT OnListEnter(WPARAM w, LPARAM l)
    {
        wParam = w;
        lParam = l;
        ++messages;
        EndDialog(IDCANCEL);
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR) { EndDialog(IDABORT); }
    DECLARE_MESSAGE_MAP()

};

BEGIN_MESSAGE_MAP(EnterDialog, CDialog)
    ON_MESSAGE(CZvListBox::kEnterMessage, OnListEnter)
    ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

TEST_F(ZvListBoxTest, ItemsPaintInTheSchemeColoursAndTheSelectionInverted)
{
    list_.AddString(u"HHHH");
    list_.AddString(u"");
    list_.AddString(u"HHHH");
    list_.SetCurSel(2);
    list_.Invalidate();
    list_.UpdateWindow();
    dt::PumpUntilIdle();
    const struct {
        int item;
        COLORREF back, text;
    } cases[] = {{0, kBack, kText}, {2, kSelBack, kSelText}};
    for (const auto& c : cases) {
        const RECT rc = ItemRect(c.item);
        const int middle = (rc.top + rc.bottom) / 2;
        EXPECT_EQ(dt::PixelAt(list_.m_hWnd, rc.right - 3, middle), c.back) << c.item;
        EXPECT_TRUE(RowHas(list_.m_hWnd, middle, rc.left, rc.left + 60, c.text)) << c.item;
    }
    // Below the last item the background is the scheme's too.
    EXPECT_EQ(dt::PixelAt(list_.m_hWnd, 5, ItemRect(2).bottom + 10), kBack);
    // The empty item is one line high, like the others.
    const int full = static_cast<int>(list_.SendMessage(LB_GETITEMHEIGHT, 0));
    EXPECT_GT(full, 5);
    EXPECT_EQ(static_cast<int>(list_.SendMessage(LB_GETITEMHEIGHT, 1)), full);
}

TEST_F(ZvListBoxTest, ColourRequestsGetABrushOfTheCurrentBackground)
{
    EXPECT_EQ(BrushColor(AskBrush()), kBack);
    // The scheme's background changes, then the system colours.
    const COLORREF next = RGB(90, 10, 10);
    SetBackground(next);
    list_.SendMessage(WM_SYSCOLORCHANGE);
    EXPECT_EQ(BrushColor(AskBrush()), next);
    EXPECT_EQ(BrushColor(CZvListBox::SharedBrush()), next);
    // A second list box shares it.
    CZvListBox other;
    ASSERT_TRUE(other.Create(kStyle, CRect(220, 10, 300, 100), host_, kListId + 1));
    const HDC dc = ::GetDC(other.m_hWnd);
    const HBRUSH brush = reinterpret_cast<HBRUSH>(
        host_->SendMessage(WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(other.m_hWnd)));
    ::ReleaseDC(other.m_hWnd, dc);
    EXPECT_EQ(brush, AskBrush());
    // Erasing uses the current colour.
    list_.Invalidate();
    list_.UpdateWindow();
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(list_.m_hWnd, 5, 100), next);
}

TEST_F(ZvListBoxTest, DeletingItemsLeavesTheirDataAlone)
{
    int kept = 7;
    list_.AddString(u"number");
    list_.SetItemData(0, 12345);
    list_.AddString(u"pointer");
    list_.SetItemDataPtr(1, &kept);
    EXPECT_EQ(list_.DeleteString(0), 1);
    list_.ResetContent();
    EXPECT_EQ(kept, 7);
    EXPECT_EQ(list_.GetCount(), 0);
}

TEST_F(ZvListBoxTest, EnterReachesTheParentAndClosesNoDialog)
{
    EnterDialog dialog;
    modal_step::WhenUp(
        [&] { return dialog.m_hWnd && ::GetFocus() == dialog.list.m_hWnd ? dialog.m_hWnd : nullptr; },
        [](HWND) { dt::Press(VK_RETURN); });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "IDOK: the dialog took the Enter; IDABORT: nothing came";
    EXPECT_EQ(dialog.messages, 1);
    EXPECT_EQ(dialog.wParam, 0u);
    EXPECT_EQ(dialog.lParam, 13);
    modal_step::Disarm();
}
