// The non-client area: borders, edges, the caption of overlapped, popup and
// child windows, and the window's own scroll bars.
#include "platform/win/WinInternal.h"

#include "platform/gdi/wingdi.h"

namespace vesk::win {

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
    Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    InflateRect(&r, -1, -1);
}

void Band(HDC dc, RECT& r, int width, int color)
{
    for (int i = 0; i < width; ++i) Bevel(dc, r, color, color);
}

} // namespace

// A raised button face (caption buttons, scroll arrows and thumbs).
void DrawRaisedBox(HDC dc, RECT r)
{
    Bevel(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    Bevel(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
    Fill(dc, r, COLOR_3DFACE);
}

void DrawNonClient(HWND hwnd, HRGN)
{
    DWORD style, exStyle;
    RECT clientInWindow;
    RECT whole;
    bool active;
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
        dc = MakeWindowDC(w.get(), true, false, (style & WS_CLIPSIBLINGS) != 0, client, false);
        DeleteObject(client);
        title = w->text;
        Wnd* top = TopLevelOf(w.get());
        active = top && top->queue && top->queue->active == top->hwnd;
    }
    if (!dc) return;
    RECT r = whole;
    if (style & WS_THICKFRAME) {
        Bevel(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        Bevel(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
        Band(dc, r, GetSystemMetrics(SM_CXFRAME) - 2, COLOR_ACTIVEBORDER);
    } else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        Bevel(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        Bevel(dc, r, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW);
        Band(dc, r, GetSystemMetrics(SM_CXDLGFRAME) - 2, COLOR_3DFACE);
    } else if (style & WS_BORDER) {
        Band(dc, r, 1, COLOR_WINDOWFRAME);
    }
    int cap = CaptionHeight(style, exStyle);
    if (cap) {
        RECT c{r.left, r.top, r.right, r.top + cap - 1};
        Fill(dc, c, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        Fill(dc, RECT{r.left, r.top + cap - 1, r.right, r.top + cap}, COLOR_3DFACE);
        // Caption buttons, right to left.
        int size = cap - 5;
        int x = c.right - 2;
        if (style & WS_SYSMENU) {
            RECT b{x - size - 2, c.top + 2, x, c.top + 2 + size};
            DrawRaisedBox(dc, b);
            x = b.left - 2;
            if (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                RECT m{x - size - 2, c.top + 2, x, c.top + 2 + size};
                DrawRaisedBox(dc, m);
                RECT n{m.left - size - 2, c.top + 2, m.left, c.top + 2 + size};
                DrawRaisedBox(dc, n);
                x = n.left - 2;
            }
        }
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text{c.left + 4, c.top, x, c.bottom};
        if (!title.empty())
            ExtTextOut(dc, text.left, text.top + 2, ETO_CLIPPED, &text, title.c_str(), static_cast<UINT>(title.size()), nullptr);
        r.top += cap;
    }
    if (!(style & WS_CHILD) && HasMenuBar(hwnd)) {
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
    if (visible && (style & WS_CAPTION) == WS_CAPTION) DrawNonClient(hwnd, nullptr);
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
    if (top) CurrentDisplayBackend()->TopLevelTitle(hwnd, title);
    RedrawCaption(hwnd);
}

} // namespace vesk::win
