// The colour-scheme combo box: owner-drawn with strings whatever the style,
// items in the scheme's colours, its brush made anew on a colour change,
// only the data it was handed freed, and Enter and selection changes sent
// to its parent without closing a dialog.
#include "mainframe/CZvComboBox.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/keyboard.h"
#include "tests/controls/ModalStep.h"
#include "tests/mainframe/SchemeColorsFixture.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace dt = vesk::display::test;

namespace {

constexpr UINT kComboId = 102;

class ZvComboBoxTest : public SchemeColorsFixture {
protected:
    // The brush the box answers its own colour request with.
    HBRUSH AskBrush()
    {
        const HDC dc = ::GetDC(box_->m_hWnd);
        const LRESULT brush = host_->SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                 reinterpret_cast<LPARAM>(box_->m_hWnd));
        ::ReleaseDC(box_->m_hWnd, dc);
        return reinterpret_cast<HBRUSH>(brush);
    }
    void SetUp() override
    {
        SchemeColorsFixture::SetUp();
        box_ = std::make_unique<CZvComboBox>(); // its brush takes the colour of the moment
    }
    void TearDown() override
    {
        box_.reset();
        SchemeColorsFixture::TearDown();
    }
    std::unique_ptr<CZvComboBox> box_;
};

// Keys in a combo box of a dialog: what reaches the dialog.
class ComboDialog : public CDialog {
public:
    ComboDialog() { InitModalIndirect(&OkOnlyDialogTemplate(), nullptr); }
    CZvComboBox combo;
    UINT message = 0;
    WPARAM wParam = 99;
    LPARAM lParam = 99;

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        combo.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, CRect(5, 5, 150, 120), this, kComboId);
        combo.AddString(u"one");
        combo.AddString(u"two");
        combo.SetCurSel(0);
        combo.SetFocus();
        SetTimer(1, 5000, nullptr); // a limit: no answer in time ends the dialog
        return FALSE;
    }
    afx_msg LRESULT OnForwarded(WPARAM w, LPARAM l) { return Record(UM_FORWARD_KEYDOWN, w, l); }
    afx_msg LRESULT OnInfo(WPARAM w, LPARAM l) { return Record(UM_INFO_COMMAND, w, l); }
    afx_msg void OnTimer(UINT_PTR) { EndDialog(IDABORT); }
    DECLARE_MESSAGE_MAP()

private:
    LRESULT Record(UINT m, WPARAM w, LPARAM l)
    {
        if (message == 0) {
            message = m;
            wParam = w;
            lParam = l;
        }
        EndDialog(IDCANCEL);
        return 0;
    }
};

BEGIN_MESSAGE_MAP(ComboDialog, CDialog)
    ON_MESSAGE(UM_FORWARD_KEYDOWN, OnForwarded)
    ON_MESSAGE(UM_INFO_COMMAND, OnInfo)
    ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

TEST_F(ZvComboBoxTest, ADropDownListBecomesOwnerDrawnWithStrings)
{
    ASSERT_TRUE(box_->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 150), host_, kComboId));
    EXPECT_EQ(box_->GetStyle() & (CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS), CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS);
    box_->AddString(u"first");
    box_->AddString(u"");
    CString text;
    box_->GetLBText(0, text);
    EXPECT_EQ(text, CString(u"first"));
    // The empty item is one line high, like the others.
    const int full = static_cast<int>(box_->SendMessage(CB_GETITEMHEIGHT, 0));
    EXPECT_GT(full, 5);
    EXPECT_EQ(static_cast<int>(box_->SendMessage(CB_GETITEMHEIGHT, 1)), full);
}

TEST_F(ZvComboBoxTest, TheFieldPaintsInTheSchemeColoursAndRepaintsAfterAColourChange)
{
    ASSERT_TRUE(box_->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 200), host_, kComboId));
    box_->AddString(u"HHHH");
    box_->AddString(u"HHHH");
    box_->SetCurSel(0);
    const HWND field = box_->m_hWnd;
    auto paint = [&] {
        box_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        dt::PumpUntilIdle();
    };
    paint();
    CRect rc;
    box_->GetClientRect(&rc);
    const int middle = rc.Height() / 2;
    // The shown item: plain text on the scheme's background.
    EXPECT_EQ(dt::PixelAt(field, 6, middle), kBack);
    EXPECT_TRUE(RowHas(field, middle, 3, 60, kText));
    EXPECT_EQ(BrushColor(AskBrush()), kBack);

    const COLORREF next = RGB(90, 10, 10);
    SetBackground(next);
    box_->SendMessage(WM_SYSCOLORCHANGE);
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(field, 6, middle), next) << "repainted at once";
    EXPECT_EQ(BrushColor(AskBrush()), next);
}

TEST_F(ZvComboBoxTest, TheListsItemsPaintInTheSchemeColours)
{
    // A simple combo shows its list at all times: its items reach the box.
    ASSERT_TRUE(box_->Create(WS_CHILD | WS_VISIBLE | CBS_SIMPLE, CRect(10, 10, 200, 200), host_, kComboId));
    box_->AddString(u"HHHH");
    box_->AddString(u"HHHH");
    HWND list = nullptr;
    for (HWND child = ::GetWindow(box_->m_hWnd, GW_CHILD); child && !list; child = ::GetWindow(child, GW_HWNDNEXT)) {
        TCHAR name[32] = {};
        ::GetClassName(child, name, 32);
        if (CString(name) == u"ComboLBox") list = child;
    }
    ASSERT_NE(list, nullptr);
    box_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    dt::PumpUntilIdle();
    const int itemHeight = static_cast<int>(::SendMessage(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(itemHeight, 0);
    EXPECT_EQ(dt::PixelAt(list, 3, itemHeight / 2), kBack);
    EXPECT_TRUE(RowHas(list, itemHeight / 2, 3, 60, kText));
}

TEST_F(ZvComboBoxTest, DeletingAnItemFreesOnlyDataTheBoxWasHanded)
{
    ASSERT_TRUE(box_->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 200, 150), host_, kComboId));
    int kept = 7;
    box_->AddString(u"number");
    box_->SetItemData(0, 12345);
    box_->AddString(u"pointer");
    box_->SetItemDataPtr(1, &kept);
    box_->AddString(u"owned");
    box_->SetItemDataOwned(2, std::malloc(32));
    box_->AddString(u"owned too");
    box_->SetItemDataOwned(3, std::malloc(32));
    // A stored number or a caller's pointer handed to free would crash here
    // (the sanitizer reports it); the handed blocks are freed, or the leak
    // check at exit reports them.
    EXPECT_EQ(box_->DeleteString(0), 3);
    EXPECT_EQ(box_->DeleteString(1), 2);
    box_->ResetContent();
    EXPECT_EQ(kept, 7);
    EXPECT_EQ(box_->GetCount(), 0);
}

TEST_F(ZvComboBoxTest, EnterAndSelectionChangesReachTheParentAndCloseNoDialog)
{
    const struct {
        UINT key;
        UINT message;
        WPARAM wParam;
    } cases[] = {
        {VK_RETURN, UM_FORWARD_KEYDOWN, 13},
        {VK_DOWN, UM_INFO_COMMAND, 0},
    };
    for (const auto& c : cases) {
        ComboDialog dialog;
        modal_step::WhenUp([&] { return dialog.m_hWnd && dialog.combo.m_hWnd ? dialog.m_hWnd : nullptr; },
                           [&](HWND) { dt::Press(c.key); });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL) << "IDOK: the dialog took the key; IDABORT: nothing came";
        EXPECT_EQ(dialog.message, c.message) << c.key;
        EXPECT_EQ(dialog.wParam, c.wParam) << c.key;
        EXPECT_EQ(dialog.lParam, static_cast<LPARAM>(kComboId)) << c.key;
        modal_step::Disarm();
    }
}

// Enter while the list is dropped chooses the line and closes the list, as
// in any combo box; the parent hears no Enter.
TEST_F(ZvComboBoxTest, EnterInTheDroppedListClosesItAndReachesNoParent)
{
    ComboDialog dialog;
    bool dropped = false, stillDropped = true;
    modal_step::WhenUp([&] { return dialog.m_hWnd && dialog.combo.m_hWnd ? dialog.m_hWnd : nullptr; },
                       [&](HWND window) {
                           dialog.combo.ShowDropDown(TRUE);
                           dropped = dialog.combo.GetDroppedState() != FALSE;
                           dt::Press(VK_RETURN);
                           // Looked at once the dialog's own loop has taken the key.
                           modal_step::WhenUp([window] { return window; }, [&](HWND) {
                               stillDropped = dialog.combo.GetDroppedState() != FALSE;
                               if (dialog.message == 0) dialog.EndDialog(IDOK);
                           });
                       });
    EXPECT_EQ(dialog.DoModal(), IDOK) << "IDCANCEL: the parent heard Enter; IDABORT: the dialog took it";
    EXPECT_TRUE(dropped);
    EXPECT_FALSE(stillDropped);
    EXPECT_EQ(dialog.message, 0u);
    EXPECT_EQ(dialog.combo.GetCurSel(), 0) << "the line chosen";
    modal_step::Disarm();
}
