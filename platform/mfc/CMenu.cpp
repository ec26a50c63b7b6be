/*
 * Ties CMenu objects to menu handles and updates menu items from command handlers. Each thread has
 * its own maps: one of permanent objects, which own their menus, and one of temporary objects,
 * which FromHandle makes for borrowed handles and DeleteTempMap discards. Attach and Detach keep
 * the permanent map in step with m_hMenu, so other code should not set that field by itself. Most
 * item calls pass straight to the system. UpdateMenuCmdUI walks a popup and calls DoUpdate for its
 * items, and the MenuCmdUI functions apply a result to the item at m_nIndex.
 */
#include "platform/mfc/CMenu.h"

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

// Per thread, as the window handle maps are.
struct MenuMaps {
    // Plain pointers: the objects belong to whoever made them, and Detach takes the entry out
    // before an object goes away.
    std::unordered_map<HMENU, CMenu*> permanent;
    std::unordered_map<HMENU, std::unique_ptr<CMenu>> temporary;
    // Temporary objects whose handle was detached: no longer found by
    // their handle, deleted with the others at idle time.
    std::vector<std::unique_ptr<CMenu>> detached;
    ~MenuMaps()
    {
        // With the handle cleared, the destructor of a borrowed object has no menu to destroy.
        for (auto& [h, m] : temporary) m->m_hMenu = nullptr;
    }
};

MenuMaps& Maps()
{
    thread_local MenuMaps maps;
    return maps;
}

} // namespace

CMenu::CMenu() = default;

CMenu::~CMenu()
{
    // Only a permanent object destroys its menu; a temporary one merely borrows the handle.
    if (m_hMenu && !m_bTemporary) DestroyMenu();
}

CMenu* CMenu::FromHandlePermanent(HMENU hMenu)
{
    if (!hMenu) return nullptr;
    auto& perm = Maps().permanent;
    auto it = perm.find(hMenu);
    return it == perm.end() ? nullptr : it->second;
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    if (!hMenu) return nullptr;
    // The permanent object comes first, so a menu with an owner never gets a second object from
    // here.
    if (CMenu* p = FromHandlePermanent(hMenu)) return p;
    auto& temp = Maps().temporary;
    auto it = temp.find(hMenu);
    // Repeated calls give the same object until DeleteTempMap runs, so callers must not keep the
    // pointer beyond that.
    if (it != temp.end()) return it->second.get();
    auto m = std::make_unique<CMenu>();
    m->m_hMenu = hMenu;
    m->m_bTemporary = true;
    CMenu* p = m.get();
    temp.emplace(hMenu, std::move(m));
    return p;
}

void CMenu::DeleteTempMap()
{
    auto& temp = Maps().temporary;
    for (auto& [h, m] : temp) m->m_hMenu = nullptr;  // borrowed: not destroyed
    temp.clear();
    Maps().detached.clear();
}

BOOL CMenu::Attach(HMENU hMenu)
{
    // One object holds one handle: an object that already has a menu refuses another, and a null
    // or dead handle is refused too.
    if (!hMenu || m_hMenu || !::IsMenu(hMenu)) return FALSE;
    auto& perm = Maps().permanent;
    // Two owners of one handle would destroy the menu twice. The check covers this thread's map
    // only.
    if (perm.count(hMenu)) return FALSE;
    perm[hMenu] = this;
    m_hMenu = hMenu;
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU h = m_hMenu;
    if (h && !m_bTemporary) {
        auto& perm = Maps().permanent;
        auto it = perm.find(h);
        if (it != perm.end() && it->second == this) perm.erase(it);
    } else if (h) {
        // A temporary object that gives its handle up no longer stands for
        // it: FromHandle makes a new one.
        auto& temp = Maps().temporary;
        auto it = temp.find(h);
        if (it != temp.end() && it->second.get() == this) {
            // The object is moved, not erased with its entry, because this method is still running
            // on it and the caller may still hold its pointer. DeleteTempMap deletes it later.
            Maps().detached.push_back(std::move(it->second));
            temp.erase(it);
        }
    }
    m_hMenu = nullptr;
    return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
BOOL CMenu::LoadMenu(UINT nIDResource) { return LoadMenu(MAKEINTRESOURCE(nIDResource)); }

BOOL CMenu::LoadMenu(LPCTSTR lpszResourceName)
{
    if (m_hMenu) return FALSE;
    HMENU h = ::LoadMenu(AfxGetResourceHandle(), lpszResourceName);
    if (!h) return FALSE;
    if (!Attach(h)) {
        ::DestroyMenu(h);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::LoadMenuIndirect(const MenuTemplate* lpMenuTemplate)
{
    if (m_hMenu) return FALSE;
    HMENU h = ::LoadMenuIndirect(lpMenuTemplate);
    if (!h) return FALSE;
    if (!Attach(h)) {
        ::DestroyMenu(h);
        return FALSE;
    }
    return TRUE;
}

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu) return FALSE;
    // Detach runs first, so the map entry is gone before the system can give the same handle value
    // to a new menu.
    return ::DestroyMenu(Detach());
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::AppendMenu(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::InsertMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    return ::ModifyMenu(m_hMenu, nPosition, nFlags, nIDNewItem, lpszNewItem);
}
BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags) { return ::RemoveMenu(m_hMenu, nPosition, nFlags); }

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    // A sub-menu destroyed with its item must not stay in the handle map.
    const UINT byPos = nFlags & MF_BYPOSITION;
    // GetSubMenu takes a position, so the lookup is made only when nPosition is one.
    if (byPos) {
        if (HMENU sub = ::GetSubMenu(m_hMenu, static_cast<int>(nPosition))) {
            // The owner loses its handle here, so its destructor will not destroy the sub-menu a
            // second time.
            if (CMenu* p = FromHandlePermanent(sub)) p->Detach();
            auto& temp = Maps().temporary;
            if (auto it = temp.find(sub); it != temp.end()) {
                // Erasing the entry deletes the temporary object, so a pointer got earlier from
                // GetSubMenu for this item is no longer valid.
                it->second->m_hMenu = nullptr;
                temp.erase(it);
            }
        }
    }
    return ::DeleteMenu(m_hMenu, nPosition, nFlags);
}

BOOL CMenu::InsertMenuItem(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos)
{
    return ::InsertMenuItem(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos) const
{
    return ::GetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}
BOOL CMenu::SetMenuItemInfo(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos)
{
    return ::SetMenuItemInfo(m_hMenu, uItem, fByPos, lpMenuItemInfo);
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck));
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    const UINT byPos = nEnable & MF_BYPOSITION;
    // The state is read before the change, since it is what the method returns; a missing item
    // gives 0xFFFFFFFF and nothing is changed.
    const UINT before = ::GetMenuState(m_hMenu, nIDEnableItem, byPos);
    if (before == 0xFFFFFFFFu) return before;
    ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
    // Other bits are masked out: an item both greyed (1) and checked (8) reads 9 and gives 1.
    return before & (MF_GRAYED | MF_DISABLED);
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    return ::CheckMenuRadioItem(m_hMenu, nIDFirst, nIDLast, nIDItem, nFlags);
}
BOOL CMenu::SetDefaultItem(UINT uItem, BOOL fByPos) { return ::SetMenuDefaultItem(m_hMenu, uItem, fByPos); }
UINT CMenu::GetDefaultItem(UINT gmdiFlags, BOOL fByPos) const
{
    return ::GetMenuDefaultItem(m_hMenu, fByPos, gmdiFlags);
}

// A failed call gives -1, which comes out as 0xFFFFFFFF.
UINT CMenu::GetMenuItemCount() const { return static_cast<UINT>(::GetMenuItemCount(m_hMenu)); }
UINT CMenu::GetMenuItemID(int nPos) const { return ::GetMenuItemID(m_hMenu, nPos); }
UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const { return ::GetMenuState(m_hMenu, nID, nFlags); }

int CMenu::GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const
{
    return ::GetMenuString(m_hMenu, nIDItem, lpString, nMaxCount, nFlags);
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    // The first call has no buffer and only asks for the length. A text of 4 characters then gets
    // a buffer of 5, for the terminating null.
    const int n = ::GetMenuString(m_hMenu, nIDItem, nullptr, 0, nFlags);
    if (n <= 0) {
        rString.Empty();
        return 0;
    }
    std::u16string buf(static_cast<size_t>(n) + 1, u'\0');
    const int got = ::GetMenuString(m_hMenu, nIDItem, buf.data(), n + 1, nFlags);
    // Cuts off the terminating null, so that it does not become part of the string.
    buf.resize(static_cast<size_t>(got > 0 ? got : 0));
    rString = CString(std::u16string_view(buf));
    return rString.GetLength();
}

// The result is usually a temporary object, valid until DeleteTempMap runs; a position without a
// sub-menu gives null.
CMenu* CMenu::GetSubMenu(int nPos) const { return FromHandle(::GetSubMenu(m_hMenu, nPos)); }

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect)
{
    return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, AfxHwndOf(pWnd), lpRect);
}

BOOL CMenu::TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm)
{
    return ::TrackPopupMenuEx(m_hMenu, fuFlags, x, y, AfxHwndOf(pWnd), lptpm);
}

// --- The menu form of CCmdUI --------------------------------------------------------

void CMenu::DrawItem(DRAWITEMSTRUCT*) {}

void CMenu::MeasureItem(MEASUREITEMSTRUCT*) {}

namespace vesk::afx {

void MenuCmdUIEnable(CCmdUI* ui, BOOL bOn)
{
    // A popup is updated through its first item: it is never greyed that way.
    if (ui->m_pSubMenu) return;
    ui->m_pMenu->EnableMenuItem(ui->m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
}

void MenuCmdUISetCheck(CCmdUI* ui, int nCheck)
{
    if (ui->m_pSubMenu) return;
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    // A plain check mark, not the radio dot a SetRadio may have left.
    if (ui->m_pMenu->GetMenuItemInfo(ui->m_nIndex, &mii, TRUE) && (mii.fType & MFT_RADIOCHECK)) {
        // Only this bit changes: the type was read first, and the other type flags are written
        // back as they were.
        mii.fType &= ~MFT_RADIOCHECK;
        ui->m_pMenu->SetMenuItemInfo(ui->m_nIndex, &mii, TRUE);
    }
    ui->m_pMenu->CheckMenuItem(ui->m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
}

void MenuCmdUISetRadio(CCmdUI* ui, BOOL bOn)
{
    if (ui->m_pSubMenu) return;
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_FTYPE;
    if (ui->m_pMenu->GetMenuItemInfo(ui->m_nIndex, &mii, TRUE)) {
        // The dot style is set even when bOn is false; the check state below decides whether the
        // mark shows.
        mii.fType |= MFT_RADIOCHECK;
        ui->m_pMenu->SetMenuItemInfo(ui->m_nIndex, &mii, TRUE);
    }
    ui->m_pMenu->CheckMenuItem(ui->m_nIndex, MF_BYPOSITION | (bOn ? MF_CHECKED : MF_UNCHECKED));
}

void MenuCmdUISetText(CCmdUI* ui, LPCTSTR lpszText)
{
    if (ui->m_pSubMenu) return;
    CString current;
    ui->m_pMenu->GetMenuString(ui->m_nIndex, current, MF_BYPOSITION);
    // Unchanged text is not written again, which spares the menu a needless change.
    if (current == (lpszText ? lpszText : u"")) return;
    MENUITEMINFO mii{};
    mii.cbSize = sizeof mii;
    // With this mask only the text is replaced; the item's ID, state and type stay.
    mii.fMask = MIIM_STRING;
    CString text = lpszText ? lpszText : u"";
    mii.dwTypeData = const_cast<LPTSTR>(static_cast<LPCTSTR>(text));
    ui->m_pMenu->SetMenuItemInfo(ui->m_nIndex, &mii, TRUE);
}

void UpdateMenuCmdUI(CMenu* pPopupMenu, ::CCmdTarget* pTarget, BOOL bAutoMenuEnable)
{
    CCmdUI state;
    UpdateMenuCmdUI(pPopupMenu, pTarget, bAutoMenuEnable, state);
}

void UpdateMenuCmdUI(CMenu* pPopupMenu, ::CCmdTarget* pTarget, BOOL bAutoMenuEnable, ::CCmdUI& state)
{
    // The handle is checked as well, since an object can outlive its menu after Detach.
    if (!pPopupMenu || !pPopupMenu->m_hMenu) return;
    state.m_pMenu = pPopupMenu;
    state.m_nIndexMax = pPopupMenu->GetMenuItemCount();
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; state.m_nIndex++) {
        state.m_nID = pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex));
        if (state.m_nID == 0) continue;  // a separator
        // GetMenuItemID gives -1 for an item that opens a sub-menu.
        if (state.m_nID == static_cast<UINT>(-1)) {
            // A sub-menu: its first item's handler speaks for it, and it is
            // never disabled for want of one.
            state.m_pSubMenu = pPopupMenu->GetSubMenu(static_cast<int>(state.m_nIndex));
            if (!state.m_pSubMenu) continue;
            state.m_nID = state.m_pSubMenu->GetMenuItemID(0);
            // A first item that is a separator or another sub-menu has no command ID to ask about,
            // so the popup is left as it is.
            if (state.m_nID == 0 || state.m_nID == static_cast<UINT>(-1)) continue;
            state.DoUpdate(pTarget, FALSE);
        } else {
            // Cleared for each plain item, because the MenuCmdUI functions do nothing while a
            // sub-menu is set.
            state.m_pSubMenu = nullptr;
            // System commands are the system's to enable.
            state.DoUpdate(pTarget, bAutoMenuEnable && state.m_nID < 0xF000);
        }
        // A handler may have added or removed items: carry on after this one.
        const UINT nCount = pPopupMenu->GetMenuItemCount();
        if (nCount < state.m_nIndexMax) {
            // If the handler of item 4 out of 8 removes that item, the count is 7 and the index
            // steps back to 3. Provided item 3 has another ID, the loop then moves on to 4, which
            // is the old item 5.
            const UINT removed = state.m_nIndexMax - nCount;
            state.m_nIndex = state.m_nIndex >= removed ? state.m_nIndex - removed : 0;
            while (state.m_nIndex < nCount &&
                   pPopupMenu->GetMenuItemID(static_cast<int>(state.m_nIndex)) == state.m_nID)
                state.m_nIndex++;
        }
        // Taking the new count lets the loop reach items that a handler added and stops it from
        // running past the end.
        state.m_nIndexMax = nCount;
    }
}

} // namespace vesk::afx
