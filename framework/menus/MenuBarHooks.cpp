#include "framework/menus/MenuBarHooks.h"

#include <map>
#include <vector>

namespace menubarhooks {

namespace {

struct State {
    std::map<HWND, HostLink> hosts;
    HHOOK mouse = nullptr;
    HHOOK keyboard = nullptr;
    BOOL altAlone = FALSE;
    POINT lastMouse{-1, -1};
    std::map<HWND, WNDPROC> clients; // subclassed MDI client -> previous procedure
};

State& S()
{
    static State s;
    return s;
}

// The hosts whose window is hTop, copied: a host may go while being called.
std::vector<HostLink> HostsOf(HWND hTop)
{
    std::vector<HostLink> out;
    if (!hTop) return out;
    auto it = S().hosts.find(hTop);
    if (it != S().hosts.end()) out.push_back(it->second);
    return out;
}

HWND TopLevelOf(HWND h)
{
    if (!h) return nullptr;
    HWND top = ::GetAncestor(h, GA_ROOT);
    return top ? top : h;
}

LRESULT CALLBACK MouseProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode >= 0) {
        auto* info = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam);
        HWND under = info ? ::WindowFromPoint(info->pt) : nullptr;
        for (const HostLink& link : HostsOf(TopLevelOf(under)))
            if (link.mouse && FindHost(link.host->m_hWnd) &&
                link.mouse(link.host, nCode, static_cast<UINT>(wParam), info))
                return 0;
    }
    return ::CallNextHookEx(S().mouse, nCode, wParam, lParam);
}

// The window whose host hears the keys typed while `focus` has the focus.
HWND KeyWindowOf(HWND focus) { return focus ? TopLevelOf(focus) : ::GetDesktopWindow(); }

LRESULT CALLBACK KeyboardProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    if (nCode >= 0) {
        for (const HostLink& link : HostsOf(KeyWindowOf(::GetFocus())))
            if (link.key && FindHost(link.host->m_hWnd) && link.key(link.host, nCode, static_cast<UINT>(wParam), lParam))
                return 1;
    }
    return ::CallNextHookEx(S().keyboard, nCode, wParam, lParam);
}

} // namespace

void RegisterHost(HWND hFrame, const HostLink& link)
{
    if (hFrame) S().hosts[hFrame] = link;
}

void UnregisterHost(HWND hFrame) { S().hosts.erase(hFrame); }

const HostLink* FindHost(HWND hFrame)
{
    auto it = S().hosts.find(hFrame);
    return it == S().hosts.end() ? nullptr : &it->second;
}

int HostCount() { return static_cast<int>(S().hosts.size()); }

BOOL HooksServeKeysOf(HWND focus) { return S().keyboard && FindHost(KeyWindowOf(focus)) != nullptr; }

void InstallHooks()
{
    const DWORD tid = ::GetCurrentThreadId();
    if (!S().mouse) S().mouse = ::SetWindowsHookEx(WH_MOUSE, MouseProc, nullptr, tid);
    if (!S().keyboard) S().keyboard = ::SetWindowsHookEx(WH_KEYBOARD, KeyboardProc, nullptr, tid);
}

void RemoveHooks()
{
    if (S().mouse) ::UnhookWindowsHookEx(S().mouse);
    if (S().keyboard) ::UnhookWindowsHookEx(S().keyboard);
    S().mouse = S().keyboard = nullptr;
    S().altAlone = FALSE;
}

HHOOK MouseHook() { return S().mouse; }
HHOOK KeyboardHook() { return S().keyboard; }
BOOL& AltAlone() { return S().altAlone; }
POINT& LastMousePos() { return S().lastMouse; }

BOOL SubclassMDIClient(HWND hClient)
{
    if (!::IsWindow(hClient)) return FALSE;
    const auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hClient, GWLP_WNDPROC));
    auto it = S().clients.find(hClient);
    if (current == &MDIClientSubclassProc) return FALSE;
    if (it != S().clients.end() && it->second == current) return FALSE;
    // Our procedure is not on top and the one there is not ours: a later
    // procedure either passes to us still (then the probe says so and we
    // are not asked) or the chain lost us; either way we go on top of what
    // is there now and keep it as the one to pass on to.
    S().clients[hClient] = current;
    ::SetWindowLongPtr(hClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MDIClientSubclassProc));
    return TRUE;
}

WNDPROC PreviousMDIClientProc(HWND hClient)
{
    auto it = S().clients.find(hClient);
    return it == S().clients.end() ? nullptr : it->second;
}

LRESULT CallPreviousMDIClientProc(HWND hClient, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WNDPROC prev = PreviousMDIClientProc(hClient);
    if (!prev) return ::DefWindowProc(hClient, msg, wParam, lParam);
    return ::CallWindowProc(prev, hClient, msg, wParam, lParam);
}

LRESULT CALLBACK MDIClientSubclassProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    const HostLink* link = FindHost(::GetParent(hWnd));
    if (link && link->mdiClient && link->host && ::IsWindow(link->host->m_hWnd)) {
        const HostLink copy = *link;
        result = copy.mdiClient(copy.host, hWnd, msg, wParam, lParam);
    } else {
        // No host (it went first): the client still works and hears its
        // own destruction.
        result = CallPreviousMDIClientProc(hWnd, msg, wParam, lParam);
    }
    if (msg == WM_NCDESTROY) {
        WNDPROC prev = PreviousMDIClientProc(hWnd);
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtr(hWnd, GWLP_WNDPROC)) == &MDIClientSubclassProc && prev)
            ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
        S().clients.erase(hWnd);
    }
    return result;
}

} // namespace menubarhooks
