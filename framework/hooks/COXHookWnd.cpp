#include "framework/hooks/COXHookWnd.h"

#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COXHookWnd, CObject)

namespace {

void* Key(HWND hWnd) { return static_cast<void*>(hWnd); }

WNDPROC WindowProcOf(HWND hWnd) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC)); }

bool IsOurProcedure(HWND hWnd) { return WindowProcOf(hWnd) == &COXHookWnd::SubclassWndProc; }

} // namespace

// --- The map -------------------------------------------------------------------------

COXHookWndMap::COXHookWndMap() = default;

COXHookWnd* COXHookWndMap::FindHook(HWND hWnd)
{
    void* hook = nullptr;
    return Lookup(Key(hWnd), hook) ? static_cast<COXHookWnd*>(hook) : nullptr;
}

WNDPROC COXHookWndMap::FindPassThrough(HWND hWnd) const
{
    void* proc = nullptr;
    return m_passThrough.Lookup(Key(hWnd), proc) ? reinterpret_cast<WNDPROC>(proc) : nullptr;
}

void COXHookWndMap::ForgetPassThrough(HWND hWnd) { m_passThrough.RemoveKey(Key(hWnd)); }

void COXHookWndMap::Add(COXHookWnd* hook, HWND hWnd)
{
    COXHookWnd* newest = FindHook(hWnd);
    hook->m_pNext = newest;
    SetAt(Key(hWnd), hook);
    if (newest) {
        hook->m_pOldWndProc = newest->m_pOldWndProc;
    } else if (WNDPROC kept = FindPassThrough(hWnd)) {
        // Our procedure still stands somewhere in the window's chain: the
        // new hook takes it over instead of subclassing a second time, which
        // would make the messages come round to us again.
        hook->m_pOldWndProc = kept;
        ForgetPassThrough(hWnd);
    } else {
        hook->m_pOldWndProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&COXHookWnd::SubclassWndProc)));
    }
}

void COXHookWndMap::Unlink(COXHookWnd* hook, HWND hWnd)
{
    COXHookWnd* newest = FindHook(hWnd);
    if (!newest) return;
    if (newest == hook) {
        if (hook->m_pNext) {
            SetAt(Key(hWnd), hook->m_pNext);
        } else {
            RemoveKey(Key(hWnd));
            if (!::IsWindow(hWnd)) return;
            if (IsOurProcedure(hWnd)) {
                ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hook->m_pOldWndProc));
            } else {
                // Somebody subclassed the window after us and calls our
                // procedure as theirs: putting the old one back would cut
                // them out. We stay a pass-through until the window goes.
                m_passThrough.SetAt(Key(hWnd), reinterpret_cast<void*>(hook->m_pOldWndProc));
            }
        }
    } else {
        for (COXHookWnd* p = newest; p; p = p->m_pNext) {
            if (p->m_pNext == hook) {
                p->m_pNext = hook->m_pNext;
                break;
            }
        }
    }
    hook->m_pNext = nullptr;
}

void COXHookWndMap::Remove(COXHookWnd* hook)
{
    if (!hook || !hook->m_hWndHooked) return;
    Unlink(hook, hook->m_hWndHooked);
}

void COXHookWndMap::RemoveAll(HWND hWnd)
{
    while (COXHookWnd* hook = FindHook(hWnd)) {
        hook->StopMouseTimer();
        hook->m_bMouseInside = FALSE;
        Unlink(hook, hWnd);
        hook->m_pOldWndProc = nullptr;
        hook->m_pWndHooked = nullptr;
        hook->m_hWndHooked = nullptr;
    }
}

// --- The hook --------------------------------------------------------------------------

COXHookWnd::COXHookWnd() = default;

COXHookWnd::~COXHookWnd() { Unhook(); }

COXHookWndMap& COXHookWnd::GetHookMap()
{
    static COXHookWndMap map;
    return map;
}

LRESULT CALLBACK COXHookWnd::SubclassWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers below read the framework's record of the current message
    // (Default, DefaultProcessing): they must see this message, and the
    // caller's must be back when we return.
    MSG& record = AfxLastSentMessage();
    const MSG saved = record;
    record.hwnd = hWnd;
    record.message = message;
    record.wParam = wParam;
    record.lParam = lParam;

    COXHookWndMap& map = GetHookMap();
    LRESULT result = 0;
    COXHookWnd* newest = map.FindHook(hWnd);
    if (!newest) {
        // A pass-through: no hook left, somebody else's procedure in front.
        WNDPROC proc = map.FindPassThrough(hWnd);
        if (message == WM_NCDESTROY) map.ForgetPassThrough(hWnd);
        result = proc ? ::CallWindowProc(proc, hWnd, message, wParam, lParam)
                      : ::DefWindowProc(hWnd, message, wParam, lParam);
    } else if (message == WM_NCDESTROY) {
        // Every hook leaves before the window's own procedure sees its end.
        WNDPROC proc = newest->m_pOldWndProc;
        map.RemoveAll(hWnd);
        map.ForgetPassThrough(hWnd);
        result = ::CallWindowProc(proc, hWnd, message, wParam, lParam);
    } else {
        result = newest->WindowProc(message, wParam, lParam);
    }
    record = saved;
    return result;
}

void COXHookWnd::Hook(CWnd* pWnd)
{
    if (m_nMouseTimerId && m_hWndHooked) ::KillTimer(m_hWndHooked, m_nMouseTimerId);
    m_nMouseTimerId = 0;
    m_bMouseInside = FALSE;
    // No window, no chain: a handle that is not a window would be entered
    // in the map with no procedure to pass its messages to.
    if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd())) return;
    GetHookMap().Add(this, pWnd->GetSafeHwnd());
    m_pWndHooked = pWnd;
    m_hWndHooked = pWnd->GetSafeHwnd();
}

void COXHookWnd::Unhook()
{
    if (!m_hWndHooked) return;
    StopMouseTimer();
    m_bMouseInside = FALSE;
    GetHookMap().Remove(this);
    m_pOldWndProc = nullptr;
    m_pWndHooked = nullptr;
    m_hWndHooked = nullptr;
}

LRESULT COXHookWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_TIMER && m_nMouseTimerId && wParam == m_nMouseTimerId) ||
        (!m_bMouseInside && message == WM_MOUSEMOVE))
        CheckMouseOver();
    if (m_pNext) return m_pNext->WindowProc(message, wParam, lParam);
    // A hook unhooked while handling a message passes it on as far as it can.
    if (!m_pOldWndProc) return m_hWndHooked ? ::DefWindowProc(m_hWndHooked, message, wParam, lParam) : 0;
    return ::CallWindowProc(m_pOldWndProc, m_hWndHooked, message, wParam, lParam);
}

LRESULT COXHookWnd::DefaultProcessing()
{
    // The base procedure, not the override that called us: the rest of the
    // chain runs, and an override calling this does not come back to itself.
    const MSG& m = AfxLastSentMessage();
    return COXHookWnd::WindowProc(m.message, m.wParam, m.lParam);
}

BOOL COXHookWnd::StartMouseTimer()
{
    if (!m_hWndHooked) return FALSE;
    m_nMouseTimerId = ::SetTimer(m_hWndHooked, kMouseTimerId, kMouseTimerMs, nullptr);
    return m_nMouseTimerId != 0;
}

void COXHookWnd::StopMouseTimer()
{
    if (m_nMouseTimerId && m_hWndHooked) ::KillTimer(m_hWndHooked, m_nMouseTimerId);
    m_nMouseTimerId = 0;
    m_bMouseInside = FALSE;
}

void COXHookWnd::CheckMouseOver()
{
    if (!m_hWndHooked) return;
    POINT pt{};
    ::GetCursorPos(&pt);
    CWnd* under = CWnd::WindowFromPoint(pt);
    const BOOL inside = under && under->GetSafeHwnd() == m_hWndHooked;
    if (inside == m_bMouseInside) return;
    m_bMouseInside = inside;
    ::PostMessage(m_hWndHooked, inside ? WM_HOOK_MOUSE_ENTER : WM_HOOK_MOUSE_LEAVE, 0, 0);
}
