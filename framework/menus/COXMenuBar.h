// A frame window's menu shown as a toolbar: one text button per top-level
// item, docked like any other control bar, its popups opened by the mouse or
// the keyboard as the system's own menu bar opens them. For an MDI frame
// whose active child is maximised the bar also shows the child's small icon
// (its system menu) at its start and the child's minimise, restore and close
// buttons at its end. Menus the user changed are kept in the profile per kind
// of document and come back when that kind of document shows its menu again.
//
// Input states: idle; menu mode (the bar has the focus, an item is
// highlighted, no popup); popup open (one item dropped, the popup tracked);
// switching (the popup closing with a next item set, the deferred open
// pending). The host frame passes the keys and mouse moves its hooks catch
// while a popup is open to HandleKey and the hot-tracking routines.
#pragma once

#include "framework/FrameworkMessageIds.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "platform/base/CArray.h"
#include "platform/base/CMap.h"
#include "platform/mfc/CGdiObject.h"

class CArchive;
class CDocTemplate;
class CCmdUI;
class CMenu;

// Posted by the bar to itself: open the popup of item wParam. Further copies
// in the queue are dropped and the last item wins.
constexpr UINT UM_MENUBAR_DEFERRED_COMMAND = 33035;

// Hit-test codes of the bar (0 and up: a button index).
constexpr int OXMB_HT_ICON = -5;
constexpr int OXMB_HT_CLOSE = -4;
constexpr int OXMB_HT_RESTORE = -3;
constexpr int OXMB_HT_MINIMIZE = -2;
constexpr int OXMB_HT_NOTHING = -1;

// Coordinate modes of HitTestBar.
constexpr int OXMB_HT_CLIENT = 0;
constexpr int OXMB_HT_SCREEN = 1;
constexpr int OXMB_HT_WINDOW = 2;

// Context-menu commands of customise mode.
constexpr UINT ID_OXCUSTTB_DELETE = 32989;
constexpr UINT ID_OXCUSTTB_APPEARANCE = 32990;
// Customise event: a popup handed over instead of being tracked; lParam an
// OXMENUBAR_POPUPDATA.
constexpr UINT OXCTBN_MENUBAR_POPUP = 32978;

struct OXMENUBAR_POPUPDATA {
    HMENU hMenu;
    UINT nFlags;
    int x;
    int y;
};

class COXMenuBar : public COXCoolToolBar {
    DECLARE_DYNAMIC(COXMenuBar)
public:
    COXMenuBar();
    ~COXMenuBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);

    // --- Menu on the bar
    BOOL SetMenu(HMENU hMenu);
    HMENU GetMenu() const { return m_hMenu; }
    HMENU GetWindowMenu() const { return m_hWindowMenu; }
    BOOL RebuildButtons();
    static void RefreshIfCreated(COXMenuBar* pBar);
    // The bar that is pWnd itself or, depth first in z-order, a descendant of
    // it; the application's main window when pWnd is NULL.
    static COXMenuBar* FindMenuBar(CWnd* pWnd = nullptr);
    static BOOL IsItemDroppedDown(const COXMenuBar* pBar);
    static void RegisterCurrentMenu(COXMenuBar* pBar);
    void UpdateMenuFont(BOOL bRedraw);
    void RefreshMDIIcon(BOOL bRedraw);

    // --- Input
    // vk a virtual-key code, 0 for Alt pressed and released alone; TRUE when
    // the key was consumed.
    BOOL HandleKey(UINT nChar);
    void DropDownItem(int nItem);
    void EndDropDown();
    BOOL SetMenuMode(int nHotItem, BOOL bOn);
    BOOL IsInMenuMode() const { return m_bMenuMode; }
    int GetDroppedItem() const { return m_nDroppedItem; }
    int GetNextDropItem() const { return m_nNextDropItem; }
    int GetPrevItem(int nItem) const;
    int GetNextItem(int nItem) const;
    int HitTestBar(CPoint point, int nMode = OXMB_HT_CLIENT) const;
    // Hot tracking while a popup is open (the host's mouse hook): a move to
    // screen point pt onto another item closes the popup and opens that one;
    // a press on an item makes it the closed-by-click item.
    // hWndTarget is the window the move was meant for (the click that closes
    // the popup is posted there; the bar when NULL). TRUE when the move
    // switched items.
    BOOL OnHookMouseMove(CPoint ptScreen, HWND hWndTarget = nullptr);
    BOOL OnHookLButtonDown(CPoint ptScreen);
    int GetClosedByClickItem() const { return m_nClosedByClickItem; }
    void SetClosedByClickItem(int nItem) { m_nClosedByClickItem = nItem; }
    void SetNextDropItem(int nItem) { m_nNextDropItem = nItem; }
    CWnd* GetOwnerFrame() const { return m_pFrameWnd; }

    // --- Caption buttons of a maximised MDI child
    int CalcMDIButtonRects();
    HICON GetMDIIcon() const { return m_hIcon; }
    CRect GetCloseButtonRect() const { return m_rectCloseBtn; }
    CRect GetRestoreButtonRect() const { return m_rectRestoreBtn; }
    CRect GetMinimizeButtonRect() const { return m_rectMinimizeBtn; }
    CRect GetIconRect() const { return m_rectIcon; }

    // --- Stored menus
    BOOL SaveMenuState(HMENU hMenu, LPCTSTR lpszName);
    BOOL LoadMenuState(HMENU hMenu, LPCTSTR lpszName);
    static CString MenuSectionName(LPCTSTR lpszName);
    // Writes the menu in the stored form.
    static void WriteMenu(HMENU hMenu, CArchive& ar);
    // Replaces the items of hMenu by the stored ones; FALSE (menu untouched,
    // nothing thrown) when the data is damaged.
    BOOL ReadMenu(HMENU hMenu, CArchive& ar);

    // --- Overrides of the cool toolbar
    BOOL IsCustomizable(BOOL bAdvanced) const override;
    BOOL SaveState(LPCTSTR lpszSection, LPCTSTR lpszName, BOOL bProperties = TRUE) override;
    BOOL LoadState(LPCTSTR lpszSection, LPCTSTR lpszName, BOOL bProperties = TRUE) override;
    BOOL BuildContextMenu(int nIndex, int x, int y) override;
    CSize CalcLayout(DWORD dwMode, int nLength = -1) override;
    void GetExtraBorders(CRect& rect, DWORD dwOrientation) const override;
    void DrawExtraNonClient(CDC* pDC, const CRect& rect) override;
    void RefreshCustomButtons(int nFloating) override;
    void MarkForRelayout(DWORD dwSide) override;
    LRESULT OnDragOver(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnDrop(WPARAM wParam, LPARAM lParam) override;
    void DeleteButton(int nIndex) override;

    // --- Own virtual operations
    virtual void DrawMDIButtons(CDC* pDC);
    // Inserts items from an in-memory list at nPosition (see the .cpp).
    virtual void BuildPopupMenu(const BYTE* pItemList, CMenu* pMenu, int nPosition);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Program-wide: the rectangle of the popup being opened (screen
    // coordinates; left and top where the popup is tracked, right and bottom
    // those of its button) and a flag set to -1 just before each popup is
    // tracked. The main window reads both in its WM_MENUSELECT handler.
    static CRect m_rectDropDown;
    static int m_nDropDownFlag;

    // Set by the menu dock bar while it lays out its row.
    BOOL m_bStretchPass = FALSE;
    // A docked bar is as long as the frame's client area.
    BOOL m_bFullLength = TRUE;

protected:
    BOOL IsMDIMaximized(CWnd** ppChild = nullptr) const;
    void SwitchToItem(int nItem);
    void ShowBar(BOOL bShow);
    void OnDropDownNotify(int nItem);
    void OnNcLButtonDownBar(CPoint ptScreen);
    afx_msg void OnUpdateMenuButton(CCmdUI* pCmdUI);
    afx_msg BOOL OnReflectDropDown(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg BOOL OnReflectBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCaptionMouseMove(CPoint point);
    BOOL OnCaptionLButtonUp(CPoint point);
    void RefreshCaptionButtons();
    void OnCustomizeTimer();
    void ReleaseFloatingPress();
    BOOL ReadMenuItems(HMENU hMenu, CArchive& ar, int nDepth, CArray<HMENU, HMENU>& created, HMENU& hWindowMenu);
    void ApplyReadMenu(HMENU hTarget, HMENU hSource);
    void BuildPopupItems(const BYTE*& p, HMENU hMenu, int& nPosition, int nDepth);
    DECLARE_MESSAGE_MAP()
protected:

    HMENU m_hWindowMenu = nullptr;
    HMENU m_hMenu = nullptr;
    int m_nDroppedItem = -1;
    int m_nNextDropItem = -1;
    int m_nClosedByClickItem = -1;
    BOOL m_bReturnToMenuMode = FALSE;
    CWnd* m_pFrameWnd = nullptr;
    CMap<wchar_t, wchar_t, int, int> m_mapHotKeys;
    CRect m_rectCloseBtn;
    CRect m_rectRestoreBtn;
    CRect m_rectMinimizeBtn;
    int m_nPressedCaptionButton = -1;
    BOOL m_bMenuMode = FALSE;
    CFont m_fontMenu;
    BOOL m_bFontMade = FALSE;
    CMap<HMENU, HMENU, CDocTemplate*, CDocTemplate*> m_mapMenuTemplates;
    CMap<HMENU, HMENU, int, int> m_mapChangedMenus;
    CArray<HMENU, HMENU> m_arrCreatedPopups;
    UINT_PTR m_nDragTimer = 0;
    int m_nDragItem = -1;
    // The item highlighted in menu mode (the button count for the icon,
    // which has no button to show it).
    int m_nMenuModeItem = -1;

    // The window that had the focus before menu mode began.
    static HWND s_hWndOldFocus;
};
