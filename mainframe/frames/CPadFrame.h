// The child frame of an editor document inside the main window: the
// document's view fills it, and it carries the type's icon. When the
// document's type defines tab views, the frame shows them as pages of a tab
// container (the editor, a designer, a browser, an editor on a second
// document of the frame's own); otherwise the view is the first pane of a
// splitter, so the window can be split into up to two rows and two columns
// of views of the same document. The frame keeps the text of
// its window tab, follows the shared child show state, routes its close box
// through the main window's close-view request and holds script toolbars.
#pragma once

#include "framework/docking/COXMDIChildWndSizeDock.h"
#include "framework/tabs/COXTabViewContainer.h"
#include "platform/mfc/CSplitterWnd.h"

class CUserMultiDocTemplate;

class CPadFrame : public COXMDIChildWndSizeDock {
    DECLARE_DYNCREATE(CPadFrame)
public:
    CPadFrame();
    ~CPadFrame() override;

    BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    void ActivateFrame(int nCmdShow = -1) override;
    void OnUpdateFrameTitle(BOOL bAddToTitle) override;
    void OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt) override;
    CSplitterWnd& GetSplitter() { return m_wndSplitter; }
    COXTabViewContainer& GetTabContainer() { return m_wndTabs; }

    // Pages: whether the container holds any; brings the page of a view to
    // the front (false when the view is no page); appends a page with a view
    // of the class.
    BOOL HasPages() const;
    BOOL SelectPageOfView(CWnd* view);
    BOOL AppendViewPage(CRuntimeClass* viewClass, CCreateContext* context, LPCTSTR title);

    // The text of the frame's window tab, rebuilt from its document.
    const CString& BuildTabCaption();
    const CString& TabCaption() const { return m_strTabCaption; }
    // Sets the window text when it differs, rebuilds the tab caption and
    // passes it to the main window's window tabs.
    void SetFrameTitle(LPCTSTR text);
    // Whether the document shown (or any page's document) has unsaved changes.
    BOOL IsAnyPageModified();
    BOOL IsClosePosted() const { return m_nClosePosted == kClosePosted; }

    // Reads and writes the shared show state ("Settings"/"ShowCmd").
    static void LoadShowCmd();
    static void SaveShowCmd();

    // Held by the main window while it answers a frame's close request: a
    // close the main window sends meanwhile is carried out, and a frame the
    // request leaves open takes its close box back.
    class CloseAnswer {
    public:
        explicit CloseAnswer(CWnd* frame);
        ~CloseAnswer();
        CloseAnswer(const CloseAnswer&) = delete;
        CloseAnswer& operator=(const CloseAnswer&) = delete;

    private:
        HWND m_hFrame = nullptr;
    };

protected:
    afx_msg void OnClose();
    afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg LRESULT OnGetTabText(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTitleChanged(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIsModified(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnCreateScriptToolbar(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnRefreshMenu(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnUndock(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnTabSelected(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSaveTabs(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetFirstView(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd* pDeactivateWnd);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    enum { kCloseIdle = 0, kClosePosted = 1, kCloseAnswering = 2 };
    BOOL CreatePages(CUserMultiDocTemplate& type, CCreateContext* context);
    // The page's view that the type's menu and accelerators follow.
    // The frame's menu and accelerators become those of the page's document
    // type; false when the page shows no document of a type.
    bool TakeMenuOfPage(CView* view);

    COXTabViewContainer m_wndTabs;
    CSplitterWnd m_wndSplitter;
    int m_nClosePosted = kCloseIdle;
    BOOL m_bCloseBoxClicked = FALSE;
    int m_nNextToolbarId = 59425;
    CString m_strTabCaption;
};

// Makes CPadFrame known to the document templates; the program's start calls it.
void RegisterPadFrameClass();
