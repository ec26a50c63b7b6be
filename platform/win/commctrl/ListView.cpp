// The "SysListView32" control: items with subitems in report, list, small
// and large icon views; the messages that add, change, find and sort them,
// and the notifications every state change sends to the parent.
#include "platform/win/commctrl/ListView.h"

#include "platform/win/commctrl/Header.h"
#include "platform/win/commctrl/ListViewState.h"
#include "platform/win/controls/ControlSupport.h"

#include <algorithm>
#include <numeric>

namespace vesk::cc::lv {

// Keeps a list view's rows and columns in one State per window and turns LVM_ messages into
// changes to it. ListViewProc offers a message to HandleInput first and handles what that leaves.
// Selection and focus go through SetState, which asks the parent before a change and reports it
// afterwards. Since focus, mark and hot are plain indices, code that inserts, deletes or sorts
// rows has to correct them. Notifications run the parent's code, which may change the list before
// they return, so an index or reference held across one needs another look.
State* StateOf(HWND hwnd) { return ctl::StateOf<State>(hwnd); }
DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
// The view is a number within the style and not a set of flags: LVS_ICON is 0, LVS_REPORT 1,
// LVS_SMALLICON 2 and LVS_LIST 3. Compare it with ==, since a test with & would take LVS_LIST for
// LVS_REPORT.
DWORD ViewOf(HWND hwnd) { return StyleOf(hwnd) & LVS_TYPEMASK; }
// Signed, so that it compares correctly with indices where -1 stands for no item.
int Count(const State* s) { return static_cast<int>(s->items.size()); }
bool Valid(const State* s, int i) { return i >= 0 && i < Count(s); }

// Sends one NMLISTVIEW to the parent and returns its answer, whose meaning depends on the code:
// nonzero refuses the change for LVN_ITEMCHANGING. The item's lParam is filled in only for a valid
// index, so notifications about the whole list, sent with -1, carry 0.
LRESULT NotifyListView(HWND hwnd, UINT code, int item, int sub, POINT pt, UINT changed, UINT newState, UINT oldState)
{
    NMLISTVIEW nm{};
    nm.iItem = item;
    nm.iSubItem = sub;
    nm.uChanged = changed;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.ptAction = pt;
    if (const State* s = StateOf(hwnd); s && Valid(s, item)) nm.lParam = s->items[static_cast<size_t>(item)].lParam;
    return SendNotify(hwnd, code, &nm.hdr);
}

// Replaces the bits in mask with those of state and leaves the others alone: with old = focused
// and selected (3), state 0 and mask LVIS_SELECTED (2), next is 1. Returns true when nothing had
// to change, and false when the parent refused or the item is gone. The first access does not
// check i, so callers must pass a valid index.
bool SetState(HWND hwnd, State* s, int i, UINT state, UINT mask)
{
    Item& it = s->items[static_cast<size_t>(i)];
    UINT old = it.state;
    UINT next = (old & ~mask) | (state & mask);
    if (next == old) return true;
    if (NotifyListView(hwnd, LVN_ITEMCHANGING, i, 0, {}, LVIF_STATE, next, old)) return false;
    if (!Valid(s, i)) return false; // the parent deleted it meanwhile
    // Looked up by index again, because the parent may have inserted or deleted rows during the
    // notification and left the reference `it` dangling.
    s->items[static_cast<size_t>(i)].state = next;
    if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
        // The item losing the focus hears of it like any other change.
        int was = s->focus;
        // Moved before the old item's notification goes out, so a handler that asks for the focus
        // already gets the new item.
        s->focus = i;
        if (Valid(s, was) && was != i && (s->items[static_cast<size_t>(was)].state & LVIS_FOCUSED)) {
            UINT wasState = s->items[static_cast<size_t>(was)].state;
            // Cleared directly and not through SetState: the parent is told of the loss but has no
            // chance to refuse it, which would leave two items with the focus bit.
            s->items[static_cast<size_t>(was)].state &= ~LVIS_FOCUSED;
            InvalidateItem(hwnd, s, was);
            NotifyListView(hwnd, LVN_ITEMCHANGED, was, 0, {}, LVIF_STATE, wasState & ~LVIS_FOCUSED, wasState);
        }
        // The notification about the old item may also have led the parent to delete rows.
        if (!Valid(s, i)) return false;
    } else if (!(next & LVIS_FOCUSED) && s->focus == i) {
        s->focus = -1;
    }
    if ((StyleOf(hwnd) & LVS_SINGLESEL) && (next & LVIS_SELECTED) && !(old & LVIS_SELECTED)) {
        // Runs after the new item has its bit. The nested calls only take LVIS_SELECTED away, so
        // they never enter this branch themselves.
        for (int j = 0; j < Count(s); ++j)
            if (j != i && (s->items[static_cast<size_t>(j)].state & LVIS_SELECTED)) SetState(hwnd, s, j, 0, LVIS_SELECTED);
    }
    InvalidateItem(hwnd, s, i);
    NotifyListView(hwnd, LVN_ITEMCHANGED, i, 0, {}, LVIF_STATE, next, old);
    return true;
}

// Deselects the others first and then selects and focuses i. With i = -1 nothing is spared, so the
// whole selection is cleared while the focus stays where it was. The count is read anew on each
// pass because the notifications may shrink the list.
void SelectOnly(HWND hwnd, State* s, int i)
{
    for (int j = 0; j < Count(s); ++j)
        if (j != i && (s->items[static_cast<size_t>(j)].state & LVIS_SELECTED)) SetState(hwnd, s, j, 0, LVIS_SELECTED);
    if (Valid(s, i)) SetState(hwnd, s, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Takes the ends in either order and includes both: from 7 to 3 selects items 3 to 7. Without
// keepOthers, selected items outside the range lose their selection. Focus and selection mark are
// left to the caller.
void SelectRange(HWND hwnd, State* s, int from, int to, bool keepOthers)
{
    if (from > to) std::swap(from, to);
    for (int j = 0; j < Count(s); ++j) {
        bool in = j >= from && j <= to;
        if (in) SetState(hwnd, s, j, LVIS_SELECTED, LVIS_SELECTED);
        else if (!keepOthers && (s->items[static_cast<size_t>(j)].state & LVIS_SELECTED)) SetState(hwnd, s, j, 0, LVIS_SELECTED);
    }
}

// Moves the focus without touching the item's selection; an invalid index leaves the focus where
// it is.
void SetFocusItem(HWND hwnd, State* s, int i)
{
    if (Valid(s, i)) SetState(hwnd, s, i, LVIS_FOCUSED, LVIS_FOCUSED);
}

namespace {

int CompareText(const std::u16string& a, const std::u16string& b)
{
    return lstrcmpi(a.c_str(), b.c_str());
}

// LPSTR_TEXTCALLBACK is a marker value and no address of a string, so this test has to come before
// the pointer is read.
bool IsCallback(LPCWSTR p) { return p == LPSTR_TEXTCALLBACK; }

// Copies at most max - 1 characters and always terminates what it writes: "Report" into a buffer
// of 5 becomes "Repo". A null buffer or a max of 0 or less writes nothing.
void CopyOut(const std::u16string& text, LPWSTR buf, int max)
{
    if (!buf || max <= 0) return;
    size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
    std::copy_n(text.data(), n, buf);
    buf[n] = 0;
}

// Inserts a whole row and returns the index it really got, which differs from iItem when that lies
// past the end or the list sorts itself. Subitem texts are not accepted here and are set
// afterwards through SetItem. Returns -1 for a null item, a negative index or a subitem.
int InsertItem(HWND hwnd, State* s, const LVITEM* it)
{
    if (!it || it->iSubItem != 0 || it->iItem < 0) return -1;
    Item item;
    if (it->mask & LVIF_TEXT) {
        if (IsCallback(it->pszText)) item.textCallback = true;
        else if (it->pszText) item.SetLabel(it->pszText);
    }
    if (it->mask & LVIF_IMAGE) item.image = it->iImage;
    if (it->mask & LVIF_PARAM) item.lParam = it->lParam;
    if (it->mask & LVIF_INDENT) item.indent = it->iIndent;
    UINT state = (it->mask & LVIF_STATE) ? (it->state & it->stateMask) : 0;
    // With check boxes on, state image 1 is the unchecked box and 2 the checked one. A row that
    // brings no state image starts unchecked.
    if (s->exStyle & LVS_EX_CHECKBOXES && !(state & LVIS_STATEIMAGEMASK)) state |= INDEXTOSTATEIMAGEMASK(1);
    // Focus and selection are held back and applied through SetState once the row is in the list,
    // so that the previous focus is released and single selection is kept.
    item.state = state & ~(LVIS_FOCUSED | LVIS_SELECTED);
    int at = std::min(it->iItem, Count(s));
    DWORD style = StyleOf(hwnd);
    if ((style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) && !item.textCallback) {
        bool desc = (style & LVS_SORTDESCENDING) != 0;
        // After equal items, so runs keep their insertion order.
        size_t lo = 0, hi = s->items.size();
        // Binary search for the first item that sorts after the new one; it relies on the rows
        // being in order already. Inserting "b" into a, b, b, c probes index 2 (equal, lo = 3),
        // then index 3 ("c" is greater, hi = 3) and ends at 3. A callback item skips this because
        // it has no text of its own to compare.
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            int c = CompareText(item.Label(), s->items[mid].Label());
            if (desc ? c > 0 : c < 0) hi = mid;
            else lo = mid + 1;
        }
        at = static_cast<int>(lo);
    }
    s->items.insert(static_cast<size_t>(at), std::move(item));
    // The item that had the focus has moved down by one. An index of -1 stays as it is, since `at`
    // is never negative.
    if (s->focus >= at) ++s->focus;
    if (s->mark >= at) ++s->mark;
    if (state & (LVIS_FOCUSED | LVIS_SELECTED)) SetState(hwnd, s, at, state, LVIS_FOCUSED | LVIS_SELECTED);
    NotifyListView(hwnd, LVN_INSERTITEM, at);
    // UpdateScroll may change the top position, which moves all rows and needs a full repaint.
    // Otherwise only the rows from the new one on have changed.
    const int top = s->top;
    UpdateScroll(hwnd, s);
    if (s->top != top) InvalidateRect(hwnd, nullptr, TRUE);
    else InvalidateFrom(hwnd, s, at);
    return at;
}

// Applies just the fields named in the mask. For a subitem only the text is taken, and its other
// fields are ignored.
BOOL SetItem(HWND hwnd, State* s, const LVITEM* it)
{
    if (!it || !Valid(s, it->iItem) || it->iSubItem < 0) return FALSE;
    Item& item = s->items[static_cast<size_t>(it->iItem)];
    if (it->iSubItem > 0) {
        if (it->mask & LVIF_TEXT) {
            // Texts are stored under their subitem number, and the vector grows on demand: setting
            // subitem 3 on a row that holds one entry makes it four, with 1 and 2 empty.
            if (item.texts.size() <= static_cast<size_t>(it->iSubItem)) item.texts.resize(static_cast<size_t>(it->iSubItem) + 1);
            item.texts[static_cast<size_t>(it->iSubItem)] =
                it->pszText && !IsCallback(it->pszText) ? std::u16string(it->pszText) : std::u16string();
        }
        InvalidateItem(hwnd, s, it->iItem);
        return TRUE;
    }
    if (it->mask & LVIF_TEXT) {
        item.textCallback = IsCallback(it->pszText);
        item.SetLabel(it->pszText && !item.textCallback ? std::u16string(it->pszText) : std::u16string());
    }
    if (it->mask & LVIF_IMAGE) item.image = it->iImage;
    // Goes through the container and not through `item`, because the rows keep an index over
    // lParam that FindItem searches; a direct write would leave that index stale.
    if (it->mask & LVIF_PARAM) s->items.setParam(static_cast<size_t>(it->iItem), it->lParam);
    if (it->mask & LVIF_INDENT) item.indent = it->iIndent;
    // Comes after the other fields because the notifications may invalidate `item`. If the parent
    // refuses, the result is FALSE although the fields before it are already stored.
    if ((it->mask & LVIF_STATE) && !SetState(hwnd, s, it->iItem, it->state, it->stateMask)) return FALSE;
    InvalidateItem(hwnd, s, it->iItem);
    return TRUE;
}

BOOL GetItem(HWND hwnd, State* s, LVITEM* it)
{
    if (!it || !Valid(s, it->iItem) || it->iSubItem < 0) return FALSE;
    const Item& item = s->items[static_cast<size_t>(it->iItem)];
    if (it->mask & LVIF_TEXT) CopyOut(TextOf(hwnd, s, it->iItem, it->iSubItem), it->pszText, it->cchTextMax);
    if (it->mask & LVIF_IMAGE) it->iImage = ImageOf(hwnd, s, it->iItem);
    if (it->mask & LVIF_PARAM) it->lParam = item.lParam;
    // Bits outside the caller's stateMask read as 0, so a stateMask of 0 returns no state at all.
    if (it->mask & LVIF_STATE) it->state = item.state & it->stateMask;
    if (it->mask & LVIF_INDENT) it->iIndent = item.indent;
    return TRUE;
}

// Ends a label edit on the row without committing it, then tells the parent while the row still
// exists, so that the notification carries the lParam the parent may want to release. The index is
// checked again afterwards because the handler may have shortened the list.
BOOL DeleteItem(HWND hwnd, State* s, int i)
{
    if (!Valid(s, i)) return FALSE;
    if (s->editItem == i) EndEdit(hwnd, s, false);
    NotifyListView(hwnd, LVN_DELETEITEM, i);
    if (!Valid(s, i)) return FALSE;
    s->items.erase(static_cast<size_t>(i));
    // Indices behind the deleted row move up by one, and an index on the row itself becomes -1.
    // Deleting row 2 with the focus on 5, the mark on 2 and the hot item on 0 leaves 4, -1 and 0.
    if (s->focus == i) s->focus = -1;
    else if (s->focus > i) --s->focus;
    if (s->mark == i) s->mark = -1;
    else if (s->mark > i) --s->mark;
    if (s->hot == i) s->hot = -1;
    else if (s->hot > i) --s->hot;
    if (s->top >= Count(s) && s->top > 0) s->top = std::max(0, Count(s) - 1);
    const int top = s->top;
    UpdateScroll(hwnd, s);
    if (s->top != top) InvalidateRect(hwnd, nullptr, TRUE);
    else InvalidateFrom(hwnd, s, i);
    return TRUE;
}

// Clears the list in one go, with one scroll update and one repaint at the end instead of one for
// each row. WM_DESTROY also comes through here.
BOOL DeleteAll(HWND hwnd, State* s)
{
    if (s->editItem >= 0) EndEdit(hwnd, s, false);
    // A parent answering TRUE to LVN_DELETEALLITEMS wants no LVN_DELETEITEM for each one.
    bool each = !NotifyListView(hwnd, LVN_DELETEALLITEMS, -1);
    if (each)
        for (int i = 0; i < Count(s); ++i) NotifyListView(hwnd, LVN_DELETEITEM, i);
    // The rows stay in place until the last LVN_DELETEITEM is sent, so each notification can still
    // carry its item's lParam.
    s->items.clear();
    s->focus = s->mark = s->hot = -1;
    s->top = 0;
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Finds the nearest item after `start` that has all the requested states; `start` itself is never
// returned, and -1 begins at the first item. Without state flags the next item matches whatever
// its state. The result is -1 when nothing matches.
int NextItem(const State* s, HWND hwnd, int start, UINT flags)
{
    UINT need = flags & (LVNI_SELECTED | LVNI_FOCUSED | LVNI_CUT | LVNI_DROPHILITED);
    auto matches = [&](int i) {
        UINT st = s->items[static_cast<size_t>(i)].state;
        if ((need & LVNI_SELECTED) && !(st & LVIS_SELECTED)) return false;
        if ((need & LVNI_FOCUSED) && !(st & LVIS_FOCUSED)) return false;
        if ((need & LVNI_CUT) && !(st & LVIS_CUT)) return false;
        if ((need & LVNI_DROPHILITED) && !(st & LVIS_DROPHILITED)) return false;
        return true;
    };
    if (start < -1 || start >= Count(s)) return -1;
    int step = 1;
    DWORD view = ViewOf(hwnd);
    if (flags & (LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT)) {
        // A direction needs an item to start from, so -1 is not accepted here.
        if (start < 0) return -1;
        if (view == LVS_REPORT) {
            if (flags & (LVNI_TOLEFT | LVNI_TORIGHT)) return -1;
            step = 1;
        } else if (view == LVS_LIST) {
            step = (flags & (LVNI_TOLEFT | LVNI_TORIGHT)) ? PerColumn(hwnd, s) : 1;
        } else {
            // Icon views run in rows, so up and down jump by a whole row. With 4 items in a row,
            // LVNI_BELOW from 6 tries 10, 14 and so on, while LVNI_ABOVE tries 2 and then runs off
            // the start. List view runs in columns and jumps by a column for left and right
            // instead.
            step = (flags & (LVNI_ABOVE | LVNI_BELOW)) ? PerRow(hwnd, s) : 1;
        }
        if (flags & (LVNI_ABOVE | LVNI_TOLEFT)) step = -step;
        for (int i = start + step; i >= 0 && i < Count(s); i += step)
            if (matches(i)) return i;
        return -1;
    }
    for (int i = start + 1; i < Count(s); ++i)
        if (matches(i)) return i;
    return -1;
}

// Searches by lParam or by the main text, starting behind `start`; -1 searches from the first
// item. LVFI_PARAM takes precedence when text flags are given as well. Returns -1 for a null
// request, an empty list or a text search without a string.
int FindItem(HWND hwnd, const State* s, int start, const LVFINDINFO* fi)
{
    if (!fi || start < -1) return -1;
    int n = Count(s);
    if (n == 0) return -1;
    std::u16string want;
    if (fi->flags & (LVFI_STRING | LVFI_PARTIAL | LVFI_SUBSTRING)) {
        if (!fi->psz) return -1;
        // Folded once here, and each item's text is folded the same way, so the comparison ignores
        // case.
        want = ctl::FoldCaseForFind(fi->psz);
    }
    if (fi->flags & LVFI_PARAM) {
        // Through the rows' lParam index, in the order the walk below takes.
        const int from = start + 1;
        if (from < n)
            if (int i = s->items.findParam(fi->lParam, static_cast<size_t>(from)); i >= 0) return i;
        if (!(fi->flags & LVFI_WRAP)) return -1;
        // The wrapped pass covers the rows up to and including `start`.
        const int i = s->items.findParam(fi->lParam, 0);
        return i >= 0 && i <= start ? i : -1;
    }
    auto matches = [&](int i) {
        if (fi->flags & LVFI_PARAM) return s->items[static_cast<size_t>(i)].lParam == fi->lParam;
        std::u16string t = ctl::FoldCaseForFind(TextOf(hwnd, s, i, 0).c_str());
        // Both flags compare only the beginning of the text: "rep" finds "Report" but not
        // "Prepare".
        if (fi->flags & (LVFI_PARTIAL | LVFI_SUBSTRING)) return t.compare(0, want.size(), want) == 0;
        return t == want;
    };
    int from = start + 1;
    if (from >= n && !(fi->flags & LVFI_WRAP)) return -1;
    // With LVFI_WRAP the walk goes past the end and looks at `start` last: 6 items and start 4
    // give 5, 0, 1, 2, 3, 4. Without it the walk stops at the end.
    for (int k = 0; k < n; ++k) {
        int i = from + k;
        if (i >= n) {
            if (!(fi->flags & LVFI_WRAP)) return -1;
            i -= n;
            if (i > start) return -1;
        }
        if (matches(i)) return i;
    }
    return -1;
}

// Sorts through a permutation so that, during the sort, an index handed to
// the comparison still names the item it names in the control.
void Sort(HWND hwnd, State* s, PFNLVCOMPARE cmp, LPARAM data, bool byIndex)
{
    if (!cmp) return;
    // After the sort, order[k] holds the old index of the item that belongs at k: the texts c, a,
    // b in ascending order give {1, 2, 0}.
    std::vector<int> order(s->items.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        // The caller's function gets item indices for LVM_SORTITEMSEX and the items' lParams for
        // LVM_SORTITEMS. Items it calls equal keep their relative order.
        LPARAM x = byIndex ? a : s->items[static_cast<size_t>(a)].lParam;
        LPARAM y = byIndex ? b : s->items[static_cast<size_t>(b)].lParam;
        return cmp(x, y, data) < 0;
    });
    // The comparison is the caller's code. If it changed the number of rows, the permutation no
    // longer fits them and the list keeps its order.
    if (order.size() != s->items.size()) return;
    s->items.reorder(order);
    // The focus travels with its item as a state bit and is found again from that. The mark is
    // only an index, so it cannot follow its item and is dropped.
    s->focus = s->mark = -1;
    for (int i = 0; i < Count(s); ++i)
        if (s->items[static_cast<size_t>(i)].state & LVIS_FOCUSED) s->focus = i;
    (void)hwnd;
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Translates the fields named in an LVCOLUMN's mask into an HDITEM for the header, which uses the
// same column index as `cols`. `msg` is HDM_INSERTITEM for a new column or HDM_SETITEM for a
// change. Fields outside the mask stay unset, so HDM_SETITEM leaves them alone.
void SyncHeaderItem(State* s, int col, const LVCOLUMN* c, UINT msg)
{
    HDITEM hd{};
    if (c->mask & LVCF_WIDTH) {
        hd.mask |= HDI_WIDTH;
        hd.cxy = c->cx;
    }
    if (c->mask & LVCF_TEXT) {
        hd.mask |= HDI_TEXT;
        hd.pszText = c->pszText ? c->pszText : const_cast<LPWSTR>(u"");
    }
    if (c->mask & LVCF_FMT) {
        hd.mask |= HDI_FORMAT;
        // The justification bits have the same values in both structures. HDF_STRING has to be
        // added, or the header would not draw the text.
        hd.fmt = (c->fmt & LVCFMT_JUSTIFYMASK) | HDF_STRING;
    }
    if (c->mask & LVCF_IMAGE) {
        hd.mask |= HDI_IMAGE;
        hd.iImage = c->iImage;
    }
    if (c->mask & LVCF_ORDER) {
        hd.mask |= HDI_ORDER;
        hd.iOrder = c->iOrder;
    }
    SendMessage(s->header, msg, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&hd));
}

// An index past the end appends the column. Items are not touched: a column only names the subitem
// it shows, and without LVCF_SUBITEM that is its own position.
int InsertColumn(HWND hwnd, State* s, int at, const LVCOLUMN* c)
{
    if (!c || at < 0) return -1;
    at = std::min(at, static_cast<int>(s->cols.size()));
    Column col;
    col.subItem = (c->mask & LVCF_SUBITEM) ? c->iSubItem : at;
    if (c->mask & LVCF_FMT) col.fmt = c->fmt;
    if (c->mask & LVCF_WIDTH) col.width = std::max(0, c->cx);
    // The first column is always left-aligned.
    if (at == 0) col.fmt &= ~LVCFMT_JUSTIFYMASK;
    s->cols.insert(s->cols.begin() + at, col);
    // The header gets a copy with width and format always present, so both sides start from the
    // adjusted values: a width of -5 becomes 0 in both.
    LVCOLUMN copy = *c;
    copy.mask |= LVCF_WIDTH | LVCF_FMT;
    copy.cx = col.width;
    copy.fmt = col.fmt;
    SyncHeaderItem(s, at, &copy, HDM_INSERTITEM);
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return at;
}

// Takes the widest text among all rows plus padding, so the cost grows with the number of rows.
// The caller must have checked col.
int AutoWidth(HWND hwnd, State* s, int col, bool useHeader)
{
    int sub = s->cols[static_cast<size_t>(col)].subItem;
    int w = 0;
    int n = Count(s);
    for (int i = 0; i < n; ++i) w = std::max(w, StringWidth(hwnd, s, TextOf(hwnd, s, i, sub)));
    w += 12;
    // The first column also shows the small icon, so its width is added to that of the text.
    if (col == 0 && s->images[LVSIL_SMALL]) {
        int cx = 0, cy = 0;
        ImageList_GetIconSize(s->images[LVSIL_SMALL], &cx, &cy);
        w += cx + 2;
    }
    if (useHeader) {
        WCHAR buf[260];
        HDITEM hd{};
        hd.mask = HDI_TEXT;
        hd.pszText = buf;
        hd.cchTextMax = 260;
        SendMessage(s->header, HDM_GETITEM, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&hd));
        w = std::max(w, StringWidth(hwnd, s, buf) + 16);
        if (col == static_cast<int>(s->cols.size()) - 1) {
            // The last column with USEHEADER fills what is left of the client area.
            RECT rc;
            GetClientRect(hwnd, &rc);
            int left = 0;
            // The widths of all columns before this one: in a client area of 500 with columns of
            // 120 and 150 in front, the last one gets at least 230.
            for (int k = 0; k < col; ++k) left += s->cols[static_cast<size_t>(k)].width;
            w = std::max(w, static_cast<int>(rc.right) - left);
        }
    }
    return w;
}

BOOL SetColumnWidth(HWND hwnd, State* s, int col, int cx)
{
    DWORD view = ViewOf(hwnd);
    // List view has one width for all its columns, so col is ignored and the automatic widths,
    // which are negative, are refused. Of the remaining views only report accepts a width.
    if (view == LVS_LIST) {
        if (cx <= 0) return FALSE;
        s->listWidth = cx;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    if (view != LVS_REPORT || col < 0 || col >= static_cast<int>(s->cols.size())) return FALSE;
    // The two automatic widths are the negative values -1 and -2, so they have to be tested before
    // negative widths are rejected.
    if (cx == LVSCW_AUTOSIZE) cx = AutoWidth(hwnd, s, col, false);
    else if (cx == LVSCW_AUTOSIZE_USEHEADER) cx = AutoWidth(hwnd, s, col, true);
    else if (cx < 0) return FALSE;
    HDITEM hd{};
    hd.mask = HDI_WIDTH;
    hd.cxy = cx;
    s->cols[static_cast<size_t>(col)].width = cx;
    SendMessage(s->header, HDM_SETITEM, static_cast<WPARAM>(col), reinterpret_cast<LPARAM>(&hd));
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// The header's notifications: widths follow it, clicks become LVN_COLUMNCLICK,
// and each goes on to our parent, whose answer counts.
LRESULT HeaderNotify(HWND hwnd, State* s, NMHDR* hdr)
{
    auto* nm = reinterpret_cast<NMHEADER*>(hdr);
    HWND parent = GetParent(hwnd);
    // The parent hears of it first. A nonzero answer keeps the list from following a width change
    // or fitting the column on a double-click.
    LRESULT r = parent ? SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
    // The parent's handler may have destroyed the list view, and `s` with it, so the state is
    // looked up anew before it is used.
    if (!StateOf(hwnd)) return r;
    switch (hdr->code) {
    case HDN_ITEMCLICK:
        // Clicks concern no item, so the item is -1 and the column index travels in iSubItem.
        NotifyListView(hwnd, LVN_COLUMNCLICK, -1, nm->iItem);
        break;
    case HDN_TRACK:
    case HDN_ITEMCHANGED:
        // Other header changes, such as a new text, also arrive as HDN_ITEMCHANGED; only those
        // that carry a width matter here.
        if (!r && nm->pitem && (nm->pitem->mask & HDI_WIDTH) && nm->iItem >= 0 &&
            nm->iItem < static_cast<int>(s->cols.size())) {
            s->cols[static_cast<size_t>(nm->iItem)].width = nm->pitem->cxy;
            UpdateScroll(hwnd, s);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        break;
    case HDN_ENDDRAG:
        InvalidateRect(hwnd, nullptr, TRUE); // the columns show in their new order
        break;
    case HDN_DIVIDERDBLCLICK:
        if (!r && nm->iItem >= 0 && nm->iItem < static_cast<int>(s->cols.size()))
            SetColumnWidth(hwnd, s, nm->iItem, LVSCW_AUTOSIZE);
        break;
    }
    return r;
}

} // namespace

} // namespace vesk::cc::lv

namespace vesk::cc {

using namespace lv;

// Owns the State, created in WM_NCCREATE and freed in WM_NCDESTROY. These two come before the null
// check because the first finds no state yet and the second has to work even if there is none.
// Messages that no case returns from end in DefWindowProc.
LRESULT CALLBACK ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    State* s = StateOf(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new State);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        if (s) {
            // Without LVS_SHAREIMAGELISTS the image lists belong to the control and go with it;
            // with the style they stay the application's.
            if (!(StyleOf(hwnd) & LVS_SHAREIMAGELISTS))
                for (HIMAGELIST& il : s->images)
                    if (il) ImageList_Destroy(il);
            delete s;
        }
        // Cleared so that a later message finds no state and goes to DefWindowProc instead of
        // using freed memory.
        ctl::SetStateOf(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (HandleInput(hwnd, s, msg, wParam, lParam, &result)) return result;
    switch (msg) {
    case WM_CREATE:
        // Without LVS_NOSORTHEADER the column headings are buttons the user clicks to sort.
        s->header = CreateWindowEx(0, WC_HEADER, u"",
                                   WS_CHILD | HDS_HORZ | ((StyleOf(hwnd) & LVS_NOSORTHEADER) ? 0 : HDS_BUTTONS), 0, 0, 0,
                                   0, hwnd, nullptr, nullptr, nullptr);
        LayoutHeader(hwnd, s);
        MeasureRows(hwnd, s);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        // An owner-drawn list asks for its row height again whenever it is
        // moved or sized, which is how an owner changes the height later.
        const LRESULT r = DefWindowProc(hwnd, msg, wParam, lParam);
        const int before = s->measuredH;
        MeasureRows(hwnd, s);
        if (s->measuredH != before) {
            UpdateScroll(hwnd, s);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return r;
    }
    case WM_DESTROY:
        // Done here and not in WM_NCDESTROY because the header child still exists at this point,
        // and the parent gets its notifications to release what it keeps behind the items'
        // lParams.
        DeleteAll(hwnd, s);
        return 0;
    case WM_SIZE:
        LayoutHeader(hwnd, s);
        UpdateScroll(hwnd, s);
        return 0;
    case WM_STYLECHANGED:
        LayoutHeader(hwnd, s);
        // The top position counts rows in report view but columns in list view, so it means
        // nothing after the view changes, and scrolling starts over.
        s->top = 0;
        s->scrollX = 0;
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        SendMessage(s->header, WM_SETFONT, wParam, lParam);
        LayoutHeader(hwnd, s);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT: {
        // A nonzero wParam is a device context supplied by the sender, as with WM_PRINTCLIENT.
        // BeginPaint and EndPaint are only for the window's own update region.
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
    case WM_NOTIFY: {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        if (hdr && hdr->hwndFrom == s->header) return HeaderNotify(hwnd, s, hdr);
        return 0;
    }
    case LVM_GETITEMCOUNT:
        return Count(s);
    case LVM_SETITEMCOUNT: {
        if (!(StyleOf(hwnd) & LVS_OWNERDATA)) {
            // Only a hint for storage elsewhere.
            return TRUE;
        }
        // With LVS_OWNERDATA the owner keeps the data. The rows here are placeholders whose text
        // and image are marked as callbacks, and the list keeps only their state.
        Item blank;
        blank.textCallback = true;
        blank.image = I_IMAGECALLBACK;
        s->items.resize(static_cast<size_t>(wParam), blank);
        // Shrinking from 100 rows to 10 with the focus on 40 leaves no focus, since that row is
        // gone.
        if (s->focus >= Count(s)) s->focus = -1;
        if (s->mark >= Count(s)) s->mark = -1;
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_INSERTITEM:
        return InsertItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_SETITEM:
        return SetItem(hwnd, s, reinterpret_cast<const LVITEM*>(lParam));
    case LVM_GETITEM:
        return GetItem(hwnd, s, reinterpret_cast<LVITEM*>(lParam));
    case LVM_SETITEMTEXT: {
        auto* it = reinterpret_cast<const LVITEM*>(lParam);
        if (!it) return FALSE;
        // This message gives the index in wParam and leaves mask and iItem of the structure
        // undefined, so both are filled in on a copy; the caller's structure stays unchanged.
        LVITEM copy = *it;
        copy.mask = LVIF_TEXT;
        copy.iItem = static_cast<int>(wParam);
        return SetItem(hwnd, s, &copy);
    }
    case LVM_GETITEMTEXT: {
        auto* it = reinterpret_cast<LVITEM*>(lParam);
        int i = static_cast<int>(wParam);
        if (!it || !Valid(s, i) || it->iSubItem < 0) return 0;
        std::u16string t = TextOf(hwnd, s, i, it->iSubItem);
        if (!it->pszText || it->cchTextMax <= 0) return 0;
        CopyOut(t, it->pszText, it->cchTextMax);
        // Returns the number of characters copied without the terminator: a text of 10 in a buffer
        // of 4 gives 3.
        return static_cast<LRESULT>(std::min(t.size(), static_cast<size_t>(it->cchTextMax - 1)));
    }
    case LVM_SETITEMSTATE: {
        auto* it = reinterpret_cast<const LVITEM*>(lParam);
        if (!it) return FALSE;
        int i = static_cast<int>(wParam);
        if (i == -1) {
            bool ok = true;
            // An index of -1 addresses all items. SetState stands to the left of &&, so the
            // remaining items are still changed after one refusal, and the result is then FALSE.
            for (int j = 0; j < Count(s); ++j) ok = SetState(hwnd, s, j, it->state, it->stateMask) && ok;
            return ok;
        }
        if (!Valid(s, i)) return FALSE;
        return SetState(hwnd, s, i, it->state, it->stateMask);
    }
    case LVM_GETITEMSTATE: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i)) return 0;
        return s->items[static_cast<size_t>(i)].state & static_cast<UINT>(lParam);
    }
    case LVM_DELETEITEM:
        return DeleteItem(hwnd, s, static_cast<int>(wParam));
    case LVM_DELETEALLITEMS:
        return DeleteAll(hwnd, s);
    case LVM_GETNEXTITEM:
        return NextItem(s, hwnd, static_cast<int>(static_cast<INT_PTR>(wParam)), static_cast<UINT>(LOWORD(lParam)));
    case LVM_GETSELECTEDCOUNT: {
        LRESULT n = 0;
        for (size_t i = 0; i < s->items.size(); ++i)
            if (s->items[i].state & LVIS_SELECTED) ++n;
        return n;
    }
    case LVM_GETSELECTIONMARK:
        return s->mark;
    case LVM_SETSELECTIONMARK: {
        int old = s->mark;
        // An invalid index clears the mark.
        s->mark = Valid(s, static_cast<int>(lParam)) ? static_cast<int>(lParam) : -1;
        return old;
    }
    case LVM_FINDITEM:
        return FindItem(hwnd, s, static_cast<int>(static_cast<INT_PTR>(wParam)), reinterpret_cast<const LVFINDINFO*>(lParam));
    case LVM_SORTITEMS:
        Sort(hwnd, s, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), false);
        return lParam != 0;
    case LVM_SORTITEMSEX:
        Sort(hwnd, s, reinterpret_cast<PFNLVCOMPARE>(lParam), static_cast<LPARAM>(wParam), true);
        return lParam != 0;
    case LVM_INSERTCOLUMN:
        return InsertColumn(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const LVCOLUMN*>(lParam));
    case LVM_SETCOLUMN: {
        auto* c = reinterpret_cast<const LVCOLUMN*>(lParam);
        int col = static_cast<int>(wParam);
        if (!c || col < 0 || col >= static_cast<int>(s->cols.size())) return FALSE;
        Column& cc = s->cols[static_cast<size_t>(col)];
        if (c->mask & LVCF_FMT) cc.fmt = col == 0 ? (c->fmt & ~LVCFMT_JUSTIFYMASK) : c->fmt;
        if (c->mask & LVCF_WIDTH) cc.width = std::max(0, c->cx);
        if (c->mask & LVCF_SUBITEM) cc.subItem = c->iSubItem;
        SyncHeaderItem(s, col, c, HDM_SETITEM);
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETCOLUMN: {
        auto* c = reinterpret_cast<LVCOLUMN*>(lParam);
        int col = static_cast<int>(wParam);
        if (!c || col < 0 || col >= static_cast<int>(s->cols.size())) return FALSE;
        const Column& cc = s->cols[static_cast<size_t>(col)];
        HDITEM hd{};
        // Order and image are not kept in `cols`; the header holds them and is asked for both each
        // time.
        hd.mask = HDI_ORDER | HDI_IMAGE | ((c->mask & LVCF_TEXT) ? HDI_TEXT : 0);
        hd.pszText = c->pszText;
        hd.cchTextMax = c->cchTextMax;
        SendMessage(s->header, HDM_GETITEM, wParam, reinterpret_cast<LPARAM>(&hd));
        if (c->mask & LVCF_FMT) c->fmt = cc.fmt;
        if (c->mask & LVCF_WIDTH) c->cx = cc.width;
        if (c->mask & LVCF_SUBITEM) c->iSubItem = cc.subItem;
        if (c->mask & LVCF_ORDER) c->iOrder = hd.iOrder;
        if (c->mask & LVCF_IMAGE) c->iImage = hd.iImage;
        return TRUE;
    }
    case LVM_DELETECOLUMN: {
        int col = static_cast<int>(wParam);
        if (col < 0 || col >= static_cast<int>(s->cols.size())) return FALSE;
        // Read before the column is erased, because its texts are found by subitem number and not
        // by column position.
        int sub = s->cols[static_cast<size_t>(col)].subItem;
        s->cols.erase(s->cols.begin() + col);
        SendMessage(s->header, HDM_DELETEITEM, wParam, 0);
        // The subitem's texts go with it and later subitems move down.
        if (sub > 0) {
            // With columns showing subitems 0, 1, 2 and 3, deleting the second removes texts[1]
            // from each row, and subitems 2 and 3 become 1 and 2. Rows whose vector is too short
            // have no text to remove. A column that shows subitem 0 leaves the texts alone.
            for (size_t i = 0; i < s->items.size(); ++i) {
                Item& it = s->items[i];
                if (it.texts.size() > static_cast<size_t>(sub)) it.texts.erase(it.texts.begin() + sub);
            }
            for (Column& c : s->cols)
                if (c.subItem > sub) --c.subItem;
        }
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
        int col = static_cast<int>(wParam);
        if (ViewOf(hwnd) == LVS_LIST) {
            int cw = 0, ch = 0;
            CellSize(hwnd, s, &cw, &ch);
            return cw;
        }
        if (col < 0 || col >= static_cast<int>(s->cols.size())) return 0;
        return s->cols[static_cast<size_t>(col)].width;
    }
    case LVM_SETCOLUMNWIDTH:
        // The cast to short restores the sign, so that 0xFFFF arrives as -1, which is
        // LVSCW_AUTOSIZE.
        return SetColumnWidth(hwnd, s, static_cast<int>(wParam), static_cast<short>(LOWORD(lParam)));
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(s->header);
    case LVM_SETIMAGELIST: {
        int which = static_cast<int>(wParam);
        if (which < 0 || which > 2) return 0;
        // The previous list is handed back and not destroyed, so from here on it is the caller's.
        HIMAGELIST old = s->images[which];
        s->images[which] = reinterpret_cast<HIMAGELIST>(lParam);
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case LVM_GETIMAGELIST: {
        int which = static_cast<int>(wParam);
        if (which < 0 || which > 2) return 0;
        return reinterpret_cast<LRESULT>(s->images[which]);
    }
    case LVM_SETBKCOLOR:
        s->bk = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETBKCOLOR:
        // CLR_DEFAULT is kept as it is and resolved on each query, so the answer follows a change
        // of the system colours.
        return s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk;
    case LVM_SETTEXTCOLOR:
        s->text = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTCOLOR:
        return s->text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s->text;
    case LVM_SETTEXTBKCOLOR:
        s->textBk = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETTEXTBKCOLOR:
        return s->textBk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->textBk;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = s->exStyle;
        // A mask of 0 means all styles. Otherwise only the masked bits change: old 0x21 with mask
        // 0x04 and value 0x04 gives 0x25, while mask 0 would leave just 0x04.
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        s->exStyle = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
        // Rows that have no state image yet get the unchecked box. The bits are written directly,
        // so the parent gets no notification for each row.
        if ((s->exStyle & LVS_EX_CHECKBOXES) && !(old & LVS_EX_CHECKBOXES))
            for (size_t i = 0; i < s->items.size(); ++i)
                if (!(s->items[i].state & LVIS_STATEIMAGEMASK)) s->items[i].state |= INDEXTOSTATEIMAGEMASK(1);
        LONG hs = GetWindowLong(s->header, GWL_STYLE);
        SetWindowLong(s->header, GWL_STYLE, (s->exStyle & LVS_EX_HEADERDRAGDROP) ? (hs | HDS_DRAGDROP) : (hs & ~HDS_DRAGDROP));
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return s->exStyle;
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return FALSE;
        // On entry r->left says which part of the item is wanted; the same rectangle then receives
        // the answer.
        return ItemRect(hwnd, s, static_cast<int>(wParam), r->left, r);
    }
    case LVM_GETSUBITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return FALSE;
        // On entry r->top holds the subitem and r->left the wanted part, so both are read before
        // the rectangle is overwritten.
        return SubItemRect(hwnd, s, static_cast<int>(wParam), r->top, r->left, r);
    }
    case LVM_HITTEST: {
        auto* ht = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!ht) return -1;
        return HitTest(hwnd, s, ht, false);
    }
    case LVM_SUBITEMHITTEST: {
        auto* ht = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!ht) return -1;
        return HitTest(hwnd, s, ht, true);
    }
    case LVM_ENSUREVISIBLE:
        if (!Valid(s, static_cast<int>(wParam))) return FALSE;
        EnsureVisible(hwnd, s, static_cast<int>(wParam));
        return TRUE;
    case LVM_SCROLL: {
        int dx = static_cast<int>(wParam), dy = static_cast<int>(lParam);
        DWORD view = ViewOf(hwnd);
        int rowH = RowHeight(hwnd, s);
        if (view == LVS_REPORT) {
            // Turns pixels into whole rows, rounded away from zero, so that even a small distance
            // scrolls: with rows of 16, a dy of 20 gives 2 and -20 gives -2. The negative case is
            // computed on its own because integer division rounds towards zero.
            int rows = dy >= 0 ? (dy + rowH - 1) / rowH : -((-dy + rowH - 1) / rowH);
            SetTop(hwnd, s, s->top + rows);
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Columns of 800 in a client area of 500 allow 0 to 300. If they all fit, the upper
            // limit is 0 and the view goes back to the left edge.
            s->scrollX = std::clamp(s->scrollX + dx, 0, std::max(0, TotalWidth(s) - static_cast<int>(rc.right)));
            LayoutHeader(hwnd, s);
        } else if (view == LVS_LIST) {
            int cw = 0, ch = 0;
            CellSize(hwnd, s, &cw, &ch);
            // List view scrolls sideways by whole columns and ignores dy; the icon views below go
            // by rows of cells and ignore dx.
            SetTop(hwnd, s, s->top + (dx >= 0 ? (dx + cw - 1) / cw : -((-dx + cw - 1) / cw)));
        } else {
            int cw = 0, ch = 0;
            CellSize(hwnd, s, &cw, &ch);
            SetTop(hwnd, s, s->top + (dy >= 0 ? (dy + ch - 1) / ch : -((-dy + ch - 1) / ch)));
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_GETTOPINDEX: {
        DWORD view = ViewOf(hwnd);
        if (view == LVS_REPORT) return Count(s) ? s->top : 0;
        // The top position counts columns here: 2 with 10 items in a column gives item 20, limited
        // to the last item if there are fewer. Icon views answer 0.
        if (view == LVS_LIST) return Count(s) ? std::min(Count(s) - 1, s->top * PerColumn(hwnd, s)) : 0;
        return 0;
    }
    case LVM_GETCOUNTPERPAGE:
        return CountPerPage(hwnd, s);
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETEDITCONTROL:
        return reinterpret_cast<LRESULT>(s->edit);
    case LVM_EDITLABEL:
        return reinterpret_cast<LRESULT>(BeginEdit(hwnd, s, static_cast<int>(static_cast<INT_PTR>(wParam))));
    case LVM_SETHOTITEM: {
        int old = s->hot;
        int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        s->hot = Valid(s, i) ? i : -1;
        // Both items are repainted, the one that stops being hot and the one that becomes it.
        InvalidateItem(hwnd, s, old);
        InvalidateItem(hwnd, s, s->hot);
        return old;
    }
    case LVM_GETHOTITEM:
        return s->hot;
    case LVM_GETSTRINGWIDTH: {
        auto* text = reinterpret_cast<LPCWSTR>(lParam);
        if (!text) return 0;
        return StringWidth(hwnd, s, text);
    }
    case LVM_CREATEDRAGIMAGE: {
        auto* pt = reinterpret_cast<POINT*>(lParam);
        return reinterpret_cast<LRESULT>(CreateDragImage(hwnd, s, static_cast<int>(wParam), pt));
    }
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace vesk::cc
