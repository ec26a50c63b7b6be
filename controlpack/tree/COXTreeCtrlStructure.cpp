// Hiding, deletion, sorting and columns: the edits that change many rows at
// once, each keeping an item's row exactly while it is shown.
#include "controlpack/tree/COXTreeCtrl.h"

#include "controlpack/tree/COXTreeSubItem.h"
#include "platform/win/winuser.h"

// Calls nest: the count rises each time, and only the step from 0 to 1 shows the wait cursor and
// stops the list's painting. A call without a matching UnlockRedraw leaves the list frozen.
void COXTreeCtrl::LockRedraw()
{
    if (m_redrawLock++ == 0) {
        m_waitRestore = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        if (m_hWnd) SetRedraw(FALSE);
    }
}

// The step from 1 to 0 undoes the lock, and a surplus call at 0 changes nothing. Changes made
// while painting was off have not been drawn, so the whole window is invalidated.
void COXTreeCtrl::UnlockRedraw()
{
    if (m_redrawLock > 0 && --m_redrawLock == 0) {
        if (m_hWnd) {
            SetRedraw(TRUE);
            Invalidate(TRUE);
        }
        ::SetCursor(m_waitRestore);
        m_waitRestore = nullptr;
    }
}

COXTreeItem* COXTreeCtrl::GetPrevShownItem(COXTreeItem* item) const
{
    if (!m_hWnd || GetItemCount() == 0) return nullptr;
    // Steps back through the tree past hidden items and those under collapsed ones until an item
    // with a row turns up. The root ends the walk, since it has no row of its own.
    for (COXTreeItem* p = item ? item->GetPrevInDisplayOrder() : nullptr; p && p != m_root; p = p->GetPrevInDisplayOrder())
        if (p->IsShown() && GetItemIndex(p) >= 0) return p;
    return nullptr;
}

void COXTreeCtrl::RedrawRows(COXTreeItem* item1, COXTreeItem* item2)
{
    const int a = GetItemIndex(item1);
    const int b = GetItemIndex(item2);
    if (a < 0 || b < 0) return;
    RedrawItems(std::min(a, b), std::max(a, b));
}

HTREEITEM COXTreeCtrl::GetFirstVisibleItem() const
{
    COXTreeItem* item = GetRowItem(GetTopIndex());
    return item ? item->Handle() : nullptr;
}

BOOL COXTreeCtrl::SetItemHidden(HTREEITEM handle, BOOL hide)
{
    if (!handle || handle == TVI_FIRST || handle == TVI_LAST || handle == TVI_SORT) return FALSE;
    COXTreeItem* item = ResolveHandle(handle);
    if (!item) return FALSE;
    if (item == m_root) return hide ? FALSE : TRUE;
    // !hide turns any nonzero argument into 0, so it compares cleanly with the 0 or 1 of
    // IsVisible. An item already in the wanted state keeps its rows untouched.
    if (item->IsVisible() == !hide) return TRUE;
    LockRedraw();
    COXTreeItem* prevShown = GetPrevShownItem(item);
    COXTreeItem* prevSibling = item->previous;
    BOOL result = TRUE;
    if (hide) {
        const int row = GetItemIndex(item);
        item->flags &= ~COXTreeItem::kVisible;
        if (row >= 0) {
            // The rows below go first, and the item's own index is read afresh after that. Its
            // expanded flag stays set, so showing the item later brings the same subtree back.
            if (item->expanded) item->DeleteChildRows(this);
            result = CListCtrl::DeleteItem(GetItemIndex(item));
        }
    } else {
        // The flag has to be set before the calls below: IsShown and InsertChildRows both treat an
        // item without it as having nothing to show.
        item->flags |= COXTreeItem::kVisible;
        if (item->IsShown()) {
            result = ShowItemRow(item) && GetItemIndex(item) >= 0;
            if (result && item->expanded) item->InsertChildRows(this, GetItemIndex(item) + 1);
        }
    }
    // Hiding or showing this item can change whether its previous sibling still has a visible
    // sibling after it, so the rows in between are repainted.
    if (result && prevShown && prevSibling) RedrawRows(prevShown, prevSibling);
    UnlockRedraw();
    return result;
}

BOOL COXTreeCtrl::DeleteItem(HTREEITEM handle)
{
    if (!handle || handle == TVI_FIRST || handle == TVI_LAST || handle == TVI_SORT) return FALSE;
    COXTreeItem* item = ResolveHandle(handle);
    if (!item) return FALSE;
    if (item == m_root) {
        m_dropHighlight = nullptr;
        m_root->DeleteChildren();
        return m_hWnd ? CListCtrl::DeleteAllItems() : TRUE;
    }
    // Hiding takes the rows of the whole subtree out of the list while the items still exist to be
    // looked up. If that fails, nothing is deleted.
    if (!SetItemHidden(handle, TRUE)) return FALSE;
    COXTreeItem* parent = item->parent;
    // A child-count hint of 1 stood for the item that now goes. Left in place, it would make
    // HasChildren report children for an empty parent.
    if (parent && parent->firstChild == item && !item->next && parent->item.cChildren == 1) {
        parent->item.cChildren = 0;
        if (parent != m_root) parent->expanded = parent->expandedOnce = FALSE;
    }
    // The notification is sent after the delete, so it works from a copy of the record. Its hItem
    // is by then only a value to compare, no longer a pointer to follow.
    TVITEM copy = item->item;
    copy.mask |= TVIF_HANDLE;
    copy.hItem = item->Handle();
    copy.pszText = nullptr; // the text goes with the item
    item->DeleteChildRows(this);
    ForgetSubtree(item, TRUE);
    delete item;
    NotifyTree(TVN_DELETEITEM, 0, &copy, nullptr);
    if (parent && parent != m_root) {
        const int row = GetItemIndex(parent);
        if (row >= 0) RedrawItems(row, row);
    }
    return TRUE;
}

// The old root comes back undeleted and is the caller's from then on; the new one is not owned by
// the control either. Null, the current root and an item that has a parent are refused.
COXTreeItem* COXTreeCtrl::ReplaceRoot(COXTreeItem* root)
{
    if (!root || root == m_root || root->parent) return nullptr;
    COXTreeItem* old = m_root;
    // Editors and the drop mark name items of the tree that goes.
    ForgetSubtree(old, TRUE);
    if (m_hWnd) CListCtrl::DeleteAllItems();
    m_root = root;
    m_ownsRoot = FALSE;
    m_root->expanded = TRUE;
    m_root->expandedOnce = TRUE;
    if (m_hWnd) m_root->InsertChildRows(this, 0);
    return old;
}

BOOL COXTreeCtrl::SortChildren(HTREEITEM handle, int column, BOOL ascending, PFNTVCOMPARE compare, LPARAM lParamSort)
{
    m_header.SetSortMark(column, ascending ? 1 : -1);
    LockRedraw();
    COXTreeItem* item = handle ? ResolveHandle(handle) : m_root;
    if (!item) item = m_root;
    const BOOL wasExpanded = item->expanded;
    if (wasExpanded) {
        item->expanded = FALSE;
        // List rows hold positions, so the expanded item's child rows are removed before the
        // reorder and inserted again in the new order after it. The children keep their own
        // expanded flags, which reopen the same branches.
        for (COXTreeItem* c = item->firstChild; c; c = c->next) {
            const int row = GetItemIndex(c);
            if (!c->IsVisible() || row < 0) continue;
            c->DeleteChildRows(this);
            CListCtrl::DeleteItem(GetItemIndex(c));
        }
    }
    // Sorting from the root reorders all levels; sorting any other item reorders only its direct
    // children.
    item->SortChildren(column, item != m_root, ascending, compare, lParamSort);
    if (wasExpanded) {
        item->expanded = item->expandedOnce = TRUE;
        if (item == m_root) item->InsertChildRows(this, 0);
        else if (const int row = GetItemIndex(item); row >= 0) item->InsertChildRows(this, row + 1);
    }
    UnlockRedraw();
    return TRUE;
}

BOOL COXTreeCtrl::DeleteColumn(int column)
{
    if (column == 0) {
        // Column 0 carries the tree itself, so removing it empties the tree and then drops columns
        // from the front until none is left.
        if (!DeleteItem(TVI_ROOT)) return FALSE;
        while (CListCtrl::DeleteColumn(0)) {
        }
        return TRUE;
    }
    // Depth first over every item, rows or not.
    std::vector<COXTreeItem*> stack;
    for (COXTreeItem* c = m_root->firstChild; c; c = c->next) stack.push_back(c);
    while (!stack.empty()) {
        COXTreeItem* it = stack.back();
        stack.pop_back();
        it->RemoveColumn(column);
        for (COXTreeItem* c = it->firstChild; c; c = c->next) stack.push_back(c);
    }
    return CListCtrl::DeleteColumn(column);
}
