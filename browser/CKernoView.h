// The information view: a browser view that shows help pages and files.
//
// The browser control is not hosted yet: the view keeps the address of its
// last navigation and counts them, which is what the templates that open
// it rely on.
#pragma once

#include "platform/mfc/CView.h"

class CKernoView : public CView {
    DECLARE_DYNCREATE(CKernoView)
public:
    CKernoView() = default;

    // Navigates to an address, in the named target frame (none: the view).
    void Navigate(LPCTSTR address, LPCTSTR target = nullptr);
    // Navigates to a file: the path to show and the path the view reports.
    void NavigateFile(LPCTSTR path, LPCTSTR displayPath);
    // A navigation asked for before the window could take it.
    void ClearPendingNavigation() { m_bNavigationPending = FALSE; }

    const CString& GetAddress() const { return m_strAddress; }
    const CString& GetDisplayPath() const { return m_strDisplayPath; }
    int GetNavigationCount() const { return m_nNavigations; }

    void OnDraw(CDC* pDC) override;

protected:
    CString m_strAddress;
    CString m_strDisplayPath;
    BOOL m_bNavigationPending = FALSE;
    int m_nNavigations = 0;
};
