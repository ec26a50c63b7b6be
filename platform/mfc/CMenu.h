// CMenu: the C++ object of a menu handle.
//
// An object made with CreateMenu/CreatePopupMenu/LoadMenu or Attach owns
// its menu and destroys it with itself (Detach first to keep it).
// FromHandle wraps a menu the program does not own in a temporary object,
// deleted at the thread's next idle time without destroying the menu.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/win/menus/menus.h"

class CWnd;
class CCmdUI;
class CCmdTarget;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu();
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return this ? m_hMenu : nullptr; }
    HMENU GetSafeHmenu() const { return this ? m_hMenu : nullptr; }
    bool operator==(const CMenu& m) const { return m_hMenu == m.m_hMenu; }

    // --- Handles
    static CMenu* FromHandle(HMENU hMenu);
    static CMenu* FromHandlePermanent(HMENU hMenu);
    static void DeleteTempMap();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    // --- Making and destroying
    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL LoadMenu(LPCTSTR lpszResourceName);
    BOOL LoadMenuIndirect(const MenuTemplate* lpMenuTemplate);
    BOOL DestroyMenu();

    // --- Items
    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);
    BOOL InsertMenuItem(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    BOOL GetMenuItemInfo(UINT uItem, LPMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE) const;
    BOOL SetMenuItemInfo(UINT uItem, LPCMENUITEMINFO lpMenuItemInfo, BOOL fByPos = FALSE);
    // The previous state (MF_CHECKED/MF_UNCHECKED, or MF_ENABLED/MF_GRAYED...),
    // or 0xFFFFFFFF when there is no such item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    BOOL SetDefaultItem(UINT uItem, BOOL fByPos = FALSE);
    UINT GetDefaultItem(UINT gmdiFlags, BOOL fByPos = FALSE) const;

    // --- Reading
    UINT GetMenuItemCount() const;
    UINT GetMenuItemID(int nPos) const;
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, LPTSTR lpString, int nMaxCount, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;

    // --- Showing: the command chosen (TPM_RETURNCMD) or success; the
    // command otherwise comes to pWnd as WM_COMMAND.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);
    BOOL TrackPopupMenuEx(UINT fuFlags, int x, int y, CWnd* pWnd, LPTPMPARAMS lptpm);

    // --- Owner draw: a window passes WM_DRAWITEM and WM_MEASUREITEM of an
    // owner-drawn item (ODT_MENU) to the permanent object of the item's
    // menu. The base forms do nothing.
    virtual void DrawItem(DRAWITEMSTRUCT* lpDrawItemStruct);
    virtual void MeasureItem(MEASUREITEMSTRUCT* lpMeasureItemStruct);

private:
    bool m_bTemporary = false;
};

namespace vesk::afx {
// The menu forms of CCmdUI's calls: act on item m_nIndex of m_pMenu.
void MenuCmdUIEnable(CCmdUI* pCmdUI, BOOL bOn);
void MenuCmdUISetCheck(CCmdUI* pCmdUI, int nCheck);
void MenuCmdUISetRadio(CCmdUI* pCmdUI, BOOL bOn);
void MenuCmdUISetText(CCmdUI* pCmdUI, LPCTSTR lpszText);
// Runs the update handlers of a popup's items through pTarget, as a frame
// does on WM_INITMENUPOPUP; items without a handler are disabled when
// bAutoMenuEnable and no command handler exists either.
void UpdateMenuCmdUI(CMenu* pPopupMenu, ::CCmdTarget* pTarget, BOOL bAutoMenuEnable);
// The same walk with the caller's update object (a derived CCmdUI that
// keeps item state its own way).
void UpdateMenuCmdUI(CMenu* pPopupMenu, ::CCmdTarget* pTarget, BOOL bAutoMenuEnable, ::CCmdUI& state);
} // namespace vesk::afx
