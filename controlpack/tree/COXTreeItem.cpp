/*
 * Keeps the tree's nodes: their texts and per-column records, their sibling and child links, and
 * the matching rows in the flat list. Column 0 lives in the item's own record, while further
 * columns have sub-item records that are found by column number. An item's links and its rows are
 * changed by separate methods, so code that reorders or deletes shown items has to take their rows
 * out first. The row methods lean on one rule: an item has a row only while it is visible and all
 * its ancestors are visible and expanded. Construction enters each item in the live-item map and
 * destruction takes it out.
 */
#include "controlpack/tree/COXTreeItem.h"

#include "controlpack/tree/COXTreeCtrl.h"
#include "controlpack/tree/COXTreeSubItem.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

CMapPtrToPtr g_liveTreeItems;

namespace {
// Trees of a hundred thousand items are looked up here on every insertion
// and deletion: the default seventeen buckets would make each a walk. The
// 2 MB of buckets are made with the first item, not in every start.
const bool g_liveTreeItemsSized = (g_liveTreeItems.InitHashTable(262147, FALSE), true);
} // namespace

namespace {

// The callback marker is a special pointer value, not a string. It is recognised by address and
// must not be read or freed.
bool IsCallbackText(LPCTSTR text) { return text == LPSTR_TEXTCALLBACK; }

// The item owns the copy, which FreeText releases. Null and the callback marker pass through
// without an allocation.
LPWSTR CopyText(LPCTSTR text)
{
    if (!text) return nullptr;
    if (IsCallbackText(text)) return LPSTR_TEXTCALLBACK;
    size_t n = std::char_traits<char16_t>::length(text);
    auto* copy = new char16_t[n + 1];
    std::char_traits<char16_t>::copy(copy, text, n);
    copy[n] = 0;
    return copy;
}

// Collation of the process's locale over 16-bit texts: wcscoll works on
// wchar_t, which is wider here, so each code unit is widened as it stands.
int Collate(LPCTSTR a, LPCTSTR b)
{
    std::wstring wa, wb;
    for (; a && *a; ++a) wa.push_back(static_cast<wchar_t>(*a));
    for (; b && *b; ++b) wb.push_back(static_cast<wchar_t>(*b));
    return std::wcscoll(wa.c_str(), wb.c_str());
}

} // namespace

int TreeCollate(LPCTSTR a, LPCTSTR b) { return Collate(a, b); }

COXTreeItem::COXTreeItem() { Init(); }

COXTreeItem::COXTreeItem(LPCTSTR text)
{
    Init();
    item.mask |= TVIF_TEXT;
    item.pszText = CopyText(text);
    item.iImage = -1;
    item.iSelectedImage = -1;
}

void COXTreeItem::Init()
{
    textColor = ::GetSysColor(COLOR_WINDOWTEXT);
    textFormat = DT_END_ELLIPSIS;
    item.mask = TVIF_HANDLE;
    // The handle is the object's address, so an item has to stay where it was created; the class
    // forbids copying for that reason.
    item.hItem = Handle();
    // Room for a few further columns at the first one, rather than growing
    // the array column by column.
    subItems.SetSize(0, 4);
    g_liveTreeItems.SetAt(this, nullptr);
}

// The map entry goes first, so a lookup of this handle fails during the rest of the teardown.
// Unlinking next keeps the parent and siblings from pointing at a dying item, and the children
// then go recursively.
COXTreeItem::~COXTreeItem()
{
    g_liveTreeItems.RemoveKey(this);
    Unlink();
    DeleteChildren();
    for (INT_PTR i = 0; i < subItems.GetSize(); ++i) delete subItems[i];
    subItems.RemoveAll();
    FreeText();
}

void COXTreeItem::FreeText()
{
    if (item.pszText && !IsCallbackText(item.pszText)) delete[] item.pszText;
    item.pszText = nullptr;
}

void COXTreeItem::Link(COXTreeItem* newParent, COXTreeItem* after)
{
    if (!newParent) return;
    parent = newParent;
    next = previous = nullptr;
    COXTreeItem* head = newParent->firstChild;
    // TVI_FIRST is only compared as a pointer, never followed. An empty list takes this branch
    // whatever position was asked for.
    if (!head || after == FromHandle(TVI_FIRST)) {
        next = head;
        if (head) head->previous = this;
        else newParent->lastChild = this;
        newParent->firstChild = this;
        return;
    }
    COXTreeItem* at = nullptr;
    // The test for TVI_LAST has to come before the read of after->parent, as that marker is no
    // item. A sibling under another parent is ignored and the item is appended.
    if (after && after != FromHandle(TVI_LAST) && after->parent == newParent) at = after;
    if (!at) at = newParent->lastChild;
    // Putting B after A in the list A, C sets B's next to C and its previous to A, then C's
    // previous and A's next to B. With nothing after A, B becomes lastChild instead.
    next = at->next;
    previous = at;
    if (at->next) at->next->previous = this;
    else newParent->lastChild = this;
    at->next = this;
}

// The item keeps its own children. A second call finds all links null and does nothing, which
// DeleteChildren relies on: it unlinks a child whose destructor unlinks again.
COXTreeItem* COXTreeItem::Unlink()
{
    if (parent && parent->firstChild == this) parent->firstChild = next;
    if (parent && parent->lastChild == this) parent->lastChild = previous;
    if (previous) previous->next = next;
    if (next) next->previous = previous;
    parent = next = previous = nullptr;
    return this;
}

void COXTreeItem::DeleteChildren()
{
    while (firstChild) {
        COXTreeItem* child = firstChild;
        child->Unlink();
        delete child;
    }
}

void COXTreeItem::SetText(int column, LPCTSTR text)
{
    if (column < 0) return;
    if (column == 0) {
        FreeText();
        item.pszText = CopyText(text);
        // Null text clears the stored string but leaves the mask as it was.
        if (item.pszText) item.mask |= TVIF_TEXT;
        return;
    }
    SetSubItem(column, COXTreeSubItem::kText, text, 0);
}

COXTreeSubItem* COXTreeItem::GetSubItem(int column) const
{
    // Records stand in order of creation, not of column, so the search compares numbers. A column
    // that was never set has no record and yields null.
    for (INT_PTR i = 0; i < subItems.GetSize(); ++i)
        if (subItems[i]->column == column) return subItems[i];
    return nullptr;
}

// Creates the column's record on first use, then changes just the parts named in mask. Column 0 is
// refused because its data is in the item's own record.
BOOL COXTreeItem::SetSubItem(int column, UINT mask, LPCTSTR text, int image)
{
    if (column == 0 || column == -1) return FALSE;
    COXTreeSubItem* sub = GetSubItem(column);
    if (!sub) {
        sub = new COXTreeSubItem(column);
        subItems.Add(sub);
    }
    if (mask & COXTreeSubItem::kImage) {
        sub->flags |= COXTreeSubItem::kImage;
        sub->image = image;
    }
    if (mask & COXTreeSubItem::kText) {
        // Further columns do not store the callback marker; it becomes an empty text.
        sub->text = (text && !IsCallbackText(text)) ? CString(text) : CString();
        sub->flags |= COXTreeSubItem::kText;
    }
    if (mask & COXTreeSubItem::kFont) sub->SetFont(nullptr);
    if (mask & COXTreeSubItem::kColor) {
        sub->flags |= COXTreeSubItem::kColor;
        sub->textColor = 0;
    }
    return TRUE;
}

int COXTreeItem::GetSubItemImage(int column) const
{
    if (column == 0) return item.iSelectedImage;
    const COXTreeSubItem* sub = GetSubItem(column);
    return sub && (sub->flags & COXTreeSubItem::kImage) ? sub->image : -1;
}

BOOL COXTreeItem::HasColor(int column) const
{
    if (column == 0) return (flags & kOwnColor) != 0;
    const COXTreeSubItem* sub = GetSubItem(column);
    return sub && (sub->flags & COXTreeSubItem::kColor);
}

// A column without a record gives 0, which is also the colour black, so HasColor is what tells
// whether a colour was set.
COLORREF COXTreeItem::GetColor(int column) const
{
    if (column == 0) return textColor;
    const COXTreeSubItem* sub = GetSubItem(column);
    return sub ? sub->textColor : 0;
}

BOOL COXTreeItem::HasFont(int column) const
{
    if (column == 0) return (flags & kOwnFont) != 0;
    const COXTreeSubItem* sub = GetSubItem(column);
    return sub && (sub->flags & COXTreeSubItem::kFont);
}

CFont* COXTreeItem::GetFont(int column)
{
    if (!HasFont(column)) return nullptr;
    // HasFont has already established that the record exists, so the lookup cannot be null here.
    // The font stays owned by the item or its record.
    return column == 0 ? &font : &GetSubItem(column)->font;
}

// A further column needs an existing record; without one nothing is stored and the result is 0. A
// mode outside 0 to 3 replaces the strings but keeps the former mode.
int COXTreeItem::SetComboStrings(int column, const CStringArray& strings, int mode)
{
    CStringArray* target = &comboStrings;
    int* targetMode = &editMode;
    if (column != 0) {
        COXTreeSubItem* sub = GetSubItem(column);
        if (!sub) return 0;
        target = &sub->comboStrings;
        targetMode = &sub->editMode;
    }
    if (mode >= 0 && mode <= 3) *targetMode = mode;
    target->RemoveAll();
    for (INT_PTR i = 0; i < strings.GetSize(); ++i) target->Add(strings[i]);
    return static_cast<int>(target->GetSize());
}

const CStringArray* COXTreeItem::GetComboStrings(int column) const
{
    if (column == 0) return &comboStrings;
    const COXTreeSubItem* sub = GetSubItem(column);
    return sub ? &sub->comboStrings : nullptr;
}

int COXTreeItem::GetEditMode(int column) const
{
    if (column == 0) return editMode;
    const COXTreeSubItem* sub = GetSubItem(column);
    return sub ? sub->editMode : 0;
}

UINT COXTreeItem::GetTextFormat(int column) const
{
    if (column == 0) return textFormat;
    const COXTreeSubItem* sub = GetSubItem(column);
    return sub ? sub->textFormat : DT_END_ELLIPSIS;
}

// The item's own expanded flag plays no part, only those of its ancestors. One hidden or collapsed
// ancestor at any height is enough for FALSE.
BOOL COXTreeItem::IsShown() const
{
    if (!IsVisible()) return FALSE;
    for (const COXTreeItem* a = parent; a; a = a->parent)
        if (!a->IsVisible() || !a->expanded) return FALSE;
    return TRUE;
}

BOOL COXTreeItem::HasChildren() const
{
    if (item.cChildren > 0) return TRUE;
    for (const COXTreeItem* c = firstChild; c; c = c->next)
        if (c->IsVisible()) return TRUE;
    return FALSE;
}

BOOL COXTreeItem::HasVisibleNextSibling() const
{
    for (const COXTreeItem* s = next; s; s = s->next)
        if (s->IsVisible()) return TRUE;
    return FALSE;
}

COXTreeItem* COXTreeItem::LastVisibleNextSibling() const
{
    COXTreeItem* last = nullptr;
    for (COXTreeItem* s = next; s; s = s->next)
        if (s->IsVisible()) last = s;
    return last;
}

// The root has depth 0 and its direct children have depth 1.
int COXTreeItem::Depth() const
{
    int depth = 0;
    for (const COXTreeItem* a = parent; a; a = a->parent) ++depth;
    return depth;
}

// Reverse of a parent-first walk, ignoring hidden and collapsed states. For a root holding A (with
// a1, a2) and B, it goes from B to a2, a1, A and the root, then null.
COXTreeItem* COXTreeItem::GetPrevInDisplayOrder() const
{
    if (!previous) return parent;
    COXTreeItem* at = previous;
    while (at->lastChild) at = at->lastChild;
    return at;
}

BOOL COXTreeItem::RemoveColumn(int column)
{
    if (column < 1) return FALSE;
    for (INT_PTR i = 0; i < subItems.GetSize();) {
        COXTreeSubItem* sub = subItems[i];
        if (sub->column == column) {
            delete sub;
            // The next record slides into slot i, so the index stays put. Removing column 2 from
            // records 1, 2 and 4 leaves 1 and 3.
            subItems.RemoveAt(i);
            continue;
        }
        if (sub->column > column) --sub->column;
        ++i;
    }
    return TRUE;
}

// The result is never null, which lets SortChildren read it without a test. It points into the
// item or its record and lasts only as long as that text.
LPCTSTR COXTreeItem::CompareText(int column) const
{
    static const char16_t empty[] = u"";
    if (column == 0) return item.pszText && !IsCallbackText(item.pszText) ? item.pszText : empty;
    const COXTreeSubItem* sub = GetSubItem(column);
    return sub ? static_cast<LPCTSTR>(sub->text) : empty;
}

void COXTreeItem::DeleteChildRows(COXTreeCtrl* control)
{
    // Rows of a subtree are contiguous and follow the item's row; a child
    // without a row has none below it.
    for (COXTreeItem* c = firstChild; c; c = c->next) {
        const int row = control->GetItemIndex(c);
        if (row < 0) continue;
        // Descendant rows lie below the child's row, so removing them leaves row valid: with the
        // child at 5 and its own children at 6 and 7, those two go and then 5.
        c->DeleteChildRows(control);
        // The qualified call removes a list row by number; the control's own DeleteItem takes a
        // handle and deletes the tree item.
        control->CListCtrl::DeleteItem(row);
    }
}

// Returns the row after the last one inserted, so siblings can follow on. Starting at 3, an
// expanded A with one child a1 and then B take rows 3, 4 and 5, and the result is 6. The caller
// makes sure that this item is itself shown.
int COXTreeItem::InsertChildRows(COXTreeCtrl* control, int row)
{
    if (!IsVisible() || !expanded) return row;
    for (COXTreeItem* c = firstChild; c; c = c->next) {
        if (!c->IsVisible()) continue;
        if (control->InsertRow(c, row) < 0) return row;
        row = c->InsertChildRows(control, row + 1);
    }
    return row;
}

void COXTreeItem::UpdateChildRows(COXTreeCtrl* control)
{
    if (expanded) {
        // The root has no row, so its children start at 0. For another item without a row the
        // index -1 gives 0, which the next line takes as nothing to do.
        const int row = parent ? control->GetItemIndex(this) + 1 : 0;
        if (parent && row == 0) return;
        int at = row;
        for (COXTreeItem* c = firstChild; c; c = c->next) {
            if (!c->IsVisible()) continue;
            if (control->InsertRow(c, at) < 0) return;
            at = c->InsertChildRows(control, at + 1);
        }
        return;
    }
    // The children's own expanded flags are left alone, so the next expansion restores the deeper
    // levels as they were.
    for (COXTreeItem* c = firstChild; c; c = c->next) {
        const int row = control->GetItemIndex(c);
        if (row < 0) continue;
        c->DeleteChildRows(control);
        control->CListCtrl::DeleteItem(row);
    }
}

// Asking for the state the item already has returns TRUE without touching rows; an unknown code
// returns FALSE.
BOOL COXTreeItem::SetExpandState(UINT code, COXTreeCtrl* control)
{
    const BOOL wasShown = IsShown();
    switch (code) {
    case TVE_COLLAPSE:
        if (!expanded) return TRUE;
        expanded = FALSE;
        break;
    case TVE_EXPAND:
        if (expanded) return TRUE;
        expanded = TRUE;
        break;
    case TVE_TOGGLE: expanded = !expanded; break;
    case TVE_COLLAPSERESET:
        control->ResetChildren(this);
        expanded = expandedOnce = FALSE;
        item.cChildren = 0;
        return TRUE;
    default: return FALSE;
    }
    if (expanded) expandedOnce = TRUE;
    // Collapsing an item that is not shown changes only its flag, since there are no rows below it
    // to remove.
    if (!wasShown && !expanded) return TRUE;
    if (wasShown || !expanded) {
        UpdateChildRows(control);
        return TRUE;
    }
    // An item that is not shown was expanded: its parent is expanded too,
    // which brings the item's children on screen when the item comes.
    if (parent) parent->SetExpandState(TVE_EXPAND, control);
    return TRUE;
}

BOOL COXTreeItem::CompareWithNext(int column, BOOL ascending) const
{
    if (!next) return FALSE;
    const int c = TreeCollate(CompareText(column), next->CompareText(column));
    // TRUE means that the pair is out of order: "b" before "a" when ascending. Equal texts and the
    // last sibling give FALSE.
    return c * (ascending ? 1 : -1) > 0;
}

// Changes only the links, so the control removes the affected rows before the call and inserts
// them afterwards. With a compare function the column is ignored and the items' lParam values are
// compared.
void COXTreeItem::SortChildren(int column, BOOL onlyOneLevel, BOOL ascending, PFNTVCOMPARE compare, LPARAM lParamSort)
{
    // A stable merge sort of the child list by the order the pairwise test
    // gives: equal children keep their order, as a pass of neighbour swaps
    // would leave them, without the quadratic number of passes.
    std::vector<COXTreeItem*> kids;
    for (COXTreeItem* c = firstChild; c; c = c->next) kids.push_back(c);
    if (kids.size() > 1) {
        const int sign = ascending ? 1 : -1;
        // The widened texts are built once for each child, not again at every comparison.
        std::vector<std::wstring> keys;
        if (!compare) {
            keys.reserve(kids.size());
            for (COXTreeItem* c : kids) {
                std::wstring w;
                for (LPCTSTR p = c->CompareText(column); *p; ++p) w.push_back(static_cast<wchar_t>(*p));
                keys.push_back(std::move(w));
            }
        }
        // Positions are sorted rather than items, so that kids and keys keep matching by index
        // throughout the sort.
        std::vector<size_t> order(kids.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            int c = compare ? compare(kids[a]->item.lParam, kids[b]->item.lParam, lParamSort)
                            : std::wcscoll(keys[a].c_str(), keys[b].c_str());
            // Descending flips the sign: "b" against "a" gives a positive c, negative after the
            // flip, so "b" goes first. Equal texts give 0 and keep their order in both directions.
            return c * sign < 0;
        });
        firstChild = nullptr;
        COXTreeItem* prev = nullptr;
        // Rebuilds both directions of the chain in sorted order; the parent links stay valid
        // because no child changes parent.
        for (size_t i : order) {
            COXTreeItem* c = kids[i];
            c->previous = prev;
            c->next = nullptr;
            if (prev) prev->next = c;
            else firstChild = c;
            prev = c;
        }
        lastChild = prev;
    }
    // This stands outside the size test, so a single child still has its own children sorted.
    if (onlyOneLevel) return;
    for (COXTreeItem* c = firstChild; c; c = c->next)
        if (c->firstChild) c->SortChildren(column, FALSE, ascending, compare, lParamSort);
}
