// Gives a frame window image menus without any change to the frame's code:
// it subclasses the frame, wraps every popup that opens in a COXBitmapMenu
// and converts its items to owner-drawn items with the image of each
// command (taken from the frame's toolbars or set one by one).
//
// Shortened menus: commands and submenus that are not recently used are
// hidden from an opening popup, which then ends with an expansion item;
// choosing it (or pressing Enter on it) reopens the popup with every item.
// The two exclusion sets are edited by the customisation menu and kept in
// the profile; choosing a hidden command later brings it back for good.
// While a menu loop runs, a thread mouse hook and keyboard hook catch the
// expansion item.
#pragma once

#include "framework/menus/COXArrSavedMenuItem.h"
#include "framework/menus/_tagOXPOPUPMENUTRACE.h"
#include "platform/base/CArray.h"
#include "platform/base/CList.h"
#include "platform/base/CMap.h"
#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/mfc/CImageList.h"

class CArchive;
struct MEASUREITEMSTRUCT;
class CBitmap;
class CFrameWnd;
class CMenu;
class COXBitmapMenu;
class COXImageInfo;

class COXBitmapMenuOrganizer : public CObject {
    DECLARE_DYNAMIC(COXBitmapMenuOrganizer)
    friend class COXBitmapMenu;

public:
    COXBitmapMenuOrganizer();
    ~COXBitmapMenuOrganizer() override;
    COXBitmapMenuOrganizer(const COXBitmapMenuOrganizer&) = delete;
    COXBitmapMenuOrganizer& operator=(const COXBitmapMenuOrganizer&) = delete;

    // --- Menu loop
    virtual void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    virtual LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    virtual BOOL OnMeasureItem(int nIDCtl, MEASUREITEMSTRUCT* lpMeasureItemStruct);
    virtual void ConvertMenu(COXBitmapMenu* pBitmapMenu, BOOL bNewlyWrapped);
    virtual void RestoreMenu(COXBitmapMenu* pBitmapMenu, BOOL bRestoreText);
    virtual void ShowOnlyRecentlyUsedItems(BOOL bShowOnlyRecentlyUsed);

    // --- Exclusion sets: TRUE when the set changed. Id 0 is never excluded.
    virtual BOOL ExcludeCommand(int nCmdID);
    virtual BOOL ExcludePopup(HMENU hPopupMenu);
    virtual BOOL IncludeCommand(int nCmdID);
    virtual BOOL IncludePopup(HMENU hPopupMenu);
    virtual void SaveExcludedCommands(CArchive& ar);
    virtual void LoadExcludedCommands(CArchive& ar);
    virtual void SaveExcludedPopups(HMENU hRootMenu, CArchive& ar);
    virtual void LoadExcludedPopups(HMENU hRootMenu, CArchive& ar);

    // --- Attaching
    BOOL AttachFrameWnd(CFrameWnd* pFrameWnd);
    CFrameWnd* DetachFrameWnd();
    BOOL SubclassFrameWnd(CFrameWnd* pFrameWnd);
    void UnsubclassFrameWnd();
    BOOL IsAttached() const { return m_pFrameWnd != nullptr; }
    CFrameWnd* GetFrameWnd() const { return m_pFrameWnd; }
    static COXBitmapMenuOrganizer* FromFrameWindow(HWND hWnd);

    // --- Images (FALSE when no frame is attached)
    BOOL AutoSetMenuImages();
    BOOL SetMenuBitmap(UINT nCommandID, LPCTSTR pszBitmapID, int nImageWidth = 0);
    BOOL SetMenuBitmap(UINT nCommandID, CBitmap* pBitmap, COLORREF crMask, SIZE imageSize);
    BOOL SetMenuIcon(UINT nCommandID, LPCTSTR pszIconID);
    BOOL SetMenuIcon(UINT nCommandID, HICON hIcon, SIZE imageSize);
    BOOL SetMenuHotBitmap(UINT nCommandID, LPCTSTR pszBitmapID, int nImageWidth = 0);
    BOOL SetMenuHotIcon(UINT nCommandID, LPCTSTR pszIconID);
    BOOL SetMenuHotIcon(UINT nCommandID, HICON hIcon);
    COXImageInfo* GetImageInfo(UINT nCommandID) const;

    // --- Recently used
    void SetCustomizeMode(BOOL bOn, HWND hWndNotify = nullptr);
    BOOL IsInCustomizeMode() const { return m_bCustomizeMode; }
    BOOL IsShowOnlyRecentlyUsedItems() const { return m_bShowOnlyRecentlyUsed; }
    BOOL IsRecentlyUsed(int nCmdID) const;
    BOOL IsPopupRecentlyUsed(HMENU hPopupMenu) const;
    BOOL IsItemRecentlyUsed(COXBitmapMenu* pMenu, int nIndex) const;
    BOOL ExcludeItem(int nIndex, COXBitmapMenu* pMenu);
    BOOL IncludeItem(int nIndex, COXBitmapMenu* pMenu);
    BOOL SaveRecentlyUsed();
    // FALSE, with the excluded commands unchanged, when the stored value is
    // damaged; TRUE when it was applied or there is none.
    BOOL LoadRecentlyUsed();
    BOOL SaveRecentlyUsedSubmenus(HMENU hRootMenu, LPCTSTR lpszSection = nullptr);
    BOOL LoadRecentlyUsedSubmenus(HMENU hRootMenu, LPCTSTR lpszSection = nullptr);
    int GetExcludedCommandCount() const { return static_cast<int>(m_mapExcludedCommands.GetCount()); }
    int GetExcludedPopupCount() const { return static_cast<int>(m_mapExcludedPopups.GetCount()); }
    BOOL IsExpanding() const { return m_bExpanding; }

    // --- Other
    void Empty(BOOL bRestoreText = TRUE);
    HMENU CopyPopupMenu(HMENU hPopupMenu);
    BOOL IsTopLevelPopup(HMENU hPopupMenu) const;
    // Records a popup the organizer made; it destroys it with itself.
    void AddCreatedPopup(HMENU hPopupMenu) { m_arrCreatedPopupMenus.Add(hPopupMenu); }
    // The wrapped menu of a handle, or none.
    COXBitmapMenu* FindWrappedMenu(HMENU hMenu) const;

protected:
    static LRESULT CALLBACK FrameWindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void UpdateMenuCmdUI(CMenu* pPopupMenu, UINT nIndex);
    void ValidatePopupTrace();
    void OnExpansion();
    void OnRecentlyUsedCommand(UINT nID);
    void InstallHooks();
    static void RemoveHooks();
    COXImageInfo* DefaultImageInfo(UINT nCommandID);
    CImageList* ImageListFor(const CString& sKey, BOOL bCreate);

    CMap<CString, LPCTSTR, CImageList*, CImageList*> m_mapImageList;
    CMap<unsigned long, unsigned long, COXImageInfo*, COXImageInfo*> m_mapImageInfo;
    CFrameWnd* m_pFrameWnd = nullptr;
    HWND m_hWnd = nullptr;
    WNDPROC m_pfnSuper = nullptr;
    CImageList m_DefaultImgList;
    BOOL m_bCustomizeMode = FALSE;
    HWND m_hWndCustomizeNotify = nullptr;
    CList<COXBitmapMenu*, COXBitmapMenu*> m_BitmapMenuList;
    BOOL m_bShowOnlyRecentlyUsed = TRUE;
    CMap<int, int, int, int> m_mapExcludedCommands;
    CMap<HMENU, HMENU, int, int> m_mapExcludedPopups;
    CMap<COXBitmapMenu*, COXBitmapMenu*, COXArrSavedMenuItem, COXArrSavedMenuItem&> m_mapHiddenItems;
    CArray<_tagOXPOPUPMENUTRACE, _tagOXPOPUPMENUTRACE&> m_arrPopupMenusTrace;
    int m_nActivePopupMenuCount = 0;
    CMap<HMENU, HMENU, HWND, HWND> m_mapPopupWnd;
    CArray<HMENU, HMENU> m_arrCreatedPopupMenus;
    BOOL m_bExpanding = FALSE;
};

// Section and entries of the recently-used state in the profile.
inline constexpr const char16_t* OX_RECENTLY_USED_SECTION = u"RecentlyUsedMenuItems";
inline constexpr const char16_t* OX_RECENTLY_USED_SUBMENUS_SECTION = u"RecentlyUsedSubmenuItems";
inline constexpr const char16_t* OX_RU_CONTENTS = u"RUContents";
inline constexpr const char16_t* OX_RU_DATA_SIZE = u"RUItemsDataSize";
