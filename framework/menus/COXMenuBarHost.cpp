#include "framework/menus/COXMenuBarHost.h"

#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/menus/MenuBarHooks.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/keyboard.h"

#include <type_traits>

namespace {

template <class HOST>
BOOL MouseThunk(CWnd* host, int nCode, UINT nMsg, MOUSEHOOKSTRUCT* pInfo)
{
    return static_cast<HOST*>(host)->HandleMenuMouse(nCode, nMsg, pInfo);
}

template <class HOST>
BOOL KeyThunk(CWnd* host, int nCode, UINT nKey, LPARAM lFlags)
{
    return static_cast<HOST*>(host)->HandleMenuKey(nCode, nKey, lFlags);
}

bool KeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) || (::GetAsyncKeyState(vk) & 0x8000); }

} // namespace

template <class PARENTFRAME>
COXMenuBarHost<PARENTFRAME>::COXMenuBarHost()
    : m_bIsFrameWnd(std::is_base_of_v<CFrameWnd, PARENTFRAME>),
      m_bIsMDIFrameWnd(std::is_base_of_v<CMDIFrameWnd, PARENTFRAME>)
{
}

template <class PARENTFRAME>
COXMenuBarHost<PARENTFRAME>::~COXMenuBarHost()
{
    // A frame object that goes without its WM_DESTROY (a failed creation)
    // leaves nothing behind in the shared map.
    if (this->m_hWnd && menubarhooks::FindHost(this->m_hWnd)) {
        menubarhooks::UnregisterHost(this->m_hWnd);
        if (menubarhooks::HostCount() == 0) menubarhooks::RemoveHooks();
    }
}

template <class PARENTFRAME>
BOOL COXMenuBarHost<PARENTFRAME>::ShowMenuBar(HMENU hMenu, CWnd* pParent, DWORD dwStyle, UINT nID)
{
    if (!hMenu) dwStyle &= ~WS_VISIBLE;
    if (!m_menuBar.Create(pParent, dwStyle, nID)) return FALSE;
    if (!m_menuBar.SetMenu(hMenu)) return FALSE;
    if constexpr (std::is_base_of_v<CFrameWnd, PARENTFRAME>) this->m_hMenuDefault = hMenu;
    return TRUE;
}

template <class PARENTFRAME>
BOOL COXMenuBarHost<PARENTFRAME>::HandleMenuMouse(int nCode, UINT nMsg, MOUSEHOOKSTRUCT* pInfo)
{
    if (nCode != HC_ACTION || !pInfo || !::IsWindow(this->m_hWnd) || !BarExists() || m_menuBar.IsInCustomizeMode() ||
        !COXMenuBar::IsItemDroppedDown(&m_menuBar))
        return FALSE;
    if (nMsg != WM_MOUSEMOVE && nMsg != WM_LBUTTONDOWN) return FALSE;
    CRect barRect;
    m_menuBar.GetWindowRect(&barRect);
    const CPoint pt(pInfo->pt);
    if (!barRect.PtInRect(pt) || pInfo->hwnd == m_menuBar.m_hWnd || ::WindowFromPoint(pt) != m_menuBar.m_hWnd)
        return FALSE;
    if (nMsg == WM_LBUTTONDOWN) {
        m_menuBar.OnHookLButtonDown(pt);
        return FALSE;
    }
    POINT& last = menubarhooks::LastMousePos();
    if (last.x == pt.x && last.y == pt.y) return FALSE;
    if (m_menuBar.OnHookMouseMove(pt, pInfo->hwnd)) return TRUE;
    last = pt;
    return FALSE;
}

template <class PARENTFRAME>
BOOL COXMenuBarHost<PARENTFRAME>::HandleMenuKey(int nCode, UINT nKey, LPARAM lFlags)
{
    if (nCode != HC_ACTION || !BarExists() || !this->IsWindowEnabled() || ::GetActiveWindow() != this->m_hWnd)
        return FALSE;
    const bool up = (static_cast<DWORD>(lFlags) & 0x80000000u) != 0;
    const bool repeat = (lFlags & 0x40000000) != 0;
    BOOL& altAlone = menubarhooks::AltAlone();
    if (COXMenuBar::IsItemDroppedDown(&m_menuBar)) {
        if (up) return FALSE;
        const int open = GetOpenPopupCount();
        switch (nKey) {
        case VK_LEFT:
            // A submenu handles its own Left.
            if (open > 1) return FALSE;
            break;
        case VK_RIGHT:
            // Right on an item with a submenu opens it.
            if (m_bSelectedItemHasPopup) return FALSE;
            break;
        case VK_ESCAPE:
            if (open != 1) return FALSE;
            break;
        default: return FALSE;
        }
        return m_menuBar.HandleKey(nKey);
    }
    if (nKey == VK_MENU) {
        if (!up && !repeat) {
            altAlone = TRUE;
            return TRUE;
        }
        if (up && altAlone) {
            altAlone = FALSE;
            m_menuBar.HandleKey(0);
            return TRUE;
        }
        return FALSE;
    }
    // Alt counts as down while it was pressed with no other key yet (that
    // press was eaten and never reached the key state).
    const bool alt = altAlone || KeyDown(VK_MENU) || (lFlags & 0x20000000);
    if (!alt && !m_menuBar.IsInMenuMode()) return FALSE;
    altAlone = FALSE;
    // Alt+F4 is always the system's.
    if (up || nKey == VK_F4 || KeyDown(VK_F4)) return FALSE;
    return m_menuBar.HandleKey(nKey);
}

template <class PARENTFRAME>
menubarhooks::HostLink COXMenuBarHost<PARENTFRAME>::MakeHostLink()
{
    menubarhooks::HostLink link;
    link.host = this;
    link.mouse = &MouseThunk<COXMenuBarHost>;
    link.key = &KeyThunk<COXMenuBarHost>;
    return link;
}

template <class PARENTFRAME>
COXMenuBar* COXMenuBarHost<PARENTFRAME>::GetMenuBar()
{
    return &m_menuBar;
}

template <class PARENTFRAME>
void COXMenuBarHost<PARENTFRAME>::DrawMenuBar()
{
    if (BarExists()) m_menuBar.RebuildButtons();
    else ::DrawMenuBar(this->m_hWnd);
}

template <class PARENTFRAME>
CMenu* COXMenuBarHost<PARENTFRAME>::GetMenu() const
{
    if (BarExists()) return CMenu::FromHandle(m_menuBar.GetMenu());
    return CMenu::FromHandle(::GetMenu(this->m_hWnd));
}

template <class PARENTFRAME>
BOOL COXMenuBarHost<PARENTFRAME>::SetMenu(CMenu* pMenu)
{
    if (BarExists()) return m_menuBar.SetMenu(pMenu ? pMenu->m_hMenu : nullptr);
    return ::SetMenu(this->m_hWnd, pMenu ? pMenu->m_hMenu : nullptr);
}

template <class PARENTFRAME>
LRESULT COXMenuBarHost<PARENTFRAME>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const LRESULT result = PARENTFRAME::WindowProc(message, wParam, lParam);
        if (result == -1) return result;
        menubarhooks::RegisterHost(this->m_hWnd, MakeHostLink());
        if (BarExists()) m_menuBar.DestroyWindow();
        HMENU menu = ::GetMenu(this->m_hWnd);
        if (menu && ::IsMenu(menu)) {
            m_hCreationMenu = menu;
            ::SetMenu(this->m_hWnd, nullptr);
        }
        CWinThread* thread = AfxGetThread();
        if (thread && !thread->m_pMainWnd && m_bIsFrameWnd && !m_bIsMDIFrameWnd && !(this->GetStyle() & WS_CHILD))
            thread->m_pMainWnd = this;
        constexpr DWORD kBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM | CBRS_SIZE_DYNAMIC;
        if (ShowMenuBar(m_hCreationMenu, this, kBarStyle, ID_OXMENUBAR)) {
            menubarhooks::InstallHooks();
        } else {
            // Without a bar the frame would have no menu at all: it gets its
            // own back.
            if (BarExists()) m_menuBar.DestroyWindow();
            if (m_hCreationMenu) ::SetMenu(this->m_hWnd, m_hCreationMenu);
        }
        return result;
    }
    case WM_DESTROY:
        menubarhooks::UnregisterHost(this->m_hWnd);
        if (BarExists()) {
            if (m_menuBar.IsInCustomizeMode()) m_menuBar.SetCustomizeMode(FALSE);
            m_menuBar.DestroyWindow();
        }
        if (menubarhooks::HostCount() == 0) menubarhooks::RemoveHooks();
        break;
    case WM_COMMAND:
        // The menu customisation's "show every item" entry: the same popup
        // opens again once it has closed.
        if (LOWORD(wParam) == 0xFF56 && HIWORD(wParam) == 0 && BarExists() &&
            m_menuBar.GetDroppedItem() >= 0)
            m_menuBar.SetNextDropItem(m_menuBar.GetDroppedItem());
        break;
    case WM_INITMENUPOPUP: {
        m_bSelectedItemHasPopup = FALSE;
        m_arrOpenPopups.Add(reinterpret_cast<HMENU>(wParam));
        if (BarExists() && m_menuBar.GetDroppedItem() >= 0) {
            const int dropped = m_menuBar.GetDroppedItem();
            if (!HIWORD(lParam)) lParam = MAKELPARAM(dropped, HIWORD(lParam));
        }
        break;
    }
    case WM_MENUSELECT: {
        const UINT flags = HIWORD(wParam);
        const bool closed = flags == 0xFFFF && !lParam;
        m_bSelectedItemHasPopup = !closed && (flags & MF_POPUP);
        if (!closed && (flags & MF_HILITE)) {
            const HMENU menu = reinterpret_cast<HMENU>(lParam);
            while (m_arrOpenPopups.GetSize() > 0 && m_arrOpenPopups[m_arrOpenPopups.GetSize() - 1] != menu)
                m_arrOpenPopups.RemoveAt(m_arrOpenPopups.GetSize() - 1);
        }
        break;
    }
    case WM_EXITMENULOOP:
        if (wParam == 0) m_arrOpenPopups.RemoveAll();
        break;
    case UM_MENUBAR_MENU_CHANGED:
        if (BarExists()) COXMenuBar::RegisterCurrentMenu(&m_menuBar);
        break;
    case WM_SYSCOMMAND:
        // A mnemonic that reaches the frame as the system's menu request
        // opens the bar's item, as the system's own menu bar would: the frame
        // has no window menu bar for the system to open. Only a request typed
        // where the hooks hand the keys to no bar counts (a floating
        // toolbar's field, whose frame passes it on here); one typed in this
        // frame (a page that gives back the keys it leaves) the hooks have
        // had already, and opening it again would run a second menu loop.
        // Alt+Space stays the window menu's.
        if ((wParam & 0xFFF0) == SC_KEYMENU && lParam > u' ' && BarExists() && m_menuBar.IsWindowVisible() &&
            !menubarhooks::HooksServeKeysOf(::GetFocus())) {
            // The bar reads letters and digits as the keys that type them.
            const auto ch = static_cast<wchar_t>(lParam);
            const UINT key = ch >= u'a' && ch <= u'z' ? static_cast<UINT>(ch - u'a' + u'A') : static_cast<UINT>(ch);
            if (key >= u'0' && m_menuBar.HandleKey(key)) return 0;
        }
        break;
    default: break;
    }
    return PARENTFRAME::WindowProc(message, wParam, lParam);
}

template class COXMenuBarHost<COXMDIFrameWndSizeDock>;
