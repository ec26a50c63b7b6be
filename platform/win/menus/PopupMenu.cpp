// Popup menu windows, the layout of menus and the painting of their items.
#include "platform/win/menus/PopupMenu.h"

#include "platform/gdi/wingdi.h"
#include "platform/win/WinInternal.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/Menu.h"
#include "platform/win/sysparams.h"

#include <algorithm>

namespace vesk::win::menus {

namespace {

// Horizontal room is reserved during layout and cut away again in DrawItem, so these widths must
// stay in step between LayoutPopup, Measure and the painting code.
constexpr int kCheckCol = 19;   // room left of the text for check marks
constexpr int kArrowCol = 16;   // room right of the text for sub-menu arrows
constexpr int kAccelGap = 16;   // between the label and the accelerator text
constexpr int kSeparator = 9;
constexpr int kBarPad = 6;      // each side of a bar item's text

// A snapshot of one item. `ok` stays false when the menu is unknown or the index is out of range,
// so a caller can tell a missing item from a default one.
struct ItemCopy {
    MenuItem item;
    bool ok = false;
};

// Copies the item while holding the user lock and releases the lock on return. Measuring and
// drawing then work on the copy, because they send messages that run the owner's code, which may
// itself change the menu.
ItemCopy CopyItem(HMENU menu, int index)
{
    UserLock g(UserMutex());
    Menu* m = FindMenu(menu);
    ItemCopy c;
    if (m && index >= 0 && static_cast<size_t>(index) < m->items.size()) {
        c.item = m->items[static_cast<size_t>(index)];
        c.ok = true;
    }
    return c;
}

// Measures one line of text in the font currently selected into `dc`, so the caller must select
// the font first. DT_CALCRECT makes DrawText compute the rectangle without painting.
SIZE TextSize(HDC dc, const std::u16string& s)
{
    SIZE sz{0, 0};
    RECT r{0, 0, 0, 0};
    if (s.empty()) {
        // An empty label still gets the font's height, which keeps its item as tall as a text
        // item.
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        return SIZE{0, tm.tmHeight};
    }
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r, DT_CALCRECT | DT_SINGLELINE);
    sz.cx = r.right - r.left;
    sz.cy = r.bottom - r.top;
    return sz;
}

// System images are small integers stored in the bitmap field, not real GDI handles. They must be
// sorted out before the value reaches GetObject or SelectObject.
bool IsSystemImage(HBITMAP b)
{
    auto v = reinterpret_cast<UINT_PTR>(b);
    return v >= 1 && v <= 11;
}

// The system's images: a window's small icon, or a caption button pushed
// while the item is selected.
void DrawSystemImage(HDC dc, const MenuItem& it, const RECT& r, bool selected, bool grayed)
{
    auto v = reinterpret_cast<UINT_PTR>(it.bitmap);
    if (it.bitmap == HBMMENU_SYSTEM) {
        // For HBMMENU_SYSTEM the item's data holds the window whose icon is shown. The small icon
        // is tried first, then the big one, then the stock application icon, so something is drawn
        // even if the window is gone.
        HWND w = reinterpret_cast<HWND>(it.data);
        HICON icon = w && IsWindow(w) ? reinterpret_cast<HICON>(SendMessage(w, WM_GETICON, ICON_SMALL, 0)) : nullptr;
        if (!icon && w && IsWindow(w)) icon = reinterpret_cast<HICON>(SendMessage(w, WM_GETICON, ICON_BIG, 0));
        if (!icon) icon = LoadIcon(nullptr, IDI_APPLICATION);
        const int s = GetSystemMetrics(SM_CXSMICON);
        DrawIconEx(dc, r.left + (Width(r) - s) / 2, r.top + (Height(r) - s) / 2, icon, s, s, 0, nullptr, DI_NORMAL);
        return;
    }
    const int bw = GetSystemMetrics(SM_CXMENUSIZE) - 2, bh = GetSystemMetrics(SM_CYMENUSIZE) - 4;
    RECT b{r.left + (Width(r) - bw) / 2, r.top + (Height(r) - bh) / 2, 0, 0};
    b.right = b.left + bw;
    b.bottom = b.top + bh;
    UINT glyph = it.bitmap == HBMMENU_MBAR_RESTORE ? DFCS_CAPTIONRESTORE
               : (it.bitmap == HBMMENU_MBAR_MINIMIZE || it.bitmap == HBMMENU_MBAR_MINIMIZE_D) ? DFCS_CAPTIONMIN
                                                                                              : DFCS_CAPTIONCLOSE;
    // The _D images count as inactive whatever the item's state. Inactive also wins over pushed,
    // so a grayed button does not look pressed while selected.
    bool inactive = grayed || it.bitmap == HBMMENU_MBAR_CLOSE_D || it.bitmap == HBMMENU_MBAR_MINIMIZE_D;
    (void)v;
    DrawFrameControl(dc, &b, DFC_CAPTION, glyph | (inactive ? DFCS_INACTIVE : selected ? DFCS_PUSHED : 0));
}

// Owner-drawn items are measured by their owner.
SIZE Measure(HDC dc, const MenuItem& it, HWND owner, bool bar)
{
    if (it.type & MFT_OWNERDRAW) {
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_MENU;
        mis.itemID = it.id;
        mis.itemData = it.data;
        // The height is preset, so an owner that leaves the message unanswered, or a null owner,
        // still yields a row of normal menu height, with no width of its own.
        mis.itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU));
        if (owner) SendMessage(owner, WM_MEASUREITEM, 0, reinterpret_cast<LPARAM>(&mis));
        return SIZE{static_cast<LONG>(mis.itemWidth) + (bar ? 0 : kCheckCol), static_cast<LONG>(mis.itemHeight)};
    }
    if (it.type & MFT_SEPARATOR) return SIZE{0, bar ? 0 : kSeparator};
    // In a bar, 2 * 6 - 4 = 8 is taken off here and LayoutBar adds 12 of padding, so the item ends
    // up 4 wider than SM_CXMENUSIZE.
    if ((it.type & MFT_BITMAP) && IsSystemImage(it.bitmap))
        return SIZE{GetSystemMetrics(SM_CXMENUSIZE) - (bar ? 2 * kBarPad - 4 : 0), GetSystemMetrics(SM_CYMENU) - 1};
    if (it.type & MFT_BITMAP && it.bitmap) {
        BITMAP bm{};
        GetObject(it.bitmap, sizeof bm, &bm);
        return SIZE{bm.bmWidth + (bar ? 2 * kBarPad : kCheckCol), std::max<LONG>(bm.bmHeight + 2, GetSystemMetrics(SM_CYMENU) - 1)};
    }
    std::u16string label;
    SplitText(it.text, &label, nullptr);
    SIZE t = TextSize(dc, label);
    // Text gets 6 pixels of vertical room but no less than the menu height minus one. With
    // SM_CYMENU at 20, text 12 high gives max(18, 19) = 19.
    return SIZE{t.cx, std::max<LONG>(t.cy + 6, GetSystemMetrics(SM_CYMENU) - 1)};
}

// Draws a check, bullet or arrow in a chosen colour by rendering it off screen and copying its
// dark pixels one by one. Light pixels are skipped, so the item's background, highlighted or not,
// shows through.
void DrawGlyph(HDC dc, RECT r, UINT part, COLORREF color)
{
    // The frame-control marks are black on white: copy the black into `color`.
    int w = r.right - r.left, h = r.bottom - r.top;
    HDC mem = CreateCompatibleDC(dc);
    // The bitmap is made compatible with `dc`, not `mem`: a fresh memory DC holds a monochrome
    // bitmap, and one made from it would be monochrome too.
    HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT g{0, 0, w, h};
    DrawFrameControl(mem, &g, DFC_MENU, part);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = GetPixel(mem, x, y);
            if (c != CLR_INVALID && GetRValue(c) < 128) SetPixel(dc, r.left + x, r.top + y, color);
        }
    // The bitmap has to be deselected before it is deleted, since GDI does not delete a bitmap
    // that is still selected into a DC.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
}

// DT_VCENTER works only together with DT_SINGLELINE, so both are added here. Font and background
// mode are left to the caller.
void Text(HDC dc, const std::u16string& s, RECT r, UINT fmt, COLORREF color)
{
    SetTextColor(dc, color);
    DrawText(dc, s.c_str(), static_cast<int>(s.size()), &r, fmt | DT_SINGLELINE | DT_VCENTER);
}

// Window procedure of the popup windows. It keeps the menu handle in the window's extra bytes and
// paints from the item rectangles that LayoutPopup stored in the menu.
LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<CREATESTRUCT*>(lParam);
        // CreatePopupWindow passes the menu as the creation parameter. Storing it this early lets
        // PopupWindowMenu answer for the messages that follow; before this it returns null.
        SetWindowLongPtr(hwnd, 0, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
    // A click in the popup must not activate it, so the active window keeps its activation while
    // the menu is open.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // WM_PAINT fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(dc, &rc, GetSysColorBrush(COLOR_MENU));
        HMENU menu = PopupWindowMenu(hwnd);
        HWND owner = GetWindow(hwnd, GW_OWNER);
        // The count is -1 for a handle that is no longer a menu; the loop then does not run and
        // just the background is painted.
        int n = GetMenuItemCount(menu);
        for (int i = 0; i < n; ++i) DrawItem(dc, menu, i, owner, false, false);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(hwnd);
        RECT r;
        GetWindowRect(hwnd, &r);
        // A window DC has its origin at the window's top left corner, so the screen rectangle is
        // moved to 0,0 before drawing.
        OffsetRect(&r, -r.left, -r.top);
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
        InflateRect(&r, -2, -2);
        // The raised edge takes two pixels on each side; this frame fills the next one in with the
        // menu colour.
        FrameRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        ReleaseDC(hwnd, dc);
        return 0;
    }
    case WM_NCCALCSIZE: {
        // With a nonzero wParam, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the
        // one to adjust; otherwise it points to a plain RECT. Taking kPopupBorder off each side
        // undoes the 2 * kPopupBorder that LayoutPopup adds, so the client area matches the
        // laid-out items exactly.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        InflateRect(r, -kPopupBorder, -kPopupBorder);
        return 0;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

void RegisterPopupClass()
{
    // The static initializer registers the class on the first call; later calls do nothing, and
    // concurrent first calls wait for it.
    static bool done = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.style = CS_SAVEBITS | CS_DBLCLKS;
        wc.lpfnWndProc = PopupProc;
        // Room for the menu handle that WM_NCCREATE stores at offset 0.
        wc.cbWndExtra = sizeof(LONG_PTR);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = POPUPMENU_CLASS;
        RegisterSystemClassEx(wc);
        return true;
    }();
    (void)done;
}

} // namespace

// The font is created on first use and shared from then on, so callers must not delete it.
HFONT MenuFont()
{
    static HFONT font = [] {
        NONCLIENTMETRICS ncm{};
        ncm.cbSize = sizeof ncm;
        SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
        return CreateFontIndirect(&ncm.lfMenuFont);
    }();
    return font;
}

// The menu font at weight 700, for default items. It is shared and cached like MenuFont, which it
// is derived from.
HFONT BoldMenuFont()
{
    static HFONT font = [] {
        LOGFONT lf;
        GetObject(MenuFont(), sizeof lf, &lf);
        lf.lfWeight = 700;
        return CreateFontIndirect(&lf);
    }();
    return font;
}

// Creates the popup at 0,0 and without WS_VISIBLE, so the caller has to place and show it. The
// layout runs first because it supplies the window size and stores the item rectangles that
// painting reads.
HWND CreatePopupWindow(HMENU menu, HWND owner)
{
    RegisterPopupClass();
    SIZE sz = LayoutPopup(menu, owner);
    return CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, POPUPMENU_CLASS, u"", WS_POPUP | WS_CLIPSIBLINGS, 0, 0, sz.cx, sz.cy,
                          owner, nullptr, nullptr, menu);
}

HMENU PopupWindowMenu(HWND popup) { return reinterpret_cast<HMENU>(GetWindowLongPtr(popup, 0)); }

// Lays out the items in columns, stores their client-relative rectangles in the menu and returns
// the full window size, border included. An invalid menu gives 0 by 0; an empty one still gets a
// column 60 wide.
SIZE LayoutPopup(HMENU menu, HWND owner)
{
    int n = GetMenuItemCount(menu);
    if (n < 0) return SIZE{0, 0};
    // The popup window does not exist yet, so text is measured on a screen DC.
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    std::vector<SIZE> sizes(static_cast<size_t>(n));
    std::vector<int> accelW(static_cast<size_t>(n));
    std::vector<UINT> types(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        ItemCopy c = CopyItem(menu, i);
        // The default item is drawn bold: measured bold too.
        HFONT bold = (c.item.state & MFS_DEFAULT) ? BoldMenuFont() : nullptr;
        if (bold) SelectObject(dc, bold);
        sizes[static_cast<size_t>(i)] = Measure(dc, c.item, owner, false);
        std::u16string acc;
        SplitText(c.item.text, nullptr, &acc);
        // Accelerators are measured apart from labels because they form their own right-aligned
        // part of the column. Owner-drawn items do not count here, as their text is not painted by
        // DrawItem.
        accelW[static_cast<size_t>(i)] = acc.empty() || (c.item.type & MFT_OWNERDRAW) ? 0 : TextSize(dc, acc).cx;
        types[static_cast<size_t>(i)] = c.item.type;
        if (bold) SelectObject(dc, MenuFont());
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    // Columns: MFT_MENUBREAK/MENUBARBREAK start a new one.
    std::vector<RECT> rects(static_cast<size_t>(n));
    int x = 0, colStart = 0, maxH = 0;
    // Gives items `from` up to but not including `to` a common left and right edge, then moves `x`
    // past the column. It can run only once the column is complete, since the widest label and the
    // widest accelerator may belong to different items.
    auto closeColumn = [&](int from, int to) {
        int label = 0, acc = 0;
        for (int i = from; i < to; ++i) {
            label = std::max<int>(label, sizes[static_cast<size_t>(i)].cx);
            acc = std::max(acc, accelW[static_cast<size_t>(i)]);
        }
        // With a widest label of 80 and a widest accelerator of 40, the width is 80 + 16 + 40 + 16
        // = 152, and the check column makes it 171.
        int w = (types.empty() ? 0 : 0) + label + (acc ? kAccelGap + acc : 0) + kArrowCol;
        // The first item decides for the whole column. Measure has already added the check column
        // to owner-drawn items, so a column starting with one does not get it again.
        if (from < to && !(types[static_cast<size_t>(from)] & MFT_OWNERDRAW)) w += kCheckCol;
        w = std::max(w, 60);
        for (int i = from; i < to; ++i) {
            rects[static_cast<size_t>(i)].left = x;
            rects[static_cast<size_t>(i)].right = x + w;
        }
        x += w;
    };
    int y = 0;
    for (int i = 0; i < n; ++i) {
        // The test against colStart keeps a break flag on the column's first item from closing an
        // empty column.
        if (i > colStart && (types[static_cast<size_t>(i)] & (MFT_MENUBREAK | MFT_MENUBARBREAK))) {
            closeColumn(colStart, i);
            if (types[static_cast<size_t>(i)] & MFT_MENUBARBREAK) x += 2;
            colStart = i;
            y = 0;
        }
        rects[static_cast<size_t>(i)].top = y;
        y += sizes[static_cast<size_t>(i)].cy;
        rects[static_cast<size_t>(i)].bottom = y;
        maxH = std::max(maxH, y);
    }
    // The last column has no break item after it, so it is closed here.
    closeColumn(colStart, n);
    {
        UserLock g(UserMutex());
        // The lock was free while owners were measuring, so the menu may have vanished or shrunk
        // since. It is looked up again and the loop is bounded by both counts.
        if (Menu* m = FindMenu(menu))
            for (int i = 0; i < n && static_cast<size_t>(i) < m->items.size(); ++i) m->items[static_cast<size_t>(i)].rect = rects[static_cast<size_t>(i)];
    }
    return SIZE{x + 2 * kPopupBorder, maxH + 2 * kPopupBorder};
}

// Places the items in rows no wider than `width`, relative to the bar's top left corner, and
// stores the rectangles and the bar's height in the menu. Returns that height, or 0 for an invalid
// menu.
int LayoutBar(HMENU menu, HWND owner, int width)
{
    int n = GetMenuItemCount(menu);
    if (n < 0) return 0;
    HDC dc = GetDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    int rowH = GetSystemMetrics(SM_CYMENU);
    std::vector<RECT> rects(static_cast<size_t>(n));
    int x = 0, y = 0;
    int rightFrom = -1;
    for (int i = 0; i < n; ++i) {
        ItemCopy c = CopyItem(menu, i);
        SIZE s = Measure(dc, c.item, owner, true);
        int w = (c.item.type & MFT_OWNERDRAW) ? s.cx : s.cx + 2 * kBarPad;
        if (c.item.type & MFT_SEPARATOR) w = 0;
        // With a width of 200 and three items of 80, the third would end at 240 and so starts a
        // second row. Requiring x > 0 keeps an item wider than the bar from leaving an empty row
        // before it.
        if (x > 0 && (x + w > width || (c.item.type & (MFT_MENUBREAK | MFT_MENUBARBREAK)))) {
            x = 0;
            y += rowH;
            // Right justification starts afresh on a new row, so the items shifted below all lie
            // on the last one.
            rightFrom = -1;
        }
        if ((c.item.type & MFT_RIGHTJUSTIFY) && rightFrom < 0) rightFrom = i;
        rects[static_cast<size_t>(i)] = RECT{x, y, x + w, y + rowH};
        x += w;
    }
    // Items from the first right-justified one on move to the right edge of their row.
    if (rightFrom >= 0 && n > 0) {
        // If the last item ends at 250 in a bar 400 wide, the group moves right by 150 and keeps
        // its inner spacing.
        int shift = width - rects[static_cast<size_t>(n - 1)].right;
        if (shift > 0)
            for (int i = rightFrom; i < n; ++i) OffsetRect(&rects[static_cast<size_t>(i)], shift, 0);
    }
    SelectObject(dc, oldFont);
    ReleaseDC(nullptr, dc);
    // An empty bar still takes up one row.
    int height = n ? y + rowH : rowH;
    UserLock g(UserMutex());
    if (Menu* m = FindMenu(menu)) {
        for (int i = 0; i < n && static_cast<size_t>(i) < m->items.size(); ++i) m->items[static_cast<size_t>(i)].rect = rects[static_cast<size_t>(i)];
        m->barHeight = height;
    }
    return height;
}

// Paints one item at the rectangle stored by the last layout, so LayoutPopup or LayoutBar must
// have run and `dc` must share that layout's origin. Selection comes from the item's MFS_HILITE
// state, not from a parameter. An item that no longer exists is skipped.
void DrawItem(HDC dc, HMENU menu, int index, HWND owner, bool bar, bool)
{
    ItemCopy c = CopyItem(menu, index);
    if (!c.ok) return;
    const MenuItem& it = c.item;
    RECT r = it.rect;
    bool selected = (it.state & MFS_HILITE) != 0;
    bool grayed = (it.state & MFS_GRAYED) != 0;
    if (it.type & MFT_OWNERDRAW) {
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_MENU;
        dis.itemID = it.id;
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (selected ? ODS_SELECTED : 0) | (grayed ? ODS_GRAYED | ODS_DISABLED : 0) |
                        ((it.state & MFS_CHECKED) ? ODS_CHECKED : 0) | ((it.state & MFS_DEFAULT) ? ODS_DEFAULT : 0);
        // For menus, WM_DRAWITEM carries the menu handle in hwndItem, and a wParam of 0 marks the
        // sender as a menu.
        dis.hwndItem = reinterpret_cast<HWND>(menu);
        dis.hDC = dc;
        dis.rcItem = r;
        dis.itemData = it.data;
        if (owner) SendMessage(owner, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis));
        // The submenu arrow is the system's, over whatever the owner drew.
        if (!bar && it.sub) {
            int cs = GetSystemMetrics(SM_CXMENUCHECK);
            RECT ar{r.right - kArrowCol + 2, r.top + (Height(r) - cs) / 2, r.right - kArrowCol + 2 + cs,
                    r.top + (Height(r) - cs) / 2 + cs};
            DrawGlyph(dc, ar, DFCS_MENUARROW,
                      GetSysColor(grayed ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        }
        return;
    }
    if (it.type & MFT_SEPARATOR) {
        if (bar) return;
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        // For a separator 9 high at top 0, mid is 9 / 2 - 1 = 3: the shadow line fills row 3 and
        // the highlight row 4, which gives an etched groove.
        int mid = (r.top + r.bottom) / 2 - 1;
        RECT a{r.left + 1, mid, r.right - 1, mid + 1};
        RECT b{r.left + 1, mid + 1, r.right - 1, mid + 2};
        FillRect(dc, &a, GetSysColorBrush(COLOR_3DSHADOW));
        FillRect(dc, &b, GetSysColorBrush(COLOR_3DHIGHLIGHT));
        return;
    }
    if ((it.type & MFT_BITMAP) && IsSystemImage(it.bitmap)) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
        DrawSystemImage(dc, it, r, selected, grayed);
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    COLORREF fg = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    HGDIOBJ oldFont = SelectObject(dc, MenuFont());
    // The result of this SelectObject is dropped on purpose: `oldFont` already holds the DC's
    // original font, which is restored at the end.
    if (it.state & MFS_DEFAULT) SelectObject(dc, BoldMenuFont());
    // Without transparent mode the text would paint a background box over the highlight, and the
    // second embossed copy would wipe out the first.
    SetBkMode(dc, TRANSPARENT);
    std::u16string label, acc;
    SplitText(it.text, &label, &acc);
    RECT tr = r;
    UINT fmt = DT_LEFT;
    if (bar) {
        fmt = DT_CENTER;
    } else {
        // Label and accelerator share this rectangle, one aligned left and the other right; the
        // kAccelGap in the column width keeps them apart.
        tr.left += kCheckCol;
        tr.right -= kArrowCol;
        if (it.type & MFT_RIGHTORDER) fmt = DT_RIGHT;
    }
    // Paints the item's content moved by dx, dy, so the embossed look can run it twice. A bitmap
    // ignores `color`.
    auto paintText = [&](COLORREF color, int dx, int dy) {
        RECT a = tr;
        OffsetRect(&a, dx, dy);
        if (it.type & MFT_BITMAP && it.bitmap) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ o = SelectObject(mem, it.bitmap);
            BITMAP bm{};
            GetObject(it.bitmap, sizeof bm, &bm);
            BitBlt(dc, a.left + (bar ? kBarPad : 0), a.top + (Height(a) - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, o);
            DeleteDC(mem);
            return;
        }
        Text(dc, label, a, fmt, color);
        // DT_NOPREFIX shows an ampersand in the accelerator as it is instead of turning it into an
        // underline.
        if (!acc.empty() && !bar) Text(dc, acc, a, DT_RIGHT | DT_NOPREFIX, color);
    };
    if (grayed && !selected) {
        // Embossed: a white copy below right, the shadow colour on top.
        paintText(GetSysColor(COLOR_3DHIGHLIGHT), 1, 1);
        paintText(GetSysColor(COLOR_GRAYTEXT), 0, 0);
    } else {
        // A grayed item that is selected is drawn once in plain gray, without the embossing, on
        // the highlight colour.
        paintText(grayed ? GetSysColor(COLOR_GRAYTEXT) : fg, 0, 0);
    }
    if (!bar) {
        COLORREF mark = grayed ? GetSysColor(COLOR_GRAYTEXT) : fg;
        int cs = GetSystemMetrics(SM_CXMENUCHECK);
        // The mark sits 3 pixels in and is centred vertically. With a check size of 13 it covers
        // columns 3 to 15, inside the 19 of kCheckCol.
        RECT cr{r.left + 3, r.top + (Height(r) - cs) / 2, r.left + 3 + cs, r.top + (Height(r) - cs) / 2 + cs};
        if (it.state & MFS_CHECKED) {
            if (it.checked) {
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ o = SelectObject(mem, it.checked);
                // The item's own check bitmap is copied unscaled from its top left corner, cut to
                // the system check size.
                BitBlt(dc, cr.left, cr.top, cs, cs, mem, 0, 0, SRCCOPY);
                SelectObject(mem, o);
                DeleteDC(mem);
            } else {
                DrawGlyph(dc, cr, (it.type & MFT_RADIOCHECK) ? DFCS_MENUBULLET : DFCS_MENUCHECK, mark);
            }
        }
        if (it.sub) {
            // The arrow starts 14 pixels before the right edge, within the strip that was kept
            // clear of text above.
            RECT ar{r.right - kArrowCol + 2, r.top + (Height(r) - cs) / 2, r.right - kArrowCol + 2 + cs, r.top + (Height(r) - cs) / 2 + cs};
            DrawGlyph(dc, ar, DFCS_MENUARROW, mark);
        }
    }
    SelectObject(dc, oldFont);
}

} // namespace vesk::win::menus
