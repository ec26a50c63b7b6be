// The organizer's life: the check-mark images, attaching to a frame by
// subclassing it, the frame window procedure with its popup trace, the
// expansion item, the recently-used bookkeeping of chosen commands and the
// menu-loop hooks.
#include "framework/menus/COXBitmapMenuOrganizer.h"

#include "framework/menus/COXBitmapMenu.h"
#include "framework/menus/COXImageInfo.h"
#include "framework/menus/MenuMessageIds.h"
#include "platform/base/wstring.h"
#include "platform/gdi/drawing.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/keyboard.h"

#include <vector>

// Watches a frame window's messages to run menus that can hide items not recently used. Once the
// frame is subclassed, FrameWindowProc finds the organizer by window handle and WindowProc lets
// the frame's old procedure act first on most messages. Opening popups are recorded in a trace,
// outermost first, with a count of the levels still active and a map from menus to popup windows.
// Expanding a menu, marking used commands and both hooks rely on that trace. The hooks live from a
// menu selection to the end of the menu loop, and turn a click or Enter on the expansion item into
// a command for the frame.
IMPLEMENT_DYNAMIC(COXBitmapMenuOrganizer, CObject)

namespace {

// Subclassed frame windows and their organizers, and the two hooks of a
// menu loop: shared by every organizer of the program.
CMap<HWND, HWND, COXBitmapMenuOrganizer*, COXBitmapMenuOrganizer*>& FrameMap()
{
    // Built on first use, so it is ready however early an organizer asks for it.
    static CMap<HWND, HWND, COXBitmapMenuOrganizer*, COXBitmapMenuOrganizer*> map;
    return map;
}
// Null means that the hook isn't set; InstallHooks and RemoveHooks depend on that.
HHOOK g_hMouseHook = nullptr;
HHOOK g_hKeyboardHook = nullptr;

// The organizer of the thread's main window.
COXBitmapMenuOrganizer* MainOrganizer()
{
    // A hook procedure gets no object pointer, so the organizer is looked up through the main
    // window. The result is null if that window doesn't exist or isn't subclassed.
    CWnd* pMainWnd = AfxGetMainWnd();
    return pMainWnd ? COXBitmapMenuOrganizer::FromFrameWindow(pMainWnd->GetSafeHwnd()) : nullptr;
}

// Draws one frame-control glyph of the menu check-mark size into the list.
void AddMenuGlyph(CImageList& list, CDC& memDC, SIZE size, UINT nState)
{
    CBitmap bitmap;
    CWindowDC screen(nullptr);
    if (!bitmap.CreateCompatibleBitmap(&screen, size.cx, size.cy)) return;
    CBitmap* pOld = memDC.SelectObject(&bitmap);
    CRect rect(0, 0, size.cx, size.cy);
    // White serves as the background and then as the mask colour in Add, so only the glyph itself
    // stays visible.
    memDC.FillSolidRect(rect, RGB(255, 255, 255));
    memDC.DrawFrameControl(rect, DFC_MENU, nState);
    // The bitmap must be out of the DC before the image list can read it.
    memDC.SelectObject(pOld);
    list.Add(&bitmap, RGB(255, 255, 255));
}

} // namespace

COXBitmapMenuOrganizer::COXBitmapMenuOrganizer()
{
    CWindowDC screen(nullptr);
    CDC memDC;
    memDC.CreateCompatibleDC(&screen);
    CPoint size(::GetSystemMetrics(SM_CXMENUCHECK), ::GetSystemMetrics(SM_CYMENUCHECK));
    memDC.DPtoLP(&size);
    // The images are appended in this order, so the check mark gets index 0 and the bullet index
    // 1.
    if (m_DefaultImgList.Create(size.x, size.y, ILC_MASK, 2, 0)) {
        AddMenuGlyph(m_DefaultImgList, memDC, SIZE{size.x, size.y}, DFCS_MENUCHECK);
        AddMenuGlyph(m_DefaultImgList, memDC, SIZE{size.x, size.y}, DFCS_MENUBULLET);
    }
}

// Empty runs first with FALSE, so the menus are released without getting their texts back; the
// Empty(TRUE) inside DetachFrameWnd then finds nothing left to do.
COXBitmapMenuOrganizer::~COXBitmapMenuOrganizer()
{
    Empty(FALSE);
    DetachFrameWnd();
    for (INT_PTR i = m_arrCreatedPopupMenus.GetSize(); i-- > 0;) {
        HMENU hMenu = m_arrCreatedPopupMenus[i];
        // A popup may already have been destroyed together with the menu that held it, so the
        // handle is tested first.
        if (::IsMenu(hMenu)) ::DestroyMenu(hMenu);
    }
    m_arrCreatedPopupMenus.RemoveAll();
    m_mapHiddenItems.RemoveAll();
}

COXBitmapMenuOrganizer* COXBitmapMenuOrganizer::FromFrameWindow(HWND hWnd)
{
    COXBitmapMenuOrganizer* pOrganizer = nullptr;
    if (!hWnd || !FrameMap().Lookup(hWnd, pOrganizer)) return nullptr;
    return pOrganizer;
}

// Serves one frame at a time and refuses a second until DetachFrameWnd is called. It succeeds even
// if the frame has no window yet: nothing is subclassed then, and SubclassFrameWnd can be called
// again later.
BOOL COXBitmapMenuOrganizer::AttachFrameWnd(CFrameWnd* pFrameWnd)
{
    if (m_pFrameWnd || !pFrameWnd) return FALSE;
    m_pFrameWnd = pFrameWnd;
    SubclassFrameWnd(pFrameWnd);
    return TRUE;
}

BOOL COXBitmapMenuOrganizer::SubclassFrameWnd(CFrameWnd* pFrameWnd)
{
    // A repeated call changes nothing. It reports TRUE only for the same window with this
    // procedure still in front.
    if (m_hWnd) {
        return pFrameWnd && pFrameWnd->GetSafeHwnd() == m_hWnd &&
               reinterpret_cast<WNDPROC>(::GetWindowLongPtr(m_hWnd, GWLP_WNDPROC)) == FrameWindowProc;
    }
    HWND hWnd = pFrameWnd ? pFrameWnd->GetSafeHwnd() : nullptr;
    if (!hWnd || !::IsWindow(hWnd)) return FALSE;
    m_hWnd = hWnd;
    // The map entry comes before the new procedure, so that the organizer can be found from the
    // first message on.
    FrameMap().SetAt(hWnd, this);
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&COXBitmapMenuOrganizer::FrameWindowProc)));
    return TRUE;
}

// Can be called repeatedly, since a null m_hWnd ends it at once. The old procedure is put back
// only if the window still exists, but the map entry is removed in both cases.
void COXBitmapMenuOrganizer::UnsubclassFrameWnd()
{
    if (!m_hWnd) return;
    if (::IsWindow(m_hWnd) && m_pfnSuper)
        ::SetWindowLongPtr(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    FrameMap().RemoveKey(m_hWnd);
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
}

CFrameWnd* COXBitmapMenuOrganizer::DetachFrameWnd()
{
    UnsubclassFrameWnd();
    CFrameWnd* pFrameWnd = m_pFrameWnd;
    m_pFrameWnd = nullptr;
    Empty(TRUE);
    return pFrameWnd;
}

// Deletes the image lists and image infos the organizer owns, then restores each menu. The last
// loop takes the head again and again, so it relies on RestoreMenu removing that menu from the
// list.
void COXBitmapMenuOrganizer::Empty(BOOL bRestoreText)
{
    POSITION pos = m_mapImageList.GetStartPosition();
    while (pos) {
        CString sKey;
        CImageList* pList = nullptr;
        m_mapImageList.GetNextAssoc(pos, sKey, pList);
        // The default list is a member of the organizer and must not be deleted, though the map
        // may point to it. Any other list must be stored under one key only, or it would be
        // deleted twice.
        if (pList != &m_DefaultImgList) delete pList;
    }
    m_mapImageList.RemoveAll();
    pos = m_mapImageInfo.GetStartPosition();
    while (pos) {
        unsigned long nID = 0;
        COXImageInfo* pInfo = nullptr;
        m_mapImageInfo.GetNextAssoc(pos, nID, pInfo);
        delete pInfo;
    }
    m_mapImageInfo.RemoveAll();
    while (!m_BitmapMenuList.IsEmpty()) RestoreMenu(m_BitmapMenuList.GetHead(), bRestoreText);
}

LRESULT CALLBACK COXBitmapMenuOrganizer::FrameWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    COXBitmapMenuOrganizer* pOrganizer = FromFrameWindow(hWnd);
    // Also covers the short time in which the map entry exists but the old procedure isn't known
    // yet.
    if (!pOrganizer || !pOrganizer->m_pfnSuper) return ::DefWindowProc(hWnd, message, wParam, lParam);
    return pOrganizer->WindowProc(message, wParam, lParam);
}

LRESULT COXBitmapMenuOrganizer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The handle is copied because the old procedure may end the window, after which m_hWnd is
    // null.
    HWND hWnd = m_hWnd;
    if (message == WM_MEASUREITEM)
        return OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));

    // UnsubclassFrameWnd clears the member, so WM_NCDESTROY still needs this copy for its last
    // call.
    WNDPROC pfnSuper = m_pfnSuper;
    if (message == WM_NCDESTROY) {
        // The window goes: its procedure goes back first, so that no
        // message of a later window with the same handle reaches this one.
        UnsubclassFrameWnd();
        return ::CallWindowProc(pfnSuper, hWnd, message, wParam, lParam);
    }
    const LRESULT lResult = ::CallWindowProc(pfnSuper, hWnd, message, wParam, lParam);
    // The message may have destroyed the window and with it the organizer, so no member may be
    // touched after this point.
    if (!::IsWindow(hWnd)) return lResult;

    switch (message) {
    case WM_COMMAND:
        // An accelerator has 1 in the high word, so a command given by a shortcut key doesn't
        // count as menu use.
        if (HIWORD(wParam) == 0) {
            const UINT nID = LOWORD(wParam);
            if (nID == ID_OXBITMAPMENU_EXPANSION)
                OnExpansion();
            else if (nID != 0 && m_bShowOnlyRecentlyUsed && m_arrPopupMenusTrace.GetSize() > 0)
                OnRecentlyUsedCommand(nID);
        }
        break;
    case WM_INITMENUPOPUP: {
        HMENU hMenu = reinterpret_cast<HMENU>(wParam);
        const BOOL bSysMenu = HIWORD(lParam) != 0;
        ValidatePopupTrace();
        // Cuts off the levels that have closed before the new one is added. With File open,
        // opening its submenu keeps level 0 and adds level 1; moving on to Edit finds File's popup
        // gone and starts again from 0. The count never exceeds the trace here, so SetSize can't
        // add blank entries.
        m_arrPopupMenusTrace.SetSize(m_nActivePopupMenuCount);
        if (m_nActivePopupMenuCount == 0) m_mapPopupWnd.RemoveAll();
        m_nActivePopupMenuCount++;
        // The system menu counts as an active level but isn't set up or recorded in the trace.
        if (bSysMenu) break;
        OnInitMenuPopup(CMenu::FromHandle(hMenu), LOWORD(lParam), FALSE);
        _tagOXPOPUPMENUTRACE trace;
        trace.hMenu = hMenu;
        m_arrPopupMenusTrace.Add(trace);
        break;
    }
    case WM_MENUSELECT: {
        HMENU hMenu = reinterpret_cast<HMENU>(lParam);
        const INT_PTR nTrace = m_arrPopupMenusTrace.GetSize();
        // Only the innermost popup is matched to a window; a selection elsewhere, or the null menu
        // sent on closing, is passed over.
        if (!hMenu || nTrace == 0 || m_arrPopupMenusTrace[nTrace - 1].hMenu != hMenu) break;
        // The popup's window doesn't exist yet when WM_INITMENUPOPUP comes, so it is picked up at
        // the first selection, as the topmost window at that moment.
        HWND hMenuWnd = ::GetTopWindow(nullptr);
        if (hMenuWnd) {
            CRect rect;
            ::GetWindowRect(hMenuWnd, &rect);
            m_arrPopupMenusTrace[nTrace - 1].ptTopLeft = rect.TopLeft();
            m_mapPopupWnd.SetAt(hMenu, hMenuWnd);
        }
        if (m_bShowOnlyRecentlyUsed) InstallHooks();
        break;
    }
    case WM_MENUCHAR: {
        // With a zero high word CharLower takes the argument as a single character and returns it
        // the same way, so S becomes s and upper and lower case match alike.
        const auto nChar = reinterpret_cast<ULONG_PTR>(
            ::CharLower(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(LOWORD(wParam)))));
        // This result replaces the one from the old procedure, which has already seen the message.
        return OnMenuChar(static_cast<UINT>(nChar & 0xFFFF), HIWORD(wParam), CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
    }
    case WM_EXITMENULOOP:
        // Zero means the loop of a menu bar or window menu; a loop started by TrackPopupMenu
        // leaves the expansion and the count as they are.
        if (wParam == 0) {
            if (m_bExpanding) {
                // The expansion lasts for one menu loop: restoring the menus here lets them be set
                // up afresh, in short form, when they open next.
                m_bExpanding = FALSE;
                if (m_bShowOnlyRecentlyUsed) {
                    while (!m_BitmapMenuList.IsEmpty()) RestoreMenu(m_BitmapMenuList.GetHead(), TRUE);
                }
            }
            m_nActivePopupMenuCount = 0;
        }
        RemoveHooks();
        break;
    case UM_MENUBAR_STATE_SAVED:
    case UM_MENUBAR_STATE_LOADED: {
        HMENU hMenu = reinterpret_cast<HMENU>(wParam);
        if (!hMenu) break;
        CString sSection(lParam ? reinterpret_cast<LPCTSTR>(lParam) : u"");
        sSection += u"_RecentlyUsedSubmenuItems";
        // After a save the submenus are also read back, since the load below runs for both
        // messages.
        if (message == UM_MENUBAR_STATE_SAVED) SaveRecentlyUsedSubmenus(hMenu, sSection);
        LoadRecentlyUsedSubmenus(hMenu, sSection);
        break;
    }
    default: break;
    }
    return lResult;
}

// Counts the leading levels whose popup windows are known and visible and stops at the first gap,
// because a deeper level can't outlive its parent. With three levels and the second hidden, the
// count drops from 3 to 1. It is only ever lowered, and the trace itself isn't cut.
void COXBitmapMenuOrganizer::ValidatePopupTrace()
{
    const int nTrace = static_cast<int>(m_arrPopupMenusTrace.GetSize());
    if (nTrace == 0) {
        m_nActivePopupMenuCount = 0;
        return;
    }
    int nValid = 0;
    while (nValid < nTrace) {
        HWND hMenuWnd = nullptr;
        if (!m_mapPopupWnd.Lookup(m_arrPopupMenusTrace[nValid].hMenu, hMenuWnd) || !::IsWindow(hMenuWnd) ||
            !::IsWindowVisible(hMenuWnd))
            break;
        nValid++;
    }
    if (nValid < m_nActivePopupMenuCount) m_nActivePopupMenuCount = nValid;
}

// Closes the innermost popup with Escape, makes its menu show every item and opens it again with
// Enter. WM_EXITMENULOOP clears the flag set here.
void COXBitmapMenuOrganizer::OnExpansion()
{
    m_bExpanding = TRUE;
    ValidatePopupTrace();
    // After validation the count is at most the size of the trace, so the index below is valid.
    if (m_nActivePopupMenuCount <= 0) return;
    HMENU hExpand = m_arrPopupMenusTrace[m_nActivePopupMenuCount - 1].hMenu;
    HWND hExpandWnd = nullptr;
    m_mapPopupWnd.Lookup(hExpand, hExpandWnd);

    const BOOL bWindowMenu = ::GetMenu(m_hWnd) != nullptr;
    BOOL bLocked = FALSE;
    HWND hReopen = nullptr;
    if (!bWindowMenu && m_nActivePopupMenuCount == 1) {
        // A menu bar reopens the popup itself: no flicker of the frame meanwhile.
        bLocked = ::LockWindowUpdate(m_hWnd);
    } else if (m_nActivePopupMenuCount > 1) {
        // A nested popup is reopened from its parent popup, where the submenu item is still
        // selected.
        m_mapPopupWnd.Lookup(m_arrPopupMenusTrace[m_nActivePopupMenuCount - 2].hMenu, hReopen);
    } else {
        hReopen = m_hWnd;
    }

    if (hExpandWnd) {
        // Without a window menu the key is sent, so the popup closes before the menus are changed.
        // With one it is posted and handled only after this method returns.
        if (bLocked || !bWindowMenu)
            ::SendMessage(hExpandWnd, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        else
            ::PostMessage(hExpandWnd, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    }
    if (bLocked) ::LockWindowUpdate(nullptr);

    // Menus whose popups are gone, and the one to expand, show every item
    // when they open next.
    std::vector<COXBitmapMenu*> restore;
    // The menus are collected first because RestoreMenu changes the list being walked.
    POSITION pos = m_BitmapMenuList.GetHeadPosition();
    while (pos) {
        COXBitmapMenu* pMenu = m_BitmapMenuList.GetNext(pos);
        HWND hMenuWnd = nullptr;
        if (!::IsMenu(pMenu->m_hMenu) || !m_mapPopupWnd.Lookup(pMenu->m_hMenu, hMenuWnd) || !::IsWindow(hMenuWnd) ||
            pMenu->m_hMenu == hExpand)
            restore.push_back(pMenu);
    }
    for (COXBitmapMenu* pMenu : restore) RestoreMenu(pMenu, TRUE);

    // Must follow the restoring, or the popup would open again with items still hidden.
    if (!bLocked && hReopen) {
        if (!bWindowMenu)
            ::SendMessage(hReopen, WM_KEYDOWN, VK_RETURN, 0x001C0001);
        else
            ::PostMessage(hReopen, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    }
}

// Marks the command and the submenus that led to it, then tells the frame only if something new
// was added. It reads the trace and not the active count, which the end of the menu loop sets to
// 0.
void COXBitmapMenuOrganizer::OnRecentlyUsedCommand(UINT nID)
{
    BOOL bChanged = FALSE;
    if (!IsRecentlyUsed(static_cast<int>(nID))) bChanged |= IncludeCommand(static_cast<int>(nID));
    // Starts at 1 because level 0 is the outermost popup: with a trace of File and Recent, only
    // Recent is marked.
    for (INT_PTR i = 1; i < m_arrPopupMenusTrace.GetSize(); i++) {
        HMENU hMenu = m_arrPopupMenusTrace[i].hMenu;
        if (!IsPopupRecentlyUsed(hMenu)) bChanged |= IncludePopup(hMenu);
    }
    if (bChanged) ::SendMessage(m_hWnd, UM_MENUBAR_MENU_CHANGED, 0, 0);
}

// Runs at each menu selection, so the null tests keep a second hook from replacing a handle that
// still has to be removed. The hooks are limited to this thread and need no module handle.
void COXBitmapMenuOrganizer::InstallHooks()
{
    const DWORD tid = ::GetCurrentThreadId();
    if (!g_hMouseHook) g_hMouseHook = ::SetWindowsHookEx(WH_MOUSE, &COXBitmapMenuOrganizer::MouseHookProc, nullptr, tid);
    if (!g_hKeyboardHook)
        g_hKeyboardHook = ::SetWindowsHookEx(WH_KEYBOARD, &COXBitmapMenuOrganizer::KeyboardHookProc, nullptr, tid);
}

void COXBitmapMenuOrganizer::RemoveHooks()
{
    if (g_hMouseHook) ::UnhookWindowsHookEx(g_hMouseHook);
    if (g_hKeyboardHook) ::UnhookWindowsHookEx(g_hKeyboardHook);
    // The handles must be cleared, or the next InstallHooks would take the hooks as still set.
    g_hMouseHook = nullptr;
    g_hKeyboardHook = nullptr;
}

LRESULT CALLBACK COXBitmapMenuOrganizer::MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    COXBitmapMenuOrganizer* pOrganizer = MainOrganizer();
    // The range covers press, release and double click of the left and right buttons, and leaves
    // out mouse moves.
    if (pOrganizer && nCode >= 0 && wParam >= WM_LBUTTONDOWN && wParam <= WM_RBUTTONDBLCLK && lParam) {
        const POINT pt = reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam)->pt;
        HWND hUnder = ::WindowFromPoint(pt);
        for (INT_PTR k = 0; hUnder && k < pOrganizer->m_arrPopupMenusTrace.GetSize(); k++) {
            HMENU hMenu = pOrganizer->m_arrPopupMenusTrace[k].hMenu;
            HWND hMenuWnd = nullptr;
            if (!pOrganizer->m_mapPopupWnd.Lookup(hMenu, hMenuWnd) || hMenuWnd != hUnder) continue;
            // A click on an outer level closes the levels below it.
            const int nLevel = static_cast<int>(k) + 1;
            // With three levels open, a click on the outermost gives nLevel 1: the count drops to
            // 1 and levels 1 and 2 get an Escape each.
            if (nLevel < pOrganizer->m_nActivePopupMenuCount) {
                pOrganizer->m_nActivePopupMenuCount = nLevel;
                for (INT_PTR j = nLevel; j < pOrganizer->m_arrPopupMenusTrace.GetSize(); j++) {
                    HWND hDeeper = nullptr;
                    if (pOrganizer->m_mapPopupWnd.Lookup(pOrganizer->m_arrPopupMenusTrace[j].hMenu, hDeeper) &&
                        ::IsWindow(hDeeper))
                        ::PostMessage(hDeeper, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
                }
            }
            const int nItem = ::MenuItemFromPoint(hMenuWnd, hMenu, pt);
            if (nItem >= 0 && ::GetMenuItemID(hMenu, nItem) == ID_OXBITMAPMENU_EXPANSION) {
                // The press is swallowed without effect, and the release or a double click posts
                // the command. Posting lets the hook return before the popup is closed.
                if (wParam != WM_LBUTTONDOWN && wParam != WM_RBUTTONDOWN)
                    ::PostMessage(pOrganizer->m_hWnd, WM_COMMAND, ID_OXBITMAPMENU_EXPANSION, 0);
                // A nonzero result keeps the click from the menu, which would otherwise choose the
                // item and end the loop.
                return 1;
            }
            break;
        }
    }
    return ::CallNextHookEx(g_hMouseHook, nCode, wParam, lParam);
}

LRESULT CALLBACK COXBitmapMenuOrganizer::KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam)
{
    COXBitmapMenuOrganizer* pOrganizer = MainOrganizer();
    if (pOrganizer && nCode >= 0 && wParam == VK_RETURN) {
        HWND hTop = ::GetTopWindow(nullptr);
        POSITION pos = pOrganizer->m_mapPopupWnd.GetStartPosition();
        while (hTop && pos) {
            HMENU hMenu = nullptr;
            HWND hMenuWnd = nullptr;
            pOrganizer->m_mapPopupWnd.GetNextAssoc(pos, hMenu, hMenuWnd);
            // The map may still hold menus destroyed since, so the handle is tested before it is
            // used.
            if (hMenuWnd != hTop || !::IsMenu(hMenu)) continue;
            const int nLast = ::GetMenuItemCount(hMenu) - 1;
            // Enter is taken over only if the expansion item is the last one and highlighted; in
            // other cases the menu handles the key itself.
            if (nLast >= 0 && ::GetMenuItemID(hMenu, nLast) == ID_OXBITMAPMENU_EXPANSION &&
                (::GetMenuState(hMenu, static_cast<UINT>(nLast), MF_BYPOSITION) & MF_HILITE)) {
                // The three top bits stand for Alt held, key already down and key released. Only a
                // first, plain press posts the command; repeats and the release are swallowed, so
                // a held key expands once.
                if ((static_cast<DWORD>(lParam) & 0xE0000000u) == 0)
                    ::PostMessage(pOrganizer->m_hWnd, WM_COMMAND, ID_OXBITMAPMENU_EXPANSION, 0);
                return 1;
            }
            break;
        }
    }
    return ::CallNextHookEx(g_hKeyboardHook, nCode, wParam, lParam);
}
