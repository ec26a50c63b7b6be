// The "Commands" page of the Customize dialog: every command of the program
// in a tree ordered like the menus, with its toolbar picture, to be dragged
// (as a command, a whole menu, a new empty menu or a separator) onto the
// toolbars and menus. While the page is shown every cool toolbar and every
// image menu is in customise mode: a selected button or menu item offers
// its customisation menu through "Modify selection" and its look through
// the Button Appearance dialog. The page owns the main frame's image-menu
// organizer and keeps the toolbars' states.
#pragma once

#include "controlpack/COXBitmapButton.h"
#include "controlpack/COXSeparator.h"
#include "framework/customize/COXCustomizePage.h"
#include "framework/menus/COXBitmapMenuOrganizer.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CTreeCtrl.h"

#include <map>
#include <vector>

class CFrameWnd;
class CToolBar;
class COXBitmapMenu;
class COXBitmapMenuPopupWnd;
class COXCoolToolBar;
class COXMenuBar;
class COleDataSource;

class COXCustomizeCommandsPage : public COXCustomizePage {
    DECLARE_DYNCREATE(COXCustomizeCommandsPage)
public:
    enum {
        IDD = 336,
        IDC_SEP_OPTIONS = 1042,
        IDC_SEP_COMMANDS = 1055,
        IDC_COMMANDS = 1056,
        IDC_SEP_DESCRIPTION = 1057,
        IDC_DESCRIPTION = 1058,
        IDC_MODIFY = 1059,
        IDC_ICONS_IN_MENU = 1060,
        IDC_RECENTLY_USED = 1167,
        IDC_PREVIEW = 1178,
    };
    // Item data of the tree's items that are not commands.
    static constexpr LPARAM kSeparatorItem = 0;
    static constexpr LPARAM kMenuItem = -1;
    static constexpr LPARAM kNewMenuItem = -2;
    static constexpr LPARAM kCustomButtonsItem = -3;
    // The pictures the image list starts with; toolbar pictures follow.
    enum { kImageMenu, kImageNewMenu, kImageSeparator, kImageCommand, kImageCustomButton, kFixedImages };

    COXCustomizeCommandsPage();
    ~COXCustomizeCommandsPage() override;

    // The table of dialog 336 (registered under its id on first use).
    static LPCDLGTEMPLATE GetTemplate();

    CString GetTitle() const override { return CString(u"Commands"); }
    UINT GetImageResourceID() const override { return 344; }
    CString GetTooltip() const override { return CString(u"Customize the contents of the toolbars and menus"); }
    BOOL IsSupportingApplyButton() override { return FALSE; }
    BOOL Load(COXCustomizeManager* pCustomizeManager) override;
    void Unload() override;
    BOOL OnCloseManager(BOOL bIsOk) override;
    BOOL SaveWorkspaceState() override;
    void SetupControls() override;

    virtual BOOL InitializeCommands(UINT nBitmapID = 0, COLORREF clrMask = RGB(192, 192, 192),
                                    BOOL bIconsInMenu = TRUE, BOOL bRecentlyUsedOnly = FALSE,
                                    LPCTSTR lpszProfileName = nullptr);
    virtual COXBitmapMenuOrganizer* GetBitmapMenuOrganizer() { return &m_menuOrganizer; }
    virtual BOOL SaveToolbarState(CToolBar* pToolbar);
    virtual BOOL LoadToolbarState(CToolBar* pToolbar);
    virtual BOOL SetupToolbar(CToolBar* pToolbar);
    virtual BOOL AddCustomCommand(UINT nCmdID, LPCTSTR lpszName, int nImageIndex, LPCTSTR lpszPath);
    virtual BOOL IsCustomCommand(UINT nCmdID) const;
    virtual BOOL GetCustomCommandInfo(UINT nCmdID, CString& sName, int& nImageIndex, CString& sPath) const;

    // The drag block an item of the tree gives (empty for one that cannot
    // be dragged), and a data source carrying it (none for such an item).
    std::vector<BYTE> GetItemDragData(HTREEITEM hItem);
    COleDataSource* CreateItemDragSource(HTREEITEM hItem);

    const std::vector<int>& GetCommandTable() const { return m_arrCommandTable; }
    // The picture of a command in the image list; -1 none; -2 unknown.
    int GetCommandImage(UINT nCmdID) const;
    CImageList& GetImageList() { return m_ilImages; }
    CTreeCtrl& GetCommandTree() { return m_treeCommands; }
    CString GetDescriptionText() const { return m_sDescription; }
    COXCoolToolBar* GetCustomizedToolbar() const { return m_pCustomizedToolbar; }
    HWND GetPreviewWindow() const { return m_hWndPreview; }
    int GetDroppedItem() const { return m_nDroppedItem; }
    // The popup windows made for menus in customise mode, with their level.
    const std::map<COXBitmapMenuPopupWnd*, int>& GetPopupWindows() const { return m_mapPopups; }

    // The key a toolbar's state is kept under.
    static CString ToolbarStateKey(const CToolBar* pToolbar);

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    DECLARE_MESSAGE_MAP()

    struct DragItem {
        CString text;
        int image = -1;
        int id = 0;
        BYTE style = 0;
        HMENU menu = nullptr;  // owned by the caller of ResolveDragItem
        bool valid = false;
    };
    DragItem ResolveDragItem(HTREEITEM hItem);
    HMENU BuildDragMenu(HTREEITEM hItem);

    void CollectMenuCommands(HMENU hMenu);
    void RebuildCommandTable();
    void GiveCommandTableToToolbars();
    void FillTree();
    void AddMenuToTree(HMENU hMenu, HTREEITEM hParent);
    HTREEITEM FindChildItem(HTREEITEM hParent, LPCTSTR lpszText) const;
    HTREEITEM FindCommandItem(HTREEITEM hParent, UINT nCmdID) const;
    HTREEITEM InsertTreeItem(HTREEITEM hParent, LPCTSTR lpszText, int nImage, LPARAM lData, BOOL bBold);
    bool IsSkippedCommand(UINT nID) const;
    void OnSelchangedTree();
    void OnBeginDragTree(HTREEITEM hItem);
    void PositionPreview();
    void DestroyPreview();

    // Customise notifications of the toolbars and the image menus.
    LRESULT OnToolbarCustomize(COXCoolToolBar* pBar, UINT nEvent, LPARAM lParam);
    LRESULT OnMenuCustomize(HWND hWndFrom, int nAction);
    void OnModifyDropDown();
    LRESULT ToolbarButtonAppearance(COXCoolToolBar* pBar);
    LRESULT MenuItemAppearance(COXBitmapMenuPopupWnd* pPopup);
    void DropMenuBarItem(COXMenuBar* pMenuBar, const void* pPopupData);
    void ShowSubmenu(COXBitmapMenuPopupWnd* pPopup, int nItem);
    // The image menu for a popup handle, wrapped and converted when needed.
    COXBitmapMenu* WrapPopup(HMENU hMenu);
    COXBitmapMenuPopupWnd* PopupOf(HWND hWnd) const;
    COXBitmapMenuPopupWnd* PopupShowing(HMENU hMenu) const;
    COXBitmapMenuPopupWnd* NewPopup(int nLevel);
    void ClosePopups(int nFromLevel);
    void ForgetCustomizeState();
    void RegisterMenuBarMenu();
    // The page's pictures after the fixed ones, behind a first picture.
    void MakeAppearanceImages(CImageList& list, HICON hFirst);

    std::vector<CToolBar*> FrameToolbars() const;
    CFrameWnd* Frame() const;

    COXSeparator m_sepDescription;
    COXSeparator m_sepCommands;
    COXSeparator m_sepOptions;
    COXBitmapButton m_btnModify;
    CTreeCtrl m_treeCommands;
    CString m_sDescription;
    BOOL m_bIconsInMenu = TRUE;
    BOOL m_bRecentlyUsedOnly = FALSE;
    COXBitmapMenuOrganizer m_menuOrganizer;
    std::map<COXBitmapMenuPopupWnd*, int> m_mapPopups;
    std::vector<int> m_arrCommandTable;
    std::map<UINT, int> m_mapCommandImages;
    std::map<UINT, CString> m_mapCustomNames;
    std::map<UINT, CString> m_mapCustomPaths;
    CImageList m_ilImages;
    CImageList m_ilAdditional;
    COXCoolToolBar* m_pCustomizedToolbar = nullptr;
    int m_nDroppedItem = -1;
    HWND m_hWndPreview = nullptr;
    CFont m_fontBold;
};
