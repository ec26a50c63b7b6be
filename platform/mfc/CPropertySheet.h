// CPropertySheet: a dialog of tabbed pages (CPropertyPage) with OK, Cancel
// and Apply when modal.
//
// Pages are made the first time they come to the front; the sheet sizes
// itself to the largest page template. Switching tabs asks the page that
// goes (OnKillActive: FALSE keeps it) and then the page that comes
// (OnSetActive). OK and Apply take the active page's values and then run
// OnApply on every page made so far (one answering FALSE comes to the front
// and the sheet stays); Cancel asks OnQueryCancel and then runs OnReset on
// those pages. DoModal answers IDOK or IDCANCEL (-1 when it could not be
// made); a modeless sheet (Create) has no buttons and is ended with
// DestroyWindow.
#pragma once

#include "platform/mfc/CTabCtrl.h"
#include "platform/win/dialogs/dialogs.h"

#include <vector>

class CPropertyPage;

constexpr UINT AFX_IDC_TAB_CONTROL = 0x3020;
constexpr UINT ID_APPLY_NOW = 0x3021;
constexpr int PSBTN_BACK = 0;
constexpr int PSBTN_NEXT = 1;
constexpr int PSBTN_FINISH = 2;
constexpr int PSBTN_OK = 3;
constexpr int PSBTN_APPLYNOW = 4;
constexpr int PSBTN_CANCEL = 5;
constexpr int PSBTN_HELP = 6;

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    CPropertySheet();
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    // --- Pages
    void AddPage(CPropertyPage* pPage);
    void RemovePage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    int GetPageIndex(CPropertyPage* pPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    CTabCtrl* GetTabControl() { return m_tab.m_hWnd ? &m_tab : nullptr; }

    // --- Running
    virtual INT_PTR DoModal();
    virtual BOOL Create(CWnd* pParentWnd = nullptr, DWORD dwStyle = static_cast<DWORD>(-1), DWORD dwExStyle = 0);
    void EndDialog(int nEndID);
    // Presses a button as the user would (PSBTN_OK, PSBTN_CANCEL, PSBTN_APPLYNOW).
    BOOL PressButton(int nButton);
    void SetTitle(LPCTSTR lpszText, UINT nStyle = 0);
    CString GetTitle() const { return m_strCaption; }

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CWnd* m_pParentWnd = nullptr;

protected:
    // Runs the pages' OnApply (after the active page's OnKillActive).
    virtual BOOL ApplyChanges();
    void OnOKButton();
    void OnCancelButton();
    void OnApplyButton();

private:
    friend class CPropertyPage;
    BOOL CreateSheet(CWnd* pParentWnd, DWORD dwStyle, DWORD dwExStyle, bool withButtons);
    void Layout(bool withButtons);
    BOOL ActivatePage(int nPage, BOOL bAskCurrent);
    void PageChanged();
    void CancelToClose();
    void ForgetPage(CPropertyPage* pPage);
    void AfterDestroy();

    std::vector<CPropertyPage*> m_pages;
    CString m_strCaption;
    UINT m_nStartPage = 0;
    int m_nCurPage = -1;
    bool m_bModal = false;
    CTabCtrl m_tab;
    CRect m_rcPage;
    DLGTEMPLATE m_template;
};
