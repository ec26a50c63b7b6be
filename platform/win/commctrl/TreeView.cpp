// The "SysTreeView32" control: a tree of items with text, images and
// states; inserting, deleting, expanding, selecting and sorting them, with
// the notifications each step sends to the parent.
#include "platform/win/commctrl/TreeView.h"

#include "platform/win/commctrl/TreeViewState.h"
#include "platform/win/controls/ControlSupport.h"

#include <algorithm>

namespace vesk::cc::tv {

// Keeps a tree of heap-allocated items under a root sentinel in the window's State and answers the
// TVM_ messages on it. TreeViewProc offers a message to HandleInput first, then runs its own
// switch, which calls Insert, Delete, Expand, Select and SortChildren. These change links and
// state bits, and mark the flat row list stale through s->dirty; Rebuild runs before rows or
// visIndex are read. A handle is the item's address, so the live set decides whether it may be
// followed. Notifications let the parent change the tree in mid-step, which is why Expand and
// Select test their items again afterwards.
State* StateOf(HWND hwnd) { return ctl::StateOf<State>(hwnd); }
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
// Looks up the address without reading the item, so a null handle or one to a deleted item can be
// passed and gives false.
bool Live(const State* s, HTREEITEM h) { return h && s->live.count(h) != 0; }

namespace {

void FillTvItem(TreeItem* it, TVITEM* out)
{
    *out = TVITEM{};
    // A null item leaves the structure zeroed, mask included, which tells the parent that there is
    // no old or new item.
    if (!it) return;
    out->mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    out->hItem = it;
    out->state = it->state;
    // The low 16 bits hold the TVIS_ flags together with the overlay and state image indices.
    out->stateMask = 0xFFFF;
    out->lParam = it->lParam;
    out->iImage = it->image;
    out->iSelectedImage = it->selImage;
}

} // namespace

// Returns the parent's answer. For TVN_ITEMEXPANDING and TVN_SELCHANGING a nonzero answer makes
// Expand and Select give up before they change anything.
LRESULT NotifyTree(HWND hwnd, UINT code, UINT action, TreeItem* oldItem, TreeItem* newItem, POINT pt)
{
    NMTREEVIEW nm{};
    nm.action = action;
    FillTvItem(oldItem, &nm.itemOld);
    FillTvItem(newItem, &nm.itemNew);
    nm.ptDrag = pt;
    return SendNotify(hwnd, code, &nm.hdr);
}

// Without a count from the application the links decide. A fixed count is believed even when
// nothing is linked yet, so an item can offer to open and be filled during TVN_ITEMEXPANDING.
// I_CHILDRENCALLBACK asks the parent on each call.
bool HasChildren(HWND hwnd, State* s, TreeItem* it)
{
    if (!it->childrenSet) return it->first != nullptr;
    if (it->children == I_CHILDRENCALLBACK) {
        NMTVDISPINFO di{};
        di.item.mask = TVIF_CHILDREN;
        di.item.hItem = it;
        di.item.lParam = it->lParam;
        SendNotify(hwnd, TVN_GETDISPINFO, &di.hdr);
        // The parent may have deleted the item while answering, so Live comes first. An unanswered
        // request leaves the zeroed count and means no children.
        return Live(s, it) && di.item.cChildren != 0;
    }
    return it->children != 0;
}

// For a callback item the parent may write into buf or point pszText at a string of its own. Both
// are copied into the returned string before buf goes out of scope.
std::u16string TextOf(HWND hwnd, State* s, TreeItem* it)
{
    if (!it->textCallback) return it->text;
    // Zeroed and four units longer than the size given to the parent, so text that fills all 260
    // units without a terminator still ends.
    WCHAR buf[264] = {};
    NMTVDISPINFO di{};
    di.item.mask = TVIF_TEXT;
    di.item.hItem = it;
    di.item.pszText = buf;
    di.item.cchTextMax = 260;
    di.item.lParam = it->lParam;
    di.item.state = it->state;
    SendNotify(hwnd, TVN_GETDISPINFO, &di.hdr);
    (void)s;
    if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACK) return {};
    return di.item.pszText;
}

// A stored index is returned as it is; I_IMAGECALLBACK asks the parent for the one image named in
// the mask. An unanswered request gives 0.
int ImageOf(HWND hwnd, State* s, TreeItem* it, bool selected)
{
    int img = selected ? it->selImage : it->image;
    if (img != I_IMAGECALLBACK) return img;
    NMTVDISPINFO di{};
    di.item.mask = selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE;
    di.item.hItem = it;
    di.item.lParam = it->lParam;
    di.item.state = it->state;
    SendNotify(hwnd, TVN_GETDISPINFO, &di.hdr);
    (void)s;
    return selected ? di.item.iSelectedImage : di.item.iImage;
}

namespace {

// Puts the item behind after, or at the front when after is null; after must already be a child of
// parent. With children A and B and after == A, the new item gets prev A and next B, and
// parent->last stays B.
void Link(TreeItem* parent, TreeItem* after, TreeItem* it)
{
    it->parent = parent;
    if (!after) { // first
        it->next = parent->first;
        it->prev = nullptr;
        if (parent->first) parent->first->prev = it;
        parent->first = it;
        // An empty parent has no last child yet, so the new item becomes both ends of the chain.
        if (!parent->last) parent->last = it;
    } else {
        it->prev = after;
        it->next = after->next;
        if (after->next) after->next->prev = it;
        after->next = it;
        if (parent->last == after) parent->last = it;
    }
}

// A missing neighbour means the item is an end of the chain, so the parent's first or last moves
// instead. The item keeps its parent pointer and its own children.
void Unlink(TreeItem* it)
{
    TreeItem* p = it->parent;
    if (it->prev) it->prev->next = it->next;
    else p->first = it->next;
    if (it->next) it->next->prev = it->prev;
    else p->last = it->prev;
    it->prev = it->next = nullptr;
}

// The walk starts at the item itself, so an item counts as its own ancestor. Delete relies on that
// for the caret and the label editor; Expand rules out the equal case by hand.
bool IsAncestor(const TreeItem* a, const TreeItem* it)
{
    for (const TreeItem* p = it; p; p = p->parent)
        if (p == a) return true;
    return false;
}

// Copies just the fields named in the mask, so one routine serves both a new item and a partial
// TVM_SETITEM.
void ApplyItem(TreeItem* it, const TVITEM& item)
{
    if (item.mask & TVIF_TEXT) {
        // LPSTR_TEXTCALLBACK is a marker value and not a readable string, so it is compared but
        // not copied. The stored text stays empty, as it does for a null pointer.
        it->textCallback = item.pszText == LPSTR_TEXTCALLBACK;
        it->text = item.pszText && !it->textCallback ? std::u16string(item.pszText) : std::u16string();
    }
    if (item.mask & TVIF_IMAGE) it->image = item.iImage;
    if (item.mask & TVIF_SELECTEDIMAGE) it->selImage = item.iSelectedImage;
    if (item.mask & TVIF_PARAM) it->lParam = item.lParam;
    if (item.mask & TVIF_CHILDREN) {
        it->children = item.cChildren;
        // From now on HasChildren follows this count and no longer the links.
        it->childrenSet = true;
    }
    if (item.mask & TVIF_STATE) {
        // Selection and expansion are the control's to set through their messages.
        UINT mask = item.stateMask & ~(TVIS_SELECTED | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
        // Bits outside mask keep their value. With stateMask TVIS_BOLD | TVIS_SELECTED, mask is
        // TVIS_BOLD, so the bold bit changes and the selection does not.
        it->state = (it->state & ~mask) | (item.state & mask);
        // The expanded bit is written without any notification. TVM_SETITEM compares it before and
        // after to learn whether the rows changed.
        if (item.stateMask & TVIS_EXPANDED) it->state = (it->state & ~TVIS_EXPANDED) | (item.state & TVIS_EXPANDED);
    }
}

// The root sentinel has no parent, so the loop stops before reading its state. A top-level item
// therefore counts as shown at once.
bool Shown(const TreeItem* it)
{
    for (const TreeItem* p = it->parent; p && p->parent; p = p->parent)
        if (!(p->state & TVIS_EXPANDED)) return false;
    return true;
}

// Checks the structure and the parent before allocating, so a refused insert leaves nothing
// behind. The position is turned into the sibling to follow, with null meaning the front.
TreeItem* Insert(HWND hwnd, State* s, const TVINSERTSTRUCT* ins)
{
    if (!ins) return nullptr;
    TreeItem* parent = (!ins->hParent || ins->hParent == TVI_ROOT) ? &s->root : ins->hParent;
    if (parent != &s->root && !Live(s, parent)) return nullptr;
    auto* it = new TreeItem;
    ApplyItem(it, ins->item);
    // The selected bit has to agree with s->caret, so an item cannot be born with it; Select sets
    // both.
    it->state &= ~TVIS_SELECTED;
    it->level = parent == &s->root ? 0 : parent->level + 1;
    HTREEITEM after = ins->hInsertAfter;
    TreeItem* prev;
    if (after == TVI_FIRST) prev = nullptr;
    else if (after == TVI_SORT) {
        prev = nullptr;
        std::u16string t = it->text;
        // Stops at the first sibling that sorts behind the new text, so equal texts keep their
        // order of insertion: a new "b" among a, b, c lands behind the old b. The siblings must
        // already be in order for this to work.
        for (TreeItem* c = parent->first; c; c = c->next) {
            if (lstrcmpi(TextOf(hwnd, s, c).c_str(), t.c_str()) > 0) break;
            prev = c;
        }
    } else if (after == TVI_LAST || !after || after == TVI_ROOT) prev = parent->last;
    else if (Live(s, after) && after->parent == parent) prev = after;
    else prev = parent->last; // an item of another parent: at the end, as Windows does
    Link(parent, prev, it);
    // Until this entry is made, Live would refuse the new handle in later messages.
    s->live.insert(it);
    // A row is added when the whole chain above is open. Otherwise no row changes, and a repaint
    // of the parent is needed just for its first child.
    if (Shown(it) && (parent == &s->root || (parent->state & TVIS_EXPANDED))) {
        // When AddRow declines, the item is already linked, so marking the rows stale is enough
        // for the next rebuild to take it in.
        if (!AddRow(hwnd, s, it)) {
            s->dirty = true;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
    } else if (parent != &s->root && !parent->first->next) {
        InvalidateItem(hwnd, s, parent); // its button appears
    }
    return it;
}

// Children go first, so TVN_DELETEITEM reaches the parent for the deepest items before those above
// them. Each recursive call unlinks its item, which moves it->first on until the loop ends.
// s->visible is not touched here; callers mark it stale.
void DeleteTree(HWND hwnd, State* s, TreeItem* it)
{
    while (it->first) DeleteTree(hwnd, s, it->first);
    // Sent while the item is still linked and live, so the parent can use the handle and lParam to
    // release its own data.
    NotifyTree(hwnd, TVN_DELETEITEM, 0, it, nullptr);
    // State holds plain pointers to items, and those that name this one must be cleared before its
    // memory goes.
    if (s->caret == it) s->caret = nullptr;
    if (s->drop == it) s->drop = nullptr;
    if (s->hot == it) s->hot = nullptr;
    if (s->insertMark == it) s->insertMark = nullptr;
    if (s->dragItem == it) s->dragItem = nullptr;
    // Unlink reads the item's neighbours and parent, so it has to run before the delete.
    Unlink(it);
    s->live.erase(it);
    delete it;
}

// Null and TVI_ROOT both empty the whole tree; WM_DESTROY uses this to release the items.
BOOL Delete(HWND hwnd, State* s, TreeItem* it)
{
    if (it == TVI_ROOT || !it) {
        // The editor is closed while its item still exists, so the parent hears of the cancelled
        // edit with a valid handle.
        if (s->edit) EndEdit(hwnd, s, false);
        while (s->root.first) DeleteTree(hwnd, s, s->root.first);
        s->top = 0;
        s->dirty = true;
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    if (!Live(s, it)) return FALSE;
    // Covers an edit on the item itself as well as on one below it.
    if (s->editItem && IsAncestor(it, s->editItem)) EndEdit(hwnd, s, false);
    TreeItem* parent = it->parent;
    // Worked out beforehand because DeleteTree clears s->caret when it reaches that item.
    bool caretInside = s->caret && IsAncestor(it, s->caret);
    // The selection passes to the next sibling, else the previous one, else the parent, but not to
    // the root sentinel. Among A, B, C, deleting B picks C and deleting C picks B.
    TreeItem* next = it->next ? it->next : it->prev ? it->prev : (parent != &s->root ? parent : nullptr);
    DeleteTree(hwnd, s, it);
    // An item that lost its last child cannot stay open. Clearing TVIS_EXPANDEDONCE too makes its
    // next expansion notify the parent again.
    if (parent != &s->root && !parent->first) parent->state &= ~(TVIS_EXPANDED | TVIS_EXPANDEDONCE);
    s->dirty = true;
    // The candidate is tested again because a TVN_DELETEITEM handler may have removed it. The rows
    // are marked stale first, since Select scrolls by them.
    if (caretInside && next && Live(s, next)) Select(hwnd, s, next, TVC_UNKNOWN);
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Sorts a copy of the child pointers and then relinks the chain in that order. Both sorts are
// stable, so children that compare equal keep their places.
void SortChildren(HWND hwnd, State* s, TreeItem* parent, PFNTVCOMPARE cmp, LPARAM data, bool recurse)
{
    std::vector<TreeItem*> kids;
    for (TreeItem* c = parent->first; c; c = c->next) kids.push_back(c);
    if (cmp) {
        std::stable_sort(kids.begin(), kids.end(), [&](TreeItem* a, TreeItem* b) { return cmp(a->lParam, b->lParam, data) < 0; });
    } else {
        std::vector<std::pair<std::u16string, TreeItem*>> keyed;
        // Texts are fetched once per child beforehand. TextOf may ask the parent, and asking
        // inside the comparison would repeat that many times and could give answers that change
        // during the sort.
        for (TreeItem* c : kids) keyed.emplace_back(TextOf(hwnd, s, c), c);
        std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return lstrcmpi(a.first.c_str(), b.first.c_str()) < 0; });
        for (size_t i = 0; i < kids.size(); ++i) kids[i] = keyed[i].second;
    }
    // The chain is rebuilt from nothing. With no children the loop does not run, and both ends
    // stay null.
    parent->first = parent->last = nullptr;
    TreeItem* prev = nullptr;
    for (TreeItem* c : kids) {
        c->prev = prev;
        c->next = nullptr;
        if (prev) prev->next = c;
        else parent->first = c;
        prev = c;
    }
    parent->last = prev;
    // Goes down into closed branches as well, so they are in order when opened later.
    if (recurse)
        for (TreeItem* c : kids) SortChildren(hwnd, s, c, cmp, data, true);
    s->dirty = true;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The codes in the first switch ignore the item, so they work with a null or stale handle. The
// rest need a live item, apart from asking for the children of the root.
TreeItem* NextItem(HWND hwnd, State* s, UINT code, TreeItem* it)
{
    Rebuild(s);
    switch (code) {
    case TVGN_ROOT: return s->root.first;
    case TVGN_CARET: return s->caret;
    case TVGN_DROPHILITE: return s->drop;
    case TVGN_FIRSTVISIBLE:
        // The top row may lie past the end after rows have gone: top 7 with 3 rows gives index 2.
        // The empty list is caught first because its upper bound would be -1, below the lower one.
        return s->visible.empty() ? nullptr : s->visible[static_cast<size_t>(std::clamp<int>(s->top, 0, static_cast<int>(s->visible.size()) - 1))];
    // This is the last row of the opened tree, which may be far below the window's edge.
    case TVGN_LASTVISIBLE: return s->visible.empty() ? nullptr : s->visible.back();
    }
    // The children of the root (TVI_ROOT, or no item) are the top-level items.
    if (code == TVGN_CHILD && (!it || it == reinterpret_cast<TreeItem*>(TVI_ROOT))) return s->root.first;
    if (!Live(s, it)) return nullptr;
    switch (code) {
    case TVGN_NEXT: return it->next;
    case TVGN_PREVIOUS: return it->prev;
    // The root sentinel is not handed out; to the caller a top-level item has no parent.
    case TVGN_PARENT: return it->parent == &s->root ? nullptr : it->parent;
    case TVGN_CHILD: return it->first;
    // A negative visIndex marks an item without a row, which has no visible neighbours.
    case TVGN_NEXTVISIBLE: return it->visIndex >= 0 ? NextVisible(s, it) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return it->visIndex >= 0 ? PrevVisible(s, it) : nullptr;
    }
    (void)hwnd;
    return nullptr;
}

} // namespace

// Steps through the flat row list, so it crosses levels: after the last child of an open item
// comes the row that follows its branch. With 5 rows, index 4 gives null.
TreeItem* NextVisible(State* s, TreeItem* it)
{
    Rebuild(s);
    if (!it || it->visIndex < 0 || it->visIndex + 1 >= static_cast<int>(s->visible.size())) return nullptr;
    return s->visible[static_cast<size_t>(it->visIndex + 1)];
}

TreeItem* PrevVisible(State* s, TreeItem* it)
{
    Rebuild(s);
    // Zero is the first row and a negative index means no row; neither has a predecessor.
    if (!it || it->visIndex <= 0) return nullptr;
    return s->visible[static_cast<size_t>(it->visIndex - 1)];
}

// Settles the action, asks the parent, changes the state and then reports it. False means that
// nothing was opened or closed: a dead item, no change to make, no children, or a refusal by the
// parent.
bool Expand(HWND hwnd, State* s, TreeItem* it, UINT code, bool notify)
{
    if (!Live(s, it)) return false;
    // The low two bits hold the action: 1 collapses, 2 expands, 3 toggles. TVE_COLLAPSERESET lies
    // above them and is tested separately.
    UINT action = code & 0x3;
    bool expanded = (it->state & TVIS_EXPANDED) != 0;
    if (action == TVE_TOGGLE) action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    if (action != TVE_EXPAND && action != TVE_COLLAPSE) return false;
    bool want = action == TVE_EXPAND;
    // A reset goes on even when the item is already closed, since it may still have children to
    // drop.
    if (want == expanded && !(code & TVE_COLLAPSERESET)) return false;
    if (want && !HasChildren(hwnd, s, it)) return false;
    // The parent hears of the first expansion only, unless it reset the item.
    bool tell = notify && (!(it->state & TVIS_EXPANDEDONCE) || !want);
    if (tell && NotifyTree(hwnd, TVN_ITEMEXPANDING, action, nullptr, it)) return false;
    if (!Live(s, it)) return false;
    // TVIS_EXPANDEDONCE outlives a plain collapse, and that is what keeps later expansions silent.
    if (want) it->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    else it->state &= ~TVIS_EXPANDED;
    // The caret must not stay inside a closed branch, so it moves up to the closed item. Select
    // opens just the ancestors of its target, so this branch stays closed.
    if (!want && s->caret && s->caret != it && IsAncestor(it, s->caret)) Select(hwnd, s, it, TVC_UNKNOWN);
    if (!want && (code & TVE_COLLAPSERESET)) {
        while (it->first) DeleteTree(hwnd, s, it->first);
        // The children are gone, so the next expansion has to notify the parent again to have them
        // refilled.
        it->state &= ~TVIS_EXPANDEDONCE;
    }
    s->dirty = true;
    // Tested again because Select and DeleteTree may have notified the parent since the last
    // check.
    if (tell && Live(s, it)) NotifyTree(hwnd, TVN_ITEMEXPANDED, action, nullptr, it);
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

// Moves the caret and the selected bit together; a null item clears the selection. False means a
// dead item or a refusal by the parent.
bool Select(HWND hwnd, State* s, TreeItem* it, UINT action)
{
    if (it && !Live(s, it)) return false;
    // Choosing the current item again sends no notification and just scrolls to it.
    if (it == s->caret) {
        if (it) EnsureVisible(hwnd, s, it);
        return true;
    }
    TreeItem* old = s->caret;
    if (NotifyTree(hwnd, TVN_SELCHANGING, action, old, it)) return false;
    if (it && !Live(s, it)) return false;
    // The old item may have been deleted during TVN_SELCHANGING; it is then reported as none.
    if (old && !Live(s, old)) old = nullptr;
    if (old) {
        old->state &= ~TVIS_SELECTED;
        InvalidateItem(hwnd, s, old);
    }
    s->caret = it;
    if (it) {
        it->state |= TVIS_SELECTED;
        // A hidden item shows: its ancestors open.
        std::vector<TreeItem*> chain;
        // Collected upwards but opened from the top down, so each ancestor opens under one that is
        // already open.
        for (TreeItem* p = it->parent; p && p != &s->root; p = p->parent) chain.push_back(p);
        for (auto p = chain.rbegin(); p != chain.rend(); ++p)
            if (!((*p)->state & TVIS_EXPANDED)) Expand(hwnd, s, *p, TVE_EXPAND);
        EnsureVisible(hwnd, s, it);
        InvalidateItem(hwnd, s, it);
    }
    // Sent last, so a parent that asks for the caret in its handler gets the new item.
    NotifyTree(hwnd, TVN_SELCHANGED, action, old, it);
    return true;
}

} // namespace vesk::cc::tv

namespace vesk::cc {

using namespace tv;

// The State lives from WM_NCCREATE to WM_NCDESTROY, and messages outside that span go to the
// default procedure. What HandleInput declines reaches the second switch.
LRESULT CALLBACK TreeViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State* s = StateOf(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new State);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        if (s) {
            // The bold font is the control's own, while s->font came from WM_SETFONT and stays
            // with the sender.
            if (s->boldFont) DeleteObject(s->boldFont);
            delete s;
        }
        ctl::SetStateOf(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (HandleInput(hwnd, s, msg, wParam, lParam, &result)) return result;
    switch (msg) {
    case WM_DESTROY:
        // Done here and not in WM_NCDESTROY, so the TVN_DELETEITEM notifications go out while the
        // window and its State still exist.
        Delete(hwnd, s, nullptr);
        return 0;
    case WM_SIZE:
        UpdateScroll(hwnd, s);
        return 0;
    case WM_STYLECHANGED:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        s->measuredFont = nullptr; // a handle may come again for another font
        if (s->boldFont) DeleteObject(s->boldFont);
        s->boldFont = nullptr;
        UpdateScroll(hwnd, s);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
        // Claims the erase is done, so the default procedure does not fill the background before
        // Paint runs, which would flicker.
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        // With a device context supplied, BeginPaint is skipped, as it would draw elsewhere and
        // validate the update region.
        if (wParam) {
            Paint(hwnd, s, reinterpret_cast<HDC>(wParam));
            return 0;
        }
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(hwnd, s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case TVM_INSERTITEM: {
        TreeItem* it = Insert(hwnd, s, reinterpret_cast<const TVINSERTSTRUCT*>(lParam));
        if (it) UpdateScroll(hwnd, s);
        return reinterpret_cast<LRESULT>(it);
    }
    case TVM_DELETEITEM:
        return Delete(hwnd, s, reinterpret_cast<TreeItem*>(lParam));
    case TVM_EXPAND:
        return Expand(hwnd, s, reinterpret_cast<TreeItem*>(lParam), static_cast<UINT>(wParam));
    case TVM_GETNEXTITEM:
        return reinterpret_cast<LRESULT>(NextItem(hwnd, s, static_cast<UINT>(wParam), reinterpret_cast<TreeItem*>(lParam)));
    case TVM_SELECTITEM: {
        auto* it = reinterpret_cast<TreeItem*>(lParam);
        // Null is accepted and clears the selection or the drop highlight.
        if (it && !Live(s, it)) return FALSE;
        // The low byte names the target; higher bits can carry flags, which are ignored here.
        switch (wParam & 0xFF) {
        case TVGN_CARET:
            return Select(hwnd, s, it, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            if (s->drop) {
                s->drop->state &= ~TVIS_DROPHILITED;
                InvalidateItem(hwnd, s, s->drop);
            }
            s->drop = it;
            if (it) {
                it->state |= TVIS_DROPHILITED;
                InvalidateItem(hwnd, s, it);
            }
            return TRUE;
        case TVGN_FIRSTVISIBLE:
            if (!it) return FALSE;
            EnsureVisible(hwnd, s, it);
            // Refreshes visIndex before it is used as the new top row. An item without a row
            // leaves the position alone.
            Rebuild(s);
            if (it->visIndex >= 0) SetTop(hwnd, s, it->visIndex);
            return TRUE;
        }
        return FALSE;
    }
    case TVM_GETITEM: {
        auto* item = reinterpret_cast<TVITEM*>(lParam);
        if (!item || !Live(s, item->hItem)) return FALSE;
        TreeItem* it = item->hItem;
        if (item->mask & TVIF_TEXT) {
            std::u16string t = TextOf(hwnd, s, it);
            if (item->pszText && item->cchTextMax > 0) {
                // Keeps one place for the terminator: a cchTextMax of 10 copies at most 9 units.
                // The test for a positive size matters because -1 would become a huge size_t.
                size_t n = std::min(t.size(), static_cast<size_t>(item->cchTextMax - 1));
                std::copy_n(t.data(), n, item->pszText);
                item->pszText[n] = 0;
            }
        }
        // Stored values are returned unresolved, so I_IMAGECALLBACK comes back as such and the
        // parent is not asked.
        if (item->mask & TVIF_IMAGE) item->iImage = it->image;
        if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = it->selImage;
        if (item->mask & TVIF_PARAM) item->lParam = it->lParam;
        if (item->mask & TVIF_STATE) item->state = it->state & item->stateMask;
        // Without a count from the application the answer is 1 or 0, not the number of children.
        if (item->mask & TVIF_CHILDREN) item->cChildren = it->childrenSet ? it->children : (it->first ? 1 : 0);
        return TRUE;
    }
    case TVM_SETITEM: {
        auto* item = reinterpret_cast<const TVITEM*>(lParam);
        if (!item || !Live(s, item->hItem)) return FALSE;
        // Read before ApplyItem, which may overwrite the bit; a change opens or closes rows.
        bool wasExpanded = (item->hItem->state & TVIS_EXPANDED) != 0;
        ApplyItem(item->hItem, *item);
        if (((item->hItem->state & TVIS_EXPANDED) != 0) != wasExpanded) s->dirty = true;
        // Goes through Select so the old caret loses its bit and the parent is notified. Clearing
        // the bit this way has no effect.
        if ((item->mask & TVIF_STATE) && (item->stateMask & TVIS_SELECTED) && (item->state & TVIS_SELECTED))
            Select(hwnd, s, item->hItem, TVC_UNKNOWN);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TVM_GETITEMSTATE: {
        auto* it = reinterpret_cast<TreeItem*>(wParam);
        if (!Live(s, it)) return 0;
        return it->state & static_cast<UINT>(lParam);
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(s->live.size());
    case TVM_GETVISIBLECOUNT:
        return RowsPerPage(hwnd, s);
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return FALSE;
        // By the message's convention the start of the RECT holds the item handle on entry, so it
        // is read before ItemRect fills the rectangle.
        TreeItem* it = *reinterpret_cast<TreeItem**>(r);
        if (!Live(s, it)) return FALSE;
        return ItemRect(hwnd, s, it, wParam != 0, r);
    }
    case TVM_HITTEST: {
        auto* ht = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (!ht) return 0;
        return reinterpret_cast<LRESULT>(HitTest(hwnd, s, ht));
    }
    case TVM_ENSUREVISIBLE: {
        auto* it = reinterpret_cast<TreeItem*>(lParam);
        if (!Live(s, it)) return FALSE;
        return EnsureVisible(hwnd, s, it);
    }
    case TVM_SORTCHILDREN: {
        auto* it = reinterpret_cast<TreeItem*>(lParam);
        TreeItem* parent = (!it || it == TVI_ROOT) ? &s->root : it;
        if (parent != &s->root && !Live(s, parent)) return FALSE;
        SortChildren(hwnd, s, parent, nullptr, 0, wParam != 0);
        return TRUE;
    }
    case TVM_SORTCHILDRENCB: {
        auto* sc = reinterpret_cast<const TVSORTCB*>(lParam);
        if (!sc || !sc->lpfnCompare) return FALSE;
        TreeItem* parent = (!sc->hParent || sc->hParent == TVI_ROOT) ? &s->root : sc->hParent;
        if (parent != &s->root && !Live(s, parent)) return FALSE;
        SortChildren(hwnd, s, parent, sc->lpfnCompare, sc->lParam, false);
        return TRUE;
    }
    case TVM_EDITLABEL:
        return reinterpret_cast<LRESULT>(BeginEdit(hwnd, s, reinterpret_cast<TreeItem*>(lParam)));
    case TVM_ENDEDITLABELNOW:
        if (!s->edit) return FALSE;
        // A nonzero wParam asks to cancel, hence the inverted test.
        EndEdit(hwnd, s, wParam == 0);
        return TRUE;
    case TVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(s->edit);
    case TVM_SETIMAGELIST: {
        HIMAGELIST* slot = wParam == TVSIL_NORMAL ? &s->images : wParam == TVSIL_STATE ? &s->stateImages : nullptr;
        if (!slot) return 0;
        // The previous list is handed back and not destroyed, because image lists belong to the
        // application.
        HIMAGELIST old = *slot;
        *slot = reinterpret_cast<HIMAGELIST>(lParam);
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_NORMAL ? s->images : wParam == TVSIL_STATE ? s->stateImages : nullptr);
    case TVM_GETINDENT:
        return s->indent;
    case TVM_SETINDENT:
        // Windows keeps a lower bound so buttons still fit.
        s->indent = std::max(static_cast<int>(wParam), 10);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TVM_SETITEMHEIGHT: {
        int old = RowHeight(hwnd, s);
        // The height is read as a signed word, so 0xFFFF is -1, which asks for the default and is
        // stored as 0. Other values are raised to at least 1: -5 gives 1.
        int h = static_cast<short>(LOWORD(wParam));
        s->itemHeight = h == -1 ? 0 : std::max(1, h);
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TVM_GETITEMHEIGHT:
        return RowHeight(hwnd, s);
    case TVM_SETBKCOLOR: {
        COLORREF old = s->bk;
        s->bk = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        // CLR_DEFAULT stands for no colour set and is reported as -1.
        return old == CLR_DEFAULT ? static_cast<LRESULT>(-1) : old;
    }
    case TVM_GETBKCOLOR:
        return s->bk == CLR_DEFAULT ? static_cast<LRESULT>(-1) : s->bk;
    case TVM_SETTEXTCOLOR: {
        COLORREF old = s->text;
        s->text = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old == CLR_DEFAULT ? static_cast<LRESULT>(-1) : old;
    }
    case TVM_GETTEXTCOLOR:
        return s->text == CLR_DEFAULT ? static_cast<LRESULT>(-1) : s->text;
    case TVM_SETINSERTMARK: {
        auto* it = reinterpret_cast<TreeItem*>(lParam);
        // Null passes and removes the mark.
        if (it && !Live(s, it)) return FALSE;
        s->insertMark = it;
        s->insertAfter = wParam != 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TVM_CREATEDRAGIMAGE: {
        auto* it = reinterpret_cast<TreeItem*>(lParam);
        if (!Live(s, it)) return 0;
        return reinterpret_cast<LRESULT>(CreateDragImage(hwnd, s, it));
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace vesk::cc
