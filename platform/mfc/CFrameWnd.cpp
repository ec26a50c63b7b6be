/*
 * Runs a frame window: it makes a view inside itself, lays control bars out around it, routes
 * commands and shows prompts in the message bar. LoadFrame leads through Create to OnCreate, which
 * makes the view before the first layout; InitialUpdateFrame later picks the active view, fills it
 * and shows the frame. The active view gets commands first and takes the focus the frame receives.
 * Prompts pass through WM_SETMESSAGESTRING, where m_nIDTracking is the prompt wanted and
 * m_nIDLastMessage the one shown. Docking, floating, saved bar state and teardown all work on
 * m_listControlBars. A frame must be allocated with new, since PostNcDestroy deletes it.
 */
#include "platform/mfc/CFrameWnd.h"

#include "platform/mfc/AfxState.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/tooltips.h"
#include "platform/win/keyboard.h"

#include <algorithm>
#include <set>
#include <vector>

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

namespace vesk::afx {
LPCTSTR DeferRegisterClass(LPCTSTR name);
}

// Create tests the left member for CW_USEDEFAULT and then ignores the right and bottom, so the
// zeros here are no real extents.
const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_CLOSE()
    ON_WM_QUERYENDSESSION()
    ON_WM_ENDSESSION()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_ACTIVATE()
    ON_WM_ERASEBKGND()
    ON_WM_MENUSELECT()
    ON_WM_INITMENUPOPUP()
    ON_WM_ENTERIDLE()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_STATUS_BAR, OnBarCheck)
    ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
    ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

// Turns the rectangle into position and size for CreateEx. The context travels as the creation
// parameter and comes back in OnCreate.
BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCTSTR, DWORD dwExStyle, CCreateContext* pContext)
{
    // Kept apart from the window text, because UpdateFrameTitleForDocument builds the caption anew
    // from it each time.
    m_strTitle = lpszWindowName ? lpszWindowName : u"";
    int x = rect.left, y = rect.top, cx, cy;
    // With the default position a width cannot be computed: 0 minus CW_USEDEFAULT would overflow
    // an int. The size is therefore left to the system too.
    if (rect.left == CW_USEDEFAULT) {
        cx = cy = CW_USEDEFAULT;
    } else {
        cx = rect.right - rect.left;
        cy = rect.bottom - rect.top;
    }
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy, AfxHwndOf(pParentWnd),
                    nullptr, pContext);
}

// Creates the frame from one resource ID that names its title string, its accelerator table and
// its help context. Returns FALSE only when the window cannot be made; a missing string or table
// is tolerated.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    // MapHelpContext falls back on this ID when no window under the mouse gives a context of its
    // own.
    m_nIDHelp = nIDResource;
    CString full;
    // The title is the first part of the string. If the string does not load, m_strTitle keeps
    // what it had.
    if (full.LoadString(nIDResource)) AfxExtractSubString(m_strTitle, full, 0);
    // A copy, because Create assigns its title argument to m_strTitle; passing m_strTitle itself
    // would hand it its own buffer.
    const CString title = m_strTitle;
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, pParentWnd, nullptr, 0, pContext)) return FALSE;
    // A frame without a table of that name simply has no accelerators.
    LoadAccelTable(MAKEINTRESOURCE(nIDResource));
    // With a context, the caller is expected to go on to InitialUpdateFrame, which sends this same
    // message. Without one, the views get their first update here.
    if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    return TRUE;
}

// A frame takes one table for its lifetime: a second call returns FALSE and leaves the first table
// in use.
BOOL CFrameWnd::LoadAccelTable(LPCTSTR lpszResourceName)
{
    if (m_hAccelTable) return FALSE;
    m_hAccelTable = ::LoadAccelerators(AfxGetResourceHandle(), lpszResourceName);
    return m_hAccelTable != nullptr;
}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }

// Fills in the class when the caller named none, and lets a frame that shows its document in the
// caption put the document name first.
BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    if (!cs.lpszClass) cs.lpszClass = vesk::afx::DeferRegisterClass(_afxWndFrameOrView);
    if (cs.style & FWS_ADDTOTITLE) cs.style |= FWS_PREFIXTITLE;
    return TRUE;
}

// Last call for the window: the object goes with it, so nobody may use or delete the frame after
// its window is destroyed.
void CFrameWnd::PostNcDestroy() { delete this; }

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    return OnCreateHelper(lpcs, static_cast<CCreateContext*>(lpcs->lpCreateParams));
}

// Returning -1 from here makes the system destroy the window and the creation fail. The client
// comes before RecalcLayout, so that the first layout already has a pane to size.
int CFrameWnd::OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    if (!OnCreateClient(lpcs, pContext)) return -1;
    // Posted, not sent, so that it arrives after creation is over, when a status bar added by a
    // derived frame's own OnCreate can exist.
    PostMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    RecalcLayout();
    return 0;
}

// A missing context or view class is no error: the frame is simply created with an empty client
// area.
BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass) {
        if (!CreateView(pContext, AFX_IDW_PANE_FIRST)) return FALSE;
    }
    return TRUE;
}

// Makes the view by its runtime class and creates its window with an empty rectangle; RecalcLayout
// gives it its size. Returns null if any step fails.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    if (!pContext || !pContext->m_pNewViewClass) return nullptr;
    CObject* obj = pContext->m_pNewViewClass->CreateObject();
    if (!obj) return nullptr;
    // Nothing has a window yet at this point, so an object of the wrong kind can be deleted
    // directly.
    if (!obj->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete obj;
        return nullptr;
    }
    auto* pView = static_cast<CWnd*>(obj);
    // A view that fails to create has already deleted itself (PostNcDestroy).
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) return nullptr;
    // The view brings its own sunken edge; the frame gives up its edge so that two are not drawn.
    // SWP_FRAMECHANGED makes the new style take effect.
    if (pView->GetExStyle() & WS_EX_CLIENTEDGE) ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
    return pView;
}

// Dock bars go first, while the frame still has its window: floating ones sit in frames of their
// own, which are not destroyed as children of this one.
void CFrameWnd::OnDestroy()
{
    DestroyDockBars();
    if (m_cModalStack) {
        // However deep the nesting, one EndModalState must now enable the windows again: a depth
        // of 3 is set to 1, and the call takes it to 0.
        m_cModalStack = 1;
        EndModalState();
    }
    CWnd::OnDestroy();
}

// Closes in stages: ask the user, shut down the application's documents if this is the main
// window, then close the document if this was its last frame, or else just this window. Each stage
// can return before DestroyWindow.
void CFrameWnd::OnClose()
{
    CDocument* pDocument = GetActiveDocument();
    if (pDocument && !pDocument->CanCloseFrame(this)) return;  // the user kept it
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        // Without an active document nobody has been asked yet, so the question covers all
        // documents and can still cancel the close.
        if (!pDocument && !pApp->SaveAllModified()) return;
        pApp->HideApplication();
        pApp->CloseAllDocuments(FALSE);
        // Closing the documents may have taken the main window with them.
        if (!pApp->m_pMainWnd) {
            ::PostQuitMessage(0);
            return;
        }
        // Read again, because CloseAllDocuments may have deleted the document the old pointer
        // named.
        pDocument = GetActiveDocument();
    }
    // Looks for a view of the same document in another frame. With two frames on one document, the
    // first to close finds the other, calls PreCloseFrame and destroys only itself; the second
    // finds none and closes the document.
    if (pDocument && pDocument->m_bAutoDelete) {
        bool otherFrame = false;
        for (POSITION pos = pDocument->GetFirstViewPosition(); pos;) {
            CView* pView = pDocument->GetNextView(pos);
            if (pView->GetParentFrame() != this) {
                otherFrame = true;
                break;
            }
        }
        if (!otherFrame) {
            // The last frame of the document: closing the document closes it.
            pDocument->OnCloseDocument();
            // Closing the document takes this frame along, so nothing of the frame may be touched
            // after it.
            return;
        }
        pDocument->PreCloseFrame(this);
    }
    DestroyWindow();
}

// The main frame answers for all documents; other frames agree at once, so that the user is not
// asked again for each window.
BOOL CFrameWnd::OnQueryEndSession()
{
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) return pApp->SaveAllModified();
    return TRUE;
}

void CFrameWnd::OnEndSession(BOOL bEnding)
{
    // The system also sends this when the session stays after all; then nothing may be closed.
    if (!bEnding) return;
    CWinApp* pApp = AfxGetApp();
    if (pApp && pApp->m_pMainWnd == this) {
        pApp->CloseAllDocuments(TRUE);
        // The process may be ended once this message returns, without the message loop finishing,
        // so the application's exit work is done here.
        pApp->ExitInstance();
    }
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized window has no useful client area; laying out then would shrink the view and the
    // bars to nothing.
    if (nType != SIZE_MINIMIZED) RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    // The frame takes no typing itself, so it passes the focus on to its view if that still has a
    // window.
    if (m_pViewActive && m_pViewActive->m_hWnd) m_pViewActive->SetFocus();
    else CWnd::OnSetFocus(pOldWnd);
}

// Tells the active view that the frame was activated or deactivated. If this frame has no view of
// its own active, the view of its active inner frame is told instead.
void CFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CWnd::OnActivate(nState, pWndOther, bMinimized);
    CView* pActiveView = GetActiveView();
    if (!pActiveView) {
        CFrameWnd* f = GetActiveFrame();
        if (f) pActiveView = f->GetActiveView();
    }
    if (pActiveView) {
        // The same view is passed as new and old, which marks a return to it and not a change of
        // view.
        if (nState != WA_INACTIVE && !bMinimized) pActiveView->OnActivateView(TRUE, pActiveView, pActiveView);
        pActiveView->OnActivateFrame(nState, this);
    }
}

BOOL CFrameWnd::OnEraseBkgnd(CDC* pDC)
{
    // Reporting the background as erased avoids the flicker of filling an area the view covers
    // right after.
    if (m_pViewActive) return TRUE;  // the view paints all of it
    return CWnd::OnEraseBkgnd(pDC);
}

// Picks the prompt for the highlighted menu item. The ID is recorded first, so the idle handlers
// can still catch up if the text is not shown here.
void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu)
{
    constexpr UINT kPopup = 0x0010, kSeparator = 0x0800;
    if (nFlags == 0xFFFF && hSysMenu == nullptr) {
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;  // the menu closed
    } else if (nFlags & (kPopup | kSeparator)) {
        // Popups and separators have no command; ID 0 makes OnSetMessageString show an empty text.
        m_nIDTracking = 0;
    } else if (nItemID >= AFX_IDM_FIRST_MDICHILD) {
        // IDs from here on belong to the list of open windows, which has no prompt strings.
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    } else {
        m_nIDTracking = nItemID;
    }
    if (m_nIDTracking != m_nIDLastMessage) SetMessageText(m_nIDTracking);
}

void CFrameWnd::OnEnterIdle(UINT nWhy, CWnd* pWho)
{
    CWnd::OnEnterIdle(nWhy, pWho);
    // An open menu runs its own message loop, in which the normal idle update does not come round,
    // so a pending prompt is shown from here.
    if (nWhy == MSGF_MENU && m_nIDTracking != m_nIDLastMessage) SetMessageText(m_nIDTracking);
}

// --- Views and documents ---------------------------------------------------------

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* pViewOld = m_pViewActive;
    if (pViewNew == pViewOld) return;
    // Cleared before the old view is told, so that a nested SetActiveView made from its handler
    // can be detected below.
    m_pViewActive = nullptr;
    if (pViewOld) pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    // A deactivation that activated something else vetoes this change.
    if (m_pViewActive) return;
    m_pViewActive = pViewNew;
    // bNotify holds back only this call; the old view has been told of its deactivation either
    // way. InitialUpdateFrame uses that to activate a view before it is ready.
    if (pViewNew && bNotify) pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument()
{
    CView* pView = GetActiveView();
    return pView ? pView->GetDocument() : nullptr;
}

// Offers a command to the active view, then to the frame itself, then to the application; the
// first to handle it ends the search.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    auto& st = vesk::afx::State();
    // Saved and put back, because a handler may route a command through another frame before this
    // call returns.
    CFrameWnd* savedFrame = st.pRoutingFrame;
    st.pRoutingFrame = this;
    BOOL handled = FALSE;
    CView* pView = GetActiveView();
    if (pView && pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) handled = TRUE;
    else if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) handled = TRUE;
    else if (CWinApp* pApp = AfxGetApp(); pApp && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) handled = TRUE;
    st.pRoutingFrame = savedFrame;
    return handled;
}

// The frame's accelerators see key messages before the base class does. A key that matches becomes
// a command and is not dispatched as typing.
BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL accel = GetDefaultAccelerator();
        if (accel && ::TranslateAccelerator(m_hWnd, accel, pMsg)) return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// Finishes a new frame once its document is ready: chooses a view, fills it, shows the window,
// then counts and titles it. A null document skips only the counting.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    CView* pView = nullptr;
    // An active view already chosen is kept, and pView stays null, so the activation calls below
    // are skipped for it.
    if (!GetActiveView()) {
        CWnd* pWnd = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CView))) {
            pView = static_cast<CView*>(pWnd);
            // No notice yet: the view has not had its initial update. It is told it is active at
            // the end, when the frame is on screen.
            SetActiveView(pView, FALSE);
        }
    }
    if (bMakeVisible) {
        // Sent before the frame is shown, so that the views paint with their content in place the
        // first time.
        SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
        if (pView) pView->OnActivateFrame(WA_INACTIVE, this);
        // With -1, ActivateFrame picks the show command from the window's present state.
        int nCmdShow = -1;
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->m_pMainWnd == this) {
            nCmdShow = pApp->m_nCmdShow;
            pApp->m_nCmdShow = -1;  // shown once as the start asked
        }
        ActivateFrame(nCmdShow);
        if (pView) pView->OnActivateView(TRUE, pView, pView);
    }
    // Counted before the title is built, since the title may carry the window number.
    if (pDoc) pDoc->UpdateFrameCounts();
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // A hidden frame becomes SW_SHOWNORMAL and a minimized one SW_RESTORE. One already open keeps
    // -1: ShowWindow is skipped and a maximized frame stays so, but the frame is still raised
    // below.
    if (nCmdShow == -1) {
        if (!IsWindowVisible()) nCmdShow = SW_SHOWNORMAL;
        else if (IsIconic()) nCmdShow = SW_RESTORE;
    }
    if (nCmdShow != -1) ShowWindow(nCmdShow);
    if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE && nCmdShow != SW_SHOWNA &&
        nCmdShow != SW_SHOWNOACTIVATE) {
        if (!(GetStyle() & WS_CHILD)) {
            // If a dialog owned by this frame is open, the dialog is raised; raising the frame
            // alone could leave the user in front of a disabled window.
            CWnd* pLast = GetLastActivePopup();
            if (pLast && pLast->IsWindowVisible()) pLast->BringWindowToTop();
        } else {
            BringWindowToTop();
        }
    }
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // A frame without this style keeps whatever caption it was given.
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    CDocument* pDocument = GetActiveDocument();
    if (bAddToTitle && pDocument) UpdateFrameTitleForDocument(pDocument->GetTitle());
    else UpdateFrameTitleForDocument(nullptr);
}

// Builds the caption from title, document and window number. For title "App", document "Doc" and
// m_nWindow 2 it is "Doc:2 - App" with FWS_PREFIXTITLE and "App - Doc:2" without. A null name
// gives just "App".
void CFrameWnd::UpdateFrameTitleForDocument(LPCTSTR lpszDocName)
{
    CString text;
    CString number;
    // A window number of zero or less is left out of the caption.
    if (m_nWindow > 0) number.Format(u":%d", m_nWindow);
    if (GetStyle() & FWS_PREFIXTITLE) {
        if (lpszDocName) {
            text += lpszDocName;
            text += number;
            text += u" - ";
        }
        text += m_strTitle;
    } else {
        text += m_strTitle;
        if (lpszDocName) {
            text += u" - ";
            text += lpszDocName;
            text += number;
        }
    }
    // Set only when it changed: setting repaints the caption.
    CString current;
    GetWindowText(current);
    if (current != text) SetWindowText(text);
}

// --- Layout ---------------------------------------------------------------------

void CFrameWnd::RecalcLayout(BOOL)
{
    // Sizing the window below sends WM_SIZE, whose handler calls back here; the flag stops that
    // from recursing.
    if (m_bInRecalcLayout) return;
    m_bInRecalcLayout = TRUE;
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    if (GetStyle() & FWS_SNAPTOBARS) {
        // A frame that fits its bars (a floating frame): ask their size,
        // lay them out in it and size the window around them.
        CRect rect(0, 0, 32767, 32767);
        // The query moves nothing: it starts from a very large area and shrinks rect to what the
        // bars need. The second call then places them for real inside that size.
        RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposQuery, &rect, &rect, FALSE);
        RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder, &rect, TRUE);
        // Grows the client size by caption and borders, since SetWindowPos takes the size of the
        // whole window.
        CalcWindowRect(&rect);
        SetWindowPos(nullptr, 0, 0, rect.Width(), rect.Height(), SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOZORDER);
    } else {
        // The bars take their edges and the first pane gets what is left, less m_rectBorder.
        RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, reposExtra, &m_rectBorder);
    }
    m_bInRecalcLayout = FALSE;
}

// --- Message bar ------------------------------------------------------------------

CWnd* CFrameWnd::GetMessageBar() { return GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE); }

void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const
{
    // The prompt is the part of the string before its first newline (the
    // rest is the tooltip).
    if (rMessage.LoadString(nID)) {
        const int n = rMessage.Find(u'\n');
        if (n >= 0) rMessage = rMessage.Left(n);
    } else {
        rMessage.Empty();
    }
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) { SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText)); }
void CFrameWnd::SetMessageText(UINT nID) { SendMessage(WM_SETMESSAGESTRING, nID); }

// Shows a prompt given as text or as a string ID; text wins if both are given. Returns the ID
// shown before, so a sender can restore it.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    const UINT nIDLast = m_nIDLastMessage;
    if (CWnd* pMessageBar = GetMessageBar()) {
        CString message;
        LPCTSTR text = u"";
        if (lParam) text = reinterpret_cast<LPCTSTR>(lParam);
        else if (wParam) {
            GetMessageString(static_cast<UINT>(wParam), message);
            text = message;
        }
        pMessageBar->SetWindowText(text);
        // The message bar may belong to another frame. That frame's record is kept in step, or its
        // next idle pass would compare against a prompt no longer shown.
        if (CFrameWnd* owner = pMessageBar->GetParentFrame(); owner && owner != this) {
            owner->m_nIDLastMessage = static_cast<UINT>(wParam);
            owner->m_nIDTracking = static_cast<UINT>(wParam);
        }
    }
    // Both are set alike, so the idle handlers see nothing pending. That also keeps a literal
    // text, sent with ID 0, on display until another prompt is wanted.
    m_nIDLastMessage = static_cast<UINT>(wParam);
    m_nIDTracking = static_cast<UINT>(wParam);
    return nIDLast;
}

// An ID of 0 means no particular prompt and brings back the idle message.
LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam)
{
    if (wParam) return SendMessage(WM_SETMESSAGESTRING, wParam, lParam);
    return SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    // Floating frames are not descendants of this frame: their bars get
    // their idle update from here.
    std::vector<HWND> floating;
    // Window handles are gathered first, because the updates sent below may change the list of
    // bars.
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (pBar->IsDockBar() && static_cast<CDockBar*>(pBar)->m_bFloating && pBar->m_hWnd)
            floating.push_back(::GetParent(pBar->m_hWnd));
    }
    for (HWND h : floating) {
        CWnd* pFrame = CWnd::FromHandlePermanent(h);
        // Hidden floating frames are skipped; their bars have nothing on screen to update.
        if (!pFrame || pFrame == this || !::IsWindowVisible(h)) continue;
        pFrame->SendMessage(WM_IDLEUPDATECMDUI, wParam, 0);
        // Checked again, because handling the first message may have destroyed the frame.
        if (::IsWindow(h)) pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, wParam, 0, TRUE, TRUE);
    }
    if (m_nIdleFlags & idleTitle) OnUpdateFrameTitle(TRUE);
    // Carries out the layout that DelayRecalcLayout put off, so several bar changes cost one
    // layout.
    if (m_nIdleFlags & idleLayout) {
        RecalcLayout(m_nIdleFlags & idleNotify);
        UpdateWindow();
    }
    if (m_nIDTracking != m_nIDLastMessage) SetMessageText(m_nIDTracking);
    m_nIdleFlags = 0;
    return 0;
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI)
{
    // The bar list comes first because it also knows floating bars, which are not descendants of
    // this frame. If neither search finds the bar, another handler may answer for the item.
    CWnd* bar = GetControlBar(pCmdUI->m_nID);
    if (!bar) bar = GetDescendantWindow(static_cast<int>(pCmdUI->m_nID), TRUE);
    if (!bar) {
        pCmdUI->ContinueRouting();
        return;
    }
    pCmdUI->SetCheck(bar->IsWindowVisible() ? 1 : 0);
}

// --- Modal state -----------------------------------------------------------------

namespace {
// Walks up from child until it meets parent: a child window goes to its parent, any other to its
// owner. A dialog owned by a frame, or owned by another dialog of it, therefore counts as below
// the frame.
bool IsDescendant(HWND parent, HWND child)
{
    for (HWND h = child; h;) {
        if (h == parent) return true;
        h = (::GetWindowLong(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : ::GetWindow(h, GW_OWNER);
    }
    return false;
}

BOOL CollectWindow(HWND hwnd, LPARAM lParam)
{
    // Returning TRUE keeps the enumeration going, so the vector receives all top-level windows of
    // the thread.
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hwnd);
    return TRUE;
}
} // namespace

void CFrameWnd::BeginModalState()
{
    // Nested calls only raise the count; the windows are disabled by the first one alone.
    if (m_cModalStack++ != 0) return;
    CWnd* top = GetTopLevelParent();
    std::vector<HWND> windows;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    m_disabledForModal.clear();
    // Every enabled window of ours under this frame's top-level window, the
    // frame included, unless it asks to stay enabled (WM_DISABLEMODAL).
    for (HWND h : windows) {
        // Only windows enabled now are recorded, so EndModalState does not enable one that was
        // disabled for another reason.
        if (::IsWindowEnabled(h) && CWnd::FromHandlePermanent(h) && IsDescendant(top->m_hWnd, h) &&
            ::SendMessage(h, WM_DISABLEMODAL, 0, 0) == 0) {
            ::EnableWindow(h, FALSE);
            m_disabledForModal.push_back(h);
        }
    }
}

void CFrameWnd::EndModalState()
{
    // Only the call that brings the count to 0 enables the windows again; from 2 to 1 nothing
    // happens, and a call without a matching begin is ignored.
    if (m_cModalStack == 0 || --m_cModalStack != 0) return;
    for (HWND h : m_disabledForModal)
        if (::IsWindow(h)) ::EnableWindow(h, TRUE);
    m_disabledForModal.clear();
}

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    if (bSysMenu) return;  // the system menu keeps its own states
    // States are refreshed just before the popup appears; m_bAutoMenuEnable decides how items
    // without a handler are treated.
    vesk::afx::UpdateMenuCmdUI(pPopupMenu, this, m_bAutoMenuEnable);
}

// --- Control bars ----------------------------------------------------------------

namespace {
// The dock bars EnableDocking makes, in the order they take their edges:
// top and bottom span the frame, left and right fill the height between.
struct DockBarSlot {
    UINT id;
    DWORD style;
};
// The order also settles overlaps: for a rectangle touching the top and left bars, CanDock answers
// top.
constexpr DockBarSlot kDockBars[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_TOP},
                                     {AFX_IDW_DOCKBAR_BOTTOM, CBRS_BOTTOM},
                                     {AFX_IDW_DOCKBAR_LEFT, CBRS_LEFT},
                                     {AFX_IDW_DOCKBAR_RIGHT, CBRS_RIGHT}};
} // namespace

void CFrameWnd::AddControlBar(CControlBar* pBar)
{
    // Null and a bar already listed are ignored, so a bar stands in the list once and is removed
    // by one call.
    if (pBar && !HasControlBar(pBar)) m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar)
{
    if (POSITION pos = m_listControlBars.Find(pBar)) m_listControlBars.RemoveAt(pos);
}

// Compares the pointer without following it, so it may be asked about a bar that has since been
// deleted. DestroyDockBars and SetDockState rely on that.
bool CFrameWnd::HasControlBar(const CControlBar* pBar) const
{
    return pBar && m_listControlBars.Find(const_cast<CControlBar*>(pBar)) != nullptr;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID)
{
    // In saved dock states 0 stands for no bar, so it must not match a bar whose control ID
    // happens to be 0.
    if (nID == 0) return nullptr;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (pBar->m_hWnd && static_cast<UINT>(pBar->GetDlgCtrlID()) == nID) return pBar;
    }
    return nullptr;
}

// Makes a dock bar for each edge asked for. It may be called again: edges that have one are
// skipped, so top first and then any edge adds only the other three.
void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
    for (const DockBarSlot& slot : kDockBars) {
        if (!(slot.style & dwDockStyle & CBRS_ALIGN_ANY) || GetControlBar(slot.id)) continue;
        auto* pDock = new CDockBar;
        // Once created, the dock bar deletes itself with its window; until then it belongs to this
        // method, which deletes it if Create fails.
        pDock->m_bAutoDelete = TRUE;
        if (!pDock->Create(this, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE | slot.style, slot.id)) {
            delete pDock;
            AfxThrowResourceException();
        }
    }
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    CControlBar* pDock = nDockBarID ? GetControlBar(nDockBarID) : nullptr;
    // An ID that is 0, unknown or not a dock bar's becomes null, and the other overload then picks
    // an edge itself.
    DockControlBar(pBar, pDock && pDock->IsDockBar() ? static_cast<CDockBar*>(pDock) : nullptr, lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect)
{
    if (!pBar || !pBar->m_hWnd) return;
    if (!pDockBar) {
        // The dock bar of the edge the bar is aligned to, else the first
        // edge it may dock at.
        for (const DockBarSlot& slot : kDockBars) {
            if ((slot.style & CBRS_ALIGN_ANY) == (pBar->m_dwStyle & CBRS_ALIGN_ANY)) {
                CControlBar* p = GetControlBar(slot.id);
                if (p && p->IsDockBar()) pDockBar = static_cast<CDockBar*>(p);
                break;
            }
        }
        for (const DockBarSlot& slot : kDockBars) {
            // The aligned edge was found, so the edges merely allowed are not tried.
            if (pDockBar) break;
            if (!(slot.style & pBar->m_dwDockStyle & CBRS_ALIGN_ANY)) continue;
            CControlBar* p = GetControlBar(slot.id);
            if (p && p->IsDockBar()) pDockBar = static_cast<CDockBar*>(p);
        }
    }
    if (!pDockBar) return;  // no dock bar here (EnableDocking was not called)
    pDockBar->DockControlBar(pBar, lpRect);
}

// Returns a frame with its window made, or throws; callers need no null check.
CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD dwStyle)
{
    CRuntimeClass* cls = m_pFloatingFrameClass ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
    CObject* obj = cls->CreateObject();
    if (!obj || !obj->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
        delete obj;
        AfxThrowResourceException();
    }
    auto* pFrame = static_cast<CMiniDockFrameWnd*>(obj);
    if (!pFrame->Create(this, dwStyle)) {
        // A frame whose window was made deletes itself when it goes.
        if (pFrame->m_hWnd) pFrame->DestroyWindow();
        else delete pFrame;
        AfxThrowResourceException();
    }
    return pFrame;
}

// Puts the bar into a floating frame at the given screen point, reusing the frame it floats in if
// it is alone there.
void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (!pBar || !pBar->m_hWnd) return;
    if (CDockBar* pDockBar = pBar->m_pDockBar) {
        // Alone in a floating frame of the right shape already: move that.
        if (pDockBar->m_bFloating && pDockBar->GetDockedCount() == 1 &&
            (dwStyle & pDockBar->m_dwStyle & CBRS_ALIGN_ANY)) {
            CFrameWnd* pFrame = pDockBar->GetParentFrame();
            pFrame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            pFrame->RecalcLayout(TRUE);
            pFrame->UpdateWindow();
            return;
        }
    }
    if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
        dwStyle |= CBRS_SIZE_DYNAMIC;
        // A bar with dynamic size changes shape by wrapping its rows, so a vertical request is
        // turned into a horizontal frame.
        if (dwStyle & CBRS_ORIENT_VERT) dwStyle = (dwStyle & ~CBRS_ALIGN_ANY) | CBRS_ALIGN_TOP;
    }
    CMiniDockFrameWnd* pFrame = CreateFloatingFrame(dwStyle);
    pFrame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pFrame->m_wndDockBar.DockControlBar(pBar);
    pFrame->RecalcLayout(TRUE);
    // A hidden bar keeps its new frame hidden too; an empty-looking frame would appear otherwise.
    if (pBar->GetStyle() & WS_VISIBLE) {
        pFrame->ShowWindow(SW_SHOWNA);
        pFrame->UpdateWindow();
    }
    // This frame closes the gap the bar left at its old place.
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    if (!pBar || !pBar->m_hWnd) return;
    // A floating bar is laid out by its floating frame, not by this one.
    CFrameWnd* pFrame = pBar->GetDockingFrame();
    if (!pFrame) pFrame = this;
    if (bDelay) {
        pBar->DelayShow(bShow);
        pFrame->DelayRecalcLayout();
    } else {
        pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                           SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
                               (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        pBar->DelayShow(bShow);
        // Hiding a floating bar needs no layout here; the part below lays its frame out if other
        // bars remain visible.
        if (bShow || !pBar->IsFloating()) pFrame->RecalcLayout(FALSE);
    }
    if (pBar->IsFloating() && pBar->m_pDockBar) {
        // A floating frame shows while any of its bars does.
        if (pBar->m_pDockBar->GetDockedVisibleCount() > 0) {
            pFrame->RecalcLayout(FALSE);
            pFrame->ShowWindow(SW_SHOWNA);
        } else {
            pFrame->ShowWindow(SW_HIDE);
        }
    }
}

// Finds the first visible dock bar that rect overlaps among the allowed edges and returns its
// alignment, or 0. ppDockBar is written only on a hit.
DWORD CFrameWnd::CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar)
{
    for (const DockBarSlot& slot : kDockBars) {
        if (!(slot.style & dwDockStyle & CBRS_ALIGN_ANY)) continue;
        CControlBar* p = GetControlBar(slot.id);
        if (!p || !p->IsDockBar() || !p->IsWindowVisible()) continue;
        CRect bar;
        p->GetWindowRect(&bar);
        // An empty dock bar is a line along its edge: still a target.
        if (bar.Width() == 0) bar.right++;
        // A bar from y 50 to 50 becomes 50 to 51; the intersection with an empty rectangle would
        // be empty and never hit.
        if (bar.Height() == 0) bar.bottom++;
        CRect overlap;
        if (overlap.IntersectRect(&bar, &rect)) {
            if (ppDockBar) *ppDockBar = static_cast<CDockBar*>(p);
            return slot.style & CBRS_ALIGN_ANY;
        }
    }
    return 0;
}

void CFrameWnd::DestroyDockBars()
{
    // Copied first, since destroying a bar takes it off the list that would be walked.
    std::vector<CControlBar*> dockBars;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (pBar->IsDockBar()) dockBars.push_back(pBar);
    }
    for (CControlBar* pBar : dockBars) {
        if (!HasControlBar(pBar) || !pBar->m_hWnd) continue;  // gone with an earlier one
        if (static_cast<CDockBar*>(pBar)->m_bFloating) {
            // For a floating dock bar the whole frame around it must go, not just the bar inside.
            if (CFrameWnd* pFrame = pBar->GetParentFrame(); pFrame && pFrame != this) pFrame->DestroyWindow();
        } else {
            pBar->DestroyWindow();
        }
    }
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar* pBar = GetControlBar(nID);
    // FALSE lets the command go on to other handlers, as this frame has no such bar.
    if (!pBar) return FALSE;
    // Tests the bar's own style and not IsWindowVisible, which would also say no when only a
    // parent is hidden.
    ShowControlBar(pBar, !(pBar->GetStyle() & WS_VISIBLE), FALSE);
    return TRUE;
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI* pCmdUI)
{
    int vk;
    switch (pCmdUI->m_nID) {
    case ID_INDICATOR_CAPS: vk = VK_CAPITAL; break;
    case ID_INDICATOR_NUM: vk = VK_NUMLOCK; break;
    case ID_INDICATOR_SCRL: vk = VK_SCROLL; break;
    default:
        pCmdUI->ContinueRouting();
        return;
    }
    // The indicator shows while the lock is on.
    pCmdUI->Enable(::GetKeyState(vk) & 1);
}

// Supplies the tooltip for a command's button or control. FALSE passes the request on; TRUE means
// the text is in the structure.
BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
    UINT_PTR nID = pNMHDR->idFrom;
    // With this flag idFrom holds a window handle, and the command is that control's ID.
    if (info->uFlags & TTF_IDISHWND) nID = static_cast<UINT_PTR>(::GetDlgCtrlID(reinterpret_cast<HWND>(nID)));
    CString tip;
    if (nID != 0) {
        // The tip is what follows the prompt in the command's string; a
        // command without a string has no tip from here.
        CString full;
        if (!full.LoadString(static_cast<UINT>(nID))) return FALSE;
        // For the string "Opens a file\nOpen" the tip is "Open", the part after the newline.
        AfxExtractSubString(tip, full, 1, u'\n');
    }
    // Cut to leave room for the terminating zero. The text is copied into the structure because
    // tip is gone once this returns.
    const int n = std::min<int>(tip.GetLength(), static_cast<int>(std::size(info->szText)) - 1);
    std::copy_n(static_cast<LPCTSTR>(tip), n, info->szText);
    info->szText[n] = 0;
    info->lpszText = info->szText;
    if (pResult) *pResult = 0;
    return TRUE;
}

// Writes one record for each bar that has a window, in list order, together with the screen size
// the positions belong to.
void CFrameWnd::GetDockState(CDockState& state) const
{
    state.Clear();
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
        auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
        if (!pBar->m_hWnd) continue;
        auto info = std::make_unique<CControlBarInfo>();
        pBar->GetBarInfo(info.get());
        state.m_arrBarInfo.push_back(std::move(info));
    }
    state.m_sizeScreen = CDockState::GetScreenSize();
}

// Restores bars in passes: first every record finds its bar, then bars are placed, then floating
// frames are shown. SetBarInfo can thus rely on all dock bars being there. The state is const, but
// its records are reached through pointers and are changed here.
void CFrameWnd::SetDockState(const CDockState& state)
{
    // A bar named by two dock bars stays with the first.
    std::set<UINT> placed;
    for (auto& info : state.m_arrBarInfo) {
        for (size_t i = 0; i < info->m_arrBarID.size(); ++i) {
            UINT& id = info->m_arrBarID[i];
            // If ID 7 is listed by the top bar and again by the left, the second insert fails and
            // that entry becomes 0. Entries already 0 may repeat.
            if (id != 0 && !placed.insert(id).second) id = 0;
        }
    }
    // First the floating frames, each with its dock bar, and which bar each
    // record stands for.
    for (auto& info : state.m_arrBarInfo) {
        info->m_pBar = nullptr;
        if (info->m_bFloating) {
            CMiniDockFrameWnd* pFrame = CreateFloatingFrame(info->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
            // The saved point is that of the client area, so the rectangle is grown to find the
            // window's corner. Its size of 10 by 10 is not used, as SWP_NOSIZE is set.
            CRect rect(info->m_pointPos, CSize(10, 10));
            pFrame->CalcWindowRect(&rect);
            pFrame->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            info->m_pBar = &pFrame->m_wndDockBar;
        } else {
            info->m_pBar = GetControlBar(info->m_nBarID);
            if (!info->m_pBar) continue;  // a bar this frame no longer has
        }
        info->m_pBar->m_nMRUWidth = info->m_nMRUWidth;
    }
    // Then every bar to its dock bar, row and place, shown or hidden.
    for (auto& info : state.m_arrBarInfo)
        if (info->m_pBar && HasControlBar(info->m_pBar)) info->m_pBar->SetBarInfo(info.get(), this);
    // Last the floating frames that hold a visible bar appear; empty ones go.
    for (auto& info : state.m_arrBarInfo) {
        // Checked against the list again, since placing the bars may have removed a floating dock
        // bar recorded earlier.
        if (!info->m_bFloating || !info->m_pBar || !HasControlBar(info->m_pBar)) continue;
        auto* pDock = static_cast<CDockBar*>(info->m_pBar);
        CFrameWnd* pFrame = pDock->GetParentFrame();
        if (!pFrame) continue;
        if (pDock->GetDockedCount() == 0) {
            pFrame->DestroyWindow();
        } else if (pDock->GetDockedVisibleCount() > 0) {
            pFrame->RecalcLayout();
            // A frame whose bars are all hidden is kept but not shown, so ShowControlBar can bring
            // it back.
            pFrame->ShowWindow(SW_SHOWNA);
        }
    }
    DelayRecalcLayout(FALSE);
}

void CFrameWnd::SaveBarState(LPCTSTR lpszProfileName) const
{
    CDockState state;
    GetDockState(state);
    state.SaveState(lpszProfileName);
}

// Call it after the bars are created and EnableDocking has run: saved records are matched by
// control ID to bars already in the list.
void CFrameWnd::LoadBarState(LPCTSTR lpszProfileName)
{
    CDockState state;
    state.LoadState(lpszProfileName);
    SetDockState(state);
}

// --- Context help ------------------------------------------------------------

BOOL CFrameWnd::CanEnterHelpMode() { return m_bHelpMode != HELP_ACTIVE; }

void CFrameWnd::ExitHelpMode()
{
    if (m_bHelpMode == HELP_INACTIVE) return;
    // Posted, so that ProcessHelpMsg meets it in the queue and ends the mode from its own loop.
    PostMessage(WM_EXITHELPMODE);
}

// Asks the window under the point, then each parent up to but not including this frame, and takes
// the first context that is not 0. Otherwise the frame's own resource gives the context, or -1 if
// it has none.
DWORD CFrameWnd::MapHelpContext(HWND hWnd, CPoint ptScreen)
{
    for (HWND h = hWnd; h && h != m_hWnd && ::IsWindow(h); h = ::GetParent(h)) {
        // A fresh copy for each window, because ScreenToClient overwrites the point.
        CPoint pt = ptScreen;
        ::ScreenToClient(h, &pt);
        const LRESULT context = ::SendMessage(h, WM_HELPHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        if (context) return static_cast<DWORD>(context);
    }
    return m_nIDHelp ? HID_BASE_RESOURCE + m_nIDHelp : static_cast<DWORD>(-1);
}

// Handles one message that was peeked but is still queued, so each path removes it. TRUE keeps
// help mode going; FALSE ends it, with *pContext 0 for a cancel or the context of the window
// clicked.
BOOL CFrameWnd::ProcessHelpMsg(MSG& msg, DWORD* pContext)
{
    if (pContext) *pContext = 0;
    if (msg.message == WM_EXITHELPMODE || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)) {
        ::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
        return FALSE;
    }
    // Decided before the PeekMessage below, which fills msg again.
    const bool click = msg.message == WM_LBUTTONDOWN || msg.message == WM_NCLBUTTONDOWN;
    ::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
    if (click) {
        CPoint pt;
        if (msg.message == WM_LBUTTONDOWN) {
            // The casts to short keep the sign: on a screen left of the primary one, 0xFFF6 must
            // read as -10 and not 65526.
            pt = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            ::ClientToScreen(msg.hwnd, &pt);
        } else {
            // Messages outside the client area already carry screen coordinates, so no conversion
            // is done.
            pt = CPoint(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
        }
        HWND under = ::WindowFromPoint(pt);
        if (under && (under == m_hWnd || ::IsChild(m_hWnd, under))) {
            if (pContext) *pContext = MapHelpContext(under, pt);
            return FALSE;
        }
        // A click elsewhere goes to its window and ends nothing.
        ::DispatchMessage(&msg);
        return TRUE;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_CHAR || msg.message == WM_KEYUP) {
        // Plain keys other than Esc do nothing while help is chosen; system
        // keys (Alt+F4) still reach their window.
        return TRUE;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
    return TRUE;
}
