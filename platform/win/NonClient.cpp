// The non-client area: borders, edges, the caption of overlapped, popup and
// child windows, and the window's own scroll bars.
#include "platform/win/WinInternal.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace vesk::win {

// Paints window frames and captions and tells which part of a caption lies under a point.
// LayOutCaption works out the caption's geometry from the styles and the window rectangle; hit
// testing, the enabled query and the drawing all use its result, so what is clicked matches what
// is drawn. DrawNonClient copies the window's state under the user lock, then paints from the
// outside in, shrinking one rectangle as each edge is done. Press, title and redraw requests end
// in DrawNonClient. The pressed button is kept per thread.
HDC MakeWindowDC(Wnd* w, bool window, bool clipChildren, bool clipSiblings, HRGN extra, bool intersect);
void DrawScrollBars(HDC dc, HWND hwnd, const RECT& clientInWindow, DWORD style);

namespace {

void Fill(HDC dc, const RECT& r, int color)
{
    RECT rr = r;
    FillRect(dc, &rr, GetSysColorBrush(color));
}

// A frame `width` pixels wide inside `r`, in two colours: top-left and bottom-right.
void Bevel(HDC dc, RECT& r, int topLeft, int bottomRight)
{
    // The top and left strips stop one pixel short, so the top-right and bottom-left corner pixels
    // take the bottom-right colour.
    Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    // The caller's rectangle shrinks, so successive calls nest inwards.
    InflateRect(&r, -1, -1);
}

// Leaves `r` smaller by `width` on each side; a width of zero or less draws nothing and leaves `r`
// alone.
void Band(HDC dc, RECT& r, int width, int color)
{
    for (int i = 0; i < width; ++i) Bevel(dc, r, color, color);
}

// The font of a caption's title: the caption font, or the small caption font
// for a tool window's small caption. Made once for each and made again when
// the desktop's look changes it; shared by every thread that draws frames.
HFONT CaptionFont(bool small)
{
    static std::mutex mu;
    static LOGFONT made[2]{};
    static HFONT fonts[2]{};
    NONCLIENTMETRICS metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return nullptr;
    const LOGFONT& wanted = small ? metrics.lfSmCaptionFont : metrics.lfCaptionFont;
    std::lock_guard g(mu);
    const int i = small ? 1 : 0;
    // A font is made on first use or when the system's description differs from the one it was
    // made from. If creation fails, the earlier font, or null, is returned.
    if (!fonts[i] || std::memcmp(&made[i], &wanted, sizeof wanted) != 0) {
        // The old font stays alive: another thread may be drawing with it.
        if (HFONT font = CreateFontIndirect(&wanted)) {
            fonts[i] = font;
            made[i] = wanted;
        }
    }
    return fonts[i];
}

} // namespace

// A raised button face (caption buttons, scroll arrows and thumbs).
void DrawRaisedBox(HDC dc, RECT r)
{
    // Two one-pixel bevels, then the face in what is left. `r` is a copy, so the caller's
    // rectangle keeps its size.
    Bevel(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    Bevel(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
    Fill(dc, r, COLOR_3DFACE);
}

namespace {

// The caption button being held down (shown pushed while the mouse is over it).
thread_local HWND t_pressedWnd = nullptr;
thread_local LRESULT t_pressedHit = 0;

// The close button is disabled by the class (CS_NOCLOSE) or by the system
// menu, when its Close item is greyed or gone.
bool CloseDisabled(HWND hwnd, UINT classStyle)
{
    return (classStyle & CS_NOCLOSE) || SysCommandDisabled(hwnd, SC_CLOSE);
}

} // namespace

// The result is in the coordinates of `whole`; without a caption the bar stays empty. Example: a
// window 200 wide at 0,0 with a frame of 4 and a caption height of 19 gives a bar of 4,4 to
// 196,22. Buttons are 14 high and 16 wide: close spans x 178 to 194, maximise 160 to 176, minimise
// 144 to 160, and the title must end at 142.
CaptionLayout LayOutCaption(HWND hwnd, DWORD style, DWORD exStyle, const RECT& whole)
{
    CaptionLayout l;
    const bool iconic = (style & WS_MINIMIZE) != 0;
    const bool tool = (exStyle & WS_EX_TOOLWINDOW) != 0;
    int fx, fy;
    // Client and static edges are drawn below the caption, so they must not push the bar inwards.
    if (iconic) fx = fy = GetSystemMetrics(SM_CXEDGE);
    else FrameSize(style, exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), &fx, &fy);
    // A minimised window is all caption, whatever its style.
    int cap = iconic ? DrawnFrameMetric(tool ? SM_CYSMCAPTION : SM_CYCAPTION) : CaptionHeight(style, exStyle);
    if (iconic) cap = std::min(cap, Height(whole) - 2 * fy);
    // The caption height includes a one-pixel line under the bar, so a height of 1 leaves no bar.
    if (cap <= 1) return l;
    l.bar = RECT{whole.left + fx, whole.top + fy, whole.right - fx, whole.top + fy + cap - 1};
    l.textRight = l.bar.right;
    if (!(style & WS_SYSMENU)) return l;
    const int bh = std::max(1, Height(l.bar) - 4), bw = bh + 2;
    const int top = l.bar.top + (Height(l.bar) - bh) / 2;
    auto at = [&](int right) { return RECT{right - bw, top, right, top + bh}; };
    UINT classStyle = 0;
    // The lock covers only the class lookup and is released before the system menu is asked about
    // Close.
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        classStyle = w->cls ? w->cls->style : 0;
    }
    RECT close = at(l.bar.right - 2);
    l.buttons.push_back({HTCLOSE, close, DFCS_CAPTIONCLOSE, !CloseDisabled(hwnd, classStyle)});
    int left = close.left;
    if (!tool && (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX))) {
        // Both are shown when either is wanted; the one not wanted is disabled.
        RECT max = at(close.left - 2);
        RECT min = at(max.left);
        l.buttons.push_back({HTMAXBUTTON, max, (style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX,
                             (style & WS_MAXIMIZEBOX) != 0});
        // On a minimised window this button becomes Restore and is enabled even without
        // WS_MINIMIZEBOX.
        l.buttons.push_back({HTMINBUTTON, min, iconic ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN,
                             iconic || (style & WS_MINIMIZEBOX) != 0});
        left = min.left;
    } else if (!tool && (exStyle & WS_EX_CONTEXTHELP)) {
        RECT help = at(close.left - 2);
        l.buttons.push_back({HTHELP, help, DFCS_CAPTIONHELP, true});
        left = help.left;
    }
    l.textRight = left - 2;
    if (!tool) l.sysMenu = RECT{l.bar.left, l.bar.top, l.bar.left + Height(l.bar) - 1, l.bar.bottom};
    return l;
}

LRESULT CaptionHitTest(HWND hwnd, DWORD style, DWORD exStyle, const RECT& whole, POINT pt)
{
    CaptionLayout l = LayOutCaption(hwnd, style, exStyle, whole);
    // The bottom test lets `bar.bottom` itself through: the line under the bar counts as caption.
    if (IsRectEmpty(&l.bar) || pt.y < l.bar.top || pt.y > l.bar.bottom || pt.x < l.bar.left || pt.x >= l.bar.right)
        return HTNOWHERE;
    // Only x is compared, so the strips of the bar above and below a button belong to it too.
    // Disabled buttons are reported as well; CaptionButtonEnabled tells them apart.
    for (const auto& b : l.buttons)
        if (pt.x >= b.rect.left && pt.x < b.rect.right) return b.hit;
    if (PtInRect(&l.sysMenu, pt)) return HTSYSMENU;
    return HTCAPTION;
}

// False also when the window is gone or its caption has no such button.
bool CaptionButtonEnabled(HWND hwnd, LRESULT hit)
{
    RECT whole;
    DWORD style, exStyle;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return false;
        UserLock g(UserMutex());
        whole = RECT{0, 0, Width(w->rcWindow), Height(w->rcWindow)};
        style = w->style;
        exStyle = w->exStyle;
    }
    for (const auto& b : LayOutCaption(hwnd, style, exStyle, whole).buttons)
        if (b.hit == hit) return b.enabled;
    return false;
}

void SetPressedCaptionButton(HWND hwnd, LRESULT hit)
{
    // Repeated calls with the same state cause no repaint.
    if (t_pressedWnd == hwnd && t_pressedHit == hit) return;
    HWND before = t_pressedWnd;
    // A hit of 0 means nothing is pressed. The new state is stored before either caption is
    // redrawn, since DrawNonClient reads it.
    t_pressedWnd = hit ? hwnd : nullptr;
    t_pressedHit = hit;
    if (before && before != hwnd) RedrawCaption(before);
    RedrawCaption(hwnd);
}

// The region argument is ignored: the whole frame is drawn each time.
void DrawNonClient(HWND hwnd, HRGN)
{
    DWORD style, exStyle;
    RECT clientInWindow;
    RECT whole;
    bool active;
    bool managed;
    RECT ext;
    std::u16string title;
    HDC dc;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return;
        UserLock g(UserMutex());
        style = w->style;
        exStyle = w->exStyle;
        whole = RECT{0, 0, Width(w->rcWindow), Height(w->rcWindow)};
        clientInWindow = w->rcClient;
        OffsetRect(&clientInWindow, -w->rcWindow.left, -w->rcWindow.top);
        if (EqualRect(&whole, &clientInWindow)) return;
        HRGN client = CreateRectRgn(clientInWindow.left, clientInWindow.top, clientInWindow.right, clientInWindow.bottom);
        // The client rectangle is cut out of the DC, so no fill below can touch the client area.
        // MakeWindowDC works on its own copy of the region, which can be deleted at once.
        dc = MakeWindowDC(w.get(), true, false, (style & WS_CLIPSIBLINGS) != 0, client, false);
        DeleteObject(client);
        title = w->text;
        managed = w->managerFrame;
        ext = w->managerExtents;
        Wnd* top = TopLevelOf(w.get());
        // A child's caption follows the active state of its top-level window.
        active = top && top->queue && top->queue->active == top->hwnd;
        // An MDI child shows active while it is its client's active child.
        if (active && (exStyle & WS_EX_MDICHILD)) active = w->ncActive;
    }
    if (!dc) return;
    const bool iconic = (style & WS_MINIMIZE) != 0;
    RECT r = whole;
    if (managed) {
        // The window manager draws the frame and caption around what is left.
        if (iconic) {
            ReleaseDC(hwnd, dc);
            return;
        }
        r = RECT{whole.left + ext.left, whole.top + ext.top, whole.right - ext.right, whole.bottom - ext.bottom};
        // With these bits gone none of the frame branches below runs; menu bar, inner edges and
        // scroll bars are still drawn.
        style &= ~(WS_CAPTION | WS_THICKFRAME | WS_DLGFRAME | WS_BORDER);
        exStyle &= ~WS_EX_DLGMODALFRAME;
    }
    if (iconic) {
        // A minimised window is its caption in a raised edge.
        Bevel(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        Bevel(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
        Fill(dc, r, COLOR_3DFACE);
    } else if (style & WS_THICKFRAME) {
        Bevel(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        Bevel(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
        // The two bevels have used 2 pixels of the frame, so the band fills the rest: a frame of 4
        // gets a band of 2.
        Band(dc, r, DrawnFrameMetric(SM_CXFRAME) - 2, COLOR_ACTIVEBORDER);
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        Bevel(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        Bevel(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
        Band(dc, r, DrawnFrameMetric(SM_CXDLGFRAME) - 2, COLOR_3DFACE);
    } else if (style & WS_BORDER) {
        Band(dc, r, 1, COLOR_WINDOWFRAME);
    }
    // Takes `whole`, not the shrunken `r`, because the layout adds the frame width itself.
    CaptionLayout cap = LayOutCaption(hwnd, style, exStyle, whole);
    if (!IsRectEmpty(&cap.bar)) {
        const RECT& c = cap.bar;
        Fill(dc, c, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        Fill(dc, RECT{c.left, c.bottom, c.right, c.bottom + 1}, COLOR_3DFACE);
        for (const auto& b : cap.buttons) {
            RECT br = b.rect;
            UINT state = b.glyph;
            // A disabled button is never shown pushed.
            if (!b.enabled) state |= DFCS_INACTIVE;
            else if (t_pressedWnd == hwnd && t_pressedHit == b.hit) state |= DFCS_PUSHED;
            DrawFrameControl(dc, &br, DFC_CAPTION, state);
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text{c.left + 4, c.top, cap.textRight, c.bottom};
        if (!title.empty() && text.right > text.left) {
            // The title in the caption font, in the middle of the bar.
            HGDIOBJ old = nullptr;
            if (HFONT font = CaptionFont((exStyle & WS_EX_TOOLWINDOW) != 0)) old = SelectObject(dc, font);
            TEXTMETRIC tm{};
            GetTextMetrics(dc, &tm);
            // Needs the metrics of the font just selected. A font 14 high in a bar of 18 starts 2
            // down; one taller than the bar starts at its top and is clipped below.
            const int top = text.top + std::max(0, (static_cast<int>(text.bottom - text.top) - static_cast<int>(tm.tmHeight)) / 2);
            ExtTextOut(dc, text.left, top, ETO_CLIPPED, &text, title.c_str(), static_cast<UINT>(title.size()), nullptr);
            if (old) SelectObject(dc, old);
        }
        r.top = c.bottom + 1;
    }
    if (iconic) {
        ReleaseDC(hwnd, dc);
        return;
    }
    if (!(style & WS_CHILD) && HasMenuBar(hwnd)) {
        // These widths match the bevels drawn further down, so the menu bar stops where the
        // client's edge begins.
        int clientEdge = (exStyle & WS_EX_CLIENTEDGE) ? 2 : (exStyle & WS_EX_STATICEDGE) ? 1 : 0;
        RECT bar{r.left, r.top, r.right, clientInWindow.top - clientEdge};
        if (bar.bottom > bar.top) PaintMenuBar(dc, hwnd, bar);
        r.top = bar.bottom;
    }
    if (exStyle & WS_EX_CLIENTEDGE) {
        Bevel(dc, r, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
        Bevel(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if (exStyle & WS_EX_STATICEDGE) Bevel(dc, r, COLOR_3DSHADOW, COLOR_3DHIGHLIGHT);
    DrawScrollBars(dc, hwnd, clientInWindow, style);
    // Releasing the DC also reports the drawn area to the display, so every path that got a DC has
    // to end here or in an earlier release.
    ReleaseDC(hwnd, dc);
}

void RedrawCaption(HWND hwnd)
{
    DWORD style = 0;
    bool visible = false;
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        style = w->style;
        visible = IsVisibleChain(w.get());
    }
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME; both must be set, or a plain border would
    // pass for a caption.
    if (visible && ((style & WS_CAPTION) == WS_CAPTION || (style & WS_MINIMIZE))) DrawNonClient(hwnd, nullptr);
}

void TitleChanged(HWND hwnd)
{
    bool top = false;
    std::u16string title;
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        top = IsDisplayed(w.get());
        title = w->text;
    }
    // Called on a copy of the title, after the lock is released.
    if (top) CurrentDisplayBackend()->TopLevelTitle(hwnd, title);
    RedrawCaption(hwnd);
}

} // namespace vesk::win
