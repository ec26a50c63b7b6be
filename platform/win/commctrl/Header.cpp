// The "SysHeader32" control: columns with text, format and width, shown in
// the order of an order array; dividers dragged to resize with the tracking
// notifications; clicks reported for sorting.
#include "platform/win/commctrl/Header.h"

#include "platform/win/commctrl/commctrl.h"
#include "platform/win/controls/ControlSupport.h"
#include "platform/win/sysparams.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vesk::cc {
namespace {

// A column's place in `cols` is the index that messages and notifications use; where it is shown
// is kept apart, in HeaderState::order.
struct Column {
    std::u16string text;
    // May be set negative through HDM_SETITEM; the code that lays out, hit-tests and paints counts
    // such a width as 0.
    int width = 0;
    int fmt = HDF_LEFT | HDF_STRING;
    LPARAM lParam = 0;
    int image = 0;
};

struct HeaderState {
    std::vector<Column> cols;
    // Holds each index from 0 to the count less one exactly once. Other code looks up columns
    // through it without checks, so inserting, deleting and reordering must keep it a permutation.
    std::vector<int> order; // display position -> index
    HFONT font = nullptr;
    HIMAGELIST images = nullptr;
    int tracking = -1; // index whose divider is dragged
    int trackStartX = 0;
    int trackStartWidth = 0;
    // Index of the header held down by the mouse, or -1. Both this and `tracking` are reset before
    // the capture is released, because WM_CAPTURECHANGED acts on them.
    int pressed = -1;
    POINT pressedAt{};
    bool dragging = false; // a column being moved to another place (HDS_DRAGDROP)
};

HeaderState* State(HWND h) { return ctl::StateOf<HeaderState>(h); }
int Count(const HeaderState* s) { return static_cast<int>(s->cols.size()); }

// Left edge of each column by index, in display order.
RECT ItemRect(HWND hwnd, const HeaderState* s, int index)
{
    // Widths are added up in display order until the column turns up. With order {1, 0} and widths
    // 100 and 50, column 0 spans 50 to 150. An index not in the order gives an empty rectangle.
    RECT rc;
    GetClientRect(hwnd, &rc);
    int x = 0;
    for (int i : s->order) {
        int w = std::max(0, s->cols[static_cast<size_t>(i)].width);
        if (i == index) return RECT{x, 0, x + w, rc.bottom};
        x += w;
    }
    return RECT{0, 0, 0, 0};
}

// Returns the parent's answer, whose meaning depends on the code: for the asking notifications,
// nonzero refuses. `item` goes by pointer, so the parent can change it and the caller sees that;
// it is null when there is nothing to pass.
LRESULT NotifyHeader(HWND hwnd, UINT code, int index, HDITEM* item, int button = 0)
{
    NMHEADER nm{};
    nm.iItem = index;
    nm.iButton = button;
    nm.pitem = item;
    return SendNotify(hwnd, code, &nm.hdr);
}

// Writes only what the mask asks for and leaves the other members alone. The order is passed in
// because a Column does not know where it is shown.
void FillItem(const Column& c, int order, HDITEM* it)
{
    if (it->mask & HDI_WIDTH) it->cxy = c.width;
    if (it->mask & HDI_FORMAT) it->fmt = c.fmt;
    if (it->mask & HDI_LPARAM) it->lParam = c.lParam;
    if (it->mask & HDI_IMAGE) it->iImage = c.image;
    if (it->mask & HDI_ORDER) it->iOrder = order;
    if ((it->mask & HDI_TEXT) && it->pszText && it->cchTextMax > 0) {
        // One unit is kept for the terminator: with cchTextMax 4, "Name" comes back as "Nam".
        size_t n = std::min(c.text.size(), static_cast<size_t>(it->cchTextMax - 1));
        std::copy_n(c.text.data(), n, it->pszText);
        it->pszText[n] = 0;
    }
}

int OrderOf(const HeaderState* s, int index)
{
    auto it = std::find(s->order.begin(), s->order.end(), index);
    return it == s->order.end() ? -1 : static_cast<int>(it - s->order.begin());
}

// Stores the masked members with no notification and no repaint; the callers see to both. The
// index must be valid and already in `order`, since the move below erases what std::find returns.
void ApplyItem(HeaderState* s, int index, const HDITEM* it)
{
    Column& c = s->cols[static_cast<size_t>(index)];
    if (it->mask & HDI_WIDTH) c.width = it->cxy;
    if (it->mask & HDI_FORMAT) c.fmt = it->fmt;
    if (it->mask & HDI_LPARAM) c.lParam = it->lParam;
    if (it->mask & HDI_IMAGE) c.image = it->iImage;
    // LPSTR_TEXTCALLBACK is a marker and not an address, so it must never be read as a string. The
    // old text then stays.
    if ((it->mask & HDI_TEXT) && it->pszText && it->pszText != LPSTR_TEXTCALLBACK) c.text = it->pszText;
    if (it->mask & HDI_ORDER) {
        // The target is the position after the move. In {0, 1, 2, 3}, moving 0 to position 2 first
        // leaves {1, 2, 3} and then gives {1, 2, 0, 3}. The limit of count less one is the end of
        // the shortened list, so the insert stays in range.
        int to = std::clamp(it->iOrder, 0, Count(s) - 1);
        s->order.erase(std::find(s->order.begin(), s->order.end(), index));
        s->order.insert(s->order.begin() + to, index);
    }
}

// Sets an item after asking the parent through HDN_ITEMCHANGING.
BOOL SetItem(HWND hwnd, HeaderState* s, int index, const HDITEM* it)
{
    if (!it || index < 0 || index >= Count(s)) return FALSE;
    // The parent gets a copy because the caller's item is const; the values stored below come from
    // the original.
    HDITEM copy = *it;
    if (NotifyHeader(hwnd, HDN_ITEMCHANGING, index, &copy)) return FALSE;
    ApplyItem(s, index, it);
    NotifyHeader(hwnd, HDN_ITEMCHANGED, index, &copy);
    InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

// Points outside the client area get direction flags, which can combine (above and to the left),
// and no item. Inside, the columns are walked in display order and the point is on a divider, on a
// header or nowhere.
void HitTest(HWND hwnd, const HeaderState* s, HDHITTESTINFO* ht)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    ht->flags = 0;
    ht->iItem = -1;
    POINT p = ht->pt;
    if (p.y < 0) ht->flags |= HHT_ABOVE;
    if (p.y >= rc.bottom) ht->flags |= HHT_BELOW;
    if (p.x < 0) ht->flags |= HHT_TOLEFT;
    if (p.x >= rc.right) ht->flags |= HHT_TORIGHT;
    if (ht->flags) return;
    constexpr int grip = 4;
    int x = 0;
    for (int i : s->order) {
        int w = std::max(0, s->cols[static_cast<size_t>(i)].width);
        int right = x + w;
        // With widths 100 and 50, x 96 to 103 is the first column's divider, 104 to 145 the second
        // header and 146 to 153 its divider. A divider found earlier is not overwritten by the
        // next column's header, though x 101 lies inside it.
        if (p.x >= right - grip && p.x < right + grip) {
            // The divider belongs to the column on its left.
            ht->flags = HHT_ONDIVIDER;
            ht->iItem = i;
            // A later zero-width column's divider wins, so it can be opened.
        } else if (!ht->flags && p.x >= x && p.x < right) {
            ht->flags = HHT_ONHEADER;
            ht->iItem = i;
        }
        x = right;
    }
    if (!ht->flags) ht->flags = HHT_NOWHERE;
}

void Paint(HWND hwnd, HeaderState* s)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    HFONT old = static_cast<HFONT>(SelectObject(dc, ctl::PaintFont(s->font)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int x = 0;
    for (int i : s->order) {
        Column& c = s->cols[static_cast<size_t>(i)];
        RECT r{x, 0, x + std::max(0, c.width), rc.bottom};
        x = r.right;
        // `x` has moved on already, so skipping an empty column does not shift those after it.
        if (r.right <= r.left) continue;
        if (c.fmt & HDF_OWNERDRAW) {
            // The parent draws the whole cell, edge included, and gets the column's lParam as
            // itemData to tell what to draw.
            DRAWITEMSTRUCT di{};
            di.CtlType = ODT_HEADER;
            di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
            di.itemID = static_cast<UINT>(i);
            di.itemAction = ODA_DRAWENTIRE;
            di.itemState = i == s->pressed ? ODS_SELECTED : 0;
            di.hwndItem = hwnd;
            di.hDC = dc;
            di.rcItem = r;
            di.itemData = static_cast<ULONG_PTR>(c.lParam);
            SendMessage(GetParent(hwnd), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        } else {
            RECT e = r;
            DrawEdge(dc, &e, i == s->pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | (i == s->pressed ? BF_FLAT : 0));
            RECT t{r.left + 6, r.top, r.right - 6, r.bottom};
            // Room for the sort arrow is taken off the text's right side first, so a long title
            // ends in an ellipsis before it reaches the arrow.
            int arrow = (c.fmt & (HDF_SORTUP | HDF_SORTDOWN)) ? 12 : 0;
            t.right -= arrow;
            if (i == s->pressed) OffsetRect(&t, 1, 1);
            if (s->images && (c.fmt & HDF_IMAGE) && t.right - t.left > 16) {
                int cx = 0, cy = 0;
                ImageList_GetIconSize(s->images, &cx, &cy);
                ImageList_Draw(s->images, c.image, dc, t.left, (r.bottom - cy) / 2, ILD_TRANSPARENT);
                t.left += cx + 4;
            }
            // The justification is a small number inside the mask and not separate flags, so it is
            // compared as a value.
            UINT just = (c.fmt & HDF_JUSTIFYMASK) == HDF_RIGHT ? DT_RIGHT
                : (c.fmt & HDF_JUSTIFYMASK) == HDF_CENTER   ? DT_CENTER
                                                             : DT_LEFT;
            DrawText(dc, c.text.c_str(), static_cast<int>(c.text.size()), &t,
                     just | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
            if (arrow && r.right - r.left > 20) {
                // A small filled triangle: up for ascending, down for descending.
                int cx = r.right - 12, cy = (r.top + r.bottom) / 2;
                bool up = (c.fmt & HDF_SORTUP) != 0;
                // For a cell ending at 100 and 20 high, the centre is (88, 10): the up arrow has
                // its base at y 12 and its tip at y 8, and the down arrow is the reverse.
                POINT pts[3] = {{cx - 4, up ? cy + 2 : cy - 2}, {cx + 4, up ? cy + 2 : cy - 2}, {cx, up ? cy - 2 : cy + 2}};
                HBRUSH b = GetSysColorBrush(COLOR_BTNSHADOW);
                HGDIOBJ ob = SelectObject(dc, b);
                // No pen, so only the fill shows. The brush belongs to the system and is not
                // deleted.
                HGDIOBJ op = SelectObject(dc, GetStockObject(NULL_PEN));
                Polygon(dc, pts, 3);
                SelectObject(dc, ob);
                SelectObject(dc, op);
            }
        }
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

// Ends a divider drag. The parent hears HDN_ENDTRACK whether or not the drag counts; with `commit`
// the width then goes through SetItem, and without it the starting width comes back.
void EndTrack(HWND hwnd, HeaderState* s, bool commit)
{
    int i = s->tracking;
    // Cleared before the capture is released: the release sends WM_CAPTURECHANGED, whose handler
    // would otherwise cancel the drag that is being ended here.
    s->tracking = -1;
    if (GetCapture() == hwnd) ReleaseCapture();
    // The parent could have deleted columns during the drag, so the index is checked again.
    if (i < 0 || i >= Count(s)) return;
    HDITEM it{};
    it.mask = HDI_WIDTH;
    it.cxy = s->cols[static_cast<size_t>(i)].width;
    NotifyHeader(hwnd, HDN_ENDTRACK, i, &it);
    int finalWidth = it.cxy;
    // The drag wrote its widths straight into the column, so the old one is put back before
    // SetItem asks the parent. Dragged from 100 to 140, the column is 100 again while
    // HDN_ITEMCHANGING is out: a refusal leaves 100, consent stores 140.
    s->cols[static_cast<size_t>(i)].width = s->trackStartWidth;
    if (commit) SetItem(hwnd, s, i, &it);
    else (void)finalWidth;
    InvalidateRect(hwnd, nullptr, TRUE);
}

} // namespace

LRESULT CALLBACK HeaderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HeaderState* s = State(hwnd);
    // Creation and destruction come first, as they make and free the state; the messages after the
    // null check can rely on having one.
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new HeaderState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        delete s;
        ctl::SetStateOf(hwnd, nullptr);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    if (!s) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint(hwnd, s);
        return 0;
    case HDM_GETITEMCOUNT:
        return Count(s);
    case HDM_INSERTITEM: {
        auto* it = reinterpret_cast<const HDITEM*>(lParam);
        if (!it) return -1;
        int at = std::clamp(static_cast<int>(wParam), 0, Count(s));
        // Existing columns from `at` on move up by one, and `order` must follow. Inserting at 1
        // turns {1, 0} into {2, 0}, which leaves index 1 free for the new column.
        for (int& o : s->order)
            if (o >= at) ++o;
        s->cols.insert(s->cols.begin() + at, Column{});
        s->order.push_back(at);
        HDITEM copy = *it;
        // The order is held back and applied in a step of its own. ApplyItem can move a column
        // only once its index is in `order`, so the push above has to come first.
        copy.mask &= ~HDI_ORDER;
        ApplyItem(s, at, &copy);
        if (it->mask & HDI_ORDER) {
            copy.mask = HDI_ORDER;
            copy.iOrder = it->iOrder;
            ApplyItem(s, at, &copy);
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case HDM_DELETEITEM: {
        int i = static_cast<int>(wParam);
        if (i < 0 || i >= Count(s)) return FALSE;
        s->cols.erase(s->cols.begin() + i);
        // Order {2, 0, 1} without column 0 is {2, 1}, and lowering the indexes above 0 makes it
        // {1, 0}, again without gaps.
        s->order.erase(std::find(s->order.begin(), s->order.end(), i));
        for (int& o : s->order)
            if (o > i) --o;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case HDM_GETITEM: {
        int i = static_cast<int>(wParam);
        auto* it = reinterpret_cast<HDITEM*>(lParam);
        if (!it || i < 0 || i >= Count(s)) return FALSE;
        FillItem(s->cols[static_cast<size_t>(i)], OrderOf(s, i), it);
        return TRUE;
    }
    case HDM_SETITEM:
        return SetItem(hwnd, s, static_cast<int>(wParam), reinterpret_cast<const HDITEM*>(lParam));
    case HDM_LAYOUT: {
        auto* l = reinterpret_cast<HDLAYOUT*>(lParam);
        if (!l || !l->prc || !l->pwpos) return FALSE;
        // Takes a strip from the top of the caller's rectangle: a font height of 13 gives a header
        // 21 high, and prc->top moves down by 21 so that the rest is left for the content. With
        // HDS_HIDDEN the strip is 0 and the rectangle stays whole. The header does not move
        // itself; the caller applies the WINDOWPOS.
        int h = ctl::FontHeight(ctl::PaintFont(s->font)) + 8;
        if (GetWindowLong(hwnd, GWL_STYLE) & HDS_HIDDEN) h = 0;
        *l->pwpos = WINDOWPOS{};
        l->pwpos->hwnd = hwnd;
        l->pwpos->x = l->prc->left;
        l->pwpos->y = l->prc->top;
        l->pwpos->cx = l->prc->right - l->prc->left;
        l->pwpos->cy = h;
        l->pwpos->flags = SWP_NOZORDER | SWP_NOACTIVATE;
        l->prc->top += h;
        return TRUE;
    }
    case HDM_GETITEMRECT: {
        int i = static_cast<int>(wParam);
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || i < 0 || i >= Count(s)) return FALSE;
        *r = ItemRect(hwnd, s, i);
        return TRUE;
    }
    case HDM_HITTEST: {
        auto* ht = reinterpret_cast<HDHITTESTINFO*>(lParam);
        if (!ht) return -1;
        HitTest(hwnd, s, ht);
        // The index alone does not tell a divider from a header; the caller reads ht->flags for
        // that.
        return ht->iItem;
    }
    case HDM_ORDERTOINDEX: {
        int o = static_cast<int>(wParam);
        if (o < 0 || o >= Count(s)) return o; // as Windows: out of range comes back unchanged
        return s->order[static_cast<size_t>(o)];
    }
    case HDM_GETORDERARRAY: {
        auto* a = reinterpret_cast<int*>(lParam);
        // The array has no other length than the count in wParam, so it must match exactly or the
        // copy could run past the caller's buffer.
        if (!a || static_cast<int>(wParam) != Count(s)) return FALSE;
        std::copy(s->order.begin(), s->order.end(), a);
        return TRUE;
    }
    case HDM_SETORDERARRAY: {
        auto* a = reinterpret_cast<const int*>(lParam);
        if (!a || static_cast<int>(wParam) != Count(s)) return FALSE;
        std::vector<int> o(a, a + wParam);
        std::vector<int> check = o;
        // Sorted, a valid order reads 0, 1, 2 and so on. {2, 0, 1} passes, while {0, 0, 2} has 0
        // at position 1 and is refused. The check runs on a copy, so a refusal leaves the current
        // order alone.
        std::sort(check.begin(), check.end());
        for (int i = 0; i < Count(s); ++i)
            if (check[static_cast<size_t>(i)] != i) return FALSE;
        s->order = o;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case HDM_SETIMAGELIST: {
        // The list is borrowed: the old one goes back to the caller and is not destroyed here.
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case HDM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        HDHITTESTINFO ht{};
        // The halves are read as signed because positions can be negative, above all while the
        // mouse is captured.
        ht.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        HitTest(hwnd, s, &ht);
        if (ht.flags & HHT_ONDIVIDER) {
            if (msg == WM_LBUTTONDBLCLK) {
                NotifyHeader(hwnd, HDN_DIVIDERDBLCLICK, ht.iItem, nullptr);
                return 0;
            }
            HDITEM it{};
            it.mask = HDI_WIDTH;
            it.cxy = s->cols[static_cast<size_t>(ht.iItem)].width;
            if (NotifyHeader(hwnd, HDN_BEGINTRACK, ht.iItem, &it)) return 0; // the parent forbids it
            s->tracking = ht.iItem;
            s->trackStartX = ht.pt.x;
            s->trackStartWidth = it.cxy;
            // The capture keeps moves and the release coming when the pointer leaves the narrow
            // header.
            SetCapture(hwnd);
        } else if (ht.flags & HHT_ONHEADER) {
            if (msg == WM_LBUTTONDBLCLK) {
                NotifyHeader(hwnd, HDN_ITEMDBLCLICK, ht.iItem, nullptr);
                return 0;
            }
            // With neither style a press on a header is not tracked, so it gives no HDN_ITEMCLICK
            // on release either.
            if (GetWindowLong(hwnd, GWL_STYLE) & (HDS_BUTTONS | HDS_DRAGDROP)) {
                s->pressed = ht.iItem;
                s->pressedAt = ht.pt;
                s->dragging = false;
                SetCapture(hwnd);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->pressed >= 0 && !s->dragging && (GetWindowLong(hwnd, GWL_STYLE) & HDS_DRAGDROP)) {
            int x = static_cast<short>(LOWORD(lParam));
            // Until the pointer has moved further than the system's drag distance the press still
            // counts as a click, so a shaky hand does not move columns.
            if (std::abs(x - s->pressedAt.x) > GetSystemMetrics(SM_CXDRAG)) {
                // TRUE from the parent means it runs the drag itself.
                if (NotifyHeader(hwnd, HDN_BEGINDRAG, s->pressed, nullptr)) {
                    s->pressed = -1;
                    ReleaseCapture();
                    InvalidateRect(hwnd, nullptr, TRUE);
                    return 0;
                }
                s->dragging = true;
            }
        }
        if (s->tracking >= 0) {
            int x = static_cast<short>(LOWORD(lParam));
            // Measured from where the drag began and not from the last move, so rounding cannot
            // build up. A start width of 100 grabbed at 98 and pulled to 138 gives 140; pulling
            // past the left edge stops at 0.
            int w = std::max(0, s->trackStartWidth + x - s->trackStartX);
            HDITEM it{};
            it.mask = HDI_WIDTH;
            it.cxy = w;
            if (NotifyHeader(hwnd, HDN_TRACK, s->tracking, &it)) {
                EndTrack(hwnd, s, false);
                return 0;
            }
            // Written directly, so the parent gets HDN_TRACK for each move but the
            // HDN_ITEMCHANGING pair only once, when the drag ends.
            s->cols[static_cast<size_t>(s->tracking)].width = w;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s->tracking >= 0) {
            EndTrack(hwnd, s, true);
        } else if (s->pressed >= 0) {
            int i = s->pressed;
            // Cleared before ReleaseCapture on purpose. With `pressed` still set, the
            // WM_CAPTURECHANGED handler would also clear `dragging`, and the drop below would be
            // taken for a click.
            s->pressed = -1;
            ReleaseCapture();
            InvalidateRect(hwnd, nullptr, TRUE);
            HDHITTESTINFO ht{};
            ht.pt = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
            HitTest(hwnd, s, &ht);
            if (s->dragging) {
                s->dragging = false;
                // The column lands where the pointer is: before or after the item under it.
                int to = Count(s) - 1;
                if (ht.iItem >= 0) to = OrderOf(s, ht.iItem);
                else if (ht.pt.x < 0) to = 0;
                HDITEM it{};
                it.mask = HDI_ORDER;
                it.iOrder = to;
                // Nonzero from the parent refuses the move. It may also have deleted columns or
                // changed iOrder, so the index is tested again and the position is read back from
                // `it`.
                if (!NotifyHeader(hwnd, HDN_ENDDRAG, i, &it) && i < Count(s)) {
                    HDITEM o{};
                    o.mask = HDI_ORDER;
                    o.iOrder = it.iOrder;
                    ApplyItem(s, i, &o);
                    InvalidateRect(hwnd, nullptr, TRUE);
                }
                return 0;
            }
            // A click needs the release over the same header as the press and off its dividers, so
            // sliding away before letting go cancels it.
            if (ht.iItem == i && (ht.flags & HHT_ONHEADER)) NotifyHeader(hwnd, HDN_ITEMCLICK, i, nullptr);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse, so the release will not arrive here. A resize goes back
        // to its starting width, and a press or column move is dropped without a click.
        if (s->tracking >= 0 && reinterpret_cast<HWND>(lParam) != hwnd) EndTrack(hwnd, s, false);
        if (s->pressed >= 0 && reinterpret_cast<HWND>(lParam) != hwnd) {
            s->pressed = -1;
            s->dragging = false;
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE && s->tracking >= 0) EndTrack(hwnd, s, false);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

} // namespace vesk::cc
