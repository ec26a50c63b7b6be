// Keyboard focus, activation, the foreground window, mouse capture and
// mouse tracking (TrackMouseEvent).
//
// Focus and the active window belong to a thread, as on Windows; the
// foreground window and the capture are one each for the process.
#include "platform/win/WinInternal.h"

#include "platform/base/thread.h"

#include <algorithm>

namespace vesk::win {

namespace {

std::mutex& GlobalsMutex()
{
    // Never deleted, so threads still running while the process exits can lock it.
    static auto* m = new std::mutex;
    return *m;
}

// These three are read and written under GlobalsMutex. The thread id is kept beside the foreground
// window so that both change together and the losing thread is known without looking the window
// up.
HWND g_foreground = nullptr;
DWORD g_foregroundTid = 0;
HWND g_capture = nullptr;

// Collects the thread's top-level windows under the lock and sends after releasing it, since a
// window procedure may create, destroy or reorder windows. Windows of another thread are only
// notified, so activation does not wait for that thread.
void SendActivateApp(DWORD tid, bool active, DWORD otherTid)
{
    std::vector<HWND> tops;
    {
        UserLock g(UserMutex());
        for (Wnd* t : DesktopWnd()->children)
            if (t->tid == tid) tops.push_back(t->hwnd);
    }
    for (HWND h : tops) {
        if (tid == GetCurrentThreadId()) SendMessage(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, otherTid);
        else SendNotifyMessage(h, WM_ACTIVATEAPP, active ? TRUE : FALSE, otherTid);
    }
}

} // namespace

HWND ForegroundWindow()
{
    std::lock_guard g(GlobalsMutex());
    return g_foreground;
}

// Reads and replaces the capture in one locked step, so two threads cannot both take over from the
// same holder. It tells nobody; SetCapture and ReleaseCapture inform the back end and the old
// window.
HWND ExchangeCapture(HWND hwnd)
{
    std::lock_guard g(GlobalsMutex());
    HWND old = g_capture;
    g_capture = hwnd;
    return old;
}

HWND GetCaptureWindow()
{
    std::lock_guard g(GlobalsMutex());
    return g_capture;
}

// Makes the top-level window of `hwnd` active for the calling thread, or deactivates the thread
// when it is null. State changes come first, then the messages to the losing side, the z-order and
// the messages to the new window. False means a bad window, one of another thread, a hook's
// refusal, or a window destroyed by a handler on the way.
bool ActivateWindow(HWND hwnd, WPARAM how, bool)
{
    ThreadQueue& q = CurrentQueue();
    if (hwnd) {
        auto w = GetWnd(hwnd);
        if (!w) return false;
        UserLock g(UserMutex());
        Wnd* top = TopLevelOf(w.get());
        if (top->tid != q.tid) return false;
        hwnd = top->hwnd;
    }
    HWND old = q.active;
    // No messages and no call to the back end here, which is why SetForegroundWindow asks for the
    // display's input itself.
    if (old == hwnd) return true;
    if (HasHooks(WH_CBT) && hwnd) {
        CBTACTIVATESTRUCT cbt{how == WA_CLICKACTIVE, old};
        bool called = false;
        // The hook is asked before anything changes, so a refusal leaves the old window active.
        if (CallHooks(WH_CBT, HCBT_ACTIVATE, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt), &called))
            return false;
    }
    HWND oldForeground;
    DWORD oldTid;
    {
        std::lock_guard g(GlobalsMutex());
        oldForeground = g_foreground;
        oldTid = g_foregroundTid;
        if (hwnd) {
            g_foreground = hwnd;
            g_foregroundTid = q.tid;
        } else if (g_foreground == old) {
            g_foreground = nullptr;
            g_foregroundTid = 0;
        }
    }
    // Set before any message goes out, so handlers calling GetActiveWindow see the new window.
    q.active = hwnd;
    if (hwnd) q.activateWhenEnabled = nullptr;
    if (old && IsWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(hwnd));
    }
    if (oldForeground && oldTid != q.tid && IsWindow(oldForeground)) {
        // Another thread loses the foreground.
        SendNotifyMessage(oldForeground, WM_NCACTIVATE, FALSE, 0);
        SendNotifyMessage(oldForeground, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
        SendActivateApp(oldTid, false, q.tid);
    }
    if (!hwnd) {
        if (old && oldTid == q.tid) SendActivateApp(q.tid, false, 0);
        if (q.focus) {
            HWND f = q.focus;
            // Cleared before the message, so GetFocus gives null inside the WM_KILLFOCUS handler.
            q.focus = nullptr;
            SendMessage(f, WM_KILLFOCUS, 0, 0);
        }
        return true;
    }
    std::vector<HWND> ownedAbove;
    {
        UserLock g(UserMutex());
        if (auto w = GetWndQuiet(hwnd)) {
            auto& s = w->parent->children;
            auto it = std::find(s.begin(), s.end(), w.get());
            // The front of the list is the top of the z-order, with topmost windows first. An
            // ordinary window goes right after them: with T1 and T2 topmost, activating B in T1,
            // T2, A, B gives T1, T2, B, A.
            if (it != s.end() && it != s.begin()) {
                s.erase(it);
                auto pos = s.begin();
                if (!(w->exStyle & WS_EX_TOPMOST))
                    while (pos != s.end() && ((*pos)->exStyle & WS_EX_TOPMOST)) ++pos;
                s.insert(pos, w.get());
            }
            // Gathered under the lock, but reported by ReportRaised only after the activation
            // messages.
            ownedAbove = KeepOwnedAbove(w.get());
            Wnd* root = w.get();
            while (root->owner) root = root->owner;
            // The popup is recorded at the end of the owner chain, not at the direct owner.
            root->lastActivePopup = hwnd;
        }
    }
    if (!old || oldTid != q.tid || !oldForeground) {
        // Switching between two windows of the thread that already has the foreground sends no
        // WM_ACTIVATEAPP.
        if (oldTid != q.tid || !oldForeground) SendActivateApp(q.tid, true, oldTid);
    }
    // The handlers run so far may have destroyed the window.
    if (!IsWindow(hwnd)) return false;
    SendMessage(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessage(hwnd, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(hwnd)), reinterpret_cast<LPARAM>(old));
    ReportRaised(hwnd, ownedAbove);
    // A handler may have activated another window meanwhile; the keyboard must not be pulled back
    // to this one.
    if (IsWindow(hwnd) && q.active == hwnd) CurrentDisplayBackend()->TopLevelActivated(hwnd);
    return true;
}

// Picks a successor for `hwnd`: its owner if visible and enabled, otherwise the highest visible,
// enabled top-level window of this thread. With none, the thread is left without an active window.
void ActivateOtherWindow(HWND hwnd)
{
    HWND next = GetWindow(hwnd, GW_OWNER);
    if (!next || !IsWindowVisible(next) || !IsWindowEnabled(next)) {
        next = nullptr;
        UserLock g(UserMutex());
        for (Wnd* t : DesktopWnd()->children)
            if (t->hwnd != hwnd && (t->style & WS_VISIBLE) && !(t->style & WS_DISABLED) &&
                t->tid == GetCurrentThreadId()) {
                next = t->hwnd;
                break;
            }
    }
    HWND owner = GetWindow(hwnd, GW_OWNER);
    // A disabled owner, as under a modal dialog, cannot be activated yet, so it is remembered. The
    // ActivateWindow call below keeps this note when `next` is null, as it clears it only for a
    // real window.
    CurrentQueue().activateWhenEnabled =
        !next && owner && IsWindowVisible(owner) && !IsWindowEnabled(owner) ? owner : nullptr;
    ActivateWindow(next, WA_ACTIVE, true);
}

// Drops the stored references to a window being destroyed, without sending messages. Returns
// whether it held the capture, so that the caller can act on the loss.
bool WindowGoingAway(Wnd* w, ThreadQueue& q)
{
    // The queue's fields have no lock here, so only the queue's own thread changes them.
    if (q.tid == GetCurrentThreadId()) {
        if (q.focus == w->hwnd) q.focus = nullptr;
        if (q.active == w->hwnd) q.active = nullptr;
        if (q.mouseWnd == w->hwnd) q.mouseWnd = nullptr;
        if (q.lastClickWnd == w->hwnd) q.lastClickWnd = nullptr;
    }
    bool captureLost = false;
    {
        std::lock_guard g(GlobalsMutex());
        if (g_foreground == w->hwnd) {
            g_foreground = nullptr;
            g_foregroundTid = 0;
        }
        if (g_capture == w->hwnd) {
            g_capture = nullptr;
            captureLost = true;
        }
    }
    return captureLost;
}

} // namespace vesk::win

using namespace vesk::win;

HWND SetFocus(HWND hwnd)
{
    ThreadQueue& q = CurrentQueue();
    HWND old = q.focus;
    if (!hwnd) {
        if (HasHooks(WH_CBT)) {
            bool called = false;
            if (CallHooks(WH_CBT, HCBT_SETFOCUS, 0, reinterpret_cast<LPARAM>(old), &called)) return nullptr;
        }
        q.focus = nullptr;
        if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    HWND top;
    {
        auto w = GetWnd(hwnd);
        if (!w) return nullptr;
        UserLock g(UserMutex());
        if (w->tid != q.tid) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // Walks up to and including the top-level window: one disabled or minimised window on the
        // way is enough to refuse the focus.
        for (Wnd* c = w.get(); c && c->parent; c = c->parent) {
            if (c->style & (WS_DISABLED | WS_MINIMIZE)) return nullptr;
            if (IsTopLevel(c)) break;
        }
        top = TopLevelOf(w.get())->hwnd;
    }
    if (old == hwnd) return old;
    if (HasHooks(WH_CBT)) {
        bool called = false;
        if (CallHooks(WH_CBT, HCBT_SETFOCUS, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(old), &called))
            return nullptr;
    }
    // The top-level window is activated first. Its handlers may destroy `hwnd` or set the focus
    // themselves, so both are looked at again afterwards.
    if (q.active != top) {
        ActivateWindow(top, WA_ACTIVE, false);
        if (!IsWindow(hwnd)) return nullptr;
        old = q.focus;
        if (old == hwnd) return old;
    }
    q.focus = hwnd;
    if (old && IsWindow(old)) SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have moved the focus on; WM_SETFOCUS would then be out of date.
    if (q.focus == hwnd && IsWindow(hwnd)) SendMessage(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus() { return CurrentQueue().focus; }

// Null is returned both on failure and when no window was active before.
HWND SetActiveWindow(HWND hwnd)
{
    ThreadQueue& q = CurrentQueue();
    HWND old = q.active;
    if (hwnd) {
        auto w = GetWnd(hwnd);
        if (!w) return nullptr;
        if (w->tid != q.tid) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
    }
    if (!ActivateWindow(hwnd, WA_ACTIVE, true)) return nullptr;
    return old;
}

HWND GetActiveWindow() { return CurrentQueue().active; }

BOOL SetForegroundWindow(HWND hwnd)
{
    auto w = GetWnd(hwnd);
    if (!w) return FALSE;
    if (IsRemoteWindow(hwnd)) return RemoteActivate(hwnd) ? TRUE : FALSE;
    HWND top = GetAncestor(hwnd, GA_ROOT);
    // The window that is active already may have lost the display's input to
    // another program a moment ago, before the display told us: it asks for
    // the input again all the same.
    const auto bringForward = [top] {
        // Noted before activating, since afterwards the answer would be yes in either case. A
        // newly activated window has already been reported by ActivateWindow.
        const bool wasActive = GetActiveWindow() == top;
        if (!ActivateWindow(top, WA_ACTIVE, true)) return false;
        if (wasActive && IsWindow(top)) CurrentDisplayBackend()->TopLevelActivated(top);
        return true;
    };
    if (w->tid == GetCurrentThreadId()) return bringForward() ? TRUE : FALSE;
    // Another thread's window: that thread activates it when it next serves
    // its sent messages.
    return RunOnOwnerThread(top, [bringForward] { bringForward(); }) ? TRUE : FALSE;
}

HWND GetForegroundWindow() { return ForegroundWindow(); }

HWND SetCapture(HWND hwnd)
{
    auto w = GetWnd(hwnd);
    if (!w) return nullptr;
    if (w->tid != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    HWND old = ExchangeCapture(hwnd);
    // Taking the capture again for the same window is silent.
    if (old != hwnd) {
        CurrentDisplayBackend()->CaptureChanged(hwnd);
        if (old && IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    }
    // Only a capture held by this thread is reported.
    if (old && IsWindow(old) && GetWindowThreadProcessId(old, nullptr) != GetCurrentThreadId()) return nullptr;
    return old;
}

BOOL ReleaseCapture()
{
    HWND old = ExchangeCapture(nullptr);
    if (!old) return TRUE;
    CurrentDisplayBackend()->CaptureChanged(nullptr);
    if (IsWindow(old)) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

// The capture is one for the process, but a thread sees it only when its own window holds it.
HWND GetCapture()
{
    HWND c = GetCaptureWindow();
    if (!c) return nullptr;
    auto w = GetWndQuiet(c);
    if (!w || w->tid != GetCurrentThreadId()) return nullptr;
    return c;
}

BOOL AttachThreadInput(DWORD, DWORD, BOOL)
{
    // Each thread keeps its own focus here; sharing it is not needed by the
    // program and would let one thread's window procedures run on another.
    return TRUE;
}

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme)
{
    if (!tme || tme->cbSize != sizeof(TRACKMOUSEEVENT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ThreadQueue& q = CurrentQueue();
    if (tme->dwFlags & TME_QUERY) {
        // A query answers in the caller's structure; a null window and zero flags mean nothing is
        // tracked.
        tme->hwndTrack = nullptr;
        tme->dwFlags = 0;
        if (q.mouseWnd) {
            if (auto w = GetWndQuiet(q.mouseWnd)) {
                UserLock g(UserMutex());
                if (w->trackFlags) {
                    tme->hwndTrack = q.mouseWnd;
                    tme->dwFlags = w->trackFlags;
                    tme->dwHoverTime = w->hoverTime;
                }
            }
        }
        return TRUE;
    }
    auto w = GetWnd(tme->hwndTrack);
    if (!w) return FALSE;
    if (w->tid != q.tid) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD flags = tme->dwFlags & (TME_HOVER | TME_LEAVE | TME_NONCLIENT);
    if (tme->dwFlags & TME_CANCEL) {
        UserLock g(UserMutex());
        // Only the named requests end: cancelling TME_LEAVE leaves a pending TME_HOVER in place.
        w->trackFlags &= ~flags;
        return TRUE;
    }
    // mouseWnd is the window this queue has the pointer over. For another window nothing is
    // recorded, so a hover request is dropped.
    if (q.mouseWnd != tme->hwndTrack) {
        // The pointer is not over the window: a leave is due at once.
        if (flags & TME_LEAVE) PostMessage(tme->hwndTrack, (flags & TME_NONCLIENT) ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
        return TRUE;
    }
    UserLock g(UserMutex());
    // Added to earlier requests, so hover and leave may be asked for in separate calls.
    w->trackFlags |= flags;
    if (flags & TME_HOVER) {
        DWORD t = tme->dwHoverTime == HOVER_DEFAULT ? 400 : tme->dwHoverTime;
        w->hoverTime = t;
        // Each hover request restarts the wait, measured from the position of the last message.
        // The steady clock keeps it unaffected by changes of the system time.
        q.hoverDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(t);
        q.hoverPt = q.lastMsg.pt;
    }
    return TRUE;
}
