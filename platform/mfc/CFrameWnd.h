// CFrameWnd: a frame around views and control bars.
//
// Commands reach the active view first (and through it the document and
// its template), then the frame, then the application. RecalcLayout gives
// each control bar its place with WM_SIZEPARENT and the rest of the client
// area to the pane AFX_IDW_PANE_FIRST. At idle time the frame brings its
// title and message bar up to date (WM_IDLEUPDATECMDUI); the message bar
// is the descendant AFX_IDW_STATUS_BAR, set through WM_SETMESSAGESTRING.
// A frame deletes itself after its window is destroyed.
#pragma once

#include "platform/base/collections.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CCreateContext.h"
#include "platform/mfc/CWnd.h"

#include <vector>

class CDockBar;
class CDockState;
class CDocument;
class CMiniDockFrameWnd;
class CView;

constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr DWORD FWS_PREFIXTITLE = 0x00004000;
constexpr DWORD FWS_SNAPTOBARS = 0x00002000;
constexpr DWORD AFX_WS_DEFAULT_VIEW = WS_CHILD | WS_VISIBLE | WS_BORDER;
// Help contexts of frames and dialogs, by resource id.
constexpr DWORD HID_BASE_RESOURCE = 0x00020000;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const CRect rectDefault;
    CFrameWnd();
    ~CFrameWnd() override;

    BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void DelayRecalcLayout(BOOL bNotify = TRUE) { m_nIdleFlags |= (idleLayout | (bNotify ? idleNotify : 0)); }
    virtual void ActivateFrame(int nCmdShow = -1);
    void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    void UpdateFrameTitleForDocument(LPCTSTR lpszDocName);
    void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
    CString GetTitle() const { return m_strTitle; }
    void DelayUpdateFrameTitle() { m_nIdleFlags |= idleTitle; }

    virtual void GetMessageString(UINT nID, CString& rMessage) const;
    void SetMessageText(LPCTSTR lpszText);
    void SetMessageText(UINT nID);
    virtual CWnd* GetMessageBar();

    // --- Control bars
    // Makes dock bars along the edges named (CBRS_ALIGN_*) and lets bars float.
    void EnableDocking(DWORD dwDockStyle);
    // Docks a bar in the dock bar with that id (0: the one of the bar's
    // alignment), optionally at a rectangle in screen coordinates.
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect = nullptr);
    // Floats a bar in a floating frame whose window is at `point` (screen).
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);
    CControlBar* GetControlBar(UINT nID);
    // Which allowed edge's dock bar a rectangle (screen) overlaps: its
    // CBRS_ALIGN_ style, or 0.
    DWORD CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar = nullptr);
    void AddControlBar(CControlBar* pBar);
    void RemoveControlBar(CControlBar* pBar);
    void GetDockState(CDockState& state) const;
    void SetDockState(const CDockState& state);
    void SaveBarState(LPCTSTR lpszProfileName) const;
    void LoadBarState(LPCTSTR lpszProfileName);
    virtual CMiniDockFrameWnd* CreateFloatingFrame(DWORD dwStyle);
    // Every bar of this frame, dock bars and floating ones included.
    CPtrList m_listControlBars;

    virtual void BeginModalState();
    virtual void EndModalState();
    BOOL InModalState() const { return m_cModalStack != 0; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The accelerator table named like the frame's resource; FALSE when the
    // frame has one already or none is registered under that name.
    BOOL LoadAccelTable(LPCTSTR lpszResourceName);
    // The table key messages are translated with: the frame's own.
    virtual HACCEL GetDefaultAccelerator();
    void PostNcDestroy() override;
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    enum IdleFlags { idleMenu = 1, idleTitle = 2, idleNotify = 4, idleLayout = 8 };
    int m_nWindow = -1;  // the frame's number among its document's frames (0: the only one)
    UINT m_nIDHelp = 0;
    UINT m_nIdleFlags = 0;
    UINT m_nIDTracking = 0;
    UINT m_nIDLastMessage = 0;
    CView* m_pViewActive = nullptr;
    CString m_strTitle;
    CRect m_rectBorder;
    HMENU m_hMenuDefault = nullptr;
    HACCEL m_hAccelTable = nullptr;
    BOOL m_bInRecalcLayout = FALSE;
    CRuntimeClass* m_pFloatingFrameClass = nullptr;
    // Menu items whose command nobody handles are greyed when a popup opens.
    BOOL m_bAutoMenuEnable = TRUE;

    // --- Context help (Shift+F1)
    // m_bHelpMode: HELP_INACTIVE, HELP_ACTIVE while the help loop runs, or
    // HELP_ENTERING between the first request and the loop's start.
    enum { HELP_INACTIVE = 0, HELP_ACTIVE = 1, HELP_ENTERING = -1 };
    int m_bHelpMode = HELP_INACTIVE;
    // Whether the help loop may start now (not while it runs already).
    virtual BOOL CanEnterHelpMode();
    // Asks a running help loop to end (WM_EXITHELPMODE); nothing otherwise.
    void ExitHelpMode();
    // The help loop's handling of one waiting message: FALSE ends the loop
    // (WM_EXITHELPMODE, Esc, or a click that chose a help context, given in
    // *pContext: 0 none, -1 default help), TRUE goes on. The message is
    // removed from the queue in every case.
    BOOL ProcessHelpMsg(MSG& msg, DWORD* pContext);
    // The help context of a point (screen): WM_HELPHITTEST asked of the
    // window there and its parents up to this frame; the frame's own
    // context (HID_BASE_RESOURCE + m_nIDHelp) when none answers.
    DWORD MapHelpContext(HWND hWnd, CPoint ptScreen);

protected:
    int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnDestroy();
    afx_msg void OnClose();
    // The main window asks the application to save its modified documents
    // (the user may cancel, which keeps the session); at the end of the
    // session it closes them without asking and lets the application save
    // its settings before the process ends.
    afx_msg BOOL OnQueryEndSession();
    afx_msg void OnEndSession(BOOL bEnding);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu);
    afx_msg void OnInitMenuPopup(CMenu* pPopupMenu, UINT nIndex, BOOL bSysMenu);
    afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho);
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    afx_msg void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    afx_msg BOOL OnBarCheck(UINT nID);
    afx_msg void OnUpdateKeyIndicator(CCmdUI* pCmdUI);
    afx_msg BOOL OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    void DestroyDockBars();
    bool HasControlBar(const CControlBar* pBar) const;

    int m_cModalStack = 0;
    std::vector<HWND> m_disabledForModal;

    DECLARE_MESSAGE_MAP()
};
