// The scroll bars of a window (WS_HSCROLL/WS_VSCROLL): their state, their
// painting in the non-client area, and clicks on them.
#include "platform/win/WinInternal.h"

#include "platform/base/wintime.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>

namespace vesk::win {

// Keeps the state of a window's own two scroll bars, paints them beside the client area and turns
// mouse presses on them into scroll messages. The public setters and getters read and write one
// state per bar under the user lock, or forward to the control by message when given SB_CTL.
// Painting and hit testing compute their geometry through the same Layout function, so a click
// lands on the part that was drawn. During a thumb drag, the modal loop keeps a separate tracking
// position in the state, and the program moves the real position itself in its message handler.
void DrawRaisedBox(HDC dc, RECT r);

namespace {

// Requests made with SB_CTL are forwarded with these messages, because there the window handle is
// the scroll bar control itself.
constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_ENABLE_ARROWS = 0x00E4;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// Returns null for anything but SB_HORZ and SB_VERT, including SB_CTL and SB_BOTH. The pointer
// leads into the window object, so use it only while holding the user lock.
ScrollBarState* Bar(Wnd& w, int bar) { return bar == SB_HORZ ? &w.hbar : bar == SB_VERT ? &w.vbar : nullptr; }

// The largest position the bar can take, where the last page ends exactly at max. Range 0 to 100
// with page 10 gives 100 - 9 = 91; page 0 gives 100. The result never falls below min, which keeps
// the bounds ordered for std::clamp.
int MaxPos(const ScrollBarState& s)
{
    int span = s.page ? static_cast<int>(s.page) - 1 : 0;
    return std::max(s.min, s.max - span);
}

// Tells whether there is anything to scroll. Range 0 to 100 holds 101 positions, so page 100 still
// needs a bar, while page 101 shows everything and does not.
bool Needed(const ScrollBarState& s)
{
    if (s.max <= s.min) return false;
    return s.page == 0 || static_cast<int>(s.page) <= s.max - s.min;
}

// The bars are drawn in the non-client area: changing them leaves the client
// area's pixels valid.
void RedrawFrame(HWND hwnd) { InvalidateFrameOnly(hwnd); }

// Switches the style bits and has the frame recomputed, which changes the size of the client area.
// It does nothing when the style already matches, so repeated calls cause no extra frame change.
// The lock is released before SetWindowPos, which can send messages to the window.
void ShowBars(HWND hwnd, DWORD bits, bool show)
{
    DWORD style = static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE));
    DWORD now = show ? (style | bits) : (style & ~bits);
    if (now == style) return;
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        w->style = now;
    }
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// Layout of one bar along its length: arrows, then the track with the thumb.
struct BarLayout {
    int length = 0;
    int arrow = 0;
    int thumbPos = 0; // from the start of the track
    // Zero means no thumb: painting skips it, and hit testing gives no code for the track.
    int thumbLen = 0;
};

// Computes the geometry for a bar of the given pixel length. Example: length 200 with 16-pixel
// arrows leaves a track of 168. With range 0 to 100, page 10 and position 50, the thumb is 168 *
// 10 / 101 = 16 pixels long and starts at 152 * 50 / 91 = 83.
BarLayout Layout(const ScrollBarState& s, int length)
{
    BarLayout l;
    l.length = length;
    // On a very short bar the arrows shrink to half the length each, so they never overlap.
    l.arrow = std::min(GetSystemMetrics(SM_CXVSCROLL), length / 2);
    int track = length - 2 * l.arrow;
    // No thumb while disabled or when the page shows the whole range.
    if (track <= 0 || !Needed(s) || (s.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return l;
    int range = s.max - s.min + 1;
    // The thumb is proportional to the page but at least 8 pixels long, and a fixed 16 when no
    // page is set. The product is widened to 64 bits because large ranges and pages would overflow
    // an int.
    l.thumbLen = s.page ? std::max(8, static_cast<int>(static_cast<long long>(track) * s.page / range)) : 16;
    if (l.thumbLen > track) {
        l.thumbLen = 0;
        return l;
    }
    int maxPos = MaxPos(s);
    // During a drag the thumb is placed by the dragged position, even if the program has not yet
    // moved the real one.
    int pos = s.tracking ? s.trackPos : s.pos;
    l.thumbPos = maxPos > s.min ? static_cast<int>(static_cast<long long>(track - l.thumbLen) * (pos - s.min) / (maxPos - s.min)) : 0;
    return l;
}

// The position a thumb placed `thumbPos` pixels into the track stands for.
int PosForThumb(const ScrollBarState& s, const BarLayout& l, int thumbPos)
{
    int track = l.length - 2 * l.arrow;
    int span = track - l.thumbLen;
    int maxPos = MaxPos(s);
    if (span <= 0 || maxPos <= s.min) return s.min;
    thumbPos = std::clamp(thumbPos, 0, span);
    // Inverse of the thumb placement in Layout; adding half the span rounds to the nearest
    // position. In the example there, 83 pixels gives (83 * 91 + 76) / 152 = 50, the position it
    // came from.
    return s.min + static_cast<int>((static_cast<long long>(thumbPos) * (maxPos - s.min) + span / 2) / span);
}

} // namespace

// Marks the bars the window was created with as used, so GetScrollInfo keeps answering for them
// after their style bits are cleared.
void ScrollBarsCreated(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return;
    UserLock g(UserMutex());
    if (w->style & WS_HSCROLL) w->hbar.used = true;
    if (w->style & WS_VSCROLL) w->vbar.used = true;
}

// Paints the bars just outside the client rectangle, which must be in the coordinates of dc: the
// vertical one to its right, the horizontal one below. The state is copied under the lock and
// drawn from the copies, so no lock is held while painting.
void DrawScrollBars(HDC dc, HWND hwnd, const RECT& client, DWORD style)
{
    ScrollBarState h, v;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return;
        UserLock g(UserMutex());
        h = w->hbar;
        v = w->vbar;
    }
    int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    auto drawBar = [&](const ScrollBarState& s, RECT r, bool vertical) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
        BarLayout l = Layout(s, vertical ? Height(r) : Width(r));
        RECT a1 = vertical ? RECT{r.left, r.top, r.right, r.top + l.arrow} : RECT{r.left, r.top, r.left + l.arrow, r.bottom};
        RECT a2 = vertical ? RECT{r.left, r.bottom - l.arrow, r.right, r.bottom}
                           : RECT{r.right - l.arrow, r.top, r.right, r.bottom};
        // The arrows are greyed when disabled or when there is nothing to scroll.
        bool fits = !Needed(s);
        UINT off1 = fits || (s.disabled & ESB_DISABLE_UP) ? DFCS_INACTIVE : 0;
        UINT off2 = fits || (s.disabled & ESB_DISABLE_DOWN) ? DFCS_INACTIVE : 0;
        DrawFrameControl(dc, &a1, DFC_SCROLL, (vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | off1);
        DrawFrameControl(dc, &a2, DFC_SCROLL, (vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | off2);
        if (l.thumbLen) {
            RECT t = vertical ? RECT{r.left, r.top + l.arrow + l.thumbPos, r.right, r.top + l.arrow + l.thumbPos + l.thumbLen}
                              : RECT{r.left + l.arrow + l.thumbPos, r.top, r.left + l.arrow + l.thumbPos + l.thumbLen, r.bottom};
            DrawRaisedBox(dc, t);
        }
    };
    if (style & WS_VSCROLL) drawBar(v, RECT{client.right, client.top, client.right + cx, client.bottom}, true);
    if (style & WS_HSCROLL) drawBar(h, RECT{client.left, client.bottom, client.right, client.bottom + cy}, false);
    // With both bars shown, neither covers the square where they meet, so it is filled separately.
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL)) {
        RECT corner{client.right, client.bottom, client.right + cx, client.bottom + cy};
        FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
    }
}

// A click on a scroll bar of the non-client area: the scroll code it means.
int ScrollCodeAt(HWND hwnd, int bar, POINT screen)
{
    RECT client;
    ScrollBarState s;
    {
        auto w = GetWndQuiet(hwnd);
        if (!w) return -1;
        UserLock g(UserMutex());
        POINT o = ClientOriginOnScreen(w.get());
        client = RECT{o.x, o.y, o.x + Width(w->rcClient), o.y + Height(w->rcClient)};
        s = bar == SB_VERT ? w->vbar : w->hbar;
    }
    bool vertical = bar == SB_VERT;
    int length = vertical ? Height(client) : Width(client);
    // Measures along the bar only; the caller must already know that the point lies on this bar.
    // Returns -1 when the window is gone or the track has no thumb. Arrows are reported even when
    // disabled, so the caller has to check that.
    int at = vertical ? screen.y - client.top : screen.x - client.left;
    BarLayout l = Layout(s, length);
    if (at < l.arrow) return SB_LINEUP;
    if (at >= length - l.arrow) return SB_LINEDOWN;
    int inTrack = at - l.arrow;
    if (!l.thumbLen) return -1;
    if (inTrack < l.thumbPos) return SB_PAGEUP;
    if (inTrack >= l.thumbPos + l.thumbLen) return SB_PAGEDOWN;
    return SB_THUMBPOSITION;
}

void DrawNonClient(HWND hwnd, HRGN clip);

namespace {

// Returns a copy of the state, so callers can compute without the lock. If the window is gone, the
// state is a default one and the rectangle is left unwritten.
ScrollBarState BarState(HWND hwnd, int bar, RECT* clientOnScreen)
{
    ScrollBarState s;
    auto w = GetWndQuiet(hwnd);
    if (!w) return s;
    UserLock g(UserMutex());
    POINT o = ClientOriginOnScreen(w.get());
    *clientOnScreen = RECT{o.x, o.y, o.x + Width(w->rcClient), o.y + Height(w->rcClient)};
    return bar == SB_VERT ? w->vbar : w->hbar;
}

// Stores the dragged position and repaints the frame at once, after the lock is released. While
// tracking is set, Layout and SIF_TRACKPOS use this position instead of the real one.
void SetTracking(HWND hwnd, int bar, bool tracking, int pos)
{
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        ScrollBarState& s = bar == SB_VERT ? w->vbar : w->hbar;
        s.tracking = tracking;
        s.trackPos = pos;
    }
    DrawNonClient(hwnd, nullptr);
}

// A held arrow steps at once on the press, again after about 200 ms and then about every 50 ms.
constexpr DWORD kFirstRepeatMs = 200;
constexpr DWORD kRepeatMs = 50;

} // namespace

// The modal loop of a press on a window's own scroll bar, as DefWindowProc
// runs it for WM_NCLBUTTONDOWN on HTVSCROLL/HTHSCROLL: arrows and the track
// repeat while held, the thumb follows the mouse with SB_THUMBTRACK, and the
// release ends with SB_THUMBPOSITION (for the thumb) and SB_ENDSCROLL.
void TrackWindowScrollBar(HWND hwnd, int bar, POINT screen)
{
    int code = ScrollCodeAt(hwnd, bar, screen);
    if (code < 0) return;
    const bool vertical = bar == SB_VERT;
    const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
    RECT client;
    ScrollBarState s = BarState(hwnd, bar, &client);
    if (!Needed(s) || (s.disabled & ESB_DISABLE_BOTH) == ESB_DISABLE_BOTH) return;
    if (code == SB_LINEUP && (s.disabled & ESB_DISABLE_UP)) return;
    if (code == SB_LINEDOWN && (s.disabled & ESB_DISABLE_DOWN)) return;
    // The geometry at the press stays the reference for the whole drag, so the thumb does not jump
    // if its length changes meanwhile.
    const BarLayout start = Layout(s, vertical ? Height(client) : Width(client));
    const int startAt = vertical ? screen.y : screen.x;
    const bool thumb = code == SB_THUMBPOSITION;
    int trackPos = s.pos;
    // Capture keeps mouse messages coming when the pointer leaves the window; losing it ends the
    // loop below.
    SetCapture(hwnd);
    if (thumb) {
        SetTracking(hwnd, bar, true, trackPos);
    } else {
        SendMessage(hwnd, msg, static_cast<WPARAM>(code), 0);
    }
    POINT at = screen;
    DWORD nextRepeat = GetTickCount() + kFirstRepeatMs;
    // A press sent by program code with no button held is one step.
    bool done = GetKeyState(VK_LBUTTON) >= 0;
    // Handlers run by the messages sent here may destroy the window or take the capture, so both
    // are checked on each pass.
    while (!done && IsWindow(hwnd) && GetCapture() == hwnd) {
        MSG m;
        if (!PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!thumb) {
                DWORD now = GetTickCount();
                // The signed difference stays right when the tick count wraps: now 0x10 against a
                // due time of 0xFFFFFFF0 gives 32, which is due.
                if (static_cast<LONG>(now - nextRepeat) >= 0) {
                    // Repeat only while the pointer stays on the part pressed
                    // (the track's page steps stop when the thumb reaches it).
                    if (ScrollCodeAt(hwnd, bar, at) == code) SendMessage(hwnd, msg, static_cast<WPARAM>(code), 0);
                    nextRepeat = now + kRepeatMs;
                    continue;
                }
                // Sleeps until the next step is due or input arrives. The difference is above zero
                // here, since the due case was handled above.
                MsgWaitForMultipleObjects(0, nullptr, FALSE, nextRepeat - now, QS_ALLINPUT);
            } else {
                WaitMessage();
            }
            continue;
        }
        if (m.message == WM_QUIT) {
            // Posts the quit again so that the outer message loop sees it too; the closing steps
            // after this loop still run.
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.hwnd == hwnd && (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP)) {
            at = POINT{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
            ClientToScreen(hwnd, &at);
            if (thumb) {
                // Movement is measured from the press point rather than the last message, so
                // rounding errors do not add up over the drag.
                int moved = (vertical ? at.y : at.x) - startAt;
                ScrollBarState now = BarState(hwnd, bar, &client);
                int pos = PosForThumb(now, start, start.thumbPos + moved);
                if (pos != trackPos) {
                    trackPos = pos;
                    // Must come before the message: MAKEWPARAM keeps only 16 bits of the position,
                    // so 70000 arrives as 4464. A handler gets the full value through
                    // SIF_TRACKPOS.
                    SetTracking(hwnd, bar, true, trackPos);
                    SendMessage(hwnd, msg, MAKEWPARAM(SB_THUMBTRACK, trackPos), 0);
                }
            }
            if (m.message == WM_LBUTTONUP) done = true;
            continue;
        }
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue; // other buttons are ignored meanwhile
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
    if (GetCapture() == hwnd) ReleaseCapture();
    if (!IsWindow(hwnd)) return;
    if (thumb) {
        // Sent while tracking is still set, so the handler can read the full position. Clearing it
        // afterwards redraws the thumb at the real position, so it springs back if the program did
        // not set a new one.
        SendMessage(hwnd, msg, MAKEWPARAM(SB_THUMBPOSITION, trackPos), 0);
        SetTracking(hwnd, bar, false, 0);
    }
    SendMessage(hwnd, msg, SB_ENDSCROLL, 0);
}

} // namespace vesk::win

using namespace vesk::win;

// Returns the position after clamping, which may differ from the one asked for: 95 in range 0 to
// 100 with page 10 gives 91.
int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw)
{
    // The shorter size is the structure without its last field, nTrackPos, which is not read here.
    if (!info || (info->cbSize != sizeof(SCROLLINFO) && info->cbSize != sizeof(SCROLLINFO) - sizeof(int))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    bool wasNeeded, needed, disableNoScroll = (info->fMask & SIF_DISABLENOSCROLL) != 0;
    int pos;
    {
        auto w = GetWnd(hwnd);
        if (!w) return 0;
        UserLock g(UserMutex());
        ScrollBarState* s = Bar(*w, bar);
        if (!s) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // Despite its name, this records whether the bar is shown now, taken from the style bit.
        wasNeeded = (w->style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
        if (info->fMask & SIF_RANGE) {
            s->min = info->nMin;
            s->max = std::max(info->nMin, info->nMax);
        }
        // Uses the range just stored, so the range must be set first. The page is cut to the
        // number of positions: 500 in range 0 to 100 becomes 101.
        if (info->fMask & SIF_PAGE) s->page = std::min<UINT>(info->nPage, static_cast<UINT>(s->max - s->min + 1));
        if (info->fMask & SIF_POS) s->pos = info->nPos;
        // Runs even when no position was given, because a new range or page can leave the old one
        // outside. Position 80 becomes 41 when the range shrinks to 0 to 50 with page 10.
        s->pos = std::clamp(s->pos, s->min, MaxPos(*s));
        s->used = true;
        needed = Needed(*s);
        // With SIF_DISABLENOSCROLL a bar that is not needed is greyed, and enabled again once it
        // is needed.
        if (disableNoScroll) s->disabled = needed ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
        pos = s->pos;
    }
    DWORD bits = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    // Setting only the position never shows or hides a bar. A visible bar stays when
    // SIF_DISABLENOSCROLL is given. Showing or hiding changes the frame whatever redraw says. This
    // runs after the lock is released.
    if ((info->fMask & (SIF_RANGE | SIF_PAGE)) && needed != wasNeeded && !(disableNoScroll && wasNeeded))
        ShowBars(hwnd, bits, needed);
    else if (redraw)
        RedrawFrame(hwnd);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL) return SendMessage(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    UserLock g(UserMutex());
    ScrollBarState* s = Bar(*w, bar);
    if (!s) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A bar counts as present if it was ever used or its style bit is set, so a hidden bar still
    // reports its values.
    if (!s->used && !(w->style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    if (info->fMask & SIF_RANGE) {
        info->nMin = s->min;
        info->nMax = s->max;
    }
    if (info->fMask & SIF_PAGE) info->nPage = s->page;
    if (info->fMask & SIF_POS) info->nPos = s->pos;
    // Outside a drag the tracking position equals the real one.
    if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->tracking ? s->trackPos : s->pos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw)
{
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
    int old = GetScrollPos(hwnd, bar);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

// Returns 0 on failure too, so the result alone does not tell an error from position 0.
int GetScrollPos(HWND hwnd, int bar)
{
    if (bar == SB_CTL) return static_cast<int>(SendMessage(hwnd, SBM_GETPOS, 0, 0));
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw)
{
    if (bar == SB_CTL) return SendMessage(hwnd, SBM_SETRANGE, static_cast<WPARAM>(minPos), maxPos) ? TRUE : TRUE;
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    // Checked here because SetScrollInfo returns 0 both for a missing window and for position 0.
    if (!GetWnd(hwnd)) return FALSE;
    // The page is kept and the position clamped to the new range. An empty range, such as 0 to 0,
    // hides the bar.
    SetScrollInfo(hwnd, bar, &si, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, LPINT minPos, LPINT maxPos)
{
    if (!minPos || !maxPos) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL) {
        SendMessage(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minPos), reinterpret_cast<LPARAM>(maxPos));
        return TRUE;
    }
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    if (!GetScrollInfo(hwnd, bar, &si)) {
        *minPos = *maxPos = 0;
        return FALSE;
    }
    *minPos = si.nMin;
    *maxPos = si.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!GetWnd(hwnd)) return FALSE;
    if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
    if (!bits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Marks the bars as used even when hiding them. Range, page and position are left as they are,
    // so showing a bar again brings back the old values.
    if (auto w = GetWndQuiet(hwnd)) {
        UserLock g(UserMutex());
        if (bits & WS_HSCROLL) w->hbar.used = true;
        if (bits & WS_VSCROLL) w->vbar.used = true;
    }
    ShowBars(hwnd, bits, show != FALSE);
    return TRUE;
}

// The arrows mask says what to disable: one bit greys one arrow, both bits also remove the thumb.
// Returns TRUE only if a bar's mask changed, so repeating a call gives FALSE without a repaint.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    if (bar == SB_CTL) return SendMessage(hwnd, SBM_ENABLE_ARROWS, arrows, 0) ? TRUE : FALSE;
    bool changed = false;
    {
        auto w = GetWnd(hwnd);
        if (!w) return FALSE;
        UserLock g(UserMutex());
        for (int b : {SB_HORZ, SB_VERT}) {
            if (bar != SB_BOTH && static_cast<int>(bar) != b) continue;
            ScrollBarState* s = Bar(*w, b);
            if (s->disabled != arrows) {
                s->disabled = arrows;
                changed = true;
            }
        }
    }
    if (changed) RedrawFrame(hwnd);
    return changed ? TRUE : FALSE;
}
