// The "Toolbars" page of the Customize dialog: every toolbar of the main
// frame in a tree with a check box per toolbar (ticked = shown); toolbars
// of the user's own are made, renamed and deleted here, and four looks are
// set for all toolbars at once (flat buttons, tooltips, gripper, border
// size). The options and the user's toolbars are kept in the profile and
// the toolbars are made again at start.
#pragma once

#include "controlpack/COXSeparator.h"
#include "framework/customize/COXCustomizePage.h"
#include "framework/customize/COXOptionTreeCtrl.h"
#include "platform/mfc/CSpinButtonCtrl.h"

#include <vector>

class CFrameWnd;
class CToolBar;
class COXCoolToolBar;

struct _tagOXCUSTOMIZE_TOOLBARINFO {
    CToolBar* m_pToolbar = nullptr;
    BOOL m_bCustom = FALSE;
};

class COXCustomizeToolbarsPage : public COXCustomizePage {
    DECLARE_DYNCREATE(COXCustomizeToolbarsPage)
public:
    enum {
        IDD = 335,
        IDC_SEP_TOOLBARS = 1040,
        IDC_SEP_OPERATIONS = 1041,
        IDC_SEP_OPTIONS = 1042,
        IDC_SHOW_TOOLTIPS = 1043,
        IDC_COOL_LOOK = 1044,
        IDC_BORDER_LABEL = 1045,
        IDC_SHOW_GRIPPER = 1046,
        IDC_BORDER_SIZE = 1047,
        IDC_BORDER_SPIN = 1048,
        IDC_NEW_TOOLBAR = 1049,
        IDC_DELETE = 1050,
        IDC_RENAME = 1051,
        IDC_RESET = 1052,
        IDC_RESET_ALL = 1053,
        IDC_TOOLBARS = 1054,
    };
    // The control ids New Toolbar hands out, highest first.
    static constexpr UINT kFirstCustomId = 0xE8FF;
    static constexpr UINT kLastCustomId = 0xE815;
    static constexpr int kMaxBorderSize = 100;

    COXCustomizeToolbarsPage();
    ~COXCustomizeToolbarsPage() override;

    // The table of dialog 335 (registered under its id on first use).
    static LPCDLGTEMPLATE GetTemplate();

    CString GetTitle() const override { return CString(u"Toolbars"); }
    UINT GetImageResourceID() const override { return 343; }
    CString GetTooltip() const override { return CString(u"Customize the appearance of application's toolbars"); }
    BOOL IsSupportingApplyButton() override { return FALSE; }
    BOOL OnCloseManager(BOOL bIsOk) override;
    void SetupControls() override;

    virtual BOOL InitializeToolbars(BOOL bCoolLook = TRUE, BOOL bShowGripper = TRUE, BOOL bShowTooltips = TRUE,
                                    int nBorderSize = 0, LPCTSTR lpszProfileName = nullptr);
    virtual CString GetCustomToolbarKey(int nIndex) const;

    const std::vector<_tagOXCUSTOMIZE_TOOLBARINFO>& GetKnownToolbars() const { return m_arrToolbars; }
    int GetCreatedToolbarCount() const { return static_cast<int>(m_arrCreatedToolbars.size()); }
    // The tree item standing for a toolbar, or none.
    HTREEITEM FindToolbarItem(const CToolBar* pToolbar) const;
    COXOptionTreeCtrl& GetToolbarTree() { return m_tree; }
    BOOL GetCoolLook() const { return m_bCoolLook; }
    BOOL GetShowTooltips() const { return m_bShowTooltips; }
    BOOL GetShowGripper() const { return m_bShowGripper; }
    int GetBorderSize() const { return m_nBorderSize; }

    afx_msg void OnNewToolbar();
    afx_msg void OnDeleteToolbar();
    afx_msg void OnRenameToolbar();
    afx_msg void OnCoolLook();
    afx_msg void OnShowTooltips();
    afx_msg void OnShowGripper();
    afx_msg void OnChangeBorderSize();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    DECLARE_MESSAGE_MAP()

    // An item's tick went on or off: its toolbar is shown or hidden.
    afx_msg void OnOptionChanged(NMHDR* pNotifyStruct, LRESULT* pResult);
    void UpdateButtons();
    CToolBar* SelectedToolbar() const;
    int IndexOf(const CToolBar* pToolbar) const;
    BOOL IsCustom(const CToolBar* pToolbar) const;
    // Tooltips, borders and the cool look on one toolbar, as at start.
    void ApplyOptions(CToolBar* pToolbar, BOOL bFrameChange);
    void SetBorderWidths(CToolBar* pToolbar);
    CFrameWnd* Frame() const;

    COXOptionTreeCtrl m_tree;
    CSpinButtonCtrl m_spin;
    COXSeparator m_sepToolbars;
    COXSeparator m_sepOptions;
    COXSeparator m_sepOperations;
    BOOL m_bCoolLook = TRUE;
    BOOL m_bShowTooltips = TRUE;
    int m_nBorderSize = 0;
    BOOL m_bShowGripper = TRUE;
    std::vector<COXCoolToolBar*> m_arrCreatedToolbars;
    std::vector<_tagOXCUSTOMIZE_TOOLBARINFO> m_arrToolbars;
};
