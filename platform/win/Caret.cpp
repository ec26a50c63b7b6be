// The caret: one per thread, drawn by inverting its rectangle in the
// window's surface while shown. ShowCaret/HideCaret count, and a new caret
// starts hidden. Painting hides it between BeginPaint and EndPaint. A shown
// caret blinks: the thread's message loop inverts it every blink time,
// through a timer of the layer that makes no message.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <vector>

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
// GetDC on the caret's window takes the caret off until the DC is released,
// so drawing through it never mixes with the inverted pixels.
thread_local std::vector<HDC> t_caretDcs;

bool HeldOffByDC() { return !t_caretDcs.empty(); }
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

constexpr UINT_PTR kBlinkTimer = 0xFFFF;

void Blink()
{
    if (HeldOffByDC()) return;
    Caret& c = t_caret;
    if (c.hwnd && c.hidden == 0) Invert(c);
}

// Shows the caret (when it is to be seen) and starts a full "on" phase of the blink.
void Redraw(Caret& c)
{
    if (HeldOffByDC()) return;
    if (c.hidden == 0 && c.hwnd) {
        if (!c.drawn) Invert(c);
        SetInternalTimer(c.hwnd, kBlinkTimer, g_blink.load(), &Blink);
    } else {
        SetInternalTimer(nullptr, kBlinkTimer, 0, nullptr);
    }
}

} // namespace

void CaretWindowGone(HWND hwnd)
{
    if (t_caret.hwnd == hwnd) {
        t_caret.drawn = false;
        t_caret = Caret{};
        SetInternalTimer(nullptr, kBlinkTimer, 0, nullptr);
    }
}

void CaretHideForPaint(HWND hwnd)
{
    if (t_caret.hwnd == hwnd) {
        Undraw(t_caret);
        SetInternalTimer(nullptr, kBlinkTimer, 0, nullptr);
    }
}

void CaretShowAfterPaint(HWND hwnd);

void CaretHideForDC(HWND hwnd, HDC dc)
{
    if (!dc || !hwnd || t_caret.hwnd != hwnd) return;
    if (t_caretDcs.empty()) CaretHideForPaint(hwnd);
    t_caretDcs.push_back(dc);
}

void CaretDCReleased(HDC dc)
{
    auto it = std::find(t_caretDcs.begin(), t_caretDcs.end(), dc);
    if (it == t_caretDcs.end()) return;
    t_caretDcs.erase(it);
    if (t_caretDcs.empty() && t_caret.hwnd) CaretShowAfterPaint(t_caret.hwnd);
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
    SetInternalTimer(nullptr, kBlinkTimer, 0, nullptr);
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
    SetInternalTimer(nullptr, kBlinkTimer, 0, nullptr);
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
    if (ms == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    g_blink = ms;
    Caret& c = t_caret;
    if (c.hwnd && c.hidden == 0) Redraw(c);
    return TRUE;
}
