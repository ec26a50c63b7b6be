// The tree view driven by its messages and by injected input: structure,
// expansion and selection with their notifications, hit testing and label
// editing.
#include "tests/platform/win/commctrl/ListViewFixture.h"

using namespace cctest;

namespace {

class TreeView : public CommonControlTest {
protected:
    HWND Tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT)
    {
        return Ctl(WC_TREEVIEW, u"", style | WS_BORDER, {10, 10, 310, 310}, 200);
    }
    // root
    //   fruit: apple, pear
    //   tools: hammer
    HWND Sample()
    {
        HWND tv = Tree();
        fruit = TvInsert(tv, TVI_ROOT, u"fruit");
        tools = TvInsert(tv, TVI_ROOT, u"tools");
        apple = TvInsert(tv, fruit, u"apple");
        pear = TvInsert(tv, fruit, u"pear");
        hammer = TvInsert(tv, tools, u"hammer");
        return tv;
    }
    bool Expanded(HWND tv, HTREEITEM h) { return SendMessage(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(h), TVIS_EXPANDED) != 0; }
    HTREEITEM fruit{}, tools{}, apple{}, pear{}, hammer{};
};

TEST_F(TreeView, BuildsAndNavigates)
{
    HWND tv = Sample();
    EXPECT_EQ(SendMessage(tv, TVM_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(TvNext(tv, TVGN_ROOT), fruit);
    EXPECT_EQ(TvNext(tv, TVGN_NEXT, fruit), tools);
    EXPECT_EQ(TvNext(tv, TVGN_PREVIOUS, tools), fruit);
    EXPECT_EQ(TvNext(tv, TVGN_CHILD, fruit), apple);
    EXPECT_EQ(TvNext(tv, TVGN_PARENT, pear), fruit);
    EXPECT_EQ(TvNext(tv, TVGN_PARENT, fruit), nullptr);
    EXPECT_EQ(TvNext(tv, TVGN_NEXT, pear), nullptr);
    // Only the expanded parts are visible.
    EXPECT_EQ(TvNext(tv, TVGN_NEXTVISIBLE, fruit), tools);
    EXPECT_EQ(TvNext(tv, TVGN_LASTVISIBLE), tools);
    ASSERT_TRUE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(fruit)));
    EXPECT_EQ(TvNext(tv, TVGN_NEXTVISIBLE, fruit), apple);
    EXPECT_EQ(TvNext(tv, TVGN_PREVIOUSVISIBLE, tools), pear);
    EXPECT_EQ(TvNext(tv, TVGN_FIRSTVISIBLE), fruit);

    // TVI_FIRST and TVI_SORT place new items.
    HTREEITEM fig = TvInsert(tv, fruit, u"fig", TVI_SORT);
    HTREEITEM zest = TvInsert(tv, fruit, u"zest", TVI_FIRST);
    EXPECT_EQ(TvNext(tv, TVGN_CHILD, fruit), zest);
    EXPECT_EQ(TvNext(tv, TVGN_NEXT, apple), fig); // sorted among apple and pear (zest went first unsorted)
    ASSERT_TRUE(SendMessage(tv, TVM_SORTCHILDREN, 0, reinterpret_cast<LPARAM>(fruit)));
    std::vector<std::u16string> names;
    for (HTREEITEM c = TvNext(tv, TVGN_CHILD, fruit); c; c = TvNext(tv, TVGN_NEXT, c)) names.push_back(TvText(tv, c));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"apple", u"fig", u"pear", u"zest"}));

    // Deleting a parent deletes its children, each with TVN_DELETEITEM, children first.
    got.clear();
    ASSERT_TRUE(SendMessage(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(tools)));
    ASSERT_EQ(Seen(TVN_DELETEITEM), 2);
    EXPECT_EQ(got[0].hItem, hammer);
    EXPECT_EQ(got[1].hItem, tools);
    EXPECT_EQ(SendMessage(tv, TVM_GETCOUNT, 0, 0), 5);
    // A deleted handle is refused everywhere.
    EXPECT_EQ(TvText(tv, tools), u"<none>");
    EXPECT_FALSE(SendMessage(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(tools)));
    EXPECT_FALSE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(tools)));
    EXPECT_EQ(TvNext(tv, TVGN_CHILD, tools), nullptr);
    EXPECT_EQ(TvInsert(tv, tools, u"orphan"), nullptr);
    EXPECT_FALSE(SendMessage(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(tools)));
    EXPECT_FALSE(SendMessage(tv, TVM_GETITEM, 0, 0));
    EXPECT_EQ(SendMessage(tv, TVM_HITTEST, 0, 0), 0);
    RECT r = TvRect(tv, tools, false);
    EXPECT_EQ(r.right, 0);
    // TVI_ROOT deletes everything.
    ASSERT_TRUE(SendMessage(tv, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessage(tv, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(TvNext(tv, TVGN_ROOT), nullptr);
}

TEST_F(TreeView, ExpansionNotifiesAndCanBeRefused)
{
    HWND tv = Sample();
    ASSERT_TRUE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(fruit)));
    EXPECT_EQ(CodesIn(TVN_FIRST, TVN_LAST), (std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}));
    EXPECT_EQ(got[0].hItem, fruit);
    EXPECT_EQ(got[0].action, TVE_EXPAND);
    EXPECT_TRUE(Expanded(tv, fruit));
    // Expanding an expanded item does nothing; an item with no children cannot expand.
    EXPECT_FALSE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(fruit)));
    EXPECT_FALSE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(apple)));

    got.clear();
    ASSERT_TRUE(SendMessage(tv, TVM_EXPAND, TVE_TOGGLE, reinterpret_cast<LPARAM>(fruit)));
    EXPECT_FALSE(Expanded(tv, fruit));
    ASSERT_EQ(Seen(TVN_ITEMEXPANDING), 1);
    EXPECT_EQ(got[0].action, TVE_COLLAPSE);

    // The parent refuses.
    answer = [](NMHDR* h, LRESULT* r) {
        if (h->code == TVN_ITEMEXPANDING) *r = TRUE;
    };
    EXPECT_FALSE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(tools)));
    EXPECT_FALSE(Expanded(tv, tools));
    answer = nullptr;

    // COLLAPSERESET drops the children; an item with cChildren=1 and no children
    // still expands, so the parent can fill it in TVN_ITEMEXPANDING.
    ASSERT_TRUE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(tools)));
    ASSERT_TRUE(SendMessage(tv, TVM_EXPAND, TVE_COLLAPSE | TVE_COLLAPSERESET, reinterpret_cast<LPARAM>(tools)));
    EXPECT_EQ(TvNext(tv, TVGN_CHILD, tools), nullptr);
    TVITEM it{};
    it.mask = TVIF_CHILDREN;
    it.hItem = tools;
    it.cChildren = 1;
    ASSERT_TRUE(SendMessage(tv, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    HWND tvw = tv;
    HTREEITEM toolsItem = tools;
    answer = [tvw, toolsItem](NMHDR* h, LRESULT*) {
        if (h->code == TVN_ITEMEXPANDING) TvInsert(tvw, toolsItem, u"saw");
    };
    ASSERT_TRUE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(tools)));
    EXPECT_EQ(TvText(tv, TvNext(tv, TVGN_CHILD, tools)), u"saw");
    EXPECT_EQ(TvNext(tv, TVGN_NEXTVISIBLE, tools), TvNext(tv, TVGN_CHILD, tools));
}

TEST_F(TreeView, SelectionByMouseAndKeyboard)
{
    HWND tv = Sample();
    SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(fruit));
    got.clear();
    dt::Click(tv, Centre(TvRect(tv, apple, true)));
    dt::PumpUntilIdle();
    EXPECT_EQ(TvNext(tv, TVGN_CARET), apple);
    std::vector<UINT> sel = CodesIn(TVN_FIRST, TVN_LAST);
    ASSERT_EQ(sel, (std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED}));
    for (auto& n : got) {
        if (n.code == TVN_SELCHANGING || n.code == TVN_SELCHANGED) {
            EXPECT_EQ(n.action, TVC_BYMOUSE);
        }
    }
    EXPECT_EQ(Seen(NM_CLICK), 1);

    got.clear();
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    EXPECT_EQ(TvNext(tv, TVGN_CARET), pear);
    ASSERT_GE(Seen(TVN_SELCHANGED), 1);
    for (auto& n : got) {
        if (n.code == TVN_SELCHANGED) {
            EXPECT_EQ(n.action, TVC_BYKEYBOARD);
        }
    }
    EXPECT_EQ(Seen(TVN_KEYDOWN), 1);
    dt::Press(VK_LEFT); // a leaf: to its parent
    dt::PumpUntilIdle();
    EXPECT_EQ(TvNext(tv, TVGN_CARET), fruit);
    dt::Press(VK_LEFT); // an open parent: closes
    dt::PumpUntilIdle();
    EXPECT_FALSE(Expanded(tv, fruit));
    dt::Press(VK_RIGHT); // opens
    dt::Press(VK_RIGHT); // to the first child
    dt::PumpUntilIdle();
    EXPECT_EQ(TvNext(tv, TVGN_CARET), apple);
    dt::Press(VK_END);
    dt::PumpUntilIdle();
    EXPECT_EQ(TvNext(tv, TVGN_CARET), tools);
    dt::Press(VK_MULTIPLY);
    dt::PumpUntilIdle();
    EXPECT_TRUE(Expanded(tv, tools));
    dt::Type(u"p");
    dt::PumpUntilIdle();
    EXPECT_EQ(TvNext(tv, TVGN_CARET), pear);

    // Refusing TVN_SELCHANGING keeps the caret.
    answer = [](NMHDR* h, LRESULT* r) {
        if (h->code == TVN_SELCHANGING) *r = TRUE;
    };
    EXPECT_FALSE(SendMessage(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(apple)));
    EXPECT_EQ(TvNext(tv, TVGN_CARET), pear);
    answer = nullptr;

    // Collapsing the parent of the caret moves the caret to it.
    SendMessage(tv, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(fruit));
    EXPECT_EQ(TvNext(tv, TVGN_CARET), fruit);
    // Selecting a hidden item opens its parents.
    SendMessage(tv, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(pear));
    EXPECT_TRUE(Expanded(tv, fruit));
}

// A paint draws only the rows its update region touches, and asks custom
// draw about those alone.
TEST_F(TreeView, APaintDrawsOnlyTheRowsItsUpdateRegionTouches)
{
    HWND tv = Sample();
    SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(fruit));
    UpdateWindow(tv);
    std::vector<DWORD_PTR> items;
    answer = [&](NMHDR* h, LRESULT* r) {
        if (h->code != NM_CUSTOMDRAW) return;
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(h);
        if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) *r = CDRF_NOTIFYITEMDRAW;
        else if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) items.push_back(cd->nmcd.dwItemSpec);
    };
    RECT one = TvRect(tv, apple, false);
    InvalidateRect(tv, &one, TRUE);
    UpdateWindow(tv);
    EXPECT_EQ(items, (std::vector<DWORD_PTR>{reinterpret_cast<DWORD_PTR>(apple)}));
    // A region across two rows draws both.
    items.clear();
    RECT across = TvRect(tv, apple, false);
    across.top = (across.top + across.bottom) / 2;
    across.bottom += across.bottom - across.top;
    InvalidateRect(tv, &across, TRUE);
    UpdateWindow(tv);
    EXPECT_EQ(items, (std::vector<DWORD_PTR>{reinterpret_cast<DWORD_PTR>(apple), reinterpret_cast<DWORD_PTR>(pear)}));
    answer = nullptr;
}

TEST_F(TreeView, HitTestFindsButtonsAndLabels)
{
    HWND tv = Sample();
    RECT label = TvRect(tv, fruit, true);
    RECT row = TvRect(tv, fruit, false);
    ASSERT_GT(label.right, label.left);
    EXPECT_EQ(row.top, label.top);
    int indent = static_cast<int>(SendMessage(tv, TVM_GETINDENT, 0, 0));
    TVHITTESTINFO ht{};
    ht.pt = Centre(label);
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht))), fruit);
    EXPECT_EQ(ht.flags, TVHT_ONITEMLABEL);
    // The button sits half an indent left of the content.
    ht.pt = POINT{label.left - indent / 2, (label.top + label.bottom) / 2};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht))), fruit);
    EXPECT_EQ(ht.flags, TVHT_ONITEMBUTTON);
    ht.pt = POINT{label.right + 20, (label.top + label.bottom) / 2};
    SendMessage(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht));
    EXPECT_EQ(ht.flags, TVHT_ONITEMRIGHT);
    ht.pt = POINT{10, 280};
    EXPECT_EQ(SendMessage(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht)), 0);
    EXPECT_EQ(ht.flags, TVHT_NOWHERE);

    // A click on the button toggles without selecting.
    dt::Click(tv, POINT{label.left - indent / 2, (label.top + label.bottom) / 2});
    dt::PumpUntilIdle();
    EXPECT_TRUE(Expanded(tv, fruit));
    EXPECT_EQ(TvNext(tv, TVGN_CARET), nullptr);
    // The children now occupy the rows below.
    EXPECT_EQ(TvRect(tv, apple, false).top, row.bottom);
    // Double-clicking a label toggles too.
    dt::DoubleClick(tv, Centre(TvRect(tv, fruit, true)));
    dt::PumpUntilIdle();
    EXPECT_FALSE(Expanded(tv, fruit));
    EXPECT_EQ(Seen(NM_DBLCLK), 1);
}

TEST_F(TreeView, LabelEditingAndItemData)
{
    HWND tv = Tree(TVS_HASBUTTONS | TVS_EDITLABELS);
    HTREEITEM a = TvInsert(tv, TVI_ROOT, u"alpha", TVI_LAST, 42);
    answer = [](NMHDR* h, LRESULT* r) {
        if (h->code == TVN_ENDLABELEDIT) *r = reinterpret_cast<NMTVDISPINFO*>(h)->item.pszText != nullptr;
    };
    HWND edit = reinterpret_cast<HWND>(SendMessage(tv, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(a)));
    ASSERT_NE(edit, nullptr);
    dt::Type(u"omega");
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    EXPECT_EQ(TvText(tv, a), u"omega");
    edit = reinterpret_cast<HWND>(SendMessage(tv, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(a)));
    ASSERT_NE(edit, nullptr);
    dt::Type(u"gone");
    dt::PumpUntilIdle();
    EXPECT_TRUE(SendMessage(tv, TVM_ENDEDITLABELNOW, TRUE, 0)); // TRUE: cancel
    EXPECT_EQ(TvText(tv, a), u"omega");
    EXPECT_FALSE(SendMessage(tv, TVM_ENDEDITLABELNOW, FALSE, 0));

    TVITEM it{};
    it.mask = TVIF_PARAM | TVIF_STATE;
    it.hItem = a;
    it.stateMask = TVIS_BOLD;
    ASSERT_TRUE(SendMessage(tv, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(it.lParam, 42);
    EXPECT_EQ(it.state, 0u);
    it.mask = TVIF_STATE;
    it.state = TVIS_BOLD;
    ASSERT_TRUE(SendMessage(tv, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&it)));
    EXPECT_EQ(SendMessage(tv, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(a), TVIS_BOLD), static_cast<LRESULT>(TVIS_BOLD));
    EXPECT_EQ(SendMessage(tv, TVM_SETINDENT, 30, 0), TRUE);
    EXPECT_EQ(SendMessage(tv, TVM_GETINDENT, 0, 0), 30);
}

} // namespace

// Walking the tree from the root as frameworks do: the child of TVI_ROOT
// (or of no item) is the first top-level item; of an empty tree, none.
TEST_F(TreeView, TheChildOfTheRootIsTheFirstTopLevelItem)
{
    HWND empty = Tree();
    EXPECT_EQ(TvNext(empty, TVGN_CHILD, TVI_ROOT), nullptr);
    HWND tv = Sample();
    EXPECT_EQ(TvNext(tv, TVGN_CHILD, TVI_ROOT), fruit);
    EXPECT_EQ(TvNext(tv, TVGN_CHILD, nullptr), fruit);
    EXPECT_EQ(TvNext(tv, TVGN_NEXT, TvNext(tv, TVGN_CHILD, TVI_ROOT)), tools);
}

// Rows are as high as the font's text (plus a little), and follow a font
// the tree is given, big or small.
TEST_F(TreeView, RowsFollowTheFontGiven)
{
    HWND tv = Sample();
    const int standard = static_cast<int>(SendMessage(tv, TVM_GETITEMHEIGHT, 0, 0));
    EXPECT_GT(standard, 0);
    HFONT big = CreateFont(-40, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"Sans");
    HFONT small = CreateFont(-8, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, u"Sans");
    SendMessage(tv, WM_SETFONT, reinterpret_cast<WPARAM>(big), FALSE);
    const int tall = static_cast<int>(SendMessage(tv, TVM_GETITEMHEIGHT, 0, 0));
    EXPECT_GE(tall, 40);
    SendMessage(tv, WM_SETFONT, reinterpret_cast<WPARAM>(small), FALSE);
    const int low = static_cast<int>(SendMessage(tv, TVM_GETITEMHEIGHT, 0, 0));
    EXPECT_LT(low, tall);
    // The rows a page holds follow as well.
    RECT client;
    GetClientRect(tv, &client);
    EXPECT_EQ(SendMessage(tv, TVM_GETVISIBLECOUNT, 0, 0), client.bottom / low);
    SendMessage(tv, WM_SETFONT, 0, FALSE);
    DeleteObject(big);
    DeleteObject(small);
}

// An item added to a long list repaints only the rows it changes, as
// Windows does: nothing when it lands below the page, its row and those
// below it when it lands on the page, and nothing when it lands above the
// page, whose first item stays (the scroll position moves). The rows stay
// in step with the items whichever way they were added.
TEST_F(TreeView, AnAddedItemRepaintsOnlyTheRowsItChanges)
{
    HWND tv = Tree();
    std::vector<HTREEITEM> items;
    for (int i = 0; i < 100; ++i) items.push_back(TvInsert(tv, TVI_ROOT, (u"item" + std::u16string(1, char16_t(u'a' + i % 26))).c_str()));
    HTREEITEM folder = items[5];
    HTREEITEM inside = TvInsert(tv, folder, u"inside");
    ASSERT_TRUE(SendMessage(tv, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(folder)));
    const int page = static_cast<int>(SendMessage(tv, TVM_GETVISIBLECOUNT, 0, 0));
    ASSERT_GT(page, 8);
    ASSERT_LT(page, 90);
    const auto updateTop = [&]() -> int {
        RECT r{};
        return GetUpdateRect(tv, &r, FALSE) ? r.top : -1;
    };
    const struct {
        const char* name;
        HTREEITEM after; // TVI_FIRST, TVI_LAST or a sibling
        int scrolledTo;  // index of the first visible item before the insertion
        bool repaints;
        HTREEITEM rowFrom; // the highest row repainted, when it does
    } cases[] = {
        {"below the page", TVI_LAST, 0, false, nullptr},
        {"on the page", items[2], 0, true, nullptr},
        {"above the page", TVI_FIRST, 50, false, nullptr},
        // The line from the sibling above down to it is drawn anew.
        {"as the last child of an expanded item", items[5], 0, true, inside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SendMessage(tv, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(items[static_cast<size_t>(c.scrolledTo)])));
        HTREEITEM top = TvNext(tv, TVGN_FIRSTVISIBLE);
        dt::PumpUntilIdle();
        ASSERT_EQ(updateTop(), -1);
        HTREEITEM added = TvInsert(tv, c.after == items[5] ? folder : TVI_ROOT, u"added", c.after == items[5] ? TVI_LAST : c.after);
        ASSERT_NE(added, nullptr);
        if (!c.repaints) {
            EXPECT_EQ(updateTop(), -1);
        } else {
            RECT row = TvRect(tv, c.rowFrom ? c.rowFrom : added, false);
            EXPECT_EQ(updateTop(), row.top);
        }
        EXPECT_EQ(TvNext(tv, TVGN_FIRSTVISIBLE), top);
        // The rows walk the items in order, and a row's place finds its item.
        std::vector<HTREEITEM> walked, rows;
        for (HTREEITEM h = TvNext(tv, TVGN_ROOT); h; h = TvNext(tv, TVGN_NEXTVISIBLE, h)) walked.push_back(h);
        for (HTREEITEM h = TvNext(tv, TVGN_ROOT); h; h = TvNext(tv, TVGN_NEXT, h)) {
            rows.push_back(h);
            if (Expanded(tv, h))
                for (HTREEITEM k = TvNext(tv, TVGN_CHILD, h); k; k = TvNext(tv, TVGN_NEXT, k)) rows.push_back(k);
        }
        EXPECT_EQ(walked, rows);
        const RECT addedRow = TvRect(tv, added, false);
        RECT client{};
        GetClientRect(tv, &client);
        if (addedRow.top >= 0 && addedRow.bottom <= client.bottom) {
            TVHITTESTINFO ht{};
            ht.pt = Centre(addedRow);
            EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessage(tv, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&ht))), added);
        }
    }
}
