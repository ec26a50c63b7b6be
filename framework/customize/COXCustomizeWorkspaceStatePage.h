// The "Workspace State" page of the Customize dialog: four check boxes
// choose what the workspace keeps (main window, bars, child frames and
// their documents, splitter panes); the workspace is restored when the
// owner initialises the page and saved when the program closes. An option
// tree lists every page of the dialog with a tick each; which pages are
// ticked is kept in the page's profile section.
#pragma once

#include "controlpack/COXSeparator.h"
#include "framework/customize/COXCustomizePage.h"
#include "framework/customize/COXOptionTreeCtrl.h"
#include "framework/customize/COXWorkspaceState.h"
#include "platform/base/CMap.h"

struct DLGTEMPLATE;
struct NMHDR;

class COXCustomizeWorkspaceStatePage : public COXCustomizePage {
    DECLARE_DYNCREATE(COXCustomizeWorkspaceStatePage)
public:
    enum {
        IDD = 334,
        IDC_SEPARATOR = 1018,
        IDC_INCLUDE_MAIN_WINDOW = 1035,
        IDC_INCLUDE_BARS = 1036,
        IDC_INCLUDE_SPLITTER_PANES = 1037,
        IDC_INCLUDE_CHILD_FRAMES = 1038,
        IDC_PAGE_TREE = 1039,
    };
    // The pages' options in the tree count from here.
    static constexpr UINT kFirstPageOption = 2000;

    COXCustomizeWorkspaceStatePage();
    ~COXCustomizeWorkspaceStatePage() override;

    // The table of dialog 334 (registered under its id on first use).
    static const DLGTEMPLATE* GetTemplate();

    CString GetTitle() const override { return CString(u"Workspace State"); }
    UINT GetImageResourceID() const override { return 341; }
    CString GetTooltip() const override { return CString(u"Customize Workspace State settings"); }
    BOOL IsSupportingApplyButton() override { return FALSE; }
    BOOL OnCloseManager(BOOL bIsOk) override;
    BOOL SaveWorkspaceState() override;
    void SetupControls() override;

    // Takes the four choices (from the profile section when one is given,
    // with these as defaults) and restores the workspace saved last; TRUE.
    virtual BOOL InitializeWorkspaceState(BOOL bIncludeMainWnd = TRUE, BOOL bIncludeBars = TRUE,
                                          BOOL bIncludeChildFrames = TRUE, BOOL bIncludeSplitterPanes = TRUE,
                                          LPCTSTR lpszProfileName = nullptr);
    // FALSE for none; this page always; another page as ticked (TRUE when
    // it was never unticked).
    virtual BOOL IsPageVisible(COXCustomizePage* pPage) const;
    // "<title>~!@#$^<group>".
    virtual CString GetPageKey(COXCustomizePage* pPage) const;

    COXWorkspaceState& GetWorkspaceState() { return m_workspaceState; }
    COXOptionTreeCtrl& GetPageTree() { return m_tree; }
    BOOL GetIncludeMainWindow() const { return m_bIncludeMainWnd; }
    BOOL GetIncludeBars() const { return m_bIncludeBars; }
    BOOL GetIncludeChildFrames() const { return m_bIncludeChildFrames; }
    BOOL GetIncludeSplitterPanes() const { return m_bIncludeSplitterPanes; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Gives the choices to the workspace state; a size-dock main frame keeps
    // its bar layout itself, so bars are left out under one.
    void HandFlagsToState();
    void FillPageTree();
    void LoadPageVisibility();
    afx_msg void OnOptionChanged(NMHDR* pNotifyStruct, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    COXSeparator m_separator;
    COXOptionTreeCtrl m_tree;
    COXWorkspaceState m_workspaceState;
    CMap<CString, LPCTSTR, BOOL, BOOL> m_mapPages;
    BOOL m_bIncludeBars = FALSE;
    BOOL m_bIncludeMainWnd = FALSE;
    BOOL m_bIncludeChildFrames = FALSE;
    BOOL m_bIncludeSplitterPanes = FALSE;
};
