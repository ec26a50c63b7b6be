// The information view: a browser view that shows help pages and files.
//
// The view hosts the browser control as its child, filling its client area,
// where the display can show one; elsewhere (no display) it keeps the
// address of its last navigation and counts them, which is what the
// templates that open it rely on. The page's title becomes the document's.
#pragma once

#include "browser/ViewLifeGuard.h"
#include "browser/AttachedClients.h"
#include "platform/html/BrowserEvents.h"
#include "platform/mfc/CView.h"

namespace vesk::html {
class WebBrowserControl;
}

// Which browser control a view created now uses: 0 the default one, 1 and 2
// the two others. Read by each view as it is constructed.
extern int g_browserControlChoice;

class CSourceEdit;
class CXHtmlCustomMoniker;
class ControlSiteSecurity;
struct IInternetSecurityManager;

class CKernoView : public CView, public vesk::html::BrowserEvents {
    DECLARE_DYNCREATE(CKernoView)
public:
    CKernoView();
    int GetControlChoice() const { return m_nControlChoice; }

    // As the preview tab of an editor's frame: the tab's name, the view
    // script that may compute the page ("OnGetURL"), an ignored flag, the
    // document previewed and the address the user set for the tab (shown
    // at once when given).
    void SetPageSource(LPCTSTR title, LPCTSTR script, BOOL flag, CDocument* document, LPCTSTR initialUrl);
    const CString& GetTabTitle() const { return m_strTabTitle; }
    const CString& GetInitialUrl() const { return m_strInitialUrl; }
    // The first live source editor of the previewed document, or null.
    static CSourceEdit* FirstSourceEditor(CDocument* document);
    // Shows the previewed document's text (unsaved edits included) under
    // the document's own address, unless that text is shown already.
    void ShowDocumentText();
    // The text last handed to the page and the address it was shown under.
    const CString& GetShownText() const { return m_strShownText; }
    const CString& GetShownBase() const { return m_strShownBase; }
    // Whether a page at the address gets the program's external object.
    bool PageMayReachProgram(const CString& url) const;
    // The security answers of the control's site: the pages that reach the
    // program get scripting and objects allowed, others the browser's rule;
    // a short policy buffer gets S_FALSE.
    IInternetSecurityManager* GetSiteSecurity() const;

    // Navigates to an address, in the named target frame (none: the view).
    void Navigate(LPCTSTR address, LPCTSTR target = nullptr);
    // Navigates to a file: the path to show and the path the view reports.
    void NavigateFile(LPCTSTR path, LPCTSTR displayPath);
    // Shows an address (a path, a file address or any other, anchors
    // included) as a user asked for it.
    void OpenUrl(LPCTSTR url);
    // The address OpenUrl was last asked for, until its page has completed.
    const CString& GetRequestedUrl() const { return m_strRequestedUrl; }
    // The page shown now, without its anchor.
    const CString& GetLoadedPage() const { return m_strLoadedPage; }
    // The part of an address after its last '#', or empty.
    static CString AnchorOf(const CString& url);
    // The text of the message that an address could not be shown.
    static CString InvalidPathMessage(const CString& url);
    // The text of the message that a page has no element of the name.
    static CString MissingAnchorMessage(const CString& name);
    // Shows the view's frame over the active document window and gives the
    // view the keyboard, when the view is shown and another view is active.
    void BringViewForward();
    // Before its frame closes: stops the page, gives the main window the
    // activation and hides the page; true when the page waits for an answer
    // of the program now, so that its window must outlive that call.
    bool LeaveForClose();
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

    // Handlers that wait for the page pump messages, the view's own close
    // among them: the view is deleted only once none of its handlers is on
    // the stack any more.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    ~CKernoView() override;
    void PostNcDestroy() override;
    CString m_strAddress;
    CString m_strDisplayPath;
    BOOL m_bNavigationPending = FALSE;
    int m_nNavigations = 0;
    int m_nControlChoice = 0;
    CString m_strTabTitle, m_strScript;
    BOOL m_bTabFlag = FALSE;
    CDocument* m_pFrameDocument = nullptr; // the previewed document
    CString m_strInitialUrl;
    DWORD m_dwContentCrc = 0; // of the text shown last; 0 shows it again
    CString m_strShownText, m_strShownBase;
    CString m_strRequestedUrl, m_strLoadedPage;
    vesk::html::WebBrowserControl* m_pControl = nullptr;
    ControlSiteSecurity* m_pSiteSecurity = nullptr; // one reference
    CXHtmlCustomMoniker* m_pMoniker = nullptr; // made on first need
    CString m_strFindBookmark; // where the last match was found in the page
    AttachedClients m_clients;
    ViewLifeGuard m_life;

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
    // File/Print: the program's print dialog, then the page on its printer.
    afx_msg void OnPrintPage();
    // Edit/Find... opens the program's find dialog over the page; its
    // searches, Find next and Find previous look in the page.
    afx_msg void OnFind();
    afx_msg void OnFindNext();
    afx_msg void OnFindPrevious();
    afx_msg void OnUpdateFindAgain(CCmdUI* pCmdUI);
    // Edit/Copy is offered while the page has text or an element selected.
    afx_msg void OnUpdateCopy(CCmdUI* pCmdUI);
    afx_msg LRESULT OnFindDialogMessage(WPARAM wParam, LPARAM lParam);
    // Looks for the program's find text in the page after (or before) the
    // last match, from the page's start (or end) after Edit/Find..., and
    // selects what it finds; false when the page has no more of it.
    bool FindInPage(bool forward);
    afx_msg void OnUpdateBack(CCmdUI* pCmdUI);
    afx_msg void OnUpdateForward(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg LRESULT OnAttachClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUpdatePreview(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeferredUpdate(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSetUrl();
    afx_msg void OnUpdateSetUrl(CCmdUI* pCmdUI);
    // Set URL... is offered for a tab whose view script computes its page.
    bool CanSetUrl() const;
    // Shows HTML text under a base address ("code://" answers, the document's text).
    void ShowText(const CString& text, const CString& base);
    // Streams the text into the page's document through the view's moniker,
    // shown under the base address (null: the previewed document's file, or
    // for an unsaved one a file of the data folder's Temp folder). Without a
    // document that loads monikers, an output line says the editor must be
    // saved first.
    void LoadTextThroughMoniker(LPCTSTR baseUrl, const CString& text);
    // The address a path is shown under ("file://" + the path).
    static CString FileAddress(const CString& path);
    // Shows the page a "code://" + folder + "?" + HTML text stands for;
    // false when the text has no '?'.
    bool ShowCodeUrl(const CString& url);
    afx_msg LRESULT OnDetachClient(WPARAM wParam, LPARAM lParam);
    // After a page completed (posted, so that a message box never runs
    // inside the engine's own callback): the message for a page that could
    // not be loaded, else the jump to the requested anchor.
    afx_msg LRESULT OnPageArrived(WPARAM wParam, LPARAM lParam);
    // Scrolls the page so that the "a" element of the name (or id) stands
    // at the top; false when the page has none.
    bool ScrollToAnchor(const CString& name);
    DECLARE_MESSAGE_MAP()
    // What the last menu update of Copy learnt from the page.
    bool m_bPageHadSelection = false;
};
