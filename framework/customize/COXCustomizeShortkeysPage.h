// The "Shortkeys" page of the Customize dialog: every command of the menus
// as a tree, the accelerator table to edit ("Main" for the frame's, else a
// document type's), the keys bound to the chosen command, and Assign,
// Remove, Remove All and Reset All through its shortcut-key organizer.
#pragma once

#include "controlpack/COXListBoxEx.h"
#include "controlpack/COXSeparator.h"
#include "controlpack/COXStatic.h"
#include "framework/customize/COXCustomizePage.h"
#include "framework/customize/COXInteractiveHotKeyCtrl.h"
#include "framework/customize/COXShortkeysOrganizer.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CTreeCtrl.h"

#include <map>
#include <vector>

class CDocTemplate;

class COXCustomizeShortkeysPage : public COXCustomizePage {
    DECLARE_DYNCREATE(COXCustomizeShortkeysPage)
public:
    enum {
        IDD = 343,
        IDC_RESET_ALL = 1053,
        IDC_SEP_COMMANDS = 1055,
        IDC_COMMANDS = 1056,
        IDC_SEP_DESCRIPTION = 1057,
        IDC_DESCRIPTION = 1058,
        IDC_SEP_SHORTKEYS = 1059,
        IDC_CONFLICT = 1060,
        IDC_SEP_CONFLICT = 1061,
        IDC_TABLE = 1150,
        IDC_HOTKEY = 1151,
        IDC_ASSIGN = 1152,
        IDC_REMOVE = 1153,
        IDC_REMOVE_ALL = 1154,
        IDC_KEYS = 1155,
        IDC_FOR = 1156,
        IDC_CURRENT_KEYS = 1157,
        IDC_PRESS_NEW = 1158,
    };

    COXCustomizeShortkeysPage();
    ~COXCustomizeShortkeysPage() override;

    // The table of dialog 343 (registered under its id on first use).
    static LPCDLGTEMPLATE GetTemplate();

    CString GetTitle() const override { return CString(u"Shortkeys"); }
    UINT GetImageResourceID() const override { return 357; }
    CString GetTooltip() const override { return CString(u"Customize accelerator tables"); }
    BOOL IsSupportingApplyButton() override { return TRUE; }
    BOOL ApplyChanges() override;
    BOOL OnCloseManager(BOOL bIsOk) override;
    void SetupControls() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    virtual BOOL InitializeShortkeys(CFrameWnd* pFrameWnd, LPCTSTR lpszProfileName = nullptr);
    virtual COXShortkeysOrganizer* GetShortkeysOrganizer() { return &m_shortkeysOrganizer; }

    // The key combination of each row of the keys list, beside the list:
    // names such as "Delete" do not read back as keys.
    const std::vector<ACCEL>& GetShownKeys() const { return m_arrShownKeys; }
    CString GetConflictText() const { return m_sConflict; }
    CString GetDescriptionText() const { return m_sDescription; }
    BOOL IsDisabled() const { return m_bDisabled; }

    afx_msg void OnAssign();
    afx_msg void OnRemove();
    afx_msg void OnRemoveAll();
    afx_msg void OnResetAll();
    afx_msg void OnSelchangeTable();
    afx_msg void OnSelchangeKeys();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnSelchangedCommandTree();
    void OnHotKeyKeyDown();

    void AddMenuCommands(HMENU hMenu);
    void PopulateCommandTree();
    void AddMenuToTree(HMENU hMenu, HTREEITEM hParent);
    HTREEITEM FindChildItem(HTREEITEM hParent, LPCTSTR lpszText) const;
    void PopulateKeysList();
    void UpdateControls();
    bool IsSkippedCommand(UINT id) const;
    // The owner of the selected table; FALSE when none is selected.
    BOOL GetSelectedOwner(CDocTemplate*& pOwner) const;
    // The command of the selected tree item; 0 for none or a group.
    WORD GetSelectedCommand() const;
    ACCEL HotKeyAccel() const;
    // Drops the edits and brings back the stored tables (or, with none
    // stored, the tables in effect), applied.
    void RestoreSavedTables();
    DECLARE_MESSAGE_MAP()

    COXStatic m_description;
    COXInteractiveHotKeyCtrl m_hotKey;
    CComboBox m_comboTable;
    CTreeCtrl m_treeCommands;
    COXSeparator m_sepShortkeys;
    COXSeparator m_sepDescription;
    COXSeparator m_sepConflict;
    COXSeparator m_sepCommands;
    COXListBoxEx m_listKeys;
    CString m_sConflict;
    CString m_sDescription;
    int m_nTableIndex = -1;
    int m_nKeyIndex = -1;
    std::map<UINT, int> m_mapCommands;
    CImageList m_ilImages;
    // Where the group and the plain command pictures are in the list.
    int m_nGroupImage = -2;
    int m_nCommandImage = -2;
    COXShortkeysOrganizer m_shortkeysOrganizer;
    BOOL m_bDisabled = FALSE;
    std::vector<ACCEL> m_arrShownKeys;
};
