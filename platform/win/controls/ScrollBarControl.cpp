// The "ScrollBar" class: a scroll bar as a child control. It tells its
// parent what the user asks with WM_HSCROLL/WM_VSCROLL (lParam = the bar);
// the parent moves the thumb with SetScrollInfo(bar, SB_CTL, ...).
#include "platform/win/controls/ControlSupport.h"

#include "platform/gdi/wingdi.h"

#include <algorithm>

namespace vesk::ctl {
namespace {

// Keeps a range, page and position per window, turns mouse, timer and key input into scroll codes
// for the parent, and draws the bar. LayoutOf derives the pixel geometry from that state;
// painting, hit-testing and dragging all start from it, so what is drawn and what is hit agree. A
// press sets `pressed` and takes the capture, and timer ticks and mouse moves act on `pressed`
// until a release or a lost capture clears it. User input never writes `pos`: the SBM_ messages
// do, through ClampPos, so a dragged thumb falls back unless the parent answers.
constexpr UINT_PTR kRepeatTimer = 1;

enum class Part { None, ArrowUp, PageUp, Thumb, PageDown, ArrowDown };

struct BarState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    // Scroll position under the pointer during a thumb drag, kept apart from `pos` so that the
    // drag can be shown before the parent accepts it.
    int trackPos = 0;
    UINT disabled = 0;
    Part pressed = Part::None;
    // Whether the pointer is still over the pressed part. It governs just the pushed look;
    // `pressed` stays set when the pointer slides off.
    bool inside = false;
    int grab = 0; // pointer offset inside the thumb while dragging
    bool focus = false;
};

bool Vertical(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & SBS_VERT) != 0; }
bool SizeBox(HWND hwnd) { return (GetWindowLong(hwnd, GWL_STYLE) & (SBS_SIZEBOX | SBS_SIZEGRIP)) != 0; }

// Highest position at which the last page still ends on `max`: 0 to 100 with a page of 10 gives
// 91, and with no page 100. It never falls below `min`, which std::clamp in ClampPos relies on.
int MaxPos(const BarState& s) { return std::max(s.min, s.max - (s.page ? static_cast<int>(s.page) - 1 : 0)); }

// Pixel measures along the bar. `thumbPos` counts from the end of the first arrow, not from the
// window edge, and a `thumbLen` of 0 means there is no thumb.
struct Layout {
    int length = 0, arrow = 0, thumbPos = 0, thumbLen = 0;
    int Track() const { return length - 2 * arrow; }
};

// The override is a scroll position, not a pixel offset; a negative one means `s.pos`. Example: a
// bar 200 long and 16 thick, range 0 to 100, page 10, has a track of 168 and a thumb of 168 * 10 /
// 101 = 16. At position 91 the thumb starts at 152 and ends exactly at 168.
Layout LayoutOf(HWND hwnd, const BarState& s, int thumbPosOverride = -1)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool v = Vertical(hwnd);
    Layout l;
    l.length = v ? rc.bottom : rc.right;
    int thickness = v ? rc.right : rc.bottom;
    // On a bar too short for two square arrows each gets half the length, so they never overlap.
    l.arrow = std::min(thickness, l.length / 2);
    int track = l.Track();
    if (track <= 0 || s.max <= s.min || (s.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return l;
    int range = s.max - s.min + 1;
    // The product is taken in 64 bits because track times page can exceed an int. Eight pixels is
    // the least thumb for a set page; without a page the thumb is as long as the bar is thick.
    l.thumbLen = s.page ? std::max(8, static_cast<int>(static_cast<long long>(track) * s.page / range)) : std::min(thickness, track);
    // A thumb that fills the track could not move, so it is dropped.
    if (l.thumbLen >= track) {
        l.thumbLen = 0;
        return l;
    }
    int pos = thumbPosOverride >= 0 ? thumbPosOverride : s.pos;
    int mp = MaxPos(s);
    l.thumbPos = mp > s.min ? static_cast<int>(static_cast<long long>(track - l.thumbLen) * (pos - s.min) / (mp - s.min)) : 0;
    return l;
}

// Spans are half open and meet without gaps, in step with the comparisons in PartAt. Part::None
// gives an empty rectangle.
RECT PartRect(HWND hwnd, const Layout& l, Part p)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    bool v = Vertical(hwnd);
    int a = 0, b = 0;
    switch (p) {
    case Part::ArrowUp: a = 0, b = l.arrow; break;
    case Part::ArrowDown: a = l.length - l.arrow, b = l.length; break;
    case Part::Thumb: a = l.arrow + l.thumbPos, b = a + l.thumbLen; break;
    case Part::PageUp: a = l.arrow, b = l.arrow + l.thumbPos; break;
    case Part::PageDown: a = l.arrow + l.thumbPos + l.thumbLen, b = l.length - l.arrow; break;
    default: break;
    }
    return v ? RECT{0, a, rc.right, b} : RECT{a, 0, b, rc.bottom};
}

// Only the coordinate along the bar is tested, so a pointer that strays sideways still hits the
// same part. Without a thumb the track between the arrows belongs to no part.
Part PartAt(HWND hwnd, const BarState& s, POINT pt)
{
    Layout l = LayoutOf(hwnd, s);
    int at = Vertical(hwnd) ? pt.y : pt.x;
    if (at < 0 || at >= l.length) return Part::None;
    if (at < l.arrow) return Part::ArrowUp;
    if (at >= l.length - l.arrow) return Part::ArrowDown;
    if (!l.thumbLen) return Part::None;
    int in = at - l.arrow;
    if (in < l.thumbPos) return Part::PageUp;
    if (in >= l.thumbPos + l.thumbLen) return Part::PageDown;
    return Part::Thumb;
}

// The position travels in the high 16 bits of wParam, so 70000 arrives as 4464; while
// SB_THUMBTRACK is handled the parent can read the full value with SBM_GETSCROLLINFO and
// SIF_TRACKPOS. The call is synchronous, so the parent may have changed range or position by the
// time it returns.
void Tell(HWND hwnd, int code, int pos = 0)
{
    HWND parent = GetParent(hwnd);
    if (!parent) return;
    SendMessage(parent, Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
}

void Act(HWND hwnd, Part p)
{
    switch (p) {
    case Part::ArrowUp: Tell(hwnd, SB_LINEUP); break;
    case Part::ArrowDown: Tell(hwnd, SB_LINEDOWN); break;
    case Part::PageUp: Tell(hwnd, SB_PAGEUP); break;
    case Part::PageDown: Tell(hwnd, SB_PAGEDOWN); break;
    default: break;
    }
}

void Paint(HWND hwnd, BarState* s, HDC dc)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH bg = ControlColor(hwnd, dc, WM_CTLCOLORSCROLLBAR);
    if (SizeBox(hwnd)) {
        FillRect(dc, &rc, GetSysColorBrush(COLOR_3DFACE));
        DrawFrameControl(dc, &rc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        return;
    }
    FillRect(dc, &rc, bg);
    bool v = Vertical(hwnd);
    // During a drag the thumb is drawn at `trackPos`, so it follows the pointer even if the parent
    // does not set the position.
    Layout l = LayoutOf(hwnd, *s, s->pressed == Part::Thumb ? s->trackPos : -1);
    bool enabled = IsWindowEnabled(hwnd);
    RECT a1 = PartRect(hwnd, l, Part::ArrowUp), a2 = PartRect(hwnd, l, Part::ArrowDown);
    UINT st1 = (v ? DFCS_SCROLLUP : DFCS_SCROLLLEFT), st2 = (v ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT);
    // With nothing to scroll both arrows are greyed, whatever their own disable bits say.
    bool noThumb = l.thumbLen == 0;
    if (!enabled || (s->disabled & ESB_DISABLE_UP) || noThumb) st1 |= DFCS_INACTIVE;
    if (!enabled || (s->disabled & ESB_DISABLE_DOWN) || noThumb) st2 |= DFCS_INACTIVE;
    if (s->pressed == Part::ArrowUp && s->inside) st1 |= DFCS_PUSHED | DFCS_FLAT;
    if (s->pressed == Part::ArrowDown && s->inside) st2 |= DFCS_PUSHED | DFCS_FLAT;
    DrawFrameControl(dc, &a1, DFC_SCROLL, st1);
    DrawFrameControl(dc, &a2, DFC_SCROLL, st2);
    if (s->inside && (s->pressed == Part::PageUp || s->pressed == Part::PageDown)) {
        RECT pr = PartRect(hwnd, l, s->pressed);
        FillRect(dc, &pr, GetSysColorBrush(COLOR_3DDKSHADOW));
    }
    if (l.thumbLen && enabled) {
        RECT t = PartRect(hwnd, l, Part::Thumb);
        DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    if (s->focus && l.thumbLen) {
        RECT t = PartRect(hwnd, l, Part::Thumb);
        InflateRect(&t, -2, -2);
        DrawFocusRect(dc, &t);
    }
}

int ClampPos(const BarState& s, int pos) { return std::clamp(pos, s.min, MaxPos(s)); }

// The order matters: the page is cut to the new range, and the position is then clamped against
// both. The clamp also runs when the position was not given, since a smaller range or larger page
// can push the old one out. A null `si` changes nothing.
int SetInfo(HWND hwnd, BarState* s, const SCROLLINFO* si, bool redraw)
{
    if (!si) return s->pos;
    if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        // A maximum below the minimum collapses the range to one value, for which LayoutOf shows
        // no thumb.
        s->max = std::max(si->nMin, si->nMax);
    }
    if (si->fMask & SIF_PAGE) s->page = std::min<UINT>(si->nPage, static_cast<UINT>(s->max - s->min + 1));
    if (si->fMask & SIF_POS) s->pos = si->nPos;
    s->pos = ClampPos(*s, s->pos);
    if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
    return s->pos;
}

} // namespace

LRESULT CALLBACK ScrollBarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* s = StateOf<BarState>(hwnd);
    // Before WM_NCCREATE and after WM_NCDESTROY there is no state, and the cases below use `s`
    // unchecked.
    if (!s && msg != WM_NCCREATE) return DefWindowProc(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_NCCREATE:
        SetStateOf(hwnd, new BarState);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_NCDESTROY:
        // The pointer is detached before the delete so that a message sent during the default
        // handling cannot find freed state.
        SetStateOf(hwnd, nullptr);
        delete s;
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        Paint(hwnd, s, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        s->focus = msg == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    // The second press of a quick pair arrives as a double click; treated as a plain press, it
    // makes fast clicking on an arrow count each time.
    case WM_LBUTTONDBLCLK: {
        if (SizeBox(hwnd)) return 0;
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        Part p = PartAt(hwnd, *s, pt);
        if (p == Part::None) return 0;
        if (GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP) SetFocus(hwnd);
        SetCapture(hwnd);
        s->pressed = p;
        s->inside = true;
        if (p == Part::Thumb) {
            Layout l = LayoutOf(hwnd, *s);
            // Example: arrow 16, thumb at 40, pointer at 60 gives a grab of 4, so the thumb does
            // not jump to the pointer when the drag starts.
            s->grab = (Vertical(hwnd) ? pt.y : pt.x) - (l.arrow + l.thumbPos);
            s->trackPos = s->pos;
        } else {
            Act(hwnd, p);
            // The first step is sent at once; repeats begin after 400 ms and then come every 50
            // ms.
            SetTimer(hwnd, kRepeatTimer, 400, nullptr);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kRepeatTimer && s->pressed != Part::None && s->pressed != Part::Thumb) {
            // Setting the same timer id again replaces the 400 ms delay with the shorter interval.
            SetTimer(hwnd, kRepeatTimer, 50, nullptr);
            POINT pt;
            GetCursorPos(&pt);
            ScreenToClient(hwnd, &pt);
            // The part is tested afresh on each tick, so paging pauses once the thumb has reached
            // the pointer.
            if (PartAt(hwnd, *s, pt) == s->pressed) Act(hwnd, s->pressed);
        }
        return 0;
    case WM_MOUSEMOVE: {
        if (s->pressed == Part::None || GetCapture() != hwnd) return 0;
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (s->pressed == Part::Thumb) {
            Layout l = LayoutOf(hwnd, *s);
            int room = l.Track() - l.thumbLen;
            int at = (Vertical(hwnd) ? pt.y : pt.x) - l.arrow - s->grab;
            int mp = MaxPos(*s);
            // Inverse of the thumb placement in LayoutOf, with room / 2 added to round to the
            // nearest position. With 152 pixels of room and a top position of 91, offset 40 gives
            // 24 and offset 50 gives 30.
            int pos = room > 0 ? s->min + static_cast<int>((static_cast<long long>(std::clamp(at, 0, room)) * (mp - s->min) + room / 2) / room) : s->min;
            if (pos != s->trackPos) {
                // Stored before the parent is told, so that a SIF_TRACKPOS query from its handler
                // sees the new value.
                s->trackPos = pos;
                InvalidateRect(hwnd, nullptr, FALSE);
                Tell(hwnd, SB_THUMBTRACK, pos);
            }
        } else {
            bool inside = PartAt(hwnd, *s, pt) == s->pressed;
            if (inside != s->inside) {
                s->inside = inside;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
        if (s->pressed == Part::None) return 0;
        Part p = s->pressed;
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this case; the
        // nested call then stops at the test above, and the parent gets the closing codes once. A
        // capture lost in another way ends the scroll like a release.
        s->pressed = Part::None;
        KillTimer(hwnd, kRepeatTimer);
        if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
        if (p == Part::Thumb) Tell(hwnd, SB_THUMBPOSITION, s->trackPos);
        Tell(hwnd, SB_ENDSCROLL);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    }
    case WM_KEYDOWN: {
        // -1 marks a key that does not fit the bar's direction and goes to the default handler.
        // SB_LINEUP is 0, hence the test for less than zero.
        int code = -1;
        bool v = Vertical(hwnd);
        switch (wParam) {
        case VK_UP: code = v ? SB_LINEUP : -1; break;
        case VK_LEFT: code = v ? -1 : SB_LINELEFT; break;
        case VK_DOWN: code = v ? SB_LINEDOWN : -1; break;
        case VK_RIGHT: code = v ? -1 : SB_LINERIGHT; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: break;
        }
        if (code < 0) return DefWindowProc(hwnd, msg, wParam, lParam);
        Tell(hwnd, code);
        Tell(hwnd, SB_ENDSCROLL);
        return 0;
    }
    case SBM_SETPOS: {
        int old = s->pos;
        s->pos = ClampPos(*s, static_cast<int>(wParam));
        if (lParam && s->pos != old) InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case SBM_GETPOS: return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        int old = s->pos;
        SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        SetInfo(hwnd, s, &si, msg == SBM_SETRANGEREDRAW);
        // Returns the old position only if the new range moved it: position 80 in a range cut to 0
        // to 50 without a page becomes 50, and 80 is returned.
        return s->pos != old ? old : 0;
    }
    case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<LPINT>(wParam) = s->min;
        if (lParam) *reinterpret_cast<LPINT>(lParam) = s->max;
        return 0;
    case SBM_ENABLE_ARROWS:
        // Disabling both arrows also removes the thumb, through the test in LayoutOf.
        s->disabled = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case SBM_SETSCROLLINFO: return SetInfo(hwnd, s, reinterpret_cast<const SCROLLINFO*>(lParam), wParam != 0);
    case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si) return FALSE;
        if (si->fMask & SIF_RANGE) si->nMin = s->min, si->nMax = s->max;
        if (si->fMask & SIF_PAGE) si->nPage = s->page;
        if (si->fMask & SIF_POS) si->nPos = s->pos;
        if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->pressed == Part::Thumb ? s->trackPos : s->pos;
        return TRUE;
    }
    default: return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::ctl
