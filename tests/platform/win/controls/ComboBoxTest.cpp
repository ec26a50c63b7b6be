// Combo boxes: the list messages through the combo, the drop-down opened and
// driven by keys and the mouse, its notifications, the edit child, and bad
// indexes.
#include "tests/platform/win/controls/StdControlsFixture.h"

using namespace stdctl;

namespace {

// Exercises combo boxes through their own messages, through keys and mouse clicks, and through the
// list and edit windows they contain. Most tests fill a box with Make, find its inner windows with
// GetComboBoxInfo, then compare the selection, the text and the order of notifications. Make
// clears notes after filling, so counts start from zero, and tests clear them again between
// phases. Owner drawing is tested by a handler in extra that plays the part of the parent.
class ComboBox : public ControlTest {
protected:
    // Builds a box with seven strings. The 190 pixels of height are mostly meant for the list.
    // Without CBS_SORT the order is as written: Java 0, JavaScript 1, HTML 2, CSS 3, Perl 4,
    // Python 5, Ruby 6.
    HWND Make(DWORD style, int id = 9)
    {
        HWND cb = Ctl(u"ComboBox", u"", style | WS_VSCROLL | WS_TABSTOP, {10, 10, 210, 200}, id);
        for (LPCWSTR s : {u"Java", u"JavaScript", u"HTML", u"CSS", u"Perl", u"Python", u"Ruby"})
            SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        notes.clear();
        return cb;
    }
    // Returns null when the query fails. GetComboBoxInfo requires cbSize to be set before the
    // call.
    static HWND ListOf(HWND cb)
    {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        return GetComboBoxInfo(cb, &info) ? info.hwndList : nullptr;
    }
    // Gives the notifications of one control in the order received, leaving out focus and edit
    // codes, so that tests can compare the whole open, choose and close sequence exactly.
    std::vector<int> Codes(int id) const
    {
        std::vector<int> v;
        for (auto& n : notes)
            if (n.id == id && n.code != CBN_SETFOCUS && n.code != CBN_KILLFOCUS && n.code != CBN_EDITUPDATE &&
                n.code != CBN_EDITCHANGE)
                v.push_back(n.code);
        return v;
    }
};

TEST_F(ComboBox, DropDownListByKeyboard)
{
    HWND cb = Make(CBS_DROPDOWNLIST);
    // The window shrinks to its selection field; the rest is the drop height.
    RECT wr;
    GetWindowRect(cb, &wr);
    // 190 pixels were asked for, so anything under 40 shows that the window kept only the field.
    EXPECT_LT(wr.bottom - wr.top, 40);
    SetFocus(cb);
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(9, CBN_SETFOCUS), 1);
    // Closed: arrows change the selection at once.
    dt::Press(VK_DOWN);
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    // Nothing was selected at first, so the first Down goes to 0 and the second to 1. Each step
    // notifies once.
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Text(cb), u"JavaScript");
    EXPECT_EQ(Count(9, CBN_SELCHANGE), 2);
    // F4 opens; Down moves in the open list; Enter chooses and closes.
    notes.clear();
    dt::Press(VK_F4);
    dt::PumpUntilIdle();
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_TRUE(IsWindowVisible(ListOf(cb)));
    // The open list does not take the focus; the keys below still go to the combo box, which
    // passes them on.
    EXPECT_EQ(GetFocus(), cb);
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_FALSE(IsWindowVisible(ListOf(cb)));
    // The selection was 1 when the list opened, and one Down moved it to 2.
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    // By keyboard the selection change comes while the list is open, before the choice is
    // confirmed. By mouse it comes last, as the next test shows.
    EXPECT_EQ(Codes(9), (std::vector<int>{CBN_DROPDOWN, CBN_SELCHANGE, CBN_SELENDOK, CBN_CLOSEUP}));
    // Alt+Down opens, Escape closes without a choice.
    notes.clear();
    dt::Press(VK_DOWN, false, false, true);
    dt::PumpUntilIdle();
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    dt::Press(VK_ESCAPE);
    dt::PumpUntilIdle();
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    // No selection change appears, because no key moved the highlight before Escape.
    EXPECT_EQ(Codes(9), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
    // Typing selects by prefix.
    dt::Type(u"py");
    dt::PumpUntilIdle();
    // The two letters have to be joined into one prefix: "p" alone matches Perl first, and "y"
    // alone matches nothing.
    EXPECT_EQ(Text(cb), u"Python");
    dt::Press(VK_HOME);
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(cb), u"Java");
}

TEST_F(ComboBox, DropDownByMouseChoosesTheClickedItem)
{
    HWND cb = Make(CBS_DROPDOWNLIST);
    RECT cr;
    GetClientRect(cb, &cr);
    // Five pixels in from the right edge hits the drop-down arrow, halfway up the field.
    dt::Click(cb, POINT{cr.right - 5, cr.bottom / 2});
    dt::PumpUntilIdle();
    ASSERT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = ListOf(cb);
    RECT item;
    // The item rectangle is in the list's client coordinates, so it can be used directly for
    // clicks on the list. Item 3 is CSS.
    SendMessage(list, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item));
    dt::MouseMove(list, POINT{10, item.top + 2});
    dt::Click(list, POINT{10, item.top + 2});
    dt::PumpUntilIdle();
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 3);
    // A mouse choice closes the list first and reports the changed selection afterwards.
    EXPECT_EQ(Codes(9), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    // A click outside the open list closes it without changing the choice.
    notes.clear();
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    // The pointer is first moved over item 0, so the highlight differs from the selection. The
    // click outside must drop that highlight and keep 3.
    SendMessage(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    dt::MouseMove(list, POINT{10, item.top + 2});
    dt::Click(host, POINT{400, 300});
    dt::PumpUntilIdle();
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Codes(9), (std::vector<int>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(ComboBox, DropDownWithEditChild)
{
    HWND cb = Make(CBS_DROPDOWN | CBS_AUTOHSCROLL);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetComboBoxInfo(cb, &info));
    // In a drop-down list hwndItem would be the combo box itself; with CBS_DROPDOWN it is a
    // separate edit window.
    ASSERT_NE(info.hwndItem, cb);
    EXPECT_EQ(GetDlgCtrlID(info.hwndItem), 1001);
    SetFocus(cb);
    dt::PumpUntilIdle();
    // The combo box hands the focus on to its edit.
    EXPECT_EQ(GetFocus(), info.hwndItem);
    dt::Type(u"Go");
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(cb), u"Go");
    // One notification of each kind per typed character, and "Go" has two.
    EXPECT_EQ(Count(9, CBN_EDITCHANGE), 2);
    EXPECT_EQ(Count(9, CBN_EDITUPDATE), 2);
    // Typed text selects no list item.
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), CB_ERR);
    // Arrow keys in the edit pick list items and show them selected.
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    // With nothing selected, Down starts at item 0. Its four characters are then selected, from 0
    // to 4.
    EXPECT_EQ(Text(cb), u"Java");
    DWORD a = 0, b = 0;
    SendMessage(cb, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(a, 0u);
    EXPECT_EQ(b, 4u);
    // The start is in the low word and the end in the high word, the same packing the query
    // answers.
    EXPECT_TRUE(SendMessage(cb, CB_SETEDITSEL, 0, MAKELPARAM(1, 2)));
    EXPECT_EQ(SendMessage(cb, CB_GETEDITSEL, 0, 0), MAKELONG(1, 2));
    // The box writing its own edit (a pick, a text set by the program) is
    // no edit of the user's: the parent hears nothing of it.
    EXPECT_EQ(Count(9, CBN_EDITCHANGE), 2);
    SetWindowText(cb, u"Set");
    SendMessage(cb, CB_SETCURSEL, 0, 0);
    // Still the two from typing "Go": the text and the selection set by the program add none.
    EXPECT_EQ(Count(9, CBN_EDITCHANGE), 2);
    EXPECT_EQ(Count(9, CBN_EDITUPDATE), 2);
    SendMessage(cb, CB_LIMITTEXT, 4, 0);
    // Emptied first so that all four characters of the limit are free; six typed letters then
    // leave "abcd".
    SetWindowText(cb, u"");
    dt::Type(u"abcdef");
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(cb), u"abcd");
    // Extended UI: Down opens the list.
    SendMessage(cb, CB_SETEXTENDEDUI, TRUE, 0);
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    // Earlier the same key picked an item with the list closed. In the extended interface it opens
    // the list instead.
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
    RECT dr;
    EXPECT_TRUE(SendMessage(cb, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dr)));
    RECT lr;
    GetWindowRect(info.hwndList, &lr);
    // Both rectangles are in screen coordinates, so their bottoms can be compared directly.
    EXPECT_EQ(dr.bottom, lr.bottom);
    dt::Press(VK_ESCAPE);
    dt::PumpUntilIdle();
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBox, AHeightGivenLaterSizesTheDroppedList)
{
    // Made without room for a list, then moved with 100 pixels below the
    // field: the list drops that tall and the window stays one field high.
    HWND cb = Ctl(u"ComboBox", u"", CBS_DROPDOWNLIST | WS_VSCROLL, {10, 10, 210, 10}, 9);
    for (LPCWSTR s : {u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine", u"ten"})
        SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    RECT field;
    GetWindowRect(cb, &field);
    // Measured instead of assumed, since the field's height depends on the font. The cases below
    // are written relative to it.
    const int fieldHeight = field.bottom - field.top;
    // One resize and the range the dropped list's height must fall in. The range leaves room for a
    // list that shrinks to whole items.
    struct Case {
        int height;    // given to SetWindowPos
        int listAtLeast, listAtMost;
    } cases[] = {{fieldHeight + 100, 80, 100}, {fieldHeight, 80, 100}, {fieldHeight + 40, 20, 40}};
    // The order of the cases matters. The first gives 100 pixels for the list; the second gives
    // only the field's height, which leaves the earlier 100 in force; the third replaces it with
    // 40.
    for (const Case& c : cases) {
        SetWindowPos(cb, nullptr, 10, 10, 200, c.height, SWP_NOZORDER);
        RECT wr;
        GetWindowRect(cb, &wr);
        EXPECT_EQ(wr.bottom - wr.top, fieldHeight) << c.height;
        SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
        RECT lr;
        GetWindowRect(ListOf(cb), &lr);
        EXPECT_GE(lr.bottom - lr.top, c.listAtLeast) << c.height;
        EXPECT_LE(lr.bottom - lr.top, c.listAtMost) << c.height;
        // The list hangs directly from the bottom edge of the field, with no gap or overlap.
        EXPECT_EQ(lr.top, wr.bottom) << c.height;
        // Closed again so that the next size is applied to a box whose list is not showing.
        SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
    }
}

TEST_F(ComboBox, SimpleComboShowsItsListAlways)
{
    HWND cb = Make(CBS_SIMPLE);
    HWND list = ListOf(cb);
    EXPECT_TRUE(IsWindowVisible(list));
    // The list is a child inside the combo box here, not a separate popup.
    EXPECT_EQ(GetParent(list), cb);
    RECT item;
    SendMessage(list, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    // Item 2 is HTML in the unsorted order, and one click selects it with one notification.
    dt::Click(list, POINT{10, item.top + 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(cb), u"HTML");
    EXPECT_EQ(Count(9, CBN_SELCHANGE), 1);
    dt::DoubleClick(list, POINT{10, item.top + 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(Count(9, CBN_DBLCLK), 1);
    // The request to drop is answered with TRUE, yet a simple combo never counts as dropped.
    EXPECT_EQ(SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0), TRUE);
    EXPECT_FALSE(SendMessage(cb, CB_GETDROPPEDSTATE, 0, 0));
}

TEST_F(ComboBox, ListMessagesAndBadInput)
{
    // Sorting gives CSS 0, HTML 1, Java 2, JavaScript 3, Perl 4, Python 5, Ruby 6, and every index
    // below relies on that order.
    HWND cb = Make(CBS_DROPDOWNLIST | CBS_SORT);
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 7);
    WCHAR buf[32] = {};
    // The answer is the number of characters without the terminator.
    EXPECT_EQ(SendMessage(cb, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf)), 3);
    EXPECT_EQ(std::u16string(buf), u"CSS");
    // Starting at -1 searches from the top. The prefix search ignores case and finds Java at 2
    // before JavaScript; the exact search needs the whole string and finds 3.
    EXPECT_EQ(SendMessage(cb, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"java")), 2);
    EXPECT_EQ(SendMessage(cb, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"JAVASCRIPT")), 3);
    EXPECT_EQ(SendMessage(cb, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"ru")), 6);
    EXPECT_EQ(Text(cb), u"Ruby");
    EXPECT_EQ(SendMessage(cb, CB_SETITEMDATA, 6, 77), TRUE);
    EXPECT_EQ(SendMessage(cb, CB_GETITEMDATA, 6, 0), 77);
    // Setting the text of a drop-down list selects a matching item or fails.
    EXPECT_EQ(SendMessage(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Perl")), TRUE);
    EXPECT_EQ(SendMessage(cb, CB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(SendMessage(cb, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Cobol")), CB_ERR);
    // Clearing the selection with -1 answers CB_ERR even though it succeeds, so the empty text is
    // what proves it worked.
    EXPECT_EQ(SendMessage(cb, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
    EXPECT_EQ(Text(cb), u"");
    // One bad call and its expected answer. The table covers indexes at or past the count of 7,
    // negative indexes, null pointers, a search without a match, and edit messages to a box that
    // has no edit.
    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT want;
    } cases[] = {
        {CB_GETLBTEXT, 7, reinterpret_cast<LPARAM>(buf), CB_ERR},
        {CB_GETLBTEXT, 0, 0, CB_ERR},
        {CB_GETLBTEXTLEN, static_cast<WPARAM>(-2), 0, CB_ERR},
        {CB_DELETESTRING, 99, 0, CB_ERR},
        {CB_INSERTSTRING, 99, reinterpret_cast<LPARAM>(u"x"), CB_ERR},
        {CB_GETITEMDATA, 99, 0, CB_ERR},
        {CB_SETITEMDATA, 99, 0, CB_ERR},
        {CB_SETCURSEL, 99, 0, CB_ERR},
        {CB_FINDSTRING, static_cast<WPARAM>(-1), 0, CB_ERR},
        {CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"zz"), CB_ERR},
        {CB_GETEDITSEL, 0, 0, CB_ERR},  // no edit in a drop-down list
        {CB_SETEDITSEL, 0, 0, CB_ERR},
        {CB_GETDROPPEDCONTROLRECT, 0, 0, CB_ERR},
        {CB_SETITEMHEIGHT, 0, 0, CB_ERR},
        {CB_GETCOMBOBOXINFO, 0, 0, FALSE},
    };
    // The message number is printed in hex on failure, to tell which row went wrong.
    for (const Case& c : cases) EXPECT_EQ(SendMessage(cb, c.msg, c.w, c.l), c.want) << std::hex << c.msg;
    // Six items remain from seven, which also shows that the refused inserts and deletes above
    // changed nothing.
    EXPECT_EQ(SendMessage(cb, CB_DELETESTRING, 0, 0), 6);
    SendMessage(cb, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(cb, CB_GETCOUNT, 0, 0), 0);
    // Every selection in this test was made by message, and those do not notify the parent.
    EXPECT_EQ(Count(9, CBN_SELCHANGE), 0);
}

} // namespace

namespace {

// Checks that the parent is asked to measure and draw both parts of the box, and can tell the
// field from the list by itemID and itemState.
TEST_F(ComboBox, OwnerDrawnFieldAndItemsGoToTheParent)
{
    std::vector<UINT> measuredIds;
    std::vector<std::pair<UINT, UINT>> drawn; // item, state
    std::vector<HWND> drawnFor;               // each drawing's hwndItem
    // Installed before the box is created, because the measuring requests arrive during creation.
    extra = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
        if (msg == WM_MEASUREITEM) {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            EXPECT_EQ(m->CtlType, ODT_COMBOBOX);
            EXPECT_EQ(m->CtlID, 12u);
            measuredIds.push_back(m->itemID);
            // An itemID of -1 stands for the selection field. Different heights for field and
            // items, 20 and 18, let the queries below show that each ended up in its own place.
            m->itemHeight = m->itemID == static_cast<UINT>(-1) ? 20 : 18;
            *r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            EXPECT_EQ(d->CtlType, ODT_COMBOBOX);
            drawn.emplace_back(d->itemID, d->itemState);
            // Added in step with drawn, so the same index in both vectors describes one drawing as
            // long as they are cleared together.
            drawnFor.push_back(d->hwndItem);
            *r = TRUE;
            return true;
        }
        return false;
    };
    HWND cb = Ctl(u"ComboBox", u"", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL, {10, 10, 210, 200}, 12);
    // The selection field first, then the list's fixed item height.
    ASSERT_GE(measuredIds.size(), 2u);
    EXPECT_EQ(measuredIds[0], static_cast<UINT>(-1));
    EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 20);
    EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0), 18);
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"first"));
    SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"second"));
    SendMessage(cb, CB_SETCURSEL, 1, 0);
    // Drops earlier drawings, so that only those made after the box took the focus are looked at.
    // drawnFor keeps growing, as the handle check further down covers them all.
    drawn.clear();
    SetFocus(cb);
    UpdateWindow(cb);
    dt::PumpUntilIdle();
    bool field = false;
    for (auto& [item, state] : drawn)
        if (item == 1 && (state & ODS_COMBOBOXEDIT) && (state & ODS_FOCUS)) field = true;
    EXPECT_TRUE(field);
    drawn.clear();
    SendMessage(cb, CB_SHOWDROPDOWN, TRUE, 0);
    dt::PumpUntilIdle();
    bool listItem = false;
    // Item 0 is not the selected one, and the missing ODS_COMBOBOXEDIT flag shows that it was
    // drawn in the list and not in the field.
    for (auto& [item, state] : drawn)
        if (item == 0 && !(state & ODS_COMBOBOXEDIT)) listItem = true;
    EXPECT_TRUE(listItem);
    SendMessage(cb, CB_SHOWDROPDOWN, FALSE, 0);
    // The field and the list's items are drawn in the combo box's name, so
    // a framework owner finds the control by the handle.
    for (HWND w : drawnFor) EXPECT_EQ(w, cb);

    // A simple combo's list is always shown: its items too.
    drawn.clear();
    // Both vectors are emptied here, because the loop at the end pairs them by index.
    drawnFor.clear();
    // Has the same id as the first box, which the measuring handler insists on, and sits to its
    // right so neither covers the other.
    HWND simple = Ctl(u"ComboBox", u"", CBS_SIMPLE | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, {220, 10, 400, 200}, 12);
    SendMessage(simple, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"only"));
    ::InvalidateRect(simple, nullptr, TRUE);
    dt::PumpUntilIdle();
    ASSERT_FALSE(drawnFor.empty());
    bool simpleItem = false;
    for (size_t i = 0; i < drawn.size(); ++i) {
        // The first box still exists and may repaint in the same pump, so its handle is accepted
        // as well.
        EXPECT_TRUE(drawnFor[i] == simple || drawnFor[i] == cb) << "drawn for a window that is no combo box";
        if (drawnFor[i] == simple && drawn[i].first == 0 && !(drawn[i].second & ODS_COMBOBOXEDIT)) simpleItem = true;
    }
    EXPECT_TRUE(simpleItem);
}

} // namespace
