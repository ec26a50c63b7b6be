// The tree driven as a user drives it: clicks on buttons, rows and the
// header, double clicks, typing to search, and editing a cell in place.
#include "TreeSample.h"

namespace ht = vesk::display::test;
using namespace treetest;

namespace {

class TreeInput : public TreeFixture {
protected:
    CRect RowRect(HTREEITEM item)
    {
        CRect r;
        tree->GetItemRect(item, &r, FALSE);
        return r;
    }
    // The centre of the item's button square.
    CPoint ButtonPoint(HTREEITEM item)
    {
        CRect r = RowRect(item);
        const int indent = tree->GetItemIndent(CSampleTree::Item(item));
        return CPoint(r.left + indent - tree->GetIndent() / 2, r.top + r.Height() / 2);
    }
    CPoint LabelPoint(HTREEITEM item)
    {
        CRect r;
        tree->GetItemRect(item, &r, TRUE);
        return CPoint(r.left + 3, r.top + r.Height() / 2);
    }
    int Focused() { return tree->GetNextItem(-1, LVNI_FOCUSED); }
    void Focus(int row)
    {
        tree->SetFocus();
        tree->SelectItem(tree->GetRowItem(row)->Handle(), TVGN_CARET);
        ht::PumpUntilIdle();
    }
    void WaitSearchReset()
    {
        ASSERT_TRUE(ht::PumpUntil([&] { return tree->GetTypeAheadText().IsEmpty(); }, 3000));
    }
};

TEST_F(TreeInput, ClicksExpandSelectAndToggle)
{
    MakeTree();
    HTREEITEM a = tree->Add(u"a");
    tree->Add(u"a1", a);
    HTREEITEM hint = tree->Add(u"hint only");
    TVITEM tv{};
    tv.mask = TVIF_CHILDREN | TVIF_HANDLE;
    tv.hItem = hint;
    tv.cChildren = 1;
    tree->SetItem(&tv);
    HTREEITEM off = tree->Add(u"disabled");
    tree->Add(u"d1", off);
    CSampleTree::Item(off)->flags |= COXTreeItem::kDisabled;
    ht::PumpUntilIdle();

    ht::Click(tree->m_hWnd, ButtonPoint(a));
    ht::PumpUntilIdle();
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"a", u"a1", u"hint only", u"disabled"}));
    EXPECT_EQ(::GetFocus(), tree->m_hWnd);
    // A button with only a child-count hint selects its row instead.
    ht::Click(tree->m_hWnd, ButtonPoint(hint));
    ht::PumpUntilIdle();
    EXPECT_FALSE(CSampleTree::Item(hint)->expanded);
    EXPECT_EQ(tree->GetNextItem(-1, LVNI_SELECTED), tree->GetItemIndex(CSampleTree::Item(hint)));
    // A disabled item's button does not toggle; a double click does.
    ht::Click(tree->m_hWnd, ButtonPoint(off));
    ht::PumpUntilIdle();
    EXPECT_FALSE(CSampleTree::Item(off)->expanded);
    ht::DoubleClick(tree->m_hWnd, LabelPoint(off));
    ht::PumpUntilIdle();
    EXPECT_TRUE(CSampleTree::Item(off)->expanded);
    // A click on a label selects without toggling; a second click on the button collapses.
    ht::Click(tree->m_hWnd, ButtonPoint(a));
    ht::PumpUntilIdle();
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"a", u"hint only", u"disabled", u"d1"}));
}

// A list a dialog made is attached first and gets its tree styles after: the
// buttons and lines must take even when the list already had every list
// style they stand for, as a form's table has.
TEST_F(TreeInput, TreeStylesGivenAfterAttachingShowButtonsThatExpand)
{
    constexpr DWORD kTreeStyles =
        TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS;
    const struct {
        const char* name;
        DWORD listStyle;
    } cases[] = {
        {"list already shows its selection and edits labels", LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_SINGLESEL},
        {"plain list", LVS_SINGLESEL},
    };
    // As a program sets up the list class before its dialogs make lists.
    ::InitCommonControls();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND list = ::CreateWindowEx(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED |
                                     c.listStyle, 0, 0, 400, 260, frame->m_hWnd, reinterpret_cast<HMENU>(101),
                                     nullptr, nullptr);
        ASSERT_NE(list, nullptr);
        tree = new CSampleTree;
        ASSERT_TRUE(tree->SubclassWindow(list));
        tree->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
        tree->SetColumnWidth(0, 200);
        EXPECT_TRUE(tree->ModifyTreeStyle(kTreeStyles));
        EXPECT_EQ(tree->GetTreeStyle() & kTreeStyles, kTreeStyles);
        EXPECT_EQ(tree->GetStyle() & (LVS_SHOWSELALWAYS | LVS_EDITLABELS),
                  static_cast<DWORD>(LVS_SHOWSELALWAYS | LVS_EDITLABELS));
        // Nothing more to add.
        EXPECT_FALSE(tree->ModifyTreeStyle(kTreeStyles));

        tree->Add(u"banana");
        HTREEITEM apple = tree->Add(u"apple");
        tree->Add(u"apple seed", apple);
        ht::PumpUntilIdle();
        // Lines at the root: a top-level item is indented by one step and
        // its button takes a real click.
        EXPECT_EQ(tree->GetItemIndent(CSampleTree::Item(apple)), tree->GetIndent());
        UINT flags = 0;
        EXPECT_EQ(tree->HitTest(ButtonPoint(apple), &flags), 1);
        EXPECT_TRUE(flags & TVHT_ONITEMBUTTON);
        ht::Click(tree->m_hWnd, ButtonPoint(apple));
        ht::PumpUntilIdle();
        EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"banana", u"apple", u"apple seed"}));
        delete tree;
        tree = nullptr;
    }
}

TEST_F(TreeInput, HitTestNamesTheRowParts)
{
    MakeTree();
    HTREEITEM a = tree->Add(u"alpha");
    tree->Add(u"a1", a);
    CRect row = RowRect(a);
    CRect label;
    tree->GetItemRect(a, &label, TRUE);
    struct Case {
        const char* name;
        CPoint point;
        int row;
        UINT flags;
    };
    const Case cases[] = {
        {"button", ButtonPoint(a), 0, TVHT_ONITEM | TVHT_ONITEMBUTTON},
        {"label", LabelPoint(a), 0, TVHT_ONITEM},
        {"right of the label", CPoint(label.right + 20, row.top + 2), 0, TVHT_ONITEM | TVHT_TORIGHT},
        {"indent outside the button", CPoint(row.left + 1, row.top + 1), 0, TVHT_ONITEM | TVHT_TORIGHT},
        {"below every row", CPoint(10, row.bottom + 60), -1, TVHT_NOWHERE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UINT flags = 0;
        EXPECT_EQ(tree->HitTest(c.point, &flags), c.row);
        EXPECT_EQ(flags, c.flags);
    }
    // Without lines at the root a top-level item has no indentation and no button.
    tree->DestroyWindow();
    delete tree;
    tree = nullptr;
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES);
    HTREEITEM b = tree->Add(u"beta");
    tree->Add(u"b1", b);
    EXPECT_EQ(tree->GetItemIndent(CSampleTree::Item(b)), 0);
    UINT flags = 0;
    EXPECT_EQ(tree->HitTest(CPoint(RowRect(b).left + 9, RowRect(b).top + 8), &flags), 0);
    EXPECT_FALSE(flags & TVHT_ONITEMBUTTON);
}

TEST_F(TreeInput, HeaderClicksSortAndReverse)
{
    MakeTree();
    for (const char16_t* t : {u"b", u"c", u"a"}) tree->Add(t);
    CHeaderCtrl* header = &tree->GetTreeHeader();
    ASSERT_NE(header->m_hWnd, nullptr);
    CRect item;
    header->GetItemRect(0, &item);
    const CPoint middle(item.CenterPoint());
    const std::vector<std::u16string> up{u"a", u"b", u"c"}, down{u"c", u"b", u"a"};
    const std::vector<std::vector<std::u16string>> expected{up, down, up};
    for (size_t k = 0; k < expected.size(); ++k) {
        // Apart enough that no two clicks make a double click.
        ht::Click(header->m_hWnd, CPoint(middle.x - 30 + 20 * static_cast<int>(k), middle.y));
        ht::PumpUntilIdle();
        EXPECT_EQ(tree->Rows(), expected[k]) << "click " << k;
    }
    EXPECT_EQ(tree->GetTreeHeader().GetSortOrder(), 1);
    // Only the sorted column is drawn by the tree.
    HDITEM hd{};
    hd.mask = HDI_FORMAT;
    header->GetItem(0, &hd);
    EXPECT_TRUE(hd.fmt & HDF_OWNERDRAW);
    // A click on the divider never sorts.
    ht::Click(header->m_hWnd, CPoint(item.right - 1, middle.y));
    ht::PumpUntilIdle();
    EXPECT_EQ(tree->Rows(), up);
    EXPECT_EQ(tree->GetTreeHeader().GetSortOrder(), 1);
}

TEST_F(TreeInput, NoSortStyleKeepsTheOrder)
{
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, TVOXS_COLUMNHDR | TVOXS_NOSORTHEADER);
    for (const char16_t* t : {u"b", u"c", u"a"}) tree->Add(t);
    CRect item;
    tree->GetTreeHeader().GetItemRect(0, &item);
    ht::Click(tree->GetTreeHeader().m_hWnd, item.CenterPoint());
    ht::PumpUntilIdle();
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"b", u"c", u"a"}));
}

TEST_F(TreeInput, TypingSearchesRowsByTheirText)
{
    MakeTree();
    for (const char16_t* t : {u"ab1", u"ab2", u"b", u"10", u"", u"Ac"}) tree->Add(t);
    Focus(0);
    // A skips the focused row.
    ht::Press('A');
    ht::PumpUntilIdle();
    EXPECT_EQ(Focused(), 1);
    // AB within the pause stays on a focused row that starts with AB.
    ht::Press('B');
    ht::PumpUntilIdle();
    EXPECT_EQ(Focused(), 1);
    WaitSearchReset();
    // After the pause the search starts again: B alone.
    ht::Press('B');
    ht::PumpUntilIdle();
    EXPECT_EQ(Focused(), 2);
    WaitSearchReset();
    // A keypad digit searches as its digit; the empty row never matches.
    ht::Press(VK_NUMPAD1);
    ht::PumpUntilIdle();
    EXPECT_EQ(Focused(), 3);
    WaitSearchReset();
    // Shift or an arrow first spoils nothing: the search is still "A".
    Focus(3);
    ht::Press(VK_SHIFT);
    ht::Press('A');
    ht::PumpUntilIdle();
    EXPECT_EQ(Focused(), 5);
    WaitSearchReset();
    Focus(0);
    ht::Press(VK_DOWN);
    ht::Press('A');
    ht::PumpUntilIdle();
    EXPECT_EQ(Focused(), 5);
    WaitSearchReset();
    // Ctrl or Alt never search.
    Focus(2);
    ht::Press('A', false, true, false);
    ht::PumpUntilIdle();
    EXPECT_EQ(Focused(), 2);
    ht::Press('A', false, false, true);
    ht::PumpUntilIdle();
    EXPECT_EQ(Focused(), 2);
    EXPECT_TRUE(tree->GetTypeAheadText().IsEmpty());
}

TEST_F(TreeInput, OneRowNeverSearches)
{
    MakeTree();
    tree->Add(u"alone");
    Focus(0);
    ht::Press('A');
    ht::PumpUntilIdle();
    EXPECT_TRUE(tree->GetTypeAheadText().IsEmpty());
}

TEST_F(TreeInput, EditBoxEditsTheCellUnlessRefused)
{
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS);
    HTREEITEM a = tree->Add(u"first");
    HTREEITEM frozen = tree->Add(u"frozen");
    HTREEITEM off = tree->Add(u"off");
    CStringArray none;
    CSampleTree::Item(frozen)->SetComboStrings(0, none, 3);
    CSampleTree::Item(off)->flags |= COXTreeItem::kDisabled;
    ht::PumpUntilIdle();
    struct Case {
        const char* name;
        HTREEITEM item;
        bool opens;
    };
    const Case cases[] = {{"mode 0", a, true}, {"mode 3", frozen, false}, {"disabled", off, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The column is taken from where the user clicked last.
        ht::Click(tree->m_hWnd, LabelPoint(c.item));
        ht::PumpUntilIdle();
        HWND edit = reinterpret_cast<HWND>(tree->SendMessage(LVM_EDITLABEL, static_cast<WPARAM>(tree->GetItemIndexFromHandle(c.item))));
        EXPECT_EQ(edit != nullptr, c.opens);
        if (!edit) continue;
        EXPECT_TRUE(::IsWindowVisible(edit));
        ::SendMessage(edit, EM_SETSEL, 0, -1);
        ht::Type(u"renamed");
        ht::Press(VK_RETURN);
        ht::PumpUntilIdle();
        EXPECT_FALSE(::IsWindow(edit));
        EXPECT_EQ(tree->GetItemText(c.item), CString(u"renamed"));
        EXPECT_EQ(frame->endEdits, 1);
    }
    // Escape leaves the text.
    frame->endEdits = 0;
    ht::Click(tree->m_hWnd, LabelPoint(a));
    ht::PumpUntilIdle();
    HWND edit = reinterpret_cast<HWND>(tree->SendMessage(LVM_EDITLABEL, 0));
    ASSERT_NE(edit, nullptr);
    ht::Type(u"nope");
    ht::Press(VK_ESCAPE);
    ht::PumpUntilIdle();
    EXPECT_EQ(tree->GetItemText(a), CString(u"renamed"));
    EXPECT_EQ(frame->endEdits, 1);
    // The edited item deleted mid-edit: nothing breaks, nothing is stored.
    edit = reinterpret_cast<HWND>(tree->SendMessage(LVM_EDITLABEL, 0));
    ASSERT_NE(edit, nullptr);
    tree->DeleteItem(a);
    ht::PumpUntilIdle();
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"frozen", u"off"}));
}

} // namespace
