// The thin list and edit controls that turn a click, a key or a check
// change into one of the program's messages to their parent: one case for
// each thing each control does, with whether the message is sent (there
// when the control's handling returns) or posted (there only once the queue
// is served).
#include "controls/CInputEdit.h"
#include "controls/CItemCheckListBox.h"
#include "controls/CItemEdit.h"
#include "controls/CItemListBox.h"
#include "controls/CItemListCtrl.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CHeaderCtrl.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// One message as the parent received it. The defaulted comparison lets a test compare the whole
// recorded sequence at once, so an extra, missing or reordered message fails as surely as a wrong
// parameter.
struct Heard {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Heard&) const = default;
};

// Googletest picks this up when a comparison fails and prints the three numbers instead of the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Heard& h)
{
    return out << "{" << h.message << ", " << h.wParam << ", " << h.lParam << "}";
}

// The parent: keeps what the controls tell it.
class Parent : public CFrameWnd {
public:
    std::vector<Heard> heard;
    // Called as each message arrives.
    std::function<void()> onHeard;

protected:
    // The five messages under test are recorded and answered with 0; the rest goes on to the
    // frame. The record is stored before the callback runs, so onHeard already finds it in heard.
    // For a sent message the callback runs inside the control's own handler, which is how the
    // tests look at a control's state at the very moment it tells its parent.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case UM_PROCESS_INPUT_READY:
        case UM_CHILD_CLICKED:
        case UM_CHOOSE_OPTION_CHANGED:
        case UM_PROPLIST_SELECT_AT:
        case UM_PROPLIST_REDRAW_ITEM:
            heard.push_back({message, wParam, lParam});
            if (onHeard) onHeard();
            return 0;
        default: return CFrameWnd::WindowProc(message, wParam, lParam);
        }
    }
};

class ForwardingTest : public ::testing::Test {
protected:
    // The list view class has to be registered before a test creates a list control. The final
    // pump uses up the messages of the frame's creation and first showing, so that a test starts
    // with an idle queue.
    void SetUp() override
    {
        INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_LISTVIEW_CLASSES};
        ::InitCommonControlsEx(&classes);
        // An MFC frame deletes itself once its window is destroyed, so it is made on the heap and
        // TearDown destroys the window rather than deleting the object.
        parent_ = new Parent;
        ASSERT_TRUE(parent_->Create(nullptr, u"controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 420, 320)));
        dt::PumpUntilIdle();
    }
    void TearDown() override
    {
        if (parent_ && ::IsWindow(parent_->m_hWnd)) parent_->DestroyWindow();
        dt::PumpUntilIdle();
    }
    // Packs a client point the way mouse messages carry it, x in the low word and y in the high
    // one: {50, 120} becomes 120 * 65536 + 50 = 7864370.
    static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

    CWinApp app_{u"ForwardingTest"};
    Parent* parent_ = nullptr;
};

// The two Enters differ only in the last flag given to Press. The queue is served after each, so a
// posted message would be seen as well as a sent one.
TEST_F(ForwardingTest, InputEditTellsOfALineFeedOnly)
{
    CInputEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE, CRect(5, 5, 200, 60), parent_, 10));
    edit.SetFocus();
    dt::Type(u"ls");
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    EXPECT_TRUE(parent_->heard.empty()) << "text and a plain Enter are the edit's own";
    dt::Press(VK_RETURN, false, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(parent_->heard, (std::vector<Heard>{{UM_PROCESS_INPUT_READY, 0, 0}}));
    CString text;
    edit.GetWindowText(text);
    // Only the first two characters are compared, because what the Enters add to a multiline edit
    // does not matter here.
    EXPECT_EQ(text.Left(2), CString(u"ls")) << "the character got the edit's handling first";
}

TEST_F(ForwardingTest, ItemEditDrawsNoBorderAndTakesClicks)
{
    // The reference for the drawing: same styles and same size as the item edit, so a difference
    // at the same pixel comes from the class.
    CEdit plain;
    CItemEdit item;
    ASSERT_TRUE(plain.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 5, 150, 30), parent_, 11));
    ASSERT_TRUE(item.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 40, 150, 65), parent_, 12));
    // RDW_FRAME includes the border, which belongs to the non-client area, and RDW_UPDATENOW
    // paints before the pixels are read.
    parent_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    dt::PumpUntilIdle();
    // Makes sure that the plain edit's corner really shows a border, different from its inside.
    // Without this the next comparison would prove nothing.
    EXPECT_NE(dt::WindowPixelAt(plain.m_hWnd, 0, 0), dt::WindowPixelAt(plain.m_hWnd, 10, 10)) << "a plain edit's border";
    EXPECT_NE(dt::WindowPixelAt(item.m_hWnd, 0, 0), dt::WindowPixelAt(plain.m_hWnd, 0, 0)) << "no border drawn";
    dt::Click(item.m_hWnd, {20, 8});
    dt::PumpUntilIdle();
    EXPECT_EQ(::GetFocus(), item.m_hWnd);
    EXPECT_TRUE(parent_->heard.empty());
}

TEST_F(ForwardingTest, ItemListBoxHidesAndTellsOfAClickReleasedOnIt)
{
    CItemListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY, CRect(5, 5, 150, 100), parent_, 13));
    for (const char16_t* s : {u"true", u"false", u"maybe"}) list.AddString(s);
    CEdit other;
    ASSERT_TRUE(other.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(200, 5, 300, 30), parent_, 14));

    // Losing the focus hides it; nothing is told.
    list.SetFocus();
    // The second edit exists to take the focus away from the list.
    other.SetFocus();
    dt::PumpUntilIdle();
    EXPECT_FALSE(list.IsWindowVisible());
    EXPECT_TRUE(parent_->heard.empty());

    // Released on it: hidden, the capture let go, the parent told (sent:
    // by then the list is hidden and the entry chosen).
    list.ShowWindow(SW_SHOW);
    // The rectangle of entry 1 in the list's client coordinates, used again for the press that is
    // released outside.
    CRect second;
    list.GetItemRect(1, &second);
    // This value and the one below start out as ones the expectations reject, so a callback that
    // never runs fails the test.
    bool hiddenWhenTold = false;
    int chosenWhenTold = -1;
    parent_->onHeard = [&] {
        hiddenWhenTold = !list.IsWindowVisible();
        chosenWhenTold = list.GetCurSel();
    };
    list.SetFocus();
    dt::Click(list.m_hWnd, second.CenterPoint());
    dt::PumpUntilIdle();
    EXPECT_EQ(parent_->heard, (std::vector<Heard>{{UM_CHILD_CLICKED, 0, 0}}));
    EXPECT_TRUE(hiddenWhenTold);
    EXPECT_EQ(chosenWhenTold, 1);
    EXPECT_EQ(::GetCapture(), nullptr);
    // The callback refers to locals of this test and the parent outlives them, so it is taken off
    // before they go.
    parent_->onHeard = nullptr;

    // A press on an entry released outside the list: still shown, nothing told.
    parent_->heard.clear();
    list.ShowWindow(SW_SHOW);
    list.SetFocus();
    dt::MouseDown(list.m_hWnd, second.CenterPoint());
    // The list is 95 pixels high (5 to 100), so y = 400 is far below it. The move and the release
    // are still addressed to the list, as they are for a window that holds the capture.
    dt::MouseMove(list.m_hWnd, {second.CenterPoint().x, 400});
    dt::MouseUp(list.m_hWnd, {second.CenterPoint().x, 400});
    dt::PumpUntilIdle();
    EXPECT_TRUE(list.IsWindowVisible());
    EXPECT_TRUE(parent_->heard.empty());
}

TEST_F(ForwardingTest, CheckListTellsWhichEntrysCheckChanged)
{
    CItemCheckListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS,
                            CRect(5, 5, 200, 120), parent_, 15));
    for (const char16_t* s : {u"Compile", u"Link", u"Deploy"}) list.AddString(s);
    // Entry 2 is disabled for two later checks: a click on its box changes nothing, and its text
    // is drawn in grey.
    list.Enable(2, FALSE);
    dt::PumpUntilIdle();
    // A point 4 pixels in from the entry's left edge, on its check box. The rectangle is asked for
    // at each call.
    auto box = [&](int i) {
        CRect r;
        list.GetItemRect(i, &r);
        return CPoint(r.left + 4, r.CenterPoint().y);
    };
    // A point in the same row but 60 pixels in, well to the right of the box.
    auto text = [&](int i) {
        CRect r;
        list.GetItemRect(i, &r);
        return CPoint(r.left + 60, r.CenterPoint().y);
    };
    dt::Click(list.m_hWnd, box(1));
    dt::PumpUntilIdle();
    // The first parameter is the index of the changed entry, here 1; the second is 0.
    EXPECT_EQ(parent_->heard, (std::vector<Heard>{{UM_CHOOSE_OPTION_CHANGED, 1, 0}})) << "on the box";
    EXPECT_EQ(list.GetCheck(1), 1);
    parent_->heard.clear();
    dt::Click(list.m_hWnd, text(1));
    dt::PumpUntilIdle();
    EXPECT_TRUE(parent_->heard.empty()) << "on the text: no change, nothing told";
    EXPECT_EQ(list.GetCheck(1), 1);
    dt::Click(list.m_hWnd, box(2));
    dt::PumpUntilIdle();
    EXPECT_TRUE(parent_->heard.empty()) << "a disabled entry does not change";
    ::SendMessage(list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(box(0).x, box(0).y));
    // The queue is not served between the double click and this check, so the message can only
    // have been sent.
    EXPECT_EQ(parent_->heard, (std::vector<Heard>{{UM_CHOOSE_OPTION_CHANGED, 0, 0}})) << "a double click, sent";
    dt::Click(list.m_hWnd, {100, 110});
    dt::PumpUntilIdle();
    // The message of the double click was not cleared, so a count still at 1 means that the click
    // at y = 110, under the three entries, added nothing.
    EXPECT_EQ(parent_->heard.size(), 1u) << "below the entries";

    // Its own drawing: an enabled entry's text in the window text colour,
    // a disabled one's in grey.
    list.SetCurSel(-1);
    // The selection was taken off first because a selected entry is normally drawn in highlight
    // colours, which would upset the search for text colours.
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    dt::PumpUntilIdle();
    // Looks for one exact match from 20 to 79 pixels in, which leaves the check box out of the
    // search.
    auto hasColour = [&](int i, COLORREF colour) {
        CRect r;
        list.GetItemRect(i, &r);
        for (int x = r.left + 20; x < r.left + 80; ++x)
            for (int y = r.top; y < r.bottom; ++y)
                if (dt::PixelAt(list.m_hWnd, x, y) == colour) return true;
        return false;
    };
    EXPECT_TRUE(hasColour(1, ::GetSysColor(COLOR_WINDOWTEXT)));
    EXPECT_TRUE(hasColour(2, RGB(128, 128, 128)));
    EXPECT_FALSE(hasColour(2, ::GetSysColor(COLOR_WINDOWTEXT)));
}

TEST_F(ForwardingTest, PropertyListAsksToEditTheClickedRowAndEndsTheEditOtherwise)
{
    CItemListCtrl list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            CRect(5, 5, 300, 150), parent_, 16));
    list.InsertColumn(0, u"Name", LVCFMT_LEFT, 100);
    list.InsertColumn(1, u"Value", LVCFMT_LEFT, 150);
    for (int i = 0; i < 20; ++i) list.InsertItem(i, i % 2 ? u"odd" : u"even");
    // Row 0 is selected so that a click on row 2 handled by the list itself would show as a moved
    // selection.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dt::PumpUntilIdle();

    // On a row: posted with the keys and the point, the list's own click
    // skipped (the selection stays, the focus is not taken).
    parent_->SetFocus();
    CRect row;
    list.GetItemRect(2, &row, LVIR_LABEL);
    const CPoint p = row.CenterPoint();
    ::SendMessage(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, At(p));
    EXPECT_TRUE(parent_->heard.empty()) << "posted";
    dt::PumpUntilIdle();
    // The keys and the point arrive exactly as the button message carried them.
    EXPECT_EQ(parent_->heard, (std::vector<Heard>{{UM_PROPLIST_SELECT_AT, MK_LBUTTON | MK_SHIFT, At(p)}}));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_NE(::GetFocus(), list.m_hWnd);

    // Below the last row: the end of the edit is sent first, then the list
    // handles the click as usual.
    parent_->heard.clear();
    // With a single row left, y = 120 lies below the last row yet still inside the list, which is
    // 145 pixels high.
    list.DeleteAllItems();
    list.InsertItem(0, u"only");
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    parent_->SetFocus();
    // Starts as true so that the check below fails if the callback never runs.
    bool focusedWhenTold = true;
    parent_->onHeard = [&] { focusedWhenTold = ::GetFocus() == list.m_hWnd; };
    dt::Click(list.m_hWnd, {50, 120});
    dt::PumpUntilIdle();
    // An assertion, since the next line reads the first element. Only that first message is
    // compared; later ones are allowed.
    ASSERT_FALSE(parent_->heard.empty());
    EXPECT_EQ(parent_->heard[0], (Heard{UM_PROPLIST_SELECT_AT, 0, -1}));
    EXPECT_FALSE(focusedWhenTold) << "told before the list's own handling";
    EXPECT_EQ(::GetFocus(), list.m_hWnd) << "then the list handles the click";
    parent_->onHeard = nullptr;

    // A scroll ends the edit first, then scrolls.
    for (int i = 1; i < 30; ++i) list.InsertItem(i, u"row");
    // The list now holds 30 rows, more than fit, so one line down can move the top row from 0 to
    // 1. The two values tell whether the parent heard before or after the scroll.
    parent_->heard.clear();
    int topWhenTold = -1;
    parent_->onHeard = [&] { topWhenTold = list.GetTopIndex(); };
    ::SendMessage(list.m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(parent_->heard, (std::vector<Heard>{{UM_PROPLIST_SELECT_AT, 0, -1}}));
    EXPECT_EQ(topWhenTold, 0);
    EXPECT_EQ(list.GetTopIndex(), 1);
    parent_->onHeard = nullptr;

    // A column resize starting on the header: the edited row is redrawn
    // (posted), both forms of the notification.
    parent_->heard.clear();
    CHeaderCtrl* header = list.GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    CRect first;
    header->GetItemRect(0, &first);
    // One pixel left of the first column's right edge is on the divider, so the press starts a
    // resize. The drag then covers 21 pixels.
    dt::MouseDown(header->m_hWnd, {first.right - 1, first.CenterPoint().y});
    dt::MouseMove(header->m_hWnd, {first.right + 20, first.CenterPoint().y});
    dt::MouseUp(header->m_hWnd, {first.right + 20, first.CenterPoint().y});
    dt::PumpUntilIdle();
    // One message for the whole drag, not one for each move.
    EXPECT_EQ(parent_->heard, (std::vector<Heard>{{UM_PROPLIST_REDRAW_ITEM, 0, 0}}));
    parent_->heard.clear();
    // The other form is sent by hand, filled in as if it came from the list's own header.
    NMHEADER narrow{};
    narrow.hdr.hwndFrom = header->m_hWnd;
    narrow.hdr.idFrom = static_cast<UINT_PTR>(header->GetDlgCtrlID());
    narrow.hdr.code = static_cast<UINT>(-306);
    ::SendMessage(list.m_hWnd, WM_NOTIFY, narrow.hdr.idFrom, reinterpret_cast<LPARAM>(&narrow));
    EXPECT_TRUE(parent_->heard.empty()) << "posted";
    dt::PumpUntilIdle();
    EXPECT_EQ(parent_->heard, (std::vector<Heard>{{UM_PROPLIST_REDRAW_ITEM, 0, 0}}));
}

} // namespace
