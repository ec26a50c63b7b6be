// The "ListBox" class and "ComboLBox", the list of a combo box: single,
// multiple and extended selection, sorting, owner drawing, several columns,
// and type-ahead.
#include "platform/win/controls/ControlSupport.h"

#include "platform/base/wintime.h"
#include "platform/base/wstring.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <vector>

namespace vesk::ctl {
namespace {

// One row. The string is filled only when the list keeps strings; otherwise the value passed by
// the caller goes into the data field. String rows can also carry data, set later through
// LB_SETITEMDATA.
struct Item {
    std::u16string text;
    ULONG_PTR data = 0;
    // Used by multiple and extended selection. A single-selection list ignores this flag and goes
    // by curSel in ListState.
    bool selected = false;
    int height = 0; // owner-draw variable only
};

// Per-window state, allocated in WM_NCCREATE and deleted in WM_NCDESTROY. The indexes refer to
// positions in items, so an insert or delete has to shift them along with the rows.
struct ListState {
    std::vector<Item> items;
    int curSel = -1; // single selection
    int caret = 0;   // focus item
    // Fixed end of a Shift or drag selection. The range runs from here to the item just reached,
    // in either direction.
    int anchor = 0;
    // First visible item. In a multicolumn list SetTop keeps it at a multiple of the rows per
    // column, and the hit test and the scroll position count on that.
    int top = 0;
    int itemHeight = 13;
    int columnWidth = 0;
    int hExtent = 0;
    int xOffset = 0;
    HFONT font = nullptr;
    bool focus = false;
    bool tracking = false;
    bool lastSelectWasOn = true; // multiple selection drag paints like the first toggle
    // Letters typed so far for the prefix search; TypeAhead clears them after a pause of more than
    // a second.
    std::u16string typed;
    DWORD typedTime = 0;
    std::vector<int> tabStops;
    HWND combo = nullptr; // the combo box this list belongs to
    // Scroll bars asked for at creation (the style bits come and go as they show).
    bool vscroll = false;
    bool hscroll = false;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool OwnerDraw(DWORD style) { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// An owner-drawn list stores bare data values unless LBS_HASSTRINGS is set. This decides how
// lParam is read in insert, find, compare and get-text, so those must all ask the same question.
bool HasStrings(DWORD style) { return !OwnerDraw(style) || (style & LBS_HASSTRINGS); }
bool MultiSel(DWORD style) { return (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
// Variable heights are ignored with LBS_MULTICOLUMN, because the column arithmetic needs all rows
// to be equally high.
bool Variable(DWORD style) { return (style & LBS_OWNERDRAWVARIABLE) && !(style & LBS_MULTICOLUMN); }
int Count(const ListState* s) { return static_cast<int>(s->items.size()); }
bool Valid(const ListState* s, int i) { return i >= 0 && i < Count(s); }

// Window that receives the owner messages (measure, draw, compare, delete, key queries). For a
// combo box's list that is the parent of the combo box, not the list's own parent.
HWND OwnerOf(HWND hwnd, const ListState* s) { return s->combo ? GetParent(s->combo) : GetParent(hwnd); }
// Window named as the control in owner messages, so the list of a combo box reports the combo's
// handle and ID.
HWND ItemWindow(HWND hwnd, const ListState* s) { return s->combo ? s->combo : hwnd; }

// Sends a notification code onward. A list inside a combo box hands each code to the combo through
// CBP_LISTNOTIFY, without looking at LBS_NOTIFY.
void Notify(HWND hwnd, ListState* s, WORD code)
{
    if (s->combo) {
        SendMessage(s->combo, CBP_LISTNOTIFY, code, 0);
        return;
    }
    DWORD style = StyleOf(hwnd);
    // Focus changes and the out-of-space notice reach the parent even without LBS_NOTIFY; the
    // other codes need that style.
    bool always = code == LBN_SETFOCUS || code == LBN_KILLFOCUS || code == LBN_ERRSPACE;
    if (always || (style & LBS_NOTIFY)) NotifyParent(hwnd, code);
}

// An index outside the list falls back to the common height, which gives an empty list a usable
// rectangle for item 0.
int ItemHeightOf(HWND hwnd, const ListState* s, int i)
{
    if (Variable(StyleOf(hwnd)) && Valid(s, i)) return s->items[static_cast<size_t>(i)].height;
    return s->itemHeight;
}

// Without a width from LB_SETCOLUMNWIDTH a column takes half the client area: 200 pixels wide
// gives columns of 100. The result is kept at 1 or more here because callers divide by it.
int ColumnWidth(HWND hwnd, const ListState* s)
{
    if (s->columnWidth > 0) return s->columnWidth;
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max<LONG>(1, rc.right / 2);
}

// Counts whole rows only: a client height of 70 with items of 13 gives 5. The minimum of 1 keeps
// the divisions and remainders by this value valid in a very small window.
int RowsPerColumn(HWND hwnd, const ListState* s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(1, static_cast<int>(rc.bottom / std::max(1, s->itemHeight)));
}

// Items that fit from the top item down (the last one may be cut).
int PageSize(HWND hwnd, const ListState* s)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    // A page is whole columns times rows. With 200 pixels, columns of 80 and 5 rows, two columns
    // fit and the page is 10 items.
    if (StyleOf(hwnd) & LBS_MULTICOLUMN) {
        int cols = std::max(1, static_cast<int>(rc.right / ColumnWidth(hwnd, s)));
        return cols * RowsPerColumn(hwnd, s);
    }
    if (!Variable(StyleOf(hwnd))) return std::max(1, static_cast<int>(rc.bottom / std::max(1, s->itemHeight)));
    // With variable heights the page depends on where the list is scrolled. In a client height of
    // 60, heights 20, 30 and 25 from the top item add up to 20, 50 and 75, so two items fit.
    int h = 0, n = 0;
    for (int i = s->top; i < Count(s); ++i) {
        h += ItemHeightOf(hwnd, s, i);
        if (h > rc.bottom) break;
        ++n;
    }
    return std::max(1, n);
}

// Computes an item's rectangle in client coordinates from the scroll position. The item need not
// be visible, so the result can lie above, below or beside the client area.
bool ItemRect(HWND hwnd, const ListState* s, int i, RECT* r)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = StyleOf(hwnd);
    if (style & LBS_MULTICOLUMN) {
        int rows = RowsPerColumn(hwnd, s);
        int cw = ColumnWidth(hwnd, s);
        // Items run down a column before the next one starts. With 5 rows, top 5 and item 12, the
        // column is 2 - 1 = 1 and the row is 2; at width 80 and height 13 that is x 80 to 160 and
        // y 26 to 39.
        int col = (i / rows) - (s->top / rows);
        int row = i % rows;
        *r = RECT{col * cw, row * s->itemHeight, (col + 1) * cw, (row + 1) * s->itemHeight};
        return true;
    }
    int y = 0;
    // Heights differ, so the offset is summed item by item from the top item. Items above the top
    // get a negative offset: with top 3, item 1 lies at minus the heights of items 1 and 2.
    if (Variable(style)) {
        if (i >= s->top)
            for (int k = s->top; k < i; ++k) y += ItemHeightOf(hwnd, s, k);
        else
            for (int k = i; k < s->top; ++k) y -= ItemHeightOf(hwnd, s, k);
    } else {
        y = (i - s->top) * s->itemHeight;
    }
    // A horizontal extent wider than the window widens the row, and the scroll offset then shifts
    // both edges left.
    int width = std::max(static_cast<int>(rc.right), s->hExtent);
    *r = RECT{-s->xOffset, y, width - s->xOffset, y + ItemHeightOf(hwnd, s, i)};
    return true;
}

// The item under a client point; `outside` when the point is beyond the items.
int ItemAt(HWND hwnd, const ListState* s, POINT pt, bool* outside)
{
    *outside = false;
    // Index 0 returned here names no real item, so callers that go on to use it check for an empty
    // list themselves.
    if (s->items.empty()) {
        *outside = true;
        return 0;
    }
    RECT rc;
    GetClientRect(hwnd, &rc);
    DWORD style = StyleOf(hwnd);
    int i;
    if (style & LBS_MULTICOLUMN) {
        int rows = RowsPerColumn(hwnd, s);
        int col = std::max(0, static_cast<int>(pt.x) / ColumnWidth(hwnd, s));
        int row = std::clamp(static_cast<int>(pt.y) / std::max(1, s->itemHeight), 0, rows - 1);
        i = s->top + col * rows + row;
    } else if (Variable(style)) {
        // Walks down until an item's lower edge passes the point. With heights 20 and 30 and y =
        // 25, the first item ends at 20 and is skipped; the second ends at 50 and is the hit.
        int y = 0;
        i = s->top;
        while (i < Count(s) && y + ItemHeightOf(hwnd, s, i) <= pt.y) y += ItemHeightOf(hwnd, s, i++);
        // A point above the window gives the item just before the top one. While dragging, MoveTo
        // or MakeVisible then brings that item into view, which scrolls the list up.
        if (pt.y < 0) i = s->top - 1;
    } else {
        int row = pt.y >= 0 ? static_cast<int>(pt.y) / std::max(1, s->itemHeight) : -1;
        i = s->top + row;
    }
    // Being outside the window does not stop an index from being returned, since a drag past the
    // edge still needs the nearest item to extend to.
    if (pt.x < 0 || pt.x >= rc.right || pt.y < 0 || pt.y >= rc.bottom) *outside = true;
    // Below the last item the index is pulled back to that item and the point is reported as
    // outside.
    if (i >= Count(s)) {
        *outside = true;
        i = Count(s) - 1;
    }
    if (i < 0) {
        *outside = true;
        i = 0;
    }
    return i;
}

// Brings the scroll bars in line with the item count, page size and position. It has to run after
// anything that changes one of these; bars not requested at creation are left alone.
void UpdateScroll(HWND hwnd, ListState* s)
{
    DWORD style = StyleOf(hwnd);
    if (style & LBS_MULTICOLUMN) {
        if (!s->hscroll) return;
        int rows = RowsPerColumn(hwnd, s);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // Rounds up, so a part-filled column counts: 11 items in 5 rows give 15 / 5 = 3 columns.
        // Range, page and position are all in columns here, not items.
        int cols = (Count(s) + rows - 1) / rows;
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, cols - 1),
                      static_cast<UINT>(std::max<LONG>(1, rc.right / ColumnWidth(hwnd, s))), s->top / rows, 0};
        SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
        return;
    }
    if (s->vscroll) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | ((style & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0U), 0,
                      std::max(0, Count(s) - 1), static_cast<UINT>(PageSize(hwnd, s)), s->top, 0};
        SetScrollInfo(hwnd, SB_VERT, &si, TRUE);
    }
    if (s->hscroll) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, s->hExtent - 1), static_cast<UINT>(rc.right),
                      s->xOffset, 0};
        SetScrollInfo(hwnd, SB_HORZ, &si, TRUE);
    }
}

// The single place where a scroll request is limited and applied. It returns without redrawing
// when the position stays the same, so a caller that changed the contents must refresh the scroll
// bars and window itself.
void SetTop(HWND hwnd, ListState* s, int top)
{
    int maxTop = std::max(0, Count(s) - PageSize(hwnd, s));
    if (StyleOf(hwnd) & LBS_MULTICOLUMN) {
        int rows = RowsPerColumn(hwnd, s);
        // The top moves by whole columns: with 5 rows, a request for item 7 becomes 5. For 12
        // items the highest top is 11 / 5 * 5 = 10, the start of the last column.
        top = top / rows * rows;
        maxTop = std::max(0, (Count(s) - 1) / rows * rows);
    }
    top = std::clamp(top, 0, maxTop);
    if (top == s->top) return;
    s->top = top;
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by as little as needed to show the item, and does nothing if it is already within the
// page or the index is not valid.
void MakeVisible(HWND hwnd, ListState* s, int i)
{
    if (!Valid(s, i)) return;
    if (StyleOf(hwnd) & LBS_MULTICOLUMN) {
        int rows = RowsPerColumn(hwnd, s);
        // The item's column becomes the last one shown. With 5 rows, a page of 10 and item 12, the
        // new top is 10 - 10 + 5 = 5, which shows items 5 to 14.
        int page = PageSize(hwnd, s);
        if (i < s->top) SetTop(hwnd, s, i);
        else if (i >= s->top + page) SetTop(hwnd, s, (i / rows) * rows - page + rows);
        return;
    }
    if (i < s->top) SetTop(hwnd, s, i);
    else {
        int page = PageSize(hwnd, s);
        if (i >= s->top + page) {
            if (Variable(StyleOf(hwnd))) {
                RECT rc;
                GetClientRect(hwnd, &rc);
                // Adds heights upward from the wanted item until the next one would no longer fit,
                // then starts the page just below that one, so the wanted item ends up at the
                // bottom.
                int h = 0, t = i;
                while (t >= 0 && h + ItemHeightOf(hwnd, s, t) <= rc.bottom) h += ItemHeightOf(hwnd, s, t--);
                SetTop(hwnd, s, t + 1);
            } else {
                SetTop(hwnd, s, i - page + 1);
            }
        }
    }
}

void InvalidateItem(HWND hwnd, ListState* s, int i)
{
    if (!Valid(s, i)) return;
    RECT r;
    ItemRect(hwnd, s, i, &r);
    InvalidateRect(hwnd, &r, TRUE);
}

// Moves the focus item and repaints both the old and the new one. It does not touch the selection
// or scroll; callers combine it with those steps as needed.
void SetCaret(HWND hwnd, ListState* s, int i)
{
    if (s->caret == i) return;
    InvalidateItem(hwnd, s, s->caret);
    s->caret = i;
    InvalidateItem(hwnd, s, s->caret);
}

// Single selection: selects `i` (-1 for none); true when it changed.
bool SelectSingle(HWND hwnd, ListState* s, int i)
{
    // Returns early even if the caret is elsewhere, which is why MoveTo still calls SetCaret after
    // this.
    if (s->curSel == i) return false;
    InvalidateItem(hwnd, s, s->curSel);
    s->curSel = i;
    // Clearing the selection leaves the caret in place, so the keyboard keeps its position.
    if (i >= 0) s->caret = i;
    InvalidateItem(hwnd, s, i);
    return true;
}

// Changes one selection flag and reports whether it really changed. MoveTo and the drag code use
// that result to send LBN_SELCHANGE only for a real change.
bool SetItemSel(HWND hwnd, ListState* s, int i, bool on)
{
    if (!Valid(s, i) || s->items[static_cast<size_t>(i)].selected == on) return false;
    s->items[static_cast<size_t>(i)].selected = on;
    InvalidateItem(hwnd, s, i);
    return true;
}

// Sets the flag for a to b inclusive, in either order. With clearOthers the rest is deselected:
// from anchor 5 to item 2, items 2 to 5 become selected and all others are cleared. Goes through
// the whole list, but only items that change are repainted.
bool SelectRange(HWND hwnd, ListState* s, int a, int b, bool on, bool clearOthers)
{
    if (a > b) std::swap(a, b);
    bool changed = false;
    for (int i = 0; i < Count(s); ++i) {
        bool inRange = i >= a && i <= b;
        if (inRange) changed |= SetItemSel(hwnd, s, i, on);
        else if (clearOthers) changed |= SetItemSel(hwnd, s, i, false);
    }
    return changed;
}

// Asks the owner for a height through WM_MEASUREITEM. A valid index stores the answer on that
// item; an invalid one such as -1 sets the common height for the whole list.
void MeasureItem(HWND hwnd, ListState* s, int i)
{
    MEASUREITEMSTRUCT mis{};
    HWND item = ItemWindow(hwnd, s);
    mis.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(item));
    mis.itemID = static_cast<UINT>(Valid(s, i) ? i : 0); // fixed height: asked as item 0
    // Offered as the default, so an owner that leaves the field alone keeps the current height.
    mis.itemHeight = static_cast<UINT>(s->itemHeight);
    RECT rc;
    GetClientRect(hwnd, &rc);
    mis.itemWidth = static_cast<UINT>(rc.right);
    if (Valid(s, i)) mis.itemData = s->items[static_cast<size_t>(i)].data;
    if (HWND owner = OwnerOf(hwnd, s)) SendMessage(owner, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // The index is checked again because the owner ran code in between. Heights are limited to
    // 255, the same bound LB_SETITEMHEIGHT uses; the common height is also kept at 1 or more
    // because it is a divisor.
    if (Valid(s, i)) s->items[static_cast<size_t>(i)].height = static_cast<int>(std::min<UINT>(mis.itemHeight, 255));
    else s->itemHeight = static_cast<int>(std::clamp<UINT>(mis.itemHeight, 1, 255));
}

// Tells the owner that an item is going away so it can free what the data value refers to. It must
// be sent while the item is still in the list, since index and data are read from there.
void DeleteNotice(HWND hwnd, ListState* s, int i)
{
    DWORD style = StyleOf(hwnd);
    const Item& it = s->items[static_cast<size_t>(i)];
    // String lists that are not owner-drawn send the message only for items that carry a nonzero
    // data value.
    if (!OwnerDraw(style) && !it.data) return;
    DELETEITEMSTRUCT dis{};
    HWND item = ItemWindow(hwnd, s);
    dis.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(item));
    dis.itemID = static_cast<UINT>(i);
    dis.hwndItem = item;
    dis.itemData = it.data;
    if (HWND owner = OwnerOf(hwnd, s)) SendMessage(owner, WM_DELETEITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Orders a new item, not yet in the list, against an existing one. The result is negative, zero or
// positive. Strings are compared without regard to case; bare data is compared by the owner.
int Compare(HWND hwnd, ListState* s, const Item& a, int indexB)
{
    DWORD style = StyleOf(hwnd);
    const Item& b = s->items[static_cast<size_t>(indexB)];
    if (HasStrings(style)) return lstrcmpi(a.text.c_str(), b.text.c_str());
    COMPAREITEMSTRUCT cis{};
    HWND item = ItemWindow(hwnd, s);
    cis.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
    cis.CtlID = static_cast<UINT>(GetDlgCtrlID(item));
    cis.hwndItem = item;
    // The new item has no position yet, so its index is given as -1 and the owner must go by its
    // data.
    cis.itemID1 = static_cast<UINT>(-1);
    cis.itemData1 = a.data;
    cis.itemID2 = static_cast<UINT>(indexB);
    cis.itemData2 = b.data;
    HWND owner = OwnerOf(hwnd, s);
    // Without an owner all items count as equal, so sorted inserts go to the end.
    return owner ? static_cast<int>(SendMessage(owner, WM_COMPAREITEM, cis.CtlID, reinterpret_cast<LPARAM>(&cis))) : 0;
}

// Adds an item and returns its index, LB_ERR for a bad position or LB_ERRSPACE when memory runs
// out. The item is built first and the list is touched only once the position is settled.
LRESULT Insert(HWND hwnd, ListState* s, int index, LPARAM lParam, bool sorted)
{
    DWORD style = StyleOf(hwnd);
    Item it;
    if (HasStrings(style)) {
        auto* t = reinterpret_cast<LPCWSTR>(lParam);
        if (t) it.text = t;
    } else {
        it.data = static_cast<ULONG_PTR>(lParam);
    }
    if (sorted) {
        // After equal items, so equal strings keep the order they came in.
        int lo = 0, hi = Count(s);
        // Binary search for the first item greater than the new one. Adding "b" to a, b, b, c: the
        // middle is 2 and equal, so lo becomes 3; then "c" is greater, so hi becomes 3 and the new
        // item goes in at 3.
        while (lo < hi) {
            int mid = (lo + hi) / 2;
            if (Compare(hwnd, s, it, mid) >= 0) lo = mid + 1;
            else hi = mid;
        }
        index = lo;
    } else if (index == -1) {
        index = Count(s);
    } else if (index < -1 || index > Count(s)) {
        return LB_ERR;
    }
    try {
        s->items.insert(s->items.begin() + index, std::move(it));
    } catch (const std::bad_alloc&) {
        Notify(hwnd, s, LBN_ERRSPACE);
        return LB_ERRSPACE;
    }
    // Items from the insert position on have moved down by one, so the stored indexes follow them.
    // The count is already the new one: for the first item of an empty list, caret and anchor stay
    // at 0.
    if (s->curSel >= index) ++s->curSel;
    if (s->caret >= index && Count(s) > 1) ++s->caret;
    if (s->anchor >= index && Count(s) > 1) ++s->anchor;
    if (Variable(style)) {
        // The item needs a height before the owner is asked, because the owner may query the list
        // while it handles the message.
        s->items[static_cast<size_t>(index)].height = s->itemHeight;
        MeasureItem(hwnd, s, index);
    }
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return index;
}

// Removes one item, repairs the stored indexes and returns the number of items left.
LRESULT Delete(HWND hwnd, ListState* s, int i)
{
    if (!Valid(s, i)) return LB_ERR;
    DeleteNotice(hwnd, s, i);
    s->items.erase(s->items.begin() + i);
    // Deleting the selected item leaves nothing selected; the selection does not pass to a
    // neighbour.
    if (s->curSel == i) s->curSel = -1;
    else if (s->curSel > i) --s->curSel;
    // The caret keeps its item if that lies further down. If the caret's own item goes, the next
    // one takes its place, or the previous one at the end: with 5 items and the caret on 4,
    // deleting item 4 moves it to 3.
    if (s->caret > i || (s->caret == i && s->caret >= Count(s))) s->caret = std::max(0, s->caret - 1);
    if (s->anchor > i || (s->anchor == i && s->anchor >= Count(s))) s->anchor = std::max(0, s->anchor - 1);
    if (s->top >= Count(s)) s->top = std::max(0, Count(s) - 1);
    SetTop(hwnd, s, s->top);
    // SetTop returns early when the top is unchanged, yet the item count has changed, so the
    // scroll bars are refreshed here in any case.
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
    return Count(s);
}

void Reset(HWND hwnd, ListState* s)
{
    // Notices go out from last to first while the items are all still present; only then is the
    // list cleared.
    for (int i = Count(s) - 1; i >= 0; --i) DeleteNotice(hwnd, s, i);
    s->items.clear();
    s->curSel = -1;
    s->caret = s->anchor = s->top = 0;
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Searches from the item after start, wraps round and looks at start itself last. Strings match
// without regard to case, in full or by prefix; a list without strings compares the raw value with
// each item's data.
LRESULT Find(HWND hwnd, ListState* s, int start, LPCWSTR text, bool exact, LPARAM raw)
{
    int n = Count(s);
    if (n == 0) return LB_ERR;
    DWORD style = StyleOf(hwnd);
    bool strings = HasStrings(style);
    if (strings && !text) return LB_ERR;
    std::u16string key = strings ? FoldCaseForFind(text) : std::u16string();
    // An index out of range counts as -1, which starts the search at item 0.
    if (start < -1 || start >= n) start = -1;
    for (int k = 1; k <= n; ++k) {
        // With 5 items and start 3 the order is 4, 0, 1, 2, 3, so each item is looked at once.
        int i = (start + k) % n;
        const Item& it = s->items[static_cast<size_t>(i)];
        if (!strings) {
            if (it.data == static_cast<ULONG_PTR>(raw)) return i;
            continue;
        }
        std::u16string t = FoldCaseForFind(it.text.c_str());
        if (exact ? t == key : t.compare(0, key.size(), key) == 0) return i;
    }
    return LB_ERR;
}

// Draws one item into its rectangle, or hands it to the owner. The font and background brush come
// ready from Paint, which sets them once for the whole pass.
void DrawItem(HWND hwnd, ListState* s, HDC dc, int i, const RECT& r, HBRUSH bg, COLORREF textColor)
{
    DWORD style = StyleOf(hwnd);
    const Item& it = s->items[static_cast<size_t>(i)];
    // The two selection models are separate: flags for multiple and extended, one index for
    // single.
    bool sel = MultiSel(style) ? it.selected : i == s->curSel;
    bool focusItem = s->focus && i == s->caret;
    if (OwnerDraw(style)) {
        DRAWITEMSTRUCT dis{};
        HWND item = ItemWindow(hwnd, s);
        dis.CtlType = s->combo ? ODT_COMBOBOX : ODT_LISTBOX;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(item));
        dis.itemID = static_cast<UINT>(i);
        // Each repaint asks for the whole item; the owner is not sent separate select or focus
        // actions and must take both from itemState.
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (sel ? ODS_SELECTED : 0) | (focusItem ? ODS_FOCUS : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
        // A combo box's list draws in the combo's name: the owner finds the
        // control by this handle.
        dis.hwndItem = item;
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = it.data;
        if (HWND owner = OwnerOf(hwnd, s)) SendMessage(owner, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    RECT rr = r;
    FillRect(dc, &rr, sel ? GetSysColorBrush(COLOR_HIGHLIGHT) : bg);
    SetTextColor(dc, sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    SetBkMode(dc, TRANSPARENT);
    RECT tr = rr;
    tr.left += 2;
    if (style & LBS_USETABSTOPS) {
        int tabs = static_cast<int>(s->tabStops.size());
        TabbedTextOut(dc, tr.left, tr.top, it.text.c_str(), static_cast<int>(it.text.size()), tabs,
                      tabs ? s->tabStops.data() : nullptr, tr.left);
    } else {
        DrawText(dc, it.text.c_str(), static_cast<int>(it.text.size()), &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    }
    // The focus frame goes on last, since the fill and text would cover it.
    if (focusItem) DrawFocusRect(dc, &rr);
}

// Draws the items from the top one on. WM_PAINT and WM_PRINTCLIENT both use it, so it works only
// with the device context it is given.
void Paint(HWND hwnd, ListState* s, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLORLISTBOX, s->combo ? GetParent(s->combo) : nullptr);
    // Read after ControlColor, because the parent may set its text colour in this device context
    // while answering the colour message.
    COLORREF textColor = IsWindowEnabled(hwnd) ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    // An owner-drawn list leaves the space outside its items to the
    // background erase, which a subclass may paint as it likes.
    if (!OwnerDraw(StyleOf(hwnd))) FillRect(dc, &rc, bg);
    HGDIOBJ oldFont = SelectObject(dc, PaintFont(s->font));
    for (int i = s->top; i < Count(s); ++i) {
        RECT r;
        ItemRect(hwnd, s, i, &r);
        // In a single column the first item below the window ends the loop. With several columns
        // the next item may start a new column at the top, so only passing the right edge ends it.
        if (r.left >= rc.right || r.top >= rc.bottom) {
            if (!(StyleOf(hwnd) & LBS_MULTICOLUMN) || r.left >= rc.right) break;
            continue;
        }
        DrawItem(hwnd, s, dc, i, r, bg, textColor);
    }
    // An empty list with the focus still shows where it is.
    if (s->items.empty() && s->focus && !OwnerDraw(StyleOf(hwnd))) {
        RECT r{0, 0, rc.right, s->itemHeight};
        DrawFocusRect(dc, &r);
    }
    SelectObject(dc, oldFont);
}

// Moves the caret as the keyboard or mouse asks, selecting as the style says.
void MoveTo(HWND hwnd, ListState* s, int i, bool shift, bool ctrl, bool fromMouse)
{
    // The clamp below needs at least one item, as its upper bound would otherwise be -1.
    if (s->items.empty()) return;
    i = std::clamp(i, 0, Count(s) - 1);
    DWORD style = StyleOf(hwnd);
    bool changed = false;
    if (style & LBS_NOSEL) {
        SetCaret(hwnd, s, i);
    } else if (style & LBS_EXTENDEDSEL) {
        // Shift selects from the anchor to the new item and leaves the anchor in place, so a later
        // Shift move measures from the same point. Ctrl held as well keeps the items outside the
        // range.
        if (shift) changed = SelectRange(hwnd, s, s->anchor, i, true, !ctrl);
        else if (ctrl && fromMouse) {
            s->anchor = i;
            changed = SetItemSel(hwnd, s, i, !s->items[static_cast<size_t>(i)].selected);
        } else if (!ctrl) {
            s->anchor = i;
            changed = SelectRange(hwnd, s, i, i, true, true);
        }
        SetCaret(hwnd, s, i);
    } else if (style & LBS_MULTIPLESEL) {
        // With LBS_MULTIPLESEL a click toggles its item, while the keyboard moves just the caret
        // and toggles with the space key.
        if (fromMouse) {
            changed = SetItemSel(hwnd, s, i, !s->items[static_cast<size_t>(i)].selected);
            s->lastSelectWasOn = s->items[static_cast<size_t>(i)].selected;
            s->anchor = i;
        }
        SetCaret(hwnd, s, i);
    } else {
        changed = SelectSingle(hwnd, s, i);
        SetCaret(hwnd, s, i);
    }
    MakeVisible(hwnd, s, i);
    // Sent last, when selection, caret and scroll position already agree, since the receiver may
    // query the list at once.
    if (changed) Notify(hwnd, s, LBN_SELCHANGE);
}

// Collects typed letters into a prefix and moves to the next item that matches it.
void TypeAhead(HWND hwnd, ListState* s, char16_t c)
{
    DWORD now = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps round to zero.
    if (now - s->typedTime > 1000) s->typed.clear();
    s->typedTime = now;
    s->typed.push_back(c);
    if (!HasStrings(StyleOf(hwnd))) return;
    // A first letter looks from the next item on, further letters refine the current one.
    int from = s->typed.size() == 1 ? s->caret : s->caret - 1;
    // Find starts after the index it is given, so caret - 1 makes it try the caret item first.
    // With the caret on 4 the start is 3 and item 4 is checked first.
    LRESULT i = Find(hwnd, s, from, s->typed.c_str(), false, 0);
    // When the longer prefix finds nothing, the last letter starts a new search. Typing "a" twice
    // in a list without an "aa" entry thus steps from one "a" item to the next.
    if (i == LB_ERR && s->typed.size() > 1) {
        s->typed.assign(1, c);
        i = Find(hwnd, s, s->caret, s->typed.c_str(), false, 0);
    }
    if (i != LB_ERR) MoveTo(hwnd, s, static_cast<int>(i), false, false, false);
}

// Turns a key press into a target index and leaves selecting and scrolling to MoveTo.
void Key(HWND hwnd, ListState* s, WPARAM vk)
{
    DWORD style = StyleOf(hwnd);
    bool shift = KeyIsDown(VK_SHIFT), ctrl = KeyIsDown(VK_CONTROL);
    // The owner sees the key first: -2 means it has dealt with it, 0 or more is an item to move
    // to, and -1 asks for the normal handling below.
    if (style & LBS_WANTKEYBOARDINPUT) {
        HWND owner = OwnerOf(hwnd, s);
        LRESULT r = owner ? SendMessage(owner, WM_VKEYTOITEM, MAKEWPARAM(vk, s->caret), reinterpret_cast<LPARAM>(hwnd)) : -1;
        if (r == -2) return;
        if (r >= 0) {
            MoveTo(hwnd, s, static_cast<int>(r), false, false, false);
            return;
        }
    }
    int page = PageSize(hwnd, s);
    int rows = (style & LBS_MULTICOLUMN) ? RowsPerColumn(hwnd, s) : 1;
    int cur = (!MultiSel(style) && s->curSel >= 0) ? s->curSel : s->caret;
    int to;
    switch (vk) {
    case VK_UP: to = cur - 1; break;
    // With nothing selected in a single-selection list, Down picks the first item rather than the
    // one after the caret.
    case VK_DOWN: to = (!MultiSel(style) && s->curSel < 0) ? 0 : cur + 1; break;
    case VK_LEFT: to = (style & LBS_MULTICOLUMN) ? cur - rows : cur - 1; break;
    case VK_RIGHT: to = (style & LBS_MULTICOLUMN) ? cur + rows : cur + 1; break;
    // A page step is one less than the page, so one item stays in view: from item 20 with a page
    // of 7 it goes to 14. The minimum of 1 keeps the key working when a single item fits.
    case VK_PRIOR: to = cur - std::max(1, page - 1); break;
    case VK_NEXT: to = cur + std::max(1, page - 1); break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(s) - 1; break;
    case VK_SPACE:
        if (style & LBS_MULTIPLESEL) {
            if (Valid(s, s->caret) && SetItemSel(hwnd, s, s->caret, !s->items[static_cast<size_t>(s->caret)].selected))
                Notify(hwnd, s, LBN_SELCHANGE);
        } else if ((style & LBS_EXTENDEDSEL) && ctrl && Valid(s, s->caret)) {
            s->anchor = s->caret;
            if (SetItemSel(hwnd, s, s->caret, !s->items[static_cast<size_t>(s->caret)].selected)) Notify(hwnd, s, LBN_SELCHANGE);
        }
        return;
    default: return;
    }
    if (s->items.empty()) return;
    MoveTo(hwnd, s, std::clamp(to, 0, Count(s) - 1), shift && (style & LBS_EXTENDEDSEL), ctrl, false);
}

// Shrinks the window so that no item is cut off at the bottom. A client height of 100 with items
// of 13 leaves 9 over, so the window loses 9 pixels and shows 7 whole items.
void IntegralHeight(HWND hwnd, ListState* s)
{
    DWORD style = StyleOf(hwnd);
    if ((style & LBS_NOINTEGRALHEIGHT) || Variable(style) || s->combo) return;
    RECT rc, wr;
    GetClientRect(hwnd, &rc);
    int extra = rc.bottom % std::max(1, s->itemHeight);
    // A window lower than one item is left as it is, since the remainder would be its full height.
    if (extra == 0 || rc.bottom < s->itemHeight) return;
    GetWindowRect(hwnd, &wr);
    SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, wr.bottom - wr.top - extra,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace

// Case folding for the prefix searches of lists and combo boxes.
std::u16string FoldCaseForFind(LPCWSTR text)
{
    // A null pointer is treated as an empty string. The conversion is done in place, one character
    // for one, so the length stays the same.
    std::u16string t = text ? text : u"";
    if (!t.empty()) CharLowerBuff(t.data(), static_cast<DWORD>(t.size()));
    return t;
}

// Window procedure of the list. It reads the style anew for each message and passes the work to
// the helpers above, which take the window and its state as arguments.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = StateOf<ListState>(hwnd);
    // Messages can arrive before the state exists and after it is deleted; those go to the default
    // handling.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    DWORD style = StyleOf(hwnd);
    switch (msg) {
    case WM_NCCREATE:
        s = new ListState;
        SetStateOf(hwnd, s);
        s->itemHeight = FontHeight(nullptr);
        s->vscroll = (reinterpret_cast<CREATESTRUCT*>(lParam)->style & WS_VSCROLL) != 0;
        s->hscroll = (reinterpret_cast<CREATESTRUCT*>(lParam)->style & WS_HSCROLL) != 0;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_CREATE:
        // A combo box's list is measured once it knows its combo box.
        if ((style & LBS_OWNERDRAWFIXED) && !(style & LBS_COMBOBOX)) MeasureItem(hwnd, s, -1);
        IntegralHeight(hwnd, s);
        UpdateScroll(hwnd, s);
        return 0;
    case WM_NCDESTROY:
        // The remaining items are announced to the owner while the state still exists. The pointer
        // is then cleared before the delete, so a late message finds no state.
        for (int i = Count(s) - 1; i >= 0; --i) DeleteNotice(hwnd, s, i);
        SetStateOf(hwnd, nullptr);
        delete s;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    // Sent by the combo box to link itself with its list. Fixed owner-draw height is measured only
    // now, because before this the list would ask the wrong owner.
    case LBP_SETCOMBO:
        s->combo = reinterpret_cast<HWND>(wParam);
        if (style & LBS_OWNERDRAWFIXED) MeasureItem(hwnd, s, -1);
        return 0;
    // Keeps a dialog from using arrow keys and typed characters for its own navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // A new size changes the page and the rows per column, so the current top is passed through
    // SetTop again to be limited and lined up with a column.
    case WM_SIZE: UpdateScroll(hwnd, s); SetTop(hwnd, s, s->top); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: {
        RECT rc;
        GetClientRect(hwnd, &rc);
        HDC dc = reinterpret_cast<HDC>(wParam);
        HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLORLISTBOX, s->combo ? GetParent(s->combo) : nullptr);
        FillRect(dc, &rc, bg ? bg : GetSysColorBrush(COLOR_WINDOW));
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(hwnd, s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT: Paint(hwnd, s, reinterpret_cast<HDC>(wParam)); return 0;
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // An owner-drawn list keeps the height its owner gave.
        if (!OwnerDraw(style)) s->itemHeight = FontHeight(s->font);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        UpdateScroll(hwnd, s);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
        s->focus = true;
        InvalidateItem(hwnd, s, s->caret);
        // An empty list has no item to repaint, yet Paint shows a focus frame in it, so the whole
        // window is redrawn.
        if (s->items.empty()) InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, s, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s->focus = false;
        InvalidateItem(hwnd, s, s->caret);
        if (s->items.empty()) InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, s, LBN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN: {
        // A list in a combo box does not take the focus.
        if (!s->combo && GetFocus() != hwnd) SetFocus(hwnd);
        bool outside = false;
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int i = ItemAt(hwnd, s, pt, &outside);
        if (s->combo) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            // While the mouse is captured, presses outside the list arrive here too. The combo is
            // told with FALSE and the selection stays as it was.
            if (!PtInRect(&rc, pt)) {
                SendMessage(s->combo, CBP_LISTCLICK, FALSE, 0);
                return 0;
            }
        }
        if (s->items.empty()) return 0;
        (void)outside;
        // Capture keeps the drag going beyond the window's edge, until the button is released or
        // WM_CAPTURECHANGED ends it.
        SetCapture(hwnd);
        s->tracking = true;
        MoveTo(hwnd, s, i, (wParam & MK_SHIFT) != 0, (wParam & MK_CONTROL) != 0, true);
        return 0;
    }
    case WM_MOUSEMOVE: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s->combo && !s->tracking && !(style & WS_CHILD)) {
            // The drop-down list follows the pointer without a button held.
            RECT rc;
            GetClientRect(hwnd, &rc);
            if (PtInRect(&rc, pt)) {
                bool outside = false;
                int i = ItemAt(hwnd, s, pt, &outside);
                // Following the pointer changes the highlight without sending LBN_SELCHANGE; the
                // combo hears of a choice when the button is released.
                if (!outside && SelectSingle(hwnd, s, i)) SetCaret(hwnd, s, i);
            }
            return 0;
        }
        if (!s->tracking || GetCapture() != hwnd || s->items.empty()) return 0;
        bool outside = false;
        int i = ItemAt(hwnd, s, pt, &outside);
        if (style & LBS_MULTIPLESEL) return 0;
        if (style & LBS_EXTENDEDSEL) {
            // The range is rebuilt from the anchor on each move, so dragging back deselects the
            // items left behind, unless Ctrl is held.
            if (SelectRange(hwnd, s, s->anchor, i, true, !(wParam & MK_CONTROL))) Notify(hwnd, s, LBN_SELCHANGE);
            SetCaret(hwnd, s, i);
        } else {
            MoveTo(hwnd, s, i, false, false, false);
        }
        MakeVisible(hwnd, s, i);
        return 0;
    }
    case WM_LBUTTONUP: {
        if (s->combo) {
            POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            RECT rc;
            GetClientRect(hwnd, &rc);
            // Remembered first, because ReleaseCapture sends WM_CAPTURECHANGED, which clears the
            // tracking flag.
            bool wasTracking = s->tracking;
            s->tracking = false;
            if (GetCapture() == hwnd) ReleaseCapture();
            // A choice counts only if the button was pressed in the list and released inside it;
            // TRUE tells the combo so.
            if (wasTracking && PtInRect(&rc, pt)) SendMessage(s->combo, CBP_LISTCLICK, TRUE, 0);
            return 0;
        }
        if (!s->tracking) return 0;
        s->tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
    }
    case WM_CAPTURECHANGED: s->tracking = false; return 0;
    case WM_MOUSEACTIVATE:
        // Clicking the list must not take activation away from the window that holds the combo
        // box.
        if (s->combo) return MA_NOACTIVATE;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        Notify(hwnd, s, LBN_DBLCLK);
        return 0;
    case WM_MOUSEWHEEL:
        // One wheel notch moves three items: a delta of 120 gives top - 3, and SetTop limits the
        // result.
        SetTop(hwnd, s, s->top - GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        bool cols = (style & LBS_MULTICOLUMN) != 0;
        if (msg == WM_HSCROLL && !cols) {
            RECT rc;
            GetClientRect(hwnd, &rc);
            int x = s->xOffset;
            switch (LOWORD(wParam)) {
            case SB_LINELEFT: x -= s->itemHeight; break;
            case SB_LINERIGHT: x += s->itemHeight; break;
            case SB_PAGELEFT: x -= rc.right; break;
            case SB_PAGERIGHT: x += rc.right; break;
            case SB_THUMBTRACK:
            case SB_THUMBPOSITION: x = HIWORD(wParam); break;
            default: break;
            }
            // The offset stops where the right edge of the extent meets the right edge of the
            // window. An extent of 300 in a window of 200 allows 0 to 100; a smaller extent allows
            // only 0.
            x = std::clamp(x, 0, std::max(0, s->hExtent - static_cast<int>(rc.right)));
            if (x != s->xOffset) {
                s->xOffset = x;
                UpdateScroll(hwnd, s);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
            return 0;
        }
        // Scroll positions are counted in columns for a multicolumn list and in items otherwise,
        // so steps and thumb positions are scaled by this unit.
        int unit = cols ? RowsPerColumn(hwnd, s) : 1;
        int page = PageSize(hwnd, s);
        int top = s->top;
        switch (LOWORD(wParam)) {
        case SB_LINEUP: top -= unit; break;
        case SB_LINEDOWN: top += unit; break;
        case SB_PAGEUP: top -= std::max(unit, page - (cols ? 0 : 1)); break;
        case SB_PAGEDOWN: top += std::max(unit, page - (cols ? 0 : 1)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: top = HIWORD(wParam) * unit; break;
        case SB_TOP: top = 0; break;
        // Deliberately past the end; SetTop brings it back to the last valid top.
        case SB_BOTTOM: top = Count(s); break;
        default: break;
        }
        SetTop(hwnd, s, top);
        return 0;
    }
    case WM_KEYDOWN: Key(hwnd, s, wParam); return 0;
    case WM_CHAR: {
        char16_t c = static_cast<char16_t>(wParam);
        if (style & LBS_WANTKEYBOARDINPUT) {
            HWND owner = OwnerOf(hwnd, s);
            // Same answers as for WM_VKEYTOITEM: -2 is dealt with, 0 or more is an item, -1 goes
            // on to the prefix search.
            LRESULT r = owner ? SendMessage(owner, WM_CHARTOITEM, MAKEWPARAM(c, s->caret), reinterpret_cast<LPARAM>(hwnd)) : -1;
            if (r == -2) return 0;
            if (r >= 0) {
                MoveTo(hwnd, s, static_cast<int>(r), false, false, false);
                return 0;
            }
        }
        // Control characters and DEL are not search text. Space is left out in multiple and
        // extended lists, where the key toggles an item instead.
        if (c >= 0x20 && c != 0x7F && !(c == u' ' && MultiSel(style))) TypeAhead(hwnd, s, c);
        return 0;
    }

    // --- Contents
    case LB_ADDSTRING: return Insert(hwnd, s, -1, lParam, (style & LBS_SORT) != 0);
    // Goes in at the given index even in a list with LBS_SORT, so mixing it with LB_ADDSTRING can
    // leave the order unsorted, which the binary search relies on.
    case LB_INSERTSTRING: return Insert(hwnd, s, static_cast<int>(wParam), lParam, false);
    case LB_DELETESTRING: return Delete(hwnd, s, static_cast<int>(wParam));
    case LB_RESETCONTENT: Reset(hwnd, s); return 0;
    case LB_GETCOUNT: return Count(s);
    case LB_INITSTORAGE: {
        try {
            // Reserves room beyond the present items, so wParam counts additional ones.
            s->items.reserve(s->items.size() + wParam);
        } catch (const std::exception&) {
            return LB_ERRSPACE;
        }
        return static_cast<LRESULT>(s->items.capacity());
    }
    case LB_GETTEXT: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i) || !lParam) return LB_ERR;
        const Item& it = s->items[static_cast<size_t>(i)];
        if (!HasStrings(style)) {
            *reinterpret_cast<ULONG_PTR*>(lParam) = it.data;
            return sizeof(ULONG_PTR);
        }
        // The caller must provide room for the text and its terminator, as no size is passed;
        // LB_GETTEXTLEN gives the length without the terminator.
        auto* buf = reinterpret_cast<LPWSTR>(lParam);
        std::copy(it.text.begin(), it.text.end(), buf);
        buf[it.text.size()] = 0;
        return static_cast<LRESULT>(it.text.size());
    }
    case LB_GETTEXTLEN: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i)) return LB_ERR;
        return HasStrings(style) ? static_cast<LRESULT>(s->items[static_cast<size_t>(i)].text.size()) : sizeof(ULONG_PTR);
    }
    case LB_GETITEMDATA: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i)) return LB_ERR;
        return static_cast<LRESULT>(s->items[static_cast<size_t>(i)].data);
    }
    case LB_SETITEMDATA: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i)) return LB_ERR;
        s->items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lParam);
        return TRUE;
    }
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
        // lParam is passed twice, as a string and as a raw value; Find uses the one that suits the
        // kind of list.
        return Find(hwnd, s, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), msg == LB_FINDSTRINGEXACT, lParam);
    case LB_SELECTSTRING: {
        LRESULT i = Find(hwnd, s, static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false, lParam);
        if (i == LB_ERR) return LB_ERR;
        if (MultiSel(style)) {
            SetCaret(hwnd, s, static_cast<int>(i));
            MakeVisible(hwnd, s, static_cast<int>(i));
        } else {
            SelectSingle(hwnd, s, static_cast<int>(i));
            MakeVisible(hwnd, s, static_cast<int>(i));
        }
        return i;
    }
    case LB_DIR:
    case LB_ADDFILE: return LB_ERR;
    case LB_SETCOUNT: return LB_ERR;

    // --- Selection
    case LB_GETCURSEL:
        // With multiple selection there is no single current item, so the caret is returned,
        // selected or not.
        if (MultiSel(style)) return s->items.empty() ? LB_ERR : s->caret;
        return s->curSel >= 0 ? s->curSel : LB_ERR;
    case LB_SETCURSEL: {
        if (MultiSel(style)) return LB_ERR;
        int i = static_cast<int>(wParam);
        // An invalid index, -1 included, clears the selection and still returns LB_ERR, so that
        // result is also what a caller sees after clearing on purpose.
        if (!Valid(s, i)) {
            SelectSingle(hwnd, s, -1);
            return LB_ERR;
        }
        SelectSingle(hwnd, s, i);
        MakeVisible(hwnd, s, i);
        return i;
    }
    case LB_GETSEL: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i)) return LB_ERR;
        return MultiSel(style) ? (s->items[static_cast<size_t>(i)].selected ? 1 : 0) : (i == s->curSel ? 1 : 0);
    }
    case LB_SETSEL: {
        if (!MultiSel(style)) return LB_ERR;
        int i = static_cast<int>(lParam);
        // -1 stands for all items; caret and anchor stay where they are.
        if (i == -1) {
            SelectRange(hwnd, s, 0, Count(s) - 1, wParam != 0, false);
            return 0;
        }
        if (!Valid(s, i)) return LB_ERR;
        SetItemSel(hwnd, s, i, wParam != 0);
        // Selecting moves the caret and anchor to the item, while deselecting leaves both alone.
        if (wParam) {
            SetCaret(hwnd, s, i);
            s->anchor = i;
        }
        return 0;
    }
    case LB_GETSELCOUNT: {
        if (!MultiSel(style)) return LB_ERR;
        return std::count_if(s->items.begin(), s->items.end(), [](const Item& it) { return it.selected; });
    }
    case LB_GETSELITEMS: {
        if (!MultiSel(style)) return LB_ERR;
        auto* out = reinterpret_cast<INT*>(lParam);
        if (!out && wParam) return LB_ERR;
        int n = 0;
        // Stops at the caller's limit, so the buffer is never filled beyond wParam entries, and
        // returns the number written in ascending order.
        for (int i = 0; i < Count(s) && n < static_cast<int>(wParam); ++i)
            if (s->items[static_cast<size_t>(i)].selected) out[n++] = i;
        return n;
    }
    case LB_SELITEMRANGE: {
        if (!MultiSel(style)) return LB_ERR;
        int a = LOWORD(lParam), b = HIWORD(lParam);
        if (Count(s) == 0) return 0;
        // Ends beyond the list are pulled in to the last item: 2 to 50 in a list of 10 becomes 2
        // to 9.
        a = std::min(a, Count(s) - 1);
        b = std::min(b, Count(s) - 1);
        SelectRange(hwnd, s, a, b, wParam != 0, false);
        return 0;
    }
    case LB_SELITEMRANGEEX: {
        if (!MultiSel(style)) return LB_ERR;
        int a = static_cast<int>(wParam), b = static_cast<int>(lParam);
        if (Count(s) == 0 || a < 0 || b < 0) return LB_ERR;
        a = std::min(a, Count(s) - 1);
        b = std::min(b, Count(s) - 1);
        // The order of the ends carries the action: first not above last selects, reversed
        // deselects. 2 and 5 select items 2 to 5; 5 and 2 deselect them. The test comes after both
        // ends are limited to the list.
        SelectRange(hwnd, s, a, b, a <= b, false);
        return 0;
    }
    case LB_GETCARETINDEX: return s->items.empty() ? 0 : s->caret;
    case LB_SETCARETINDEX: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i)) return LB_ERR;
        SetCaret(hwnd, s, i);
        // A nonzero low word lets the caret move without scrolling the list.
        if (!LOWORD(lParam)) MakeVisible(hwnd, s, i);
        return 0;
    }
    case LB_GETANCHORINDEX: return s->anchor;
    case LB_SETANCHORINDEX: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i)) return LB_ERR;
        s->anchor = i;
        return 0;
    }

    // --- Geometry
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i) && !(i == 0 && s->items.empty())) return LB_ERR;
        SetTop(hwnd, s, i);
        return 0;
    }
    case LB_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        // Index 0 is accepted for an empty list, which yields the place where a first item would
        // go.
        if (!r || (!Valid(s, i) && !(i == 0 && s->items.empty()))) return LB_ERR;
        ItemRect(hwnd, s, i, r);
        RECT rc;
        GetClientRect(hwnd, &rc);
        RECT dummy;
        // The rectangle is filled in either way; the return value tells whether any part of it is
        // in view.
        return IntersectRect(&dummy, r, &rc) ? 1 : 0;
    }
    case LB_GETITEMHEIGHT: {
        int i = static_cast<int>(wParam);
        if (Variable(style)) {
            if (!Valid(s, i)) return LB_ERR;
            return s->items[static_cast<size_t>(i)].height;
        }
        return s->itemHeight;
    }
    case LB_SETITEMHEIGHT: {
        int h = LOWORD(lParam);
        // Zero is refused because the common height serves as a divisor.
        if (h > 255 || h <= 0) return LB_ERR;
        if (Variable(style)) {
            int i = static_cast<int>(wParam);
            if (!Valid(s, i)) return LB_ERR;
            s->items[static_cast<size_t>(i)].height = h;
        } else {
            s->itemHeight = h;
        }
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case LB_ITEMFROMPOINT: {
        bool outside = false;
        int i = ItemAt(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &outside);
        // The low word holds the nearest item and the high word is 1 when the point is not on an
        // item.
        return MAKELONG(static_cast<WORD>(i), outside ? 1 : 0);
    }
    case LB_SETCOLUMNWIDTH:
        s->columnWidth = static_cast<int>(wParam);
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_GETHORIZONTALEXTENT: return s->hExtent;
    case LB_SETHORIZONTALEXTENT:
        s->hExtent = static_cast<int>(wParam);
        UpdateScroll(hwnd, s);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case LB_SETTABSTOPS: {
        s->tabStops.clear();
        auto* stops = reinterpret_cast<const INT*>(lParam);
        int avg = 6;
        FontHeight(s->font, &avg);
        // Stops arrive in quarters of the average character width and are stored in pixels: a stop
        // of 32 at a width of 6 becomes 48. With no stops the list stays empty and TabbedTextOut
        // uses its default spacing.
        if (stops)
            for (WPARAM k = 0; k < wParam; ++k) s->tabStops.push_back(stops[k] * avg / 4);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LB_GETLISTBOXINFO: return (style & LBS_MULTICOLUMN) ? RowsPerColumn(hwnd, s) : 0;
    case LB_GETLOCALE: return 0x0409;
    case LB_SETLOCALE: return 0x0409;
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::ctl
