// The list view driven by its messages and by injected input, as a parent
// window sees it: return values, notifications and what ends up stored.
#include "tests/platform/win/commctrl/ListViewFixture.h"

#include <algorithm>

using namespace cctest;

namespace {

// Sends messages, key presses and clicks to list views and compares return values, the
// notifications the parent recorded and the stored state. Report and Fill set up a two-column list
// with known lParams; Texts, Selected and IsSelected read it back. A test steers the parent
// through `answer`, whose result goes back to the control, and reads what arrived through `got`,
// Seen and Codes. Clearing `got` starts a new count, and input is pumped before its effects are
// checked. Many steps build on the selection, focus or text left by the step before.
class ListView : public CommonControlTest {
protected:
    // Tests rely on these widths: a row is expected to be 120 + 80 = 200 wide, and an autosized
    // first column to exceed 120.
    HWND Report(DWORD style = 0)
    {
        HWND lv = Ctl(WC_LISTVIEW, u"", LVS_REPORT | WS_BORDER | style, {10, 10, 410, 260}, 100);
        LvAddColumn(lv, 0, u"Name", 120);
        LvAddColumn(lv, 1, u"Size", 80, LVCFMT_RIGHT);
        return lv;
    }
    // Items get the lParams 100, 101, 102 and so on in order, so a test can name an item by its
    // number even after a sort has moved it.
    void Fill(HWND lv, std::initializer_list<const char16_t*> names)
    {
        int i = 0;
        for (auto n : names) {
            LvInsert(lv, i, n, 100 + i);
            ++i;
        }
    }
    std::vector<std::u16string> Texts(HWND lv)
    {
        std::vector<std::u16string> v;
        int n = static_cast<int>(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) v.push_back(LvText(lv, i));
        return v;
    }
    int Selected(HWND lv) { return static_cast<int>(SendMessage(lv, LVM_GETSELECTEDCOUNT, 0, 0)); }
    bool IsSelected(HWND lv, int i) { return SendMessage(lv, LVM_GETITEMSTATE, i, LVIS_SELECTED) != 0; }
};

// A negative result puts `a` first, so the larger lParam comes first.
int CALLBACK ByParamDescending(LPARAM a, LPARAM b, LPARAM) { return a > b ? -1 : a < b ? 1 : 0; }

// Tells ByTextOfIndex which list its indexes belong to; it must be set before LVM_SORTITEMSEX is
// sent.
HWND gSorted = nullptr;
int CALLBACK ByTextOfIndex(LPARAM a, LPARAM b, LPARAM)
{
    // Both temporary strings live until the comparison has returned, so the pointers stay valid.
    return lstrcmpi(LvText(gSorted, static_cast<int>(a)).c_str(), LvText(gSorted, static_cast<int>(b)).c_str());
}

TEST_F(ListView, InsertsStoresSubitemsAndSorts)
{
    HWND lv = Report();
    Fill(lv, {u"pear", u"apple", u"fig"});
    EXPECT_EQ(Seen(LVN_INSERTITEM), 3);
    LvSetText(lv, 0, 1, u"3 kB");
    EXPECT_EQ(LvText(lv, 0, 1), u"3 kB");
    EXPECT_EQ(LvText(lv, 1, 1), u"");
    // Inserting past the end appends; a negative index fails.
    EXPECT_EQ(LvInsert(lv, 99, u"kiwi", 103), 3);
    EXPECT_EQ(LvInsert(lv, -1, u"bad"), -1);

    ASSERT_TRUE(SendMessage(lv, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(ByParamDescending)));
    EXPECT_EQ(Texts(lv), (std::vector<std::u16string>{u"kiwi", u"fig", u"apple", u"pear"}));
    // "pear" has the lowest lParam, 100, and so has moved from index 0 to 3.
    EXPECT_EQ(LvText(lv, 3, 1), u"3 kB"); // subitems travel with their item

    // SORTITEMSEX hands over indexes that still name the items during the sort.
    gSorted = lv;
    ASSERT_TRUE(SendMessage(lv, LVM_SORTITEMSEX, 0, reinterpret_cast<LPARAM>(ByTextOfIndex)));
    EXPECT_EQ(Texts(lv), (std::vector<std::u16string>{u"apple", u"fig", u"kiwi", u"pear"}));

    // LVS_SORTASCENDING places each new item.
    HWND sorted = Ctl(WC_LISTVIEW, u"", LVS_LIST | LVS_SORTASCENDING, {10, 270, 200, 400}, 101);
    // Each one asks for index 0, which by itself would give bravo, charlie, Alpha, delta; the
    // expected order can come only from the sort style.
    for (auto t : {u"delta", u"Alpha", u"charlie", u"bravo"}) LvInsert(sorted, 0, t);
    EXPECT_EQ(Texts(sorted), (std::vector<std::u16string>{u"Alpha", u"bravo", u"charlie", u"delta"}));
}

TEST_F(ListView, FindsByStringPrefixAndParam)
{
    HWND lv = Report();
    Fill(lv, {u"alpha", u"Beta", u"betamax", u"gamma"});
    // One search each: `start` is the item the search begins after, -1 meaning from the top, and
    // `want` is the index found or -1. In the wrapping case "al" matches only item 0, which is
    // also the start, so it is found as the last item looked at.
    struct Case {
        UINT flags;
        const char16_t* text;
        LPARAM param;
        int start;
        int want;
    } cases[] = {
        {LVFI_STRING, u"beta", 0, -1, 1},             // whole text, any case
        {LVFI_STRING, u"bet", 0, -1, -1},             // not a prefix match
        {LVFI_PARTIAL | LVFI_STRING, u"bet", 0, -1, 1},
        {LVFI_PARTIAL | LVFI_STRING, u"bet", 0, 1, 2}, // searching starts after `start`
        {LVFI_PARTIAL | LVFI_STRING, u"al", 0, 0, -1},  // no wrap
        {LVFI_PARTIAL | LVFI_STRING | LVFI_WRAP, u"al", 0, 0, 0},
        {LVFI_PARAM, nullptr, 103, -1, 3},
        {LVFI_PARAM, nullptr, 7, -1, -1},
        {LVFI_STRING, nullptr, 0, -1, -1},            // a null string is refused
        {LVFI_STRING, u"gamma", 0, 3, -1},            // start on the last item
        {LVFI_STRING, u"alpha", 0, 9, -1},            // start out of range
    };
    for (const Case& c : cases) {
        LVFINDINFO fi{};
        fi.flags = c.flags;
        fi.psz = c.text;
        fi.lParam = c.param;
        EXPECT_EQ(SendMessage(lv, LVM_FINDITEM, static_cast<WPARAM>(c.start), reinterpret_cast<LPARAM>(&fi)), c.want)
            << "flags " << c.flags << " start " << c.start;
    }
    // A null LVFINDINFO is answered as not found.
    EXPECT_EQ(SendMessage(lv, LVM_FINDITEM, static_cast<WPARAM>(-1), 0), -1);
}

TEST_F(ListView, HitTestAndRectsAgree)
{
    HWND lv = Report(LVS_SHOWSELALWAYS);
    Fill(lv, {u"one", u"two", u"three"});
    LvSetText(lv, 1, 1, u"22");
    RECT label = LvRect(lv, 1, LVIR_LABEL);
    RECT bounds = LvRect(lv, 1, LVIR_BOUNDS);
    ASSERT_GT(label.bottom, label.top);
    EXPECT_EQ(bounds.right - bounds.left, 200); // both columns
    EXPECT_EQ(LvRect(lv, 2, LVIR_BOUNDS).top, bounds.bottom); // rows follow each other

    LVHITTESTINFO ht{};
    ht.pt = Centre(label);
    EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 1);
    EXPECT_EQ(ht.flags, LVHT_ONITEMLABEL);

    RECT sub{};
    // LVM_GETSUBITEMRECT takes its input in the rectangle it fills: the column index in `top` and
    // the wanted part in `left`. The item index goes in wParam.
    sub.top = 1;
    sub.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessage(lv, LVM_GETSUBITEMRECT, 1, reinterpret_cast<LPARAM>(&sub)));
    EXPECT_EQ(sub.left, label.right);
    // Cleared because the earlier hit test wrote its results into the structure.
    ht = {};
    ht.pt = Centre(sub);
    EXPECT_EQ(SendMessage(lv, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 1);
    EXPECT_EQ(ht.iSubItem, 1);

    // Below the last row, and outside the window.
    ht = {};
    // Points are in client coordinates: 5 pixels below the last row is still inside the window,
    // whereas y of -5 in the next case is above it.
    ht.pt = POINT{20, LvRect(lv, 2, LVIR_BOUNDS).bottom + 5};
    EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), -1);
    EXPECT_EQ(ht.flags, LVHT_NOWHERE);
    ht.pt = POINT{20, -5};
    EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), -1);
    EXPECT_TRUE(ht.flags & LVHT_ABOVE);

    // A click on the label selects what the hit test named.
    dt::Click(lv, Centre(label));
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsSelected(lv, 1));
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED), 1);
    EXPECT_EQ(Seen(NM_CLICK), 1);
}

TEST_F(ListView, MouseAndKeyboardSelection)
{
    HWND lv = Report();
    Fill(lv, {u"a0", u"a1", u"a2", u"a3", u"a4", u"b5"});
    dt::Click(lv, Centre(LvRect(lv, 1, LVIR_LABEL)));
    dt::PumpUntilIdle();
    // Shift-click selects the range from the mark.
    dt::KeyDown(VK_SHIFT);
    // The plain click on item 1 set the mark, so the range is 1 to 3, three items.
    dt::Click(lv, Centre(LvRect(lv, 3, LVIR_LABEL)));
    dt::KeyUp(VK_SHIFT);
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(lv), 3);
    // Ctrl-click toggles one item and keeps the others.
    dt::KeyDown(VK_CONTROL);
    // Takes item 2 out of the range but leaves the focus on it, which the Down key below starts
    // from.
    dt::Click(lv, Centre(LvRect(lv, 2, LVIR_LABEL)));
    dt::KeyUp(VK_CONTROL);
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(lv), 2);
    EXPECT_FALSE(IsSelected(lv, 2));
    std::vector<int> sel;
    // Each search begins after the index passed in, so feeding the result back walks the
    // selection; -1 both starts the walk and ends it.
    for (int i = -1; (i = static_cast<int>(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(i), LVNI_SELECTED))) >= 0;)
        sel.push_back(i);
    EXPECT_EQ(sel, (std::vector<int>{1, 3}));

    // Keys: Down moves one, End to the last, Shift+Up extends, type-ahead jumps.
    got.clear();
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(lv), 1);
    EXPECT_TRUE(IsSelected(lv, 3)); // the focus was on 2
    EXPECT_GT(Seen(LVN_ITEMCHANGED), 0);
    EXPECT_EQ(Seen(LVN_KEYDOWN), 1);
    dt::Press(VK_END);
    // End has put the focus and the mark on item 5, so extending up by one selects 4 and 5.
    dt::Press(VK_UP, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(lv), 2);
    EXPECT_TRUE(IsSelected(lv, 4) && IsSelected(lv, 5));
    // The two characters make up one search: "a" alone would match five items, but "a2" matches
    // only item 2.
    dt::Type(u"a2");
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 2);

    // A parent answering TRUE to LVN_ITEMCHANGING keeps the state.
    answer = [](NMHDR* h, LRESULT* r) {
        if (h->code == LVN_ITEMCHANGING) *r = TRUE;
    };
    dt::Press(VK_HOME);
    dt::PumpUntilIdle();
    EXPECT_TRUE(IsSelected(lv, 2));
    EXPECT_FALSE(IsSelected(lv, 0));
    // The veto must go before the clicks below, which need to change the selection.
    answer = nullptr;

    // Double-click activates; Enter returns.
    got.clear();
    dt::DoubleClick(lv, Centre(LvRect(lv, 0, LVIR_LABEL)));
    dt::PumpUntilIdle();
    EXPECT_EQ(Seen(NM_DBLCLK), 1);
    EXPECT_EQ(Seen(LVN_ITEMACTIVATE), 1);
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    EXPECT_EQ(Seen(NM_RETURN), 1);

    // A click on the empty space below the rows leaves nothing selected (the
    // first row included).
    dt::Click(lv, Centre(LvRect(lv, 3, LVIR_LABEL)));
    RECT last = LvRect(lv, 5, LVIR_LABEL);
    dt::Click(lv, POINT{last.left + 5, last.bottom + 20});
    dt::PumpUntilIdle();
    EXPECT_EQ(Selected(lv), 0);
}

TEST_F(ListView, LabelEditCommitsAndCancels)
{
    HWND lv = Report(LVS_EDITLABELS);
    Fill(lv, {u"first", u"second"});
    std::u16string ended;
    bool endedNull = false;
    // The label text is copied while the notification is being handled. A null text means the edit
    // was cancelled, which is why it is recorded apart from an empty one.
    answer = [&](NMHDR* h, LRESULT* r) {
        if (h->code == LVN_ENDLABELEDIT) {
            auto* di = reinterpret_cast<NMLVDISPINFO*>(h);
            endedNull = di->item.pszText == nullptr;
            ended = di->item.pszText ? di->item.pszText : u"";
            *r = TRUE; // accept
        }
    };
    SetFocus(lv);
    HWND edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0)), edit);
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(Seen(LVN_BEGINLABELEDIT), 1);
    // The editor opens with its whole text selected, so typing replaces "first" and does not add
    // to it.
    dt::Type(u"renamed");
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(edit));
    EXPECT_EQ(ended, u"renamed");
    EXPECT_EQ(LvText(lv, 0), u"renamed");
    EXPECT_EQ(GetFocus(), lv);

    // Escape cancels: the parent hears a null text and the item keeps its own.
    edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 1, 0));
    ASSERT_NE(edit, nullptr);
    dt::Type(u"nope");
    dt::Press(VK_ESCAPE);
    dt::PumpUntilIdle();
    // The committed edit before this one had set the flag to false, so true can only come from the
    // Escape.
    EXPECT_TRUE(endedNull);
    EXPECT_EQ(LvText(lv, 1), u"second");

    // F2 starts editing the focused item; focus elsewhere commits.
    dt::Click(lv, Centre(LvRect(lv, 1, LVIR_LABEL)));
    dt::PumpUntilIdle();
    dt::Press(VK_F2);
    dt::PumpUntilIdle();
    edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(edit, nullptr);
    dt::Type(u"moved");
    dt::PumpUntilIdle();
    EXPECT_EQ(GetFocus(), edit);
    // Moving the focus to the parent window ends the edit as Enter does, and the hook still
    // accepts the text.
    SetFocus(host);
    dt::PumpUntilIdle();
    EXPECT_EQ(LvText(lv, 1), u"moved");

    // A parent refusing LVN_BEGINLABELEDIT gets no editor.
    answer = [](NMHDR* h, LRESULT* r) {
        if (h->code == LVN_BEGINLABELEDIT) *r = TRUE;
    };
    EXPECT_EQ(SendMessage(lv, LVM_EDITLABEL, 0, 0), 0);
    // And a parent answering FALSE to LVN_ENDLABELEDIT keeps the old text.
    answer = nullptr;
    edit = reinterpret_cast<HWND>(SendMessage(lv, LVM_EDITLABEL, 0, 0));
    ASSERT_NE(edit, nullptr);
    dt::Type(u"refused");
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    // The name from the first edit still stands, since nothing accepted the new one.
    EXPECT_EQ(LvText(lv, 0), u"renamed");
}

TEST_F(ListView, DeletionNotifiesAndCallbacksAsk)
{
    HWND lv = Report();
    Fill(lv, {u"x", u"y", u"z"});
    // Drops the three insert notifications recorded while filling the list.
    got.clear();
    EXPECT_TRUE(SendMessage(lv, LVM_DELETEITEM, 1, 0));
    // Stops the test here if nothing was recorded, as got.back() needs at least one entry.
    ASSERT_EQ(Seen(LVN_DELETEITEM), 1);
    EXPECT_EQ(got.back().item, 1);
    EXPECT_EQ(Texts(lv), (std::vector<std::u16string>{u"x", u"z"}));
    // TRUE to LVN_DELETEALLITEMS means no LVN_DELETEITEM for each.
    answer = [](NMHDR* h, LRESULT* r) {
        if (h->code == LVN_DELETEALLITEMS) *r = TRUE;
    };
    got.clear();
    EXPECT_TRUE(SendMessage(lv, LVM_DELETEALLITEMS, 0, 0));
    // Comparing the whole list of codes also shows that no notification for a single item slipped
    // in.
    EXPECT_EQ(Codes(), (std::vector<UINT>{LVN_DELETEALLITEMS}));
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 0);

    // Text and image callbacks go through LVN_GETDISPINFO.
    answer = [](NMHDR* h, LRESULT*) {
        if (h->code != LVN_GETDISPINFO) return;
        auto* di = reinterpret_cast<NMLVDISPINFO*>(h);
        // The mask says which fields the control wants. The text goes into the control's own
        // buffer, and lstrcpyn cuts it to cchTextMax with the ending null included.
        if (di->item.mask & LVIF_TEXT) lstrcpyn(di->item.pszText, di->item.iSubItem ? u"sub" : u"cb", di->item.cchTextMax);
        if (di->item.mask & LVIF_IMAGE) di->item.iImage = 5;
    };
    LVITEM it{};
    it.mask = LVIF_TEXT | LVIF_IMAGE;
    // These markers take the place of a text and an image index, so the parent is asked when a
    // value is needed.
    it.pszText = LPSTR_TEXTCALLBACK;
    it.iImage = I_IMAGECALLBACK;
    ASSERT_EQ(SendMessage(lv, LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&it)), 0);
    EXPECT_EQ(LvText(lv, 0), u"cb");
    LVITEM get{};
    // Asks for the image alone; iItem is 0 from the initialisation, which is the item just
    // inserted.
    get.mask = LVIF_IMAGE;
    ASSERT_TRUE(SendMessage(lv, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&get)));
    EXPECT_EQ(get.iImage, 5);
}

TEST_F(ListView, BadRequestsFailQuietly)
{
    HWND lv = Report();
    Fill(lv, {u"only"});
    // Real buffers for the cases with an index out of range, so that those fail because of the
    // index. The null-pointer cases use a valid index where there is one, so that they fail
    // because of the pointer.
    LVITEM it{};
    RECT r{};
    struct Case {
        UINT msg;
        WPARAM w;
        LPARAM l;
        LRESULT want;
    } cases[] = {
        {LVM_DELETEITEM, 5, 0, FALSE},
        {LVM_DELETEITEM, static_cast<WPARAM>(-1), 0, FALSE},
        {LVM_GETITEM, 0, 0, FALSE},
        {LVM_SETITEM, 0, 0, FALSE},
        {LVM_INSERTITEM, 0, 0, -1},
        {LVM_GETITEMTEXT, 3, reinterpret_cast<LPARAM>(&it), 0},
        {LVM_GETITEMRECT, 4, reinterpret_cast<LPARAM>(&r), FALSE},
        {LVM_GETITEMRECT, 0, 0, FALSE},
        {LVM_HITTEST, 0, 0, -1},
        {LVM_ENSUREVISIBLE, 9, 0, FALSE},
        {LVM_GETCOLUMN, 7, 0, FALSE},
        {LVM_DELETECOLUMN, 7, 0, FALSE},
        {LVM_INSERTCOLUMN, 0, 0, -1},
        {LVM_GETNEXTITEM, 7, LVNI_ALL, -1},
        {LVM_GETITEMSTATE, 7, LVIS_SELECTED, 0},
        {LVM_SETITEMSTATE, 7, reinterpret_cast<LPARAM>(&it), FALSE},
        {LVM_EDITLABEL, 7, 0, 0},
        {LVM_SORTITEMS, 0, 0, FALSE},
        {LVM_SETIMAGELIST, 9, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(SendMessage(lv, c.msg, c.w, c.l), c.want) << "message " << std::hex << c.msg;
    // The refused insertions and deletions have left the one item in place.
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(ListView, ColumnsAutosizeAndHeaderClicks)
{
    HWND lv = Report();
    Fill(lv, {u"a rather longer name than fits", u"b"});
    ASSERT_TRUE(SendMessage(lv, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE));
    int autosized = static_cast<int>(SendMessage(lv, LVM_GETCOLUMNWIDTH, 0, 0));
    EXPECT_GT(autosized, 120);
    HWND header = reinterpret_cast<HWND>(SendMessage(lv, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(SendMessage(header, HDM_GETITEMCOUNT, 0, 0), 2);
    HDITEM hd{};
    hd.mask = HDI_WIDTH;
    SendMessage(header, HDM_GETITEM, 0, reinterpret_cast<LPARAM>(&hd));
    // The list and its header each report the width of a column, and the two must agree.
    EXPECT_EQ(hd.cxy, autosized);
    // USEHEADER on the last column fills the rest of the client area.
    ASSERT_TRUE(SendMessage(lv, LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE_USEHEADER));
    RECT rc;
    GetClientRect(lv, &rc);
    // Two rows need no vertical scroll bar, so the two widths add up to the whole client width.
    EXPECT_EQ(autosized + SendMessage(lv, LVM_GETCOLUMNWIDTH, 1, 0), rc.right);

    LVCOLUMN col{};
    WCHAR buf[32];
    col.mask = LVCF_TEXT | LVCF_FMT;
    col.pszText = buf;
    col.cchTextMax = 32;
    ASSERT_TRUE(SendMessage(lv, LVM_GETCOLUMN, 1, reinterpret_cast<LPARAM>(&col)));
    EXPECT_EQ(std::u16string(buf), u"Size");
    // The format can carry other bits besides the alignment, so these are masked off first.
    EXPECT_EQ(col.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_RIGHT);

    RECT hr{};
    // The rectangle is in the header's own client coordinates, which is why the click goes to the
    // header and not to the list.
    SendMessage(header, HDM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&hr));
    got.clear();
    dt::Click(header, Centre(hr));
    dt::PumpUntilIdle();
    ASSERT_EQ(Seen(LVN_COLUMNCLICK), 1);
    EXPECT_EQ(Seen(HDN_ITEMCLICK), 1); // the header's own notification goes on to the parent too

    // Deleting a column takes its subitem texts with it.
    LvAddColumn(lv, 2, u"Kind", 60);
    LvSetText(lv, 0, 1, u"s");
    LvSetText(lv, 0, 2, u"k");
    ASSERT_TRUE(SendMessage(lv, LVM_DELETECOLUMN, 1, 0));
    // "Kind" moves from column 2 to column 1 when "Size" goes, and its text must move with it.
    EXPECT_EQ(LvText(lv, 0, 1), u"k");
}

TEST_F(ListView, CustomDrawStagesAndCheckboxes)
{
    HWND lv = Report();
    Fill(lv, {u"one", u"two"});
    std::vector<DWORD> stages;
    answer = [&](NMHDR* h, LRESULT* r) {
        if (h->code != NM_CUSTOMDRAW) return;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
        stages.push_back(cd->nmcd.dwDrawStage);
        // Each answer asks for the next level of detail: notifications for items here, and for
        // subitems in the item stage, where item 1 alone asks for them.
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) {
            cd->clrText = RGB(255, 0, 0);
            *r = cd->nmcd.dwItemSpec == 1 ? CDRF_NOTIFYSUBITEMDRAW : CDRF_DODEFAULT;
        }
    };
    InvalidateRect(lv, nullptr, TRUE);
    // Paints before it returns, so `stages` is complete when it is compared.
    UpdateWindow(lv);
    // The paint as a whole, item 0, item 1, then the two columns of item 1. Item 0 gives the
    // default answer and so has no subitem stages.
    std::vector<DWORD> want{CDDS_PREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT, CDDS_ITEMPREPAINT | CDDS_SUBITEM,
                            CDDS_ITEMPREPAINT | CDDS_SUBITEM};
    EXPECT_EQ(stages, want);
    answer = nullptr;

    // The mask limits the change to the check box style. Switching it on gives the items already
    // there state image 1, the empty box.
    SendMessage(lv, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_CHECKBOXES, LVS_EX_CHECKBOXES);
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)));
    RECT icon = LvRect(lv, 0, LVIR_ICON);
    // The check box is drawn to the left of the icon position, so 8 pixels left of that edge is on
    // the box.
    dt::Click(lv, POINT{icon.left - 8, (icon.top + icon.bottom) / 2});
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(2)));
    dt::Click(lv, Centre(LvRect(lv, 0, LVIR_LABEL))); // selects, leaves the check alone
    // The click before it gave item 0 the focus, and Space toggles the focused item, so the box
    // goes from ticked back to empty.
    dt::Press(VK_SPACE);
    dt::PumpUntilIdle();
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMSTATE, 0, LVIS_STATEIMAGEMASK), static_cast<LRESULT>(INDEXTOSTATEIMAGEMASK(1)));
}

// A paint draws the items its update region touches, and asks only about
// them: a script that changes one row of a full list at a time repaints
// that row, not the page.
TEST_F(ListView, APaintDrawsOnlyTheItemsItsUpdateRegionTouches)
{
    HWND lv = Report();
    Fill(lv, {u"one", u"two", u"three", u"four"});
    // Finishes the first paint before the hook is set, so that `items` holds just the rows of the
    // paints asked for below.
    UpdateWindow(lv);
    std::vector<DWORD_PTR> items;
    answer = [&](NMHDR* h, LRESULT* r) {
        if (h->code != NM_CUSTOMDRAW) return;
        auto* cd = reinterpret_cast<NMLVCUSTOMDRAW*>(h);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) items.push_back(cd->nmcd.dwItemSpec);
    };
    RECT third = LvRect(lv, 2, LVIR_BOUNDS);
    InvalidateRect(lv, &third, TRUE);
    UpdateWindow(lv);
    EXPECT_EQ(items, (std::vector<DWORD_PTR>{2}));
    // A region across two rows draws both.
    items.clear();
    RECT across = LvRect(lv, 0, LVIR_BOUNDS);
    // The bottom is worked out from the new top, so it moves down by half a row. A row from 20 to
    // 40 gives a region from 30 to 50, from the middle of row 0 to the middle of row 1.
    across.top = (across.top + across.bottom) / 2;
    across.bottom += (across.bottom - across.top);
    InvalidateRect(lv, &across, TRUE);
    UpdateWindow(lv);
    EXPECT_EQ(items, (std::vector<DWORD_PTR>{0, 1}));
    answer = nullptr;
}

TEST_F(ListView, ScrollsAndKeepsTheFocusedItemInView)
{
    HWND lv = Report();
    for (int i = 0; i < 100; ++i) LvInsert(lv, i, u"row", i);
    int page = static_cast<int>(SendMessage(lv, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(page, 3);
    EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 0);
    ASSERT_TRUE(SendMessage(lv, LVM_ENSUREVISIBLE, 50, FALSE));
    int top = static_cast<int>(SendMessage(lv, LVM_GETTOPINDEX, 0, 0));
    EXPECT_LE(top, 50);
    // Together with the check before it, this puts item 50 within the page: top <= 50 < top +
    // page.
    EXPECT_GT(top + page, 50);
    RECT r = LvRect(lv, 0, LVIR_BOUNDS);
    // In report view the distance is in pixels and a negative one scrolls up. The row height comes
    // from item 0, whose rectangle can be asked for even when it is scrolled out of view.
    SendMessage(lv, LVM_SCROLL, 0, -(r.bottom - r.top) * 10);
    EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), top - 10);
    SetFocus(lv);
    dt::Press(VK_END);
    dt::PumpUntilIdle();
    // The last item sits at the bottom of a full page: with 12 rows to a page the top index would
    // be 88.
    EXPECT_EQ(SendMessage(lv, LVM_GETTOPINDEX, 0, 0), 100 - page);
}

} // namespace

namespace {

// Adds nothing to the common fixture: these tests create their lists with their own styles and a
// single column.
class ListViewViews : public CommonControlTest {};

TEST_F(ListViewViews, EveryViewHitTestsWhereItDraws)
{
    for (DWORD view : {LVS_REPORT, LVS_LIST, LVS_SMALLICON, LVS_ICON}) {
        HWND lv = Ctl(WC_LISTVIEW, u"", view, {10, 10, 410, 260}, 100 + static_cast<int>(view));
        // Report view shows its items in columns, so without one there would be no label to hit;
        // the other views do not show columns.
        LvAddColumn(lv, 0, u"Name", 100);
        for (int i = 0; i < 30; ++i) LvInsert(lv, i, u"item", i);
        for (int i : {0, 1, 7, 12}) {
            RECT label = LvRect(lv, i, LVIR_LABEL);
            LVHITTESTINFO ht{};
            ht.pt = Centre(label);
            EXPECT_EQ(SendMessage(lv, LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), i) << "view " << view;
            EXPECT_EQ(ht.flags, LVHT_ONITEMLABEL) << "view " << view;
        }
        // The item below the first is the next one in every view but the icon grids.
        int below = static_cast<int>(SendMessage(lv, LVM_GETNEXTITEM, 0, LVNI_BELOW));
        if (view == LVS_REPORT || view == LVS_LIST) {
            EXPECT_EQ(below, 1) << "view " << view;
        } else {
            EXPECT_GT(below, 1) << "view " << view;
            EXPECT_GT(LvRect(lv, below, LVIR_BOUNDS).top, LvRect(lv, 0, LVIR_BOUNDS).top);
        }
        // Each view is created at the same place on the host, so the old one goes before the next
        // is made.
        DestroyWindow(lv);
    }
}

TEST_F(ListViewViews, OwnerDataAsksForEveryText)
{
    HWND lv = Ctl(WC_LISTVIEW, u"", LVS_REPORT | LVS_OWNERDATA, {10, 10, 410, 260}, 100);
    LvAddColumn(lv, 0, u"Name", 100);
    int asked = 0;
    answer = [&](NMHDR* h, LRESULT*) {
        if (h->code != LVN_GETDISPINFO) return;
        auto* di = reinterpret_cast<NMLVDISPINFO*>(h);
        ++asked;
        // Item 999 gets a text of its own, so the check below shows that the index asked for
        // reaches the parent.
        if (di->item.mask & LVIF_TEXT) lstrcpyn(di->item.pszText, di->item.iItem == 999 ? u"last" : u"any", di->item.cchTextMax);
    };
    // Sets the number of rows without inserting any; valid indexes are now 0 to 999.
    ASSERT_TRUE(SendMessage(lv, LVM_SETITEMCOUNT, 1000, 0));
    EXPECT_EQ(SendMessage(lv, LVM_GETITEMCOUNT, 0, 0), 1000);
    EXPECT_EQ(LvText(lv, 999), u"last");
    EXPECT_GT(asked, 0);
    // Selection is still the control's to keep.
    LVITEM st{};
    st.stateMask = st.state = LVIS_SELECTED;
    ASSERT_TRUE(SendMessage(lv, LVM_SETITEMSTATE, 500, reinterpret_cast<LPARAM>(&st)));
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 500);
    // Item 500 no longer exists in a list of 100, so its selection must go with it.
    ASSERT_TRUE(SendMessage(lv, LVM_SETITEMCOUNT, 100, 0));
    EXPECT_EQ(SendMessage(lv, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), -1);
}

} // namespace
