// The tree control through a sample class deriving from it, in a sample
// frame: rows follow the shown items through every structural change,
// sorted insertion, expansion and its notifications, attributes, selection,
// the drop mark, bringing items into view, and bad handles.
#include "TreeSample.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>

namespace ht = vesk::display::test;
using namespace treetest;

namespace {

// Depth-first walk of the shown items: what the rows must be.
void ShownItems(COXTreeItem* parent, std::vector<COXTreeItem*>& out)
{
    for (COXTreeItem* c = parent->firstChild; c; c = c->next) {
        // A hidden item is passed over with its whole subtree, even if it is still marked
        // expanded.
        if (!c->IsVisible()) continue;
        out.push_back(c);
        if (c->expanded) ShownItems(c, out);
    }
}

// Checks both directions, row to item and item to row, so a stale index is found even when the
// order is right. A failed ASSERT here returns from this helper only; the calling test goes on.
void ExpectRowsMatchItems(CSampleTree* tree)
{
    std::vector<COXTreeItem*> shown;
    ShownItems(tree->GetRoot(), shown);
    // The counts are compared first so that the loop below never indexes past the end of shown.
    ASSERT_EQ(tree->GetItemCount(), static_cast<int>(shown.size()));
    for (int row = 0; row < tree->GetItemCount(); ++row) {
        ASSERT_EQ(tree->GetRowItem(row), shown[static_cast<size_t>(row)]) << "row " << row;
        ASSERT_EQ(tree->GetItemIndex(shown[static_cast<size_t>(row)]), row);
    }
}

// The plain model the random sequence runs against.
struct Node {
    std::u16string text;
    // The item's own flag alone; whether it has a row also depends on its ancestors, which
    // ModelShown works out.
    bool visible = true;
    bool expanded = false;
    // A plain back pointer, null just for the model's root. Ownership runs the other way, through
    // kids.
    Node* parent = nullptr;
    // Erasing an entry frees the node with everything below it, as the tree does when an item is
    // deleted.
    std::vector<std::unique_ptr<Node>> kids;
    // Links the node to its item in the real tree. It stays null for the model's root, which is
    // passed to the tree as TVI_ROOT.
    HTREEITEM handle = nullptr;
};

// The node's own expanded flag plays no part; every ancestor has to be both visible and expanded.
// That includes the model's root, which is why the test sets it expanded at the start.
bool ModelShown(const Node* n)
{
    if (!n->visible) return false;
    for (const Node* a = n->parent; a; a = a->parent)
        if (!a->visible || !a->expanded) return false;
    return true;
}

// Expanding a node that is not shown opens its parent too, and so on upwards, until a node is
// shown or already expanded. With a and a1 both collapsed, expanding a1x opens all three. If a1
// was already expanded the climb ends there and a stays collapsed.
void ModelExpand(Node* n)
{
    if (n->expanded) return;
    const bool was = ModelShown(n);
    n->expanded = true;
    if (!was && n->parent) ModelExpand(n->parent);
}

// The same walk as ShownItems, over the model: a parent comes before its children, and a hidden
// node takes its subtree out.
void ModelRows(const Node* n, std::vector<std::u16string>& out)
{
    for (const auto& k : n->kids) {
        if (!k->visible) continue;
        out.push_back(k->text);
        if (k->expanded) ModelRows(k.get(), out);
    }
}

void ModelSort(Node* n, bool ascending, bool deep)
{
    // Descending swaps the operands instead of reversing the result, so equal texts keep their
    // order both ways. Texts compare by code unit, which puts "B1" before "a1".
    std::stable_sort(n->kids.begin(), n->kids.end(), [&](const auto& a, const auto& b) {
        return ascending ? a->text < b->text : b->text < a->text;
    });
    if (deep)
        for (auto& k : n->kids) ModelSort(k.get(), ascending, true);
}

// Lists every node below n but not n itself, so the model's root is never picked as a target. The
// pointers last until the next deletion, so the list is built anew at every step.
void Collect(Node* n, std::vector<Node*>& out)
{
    for (auto& k : n->kids) {
        out.push_back(k.get());
        Collect(k.get(), out);
    }
}

} // namespace

TEST_F(TreeFixture, RowsFollowShownItemsThroughARandomSequence)
{
    MakeTree();
    Node model;
    model.expanded = true;
    // The fixed seed makes every run take the same 600 steps, so a failing step number can be
    // reached again. Adding or removing a call to pick changes everything after it.
    std::mt19937 rng(36);
    // Gives 0 to n - 1, so n must be above zero. The plain remainder gives the same numbers with
    // every standard library, which uniform_int_distribution does not promise.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    int counter = 0;
    const char16_t letters[] = u"bBaAcC";
    for (int step = 0; step < 600; ++step) {
        std::vector<Node*> all;
        Collect(&model, all);
        // An empty model allows nothing but an insertion. Otherwise three of the nine values
        // insert, so the tree tends to grow between deletions.
        const int op = all.empty() ? 0 : pick(9);
        Node* target = all.empty() ? nullptr : all[static_cast<size_t>(pick(static_cast<int>(all.size())))];
        std::string what;
        switch (op) {
        case 0:
        case 1:
        case 2: {
            // One insertion in four goes to the top level; the others go below the picked node.
            Node* parent = (all.empty() || pick(4) == 0) ? &model : target;
            auto node = std::make_unique<Node>();
            // The digit goes round from 0 to 9, so the same text can turn up again and sorting
            // meets equal keys.
            node->text = std::u16string(1, letters[pick(6)]) + char16_t(u'0' + (counter++ % 10));
            node->parent = parent;
            // 0 appends, 1 puts the item first and 2 puts it after a random sibling. An empty
            // parent always appends, as there is no sibling to pick.
            const int where = parent->kids.empty() ? 0 : pick(3);
            HTREEITEM after = TVI_LAST;
            size_t at = parent->kids.size();
            if (where == 1) {
                after = TVI_FIRST;
                at = 0;
            } else if (where == 2) {
                const size_t s = static_cast<size_t>(pick(static_cast<int>(parent->kids.size())));
                after = parent->kids[s]->handle;
                // Insertion after the sibling at s lands one place further: after index 1 means
                // index 2.
                at = s + 1;
            }
            node->handle = tree->Add(node->text.c_str(), parent == &model ? TVI_ROOT : parent->handle, after);
            ASSERT_NE(node->handle, nullptr);
            // The handle has to be stored before this line, because node is empty once it has been
            // moved into the list.
            parent->kids.insert(parent->kids.begin() + static_cast<long>(at), std::move(node));
            what = "insert";
            break;
        }
        case 3:
            tree->Expand(target->handle, TVE_EXPAND);
            // Leaves are expanded as well. The flag has no effect on the rows until a child is
            // inserted, which must then appear at once.
            ModelExpand(target);
            what = "expand";
            break;
        case 4:
            tree->Expand(target->handle, TVE_COLLAPSE);
            // Nodes further down keep their own flags, so expanding this one again brings back the
            // subtree as it was.
            target->expanded = false;
            what = "collapse";
            break;
        case 5:
            EXPECT_TRUE(tree->SetItemHidden(target->handle, TRUE));
            target->visible = false;
            what = "hide";
            break;
        case 6:
            EXPECT_TRUE(tree->SetItemHidden(target->handle, FALSE));
            target->visible = true;
            what = "show";
            break;
        case 7: {
            // Two out of three deletions are dropped to keep the tree from emptying. Skipping the
            // checks is fine here, as nothing has changed.
            if (pick(3) != 0) continue;
            Node* parent = target->parent;
            EXPECT_TRUE(tree->DeleteItem(target->handle));
            // Losing its last child collapses a parent, so a child added later stays out of sight.
            // The size is read before the erase, when 1 means the target is the last one. The root
            // is exempt and stays expanded.
            if (parent != &model && parent->kids.size() == 1) parent->expanded = false;
            auto it = std::find_if(parent->kids.begin(), parent->kids.end(), [&](const auto& k) { return k.get() == target; });
            // Frees target, so nothing may use it after this; its parent was read beforehand for
            // that reason.
            parent->kids.erase(it);
            what = "delete";
            break;
        }
        case 8: {
            const bool ascending = pick(2) == 0;
            const bool atRoot = pick(3) == 0;
            tree->SortChildren(atRoot ? nullptr : target->handle, 0, ascending);
            // A sort from the root reaches every level, a sort of an item just its direct
            // children; the last argument follows that difference.
            ModelSort(atRoot ? &model : target, ascending, atRoot);
            what = "sort";
            break;
        }
        }
        std::vector<std::u16string> expected;
        ModelRows(&model, expected);
        // Texts can repeat, so equal texts do not prove that the right items are in place; the
        // pointer check that follows does.
        ASSERT_EQ(tree->Rows(), expected) << "after step " << step << " (" << what << ")";
        ExpectRowsMatchItems(tree);
        // Every operation has to release the redraw locks it takes. A leftover lock would add up
        // over the steps.
        ASSERT_EQ(tree->GetRedrawLock(), 0);
    }
}

// The new item goes right after the greatest text below its own, and first if no text is below it.
// With b, b, z the greatest below "c" is b, and the first of the two counts, giving b, c, b, z.
TEST_F(TreeFixture, SortedInsertionFollowsCollation)
{
    MakeTree();
    struct Case {
        const char* name;
        std::vector<const char16_t*> children;
        const char16_t* text;
        std::vector<std::u16string> expected;
    };
    // Comparison is by code unit: "C" is below "b", so nothing precedes it and it goes first. An
    // empty text is the exception to the rule and goes last, after b and d.
    const std::vector<Case> cases = {
        {"between", {u"b", u"d"}, u"c", {u"b", u"c", u"d"}},
        {"capital first in C", {u"b", u"d"}, u"C", {u"C", u"b", u"d"}},
        {"equal lands before", {u"b", u"d"}, u"d", {u"b", u"d", u"d"}},
        {"all above", {u"x", u"y"}, u"a", {u"a", u"x", u"y"}},
        {"empty goes last", {u"b", u"d"}, u"", {u"b", u"d", u""}},
        {"no children", {}, u"m", {u"m"}},
        {"first of equal greatest wins", {u"b", u"b", u"z"}, u"c", {u"b", u"c", u"b", u"z"}},
        {"callback counts as empty", {u"b", u"d"}, LPSTR_TEXTCALLBACK, {u"b", u"d", u""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->DeleteItem(TVI_ROOT);
        HTREEITEM parent = tree->Add(u"parent");
        tree->Expand(parent, TVE_EXPAND);
        for (const char16_t* t : c.children) tree->Add(t, parent);
        HTREEITEM made = tree->Add(c.text, parent, TVI_SORT);
        ASSERT_NE(made, nullptr);
        std::vector<std::u16string> got;
        // Reads the sibling chain directly, through CompareText, which gives an empty string for a
        // callback text; the last case depends on that.
        for (COXTreeItem* k = CSampleTree::Item(parent)->firstChild; k; k = k->next)
            got.emplace_back(k->CompareText(0));
        EXPECT_EQ(got, c.expected);
        ExpectRowsMatchItems(tree);
    }
}

TEST_F(TreeFixture, ExpansionNotifiesAndMovesRows)
{
    MakeTree();
    HTREEITEM a = tree->Add(u"a");
    HTREEITEM a1 = tree->Add(u"a1", a);
    tree->Add(u"a1x", a1);
    tree->Add(u"a2", a);
    HTREEITEM b = tree->Add(u"b");
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"a", u"b"}));
    EXPECT_EQ(CSampleTree::Item(a)->item.cChildren, 1); // the button shows before any expansion

    // The steps share one tree and each starts from the state the previous one left, so they
    // cannot be reordered. refuse makes the frame turn down the expansion; codes and rows are what
    // must be seen afterwards.
    struct Step {
        const char* name;
        HTREEITEM item;
        UINT code;
        bool refuse;
        std::vector<UINT> codes;
        std::vector<std::u16string> rows;
    };
    // Collapsing a1 while a is closed changes no row but still notifies. Expanding a1 then opens a
    // as well, yet the notices name a1 alone.
    const std::vector<Step> steps = {
        {"expand", a, TVE_EXPAND, false, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, {u"a", u"a1", u"a2", u"b"}},
        {"expand again still notifies", a, TVE_EXPAND, false, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, {u"a", u"a1", u"a2", u"b"}},
        {"refused", a1, TVE_EXPAND, true, {TVN_ITEMEXPANDING}, {u"a", u"a1", u"a2", u"b"}},
        {"toggle", a1, TVE_TOGGLE, false, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, {u"a", u"a1", u"a1x", u"a2", u"b"}},
        {"collapse", a, TVE_COLLAPSE, false, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, {u"a", u"b"}},
        {"hidden parent expanded", a1, TVE_COLLAPSE, false, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, {u"a", u"b"}},
        {"expanding under a collapsed parent expands it", a1, TVE_EXPAND, false,
         {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, {u"a", u"a1", u"a1x", u"a2", u"b"}},
        {"collapse reset", a, TVE_COLLAPSERESET, false, {TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}, {u"a", u"b"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        frame->notes.clear();
        frame->refuseExpanding = s.refuse;
        // A refusal is reported as FALSE, and TVN_ITEMEXPANDED must then not follow.
        EXPECT_EQ(tree->Expand(s.item, s.code), s.refuse ? FALSE : TRUE);
        std::vector<UINT> codes;
        for (const Note& n : frame->notes) {
            codes.push_back(n.code);
            EXPECT_EQ(n.newItem, s.item); // only the item asked for is notified
            EXPECT_EQ(n.action, s.code);
        }
        EXPECT_EQ(codes, s.codes);
        EXPECT_EQ(tree->Rows(), s.rows);
        ExpectRowsMatchItems(tree);
    }
    frame->refuseExpanding = false;
    // TVE_COLLAPSERESET removes the children besides collapsing, and with them the child count
    // that gives the button. The step's list of codes has no TVN_DELETEITEM, so they go without
    // notice. The handle a1 is dead from here on.
    COXTreeItem* reset = CSampleTree::Item(a);
    EXPECT_EQ(reset->firstChild, nullptr);
    EXPECT_EQ(reset->item.cChildren, 0);
    EXPECT_FALSE(reset->expanded);
    EXPECT_FALSE(reset->HasChildren());
    (void)b;
}

TEST_F(TreeFixture, HideShowAndDeleteKeepRowsAndButtons)
{
    MakeTree();
    HTREEITEM a = tree->Add(u"a");
    HTREEITEM a1 = tree->Add(u"a1", a);
    tree->Add(u"a1x", a1);
    tree->Add(u"a2", a);
    tree->Add(u"b");
    // Expanding a1 under the closed a opens a too, so the next call meets an item that is already
    // expanded.
    tree->Expand(a1, TVE_EXPAND);
    tree->Expand(a, TVE_EXPAND);
    const std::vector<std::u16string> full{u"a", u"a1", u"a1x", u"a2", u"b"};
    ASSERT_EQ(tree->Rows(), full);
    // a1 stays expanded while hidden: its child a1x leaves the rows with it and returns with it,
    // without another expansion.
    EXPECT_TRUE(tree->SetItemHidden(a1, TRUE));
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"a", u"a2", u"b"}));
    EXPECT_TRUE(tree->SetItemHidden(a1, TRUE)); // already so
    EXPECT_TRUE(tree->SetItemHidden(a1, FALSE));
    EXPECT_EQ(tree->Rows(), full);
    // Hidden under a collapsed ancestor: only the flag changes.
    tree->Expand(a, TVE_COLLAPSE);
    EXPECT_TRUE(tree->SetItemHidden(a1, TRUE));
    EXPECT_TRUE(tree->SetItemHidden(a1, FALSE));
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"a", u"b"}));
    tree->Expand(a, TVE_EXPAND);
    EXPECT_EQ(tree->Rows(), full);

    // Deleting an only child takes the parent's button away.
    HTREEITEM b = CSampleTree::Item(a)->next->Handle();
    HTREEITEM only = tree->Add(u"only", b);
    tree->Expand(b, TVE_EXPAND);
    EXPECT_TRUE(CSampleTree::Item(b)->HasChildren());
    // Drops the notices of the expansion, so that the count below covers the deletion alone.
    frame->notes.clear();
    const LPARAM param = 4242;
    TVITEM tv{};
    tv.mask = TVIF_PARAM | TVIF_HANDLE;
    tv.hItem = only;
    tv.lParam = param;
    tree->SetItem(&tv);
    EXPECT_TRUE(tree->DeleteItem(only));
    EXPECT_FALSE(CSampleTree::Item(b)->HasChildren());
    EXPECT_FALSE(CSampleTree::Item(b)->expanded);
    ASSERT_EQ(frame->notes.size(), 1u);
    EXPECT_EQ(frame->notes[0].code, TVN_DELETEITEM);
    EXPECT_EQ(frame->notes[0].oldItem, only);
    // The item no longer exists when the notice arrives, so the notice itself has to carry the
    // value its owner stored, here 4242.
    EXPECT_EQ(frame->notes[0].oldParam, param);
    EXPECT_FALSE(frame->notes[0].oldLive); // the handle is gone when the parent hears of it
    // A subtree goes with its rows.
    EXPECT_TRUE(tree->DeleteItem(a1));
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"a", u"a2", u"b"}));
    ExpectRowsMatchItems(tree);
    // The root empties everything without a deletion notice.
    frame->notes.clear();
    // With TVI_ROOT the items go but the root stays, so the tree can be filled again.
    EXPECT_TRUE(tree->DeleteItem(TVI_ROOT));
    EXPECT_EQ(tree->GetItemCount(), 0);
    EXPECT_TRUE(frame->notes.empty());
}

TEST_F(TreeFixture, SortingByColumnsAndCompareFunction)
{
    MakeTree();
    AddColumn(1, u"Size", 60);
    HTREEITEM top = tree->Add(u"top");
    struct Row {
        const char16_t* name;
        const char16_t* size;
        LPARAM param;
    };
    // The three keys order the rows differently: by name B, a, b; by size downwards a, b, B; by
    // param a, B, b. An order left from the previous sort therefore cannot pass.
    const Row rows[] = {{u"b", u"2", 3}, {u"a", u"3", 1}, {u"B", u"1", 2}};
    for (const Row& r : rows) {
        HTREEITEM h = tree->Add(r.name, top);
        CSampleTree::Item(h)->SetSubItem(1, COXTreeSubItem::kText, r.size, 0);
        CSampleTree::Item(h)->item.lParam = r.param;
        // z goes in before y, so the order of these grandchildren tells later whether a sort
        // reached their level.
        tree->Add(u"z", h);
        tree->Add(u"y", h);
    }
    tree->Expand(top, TVE_EXPAND);
    auto names = [&] { return tree->Rows(); };
    tree->SortChildren(top, 0, TRUE);
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"top", u"B", u"a", u"b"}));
    tree->SortChildren(top, 1, FALSE);
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"top", u"a", u"b", u"B"}));
    // Static, because a lambda that captures nothing can still use it, and only such a lambda
    // converts to the plain function pointer SortChildren takes. It outlives the test, hence the
    // clear.
    static std::vector<std::pair<LPARAM, LPARAM>> seen;
    seen.clear();
    auto byParam = [](LPARAM x, LPARAM y, LPARAM sortParam) -> int {
        seen.emplace_back(sortParam, 0);
        // The params are 1 to 3, so the difference fits an int; large values could be cut and
        // change sign.
        return static_cast<int>(x - y);
    };
    tree->SortChildren(top, 0, TRUE, byParam, 77);
    EXPECT_EQ(names(), (std::vector<std::u16string>{u"top", u"a", u"B", u"b"}));
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].first, 77);
    // Only one level below an item; every level below the root.
    HTREEITEM firstKid = CSampleTree::Item(top)->firstChild->Handle();
    EXPECT_EQ(tree->GetItemText(CSampleTree::Item(firstKid)->firstChild->Handle()), CString(u"z"));
    tree->SortChildren(nullptr, 0, TRUE);
    EXPECT_EQ(tree->GetItemText(CSampleTree::Item(firstKid)->firstChild->Handle()), CString(u"y"));
    ExpectRowsMatchItems(tree);
    EXPECT_EQ(tree->GetTreeHeader().GetSortColumn(), 0);
    EXPECT_EQ(tree->GetTreeHeader().GetSortOrder(), 1);
}

TEST_F(TreeFixture, DeletingColumns)
{
    MakeTree();
    AddColumn(1, u"One", 50);
    AddColumn(2, u"Two", 50);
    AddColumn(3, u"Three", 50);
    HTREEITEM a = tree->Add(u"a");
    HTREEITEM b = tree->Add(u"b", a);
    // Records added out of order and sparse.
    CSampleTree::Item(a)->SetSubItem(3, COXTreeSubItem::kText, u"a3", 0);
    CSampleTree::Item(a)->SetSubItem(1, COXTreeSubItem::kText, u"a1", 0);
    CSampleTree::Item(b)->SetSubItem(2, COXTreeSubItem::kText, u"b2", 0);
    CSampleTree::Item(b)->SetSubItem(3, COXTreeSubItem::kText, u"b3", 0);
    // Records keep their column number, so those to the right of the deleted column must move down
    // by one: a3 goes from 3 to 2, b2 disappears and b3 takes its place. a1, to the left, stays.
    EXPECT_TRUE(tree->DeleteColumn(2));
    EXPECT_EQ(tree->GetColumnCount(), 3);
    EXPECT_EQ(tree->GetItemText(a, 1), CString(u"a1"));
    EXPECT_EQ(tree->GetItemText(a, 2), CString(u"a3"));
    EXPECT_EQ(tree->GetItemText(b, 1), CString(u""));
    EXPECT_EQ(tree->GetItemText(b, 2), CString(u"b3"));
    // Column 0 holds the items themselves, so deleting it takes the other columns and all items
    // with it.
    EXPECT_TRUE(tree->DeleteColumn(0));
    EXPECT_EQ(tree->GetColumnCount(), 0);
    EXPECT_EQ(tree->GetRoot()->firstChild, nullptr);
    EXPECT_EQ(tree->GetItemCount(), 0);
}

TEST_F(TreeFixture, AttributesStateAndDropMark)
{
    MakeTree();
    HTREEITEM a = tree->Add(u"a");
    HTREEITEM b = tree->Add(u"b");
    // a is collapsed, so this item exists without a row in the list.
    HTREEITEM hidden = tree->Add(u"h", a);
    // Neither selected nor focused without a row.
    EXPECT_EQ(tree->GetItemState(hidden, TVIS_SELECTED | 1), 0u);
    EXPECT_TRUE(tree->SelectItem(b, TVGN_CARET));
    EXPECT_EQ(tree->GetItemState(b, TVIS_SELECTED | 1), TVIS_SELECTED | 1u);
    // Setting the state bit must really expand the item, and the check after it wants
    // TVIS_EXPANDEDONCE set too.
    EXPECT_TRUE(tree->SetItemState(a, TVIS_EXPANDED, TVIS_EXPANDED));
    EXPECT_TRUE(CSampleTree::Item(a)->expanded);
    EXPECT_EQ(tree->GetItemState(a, TVIS_EXPANDED | TVIS_EXPANDEDONCE), TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    // One drop target at a time.
    EXPECT_TRUE(tree->SelectItem(a, TVGN_DROPHILITE));
    EXPECT_TRUE(tree->SelectItem(b, TVGN_DROPHILITE));
    EXPECT_EQ(tree->GetItemState(a, TVIS_DROPHILITED), 0u);
    EXPECT_EQ(tree->GetItemState(b, TVIS_DROPHILITED), TVIS_DROPHILITED);
    EXPECT_EQ(tree->GetDropHighlight(), b);
    EXPECT_TRUE(tree->SelectItem(nullptr, TVGN_DROPHILITE));
    EXPECT_EQ(tree->GetItemState(b, TVIS_DROPHILITED), 0u);
    EXPECT_EQ(tree->GetDropHighlight(), nullptr);
    EXPECT_FALSE(tree->SelectItem(TVI_ROOT, TVGN_DROPHILITE));
    // A drop target that is deleted is forgotten.
    tree->SelectItem(hidden, TVGN_DROPHILITE);
    // Deletes the drop target through its parent. A mark kept past this point would hand out a
    // dead handle.
    tree->DeleteItem(a);
    EXPECT_EQ(tree->GetDropHighlight(), nullptr);
    // Text of a column 0 read through a 300-character buffer.
    std::u16string longText(1000, u'x');
    HTREEITEM big = tree->Add(longText.c_str());
    // One of the 300 characters is the terminator, so 299 of the 1000 remain.
    EXPECT_EQ(tree->GetItemText(big).GetLength(), 299);
}

TEST_F(TreeFixture, EnsureVisibleExpandsFromTheTopDown)
{
    // The window is only 80 high, so the thirty fillers added below cannot all fit and the last
    // row has to be scrolled to.
    MakeTree(TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, TVOXS_COLUMNHDR, CRect(0, 0, 400, 80));
    HTREEITEM a = tree->Add(u"a");
    HTREEITEM b = tree->Add(u"b", a);
    HTREEITEM c = tree->Add(u"c", b);
    for (int i = 0; i < 30; ++i) tree->Add(u"filler");
    frame->notes.clear();
    EXPECT_TRUE(tree->EnsureVisible(c));
    std::vector<HTREEITEM> expanded;
    for (const Note& n : frame->notes)
        if (n.code == TVN_ITEMEXPANDING) expanded.push_back(n.newItem);
    // Here every ancestor sends its own notice, outermost first. That differs from Expand on a
    // nested item, which opens the parents but notifies for that item alone.
    EXPECT_EQ(expanded, (std::vector<HTREEITEM>{a, b}));
    EXPECT_GE(tree->GetItemIndex(CSampleTree::Item(c)), 0);
    EXPECT_FALSE(tree->EnsureVisible(TVI_ROOT));
    EXPECT_FALSE(tree->EnsureVisible(TVI_FIRST));
    EXPECT_FALSE(tree->EnsureVisible(nullptr));
    // Scrolled into view at the bottom.
    HTREEITEM last = tree->Add(u"last");
    EXPECT_TRUE(tree->EnsureVisible(last));
    const int row = tree->GetItemIndex(CSampleTree::Item(last));
    // The row must lie from the top index up to, but not including, the top index plus the rows
    // that fit on a page.
    EXPECT_GE(row, tree->GetTopIndex());
    EXPECT_LT(row, tree->GetTopIndex() + tree->GetCountPerPage());
}

TEST_F(TreeFixture, BadInputGivesFalseOrNull)
{
    MakeTree();
    HTREEITEM a = tree->Add(u"a");
    // TVI_FIRST and TVI_LAST say where to insert and are no items, so they cannot serve as a
    // parent.
    EXPECT_EQ(tree->InsertItem(u"x", TVI_FIRST, TVI_LAST), nullptr);
    EXPECT_EQ(tree->InsertItem(u"x", TVI_LAST, TVI_LAST), nullptr);
    EXPECT_FALSE(tree->DeleteItem(TVI_FIRST));
    EXPECT_FALSE(tree->DeleteItem(TVI_LAST));
    EXPECT_FALSE(tree->DeleteItem(nullptr));
    EXPECT_FALSE(tree->SetItemHidden(TVI_LAST, TRUE));
    EXPECT_FALSE(tree->Expand(TVI_FIRST, TVE_EXPAND));
    EXPECT_EQ(tree->GetItemText(TVI_LAST, 1), CString());
    // An after that is not the parent's child puts the item last.
    HTREEITEM other = tree->Add(u"o");
    HTREEITEM kid = tree->Add(u"k", other);
    // kid belongs to other and not to the root, so it cannot mark a place among the top-level
    // items.
    HTREEITEM placed = tree->Add(u"p", TVI_ROOT, kid);
    EXPECT_EQ(CSampleTree::Item(placed)->previous, CSampleTree::Item(other));
    // An item in no tree at all. It has to live until the insertion is over, and since no tree
    // owns it the test deletes it.
    auto* loose = new COXTreeItem(u"loose");
    HTREEITEM placed2 = tree->Add(u"p2", TVI_ROOT, loose->Handle());
    EXPECT_EQ(CSampleTree::Item(placed2)->previous, CSampleTree::Item(placed));
    delete loose;
    // A zero-length buffer is left alone.
    char16_t buf[2] = {u'q', 0};
    TVITEM tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = a;
    tv.pszText = buf;
    tv.cchTextMax = 0;
    // The call still succeeds, but not even a terminator may be written into a buffer of length
    // zero.
    EXPECT_TRUE(tree->GetItem(&tv));
    EXPECT_EQ(buf[0], u'q');
    // Very long texts are stored whole and drawn without trouble.
    std::u16string huge(100000, u'w');
    HTREEITEM h = tree->Add(huge.c_str());
    EXPECT_EQ(std::char_traits<char16_t>::length(CSampleTree::Item(h)->item.pszText), huge.size());
    tree->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ExpectRowsMatchItems(tree);
    // The window destroyed under the items: operations answer, nothing breaks.
    tree->DestroyWindow();
    // The items belong to the tree object and outlive its window; without a list there is no row,
    // which gives -1.
    EXPECT_EQ(tree->GetItemIndex(CSampleTree::Item(a)), -1);
    EXPECT_TRUE(tree->DeleteItem(h));
}

TEST_F(TreeFixture, ItemHeightIsAskedAgain)
{
    MakeTree();
    tree->Add(u"a");
    tree->Add(u"b");
    CRect first, second;
    tree->SetItemHeight(24);
    // Goes past the tree's own GetItemRect, which takes an item, to ask the list itself for the
    // bounds of a row.
    tree->CListCtrl::GetItemRect(0, &first, LVIR_BOUNDS);
    tree->CListCtrl::GetItemRect(1, &second, LVIR_BOUNDS);
    EXPECT_EQ(first.Height(), 24);
    EXPECT_EQ(second.top - first.top, 24);
    // Shrinking after growing shows that a second change takes effect too, not just the first one.
    tree->SetItemHeight(16);
    tree->CListCtrl::GetItemRect(0, &first, LVIR_BOUNDS);
    EXPECT_EQ(first.Height(), 16);
}

namespace {
// The factory is a plain function, so the root it makes is kept here for the test to compare and
// delete.
COXTreeItem* g_factoryRoot = nullptr;
COXTreeItem* MakeScriptRoot()
{
    g_factoryRoot = new COXTreeItem;
    // The address of the variable serves as a value that is not null and easy to recognise; the
    // test later checks that it is still bound.
    g_liveTreeItems.SetAt(g_factoryRoot, &g_factoryRoot); // as a script root node binds itself
    return g_factoryRoot;
}
} // namespace

TEST_F(TreeFixture, TheRootComesFromTheInstalledFactory)
{
    SetTreeRootFactory(MakeScriptRoot);
    auto* own = new CSampleTree;
    // The constructor has already taken its root, so the factory can be removed at once. Left in
    // place, it would also supply the root of the tree made at the end of this test.
    SetTreeRootFactory(nullptr);
    EXPECT_EQ(own->GetRoot(), g_factoryRoot);
    EXPECT_TRUE(own->GetRoot()->expanded);
    EXPECT_TRUE(own->GetRoot()->expandedOnce);
    delete own; // the root is the factory's owner's, not the tree's
    void* node = nullptr;
    // Finding the root here after its tree is gone shows that the tree neither deleted it nor
    // unbound it.
    ASSERT_TRUE(g_liveTreeItems.Lookup(g_factoryRoot, node));
    EXPECT_EQ(node, &g_factoryRoot);
    delete g_factoryRoot;
    // Without a factory the tree makes a plain root of its own.
    MakeTree();
    // Starts out as something other than null, so the null checked below must have come from the
    // lookup.
    void* plain = reinterpret_cast<void*>(1);
    ASSERT_TRUE(g_liveTreeItems.Lookup(tree->GetRoot(), plain));
    EXPECT_EQ(plain, nullptr);
}

TEST_F(TreeFixture, ListStylesAndTreeStylesMapBothWays)
{
    struct Case {
        const char* name;
        DWORD ex;
        DWORD present;
        DWORD absent;
    };
    // Two styles are opposites: TVOXS_MULTISEL removes LVS_SINGLESEL and TVOXS_COLUMNHDR removes
    // LVS_NOCOLUMNHEADER. That is why the case with no extended styles still expects both list
    // styles.
    const Case cases[] = {
        {"plain", 0, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SINGLESEL | LVS_NOCOLUMNHEADER,
         LVS_NOSCROLL | LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS},
        {"everything", TVOXS_MULTISEL | TVOXS_COLUMNHDR | TVOXS_NOSCROLL | TVOXS_NOSORTHEADER | TVOXS_SHAREIMAGELISTS,
         LVS_NOSCROLL | LVS_NOSORTHEADER | LVS_SHAREIMAGELISTS, LVS_SINGLESEL | LVS_NOCOLUMNHEADER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeTree(TVS_HASLINES | TVS_SHOWSELALWAYS | TVS_EDITLABELS, c.ex);
        const DWORD style = tree->GetStyle();
        EXPECT_EQ(style & c.present, c.present);
        EXPECT_EQ(style & c.absent, 0u);
        EXPECT_EQ(style & (LVS_SHOWSELALWAYS | LVS_EDITLABELS), static_cast<DWORD>(LVS_SHOWSELALWAYS | LVS_EDITLABELS));
        EXPECT_EQ(tree->GetColumnCount(), 1);
        delete tree;
        tree = nullptr;
    }
    // A list made elsewhere (as a dialog makes it) and then attached.
    HWND list = ::CreateWindowEx(0, WC_LISTVIEW, u"", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDRAWFIXED |
                                 LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_NOSORTHEADER,
                                 0, 0, 300, 200, frame->m_hWnd, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    ASSERT_NE(list, nullptr);
    tree = new CSampleTree;
    // Attaching reads the tree styles back from the list styles the window already has, and sets
    // up the first column and the header.
    ASSERT_TRUE(tree->SubclassWindow(list));
    EXPECT_EQ(tree->GetColumnCount(), 1); // set up on attaching
    EXPECT_EQ(tree->GetTreeStyle() & (TVS_SHOWSELALWAYS | TVS_EDITLABELS), static_cast<DWORD>(TVS_SHOWSELALWAYS | TVS_EDITLABELS));
    const DWORD ex = tree->GetExStyle();
    // The list was made without LVS_SINGLESEL and LVS_NOCOLUMNHEADER, so it must report multiple
    // selection and a column header.
    EXPECT_EQ(ex & (TVOXS_MULTISEL | TVOXS_COLUMNHDR | TVOXS_NOSORTHEADER | TVOXS_ITEMTIPS),
              TVOXS_MULTISEL | TVOXS_COLUMNHDR | TVOXS_NOSORTHEADER | TVOXS_ITEMTIPS);
    EXPECT_EQ(ex & (TVOXS_NOSCROLL | TVOXS_SHAREIMAGELISTS), 0u);
    EXPECT_NE(tree->GetTreeHeader().m_hWnd, nullptr);
    HTREEITEM a = tree->Add(u"a");
    tree->Add(u"b");
    EXPECT_EQ(tree->Rows(), (std::vector<std::u16string>{u"a", u"b"}));
    (void)a;
}

TEST_F(TreeFixture, TheEditBoxStaysWhereTheTreePutIt)
{
    CXTreeItemEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_BORDER, CRect(0, 0, 100, 20), frame, 55));
    edit.SetPosition(10, 20);
    edit.m_width = 50;
    edit.m_height = 18;
    // The box was created with a border and not visible; by now the border must be gone, and
    // WS_VISIBLE and ES_AUTOHSCROLL set.
    EXPECT_EQ(static_cast<DWORD>(edit.GetStyle()), static_cast<DWORD>(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL));
    edit.MoveWindow(0, 0, 200, 200);
    CRect r;
    edit.GetWindowRect(&r);
    frame->ScreenToClient(&r);
    // The move to 0, 0 with size 200 by 200 is overruled: position 10, 20 with width 50 and height
    // 18 gives right 60 and bottom 38.
    EXPECT_EQ(r, CRect(10, 20, 60, 38));
}

TEST_F(TreeFixture, CallbackValuesComeFromTheParent)
{
    MakeTree();
    HTREEITEM asks = tree->Add(LPSTR_TEXTCALLBACK);
    HTREEITEM plain = tree->Add(u"plain");
    EXPECT_EQ(tree->GetItemText(asks), CString(u"from the parent"));
    // The count is exact, so reading one callback text must ask the parent once, not once for each
    // try or buffer.
    EXPECT_EQ(frame->getDispInfos, 1);
    EXPECT_EQ(tree->GetItemText(plain), CString(u"plain"));
    EXPECT_EQ(frame->getDispInfos, 1); // a stored text asks nobody
    TVITEM tv{};
    tv.mask = TVIF_IMAGE | TVIF_HANDLE;
    tv.hItem = plain;
    ASSERT_TRUE(tree->GetItem(&tv));
    EXPECT_EQ(tv.iImage, 4); // -1, the image of an item made with a text, is asked for
    // Setting callback values tells the parent which ones.
    tv = TVITEM{};
    tv.mask = TVIF_TEXT | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    tv.hItem = plain;
    tv.pszText = LPSTR_TEXTCALLBACK;
    tv.iSelectedImage = -1;
    ASSERT_TRUE(tree->SetItem(&tv));
    EXPECT_EQ(frame->setDispInfos, 1);
    // The mask names just the values that became callbacks; TVIF_HANDLE, which was in the request,
    // is not among them.
    EXPECT_EQ(frame->lastSetMask, TVIF_TEXT | TVIF_SELECTEDIMAGE);
    EXPECT_EQ(CSampleTree::Item(plain)->item.pszText, LPSTR_TEXTCALLBACK);
    // Sorting treats a callback text as empty and never reads it: both
    // callback items keep their order ahead of any text.
    HTREEITEM text = tree->Add(u"a text", TVI_ROOT, TVI_FIRST);
    frame->getDispInfos = 0;
    // The stored text was put first on purpose, so the sort has to move it behind the two callback
    // items, whose empty text is less than "a text".
    tree->SortChildren(nullptr, 0, TRUE);
    EXPECT_EQ(frame->getDispInfos, 0);
    EXPECT_EQ(tree->GetRoot()->firstChild, CSampleTree::Item(asks));
    EXPECT_EQ(tree->GetRoot()->firstChild->next, CSampleTree::Item(plain));
    EXPECT_EQ(tree->GetRoot()->firstChild->next->next, CSampleTree::Item(text));
    ExpectRowsMatchItems(tree);
}
