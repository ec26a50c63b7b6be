// The information view: a browser view that shows help pages and files.
//
// The browser control is not hosted yet: the view keeps the address of its
// last navigation and counts them, which is what the templates that open
// it rely on.
#pragma once

#include "platform/mfc/CView.h"

// Which browser control a view created now uses: 0 the default one, 1 and 2
// the two others. Read by each view as it is constructed.
extern int g_browserControlChoice;

class CKernoView : public CView {
    DECLARE_DYNCREATE(CKernoView)
public:
    CKernoView() : m_nControlChoice(g_browserControlChoice) {}
    int GetControlChoice() const { return m_nControlChoice; }

    // As a page of an editor's frame: the tab's title, the script the page
    // runs, a flag, the frame's own document and the page shown first (a
    // non-empty one is navigated to at once).
    void SetTabInfo(LPCTSTR title, LPCTSTR script, BOOL flag, CDocument* document, LPCTSTR startPage);
    const CString& GetTabTitle() const { return m_strTabTitle; }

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
    int m_nControlChoice = 0;
    CString m_strTabTitle, m_strScript;
    BOOL m_bTabFlag = FALSE;
    CDocument* m_pFrameDocument = nullptr;
};
