// List boxes: contents and item data, sorting, finding, the three selection
// modes by message and by keys and mouse, owner drawing, and bad indexes.
#include "tests/platform/win/controls/StdControlsFixture.h"

#include "platform/gdi/wingdi.h"

using namespace stdctl;

namespace {

// Drives ListBox windows through messages and simulated input, then checks the answers, the
// recorded notifications and, in one test, the painted pixels. Filled creates a child of the
// fixture's host window and adds its strings one message at a time; Item reads them back.
// Notification codes land in the fixture's notes, which Count searches by control id, and
// owner-draw messages reach the lambda a test stores in extra. That lambda must be set before the
// list is filled, because items are measured and compared as they are added. Simulated input is
// queued, so the tests pump until idle before they read the state.
class ListBox : public ControlTest {
protected:
    HWND Filled(DWORD style, std::initializer_list<LPCWSTR> items, int id = 7)
    {
        // The rectangle holds edges, not a size: Ctl subtracts them, giving 200 by 140. Without
        // LBS_NOINTEGRALHEIGHT the control may shrink its height to whole rows.
        HWND lb = Ctl(u"ListBox", u"", WS_BORDER | WS_VSCROLL | style, {10, 10, 210, 150}, id);
        for (LPCWSTR s : items) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return lb;
    }
    // LB_GETTEXT answers the length without the terminator, and the string is cut to it; a bad
    // index gives the marker text instead. The message carries no buffer size, so an item read
    // here may have at most 63 characters.
    static std::u16string Item(HWND lb, int i)
    {
        WCHAR buf[64] = {};
        LRESULT n = SendMessage(lb, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        return n == LB_ERR ? u"<err>" : std::u16string(buf, static_cast<size_t>(n));
    }
};

TEST_F(ListBox, SortedInsertDeleteItemDataAndFind)
{
    // Sorting ignores case and puts a prefix before the longer string: Apple, apple pie, banana,
    // Cherry, pear.
    HWND lb = Filled(LBS_SORT | LBS_NOTIFY, {u"pear", u"Apple", u"banana", u"apple pie", u"Cherry"});
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Item(lb, 0), u"Apple");
    EXPECT_EQ(Item(lb, 1), u"apple pie");
    EXPECT_EQ(Item(lb, 4), u"pear");
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 1, 0), 9);
    // INSERTSTRING puts an item where asked, even in a sorted list.
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"zebra")), 0);
    // Index -1 appends. With zebra there are six items, so this one gets index 6 and the list
    // reads zebra, Apple, apple pie, banana, Cherry, pear, end.
    EXPECT_EQ(SendMessage(lb, LB_INSERTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"end")), 6);
    EXPECT_EQ(SendMessage(lb, LB_SETITEMDATA, 2, 0x1234), TRUE);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 0x1234);
    // Prefix search is case-insensitive, starts after the given index and wraps.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"APP")), 1);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 1, reinterpret_cast<LPARAM>(u"app")), 2);
    // The search passes items 3 to 6, wraps to zebra at 0 and stops at Apple, before it comes
    // round to its own start at 2.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, 2, reinterpret_cast<LPARAM>(u"app")), 1);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"APPLE")), 1);
    // An exact search still ignores case but needs the whole string, so a mere prefix finds
    // nothing.
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"appl")), LB_ERR);
    // This finds by prefix like LB_FINDSTRING, but also selects the match, here Cherry at 4.
    EXPECT_EQ(SendMessage(lb, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"ch")), 4);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);
    // Deleting answers the count left and moves the selection with its item.
    EXPECT_EQ(SendMessage(lb, LB_DELETESTRING, 0, 0), 6);
    // Zebra left index 0, so Cherry slid from 4 to 3 and the selected index had to follow it.
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    EXPECT_EQ(Item(lb, 3), u"Cherry");
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), LB_ERR);
    // Messages never notify; only the user's changes do.
    EXPECT_EQ(Count(7, LBN_SELCHANGE), 0);
}

// The rows share two lists, with valid indexes 0 and 1 in lb and only 0 in multi. A refused
// message must change nothing: the string added after the loop is expected at index 2.
TEST_F(ListBox, BadIndexesAndPointersAnswerErrors)
{
    HWND lb = Filled(0, {u"a", u"b"});
    HWND multi = Filled(LBS_MULTIPLESEL, {u"a"}, 8);
    // The meaning of w and l depends on the message. Mostly w is the index, but LB_SETSEL takes
    // the flag in w and the index in l, and LB_GETSELITEMS takes the array size in w and the array
    // in l.
    struct Case {
        HWND to;
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT want;
    } cases[] = {
        {lb, LB_GETTEXT, 2, 0, LB_ERR},
        {lb, LB_GETTEXT, 0, 0, LB_ERR},  // null buffer
        {lb, LB_GETTEXTLEN, static_cast<WPARAM>(-1), 0, LB_ERR},
        {lb, LB_DELETESTRING, 5, 0, LB_ERR},
        {lb, LB_INSERTSTRING, 9, reinterpret_cast<LPARAM>(u"x"), LB_ERR},
        {lb, LB_GETITEMDATA, 2, 0, LB_ERR},
        {lb, LB_SETITEMDATA, 2, 1, LB_ERR},
        {lb, LB_SETCURSEL, 7, 0, LB_ERR},
        {lb, LB_GETSEL, 3, 0, LB_ERR},
        {lb, LB_SETSEL, TRUE, 0, LB_ERR},       // single selection
        {lb, LB_GETSELCOUNT, 0, 0, LB_ERR},
        {lb, LB_GETSELITEMS, 4, 0, LB_ERR},
        {lb, LB_GETITEMRECT, 9, 0, LB_ERR},
        {lb, LB_GETITEMRECT, 0, 0, LB_ERR},     // null rectangle
        {lb, LB_SETTOPINDEX, 40, 0, LB_ERR},
        {lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 0, LB_ERR},
        {lb, LB_SETITEMHEIGHT, 0, 300, LB_ERR},
        {lb, LB_SETCARETINDEX, 9, 0, LB_ERR},
        {multi, LB_SETCURSEL, 0, 0, LB_ERR},    // multiple selection
        {multi, LB_SETSEL, TRUE, 5, LB_ERR},
        {multi, LB_GETSELITEMS, 3, 0, LB_ERR},  // null array
    };
    // The message number and w are printed in hex, to tell which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(SendMessage(c.to, c.msg, c.w, c.l), c.want) << std::hex << c.msg << " " << c.w;
    // A null string is added as an empty one.
    EXPECT_EQ(SendMessage(lb, LB_ADDSTRING, 0, 0), 2);
    EXPECT_EQ(SendMessage(lb, LB_GETTEXTLEN, 2, 0), 0);
}

TEST_F(ListBox, MultipleSelectionByMessagesAndKeys)
{
    HWND lb = Filled(LBS_MULTIPLESEL | LBS_NOTIFY, {u"one", u"two", u"three", u"four", u"five"});
    SendMessage(lb, LB_SETSEL, TRUE, 1);
    // The low and high words are the first and last index, both included, so 3 and 4 join item 1
    // and three are selected.
    SendMessage(lb, LB_SELITEMRANGE, TRUE, MAKELPARAM(3, 4));
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 3);
    int got[8] = {};
    ASSERT_EQ(SendMessage(lb, LB_GETSELITEMS, 8, reinterpret_cast<LPARAM>(got)), 3);
    // The indexes come back in ascending order: 1, 3, 4.
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[2], 4);
    // The array size in wParam caps the copy, so only two of the three selected indexes are
    // written.
    EXPECT_EQ(SendMessage(lb, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(got)), 2);
    // Index -1 addresses all items at once.
    SendMessage(lb, LB_SETSEL, FALSE, -1);
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 0);
    // Keys move the caret; Space toggles the item under it.
    SetFocus(lb);
    // From 0 the first Down reaches item 1, which Space selects; two more reach item 3, which
    // Space selects as well. Item 2 is passed over and stays unselected.
    SendMessage(lb, LB_SETCARETINDEX, 0, 0);
    dt::Press(VK_DOWN);
    dt::Press(VK_SPACE);
    dt::Press(VK_DOWN);
    dt::Press(VK_DOWN);
    dt::Press(VK_SPACE);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 1, 0), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 2, 0), 0);
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 3, 0), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETCARETINDEX, 0, 0), 3);
    // One notification for each Space. Neither the caret moves nor the LB_SETSEL messages above
    // add to the count.
    EXPECT_EQ(Count(7, LBN_SELCHANGE), 2);
    // A click toggles too.
    RECT r;
    // Item rectangles are in client coordinates, which is also what the click is given. Item 1 is
    // still selected from the keys, so toggling must clear it.
    SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    dt::Click(lb, POINT{r.left + 5, r.top + 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 1, 0), 0);
}

TEST_F(ListBox, ExtendedSelectionWithShiftAndCtrl)
{
    HWND lb = Filled(LBS_EXTENDEDSEL | LBS_NOTIFY, {u"a", u"b", u"c", u"d", u"e", u"f"});
    RECT r0, r3, r5;
    SendMessage(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
    SendMessage(lb, LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r3));
    SendMessage(lb, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r5));
    // The plain click selects item 0 alone and makes it the anchor. It also gives the list the
    // focus, which the key presses further down rely on.
    dt::Click(lb, POINT{5, r0.top + 2});
    dt::KeyDown(VK_SHIFT);
    dt::Click(lb, POINT{5, r3.top + 2});
    dt::KeyUp(VK_SHIFT);
    dt::PumpUntilIdle();
    // Shift selects from the anchor to the clicked item, 0 to 3.
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 4);
    dt::KeyDown(VK_CONTROL);
    // Ctrl adds item 5 and keeps the other four; anchor and caret move to 5, so Up later lands on
    // 4.
    dt::Click(lb, POINT{5, r5.top + 2});
    dt::KeyUp(VK_CONTROL);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 5);
    // A plain arrow key collapses the selection onto the new caret.
    dt::Press(VK_UP);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 1);
    EXPECT_EQ(SendMessage(lb, LB_GETSEL, 4, 0), 1);
    // Shift+Home extends from the anchor to the top.
    dt::Press(VK_HOME, true);
    dt::PumpUntilIdle();
    // The anchor is item 4 after the arrow key, so the range up to the top holds items 0 to 4.
    EXPECT_EQ(SendMessage(lb, LB_GETSELCOUNT, 0, 0), 5);
    EXPECT_GE(Count(7, LBN_SELCHANGE), 4);
}

TEST_F(ListBox, SingleSelectionKeysTypeAheadAndDoubleClick)
{
    HWND lb = Filled(LBS_NOTIFY, {u"alpha", u"beta", u"bravo", u"charlie", u"delta"});
    SetFocus(lb);
    // With nothing selected yet, the first Down selects item 0 rather than stepping past it.
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);
    dt::Press(VK_END);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 4);
    // The two characters work as one prefix: b alone would stop at beta, while br reaches bravo at
    // 2.
    dt::Type(u"br");
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 2);
    // No item begins with brc, so c has to start a new prefix for charlie to be found.
    dt::Type(u"c");
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 3);
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    dt::DoubleClick(lb, POINT{10, r.top + 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(Count(7, LBN_DBLCLK), 1);
    // The answer packs the item index in the low word; the high word is 0 for a point on an item
    // and 1 for the point below them all.
    LRESULT hit = SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(10, r.top + 2));
    EXPECT_EQ(hit, MAKELONG(1, 0));
    hit = SendMessage(lb, LB_ITEMFROMPOINT, 0, MAKELPARAM(10, 130));
    EXPECT_EQ(HIWORD(hit), 1); // below the last item
}

TEST_F(ListBox, OwnerDrawVariableMeasuresDrawsComparesAndDeletes)
{
    std::vector<UINT> measured, drawn, deleted;
    int compares = 0;
    // The list sends these messages to its parent, the host window, whose handler passes them on
    // to this lambda. Returning true means the message is answered, with the result in *r.
    extra = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
        switch (msg) {
        case WM_MEASUREITEM: {
            auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
            // Each height follows from the item data: 30, 10 and 20 give 40, 20 and 30 pixels, so
            // an item can be recognised by its height.
            m->itemHeight = 10 + static_cast<UINT>(m->itemData);
            measured.push_back(static_cast<UINT>(m->itemData));
            *r = TRUE;
            return true;
        }
        case WM_DRAWITEM: {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            EXPECT_EQ(d->CtlType, ODT_LISTBOX);
            drawn.push_back(d->itemID);
            FillRect(d->hDC, &d->rcItem, GetSysColorBrush((d->itemState & ODS_SELECTED) ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            *r = TRUE;
            return true;
        }
        case WM_COMPAREITEM: {
            auto* c = reinterpret_cast<COMPAREITEMSTRUCT*>(lParam);
            // The list has no strings to sort by, so the order comes from this answer: negative,
            // zero or positive for ascending data.
            ++compares;
            *r = c->itemData1 < c->itemData2 ? -1 : c->itemData1 > c->itemData2 ? 1 : 0;
            return true;
        }
        case WM_DELETEITEM:
            deleted.push_back(static_cast<UINT>(reinterpret_cast<DELETEITEMSTRUCT*>(lParam)->itemData));
            *r = TRUE;
            return true;
        default: return false;
        }
    };
    HWND lb = Ctl(u"ListBox", u"", WS_BORDER | LBS_OWNERDRAWVARIABLE | LBS_SORT, {10, 10, 210, 200}, 7);
    // Without LBS_HASSTRINGS the lParam is kept as the item's data and not read as a string
    // pointer. Sorted, the items are 10, 20, 30.
    for (ULONG_PTR d : {30, 10, 20}) SendMessage(lb, LB_ADDSTRING, 0, static_cast<LPARAM>(d));
    EXPECT_GT(compares, 0);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 0, 0), 10);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMDATA, 2, 0), 30);
    // A variable-height list asks once per item as it is added, before anything is painted.
    EXPECT_EQ(measured.size(), 3u);
    EXPECT_EQ(SendMessage(lb, LB_GETITEMHEIGHT, 2, 0), 40);
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    // Item 1 starts below the 20 pixels of item 0 and is 30 tall, hence 20 to 50.
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.bottom, 50);
    // Without LBS_HASSTRINGS the "text" is the item data.
    ULONG_PTR data = 0;
    EXPECT_EQ(SendMessage(lb, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(&data)), static_cast<LRESULT>(sizeof data));
    EXPECT_EQ(data, 20u);
    EXPECT_EQ(SendMessage(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), 30), 2);
    UpdateWindow(lb);
    dt::PumpUntilIdle();
    // A lower bound, because an item may be painted more than once.
    EXPECT_GE(drawn.size(), 3u);
    SendMessage(lb, LB_DELETESTRING, 0, 0);
    SendMessage(lb, LB_RESETCONTENT, 0, 0);
    // The single delete reports 10; the reset then reports the remaining items from last to first,
    // 30 before 20.
    EXPECT_EQ(deleted, (std::vector<UINT>{10, 30, 20}));
}

TEST_F(ListBox, MultiColumnLaysItemsOutDownThenAcross)
{
    // LBS_NOINTEGRALHEIGHT keeps the height as given, so the last row of a column may be cut off.
    HWND lb = Ctl(u"ListBox", u"", WS_BORDER | LBS_MULTICOLUMN | LBS_NOINTEGRALHEIGHT | WS_HSCROLL, {10, 10, 310, 110}, 7);
    SendMessage(lb, LB_SETCOLUMNWIDTH, 80, 0);
    for (int i = 0; i < 20; ++i) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"item"));
    int h = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
    RECT cr;
    GetClientRect(lb, &cr);
    // The division drops a partial row: a client height of 98 with items of 16, say, gives 6 rows.
    // Item number rows is then the first one of the second column.
    int rows = cr.bottom / h;
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, static_cast<WPARAM>(rows), reinterpret_cast<LPARAM>(&r));
    EXPECT_EQ(r.left, 80);
    EXPECT_EQ(r.top, 0);
    SetFocus(lb);
    SendMessage(lb, LB_SETCURSEL, 0, 0);
    // Right moves a whole column and keeps the row, so the index grows from 0 by the number of
    // rows.
    dt::Press(VK_RIGHT);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), rows);
}

// The background erase fills the client area with the owner's list box
// brush; an owner-drawn list then paints only its items, so what a subclass
// erased beside them stays, while a plain list paints its whole area.
TEST_F(ListBox, OwnerDrawnListsLeaveTheSpaceBesideTheItemsToTheErase)
{
    static const COLORREF kOwnerBrush = RGB(0, 160, 0), kErased = RGB(0, 0, 200), kItem = RGB(200, 0, 0);
    // The list asks for this brush whenever it erases or paints, so the brush must outlive the
    // windows of all three cases.
    HBRUSH ownerBrush = CreateSolidBrush(kOwnerBrush);
    extra = [&](UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
        if (msg == WM_CTLCOLORLISTBOX) {
            *r = reinterpret_cast<LRESULT>(ownerBrush);
            return true;
        }
        if (msg == WM_MEASUREITEM) {
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 20;
            *r = TRUE;
            return true;
        }
        if (msg == WM_DRAWITEM) {
            auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            HBRUSH b = CreateSolidBrush(kItem);
            FillRect(d->hDC, &d->rcItem, b);
            DeleteObject(b);
            *r = TRUE;
            return true;
        }
        return false;
    };
    struct Case {
        const char* what;
        DWORD style;
        bool subclassErase;
        COLORREF below;
    };
    const Case cases[] = {
        {"owner-drawn, default erase", LBS_OWNERDRAWFIXED, false, kOwnerBrush},
        {"owner-drawn, own erase", LBS_OWNERDRAWFIXED, true, kErased},
        {"plain, own erase", 0, true, kOwnerBrush},
    };
    // Static, because the procedure below is a plain function pointer and cannot capture. It is
    // set before the swap, since the new procedure forwards through it from its first message on.
    static WNDPROC previous = nullptr;
    for (const Case& c : cases) {
        HWND lb = Ctl(u"ListBox", u"", c.style | LBS_NOINTEGRALHEIGHT, {10, 10, 210, 150}, 7);
        SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"one"));
        if (c.subclassErase) {
            previous = reinterpret_cast<WNDPROC>(GetWindowLongPtr(lb, GWLP_WNDPROC));
            // The unary plus turns the lambda into a function pointer, which the cast needs.
            SetWindowLongPtr(lb, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                if (m != WM_ERASEBKGND) return CallWindowProc(previous, h, m, w, l);
                RECT rc;
                GetClientRect(h, &rc);
                HBRUSH b = CreateSolidBrush(kErased);
                // For WM_ERASEBKGND the wParam is the device context to paint on.
                FillRect(reinterpret_cast<HDC>(w), &rc, b);
                DeleteObject(b);
                // Nonzero says the background is done, so nothing more is erased.
                return 1;
            }));
        }
        // Ctl has already pumped messages, so the list may have been painted before the subclass
        // was in place; this forces a fresh erase and paint.
        RedrawWindow(lb, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        dt::PumpUntilIdle();
        // In the owner-drawn cases the only item covers y 0 to 19, so y 100 shows the space below
        // it and y 10 the item itself.
        EXPECT_EQ(dt::PixelAt(lb, 100, 100), c.below) << c.what;
        if (c.style & LBS_OWNERDRAWFIXED) EXPECT_EQ(dt::PixelAt(lb, 100, 10), kItem) << c.what;
        DestroyWindow(lb);
    }
    DeleteObject(ownerBrush);
}

} // namespace
