// The web-edit view: a page that edits a file (a custom editor), runs as a
// dialog in a popup frame, or shows in a project-panel tab.
//
// The view hosts the browser control and talks to its page by calling the
// page's named functions ("Application_Init", "File_Save", "Edit_Copy",
// ...); a page without a function does not get the call, and the Edit
// commands then fall back to the engine's own. The page reaches the program
// through `window.external` and through the WebEdit object the view hands it
// at start. The view keeps the page's undoable commands.
#pragma once

#include "browser/ViewLifeGuard.h"
#include "browser/AttachedClients.h"
#include "browser/webedit/CWebEditCommandStacks.h"
#include "platform/com/oleauto.h"
#include "platform/html/BrowserEvents.h"
#include "platform/mfc/CView.h"
#include <map>
#include <string>
// Popups
#include <vector>
class CFrameWnd;

// lParam non-zero shows, zero hides the view's popup editors. 0.
constexpr UINT UM_WEBEDIT_SHOW_CHILDREN = 35326;
// Closes every popup editor of the view (each hands a changed text to its
// save callback first). 0.
constexpr UINT UM_WEBEDIT_UPDATE = 35327;
// Popups end

class CCmdUI;
class CWebDoc;
class ControlSiteSecurity;
struct IInternetSecurityManager;
class CWebEditCommand;
namespace vesk::html {
class WebBrowserControl;
}

// What the view needs from the script side of the program, installed at
// start-up. Each maker answers one reference, or null.
struct WebEditServices {
    // The process-wide external object of the pages.
    IDispatch* (*external)() = nullptr;
    // A WebEdit object bound to the view.
    IDispatch* (*newWebEdit)(CWebEdit* view) = nullptr;
    // A command-update object over the element being updated.
    IDispatch* (*newCmdUI)(CCmdUI* cmdUI) = nullptr;
    // The element's update is over: the objects made for it let go of it
    // (a page may keep one, or answer after the wait has given up).
    void (*endCmdUI)(CCmdUI* cmdUI) = nullptr;
    // A Menu object over a popup menu, named ".main".
    IDispatch* (*newMenu)(HMENU menu) = nullptr;
    // A Point object.
    IDispatch* (*newPoint)(long x, long y) = nullptr;
};
void SetWebEditServices(const WebEditServices& services);
// Gives the control's pages the program's external object (`window.external`)
// and reports a page that does not answer a call in the output.
void ConnectPageToProgram(vesk::html::WebBrowserControl* control);
// At each page a view's control shows: a trace line when the control's site
// did not let the page reach the program (see ControlSiteSecurity.h).
void TraceRefusedPage(vesk::html::WebBrowserControl* control, const CString& url);

class CWebEdit : public CView, public vesk::html::BrowserEvents {
    DECLARE_DYNCREATE(CWebEdit)
public:
    CWebEdit();

    // The limits of a call into the page: a command update waits less.
    static constexpr unsigned kPageCallLimitMs = 5000;
    static constexpr unsigned kUpdateCallLimitMs = 200;

    // Stores the editor page (and its folder) and navigates there, without
    // history and without the cache.
    void NavigateTo(LPCTSTR address);
    // Stores the editor page (and its folder) only.
    void SetEditorPage(LPCTSTR address);
    // Shows an address as the current URL: a ".url" file's address, else
    // the target (the URL itself when empty); the view is shown once the
    // page has loaded, and activated when asked.
    void OpenUrl(LPCTSTR target, LPCTSTR url, BOOL activate);
    const CString& GetPageAddress() const { return m_strEditorPage; }
    const CString& GetEditorFolder() const { return m_strEditorFolder; }
    const CString& GetCurrentUrl() const { return m_strCurrentUrl; }
    int GetNavigationCount() const { return m_nNavigations; }
    // A running number the view got when it was made; the first view has 1.
    int GetSerialNumber() const { return m_nSerial; }

    // Dialog mode: the page is a dialog (its text is not selectable outside
    // its fields, Tab, Enter and Escape move through it).
    void SetDialogMode(BOOL on);
    BOOL GetDialogMode() const { return m_bDialogMode; }

    CWebDoc* GetWebDoc() const;
    vesk::html::WebBrowserControl* GetControl() const { return m_pControl; }
    // The security answers of the control's site: the pages that reach the
    // program (the editor page's site, the program's own web site, what the
    // grant script allows, local files) get scripting and objects allowed,
    // others the browser's rule; a short policy buffer gets S_FALSE.
    IInternetSecurityManager* GetSiteSecurity() const;

    // --- Calls into the page (what the document uses).
    // Commits changed popup editors, then "File_Save"(path, autoSave); its
    // answer, false when the page did not save (a message says why when the
    // page gave no answer).
    BOOL SavePage(BOOL autoSave, LPCTSTR path);
    // "File_Reload"(path), then every popup editor takes its text again.
    void ReloadPage(LPCTSTR path);
    // "Event_OnReadOnlyChange"(state): whether the page took the change.
    BOOL NotifyReadOnlyChange(BOOL readOnly);
    // Hides and closes the popup editors, then "File_Close".
    void ClosePage();
    void ClearCommandStacks();

    // Calls a page function; true when the page has it and answered.
    bool CallPage(LPCTSTR name, const std::vector<VARIANT>& args, VARIANT* result,
                  unsigned limitMs = kPageCallLimitMs);
    // The page's global object, one reference; null without a page.
    IDispatch* GetDocumentScript();

    // --- Page commands (the WebEdit object's pushUndoCommand).
    void PushCommand(CWebEditCommand* command);
    const CWebEditCommandStacks& GetCommandStacks() const { return m_stacks; }
    // The file now holds what the page shows.
    void MarkSaved() { m_stacks.MarkSaved(); }

    // The active view among the web-edit views; null.
    static CWebEdit* GetActiveWebEdit();
    // The active document's view when it edits with that page (any case).
    static CWebEdit* FindActiveWebEdit(LPCTSTR editorPage);
    // Whether a view is one of the live web-edit views.
    static bool IsLiveView(const CWebEdit* view);

    void OnDraw(CDC* pDC) override;
    void OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- What the control tells
    void NavigateComplete2(const std::u16string& url) override;
    void DocumentComplete(const std::u16string& url) override;

    // Popups
    // The popup text editors opened over this view's page, each by its frame.
    void AddPopupFrame(CFrameWnd* frame);
    void RemovePopupFrame(CFrameWnd* frame);
    const std::vector<CFrameWnd*>& GetPopupFrames() const { return m_popupFrames; }
    // Popups end

protected:
    ~CWebEdit() override;
    void PostNcDestroy() override;
    BOOL RouteCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    ViewLifeGuard m_life;
    void Navigate(const CString& target);
    void UpdateModifiedFromStacks();
    // The page's update function for a command, or the selection's state.
    void UpdateByPage(CCmdUI* pCmdUI, LPCTSTR function);
    void RunEditCommand(LPCTSTR function, int engineCommand);
    // Whether the page has the function, looked up once per page.
    bool PageHas(LPCTSTR function);
    std::map<std::u16string, bool> m_pageFunctions;

    CString m_strEditorPage;
    CString m_strEditorFolder;
    CString m_strCurrentUrl;
    // The address the program last sent the control to: its site's pages
    // reach the program.
    CString m_strProgramAddress;
    int m_nNavigations = 0;
    int m_nSerial = 0;
    BOOL m_bDialogMode = FALSE;
    BOOL m_bShowOnLoad = FALSE;
    BOOL m_bBrowserFind = TRUE;
    // A match was found since Edit/Find: the next search starts after it.
    bool m_bFindMark = false;
    BOOL m_bPageStarting = FALSE;
    vesk::html::WebBrowserControl* m_pControl = nullptr;
    ControlSiteSecurity* m_pSiteSecurity = nullptr; // one reference
    CWebEditCommandStacks m_stacks;
    AttachedClients m_clients;
    // Popups
    std::vector<CFrameWnd*> m_popupFrames;
    afx_msg LRESULT OnShowChildren(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUpdate(WPARAM wParam, LPARAM lParam);
    // Popups end
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnDestroy();
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg LRESULT OnRefreshView(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnReloadDocument(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIsModified(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetModified(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnAttachClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDetachClient(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDropFiles(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnStoreViewState(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRestoreViewState(WPARAM wParam, LPARAM lParam);
    afx_msg void OnSelectAll();
    afx_msg void OnClear();
    afx_msg void OnCopy();
    afx_msg void OnCut();
    afx_msg void OnPaste();
    afx_msg void OnReplace();
    // Edit/Find: the page's "Edit_Find"; without one the program's find
    // dialog over the page, whose searches, Find next and Find previous
    // select the matches in the page (see PageFind).
    afx_msg void OnFind();
    afx_msg void OnFindNext();
    afx_msg void OnFindPrevious();
    afx_msg void OnUpdateFindAgain(CCmdUI* pCmdUI);
    afx_msg LRESULT OnFindDialogMessage(WPARAM wParam, LPARAM lParam);
    // File/Print and File/Print Setup: the engine's print dialog and page
    // setup.
    afx_msg void OnPrint();
    afx_msg void OnPrintSetup();
    afx_msg void OnUndo();
    afx_msg void OnRedo();
    afx_msg void OnRepeat();
    afx_msg void OnClaimed();
    afx_msg void OnUpdateClear(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCopy(CCmdUI* pCmdUI);
    afx_msg void OnUpdateCut(CCmdUI* pCmdUI);
    afx_msg void OnUpdatePaste(CCmdUI* pCmdUI);
    afx_msg void OnUpdateAlways(CCmdUI* pCmdUI);
    afx_msg void OnUpdateNever(CCmdUI* pCmdUI);
    afx_msg void OnUpdateUndo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRedo(CCmdUI* pCmdUI);
    afx_msg void OnUpdateRepeat(CCmdUI* pCmdUI);
    DECLARE_MESSAGE_MAP()
};
