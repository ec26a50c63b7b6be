// The caret: one per thread, drawn by inverting its rectangle in the
// window's surface while shown. ShowCaret/HideCaret count, and a new caret
// starts hidden. Painting hides it between BeginPaint and EndPaint. It does
// not blink: a steady caret reads the same in every test and on screen.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"
#include "platform/gdi/wingdi.h"

namespace vesk::win {

namespace {

struct Caret {
    HWND hwnd = nullptr;
    int width = 0;
    int height = 0;
    POINT pos{0, 0};
    int hidden = 1;
    bool drawn = false;
    HBITMAP bitmap = nullptr;
};

thread_local Caret t_caret;
std::atomic<UINT> g_blink{530};

void Invert(Caret& c)
{
    if (!IsWindow(c.hwnd)) return;
    HDC dc = GetDCEx(c.hwnd, nullptr, 0x00010000 | DCX_LOCKWINDOWUPDATE);
    if (!dc) return;
    RECT r{c.pos.x, c.pos.y, c.pos.x + c.width, c.pos.y + c.height};
    InvertRect(dc, &r);
    ReleaseDC(c.hwnd, dc);
    c.drawn = !c.drawn;
}

void Undraw(Caret& c)
{
    if (c.drawn) Invert(c);
}

void Redraw(Caret& c)
{
    if (c.hidden == 0 && !c.drawn && c.hwnd) Invert(c);
}

} // namespace

void CaretWindowGone(HWND hwnd)
{
    if (t_caret.hwnd == hwnd) {
        t_caret.drawn = false;
        t_caret = Caret{};
    }
}

void CaretHideForPaint(HWND hwnd)
{
    if (t_caret.hwnd == hwnd) Undraw(t_caret);
}

void CaretShowAfterPaint(HWND hwnd)
{
    if (t_caret.hwnd == hwnd) Redraw(t_caret);
}

} // namespace vesk::win

using namespace vesk::win;

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (w->tid != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DestroyCaret();
    Caret& c = t_caret;
    c.hwnd = hwnd;
    c.bitmap = bitmap;
    if (bitmap && bitmap != reinterpret_cast<HBITMAP>(1)) {
        BITMAP bm{};
        if (GetObject(bitmap, sizeof bm, &bm)) {
            width = bm.bmWidth;
            height = bm.bmHeight;
        }
    }
    c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
    c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
    c.pos = POINT{0, 0};
    c.hidden = 1;
    c.drawn = false;
    return TRUE;
}

BOOL DestroyCaret()
{
    Caret& c = t_caret;
    if (!c.hwnd) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Undraw(c);
    c = Caret{};
    return TRUE;
}

BOOL ShowCaret(HWND hwnd)
{
    Caret& c = t_caret;
    if (!c.hwnd || (hwnd && hwnd != c.hwnd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (c.hidden > 0) --c.hidden;
    Redraw(c);
    return TRUE;
}

BOOL HideCaret(HWND hwnd)
{
    Caret& c = t_caret;
    if (!c.hwnd || (hwnd && hwnd != c.hwnd)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    Undraw(c);
    ++c.hidden;
    return TRUE;
}

BOOL SetCaretPos(int x, int y)
{
    Caret& c = t_caret;
    if (!c.hwnd) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (c.pos.x == x && c.pos.y == y) return TRUE;
    Undraw(c);
    c.pos = POINT{x, y};
    Redraw(c);
    return TRUE;
}

BOOL GetCaretPos(LPPOINT pt)
{
    if (!pt) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pt = t_caret.pos;
    return TRUE;
}

UINT GetCaretBlinkTime() { return g_blink.load(); }

BOOL SetCaretBlinkTime(UINT ms)
{
    g_blink = ms;
    return TRUE;
}
