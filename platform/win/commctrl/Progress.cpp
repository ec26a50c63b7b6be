// The progress bar: a position within a range drawn as blocks (or one smooth
// bar) in the highlight colour inside a sunken frame.
#include "platform/win/commctrl/progress.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>

namespace vesk::bars {
namespace {

// Keeps a position within a range and paints the share of the range it has covered. Messages that
// move the position or change the range end in SetPos, which holds pos between the two limits and
// repaints only on a change. Paint works out the filled length afresh from low, high and pos, so
// no pixel values are stored.
struct ProgressState {
    int low = 0, high = 100, pos = 0, step = 10;
    COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
};

ProgressState* State(HWND hwnd) { return ctl::StateOf<ProgressState>(hwnd); }

// The wide parameter lets callers pass a sum that would overflow an int. The limits are sorted
// first because low may be above high, and clamp needs them in order.
void SetPos(HWND hwnd, ProgressState* s, long long pos)
{
    int p = static_cast<int>(std::clamp<long long>(pos, std::min(s->low, s->high), std::max(s->low, s->high)));
    if (p == s->pos) return;
    s->pos = p;
    InvalidateRect(hwnd, nullptr, TRUE);
}

LRESULT SetRange(HWND hwnd, ProgressState* s, int low, int high)
{
    LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
    s->low = low;
    s->high = high;
    // Pulls the old position into the new range. The repaint below is still needed when the
    // position stays put: 50 fills half of 0..100 but a quarter of 0..200.
    SetPos(hwnd, s, s->pos);
    InvalidateRect(hwnd, nullptr, TRUE);
    return old;
}

void Paint(HWND hwnd, ProgressState* s, HDC dc)
{
    RECT c = ClientRect(hwnd);
    // System colour brushes belong to the system, so only a brush created here is deleted after
    // use.
    HBRUSH bk = s->bk == CLR_DEFAULT ? GetSysColorBrush(COLOR_BTNFACE) : CreateSolidBrush(s->bk);
    FillRect(dc, &c, bk);
    if (s->bk != CLR_DEFAULT) DeleteObject(bk);
    DrawEdge(dc, &c, BDR_SUNKENOUTER, BF_RECT);
    RECT in = c;
    InflateRect(&in, -2, -2);
    long long span = static_cast<long long>(s->high) - s->low;
    // An empty or reversed range shows just the background and frame, and the division below never
    // sees zero. The bar's brush is not created yet, so there is nothing to release.
    if (span <= 0 || in.right <= in.left || in.bottom <= in.top) return;
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    bool vertical = style & PBS_VERTICAL;
    int length = vertical ? in.bottom - in.top : in.right - in.left;
    // Position 50 in 0..200 on a bar 96 pixels long fills 24. The product is taken in 64 bits,
    // since a wide range times the length can exceed an int.
    int filled = static_cast<int>((static_cast<long long>(s->pos) - s->low) * length / span);
    HBRUSH bar = s->bar == CLR_DEFAULT ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(s->bar);
    if (style & PBS_SMOOTH) {
        RECT r = vertical ? RECT{in.left, in.bottom - filled, in.right, in.bottom} : RECT{in.left, in.top, in.left + filled, in.bottom};
        FillRect(dc, &r, bar);
    } else {
        // Blocks about two thirds of the bar's thickness wide, with a gap of two.
        int thick = vertical ? in.right - in.left : in.bottom - in.top;
        int block = std::max(2, thick * 2 / 3);
        // A block is drawn whole once the fill passes its start. With a thickness of 15, blocks
        // are 10 long and start every 12 pixels, so a fill of 30 draws three, the last reaching 34
        // unless the bar's end cuts it.
        for (int at = 0; at < filled; at += block + 2) {
            int e = std::min(at + block, length);
            RECT r = vertical ? RECT{in.left, in.bottom - e, in.right, in.bottom - at} : RECT{in.left + at, in.top, in.left + e, in.bottom};
            FillRect(dc, &r, bar);
        }
    }
    if (s->bar != CLR_DEFAULT) DeleteObject(bar);
}

} // namespace

LRESULT CALLBACK ProgressProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ProgressState* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new ProgressState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case PBM_SETRANGE:
        // The 16-bit limits are taken as unsigned, 0 to 65535; PBM_SETRANGE32 takes signed ones.
        return SetRange(hwnd, s, static_cast<WORD>(LOWORD(lParam)), static_cast<WORD>(HIWORD(lParam)));
    case PBM_SETRANGE32:
        return SetRange(hwnd, s, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE:
        if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{s->low, s->high};
        return wParam ? s->low : s->high;
    case PBM_SETPOS: {
        int old = s->pos;
        SetPos(hwnd, s, static_cast<int>(wParam));
        return old;
    }
    case PBM_DELTAPOS: {
        int old = s->pos;
        SetPos(hwnd, s, static_cast<long long>(s->pos) + static_cast<int>(wParam));
        return old;
    }
    case PBM_GETPOS:
        return s->pos;
    case PBM_SETSTEP: {
        int old = s->step;
        s->step = static_cast<int>(wParam);
        return old;
    }
    case PBM_GETSTEP:
        return s->step;
    case PBM_STEPIT: {
        int old = s->pos;
        // In 0..100, a step of 10 from 95 gives 105 and wraps to 5; a step of -10 from 5 gives -5
        // and wraps to 95. The overshoot is taken off once, so a step longer than the range can
        // still land outside, and SetPos then stops it at a limit.
        long long next = static_cast<long long>(s->pos) + s->step;
        // Stepping past the end starts again from the beginning.
        if (next > s->high) next = s->low + (next - s->high);
        if (next < s->low) next = s->high - (s->low - next);
        SetPos(hwnd, s, next);
        return old;
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = s->bar;
        s->bar = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = s->bk;
        s->bk = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case PBM_GETBARCOLOR:
        return s->bar;
    case PBM_GETBKCOLOR:
        return s->bk;
    case PBM_SETMARQUEE:
        return TRUE;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
