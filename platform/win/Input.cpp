// Hardware input: what the display delivers is queued for the thread owning
// the receiving window and becomes a message when that thread reads its
// queue. Reading it runs what Windows runs there: hit testing, capture,
// double-click detection for CS_DBLCLKS classes, the WH_MOUSE/WH_KEYBOARD
// hooks, click activation (WM_MOUSEACTIVATE), WM_SETCURSOR and key state.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"
#include "platform/gdi/icon.h"

#include <algorithm>
#include <cstdlib>

namespace vesk::win {

HWND WindowAtPoint(POINT screen, Wnd* root);
UINT ScanCodeOf(UINT vk, bool* extended);

namespace {

// Guards the three cursor variables below, which are shared by all threads of the process.
std::mutex& CursorMutex()
{
    static auto* m = new std::mutex;
    return *m;
}
POINT g_cursorPos{0, 0};
HCURSOR g_cursor = nullptr;
int g_cursorShow = 0;

bool IsButtonDown(UINT m)
{
    return m == WM_LBUTTONDOWN || m == WM_RBUTTONDOWN || m == WM_MBUTTONDOWN || m == WM_XBUTTONDOWN;
}

// Gives 0 for messages with no key to update, such as WM_MOUSEMOVE; callers then leave the key
// state alone.
UINT ButtonVk(UINT m)
{
    switch (m) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: return VK_LBUTTON;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: return VK_RBUTTON;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: return VK_MBUTTON;
    default: return 0;
    }
}

bool ClassHasDblClks(HWND hwnd)
{
    auto w = GetWndQuiet(hwnd);
    if (!w) return false;
    UserLock g(UserMutex());
    return (w->cls->style & CS_DBLCLKS) != 0;
}

} // namespace

POINT CursorPosition()
{
    std::lock_guard g(CursorMutex());
    return g_cursorPos;
}

void SetCursorPosition(POINT p)
{
    std::lock_guard g(CursorMutex());
    g_cursorPos = p;
}

// Writes *due only when it returns true. The request flag lives in the window under the user lock,
// while the due time lives in the queue.
bool HoverDue(ThreadQueue& q, std::chrono::steady_clock::time_point* due)
{
    if (!q.mouseWnd) return false;
    auto w = GetWndQuiet(q.mouseWnd);
    if (!w) return false;
    UserLock g(UserMutex());
    if (!(w->trackFlags & TME_HOVER)) return false;
    *due = q.hoverDue;
    return true;
}

// Makes up a WM_MOUSEHOVER once the due time has passed; nothing is queued for it beforehand.
bool NextHover(ThreadQueue& q, MSG* out, HWND filter, UINT min, UINT max, bool remove)
{
    std::chrono::steady_clock::time_point due;
    if (!HoverDue(q, &due) || due > std::chrono::steady_clock::now()) return false;
    MSG m{};
    m.hwnd = q.mouseWnd;
    m.message = WM_MOUSEHOVER;
    m.wParam = MouseKeyFlags(q.keyState);
    POINT p = CursorPosition();
    m.pt = p;
    ScreenToClient(m.hwnd, &p);
    m.lParam = MAKELPARAM(p.x, p.y);
    m.time = NowTicks();
    if (!MessageMatches(m, filter, min, max)) return false;
    // A hover request is served once: taking the message clears TME_HOVER, while a peek leaves it
    // set so the message can still be read.
    if (remove) {
        auto w = GetWndQuiet(q.mouseWnd);
        UserLock g(UserMutex());
        if (w) w->trackFlags &= ~TME_HOVER;
    }
    *out = m;
    return true;
}

namespace {

// Keeps q.mouseWnd as the window whose client area holds the mouse. A non-client hit counts as
// being over no window, so going from the client area to the caption of the same window also ends
// its tracking.
void MouseMovedTo(ThreadQueue& q, HWND target, bool client, POINT screen)
{
    HWND now = client ? target : nullptr;
    if (q.mouseWnd && q.mouseWnd != now) {
        auto old = GetWndQuiet(q.mouseWnd);
        DWORD flags = 0;
        if (old) {
            UserLock g(UserMutex());
            flags = old->trackFlags;
            // Clearing the flags ends both leave and hover tracking; the program must ask again to
            // get another WM_MOUSELEAVE.
            old->trackFlags = 0;
        }
        if (flags & TME_LEAVE) PostMessage(q.mouseWnd, WM_MOUSELEAVE, 0, 0);
    }
    if (q.mouseWnd != now) {
        q.mouseWnd = now;
        q.hoverPt = screen;
    } else if (now && (std::abs(screen.x - q.hoverPt.x) > 2 || std::abs(screen.y - q.hoverPt.y) > 2)) {
        // Moving beyond the hover rectangle starts the hover time again.
        auto w = GetWndQuiet(now);
        if (w) {
            UserLock g(UserMutex());
            // A hover time of 0 means 400 ms. A move of up to 2 pixels on both axes from hoverPt
            // does not restart the wait, so a slightly shaking hand still hovers.
            q.hoverDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(w->hoverTime ? w->hoverTime : 400);
        }
        q.hoverPt = screen;
    }
}

} // namespace

// Turns one raw input into a message for this thread. False means the input yields no message: no
// window takes it, or a hook or activation ate it. True with *matched false means it does not fit
// the filter; true with *matched true means *out is filled. With remove false it is a peek, so key
// state, hooks, activation and mouse tracking are left for the real read.
bool CookInput(ThreadQueue& q, HardwareInput& in, MSG* out, bool remove, HWND filter, UINT min, UINT max,
               bool* matched)
{
    *matched = false;
    MSG m{};
    m.time = in.time;
    m.pt = in.pt;
    if (in.kind == HardwareInput::Kind::Char) {
        // For Char input vk holds a UTF-16 code unit, not a virtual key. It goes straight to
        // WM_CHAR and passes no keyboard hook.
        m.hwnd = q.focus ? q.focus : q.active;
        if (!m.hwnd) return false;
        m.message = WM_CHAR;
        m.wParam = in.vk;
        m.lParam = 1;
        *matched = MessageMatches(m, filter, min, max);
        *out = m;
        return true;
    }
    if (in.kind == HardwareInput::Kind::Key) {
        bool noFocus = q.focus == nullptr;
        m.hwnd = noFocus ? q.active : q.focus;
        if (!m.hwnd || !IsWindow(m.hwnd)) return false;
        bool alt = (q.keyState[VK_MENU] & 0x80) != 0 || in.vk == VK_MENU || in.vk == VK_LMENU || in.vk == VK_RMENU;
        // The key state changes only when a key is removed from the queue, so on the release of
        // Alt it still shows Alt down. That makes the release a WM_SYSKEYUP, matching its
        // WM_SYSKEYDOWN.
        if (in.vk == VK_MENU || in.vk == VK_LMENU || in.vk == VK_RMENU) alt = in.down || (q.keyState[VK_MENU] & 0x80);
        bool ctrl = (q.keyState[VK_CONTROL] & 0x80) != 0;
        // Ctrl+Alt is left out because AltGr arrives as that pair and must give ordinary key
        // messages. With no focus window, keys go to the active window as system keys.
        bool sys = (alt && !ctrl) || in.vk == VK_F10 || noFocus;
        m.message = sys ? (in.down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (in.down ? WM_KEYDOWN : WM_KEYUP);
        UINT vk = in.vk;
        // Messages carry the side-neutral key, while in.vk keeps the side for the key state below.
        if (vk == VK_LSHIFT || vk == VK_RSHIFT) vk = VK_SHIFT;
        if (vk == VK_LCONTROL || vk == VK_RCONTROL) vk = VK_CONTROL;
        if (vk == VK_LMENU || vk == VK_RMENU) vk = VK_MENU;
        m.wParam = vk;
        // Must be read before SetKeyDown below, or each first press would look like a repeat.
        bool prevDown = (q.keyState[in.vk & 0xFF] & 0x80) != 0;
        // Packs the standard key lParam: repeat count 1, scan code in bits 16 to 23, then the
        // extended, Alt, was-down and release bits. With scan code 0x1E, a first press gives
        // 0x001E0001 and its release 0xC01E0001.
        DWORD lp = 1 | ((in.scan & 0xFF) << 16);
        if (in.extended) lp |= 1u << 24;
        if (alt && !ctrl) lp |= 1u << 29;
        if (prevDown || !in.down) lp |= 1u << 30;
        if (!in.down) lp |= 1u << 31;
        m.lParam = static_cast<LPARAM>(lp);
        *matched = MessageMatches(m, filter, min, max);
        if (!*matched) return true;
        if (!remove) {
            *out = m;
            return true;
        }
        bool called = false;
        // A key a hook discards still counts as read: the key state follows
        // it, so a hook that eats Alt still sees Alt held on the next key.
        const bool discarded = CallHooks(WH_KEYBOARD, HC_ACTION, m.wParam, m.lParam, &called) != 0;
        SetKeyDown(q.keyState, in.vk, in.down);
        // Pressing left Shift marks both VK_LSHIFT and VK_SHIFT, so a test for either one works.
        if (in.vk != vk) SetKeyDown(q.keyState, vk, in.down);
        if (discarded) return false;
        // Recorded only for a key the hooks let through, so the text, dead-key flag and message
        // kept here belong to the same key.
        q.lastTyped = in.typed;
        q.lastDead = in.dead;
        q.lastKeyMsg = m;
        *out = m;
        return true;
    }

    // Mouse
    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    HWND capture = GetCaptureWindow();
    bool captured = false;
    if (capture) {
        auto cw = GetWndQuiet(capture);
        // Capture counts only when the capturing window belongs to this queue's thread; otherwise
        // the normal hit test decides.
        if (cw && cw->tid == q.tid) {
            target = capture;
            captured = true;
        }
    }
    if (in.mouseMsg == WM_MOUSEWHEEL || in.mouseMsg == WM_MOUSEHWHEEL) {
        // The wheel goes to the focus; DefWindowProc hands it up the parents.
        m.hwnd = q.focus ? q.focus : q.active;
        if (!m.hwnd) return false;
        m.message = in.mouseMsg;
        // The delta fills the high word as a signed 16-bit value: -120 becomes 0xFF88. Unlike
        // client mouse messages, lParam holds screen coordinates.
        m.wParam = MAKEWPARAM(MouseKeyFlags(q.keyState), static_cast<SHORT>(in.wheelDelta));
        m.lParam = MAKELPARAM(in.pt.x, in.pt.y);
        *matched = MessageMatches(m, filter, min, max);
        if (*matched && remove) {
            MOUSEHOOKSTRUCT mh{in.pt, m.hwnd, HTCLIENT, 0};
            bool called = false;
            if (CallHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mh), &called)) return false;
        }
        *out = m;
        return true;
    }
    // An earlier peek already found the target, so WM_NCHITTEST is not sent again for the same
    // input. The window may have been destroyed since, hence the check.
    if (!target && in.resolved) {
        target = in.target;
        hit = in.hit;
        if (!IsWindow(target)) return false;
    } else if (!target) {
        auto top = GetWndQuiet(in.topLevel);
        if (!top) return false;
        target = WindowAtPoint(in.pt, top.get());
        if (!target) return false;
        if (!IsWindowEnabled(target)) {
            // A disabled top-level window takes no mouse input: it hears of
            // it as HTERROR in WM_SETCURSOR, and a click brings up the
            // enabled popup that disabled it (a modal dialog) instead.
            SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTERROR, in.mouseMsg));
            if (IsButtonDown(in.mouseMsg))
                if (HWND popup = EnabledPopupFor(target)) {
                    // Activation is skipped if the popup is already active; it is then only raised
                    // above the other windows.
                    if (GetActiveWindow() != popup) ActivateWindow(popup, WA_ACTIVE, true);
                    else SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                }
            return false;
        }
        // Transparent parts pass the point to the parent.
        for (int guard = 0; guard < 64; ++guard) {
            // The 64 steps bound the climb. Each parent is asked in turn, so the final target is
            // the first window that does not answer HTTRANSPARENT, and the search stops short of
            // the desktop.
            hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(in.pt.x, in.pt.y));
            if (hit != HTTRANSPARENT) break;
            HWND parent = GetAncestor(target, GA_PARENT);
            if (!parent || parent == GetDesktopWindow()) break;
            target = parent;
        }
        if (hit == HTERROR || hit == HTTRANSPARENT) return false;
        // Kept in the queued input itself, so a later read of it reuses this target and hit code.
        in.resolved = true;
        in.target = target;
        in.hit = hit;
    }
    UINT msg = in.mouseMsg;
    // While captured, messages are client messages even when the pointer is outside the window;
    // their client coordinates may then be negative.
    bool client = captured || hit == HTCLIENT;
    if (IsButtonDown(msg)) {
        // The second press must repeat the same button on the same window, in time and close by.
        // The distance is half the metric each way: a metric of 4 allows 2 pixels to either side.
        // Non-client presses need no CS_DBLCLKS. The unsigned time difference stays right when the
        // tick count wraps.
        bool dbl = (!client || ClassHasDblClks(target)) && q.lastClickMsg == msg && q.lastClickWnd == target &&
                   in.time - q.lastClickTime <= GetDoubleClickTime() &&
                   std::abs(in.pt.x - q.lastClickPt.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                   std::abs(in.pt.y - q.lastClickPt.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        // A peek must not record the press, or reading the same input afterwards would pair it
        // with itself.
        if (remove) {
            if (dbl) {
                // Forgetting the click makes a third quick press a single click again, not a
                // second double-click.
                q.lastClickMsg = 0;
            } else {
                q.lastClickMsg = msg;
                q.lastClickWnd = target;
                q.lastClickTime = in.time;
                q.lastClickPt = in.pt;
            }
        }
        if (dbl) msg += 2; // WM_xBUTTONDOWN + 2 = WM_xBUTTONDBLCLK
    }
    BYTE keys[256];
    std::copy(std::begin(q.keyState), std::end(q.keyState), keys);
    // The message must show its own button as already changed, so a WM_LBUTTONDOWN carries
    // MK_LBUTTON. This is done on a copy because the message may only be peeked at, or discarded
    // by a hook.
    if (UINT vk = ButtonVk(in.mouseMsg)) SetKeyDown(keys, vk, IsButtonDown(in.mouseMsg));
    m.hwnd = target;
    if (client) {
        POINT p = in.pt;
        ScreenToClient(target, &p);
        m.message = msg;
        m.wParam = MouseKeyFlags(keys);
        m.lParam = MAKELPARAM(p.x, p.y);
    } else {
        // The non-client messages lie in the same order as the client ones: WM_LBUTTONDOWN, 0x201,
        // becomes 0x201 - 0x200 + 0xA0 = 0xA1, WM_NCLBUTTONDOWN. wParam then carries the hit code
        // and lParam stays in screen coordinates.
        m.message = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        m.wParam = static_cast<WPARAM>(hit);
        m.lParam = MAKELPARAM(in.pt.x, in.pt.y);
    }
    *matched = MessageMatches(m, filter, min, max);
    if (!*matched) return true;
    if (!remove) {
        *out = m;
        return true;
    }
    SetCursorPosition(in.pt);
    MOUSEHOOKSTRUCT mh{in.pt, target, static_cast<UINT>(hit), 0};
    bool called = false;
    // Unlike a discarded key, a discarded mouse message leaves the key state untouched; tracking,
    // activation and WM_SETCURSOR are skipped too.
    if (CallHooks(WH_MOUSE, HC_ACTION, m.message, reinterpret_cast<LPARAM>(&mh), &called)) return false;
    if (UINT vk = ButtonVk(in.mouseMsg)) SetKeyDown(q.keyState, vk, IsButtonDown(in.mouseMsg));
    if (msg == WM_MOUSEMOVE || !captured) MouseMovedTo(q, target, client, in.pt);
    if (IsButtonDown(in.mouseMsg) && !captured) {
        HWND top = GetAncestor(target, GA_ROOT);
        bool noActivate = top && (GetWindowLong(top, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
        if (top && top != q.active && !noActivate) {
            // Asked only when the click lands in a top-level window that is not yet active. The
            // answer decides two things apart: whether to activate, and whether the click itself
            // is dropped (the two EAT values). A result of 0 activates as MA_ACTIVATE does.
            LRESULT ma = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(hit, msg));
            if (ma == MA_ACTIVATE || ma == MA_ACTIVATEANDEAT || ma == 0) ActivateWindow(top, WA_CLICKACTIVE, true);
            if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return false;
        }
    }
    if (!captured && IsWindow(target))
        SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, msg));
    // The handlers that ran above may have destroyed the target, and a message for a dead window
    // must not be returned.
    if (!IsWindow(target)) return false;
    *out = m;
    return true;
}

} // namespace vesk::win

using namespace vesk::win;

// --- Cursor -----------------------------------------------------------------------

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR old;
    {
        std::lock_guard g(CursorMutex());
        old = g_cursor;
        g_cursor = cursor;
    }
    // The backend is told outside the lock and only on a real change, so setting the same cursor
    // on each mouse move costs nothing there.
    if (old != cursor)
        CurrentDisplayBackend()->CursorChanged(cursor, cursor ? static_cast<UINT>(vesk::gdi::StandardIdOf(cursor)) : 0);
    return old;
}

HCURSOR GetCursor()
{
    std::lock_guard g(CursorMutex());
    return g_cursor;
}

// Calls add up: two hides need two shows to get back to the starting count. The new count is
// returned.
int ShowCursor(BOOL show)
{
    std::lock_guard g(CursorMutex());
    g_cursorShow += show ? 1 : -1;
    return g_cursorShow;
}

BOOL GetCursorPos(LPPOINT pt)
{
    if (!pt) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pt = CursorPosition();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    RECT screen = CurrentDisplayBackend()->ScreenRect();
    // The right and bottom edges are exclusive, so on a screen 1920 wide starting at 0 the largest
    // x is 1919.
    POINT p{std::clamp<LONG>(x, screen.left, screen.right - 1), std::clamp<LONG>(y, screen.top, screen.bottom - 1)};
    SetCursorPosition(p);
    CurrentDisplayBackend()->WarpPointer(p);
    return TRUE;
}

// --- Input from the display ------------------------------------------------------

namespace vesk::input {

namespace {

// A time of 0 means "now".
DWORD TimeOr(DWORD t) { return t ? t : NowTicks(); }

// Runs on the thread that delivers the input. The record goes to the queue of the capturing window
// if there is one, but topLevel stays the window the display named, from which CookInput hit tests
// if capture does not apply.
void QueueMouse(HWND topLevel, POINT pt, UINT msg, int delta, DWORD time)
{
    // Set at once, so CursorPosition is right before the owning thread reads the input.
    SetCursorPosition(pt);
    HWND receiver = topLevel;
    if (HWND c = GetCaptureWindow()) receiver = c;
    auto w = GetWndQuiet(receiver);
    if (!w || !w->queue) return;
    HardwareInput in;
    in.kind = HardwareInput::Kind::Mouse;
    in.topLevel = topLevel;
    in.mouseMsg = msg;
    in.wheelDelta = delta;
    in.pt = pt;
    in.time = TimeOr(time);
    if (msg == WM_MOUSEMOVE) {
        // Moves in a row keep only the latest, as on Windows.
        std::lock_guard g(w->queue->mu);
        if (!w->queue->input.empty()) {
            auto& last = w->queue->input.back();
            // Only the newest entry is looked at, so a move before a click is never merged with
            // one after it and the click keeps its place.
            if (last.kind == HardwareInput::Kind::Mouse && last.mouseMsg == WM_MOUSEMOVE && last.topLevel == topLevel) {
                // The merged move keeps the old sequence number and so its place in the order.
                in.seq = last.seq;
                last = in;
                return;
            }
        }
    }
    w->queue->AddInput(std::move(in));
}

// Keys go to the thread of the foreground window; which of its windows gets them is settled in
// CookInput, when the key is read. Null when there is no such window, and the input is then
// dropped.
QueuePtr KeyboardQueue()
{
    HWND fg = ForegroundWindow();
    auto w = GetWndQuiet(fg);
    return w ? w->queue : nullptr;
}

} // namespace

void MouseMove(HWND topLevel, POINT screenPt, DWORD time) { QueueMouse(topLevel, screenPt, WM_MOUSEMOVE, 0, time); }

void MouseButton(HWND topLevel, POINT screenPt, Button button, bool down, DWORD time)
{
    UINT vk = 0, msg = 0;
    switch (button) {
    case Button::Left: vk = VK_LBUTTON; msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP; break;
    case Button::Right: vk = VK_RBUTTON; msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP; break;
    case Button::Middle: vk = VK_MBUTTON; msg = down ? WM_MBUTTONDOWN : WM_MBUTTONUP; break;
    case Button::X1: vk = VK_XBUTTON1; msg = down ? WM_XBUTTONDOWN : WM_XBUTTONUP; break;
    case Button::X2: vk = VK_XBUTTON2; msg = down ? WM_XBUTTONDOWN : WM_XBUTTONUP; break;
    }
    // The async state changes now, while the queue's own key state follows only when the message
    // is read.
    UpdateAsyncKey(vk, down);
    QueueMouse(topLevel, screenPt, msg, 0, time);
}

void MouseWheel(HWND topLevel, POINT screenPt, int delta, bool horizontal, DWORD time)
{
    QueueMouse(topLevel, screenPt, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, delta, time);
}

// Runs on the owner thread because mouseWnd belongs to that thread's queue.
void MouseLeft(HWND topLevel)
{
    RunOnOwnerThread(topLevel, [topLevel] {
        ThreadQueue& q = CurrentQueue();
        if (!q.mouseWnd) return;
        // A leave for one top-level window must not end tracking in another that the mouse has
        // already entered.
        if (q.mouseWnd != topLevel && !IsChild(topLevel, q.mouseWnd)) return;
        HWND old = q.mouseWnd;
        q.mouseWnd = nullptr;
        auto w = GetWndQuiet(old);
        DWORD flags = 0;
        if (w) {
            UserLock g(UserMutex());
            flags = w->trackFlags;
            w->trackFlags = 0;
        }
        if (flags & TME_LEAVE) PostMessage(old, WM_MOUSELEAVE, 0, 0);
    });
}

void Key(UINT vk, UINT scanCode, bool extended, bool down, std::u16string_view typed, bool dead, DWORD time)
{
    // Comes before the queue lookup, so the async state is right even when no window can take the
    // key.
    UpdateAsyncKey(vk, down);
    QueuePtr q = KeyboardQueue();
    if (!q) return;
    // A missing scan code is worked out from the key. The extended flag is taken from there only
    // if the caller did not set it; a caller's true stands.
    if (!scanCode) scanCode = ScanCodeOf(vk, extended ? nullptr : &extended);
    HardwareInput in;
    in.kind = HardwareInput::Kind::Key;
    in.vk = vk;
    in.scan = scanCode;
    in.extended = extended;
    in.down = down;
    in.typed = std::u16string(typed);
    in.dead = dead;
    in.time = TimeOr(time);
    q->AddInput(std::move(in));
}

void Text(std::u16string_view text)
{
    QueuePtr q = KeyboardQueue();
    if (!q) return;
    // Each UTF-16 unit becomes its own input, so a character outside the basic plane arrives as
    // two WM_CHAR messages: U+1F600 as 0xD83D, then 0xDE00.
    for (char16_t c : text) {
        HardwareInput in;
        in.kind = HardwareInput::Kind::Char;
        in.vk = c;
        in.time = NowTicks();
        q->AddInput(std::move(in));
    }
}

void FocusIn(HWND topLevel)
{
    RunOnOwnerThread(topLevel, [topLevel] {
        if (!IsWindow(topLevel)) return;
        // A disabled window (the owner of a modal dialog) is never activated:
        // the dialog that disabled it is, and comes to the top.
        HWND target = IsWindowEnabled(topLevel) ? topLevel : EnabledPopupFor(topLevel);
        // With no enabled popup to activate instead, the window is remembered in the queue; any
        // other outcome clears an older wish.
        CurrentQueue().activateWhenEnabled = target ? nullptr : topLevel;
        if (target && GetActiveWindow() != target) ActivateWindow(target, WA_ACTIVE, true);
    });
}

void FocusOut(HWND topLevel)
{
    RunOnOwnerThread(topLevel, [topLevel] {
        ThreadQueue& q = CurrentQueue();
        // Once the focus has gone, a pending activation of this window must not happen any more.
        if (q.activateWhenEnabled == topLevel) q.activateWhenEnabled = nullptr;
        if (GetActiveWindow() == topLevel) ActivateWindow(nullptr, WA_INACTIVE, false);
    });
}

void CloseRequested(HWND topLevel) { PostMessage(topLevel, WM_SYSCOMMAND, SC_CLOSE, 0); }

void Configured(HWND topLevel, const RECT& r)
{
    // The lambda captures a copy, so it does not depend on the caller's reference.
    RECT rect = r;
    RunOnOwnerThread(topLevel, [topLevel, rect] {
        SetWindowPos(topLevel, nullptr, rect.left, rect.top, Width(rect), Height(rect), SWP_NOZORDER | SWP_NOACTIVATE);
    });
}

// Desktop frames
void FrameExtents(HWND topLevel, const RECT& extents, const RECT& screenRect)
{
    RECT ext = extents, rect = screenRect;
    RunOnOwnerThread(topLevel, [topLevel, ext, rect] {
        {
            // This scope ends before SetWindowPos, so the user lock is not held while that call
            // sends messages to the window procedure.
            auto w = GetWndQuiet(topLevel);
            if (!w) return;
            UserLock g(UserMutex());
            if (!w->managerFrame) return;
            w->managerExtents = ext;
        }
        // SWP_FRAMECHANGED makes the window work out its client area again even if its size is
        // unchanged, since the new extents can alter it.
        SetWindowPos(topLevel, nullptr, rect.left, rect.top, Width(rect), Height(rect),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    });
}

void StateRequested(HWND topLevel, UINT sysCommand)
{
    // As from the caption's buttons: the program may refuse.
    PostMessage(topLevel, WM_SYSCOMMAND, sysCommand, 0);
}
// Desktop frames end

void Exposed(HWND topLevel, const RECT& rect)
{
    if (IsWindow(topLevel)) CurrentDisplayBackend()->SurfaceDamaged(topLevel, rect);
}

} // namespace vesk::input

// --- Synthesised input ---------------------------------------------------------------

namespace {

// Works out the new position first, then feeds move, buttons and wheel, in that order, through the
// same functions the display uses.
void InjectMouse(const MOUSEINPUT& mi)
{
    POINT p = CursorPosition();
    if (mi.dwFlags & MOUSEEVENTF_MOVE) {
        if (mi.dwFlags & MOUSEEVENTF_ABSOLUTE) {
            RECT s = CurrentDisplayBackend()->ScreenRect();
            // Absolute coordinates run from 0 to 65535 across the screen: on one 1920 wide, 32768
            // gives 32768 * 1920 / 65536 = 960. The product is taken in 64 bits so it cannot
            // overflow.
            p.x = s.left + static_cast<LONG>(static_cast<long long>(mi.dx) * Width(s) / 65536);
            p.y = s.top + static_cast<LONG>(static_cast<long long>(mi.dy) * Height(s) / 65536);
        } else {
            p.x += mi.dx;
            p.y += mi.dy;
        }
    }
    HWND under = WindowFromPoint(p);
    HWND top = under ? GetAncestor(under, GA_ROOT) : nullptr;
    // Over no window only the position changes; buttons and wheel are dropped.
    if (!top) {
        SetCursorPosition(p);
        return;
    }
    using vesk::input::Button;
    if (mi.dwFlags & MOUSEEVENTF_MOVE) vesk::input::MouseMove(top, p, mi.time);
    struct {
        DWORD flag;
        Button button;
        bool down;
    } const buttons[] = {{MOUSEEVENTF_LEFTDOWN, Button::Left, true},     {MOUSEEVENTF_LEFTUP, Button::Left, false},
                         {MOUSEEVENTF_RIGHTDOWN, Button::Right, true},   {MOUSEEVENTF_RIGHTUP, Button::Right, false},
                         {MOUSEEVENTF_MIDDLEDOWN, Button::Middle, true}, {MOUSEEVENTF_MIDDLEUP, Button::Middle, false}};
    // Each press stands before its release in the table, so one event with both flags makes a full
    // click.
    for (auto& b : buttons)
        if (mi.dwFlags & b.flag) vesk::input::MouseButton(top, p, b.button, b.down, mi.time);
    if (mi.dwFlags & (MOUSEEVENTF_WHEEL | MOUSEEVENTF_HWHEEL))
        vesk::input::MouseWheel(top, p, static_cast<int>(static_cast<LONG>(mi.mouseData)),
                                (mi.dwFlags & MOUSEEVENTF_HWHEEL) != 0, mi.time);
}

void InjectKey(const KEYBDINPUT& ki)
{
    bool up = (ki.dwFlags & KEYEVENTF_KEYUP) != 0;
    if (ki.dwFlags & KEYEVENTF_UNICODE) {
        // The character travels in wScan. Only the press yields text, or each character would come
        // twice.
        if (!up) {
            char16_t c = static_cast<char16_t>(ki.wScan);
            vesk::input::Text(std::u16string_view(&c, 1));
        }
        return;
    }
    UINT vk = ki.wVk;
    // The scan code names the key when the flag says so or when no virtual key is given; if it
    // maps to nothing, the event is ignored.
    if ((ki.dwFlags & KEYEVENTF_SCANCODE) || !vk) vk = MapVirtualKey(ki.wScan, MAPVK_VSC_TO_VK);
    if (!vk) return;
    vesk::input::Key(vk, ki.wScan, (ki.dwFlags & KEYEVENTF_EXTENDEDKEY) != 0, !up, {}, false, ki.time);
}

} // namespace

UINT SendInput(UINT count, LPINPUT inputs, int size)
{
    if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Other input types are passed over but still counted in the result.
    for (UINT i = 0; i < count; ++i) {
        if (inputs[i].type == INPUT_MOUSE) InjectMouse(inputs[i].mi);
        else if (inputs[i].type == INPUT_KEYBOARD) InjectKey(inputs[i].ki);
    }
    return count;
}

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo)
{
    // The 0 is the time, which becomes the current tick count when queued.
    InjectKey(KEYBDINPUT{vk, scan, flags, 0, extraInfo});
}

void mouse_event(DWORD flags, DWORD dx, DWORD dy, DWORD data, ULONG_PTR extraInfo)
{
    // The casts turn wrapped values back into negative steps: a dx of 0xFFFFFFFF moves one pixel
    // left.
    InjectMouse(MOUSEINPUT{static_cast<LONG>(dx), static_cast<LONG>(dy), data, flags, 0, extraInfo});
}
