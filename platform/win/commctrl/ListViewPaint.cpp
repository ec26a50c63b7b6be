// The list view's geometry (where each item and subitem is in every view,
// hit testing, scrolling) and its painting with custom and owner drawing.
#include "platform/win/commctrl/ListViewState.h"
#include "platform/win/controls/ControlSupport.h"

#include <algorithm>

namespace vesk::cc::lv {

namespace {

// Gives `none` for a missing list or a failed query, so callers choose between no room at all and
// a default such as 32 by 32.
SIZE IconSize(HIMAGELIST il, SIZE none = {0, 0})
{
    int cx = 0, cy = 0;
    if (!il || !ImageList_GetIconSize(il, &cx, &cy)) return none;
    return SIZE{cx, cy};
}

bool Checkboxes(const State* s) { return (s->exStyle & LVS_EX_CHECKBOXES) != 0; }

// Width of the state image (or check box) column before the icon.
int StateWidth(const State* s)
{
    // A state image list takes precedence over check boxes, in the same order as DrawStateImage,
    // so the reserved width matches what is drawn.
    if (s->images[LVSIL_STATE]) return IconSize(s->images[LVSIL_STATE]).cx;
    return Checkboxes(s) ? 16 : 0;
}

RECT Client(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    return rc;
}

// Columns in display order (the header's order array).
std::vector<int> DisplayOrder(const State* s)
{
    std::vector<int> order(s->cols.size());
    if (order.empty()) return order;
    // If the header does not answer, columns are taken in index order.
    if (!SendMessage(s->header, HDM_GETORDERARRAY, order.size(), reinterpret_cast<LPARAM>(order.data())))
        for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    return order;
}

// Left edge of column `col` relative to the row's left edge.
int ColumnLeft(const State* s, int col)
{
    // Adds the widths of the columns shown before col. With display order 2, 0, 1 and widths 50,
    // 60, 70 for columns 0, 1, 2, column 0 starts at 70. A column not found yields the full width.
    int x = 0;
    for (int c : DisplayOrder(s)) {
        if (c == col) return x;
        x += s->cols[static_cast<size_t>(c)].width;
    }
    return x;
}

} // namespace

// A report row that answers for its whole width: with full-row selection, and
// in an owner-drawn list, whose owner draws (and so owns) the whole row.
bool FullRow(HWND hwnd, const State* s)
{
    return (s->exStyle & LVS_EX_FULLROWSELECT) || (StyleOf(hwnd) & LVS_OWNERDRAWFIXED);
}

namespace {

int RowHeightFor(DWORD style, const State* s)
{
    // The parent's measured height counts just for an owner-drawn report; other cases take the
    // tallest of text, icons and check box. A 13 pixel font with 16 pixel small icons gives
    // max(17, 17) = 17.
    if (s->measuredH > 0 && (style & LVS_OWNERDRAWFIXED) && (style & LVS_TYPEMASK) == LVS_REPORT) return s->measuredH;
    int h = ctl::FontHeight(ctl::PaintFont(s->font)) + 4;
    h = std::max<int>(h, IconSize(s->images[LVSIL_SMALL]).cy + 1);
    h = std::max<int>(h, IconSize(s->images[LVSIL_STATE]).cy + 1);
    if (Checkboxes(s)) h = std::max(h, 17);
    return h;
}

} // namespace

// Asks the parent for the row height through WM_MEASUREITEM and keeps the answer in measuredH for
// RowHeightFor.
void MeasureRows(HWND hwnd, State* s)
{
    if (!(StyleOf(hwnd) & LVS_OWNERDRAWFIXED) || ViewOf(hwnd) != LVS_REPORT) return;
    MEASUREITEMSTRUCT mis{};
    mis.CtlType = ODT_LISTVIEW;
    mis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    // Clearing the old answer first makes RowHeight return the default height, which the parent
    // then receives as its starting value.
    s->measuredH = 0;
    mis.itemHeight = static_cast<UINT>(RowHeight(hwnd, s));
    SendMessage(GetParent(hwnd), WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
    // Row heights are used as divisors, so an answer of zero is raised to 1.
    s->measuredH = std::max(1, static_cast<int>(mis.itemHeight));
}

namespace {

// The header takes no room outside report view or when the style hides it. Otherwise the height is
// the one LayoutHeader last stored, so layout has to run before row positions are right.
int HeaderHeightFor(DWORD style, const State* s)
{
    if ((style & LVS_TYPEMASK) != LVS_REPORT || (style & LVS_NOCOLUMNHEADER)) return 0;
    return s->headerH;
}

} // namespace

int RowHeight(HWND hwnd, const State* s) { return RowHeightFor(StyleOf(hwnd), s); }

int HeaderHeight(HWND hwnd, const State* s) { return HeaderHeightFor(StyleOf(hwnd), s); }

int TotalWidth(const State* s)
{
    int w = 0;
    for (const Column& c : s->cols) w += c.width;
    return w;
}

namespace {

// A cell is the unit of layout in each view: a full row in a report, one entry elsewhere.
void CellSizeFor(DWORD style, const State* s, int* cx, int* cy)
{
    const DWORD view = style & LVS_TYPEMASK;
    int rowH = RowHeightFor(style, s);
    switch (view) {
    case LVS_REPORT:
        *cx = TotalWidth(s);
        *cy = rowH;
        break;
    case LVS_LIST:
        *cx = s->listWidth > 0 ? s->listWidth : 100;
        *cy = rowH;
        break;
    case LVS_SMALLICON:
        *cx = 120;
        *cy = rowH;
        break;
    default: {
        // Without an image list, room for a 32 pixel icon is still kept. With a 13 pixel font the
        // cell is max(75, 52) = 75 wide and 32 + 10 + 26 = 68 high.
        SIZE big = IconSize(s->images[LVSIL_NORMAL], SIZE{32, 32});
        int fh = ctl::FontHeight(ctl::PaintFont(s->font));
        *cx = std::max<int>(75, big.cx + 20);
        *cy = big.cy + 10 + 2 * fh;
        break;
    }
    }
}

} // namespace

void CellSize(HWND hwnd, const State* s, int* cx, int* cy) { CellSizeFor(StyleOf(hwnd), s, cx, cy); }

// Takes the style and client area once and derives the cell and header from them, for callers that
// need several of these together.
Metrics Measure(HWND hwnd, const State* s)
{
    Metrics m;
    m.style = StyleOf(hwnd);
    m.view = m.style & LVS_TYPEMASK;
    m.client = Client(hwnd);
    CellSizeFor(m.style, s, &m.cx, &m.cy);
    m.header = HeaderHeightFor(m.style, s);
    return m;
}

// Whole rows that fit in one list view column. It is at least 1 even in a tiny window, because
// callers divide by it.
int PerColumn(HWND hwnd, const State* s)
{
    return std::max<int>(1, Client(hwnd).bottom / RowHeight(hwnd, s));
}

// Cells that fit across the client area in the icon views, again at least 1 because it serves as a
// divisor.
int PerRow(HWND hwnd, const State* s)
{
    int cx = 0, cy = 0;
    CellSize(hwnd, s, &cx, &cy);
    return std::max<int>(1, Client(hwnd).right / std::max(1, cx));
}

// The unit of s->top depends on the view: rows in a report, columns in a list, lines of cells in
// the icon views. In a list with 10 rows per column and top 1, item 25 sits in the second visible
// column at row 5. The index is not checked, and items scrolled away get coordinates outside the
// client area.
RECT BoundsOf(HWND hwnd, const State* s, int i)
{
    int cx = 0, cy = 0;
    CellSize(hwnd, s, &cx, &cy);
    switch (ViewOf(hwnd)) {
    case LVS_REPORT: {
        int y = HeaderHeight(hwnd, s) + (i - s->top) * cy;
        return RECT{-s->scrollX, y, -s->scrollX + cx, y + cy};
    }
    case LVS_LIST: {
        int per = PerColumn(hwnd, s);
        int x = (i / per - s->top) * cx;
        int y = (i % per) * cy;
        return RECT{x, y, x + cx, y + cy};
    }
    default: {
        int per = PerRow(hwnd, s);
        int x = (i % per) * cx;
        int y = (i / per - s->top) * cy;
        return RECT{x, y, x + cx, y + cy};
    }
    }
}

// Splits the cell into an icon box and a label box, then answers each code from those two. An
// invalid index or code returns FALSE and leaves *r untouched. Measuring the label may call
// TextOf, which can notify the parent.
BOOL ItemRect(HWND hwnd, const State* s, int i, int code, RECT* r)
{
    if (!Valid(s, i) || code < LVIR_BOUNDS || code > LVIR_SELECTBOUNDS) return FALSE;
    RECT b = BoundsOf(hwnd, s, i);
    DWORD view = ViewOf(hwnd);
    RECT icon, label;
    if (view == LVS_ICON) {
        SIZE big = IconSize(s->images[LVSIL_NORMAL], SIZE{32, 32});
        int cx = (b.left + b.right) / 2;
        icon = RECT{cx - big.cx / 2 - 2, b.top + 2, cx + big.cx / 2 + 2, b.top + 4 + big.cy};
        const std::u16string t = TextOf(hwnd, s, i, 0);
        int w = std::min<int>(b.right - b.left - 4, StringWidth(hwnd, s, t) + 4);
        // Halving w down on the left and up on the right keeps odd widths exact: 51 becomes 25
        // left and 26 right of the centre.
        label = RECT{cx - w / 2, icon.bottom + 2, cx + (w + 1) / 2, b.bottom - 2};
    } else {
        const Item& it = s->items[static_cast<size_t>(i)];
        // The state image comes first, then the indent in steps of one small icon, or 16 pixels
        // when there is no small image list.
        int x = b.left + StateWidth(s) + it.indent * IconSize(s->images[LVSIL_SMALL], SIZE{16, 16}).cx;
        SIZE small = IconSize(s->images[LVSIL_SMALL]);
        icon = RECT{x, b.top, x + small.cx, b.bottom};
        int right;
        if (view == LVS_REPORT) {
            // Column 0 may have been dragged away from the left edge, so both icon and label
            // follow its displayed position.
            int col0 = s->cols.empty() ? 0 : s->cols[0].width;
            int left0 = ColumnLeft(s, 0);
            OffsetRect(&icon, left0, 0);
            right = b.left + left0 + col0;
        } else {
            right = std::min<int>(b.right, icon.right + StringWidth(hwnd, s, TextOf(hwnd, s, i, 0)) + 6);
        }
        // When the icon reaches past the column's right edge the label becomes empty instead of
        // getting a negative width.
        label = RECT{icon.right, b.top, std::max<int>(icon.right, right), b.bottom};
    }
    switch (code) {
    case LVIR_BOUNDS:
        *r = view == LVS_REPORT ? b : RECT{std::min(icon.left, label.left), b.top, std::max(icon.right, label.right), b.bottom};
        // In icon view the bounds shrink from the cell to what the icon and label cover, without
        // the margin around them.
        if (view == LVS_ICON) *r = RECT{std::min(icon.left, label.left), icon.top, std::max(icon.right, label.right), label.bottom};
        break;
    case LVIR_ICON:
        *r = icon;
        break;
    case LVIR_LABEL:
        *r = label;
        break;
    case LVIR_SELECTBOUNDS:
        // Outside full-row reports the selection area is the union of icon and label.
        if (view == LVS_REPORT && FullRow(hwnd, s)) *r = b;
        else
            *r = RECT{std::min(icon.left, label.left), std::min(icon.top, label.top), std::max(icon.right, label.right),
                      std::max(icon.bottom, label.bottom)};
        break;
    }
    return TRUE;
}

// Valid in report view alone. Column 0 goes through ItemRect because it carries the icon and
// indent; the others are the plain cell of their column.
BOOL SubItemRect(HWND hwnd, const State* s, int i, int sub, int code, RECT* r)
{
    if (ViewOf(hwnd) != LVS_REPORT || !Valid(s, i) || sub < 0 || sub >= static_cast<int>(s->cols.size()))
        return FALSE;
    if (sub == 0) {
        if (!ItemRect(hwnd, s, i, code, r)) return FALSE;
        if (code == LVIR_BOUNDS) {
            // Column 0 with LVIR_BOUNDS is the whole row, as Windows answers.
        }
        return TRUE;
    }
    RECT b = BoundsOf(hwnd, s, i);
    int left = b.left + ColumnLeft(s, sub);
    RECT cell{left, b.top, left + s->cols[static_cast<size_t>(sub)].width, b.bottom};
    // Without LVS_EX_SUBITEMIMAGES the icon part has zero width, placed at the cell's left edge.
    if (code == LVIR_ICON) cell.right = cell.left + ((s->exStyle & LVS_EX_SUBITEMIMAGES) ? IconSize(s->images[LVSIL_SMALL]).cx : 0);
    *r = cell;
    return TRUE;
}

// Works in three steps: reject points outside the client area, compute the item index from the
// cell size, then compare the point with that item's rectangles. The result is the item index or
// -1, and ht->flags says why.
int HitTest(HWND hwnd, const State* s, LVHITTESTINFO* ht, bool sub)
{
    ht->flags = 0;
    ht->iItem = -1;
    if (sub) ht->iSubItem = 0;
    RECT rc = Client(hwnd);
    POINT p = ht->pt;
    // These flags can combine, for example above and to the left, so each side is tested on its
    // own.
    if (p.y < 0) ht->flags |= LVHT_ABOVE;
    if (p.y >= rc.bottom) ht->flags |= LVHT_BELOW;
    if (p.x < 0) ht->flags |= LVHT_TOLEFT;
    if (p.x >= rc.right) ht->flags |= LVHT_TORIGHT;
    if (ht->flags) return -1;
    int n = Count(s);
    int i = -1;
    int cx = 0, cy = 0;
    CellSize(hwnd, s, &cx, &cy);
    DWORD view = ViewOf(hwnd);
    if (view == LVS_REPORT) {
        int y = p.y - HeaderHeight(hwnd, s);
        // With a 20 pixel header, 17 pixel rows and top 5, y = 60 gives 40 / 17 = 2 and so row 7.
        // A point on the header leaves i at -1.
        if (y >= 0) i = s->top + y / cy;
    } else if (view == LVS_LIST) {
        int per = PerColumn(hwnd, s);
        int row = p.y / cy;
        // The strip below the last whole row belongs to no item; without this test it would hit
        // the first item of the next column.
        if (row < per) i = (s->top + p.x / std::max(1, cx)) * per + row;
    } else {
        int per = PerRow(hwnd, s);
        int col = p.x / std::max(1, cx);
        // Likewise, the gap to the right of the last whole cell must not count as the start of the
        // next line.
        if (col < per) i = (s->top + p.y / std::max(1, cy)) * per + col;
    }
    if (i < 0 || i >= n) {
        ht->flags = LVHT_NOWHERE;
        return -1;
    }
    RECT icon, label, b = BoundsOf(hwnd, s, i);
    ItemRect(hwnd, s, i, LVIR_ICON, &icon);
    ItemRect(hwnd, s, i, LVIR_LABEL, &label);
    int stateLeft = icon.left - StateWidth(s);
    // The state image lies just left of the icon box. Large icon view is left out because no state
    // image is drawn there.
    if (view != LVS_ICON && StateWidth(s) && p.x >= stateLeft && p.x < icon.left) ht->flags = LVHT_ONITEMSTATEICON;
    else if (PtInRect(&icon, p)) ht->flags = LVHT_ONITEMICON;
    else if (PtInRect(&label, p)) ht->flags = LVHT_ONITEMLABEL;
    else if (view == LVS_REPORT && FullRow(hwnd, s) && PtInRect(&b, p)) ht->flags = LVHT_ONITEMLABEL;
    if (sub && view == LVS_REPORT) {
        // Walks the columns in display order with x relative to the row, so horizontal scrolling
        // is already accounted for.
        int x = p.x - b.left, left = 0;
        for (int c : DisplayOrder(s)) {
            int w = s->cols[static_cast<size_t>(c)].width;
            if (x >= left && x < left + w) {
                ht->iSubItem = c;
                // With sub-item testing, a point in any column counts as a hit on the label even
                // without full-row selection.
                if (!ht->flags) ht->flags = LVHT_ONITEMLABEL;
                break;
            }
            left += w;
        }
    }
    // The point was inside the cell but on none of its parts, such as the blank space beside a
    // short label.
    if (!ht->flags) {
        ht->flags = LVHT_NOWHERE;
        return -1;
    }
    ht->iItem = i;
    return i;
}

namespace {

int PerPage(HWND hwnd, const State* s, const Metrics& m)
{
    switch (m.view) {
    case LVS_REPORT:
        // Counts whole rows and may be 0: a 200 pixel client with a 20 pixel header and 17 pixel
        // rows gives 180 / 17 = 10.
        return std::max<int>(0, (m.client.bottom - m.header) / m.cy);
    case LVS_LIST:
        return PerColumn(hwnd, s) * std::max<int>(1, m.client.right / std::max(1, m.cx));
    default:
        return Count(s); // icon views count every item
    }
}

// Largest useful s->top, in the unit of the current view, at which the last page is still filled.
int LastTop(HWND hwnd, const State* s)
{
    const Metrics m = Measure(hwnd, s);
    int n = Count(s);
    switch (m.view) {
    case LVS_REPORT:
        // With 100 rows and 10 per page this gives 90; a list shorter than a page gives 0.
        return std::max(0, n - std::max(1, PerPage(hwnd, s, m)));
    case LVS_LIST: {
        int per = PerColumn(hwnd, s);
        // Rounds up so a partly filled column counts: 25 items at 10 per column need 3.
        int cols = (n + per - 1) / per;
        return std::max<int>(0, cols - std::max<int>(1, m.client.right / std::max(1, m.cx)));
    }
    default: {
        int per = PerRow(hwnd, s);
        int rows = (n + per - 1) / per;
        return std::max<int>(0, rows - std::max<int>(1, m.client.bottom / std::max(1, m.cy)));
    }
    }
}

} // namespace

int CountPerPage(HWND hwnd, const State* s) { return PerPage(hwnd, s, Measure(hwnd, s)); }

// Called for every row added or removed: the window's style and size are
// read once for the whole update rather than by each measure in turn.
void UpdateScroll(HWND hwnd, State* s)
{
    // SetScrollInfo can show or hide a bar and so resize the client area, sending WM_SIZE while
    // this function is still running. The flag turns such a nested call into a no-op.
    if (s->inScrollUpdate) return;
    const Metrics m = Measure(hwnd, s);
    if (m.style & LVS_NOSCROLL) return;
    s->inScrollUpdate = true;
    const RECT& rc = m.client;
    int n = Count(s);
    const int cx = m.cx, cy = m.cy;
    // Both bars start with an empty range, so the one a view does not fill in below is hidden.
    SCROLLINFO v{sizeof v, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    SCROLLINFO h = v;
    switch (m.view) {
    case LVS_REPORT:
        // Scroll ranges include their maximum, hence the minus one. With a page of 10 and 100
        // rows, the thumb then stops at 90, the same value LastTop gives.
        v.nMax = n - 1;
        v.nPage = static_cast<UINT>(std::max(1, PerPage(hwnd, s, m)));
        v.nPos = s->top;
        h.nMax = TotalWidth(s) - 1;
        h.nPage = static_cast<UINT>(std::max<LONG>(1, rc.right));
        h.nPos = s->scrollX;
        break;
    case LVS_LIST: {
        int per = PerColumn(hwnd, s);
        h.nMax = (n + per - 1) / per - 1;
        h.nPage = static_cast<UINT>(std::max<int>(1, rc.right / std::max(1, cx)));
        h.nPos = s->top;
        break;
    }
    default: {
        int per = PerRow(hwnd, s);
        v.nMax = (n + per - 1) / per - 1;
        v.nPage = static_cast<UINT>(std::max<int>(1, rc.bottom / std::max(1, cy)));
        v.nPos = s->top;
        break;
    }
    }
    SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
    SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
    // Rows may have gone and the bars may have changed the client area, so the limit is computed
    // afresh after both bars are set.
    s->top = std::clamp(s->top, 0, LastTop(hwnd, s));
    s->inScrollUpdate = false;
}

// Moves the view to a new first unit, clamped to the valid range. Nothing is repainted when the
// clamped value equals the current one.
void SetTop(HWND hwnd, State* s, int top)
{
    top = std::clamp(top, 0, LastTop(hwnd, s));
    if (top == s->top) return;
    // UpdateScroll takes the thumb position from s->top, so it must be stored first.
    s->top = top;
    UpdateScroll(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Converts the item to the unit of s->top for the view, then scrolls as little as possible. A
// partly visible last row counts as hidden.
void EnsureVisible(HWND hwnd, State* s, int i)
{
    DWORD view = ViewOf(hwnd);
    int first, visible;
    int unit;
    if (view == LVS_REPORT) {
        unit = i;
        first = s->top;
        visible = std::max(1, CountPerPage(hwnd, s));
    } else if (view == LVS_LIST) {
        unit = i / PerColumn(hwnd, s);
        int cx = 0, cy = 0;
        CellSize(hwnd, s, &cx, &cy);
        first = s->top;
        visible = std::max<int>(1, Client(hwnd).right / std::max(1, cx));
    } else {
        unit = i / PerRow(hwnd, s);
        int cx = 0, cy = 0;
        CellSize(hwnd, s, &cx, &cy);
        first = s->top;
        visible = std::max<int>(1, Client(hwnd).bottom / std::max(1, cy));
    }
    // Too far up puts the item first; too far down puts it last. With top 5 and 10 visible rows,
    // row 20 sets top to 11, which shows rows 11 to 20.
    if (unit < first) SetTop(hwnd, s, unit);
    else if (unit >= first + visible) SetTop(hwnd, s, unit - visible + 1);
}

void InvalidateItem(HWND hwnd, const State* s, int i)
{
    if (!Valid(s, i)) return;
    RECT b = BoundsOf(hwnd, s, i);
    if (ViewOf(hwnd) == LVS_REPORT) {
        // A report row out of the client area has nothing to repaint.
        const RECT client = Client(hwnd);
        if (b.bottom <= HeaderHeight(hwnd, s) || b.top >= client.bottom) return;
        // The row is repainted over the full client width, including the area right of the last
        // column.
        b.left = 0;
        b.right = client.right;
    }
    InvalidateRect(hwnd, &b, TRUE);
}

void InvalidateFrom(HWND hwnd, const State* s, int i)
{
    const Metrics m = Measure(hwnd, s);
    if (m.view == LVS_REPORT) {
        // Rows from i down move; rows below the client area show nothing.
        const RECT& client = m.client;
        // Starts at the header's lower edge and moves down to row i. An i one past the last row,
        // as after removing the last one, still marks the place where that row was. Rows scrolled
        // above the view are held at the header by the max.
        int top = m.header;
        if (Valid(s, i)) top = std::max<int>(top, m.header + (i - s->top) * m.cy);
        else if (i > 0 && Valid(s, i - 1)) top = std::max<int>(top, m.header + (i - s->top) * m.cy);
        if (top >= client.bottom) return;
        RECT r{0, top, client.right, client.bottom};
        InvalidateRect(hwnd, &r, TRUE);
        return;
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// HDM_LAYOUT makes the header fill in wp; its height is kept in headerH for the row geometry.
void LayoutHeader(HWND hwnd, State* s)
{
    if (!s->header) return;
    RECT rc = Client(hwnd);
    WINDOWPOS wp{};
    HDLAYOUT l{&rc, &wp};
    SendMessage(s->header, HDM_LAYOUT, 0, reinterpret_cast<LPARAM>(&l));
    s->headerH = wp.cy;
    bool show = ViewOf(hwnd) == LVS_REPORT && !(StyleOf(hwnd) & LVS_NOCOLUMNHEADER);
    RECT c = Client(hwnd);
    // The header is shifted left by scrollX to stay in line with the columns. Its width includes
    // at least scrollX plus the client width, so its right end still reaches the window's edge.
    SetWindowPos(s->header, nullptr, -s->scrollX, 0, std::max<int>(c.right + s->scrollX, TotalWidth(s) + c.right), wp.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Measures with the font used for painting, so label boxes fit the drawn text. The old font goes
// back before the DC is released.
int StringWidth(HWND hwnd, const State* s, const std::u16string& text)
{
    if (text.empty()) return 0;
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, ctl::PaintFont(s->font));
    SIZE sz{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &sz);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return sz.cx;
}

// Returns the stored text, or asks the parent if the item's text is supplied by callback. A
// sub-item with no stored text gives an empty string.
std::u16string TextOf(HWND hwnd, const State* s, int i, int sub)
{
    const Item& it = s->items[static_cast<size_t>(i)];
    if (it.textCallback) {
        WCHAR buf[264] = {};
        NMLVDISPINFO di{};
        di.item.mask = LVIF_TEXT;
        di.item.iItem = i;
        di.item.iSubItem = sub;
        di.item.pszText = buf;
        di.item.cchTextMax = 260;
        di.item.lParam = it.lParam;
        SendNotify(hwnd, LVN_GETDISPINFO, &di.hdr);
        // The parent may fill buf or point pszText at its own string. The result is copied into a
        // string before buf goes out of scope; null or another callback marker becomes empty text.
        if (!di.item.pszText || di.item.pszText == LPSTR_TEXTCALLBACK) return {};
        return std::u16string(di.item.pszText);
    }
    if (sub < 0 || static_cast<size_t>(sub) >= it.texts.size()) return {};
    return it.texts[static_cast<size_t>(sub)];
}

int ImageOf(HWND hwnd, const State* s, int i)
{
    const Item& it = s->items[static_cast<size_t>(i)];
    if (it.image != I_IMAGECALLBACK) return it.image;
    NMLVDISPINFO di{};
    di.item.mask = LVIF_IMAGE;
    di.item.iItem = i;
    // Preset so that a parent that does not answer leaves a negative index, which the painting
    // code skips.
    di.item.iImage = I_IMAGENONE;
    di.item.lParam = it.lParam;
    SendNotify(hwnd, LVN_GETDISPINFO, &di.hdr);
    return di.item.iImage;
}

namespace {

struct Colors {
    COLORREF text, back;
    bool fill;
};

Colors ItemColors(HWND hwnd, const State* s, int i)
{
    UINT st = s->items[static_cast<size_t>(i)].state;
    // A drop target is drawn like a selected item, and unlike a selection it keeps the highlight
    // when the list has no focus.
    bool sel = (st & LVIS_SELECTED) || (st & LVIS_DROPHILITED);
    COLORREF text = s->text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s->text;
    // The text background falls back to the list background and then to the system window colour.
    // CLR_NONE at either level turns filling off.
    COLORREF back = s->textBk == CLR_DEFAULT ? (s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk) : s->textBk;
    bool fill = back != CLR_NONE;
    if (sel && (s->hasFocus || (st & LVIS_DROPHILITED))) return {GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT), true};
    // An unfocused selection is grey if the style asks for it to stay visible; otherwise the item
    // looks unselected.
    if (sel && (StyleOf(hwnd) & LVS_SHOWSELALWAYS)) return {GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE), true};
    return {text, back, fill};
}

void DrawStateImage(HDC dc, const State* s, const Item& it, int x, const RECT& b)
{
    // Bits 12 to 15 hold a one-based image number, with 0 for none. State 0x2000 gives 2, which
    // draws image 1 of the list or a checked box.
    UINT idx = (it.state & LVIS_STATEIMAGEMASK) >> 12;
    if (!idx) return;
    if (s->images[LVSIL_STATE]) {
        SIZE sz = IconSize(s->images[LVSIL_STATE]);
        ImageList_Draw(s->images[LVSIL_STATE], static_cast<int>(idx) - 1, dc, x, b.top + (b.bottom - b.top - sz.cy) / 2,
                       ILD_TRANSPARENT);
    } else if (Checkboxes(s)) {
        // Centres the 13 pixel box in the row; together with its margins it fits the 16 pixels
        // StateWidth reserves.
        int y = b.top + (b.bottom - b.top - 13) / 2;
        RECT box{x + 1, y, x + 14, y + 13};
        DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_FLAT | (idx == 2 ? DFCS_CHECKED : 0));
    }
}

// Draws one line of text, centred vertically and inset by 2 pixels on both sides. Text that does
// not fit ends in an ellipsis, and ampersands are shown as they are.
void DrawText1(HDC dc, const std::u16string& t, RECT r, int fmt, UINT extra = 0)
{
    UINT just = (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT ? DT_RIGHT
        : (fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER   ? DT_CENTER
                                                         : DT_LEFT;
    r.left += 2;
    r.right -= 2;
    DrawText(dc, t.c_str(), static_cast<int>(t.size()), &r,
             just | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | extra);
}

// Sends one NM_CUSTOMDRAW stage to the parent and returns its CDRF flags. If c is given, its
// colours go out with the notification and whatever the parent leaves there comes back, so the
// caller draws with the changed colours.
LRESULT CustomDraw(HWND hwnd, HDC dc, DWORD stage, int item, int sub, const RECT& rc, UINT state, LPARAM lp, Colors* c)
{
    NMLVCUSTOMDRAW cd{};
    cd.nmcd.dwDrawStage = stage;
    cd.nmcd.hdc = dc;
    cd.nmcd.rc = rc;
    cd.nmcd.dwItemSpec = static_cast<DWORD_PTR>(item);
    cd.nmcd.uItemState = state;
    cd.nmcd.lItemlParam = lp;
    cd.iSubItem = sub;
    if (c) {
        cd.clrText = c->text;
        cd.clrTextBk = c->back;
    }
    LRESULT r = SendNotify(hwnd, NM_CUSTOMDRAW, &cd.nmcd.hdr);
    if (c) {
        c->text = cd.clrText;
        c->back = cd.clrTextBk;
    }
    return r;
}

// Draws one row in stages: item prepaint, then either owner drawing or the cells in display order,
// then focus and item postpaint. globalCd is the parent's answer to the prepaint of the whole list
// and decides whether item stages are sent.
void PaintReportItem(HWND hwnd, State* s, HDC dc, int i, LRESULT globalCd)
{
    Item& it = s->items[static_cast<size_t>(i)];
    RECT b = BoundsOf(hwnd, s, i);
    Colors c = ItemColors(hwnd, s, i);
    UINT cdState = ((it.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((it.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0) |
                   (i == s->hot ? CDIS_HOT : 0);
    LRESULT itemCd = CDRF_DODEFAULT;
    HGDIOBJ savedFont = nullptr;
    if (globalCd & CDRF_NOTIFYITEMDRAW) {
        savedFont = GetCurrentObject(dc, OBJ_FONT);
        itemCd = CustomDraw(hwnd, dc, CDDS_ITEMPREPAINT, i, 0, b, cdState, it.lParam, &c);
        if (itemCd & CDRF_SKIPDEFAULT) return;
        // Handling the notification may have removed rows, so the index is checked again before
        // going on. The same check follows the other calls to the parent below.
        if (!Valid(s, i)) return;
    }
    // The parent paints the whole row here, so the default cells, the focus rectangle and the item
    // postpaint stage are skipped.
    if (StyleOf(hwnd) & LVS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT di{};
        di.CtlType = ODT_LISTVIEW;
        di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        di.itemID = static_cast<UINT>(i);
        di.itemAction = ODA_DRAWENTIRE;
        di.itemState = ((it.state & LVIS_SELECTED) ? ODS_SELECTED : 0) | ((it.state & LVIS_FOCUSED) && s->hasFocus ? ODS_FOCUS : 0);
        di.hwndItem = hwnd;
        di.hDC = dc;
        di.rcItem = b;
        di.itemData = static_cast<ULONG_PTR>(it.lParam);
        SendMessage(GetParent(hwnd), WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
        return;
    }
    bool full = (s->exStyle & LVS_EX_FULLROWSELECT) != 0;
    // Colours for the cells outside column 0 when full-row selection is off: a selected row shows
    // its highlight in column 0 alone.
    Colors plain = c;
    if (it.state & LVIS_SELECTED) {
        plain.text = s->text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s->text;
        plain.back = s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk;
    }
    for (int col : DisplayOrder(s)) {
        const Column& cc = s->cols[static_cast<size_t>(col)];
        RECT cell{b.left + ColumnLeft(s, col), b.top, 0, b.bottom};
        cell.right = cell.left + cc.width;
        // A column dragged to zero width is skipped before the parent is asked for its colours or
        // text.
        if (cell.right <= cell.left) continue;
        Colors cur = (col == 0 || full) ? c : plain;
        // The parent must have asked for sub-item stages in its answer for this row. Changes it
        // makes go to cur, so they do not carry over to the next cell.
        if ((itemCd & CDRF_NOTIFYSUBITEMDRAW) && (globalCd & CDRF_NOTIFYITEMDRAW)) {
            LRESULT sr = CustomDraw(hwnd, dc, CDDS_ITEMPREPAINT | CDDS_SUBITEM, i, col, cell, cdState, it.lParam, &cur);
            if (sr & CDRF_SKIPDEFAULT) continue;
            if (!Valid(s, i)) return;
        }
        // The text comes from the sub-item the column is tied to, which need not equal the
        // column's index.
        std::u16string t = TextOf(hwnd, s, i, cc.subItem);
        if (!Valid(s, i)) return;
        if (col == 0) {
            RECT icon, label;
            ItemRect(hwnd, s, i, LVIR_ICON, &icon);
            ItemRect(hwnd, s, i, LVIR_LABEL, &label);
            // The strip under the state image, indent and icon is filled apart from the label, so
            // the highlight begins at the label unless full-row selection is on.
            if (plain.fill && plain.back != CLR_NONE) {
                RECT pre{cell.left, cell.top, icon.right, cell.bottom};
                SetBkColor(dc, (full && (it.state & LVIS_SELECTED)) ? cur.back : plain.back);
                ExtTextOut(dc, 0, 0, ETO_OPAQUE, &pre, nullptr, 0, nullptr);
            }
            DrawStateImage(dc, s, it, cell.left, b);
            if (s->images[LVSIL_SMALL]) {
                SIZE sz = IconSize(s->images[LVSIL_SMALL]);
                int img = ImageOf(hwnd, s, i);
                // A negative index means no image, but the room for the icon stays so that labels
                // line up.
                if (img >= 0)
                    ImageList_Draw(s->images[LVSIL_SMALL], img, dc, icon.left, b.top + (b.bottom - b.top - sz.cy) / 2,
                                   ILD_TRANSPARENT | ((it.state & LVIS_SELECTED) && s->hasFocus ? ILD_SELECTED : 0));
            }
            RECT lr{label.left, b.top, cell.right, b.bottom};
            if (full) lr = RECT{label.left, b.top, cell.right, b.bottom};
            if (cur.fill && cur.back != CLR_NONE) {
                SetBkColor(dc, cur.back);
                ExtTextOut(dc, 0, 0, ETO_OPAQUE, &lr, nullptr, 0, nullptr);
            }
            SetTextColor(dc, cur.text);
            DrawText1(dc, t, lr, LVCFMT_LEFT);
        } else {
            if (cur.fill && cur.back != CLR_NONE) {
                SetBkColor(dc, cur.back);
                ExtTextOut(dc, 0, 0, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
            }
            SetTextColor(dc, cur.text);
            RECT tr = cell;
            // With the 2 pixel inset in DrawText1, left-aligned text starts 6 pixels into the
            // cell.
            tr.left += 4;
            DrawText1(dc, t, tr, cc.fmt);
        }
    }
    if ((it.state & LVIS_FOCUSED) && s->hasFocus) {
        RECT f;
        ItemRect(hwnd, s, i, LVIR_SELECTBOUNDS, &f);
        // Without full-row selection the focus rectangle shrinks to the label of column 0.
        if (!full) ItemRect(hwnd, s, i, LVIR_LABEL, &f);
        DrawFocusRect(dc, &f);
    }
    // A font the parent selected at item prepaint has served for the cells; the earlier one
    // returns before the postpaint stage.
    if (savedFont) SelectObject(dc, savedFont);
    if (itemCd & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, dc, CDDS_ITEMPOSTPAINT, i, 0, b, cdState, it.lParam, nullptr);
}

// Draws one item in the views other than report. It has no sub-item or item postpaint stage, and
// it does not look at the parent's request for either.
void PaintIconItem(HWND hwnd, State* s, HDC dc, int i, LRESULT globalCd)
{
    Item& it = s->items[static_cast<size_t>(i)];
    RECT b = BoundsOf(hwnd, s, i);
    Colors c = ItemColors(hwnd, s, i);
    UINT cdState = ((it.state & LVIS_SELECTED) ? CDIS_SELECTED : 0) | ((it.state & LVIS_FOCUSED) ? CDIS_FOCUS : 0);
    if (globalCd & CDRF_NOTIFYITEMDRAW) {
        LRESULT r = CustomDraw(hwnd, dc, CDDS_ITEMPREPAINT, i, 0, b, cdState, it.lParam, &c);
        if (r & CDRF_SKIPDEFAULT) return;
        if (!Valid(s, i)) return;
    }
    bool big = ViewOf(hwnd) == LVS_ICON;
    RECT icon, label;
    ItemRect(hwnd, s, i, LVIR_ICON, &icon);
    ItemRect(hwnd, s, i, LVIR_LABEL, &label);
    if (!big) DrawStateImage(dc, s, it, icon.left - StateWidth(s), b);
    HIMAGELIST il = s->images[big ? LVSIL_NORMAL : LVSIL_SMALL];
    if (il) {
        SIZE sz = IconSize(il);
        int img = ImageOf(hwnd, s, i);
        // Large icons are centred in the icon box, 2 pixels below its top. Small ones start at its
        // left edge and are centred in the row's height.
        int x = big ? (icon.left + icon.right - sz.cx) / 2 : icon.left;
        int y = big ? icon.top + 2 : b.top + (b.bottom - b.top - sz.cy) / 2;
        if (img >= 0) ImageList_Draw(il, img, dc, x, y, ILD_TRANSPARENT | ((it.state & LVIS_SELECTED) && s->hasFocus ? ILD_SELECTED : 0));
    }
    std::u16string t = TextOf(hwnd, s, i, 0);
    // An ordinary item leaves the list background showing behind its label; just a selected or
    // drop-highlighted one gets a filled box.
    if (c.fill && c.back != CLR_NONE && (it.state & (LVIS_SELECTED | LVIS_DROPHILITED))) {
        SetBkColor(dc, c.back);
        ExtTextOut(dc, 0, 0, ETO_OPAQUE, &label, nullptr, 0, nullptr);
    }
    SetTextColor(dc, c.text);
    RECT tr = label;
    if (big) {
        tr.left -= 2;
        tr.right += 2;
        DrawText(dc, t.c_str(), static_cast<int>(t.size()), &tr, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else {
        DrawText1(dc, t, tr, LVCFMT_LEFT);
    }
    if ((it.state & LVIS_FOCUSED) && s->hasFocus) DrawFocusRect(dc, &label);
}

} // namespace

// Fills the background, sends the list's prepaint stage, draws the items that meet the clip box,
// then grid lines and postpaint. The font selected at the start is inherited by the item painters
// and put back at both exits.
void Paint(HWND hwnd, State* s, HDC dc)
{
    RECT rc = Client(hwnd);
    COLORREF bk = s->bk == CLR_DEFAULT ? GetSysColor(COLOR_WINDOW) : s->bk;
    HFONT oldFont = static_cast<HFONT>(SelectObject(dc, ctl::PaintFont(s->font)));
    SetBkMode(dc, TRANSPARENT);
    // With CLR_NONE the existing pixels are kept as the background.
    if (bk != CLR_NONE) {
        SetBkColor(dc, bk);
        ExtTextOut(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    }
    LRESULT globalCd = CustomDraw(hwnd, dc, CDDS_PREPAINT, 0, 0, rc, 0, 0, nullptr);
    if (globalCd & CDRF_SKIPDEFAULT) {
        SelectObject(dc, oldFont);
        return;
    }
    DWORD view = ViewOf(hwnd);
    int n = Count(s);
    int first = 0, last = -1;
    int cx = 0, cy = 0;
    CellSize(hwnd, s, &cx, &cy);
    if (view == LVS_REPORT) {
        first = s->top;
        // Goes one past the whole rows that fit so a cut-off row is drawn too. With 180 pixels
        // below the header and 17 pixel rows, the range is top to top + 11, ending at the last
        // item.
        last = std::min(n - 1, s->top + (rc.bottom - HeaderHeight(hwnd, s)) / std::max(1, cy) + 1);
    } else if (view == LVS_LIST) {
        int per = PerColumn(hwnd, s);
        first = s->top * per;
        // Adds one column beyond those that fit for a partly visible one. With 10 rows per column
        // and 3 whole columns, 40 items are covered.
        last = std::min(n - 1, first + per * (rc.right / std::max(1, cx) + 1) - 1);
    } else {
        int per = PerRow(hwnd, s);
        first = s->top * per;
        last = std::min(n - 1, first + per * (rc.bottom / std::max(1, cy) + 1) - 1);
    }
    // Only the items the update region touches are drawn (and asked about):
    // a one-row invalidation of a full list paints that row, not the page.
    RECT clip;
    // If the clip box cannot be read, the whole visible range is drawn.
    const bool clipped = GetClipBox(dc, &clip) != ERROR;
    // The count is read again on each pass because notifications sent while painting may remove
    // items.
    for (int i = first; i <= last && i < Count(s); ++i) {
        if (clipped) {
            RECT b = BoundsOf(hwnd, s, i), hit;
            // A report row is widened to the clip box so that its vertical position alone decides
            // whether it is drawn.
            if (view == LVS_REPORT) b.left = clip.left, b.right = clip.right;
            if (!IntersectRect(&hit, &b, &clip)) continue;
        }
        if (view == LVS_REPORT) PaintReportItem(hwnd, s, dc, i, globalCd);
        else PaintIconItem(hwnd, s, dc, i, globalCd);
    }
    // The lines come after the rows, whose cell fills would otherwise cover them.
    if (view == LVS_REPORT && (s->exStyle & LVS_EX_GRIDLINES)) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DLIGHT));
        HGDIOBJ op = SelectObject(dc, pen);
        int total = TotalWidth(s) - s->scrollX;
        int top = HeaderHeight(hwnd, s);
        // Each line takes the bottom pixel row of its item: a 20 pixel header and 17 pixel rows
        // give y = 36, 53 and so on. The lines continue below the last item down to the client
        // edge.
        for (int y = top + cy - 1; y < rc.bottom; y += cy) {
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, std::min<int>(total, rc.right), y);
        }
        int x = -s->scrollX;
        for (int c : DisplayOrder(s)) {
            x += s->cols[static_cast<size_t>(c)].width;
            MoveToEx(dc, x - 1, top, nullptr);
            LineTo(dc, x - 1, rc.bottom);
        }
        // The pen has to leave the DC before it can be deleted.
        SelectObject(dc, op);
        DeleteObject(pen);
    }
    if (globalCd & CDRF_NOTIFYPOSTPAINT) CustomDraw(hwnd, dc, CDDS_POSTPAINT, 0, 0, rc, 0, 0, nullptr);
    SelectObject(dc, oldFont);
}

// Paints the item into a memory bitmap with the normal painters and wraps it in a new image list,
// which the caller must destroy. An invalid index returns null.
HIMAGELIST CreateDragImage(HWND hwnd, State* s, int i, POINT* origin)
{
    if (!Valid(s, i)) return nullptr;
    RECT r;
    ItemRect(hwnd, s, i, LVIR_SELECTBOUNDS, &r);
    int w = std::max<int>(1, r.right - r.left), h = std::max<int>(1, r.bottom - r.top);
    HDC screen = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ ob = SelectObject(mem, bmp);
    RECT all{0, 0, w, h};
    FillRect(mem, &all, GetSysColorBrush(COLOR_WINDOW));
    // Moving the origin puts the item's client position at the bitmap's top left corner, so the
    // painters can keep using client coordinates.
    SetWindowOrgEx(mem, r.left, r.top, nullptr);
    bool had = s->hasFocus;
    // Focus and selection are taken off while painting so the drag image shows no highlight or
    // focus rectangle; both are put back afterwards.
    s->hasFocus = false;
    UINT st = s->items[static_cast<size_t>(i)].state;
    s->items[static_cast<size_t>(i)].state &= ~(LVIS_SELECTED | LVIS_FOCUSED);
    HGDIOBJ of = SelectObject(mem, ctl::PaintFont(s->font));
    SetBkMode(mem, TRANSPARENT);
    // Passing 0 as globalCd keeps the item custom draw stages from being sent for this off-screen
    // copy.
    if (ViewOf(hwnd) == LVS_REPORT) PaintReportItem(hwnd, s, mem, i, 0);
    else PaintIconItem(hwnd, s, mem, i, 0);
    SelectObject(mem, of);
    // Painting can ask the parent for text and images, which may remove the item, so the index is
    // checked before the state is written back.
    if (Valid(s, i)) s->items[static_cast<size_t>(i)].state = st;
    s->hasFocus = had;
    // The bitmap must be out of the memory DC before ImageList_Add can use it. The image list
    // takes a copy, so the bitmap is deleted afterwards.
    SelectObject(mem, ob);
    DeleteDC(mem);
    ReleaseDC(hwnd, screen);
    HIMAGELIST il = ImageList_Create(w, h, ILC_COLOR32, 1, 0);
    ImageList_Add(il, bmp, nullptr);
    DeleteObject(bmp);
    // Gives the image's top left corner in client coordinates, from which a caller can work out
    // the offset to the cursor.
    if (origin) *origin = POINT{r.left, r.top};
    return il;
}

} // namespace vesk::cc::lv
