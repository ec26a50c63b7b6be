// The trackbar. Keys and clicks move the thumb by lines and pages and tell
// the parent with a scroll message whose low word is a TB_ code; dragging
// the thumb sends TB_THUMBTRACK, its release TB_THUMBPOSITION, and every
// action ends with TB_ENDTRACK.
#include "platform/win/commctrl/trackbar.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <set>

namespace vesk::bars {
namespace {

// Maps a value range onto a channel of pixels and back, and reports the user's changes to the
// parent. Channel gives the geometry on which Offset, Thumb and ValueAt build, so painting and hit
// testing agree. Position changes go through SetPos, which clamps and repaints but sends nothing;
// Move and the drag code add the notification afterwards, so a parent that asks for the position
// in its handler gets the new one. Changing the range must be followed by SetPos to bring the
// position back inside.
constexpr int kThumbWidth = 11;
constexpr int kMargin = 8;

struct TrackState {
    int min = 0, max = 100, pos = 0;
    int line = 1, page = 20;
    int freq = 1;
    // Ticks set by TBM_SETTIC, sorted and without duplicates. The ticks at both ends and the
    // automatic ones are computed and not stored here.
    std::set<int> tics;
    int selStart = 0, selEnd = 0;
    // The thumb's size across the channel; along it the size is kThumbWidth.
    int thumbLength = 21;
    bool dragging = false;
    bool focused = false;
    HWND buddies[2] = {nullptr, nullptr};
};

TrackState* State(HWND hwnd) { return ctl::StateOf<TrackState>(hwnd); }
DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)); }
bool Vertical(HWND hwnd) { return Style(hwnd) & TBS_VERT; }

RECT Channel(HWND hwnd, TrackState* s)
{
    RECT c = ClientRect(hwnd);
    int mid = (Vertical(hwnd) ? c.right : c.bottom) / 2;
    // With ticks on one side the channel moves 3 pixels away from them to give them room. A
    // horizontal bar of 200 by 30 then has its middle at 12 and the channel from (8, 10) to (192,
    // 14).
    if (!(Style(hwnd) & TBS_BOTH) && !(Style(hwnd) & TBS_NOTICKS)) mid -= 3;
    (void)s;
    if (Vertical(hwnd)) return RECT{mid - 2, kMargin, mid + 2, c.bottom - kMargin};
    return RECT{kMargin, mid - 2, c.right - kMargin, mid + 2};
}

// The pixel offset along the channel of a value.
int Offset(HWND hwnd, TrackState* s, int value)
{
    RECT ch = Channel(hwnd, s);
    int length = Vertical(hwnd) ? ch.bottom - ch.top : ch.right - ch.left;
    long long span = static_cast<long long>(s->max) - s->min;
    // An empty or reversed range puts everything at the channel's start and avoids a division by
    // zero.
    if (span <= 0) return 0;
    // Computed in 64 bits, since value times length can exceed an int. In a channel of 184 pixels,
    // value 50 of 0 to 100 lies at 92.
    return static_cast<int>((static_cast<long long>(value) - s->min) * length / span);
}

RECT Thumb(HWND hwnd, TrackState* s)
{
    RECT ch = Channel(hwnd, s);
    int at = Offset(hwnd, s, s->pos);
    int half = s->thumbLength / 2;
    if (Vertical(hwnd)) {
        int mid = (ch.left + ch.right) / 2;
        // Adding the full size to the near edge, rather than half of it to the middle, keeps odd
        // sizes exact: a length of 21 runs from mid - 10 to mid + 11.
        return RECT{mid - half, ch.top + at - kThumbWidth / 2, mid - half + s->thumbLength, ch.top + at - kThumbWidth / 2 + kThumbWidth};
    }
    int mid = (ch.top + ch.bottom) / 2;
    return RECT{ch.left + at - kThumbWidth / 2, mid - half, ch.left + at - kThumbWidth / 2 + kThumbWidth, mid - half + s->thumbLength};
}

int ValueAt(HWND hwnd, TrackState* s, POINT pt)
{
    RECT ch = Channel(hwnd, s);
    int length = Vertical(hwnd) ? ch.bottom - ch.top : ch.right - ch.left;
    int at = Vertical(hwnd) ? pt.y - ch.top : pt.x - ch.left;
    if (length <= 0) return s->min;
    long long span = static_cast<long long>(s->max) - s->min;
    // The inverse of Offset, with half the length added to round to the nearest value. For 0 to
    // 100 over 184 pixels, pixel 93 gives 9392 / 184, which is 51; without the rounding it would
    // be 50.
    long long v = s->min + (static_cast<long long>(at) * span + length / 2) / length;
    return static_cast<int>(std::clamp<long long>(v, s->min, s->max));
}

void Notify(HWND hwnd, TrackState* s, WORD code)
{
    UINT msg = Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL;
    // The message has 16 bits for the position, so for larger values the parent has to ask with
    // TBM_GETPOS. The other codes carry 0.
    WORD pos = (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? static_cast<WORD>(s->pos) : 0;
    if (HWND parent = GetParent(hwnd)) SendMessage(parent, msg, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
}

bool SetPos(HWND hwnd, TrackState* s, long long v)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow: with min 10 and max 5 the position becomes 10.
    int p = static_cast<int>(std::clamp<long long>(v, s->min, std::max(s->min, s->max)));
    if (p == s->pos) return false;
    s->pos = p;
    InvalidateRect(hwnd, nullptr, TRUE);
    return true;
}

void Move(HWND hwnd, TrackState* s, WORD code, long long to)
{
    // The parent is told even if the position was already at the limit and did not change.
    SetPos(hwnd, s, to);
    Notify(hwnd, s, code);
}

void Paint(HWND hwnd, TrackState* s, HDC dc)
{
    RECT c = ClientRect(hwnd);
    FillRect(dc, &c, ctl::ControlColor(hwnd, dc, WM_CTLCOLORSTATIC));
    DWORD style = Style(hwnd);
    RECT ch = Channel(hwnd, s);
    DrawEdge(dc, &ch, EDGE_SUNKEN, BF_RECT);
    if ((style & TBS_ENABLESELRANGE) && s->selEnd > s->selStart) {
        RECT sel = ch;
        InflateRect(&sel, -1, -1);
        if (Vertical(hwnd)) {
            // Replaces the inset along the channel with the selection's own ends; the inset across
            // it stays, so the sunken edge remains visible.
            sel.top = ch.top + Offset(hwnd, s, s->selStart);
            sel.bottom = ch.top + Offset(hwnd, s, s->selEnd);
        } else {
            sel.left = ch.left + Offset(hwnd, s, s->selStart);
            sel.right = ch.left + Offset(hwnd, s, s->selEnd);
        }
        FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    if (!(style & TBS_NOTICKS)) {
        HBRUSH b = GetSysColorBrush(COLOR_BTNTEXT);
        // Ticks start 2 pixels beyond the thumb's far side, which depends on the thumb's length
        // but not on its position.
        RECT th = Thumb(hwnd, s);
        auto tic = [&](int v, int len) {
            int at = Offset(hwnd, s, v);
            RECT r = Vertical(hwnd) ? RECT{th.right + 2, ch.top + at, th.right + 2 + len, ch.top + at + 1}
                                    : RECT{ch.left + at, th.bottom + 2, ch.left + at + 1, th.bottom + 2 + len};
            FillRect(dc, &r, b);
        };
        tic(s->min, 4);
        tic(s->max, 4);
        // Steps strictly between the ends, which are already drawn: 0 to 100 with a frequency of
        // 20 gives 20, 40, 60 and 80. A frequency of zero or less would not end the loop and is
        // kept out.
        if ((style & TBS_AUTOTICKS) && s->freq > 0)
            for (long long v = s->min + s->freq; v < s->max; v += s->freq) tic(static_cast<int>(v), 3);
        for (int v : s->tics) tic(v, 3);
    }
    if (!(style & TBS_NOTHUMB)) {
        RECT th = Thumb(hwnd, s);
        FillRect(dc, &th, GetSysColorBrush(COLOR_BTNFACE));
        DrawEdge(dc, &th, EDGE_RAISED, BF_RECT);
    }
    if (s->focused) {
        RECT f = c;
        DrawFocusRect(dc, &f);
    }
}

} // namespace

LRESULT CALLBACK TrackbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TrackState* s = State(hwnd);
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        ctl::SetStateOf(hwnd, new TrackState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        return DestroyState(hwnd, s, wParam, lParam);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        return PaintWith(hwnd, s, Paint);
    case WM_GETDLGCODE:
        // Without this a dialog would use the arrow keys to move between its controls.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focused = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN: {
        bool down = wParam == VK_RIGHT || wParam == VK_DOWN;
        switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            // The sum is made in 64 bits and clamped by SetPos, so a large line or page size
            // cannot wrap around.
            Move(hwnd, s, down ? TB_LINEDOWN : TB_LINEUP, static_cast<long long>(s->pos) + (down ? s->line : -s->line));
            return 0;
        case VK_PRIOR:
            Move(hwnd, s, TB_PAGEUP, static_cast<long long>(s->pos) - s->page);
            return 0;
        case VK_NEXT:
            Move(hwnd, s, TB_PAGEDOWN, static_cast<long long>(s->pos) + s->page);
            return 0;
        case VK_HOME:
            Move(hwnd, s, TB_TOP, s->min);
            return 0;
        case VK_END:
            Move(hwnd, s, TB_BOTTOM, s->max);
            return 0;
        default:
            return DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }
    case WM_KEYUP:
        // Closes the series begun by the key presses; a held key sends many moves but one
        // TB_ENDTRACK.
        if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN || wParam == VK_PRIOR || wParam == VK_NEXT ||
            wParam == VK_HOME || wParam == VK_END)
            Notify(hwnd, s, TB_ENDTRACK);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT th = Thumb(hwnd, s);
        // Captured for a click beside the thumb as well, because WM_LBUTTONUP sends TB_ENDTRACK
        // just to the window that still has the capture.
        SetCapture(hwnd);
        if (Contains(th, pt)) {
            s->dragging = true;
            return 0;
        }
        // A click beside the thumb moves it a page that way.
        int v = ValueAt(hwnd, s, pt);
        // A page step stops at the clicked value: from 50 with a page of 20, a click at 60 goes to
        // 60 and a click at 90 to 70.
        if (v < s->pos) Move(hwnd, s, TB_PAGEUP, std::max<long long>(v, static_cast<long long>(s->pos) - s->page));
        else if (v > s->pos) Move(hwnd, s, TB_PAGEDOWN, std::min<long long>(v, static_cast<long long>(s->pos) + s->page));
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s->dragging) {
            // Mouse moves that stay on the same value send nothing.
            if (SetPos(hwnd, s, ValueAt(hwnd, s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}))) Notify(hwnd, s, TB_THUMBTRACK);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == hwnd) {
            // Saved first, because ReleaseCapture sends WM_CAPTURECHANGED, whose handler clears
            // dragging.
            bool dragged = s->dragging;
            s->dragging = false;
            ReleaseCapture();
            if (dragged) Notify(hwnd, s, TB_THUMBPOSITION);
            Notify(hwnd, s, TB_ENDTRACK);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends the drag where it is, with no message to the
        // parent.
        s->dragging = false;
        return 0;
    case TBM_GETPOS:
        return s->pos;
    case TBM_SETPOS:
        SetPos(hwnd, s, static_cast<int>(lParam));
        return 0;
    case TBM_GETRANGEMIN:
        return s->min;
    case TBM_GETRANGEMAX:
        return s->max;
    case TBM_SETRANGE:
        // Both ends are packed as signed 16-bit values; wider ranges need TBM_SETRANGEMIN and
        // TBM_SETRANGEMAX.
        s->min = static_cast<short>(LOWORD(lParam));
        s->max = static_cast<short>(HIWORD(lParam));
        SetPos(hwnd, s, s->pos);
        // Needed even when the position stays the same, since the thumb and the ticks sit at other
        // pixels in the new range.
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
        (msg == TBM_SETRANGEMIN ? s->min : s->max) = static_cast<int>(lParam);
        SetPos(hwnd, s, s->pos);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETTIC:
        if (static_cast<int>(lParam) < s->min || static_cast<int>(lParam) > s->max) return FALSE;
        s->tics.insert(static_cast<int>(lParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case TBM_GETTIC: {
        // The index counts the stored ticks in ascending order, without the ends or the automatic
        // ones.
        if (static_cast<INT_PTR>(wParam) < 0 || wParam >= s->tics.size()) return -1;
        auto it = s->tics.begin();
        std::advance(it, static_cast<long>(wParam));
        return *it;
    }
    case TBM_CLEARTICS:
        s->tics.clear();
        if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_GETNUMTICS: {
        if (Style(hwnd) & TBS_NOTICKS) return 0;
        long long n = 2 + static_cast<long long>(s->tics.size());
        // Counts the same ticks as the loop in Paint. The -1 leaves out a step that falls on max:
        // 0 to 100 by 20 gives 99 / 20 = 4, and 6 with the ends.
        if ((Style(hwnd) & TBS_AUTOTICKS) && s->freq > 0 && s->max > s->min) n += (static_cast<long long>(s->max) - s->min - 1) / s->freq;
        return static_cast<LRESULT>(n);
    }
    case TBM_SETTICFREQ:
        s->freq = static_cast<int>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETSEL:
        // Signed 16-bit ends. The selection is drawn when the end lies beyond the start and
        // TBS_ENABLESELRANGE is set, so clearing both to 0 removes it.
        s->selStart = static_cast<short>(LOWORD(lParam));
        s->selEnd = static_cast<short>(HIWORD(lParam));
        if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETSELSTART:
    case TBM_SETSELEND:
        (msg == TBM_SETSELSTART ? s->selStart : s->selEnd) = static_cast<int>(lParam);
        if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_GETSELSTART:
        return s->selStart;
    case TBM_GETSELEND:
        return s->selEnd;
    case TBM_CLEARSEL:
        s->selStart = s->selEnd = 0;
        if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_SETPAGESIZE: {
        int old = s->page;
        s->page = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETPAGESIZE:
        return s->page;
    case TBM_SETLINESIZE: {
        int old = s->line;
        s->line = static_cast<int>(lParam);
        return old;
    }
    case TBM_GETLINESIZE:
        return s->line;
    case TBM_GETTHUMBRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = Thumb(hwnd, s);
        return 0;
    case TBM_GETCHANNELRECT:
        if (lParam) *reinterpret_cast<RECT*>(lParam) = Channel(hwnd, s);
        return 0;
    case TBM_SETTHUMBLENGTH:
        s->thumbLength = std::max(4, static_cast<int>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case TBM_GETTHUMBLENGTH:
        return s->thumbLength;
    case TBM_SETBUDDY: {
        // A nonzero wParam picks the first slot. The handle is stored and handed back here, and
        // the buddy window is not moved.
        HWND& slot = s->buddies[wParam ? 0 : 1];
        HWND old = slot;
        slot = reinterpret_cast<HWND>(lParam);
        return reinterpret_cast<LRESULT>(old);
    }
    case TBM_GETBUDDY:
        return reinterpret_cast<LRESULT>(s->buddies[wParam ? 0 : 1]);
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
