// The tab control. Tabs are measured from their text and image (or all one
// size with TCS_FIXEDWIDTH / TCM_SETITEMSIZE) and laid out in rows; with
// TCS_MULTILINE the row of the selected tab moves next to the display area,
// as the user expects of stacked tabs. With TCS_VERTICAL the same layout
// runs down the left edge (TCS_RIGHT: the right edge): rows become columns,
// and the text is drawn with a rotated font.
//
// One row of tabs that does not fit scrolls instead: an up-down control at
// the row's right end moves the row by one tab, the tabs before the first
// visible one leave on the left, and a tab being selected is brought into
// view.
#include "platform/win/commctrl/tabctrl.h"
#include "platform/win/commctrl/updown.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <vector>

namespace vesk::bars {
namespace {

constexpr int kTop = 2;        // room above the first row for the raised selected tab
constexpr int kBodyInset = 4;  // border and margin of the display area
constexpr int kButtonGap = 3;

struct Item {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
    DWORD state = 0;
    RECT rc{};
    int row = 0;
    int start = 0, end = 0; // along the row, before scrolling
    // The text's width in `measuredIn`, -1 until measured: the layout runs
    // on every paint and hit test, and a control of many tabs would measure
    // all their texts each time.
    int textWidth = -1;
    HFONT measuredIn = nullptr;
};

struct TabState {
    std::vector<Item> items;
    int sel = -1;
    int focus = -1;
    HIMAGELIST images = nullptr;
    SIZE itemSize{0, 0};
    SIZE padding{6, 3};
    int minWidth = -1;
    int rows = 1;
    HFONT font = nullptr;
    bool hasFocus = false;
    HWND tips = nullptr;
    DWORD exStyle = 0;
    bool scrolls = false; // one row wider than the control
    int leftmost = 0;     // the first visible tab while it scrolls
    int lastLeftmost = 0; // the most tabs that can be scrolled off
    HWND upDown = nullptr;
};

TabState* State(HWND hwnd) { return ctl::StateOf<TabState>(hwnd); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool Valid(TabState* s, INT_PTR i) { return i >= 0 && i < static_cast<INT_PTR>(s->items.size()); }
bool Buttons(HWND hwnd) { return Style(hwnd) & TCS_BUTTONS; }
bool Vertical(DWORD style) { return style & TCS_VERTICAL; }
// Tabs on the far side of the display area: below it, or right of it when vertical.
bool FarSide(DWORD style) { return style & (Vertical(style) ? TCS_RIGHT : TCS_BOTTOM); }

// A rectangle given along the row (x) and across it (y), in the control's axes.
RECT FromRowAxes(DWORD style, const RECT& r)
{
    return Vertical(style) ? RECT{r.top, r.left, r.bottom, r.right} : r;
}

int TabHeight(HWND hwnd, TabState* s)
{
    if (s->itemSize.cy > 0) return s->itemSize.cy;
    int h = ctl::FontHeight(ctl::PaintFont(s->font));
    int ix = 0, iy = 0;
    if (s->images) ImageList_GetIconSize(s->images, &ix, &iy);
    (void)hwnd;
    return std::max(h, iy) + 2 * s->padding.cy;
}

int TabWidth(HWND hwnd, TabState* s, Item& it)
{
    if ((Style(hwnd) & TCS_FIXEDWIDTH) && s->itemSize.cx > 0) return s->itemSize.cx;
    const HFONT font = ctl::PaintFont(s->font);
    if (it.textWidth < 0 || it.measuredIn != font) {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, font);
        SIZE sz{};
        GetTextExtentPoint32(dc, it.text.c_str(), static_cast<int>(it.text.size()), &sz);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        it.textWidth = sz.cx;
        it.measuredIn = font;
    }
    int w = it.textWidth + 2 * s->padding.cx;
    if (s->images && it.image >= 0) {
        int ix = 0, iy = 0;
        ImageList_GetIconSize(s->images, &ix, &iy);
        w += ix + s->padding.cx / 2;
    }
    int minW = s->minWidth >= 0 ? s->minWidth : 42;
    return std::max(w, minW);
}

int ArrowsWidth() { return 2 * GetSystemMetrics(SM_CXHSCROLL); }

// Shows the up-down control at the row's right end while the row scrolls
// (creating it the first time), hides it otherwise, and keeps its range and
// position those of the row. Only what differs is changed: the layout runs
// on every paint.
void SyncArrows(HWND hwnd, TabState* s, const RECT& c, int rowTop, int rowBottom)
{
    if (!s->scrolls) {
        if (s->upDown && IsWindowVisible(s->upDown)) ShowWindow(s->upDown, SW_HIDE);
        return;
    }
    const int w = ArrowsWidth(), h = GetSystemMetrics(SM_CYHSCROLL);
    const bool bottom = Style(hwnd) & TCS_BOTTOM;
    const RECT want{c.right - w, bottom ? rowTop : rowBottom - h, c.right, bottom ? rowTop + h : rowBottom};
    if (!s->upDown || !IsWindow(s->upDown)) {
        s->upDown = CreateWindowEx(0, UPDOWN_CLASS, u"", WS_CHILD | WS_VISIBLE | UDS_HORZ, want.left, want.top,
                                   w, want.bottom - want.top, hwnd, nullptr, nullptr, nullptr);
    } else {
        RECT now{};
        GetWindowRect(s->upDown, &now);
        MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&now), 2);
        if (!EqualRect(&now, &want) || !IsWindowVisible(s->upDown))
            SetWindowPos(s->upDown, nullptr, want.left, want.top, w, want.bottom - want.top,
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    }
    if (!s->upDown) return;
    int lo = -1, hi = -1;
    SendMessage(s->upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
    if (lo != 0 || hi != s->lastLeftmost) SendMessage(s->upDown, UDM_SETRANGE32, 0, s->lastLeftmost);
    if (SendMessage(s->upDown, UDM_GETPOS32, 0, 0) != s->leftmost) SendMessage(s->upDown, UDM_SETPOS32, 0, s->leftmost);
}

// Whether one row is wider than the control, and how far it may scroll: the
// last tab's end stays in the room left of the arrows.
void MeasureScrolling(TabState* s, DWORD style, int along)
{
    const int n = static_cast<int>(s->items.size());
    const bool buttons = style & TCS_BUTTONS;
    s->scrolls = !(style & (TCS_MULTILINE | TCS_VERTICAL)) && n > 0 && s->items.back().end + (buttons ? 0 : 2) > along;
    if (!s->scrolls) {
        s->leftmost = s->lastLeftmost = 0;
        return;
    }
    const int room = along - (ArrowsWidth() + 1);
    int first = n;
    while (first > 0 && s->items.back().end - s->items[static_cast<size_t>(first - 1)].start <= room) --first;
    s->lastLeftmost = std::min(first, n - 1);
    s->leftmost = std::clamp(s->leftmost, 0, s->lastLeftmost);
}

void Layout(HWND hwnd, TabState* s)
{
    DWORD style = Style(hwnd);
    RECT c = ClientRect(hwnd);
    bool buttons = style & TCS_BUTTONS;
    // Tabs down the side always wrap: a column has no room to scroll.
    bool multi = style & (TCS_MULTILINE | TCS_VERTICAL);
    bool vertical = Vertical(style);
    int along = vertical ? c.bottom : c.right;
    int across = vertical ? c.right : c.bottom;
    int h = TabHeight(hwnd, s);
    int limit = along - (buttons ? 0 : 2);
    int fixed = 0;
    if (style & TCS_FIXEDWIDTH)
        for (Item& it : s->items) fixed = std::max(fixed, TabWidth(hwnd, s, it));
    int x = buttons ? 0 : 2, row = 0;
    for (Item& it : s->items) {
        int w = fixed ? fixed : TabWidth(hwnd, s, it);
        if (multi && x > (buttons ? 0 : 2) && x + w > limit) {
            x = buttons ? 0 : 2;
            ++row;
        }
        it.row = row;
        it.start = x;
        it.end = x + w;
        x += w + (buttons ? kButtonGap : 0);
    }
    s->rows = s->items.empty() ? 1 : row + 1;
    MeasureScrolling(s, style, along);
    const int shift = s->scrolls ? s->items[static_cast<size_t>(s->leftmost)].start - s->items[0].start : 0;
    for (Item& it : s->items) it.rc = RECT{it.start - shift, 0, it.end - shift, h};
    // Stacked tabs: the selected tab's row goes next to the display area.
    int selRow = Valid(s, s->sel) && !buttons ? s->items[static_cast<size_t>(s->sel)].row : s->rows - 1;
    bool bottom = FarSide(style);
    int pitch = h + (buttons ? kButtonGap : 0);
    for (Item& it : s->items) {
        int r = it.row;
        int y;
        if (buttons) {
            y = bottom ? across - (r + 1) * pitch : r * pitch;
        } else {
            r = (r - selRow - 1 + 2 * s->rows) % s->rows; // the selected row becomes the last
            y = bottom ? across - kTop - (r + 1) * h : kTop + r * h;
        }
        OffsetRect(&it.rc, 0, y - it.rc.top);
        it.rc = FromRowAxes(style, it.rc);
    }
    if (s->scrolls) SyncArrows(hwnd, s, c, s->items[0].rc.top, s->items[0].rc.bottom);
    else SyncArrows(hwnd, s, c, 0, 0);
}

// Scrolls the row so that tab `index` is whole left of the arrows: a tab
// before the first visible one becomes the first, one beyond the arrows
// brings in as few tabs as it needs.
void EnsureVisible(HWND hwnd, TabState* s, int index)
{
    Layout(hwnd, s);
    if (!s->scrolls || !Valid(s, index)) return;
    const int before = s->leftmost;
    if (index <= s->leftmost) {
        s->leftmost = index;
    } else {
        const int room = ClientRect(hwnd).right - ArrowsWidth();
        const Item& it = s->items[static_cast<size_t>(index)];
        int first = s->leftmost;
        if (it.end - it.start >= room) first = index;
        else
            while (first < index && it.end - s->items[static_cast<size_t>(first)].start >= room) ++first;
        s->leftmost = first;
    }
    if (s->leftmost == before) return;
    Layout(hwnd, s);
    InvalidateRect(hwnd, nullptr, TRUE);
}

int HeaderHeight(HWND hwnd, TabState* s)
{
    if (s->items.empty() && !Buttons(hwnd)) return kTop + TabHeight(hwnd, s);
    Layout(hwnd, s);
    int h = TabHeight(hwnd, s);
    return Buttons(hwnd) ? s->rows * (h + kButtonGap) : kTop + s->rows * h;
}

int HitTest(HWND hwnd, TabState* s, POINT pt, UINT* flags)
{
    Layout(hwnd, s);
    for (size_t i = 0; i < s->items.size(); ++i) {
        if (!Contains(s->items[i].rc, pt)) continue;
        if (flags) {
            *flags = TCHT_ONITEMLABEL;
            if (s->images && s->items[i].image >= 0) {
                int ix = 0, iy = 0;
                ImageList_GetIconSize(s->images, &ix, &iy);
                // The image stands where the text begins: at the left, at
                // the bottom of a tab on the left edge (its text reads
                // upward), at the top of one on the right edge.
                const RECT& rc = s->items[i].rc;
                DWORD style = Style(hwnd);
                bool onIcon = !Vertical(style) ? pt.x < rc.left + s->padding.cx + ix
                              : FarSide(style) ? pt.y < rc.top + s->padding.cx + iy
                                               : pt.y >= rc.bottom - s->padding.cx - iy;
                if (onIcon) *flags = TCHT_ONITEMICON;
            }
        }
        return static_cast<int>(i);
    }
    if (flags) *flags = TCHT_NOWHERE;
    return -1;
}

void AdjustRect(HWND hwnd, TabState* s, bool larger, RECT* r)
{
    int header = HeaderHeight(hwnd, s);
    DWORD style = Style(hwnd);
    bool buttons = style & TCS_BUTTONS;
    bool bottom = FarSide(style);
    // Insets across the row (near: top or left; far: bottom or right) and along it.
    int side = buttons ? 0 : kBodyInset;
    int near = bottom ? (buttons ? 0 : kBodyInset) : header + (buttons ? 0 : kBodyInset - 2);
    int far = bottom ? header + (buttons ? 0 : kBodyInset - 2) : (buttons ? 0 : kBodyInset);
    int sign = larger ? -1 : 1;
    bool vertical = Vertical(style);
    r->left += sign * (vertical ? near : side);
    r->right -= sign * (vertical ? far : side);
    r->top += sign * (vertical ? side : near);
    r->bottom -= sign * (vertical ? side : far);
}

// Moves the selection to `index` with TCN_SELCHANGING (which may refuse) and TCN_SELCHANGE.
bool Select(HWND hwnd, TabState* s, int index)
{
    if (!Valid(s, index) || index == s->sel) return false;
    NMHDR nm{};
    if (SendNotify(hwnd, TCN_SELCHANGING, &nm)) return false;
    if (!Valid(s, index)) return false;
    s->sel = index;
    s->focus = index;
    EnsureVisible(hwnd, s, index);
    InvalidateRect(hwnd, nullptr, TRUE);
    NMHDR ch{};
    SendNotify(hwnd, TCN_SELCHANGE, &ch);
    return true;
}

void PaintFocus(HWND hwnd, TabState* s, HDC dc, int i, const RECT& content)
{
    if (s->hasFocus && i == s->focus && !(Style(hwnd) & TCS_FOCUSNEVER)) {
        RECT f = content;
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
}

// The image and text of a tab down the side. The text is turned a quarter:
// on the left edge it reads upward from the tab's bottom, on the right edge
// downward from its top; the image comes first in reading order.
void PaintVerticalLabel(HWND hwnd, TabState* s, HDC dc, int i, const RECT& content, int off)
{
    DWORD style = Style(hwnd);
    const Item& it = s->items[static_cast<size_t>(i)];
    bool right = FarSide(style);
    HFONT base = ctl::PaintFont(s->font);
    LOGFONTW lf{};
    GetObject(base, sizeof lf, &lf);
    lf.lfEscapement = lf.lfOrientation = right ? 2700 : 900;
    HFONT turned = CreateFontIndirect(&lf);
    SIZE ext{};
    GetTextExtentPoint32(dc, it.text.c_str(), static_cast<int>(it.text.size()), &ext);
    int ix = 0, iy = 0;
    bool image = s->images && it.image >= 0;
    if (image) ImageList_GetIconSize(s->images, &ix, &iy);
    int thick = content.right - content.left;
    int length = content.bottom - content.top;
    // Start of the label along the reading direction, from the tab's starting end.
    int lead = s->padding.cx;
    if (!image && !(style & TCS_FORCELABELLEFT)) lead = std::max(0, (length - ext.cx) / 2);
    int pos = lead + off; // distance from the starting end
    if (image) {
        int x = content.left + (thick - ix) / 2 + off;
        int y = right ? content.top + pos : content.bottom - pos - iy;
        ImageList_Draw(s->images, it.image, dc, x, y, ILD_TRANSPARENT);
        pos += iy + s->padding.cx / 2;
    }
    int fh = ext.cy;
    HGDIOBJ old = SelectObject(dc, turned);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((it.state & TCIS_HIGHLIGHTED) ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    RECT clip = content;
    InflateRect(&clip, 0, -1);
    // The top of the letters faces the outer edge: the reference point is
    // the top of the text cell.
    int x = right ? content.right - (thick - fh) / 2 + off : content.left + (thick - fh) / 2 + off;
    int y = right ? content.top + pos : content.bottom - pos;
    ExtTextOut(dc, x, y, ETO_CLIPPED, &clip, it.text.c_str(), static_cast<UINT>(it.text.size()), nullptr);
    SetTextAlign(dc, oldAlign);
    SelectObject(dc, old);
    DeleteObject(turned);
    PaintFocus(hwnd, s, dc, i, content);
}

void PaintTab(HWND hwnd, TabState* s, HDC dc, int i)
{
    DWORD style = Style(hwnd);
    const Item& it = s->items[static_cast<size_t>(i)];
    bool selected = i == s->sel;
    bool buttons = style & TCS_BUTTONS;
    bool bottom = FarSide(style);
    bool vertical = Vertical(style);
    RECT r = it.rc;
    if (buttons) {
        bool down = selected || (it.state & TCIS_BUTTONPRESSED);
        if (it.state & TCIS_HIGHLIGHTED) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        if (down) {
            RECT in = r;
            InflateRect(&in, -1, -1);
            if (!(it.state & TCIS_HIGHLIGHTED)) FillRect(dc, &in, GetSysColorBrush(COLOR_3DHILIGHT));
            DrawEdge(dc, &r, (style & TCS_FLATBUTTONS) ? BDR_SUNKENOUTER : EDGE_SUNKEN, BF_RECT);
        } else if (!(style & TCS_FLATBUTTONS)) {
            DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        }
    } else {
        if (selected) {
            // Raised by two pixels, and joined to the body: it covers the
            // body's edge next to it.
            if (vertical) {
                InflateRect(&r, 0, 2);
                if (bottom) r.right += 2, r.left -= 1;
                else r.left -= 2, r.right += 1;
            } else {
                InflateRect(&r, 2, 0);
                if (bottom) r.bottom += 2, r.top -= 1;
                else r.top -= 2, r.bottom += 1;
            }
        }
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        if (it.state & TCIS_HIGHLIGHTED) {
            RECT in = r;
            InflateRect(&in, -2, -2);
            FillRect(dc, &in, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        RECT edge = r;
        UINT open = vertical ? (bottom ? BF_TOP | BF_BOTTOM | BF_RIGHT : BF_TOP | BF_BOTTOM | BF_LEFT)
                             : (bottom ? BF_LEFT | BF_RIGHT | BF_BOTTOM : BF_LEFT | BF_RIGHT | BF_TOP);
        DrawEdge(dc, &edge, EDGE_RAISED, open | BF_SOFT);
    }
    RECT content = r;
    if (style & TCS_OWNERDRAWFIXED) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_TAB;
        dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        dis.itemID = static_cast<UINT>(i);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = selected ? ODS_SELECTED : 0;
        dis.hwndItem = hwnd;
        dis.hDC = dc;
        dis.rcItem = content;
        InflateRect(&dis.rcItem, -2, -2);
        dis.itemData = static_cast<ULONG_PTR>(it.param);
        if (HWND parent = GetParent(hwnd)) SendMessage(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    int off = (buttons && selected) ? 1 : 0;
    if (vertical) {
        PaintVerticalLabel(hwnd, s, dc, i, content, off);
        return;
    }
    RECT text = content;
    text.left += s->padding.cx + off;
    text.right -= s->padding.cx / 2;
    text.top += off;
    text.bottom += off;
    if (s->images && it.image >= 0) {
        int ix = 0, iy = 0;
        ImageList_GetIconSize(s->images, &ix, &iy);
        ImageList_Draw(s->images, it.image, dc, text.left, (text.top + text.bottom - iy) / 2, ILD_TRANSPARENT);
        text.left += ix + s->padding.cx / 2;
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((it.state & TCIS_HIGHLIGHTED) ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
    UINT align = (style & TCS_FORCELABELLEFT) || (s->images && it.image >= 0) ? DT_LEFT : DT_CENTER;
    if (align == DT_CENTER) text.left = content.left + off;
    DrawText(dc, it.text.c_str(), static_cast<int>(it.text.size()), &text, align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    PaintFocus(hwnd, s, dc, i, content);
}

void Paint(HWND hwnd, TabState* s, HDC dc)
{
    Layout(hwnd, s);
    DWORD style = Style(hwnd);
    RECT c = ClientRect(hwnd);
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, ctl::PaintFont(s->font));
    if (!(style & TCS_BUTTONS)) {
        RECT body = c;
        int header = HeaderHeight(hwnd, s);
        if (Vertical(style)) {
            if (FarSide(style)) body.right -= header;
            else body.left += header;
        } else if (style & TCS_BOTTOM) {
            body.bottom -= header;
        } else {
            body.top += header;
        }
        DrawEdge(dc, &body, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    for (size_t i = 0; i < s->items.size(); ++i)
        if (static_cast<int>(i) != s->sel) PaintTab(hwnd, s, dc, static_cast<int>(i));
    // The selected tab last: it overlaps its neighbours.
    if (Valid(s, s->sel)) PaintTab(hwnd, s, dc, s->sel);
    SelectObject(dc, oldFont);
}

void FromItem(Item& it, const TCITEMW* ti)
{
    if (ti->mask & TCIF_TEXT) {
        it.text = ti->pszText && ti->pszText != LPSTR_TEXTCALLBACK ? ti->pszText : u"";
        it.textWidth = -1;
    }
    if (ti->mask & TCIF_IMAGE) it.image = ti->iImage;
    if (ti->mask & TCIF_PARAM) it.param = ti->lParam;
    if (ti->mask & TCIF_STATE) it.state = (it.state & ~ti->dwStateMask) | (ti->dwState & ti->dwStateMask);
}

void Key(HWND hwnd, TabState* s, WPARAM vk)
{
    NMTCKEYDOWN kd{};
    kd.wVKey = static_cast<WORD>(vk);
    SendNotify(hwnd, TCN_KEYDOWN, &kd.hdr);
    int n = static_cast<int>(s->items.size());
    if (n == 0) return;
    int cur = Valid(s, s->focus) ? s->focus : std::max(s->sel, 0);
    int to = cur;
    bool ctrl = GetKeyState(VK_CONTROL) < 0;
    switch (vk) {
    case VK_LEFT:
    case VK_UP:
        to = cur - 1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        to = cur + 1;
        break;
    case VK_HOME:
        to = 0;
        break;
    case VK_END:
        to = n - 1;
        break;
    case VK_TAB:
        if (!ctrl) return;
        // Ctrl+Tab goes round the tabs.
        to = (cur + (GetKeyState(VK_SHIFT) < 0 ? n - 1 : 1)) % n;
        break;
    case VK_PRIOR:
        if (!ctrl) return;
        to = (cur + n - 1) % n;
        break;
    case VK_NEXT:
        if (!ctrl) return;
        to = (cur + 1) % n;
        break;
    default:
        return;
    }
    to = std::clamp(to, 0, n - 1);
    Select(hwnd, s, to);
}

} // namespace

LRESULT CALLBACK TabControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TabState* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new TabState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        // A font of the same handle made anew measures otherwise.
        for (Item& it : s->items) it.textWidth = -1;
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case WM_SIZE:
        Layout(hwnd, s);
        if (Valid(s, s->sel)) EnsureVisible(hwnd, s, s->sel);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_HSCROLL:
        // The arrows: one tab along, whatever the position they report.
        if (LOWORD(wParam) == SB_THUMBPOSITION && s->upDown && reinterpret_cast<HWND>(lParam) == s->upDown) {
            Layout(hwnd, s);
            const int pos = static_cast<short>(HIWORD(wParam));
            if (s->scrolls && pos != s->leftmost) {
                s->leftmost = std::clamp(s->leftmost + (pos < s->leftmost ? -1 : 1), 0, s->lastLeftmost);
                Layout(hwnd, s);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        s->hasFocus = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        NMHDR nm{};
        SendNotify(hwnd, msg == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS, &nm);
        return 0;
    }
    case WM_KEYDOWN:
        Key(hwnd, s, wParam);
        return 0;
    case WM_LBUTTONDOWN: {
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        DWORD style = Style(hwnd);
        if (!(style & TCS_FOCUSNEVER) && ((style & TCS_FOCUSONBUTTONDOWN) || !(style & TCS_BUTTONS))) SetFocus(hwnd);
        int i = HitTest(hwnd, s, pt, nullptr);
        if (i >= 0) Select(hwnd, s, i);
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        NMHDR nm{};
        SendNotify(hwnd, msg == WM_LBUTTONUP ? NM_CLICK : NM_RCLICK, &nm);
        return 0;
    }
    case TCM_GETITEMCOUNT:
        return static_cast<LRESULT>(s->items.size());
    case TCM_INSERTITEMW: {
        auto* ti = reinterpret_cast<const TCITEMW*>(lParam);
        int at = static_cast<int>(wParam);
        if (!ti || at < 0) return -1;
        at = std::min<int>(at, static_cast<int>(s->items.size()));
        Item it;
        FromItem(it, ti);
        s->items.insert(s->items.begin() + at, it);
        if (s->sel >= at) ++s->sel;
        if (s->focus >= at) ++s->focus;
        // The first tab becomes the selection, without notifications.
        if (s->sel < 0) s->sel = s->focus = 0;
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case TCM_SETITEMW: {
        auto* ti = reinterpret_cast<const TCITEMW*>(lParam);
        if (!ti || !Valid(s, static_cast<INT_PTR>(wParam))) return FALSE;
        FromItem(s->items[wParam], ti);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_GETITEMW: {
        auto* ti = reinterpret_cast<TCITEMW*>(lParam);
        if (!ti || !Valid(s, static_cast<INT_PTR>(wParam))) return FALSE;
        const Item& it = s->items[wParam];
        if ((ti->mask & TCIF_TEXT) && ti->pszText) CopyOut(it.text, ti->pszText, ti->cchTextMax);
        if (ti->mask & TCIF_IMAGE) ti->iImage = it.image;
        if (ti->mask & TCIF_PARAM) ti->lParam = it.param;
        if (ti->mask & TCIF_STATE) ti->dwState = it.state & ti->dwStateMask;
        return TRUE;
    }
    case TCM_DELETEITEM: {
        int i = static_cast<int>(wParam);
        if (!Valid(s, i)) return FALSE;
        s->items.erase(s->items.begin() + i);
        // Deleting the selected tab leaves no selection; the owner picks one.
        if (s->sel == i) s->sel = -1;
        else if (s->sel > i) --s->sel;
        if (s->focus == i) s->focus = -1;
        else if (s->focus > i) --s->focus;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        s->items.clear();
        s->sel = s->focus = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TCM_GETCURSEL:
        return s->sel;
    case TCM_SETCURSEL: {
        int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (!Valid(s, i)) return -1;
        int old = s->sel;
        s->sel = s->focus = i;
        EnsureVisible(hwnd, s, i);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETCURFOCUS:
        return s->focus;
    case TCM_SETCURFOCUS: {
        int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (!Valid(s, i)) return 0;
        if (Buttons(hwnd)) {
            s->focus = i;
            EnsureVisible(hwnd, s, i);
            InvalidateRect(hwnd, nullptr, TRUE);
            NMHDR nm{};
            SendNotify(hwnd, TCN_FOCUSCHANGE, &nm);
        } else {
            Select(hwnd, s, i);
        }
        return 0;
    }
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !Valid(s, static_cast<INT_PTR>(wParam))) return FALSE;
        Layout(hwnd, s);
        *r = s->items[wParam].rc;
        return TRUE;
    }
    case TCM_HITTEST: {
        auto* hi = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!hi) return -1;
        return HitTest(hwnd, s, hi->pt, &hi->flags);
    }
    case TCM_ADJUSTRECT:
        if (lParam) AdjustRect(hwnd, s, wParam != 0, reinterpret_cast<RECT*>(lParam));
        return 0;
    case TCM_SETIMAGELIST: {
        HIMAGELIST old = s->images;
        s->images = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(old);
    }
    case TCM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(s->images);
    case TCM_REMOVEIMAGE: {
        int img = static_cast<int>(wParam);
        if (s->images) ImageList_Remove(s->images, img);
        for (Item& it : s->items) {
            if (it.image == img) it.image = -1;
            else if (it.image > img) --it.image;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case TCM_SETITEMSIZE: {
        Layout(hwnd, s);
        // Width along the row and height across it, whichever way the row runs.
        int length = 0;
        if (Valid(s, 0)) {
            const RECT& rc = s->items[0].rc;
            length = Vertical(Style(hwnd)) ? rc.bottom - rc.top : rc.right - rc.left;
        }
        SIZE old{length, TabHeight(hwnd, s)};
        s->itemSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
        InvalidateRect(hwnd, nullptr, TRUE);
        return MAKELONG(old.cx, old.cy);
    }
    case TCM_SETPADDING:
        s->padding = SIZE{LOWORD(lParam), HIWORD(lParam)};
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TCM_SETMINTABWIDTH: {
        int old = s->minWidth >= 0 ? s->minWidth : 42;
        s->minWidth = static_cast<int>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case TCM_GETROWCOUNT:
        Layout(hwnd, s);
        return s->rows;
    case TCM_HIGHLIGHTITEM: {
        if (!Valid(s, static_cast<INT_PTR>(wParam))) return FALSE;
        DWORD& st = s->items[wParam].state;
        st = LOWORD(lParam) ? (st | TCIS_HIGHLIGHTED) : (st & ~TCIS_HIGHLIGHTED);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DESELECTALL:
        for (size_t i = 0; i < s->items.size(); ++i)
            if (!wParam || static_cast<int>(i) != s->sel) s->items[i].state &= ~TCIS_BUTTONPRESSED;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TCM_SETITEMEXTRA:
        return s->items.empty() ? TRUE : FALSE;
    case TCM_GETTOOLTIPS:
        return reinterpret_cast<LRESULT>(s->tips);
    case TCM_SETTOOLTIPS:
        s->tips = reinterpret_cast<HWND>(wParam);
        return 0;
    case TCM_SETEXTENDEDSTYLE: {
        DWORD old = s->exStyle;
        s->exStyle = wParam ? (old & ~static_cast<DWORD>(wParam)) | (static_cast<DWORD>(lParam) & static_cast<DWORD>(wParam)) : static_cast<DWORD>(lParam);
        return old;
    }
    case TCM_GETEXTENDEDSTYLE:
        return s->exStyle;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
