// The information view: a browser view that shows help pages and files.
//
// The view hosts the browser control as its child, filling its client area,
// where the display can show one; elsewhere (no display) it keeps the
// address of its last navigation and counts them, which is what the
// templates that open it rely on. The page's title becomes the document's.
#pragma once

#include "platform/html/BrowserEvents.h"
#include "platform/mfc/CView.h"

namespace vesk::html {
class WebBrowserControl;
}

// Which browser control a view created now uses: 0 the default one, 1 and 2
// the two others. Read by each view as it is constructed.
extern int g_browserControlChoice;

class CKernoView : public CView, public vesk::html::BrowserEvents {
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
    // Shows an address (a path, a file address or any other, anchors
    // included) as a user asked for it.
    void OpenUrl(LPCTSTR url);
    // A navigation asked for before the window could take it.
    void ClearPendingNavigation() { m_bNavigationPending = FALSE; }

    const CString& GetAddress() const { return m_strAddress; }
    const CString& GetDisplayPath() const { return m_strDisplayPath; }
    int GetNavigationCount() const { return m_nNavigations; }
    // The hosted control (null without a display).
    vesk::html::WebBrowserControl* GetControl() const { return m_pControl; }

    void OnDraw(CDC* pDC) override;
    // Alt+Left and Alt+Right go back and forward while the page has the keys.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // --- What the control tells
    void NavigateComplete2(const std::u16string& url) override;
    void DocumentComplete(const std::u16string& url) override;
    void TitleChange(const std::u16string& title) override;

protected:
    ~CKernoView() override;
    CString m_strAddress;
    CString m_strDisplayPath;
    BOOL m_bNavigationPending = FALSE;
    int m_nNavigations = 0;
    int m_nControlChoice = 0;
    CString m_strTabTitle, m_strScript;
    BOOL m_bTabFlag = FALSE;
    CDocument* m_pFrameDocument = nullptr;
    vesk::html::WebBrowserControl* m_pControl = nullptr;

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnDestroy();
    afx_msg void OnBack();
    afx_msg void OnForward();
    afx_msg void OnRefresh();
    afx_msg void OnCopy();
    afx_msg void OnSelectAll();
    afx_msg void OnUpdateBack(CCmdUI* pCmdUI);
    afx_msg void OnUpdateForward(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
