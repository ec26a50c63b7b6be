// The "Tabbed MDI" page of the Customize dialog: switches window tabs on and
// off for the main MDI frame, chooses the tab control's style in an option
// tree and the distance between the tabs and the frame's borders. Applying
// a change detaches the page's own tab client and attaches it again with the
// new style; the choice is kept in the profile through the tab client.
#pragma once

#include "framework/customize/COXCustomizePage.h"
#include "framework/customize/COXOptionTreeCtrl.h"
#include "framework/tabs/COXTabClientWnd.h"
#include "platform/mfc/CSpinButtonCtrl.h"

class COXCustomizeTabbedMDIPage : public COXCustomizePage {
    DECLARE_DYNCREATE(COXCustomizeTabbedMDIPage)
public:
    enum {
        IDD = 333,
        IDC_SUPPORT = 1030,
        IDC_OPTIONS = 1031,
        IDC_OFFSET_TEXT = 1032,
        IDC_OFFSET = 1033,
        IDC_OFFSET_SPIN = 1034,
    };
    // The option ids of the tree.
    enum {
        ID_LEFT = 2000,
        ID_TOP = 2001,
        ID_RIGHT = 2002,
        ID_BOTTOM = 2003,
        ID_TAB_BUTTONS = 2010,
        ID_PUSH_BUTTONS = 2011,
        ID_FLAT_BUTTONS = 2012,
        ID_MULTIPLE_ROWS = 2020,
        ID_ONE_ROW = 2021,
        ID_HOT_TRACK = 2040,
        ID_FIXED_WIDTH = 2041,
        ID_STRETCH = 2042,
        ID_OPPOSITE = 2043,
        ID_ICON_LEFT = 2044,
        ID_LABEL_LEFT = 2045,
    };
    // Shown while the client is detached.
    static constexpr DWORD kDetachedStyle = 0x243;
    static constexpr int kDetachedOffset = 5;

    COXCustomizeTabbedMDIPage();
    ~COXCustomizeTabbedMDIPage() override;

    // The table of dialog 333 (registered under its id on first use).
    static LPCDLGTEMPLATE GetTemplate();

    CString GetTitle() const override { return CString(u"Tabbed MDI"); }
    UINT GetImageResourceID() const override { return 335; }
    CString GetTooltip() const override { return CString(u"Customize Tabbed MDI settings"); }
    BOOL IsSupportingApplyButton() override { return TRUE; }
    BOOL ApplyChanges() override;
    BOOL OnCloseManager(BOOL bIsOk) override;
    void SetupControls() override;

    // FALSE when the main window is no MDI frame or the attach fails.
    virtual BOOL InitializeTabbedMDI(DWORD dwTabCtrlStyle = kDetachedStyle, int nOffset = kDetachedOffset,
                                     LPCTSTR lpszProfileName = nullptr, BOOL bAttach = TRUE);
    virtual COXTabClientWnd* GetTabClientWnd() { return &m_tabClient; }

    COXOptionTreeCtrl& GetOptionTree() { return m_tree; }
    // The style the tree's options stand for.
    DWORD StyleFromTree() const;
    DWORD GetStyle() const { return m_dwStyle; }
    int GetOffset() const { return m_nOffset; }
    BOOL IsSupportChecked() const { return m_bSupport; }

    afx_msg void OnSupportTabbedMDI();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void PopulateOptionTree();
    DECLARE_MESSAGE_MAP()

    COXOptionTreeCtrl m_tree;
    CSpinButtonCtrl m_spin;
    COXTabClientWnd m_tabClient;
    BOOL m_bSupport = FALSE;
    int m_nOffset = 0;
    DWORD m_dwStyle = 0;
};
