// The Customize dialog: a resizable dialog whose shortcut bar lists the
// customisation pages, grouped, as icon items; choosing an item shows that
// page on the right under a title line. The main window holds one manager:
// it is constructed and destroyed with the window, and the window's close
// asks it to save the state of every registered page. Pages belong to
// whoever registered them; the manager only creates and destroys their
// windows. The dialog is modeless and ends by destroying its window.
#pragma once

// The layer first: the control pack's headers lean on its types.
#include "platform/mfc/CDialog.h"

#include "controlpack/COXLayoutManager.h"
#include "controlpack/COXSeparator.h"
#include "controlpack/COXStatic.h"
#include "controlpack/shortcutbar/COXShortcutBar.h"
#include "platform/base/CString.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CImageList.h"

#include <utility>
#include <vector>

class COXCustomizePage;

class COXCustomizeManager : public CDialog {
    DECLARE_DYNAMIC(COXCustomizeManager)
public:
    enum {
        IDD = 331,
        IDC_APPLY = 3,
        IDC_SHORTCUT_BAR = 1000,
        IDC_TITLE = 1001,
        IDC_SEPARATOR_BOTTOM = 1002,
        IDC_SEPARATOR_TOP = 1003,
    };
    // The smallest size the dialog can be given, in pixels.
    static constexpr int kMinTrackWidth = 520;
    static constexpr int kMinTrackHeight = 450;

    COXCustomizeManager();
    ~COXCustomizeManager() override;

    // The table of dialog 331 (registered under its id on first use).
    static LPCDLGTEMPLATE GetTemplate();

    // Makes a page known to the manager under an identifier that only
    // IsPageEnabled and the by-identifier look-ups see; a page registered
    // again keeps its place and takes the new identifier.
    void RegisterPage(COXCustomizePage* pPage, DWORD dwID);
    // The registered pages, in the order they were registered.
    std::vector<COXCustomizePage*> GetRegisteredPages() const;

    virtual BOOL InitializePages();
    virtual BOOL IsPageEnabled(DWORD dwID);
    virtual BOOL CloseManager(BOOL bIsOk);
    virtual CWnd* GetPagesParent();
    virtual BOOL AddPage(COXCustomizePage* pPage, int nIndex);
    virtual BOOL RemovePage(COXCustomizePage* pPage);
    virtual BOOL ActivatePage(HSHBGROUP hGroup, int nItem);
    // Asks every registered page to save its state; TRUE, also with none.
    virtual BOOL SaveAllPages();

    BOOL FindPage(COXCustomizePage* pPage, HSHBGROUP& hGroup, int& nItem) const;
    BOOL FindPageById(DWORD dwID, HSHBGROUP& hGroup, int& nItem) const;
    BOOL FindPageByTitle(LPCTSTR lpszTitle, LPCTSTR lpszGroup, HSHBGROUP& hGroup, int& nItem) const;
    COXCustomizePage* GetPageAt(HSHBGROUP hGroup, int nItem) const;
    BOOL ActivatePageByPointer(COXCustomizePage* pPage);
    BOOL ActivatePageByTitle(LPCTSTR lpszTitle, LPCTSTR lpszGroup);
    BOOL ActivatePageById(DWORD dwID);
    BOOL AppendPage(COXCustomizePage* pPage);
    int GetGroupPageCount(LPCTSTR lpszGroup) const;
    int GetGroupItemCount(HSHBGROUP hGroup) const;
    int GetPageCount() const;
    COXCustomizePage* GetActivePage() const { return m_pActivePage; }
    CRect GetPageRect() const { return m_rectPage; }
    BOOL SetPageTooltip(COXCustomizePage* pPage, LPCTSTR lpszTooltip);
    BOOL IsInitialized() const { return m_bInitialized; }

    COXShortcutBar& GetShortcutBar() { return m_shb; }
    CImageList& GetIconList() { return m_ilShortcutBar; }

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The page area: between the separators, in client coordinates.
    void CalcPageRect();
    void PlaceActivePage();
    afx_msg void OnApply();
    DECLARE_MESSAGE_MAP()

    COXSeparator m_sepTop;
    COXSeparator m_sepBottom;
    COXShortcutBar m_shb;
    COXStatic m_title;
    CImageList m_ilShortcutBar;
    CRect m_rectPage;
    COXCustomizePage* m_pActivePage = nullptr;
    COXLayoutManager m_layoutManager;
    CFont m_fontTitle;
    // Insertion order is kept so that saving and closing visit the pages in
    // the order they were registered and added.
    std::vector<std::pair<COXCustomizePage*, DWORD>> m_arrPages;
    std::vector<std::pair<COXCustomizePage*, DWORD>> m_arrAddedPages;
    std::vector<std::pair<COXCustomizePage*, CString>> m_arrTooltips;
    BOOL m_bInitialized = FALSE;
};
