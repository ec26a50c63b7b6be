/*
 * Runs a document's frame window as a child of the MDI client. Creation, destruction and
 * activation go through messages to the client, which tracks the active child. Create makes the
 * window hidden unless asked otherwise, LoadFrame adds the document type's menu and accelerators,
 * and ActivateFrame later shows it. When the client reports a change of active child,
 * OnMDIActivate brings the view, the captions and the main frame's menu into line.
 */
#include "platform/mfc/CMDIChildWnd.h"

#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/mdi.h"

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIChildWnd, CFrameWnd)
    ON_WM_CREATE()
    ON_WM_MDIACTIVATE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

CMDIChildWnd::CMDIChildWnd() = default;
CMDIChildWnd::~CMDIChildWnd() = default;

// The frame is two levels up: the child's parent is the client, and the client's parent is the
// frame. Null comes back when no permanent CMDIFrameWnd object stands for that window, so callers
// test for it.
CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    HWND client = ::GetParent(m_hWnd);
    CWnd* frame = CWnd::FromHandlePermanent(::GetParent(client));
    return (frame && frame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) ? static_cast<CMDIFrameWnd*>(frame) : nullptr;
}

BOOL CMDIChildWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style |= WS_CHILD;
    return CFrameWnd::PreCreateWindow(cs);
}

BOOL CMDIChildWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                          CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    // Without a parent, the application's main window serves, provided it is an MDI frame.
    if (!pParentWnd) {
        CWnd* main = AfxGetMainWnd();
        if (!main || !main->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) return FALSE;
        pParentWnd = static_cast<CMDIFrameWnd*>(main);
    }
    if (!pParentWnd->m_hWndMDIClient) return FALSE;
    m_strTitle = lpszWindowName ? lpszWindowName : u"";
    CREATESTRUCT cs{};
    cs.style = static_cast<LONG>(dwStyle | WS_CHILD);
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.hwndParent = pParentWnd->m_hWndMDIClient;
    // CW_USEDEFAULT in left alone gives the system all four values. Otherwise corners become a
    // size: left 10 and right 210 give a width of 200.
    if (rect.left == CW_USEDEFAULT) {
        cs.x = cs.y = cs.cx = cs.cy = CW_USEDEFAULT;
    } else {
        cs.x = rect.left;
        cs.y = rect.top;
        cs.cx = rect.right - rect.left;
        cs.cy = rect.bottom - rect.top;
    }
    cs.lpCreateParams = pContext;
    // No window exists yet, so no final window message will come to trigger PostNcDestroy; it is
    // called by hand.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    // Filled after PreCreateWindow so that its changes count. MDICREATESTRUCT has no extended
    // style, so one set there is not passed on.
    MDICREATESTRUCT mcs{};
    mcs.szClass = cs.lpszClass;
    mcs.szTitle = cs.lpszName;
    mcs.hOwner = AfxGetInstanceHandle();
    mcs.x = cs.x;
    mcs.y = cs.y;
    mcs.cx = cs.cx;
    mcs.cy = cs.cy;
    // Created hidden; ActivateFrame shows it once its view is ready.
    mcs.style = static_cast<DWORD>(cs.style) & ~(WS_MAXIMIZE | WS_VISIBLE);
    mcs.lParam = reinterpret_cast<LPARAM>(pContext);
    // The hook ties this object to the window while it is being created, so it must be set before
    // the message is sent.
    AfxHookWindowCreate(this);
    HWND hWnd = reinterpret_cast<HWND>(
        ::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
    // A hook still pending means the object never got its window, and the cleanup has to be run
    // here. The object may be gone after this, so the failure return uses only the local handle.
    if (!AfxUnhookWindowCreate()) PostNcDestroy();
    if (!hWnd) return FALSE;
    // Tests the caller's style, since the visible bit was stripped above. LoadFrame's default
    // style lacks it, so such a child stays hidden here.
    if (dwStyle & WS_VISIBLE) {
        ::BringWindowToTop(hWnd);
        ShowWindow((dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
        pParentWnd->MDIActivate(this);
    }
    return TRUE;
}

BOOL CMDIChildWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString full, title;
    // Without the string resource the title stays empty, and creation goes on.
    if (full.LoadString(nIDResource)) AfxExtractSubString(title, full, CDocTemplate::docName);
    // Any other kind of parent becomes null, which makes Create fall back to the main window.
    CMDIFrameWnd* parent = nullptr;
    if (pParentWnd && pParentWnd->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) parent = static_cast<CMDIFrameWnd*>(pParentWnd);
    if (!Create(nullptr, title, dwDefaultStyle, rectDefault, parent, pContext)) return FALSE;
    // The document type's menu and accelerators serve this child.
    if (CDocTemplate* type = pContext ? pContext->m_pNewDocTemplate : nullptr) {
        m_hMenuShared = type->m_hMenuShared;
        m_hAccelTable = type->m_hAccelTable;
    }
    return TRUE;
}

int CMDIChildWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // An MDI child's creation parameter is the MDICREATESTRUCT; the context
    // rides in its lParam.
    auto* mcs = static_cast<MDICREATESTRUCT*>(lpcs->lpCreateParams);
    auto* pContext = mcs ? reinterpret_cast<CCreateContext*>(mcs->lParam) : nullptr;
    return OnCreateHelper(lpcs, pContext);
}

LRESULT CMDIChildWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // MDI children need this procedure in place of the plain default one; it handles child
    // maximizing, activation and menu keys.
    return ::DefMDIChildProc(m_hWnd, message, wParam, lParam);
}

// Destroying the child may free this object, so the frame pointer and handle are taken first and
// only locals are used afterwards. With the title bit cleared, the frame's title update returns
// early; the style is then restored and the caption updated once.
BOOL CMDIChildWnd::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    CMDIFrameWnd* frame = GetMDIFrame();
    HWND hFrame = frame ? frame->m_hWnd : nullptr;
    // The main frame's caption is left alone while the child goes.
    const LONG style = hFrame ? ::GetWindowLong(hFrame, GWL_STYLE) : 0;
    if (hFrame) ::SetWindowLong(hFrame, GWL_STYLE, style & ~static_cast<LONG>(FWS_ADDTOTITLE));
    MDIDestroy();
    // The frame may itself be gone by now, so its handle is checked before use.
    if (hFrame && ::IsWindow(hFrame)) {
        ::SetWindowLong(hFrame, GWL_STYLE, style);
        frame->OnUpdateFrameTitle(TRUE);
    }
    return TRUE;
}

// The client must destroy the child itself, so that it can activate another one and update its
// window list.
void CMDIChildWnd::MDIDestroy()
{
    HWND client = ::GetParent(m_hWnd);
    ::SendMessage(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

void CMDIChildWnd::MDIActivate() { ::SendMessage(::GetParent(m_hWnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIMaximize() { ::SendMessage(::GetParent(m_hWnd), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(m_hWnd), 0); }
void CMDIChildWnd::MDIRestore() { ::SendMessage(::GetParent(m_hWnd), WM_MDIRESTORE, reinterpret_cast<WPARAM>(m_hWnd), 0); }

// The MDI frame translates accelerators for its children, so the child
// itself translates none.
BOOL CMDIChildWnd::PreTranslateMessage(MSG* pMsg) { return CWnd::PreTranslateMessage(pMsg); }

// With -1 the show state is worked out: a new child opens maximized when the active one is, or
// when its own style asks for it. If neither maximized nor minimized applies, -1 is passed on to
// the base class.
void CMDIChildWnd::ActivateFrame(int nCmdShow)
{
    CMDIFrameWnd* frame = GetMDIFrame();
    if (nCmdShow == -1 && frame) {
        BOOL maximized = FALSE;
        frame->MDIGetActive(&maximized);
        const DWORD style = GetStyle();
        if (maximized || (style & WS_MAXIMIZE)) nCmdShow = SW_SHOWMAXIMIZED;
        else if (style & WS_MINIMIZE) nCmdShow = SW_SHOWMINIMIZED;
    }
    CFrameWnd::ActivateFrame(nCmdShow);
    if (frame && nCmdShow != SW_HIDE) frame->MDIActivate(this);
}

// The main frame's caption is updated first, even when this child's own caption is left alone.
void CMDIChildWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(bAddToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE)) return;
    if (!bAddToTitle) return;
    CDocument* doc = GetActiveDocument();
    CString text = doc ? doc->GetTitle() : m_strTitle;
    // Numbers the windows of one document: title "Report" with m_nWindow 2 becomes "Report:2".
    // Zero adds nothing.
    if (m_nWindow > 0) {
        CString n;
        n.Format(u":%d", m_nWindow);
        text += n;
    }
    CString current;
    GetWindowText(current);
    // Setting an equal text would only repaint the caption.
    if (current != text) SetWindowText(text);
}

void CMDIChildWnd::OnMDIActivate(BOOL bActivate, CWnd* pActivateWnd, CWnd*)
{
    CView* view = GetActiveView();
    // The old view is told before the titles and menu change.
    if (!bActivate && view) view->OnActivateView(FALSE, view, view);
    OnUpdateFrameTitle(bActivate || pActivateWnd != nullptr);
    if (bActivate && view) {
        CMDIFrameWnd* frame = GetMDIFrame();
        // The view becomes active only if the main frame is the active window, so a child
        // activated in the background does not take over.
        if (frame && ::GetActiveWindow() == frame->m_hWnd) view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameMenu(bActivate, pActivateWnd, nullptr);
    if (CMDIFrameWnd* frame = GetMDIFrame()) ::DrawMenuBar(frame->m_hWnd);
}

void CMDIChildWnd::OnUpdateFrameMenu(BOOL bActivate, CWnd* pActivateWnd, HMENU hMenuAlt)
{
    CMDIFrameWnd* frame = GetMDIFrame();
    if (!frame || !frame->m_hWndMDIClient) return;
    // The menu is chosen in order: the argument, the document's default menu when activating, then
    // the shared menu.
    if (!hMenuAlt && bActivate)
        if (CDocument* doc = GetActiveDocument()) hMenuAlt = doc->GetDefaultMenu();
    if (!hMenuAlt) hMenuAlt = m_hMenuShared;
    // Switching between children runs this twice: the one leaving sees a pActivateWnd and only
    // refreshes, while the one arriving sets its menu. Null on leaving means no child follows.
    if (hMenuAlt && bActivate) {
        ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(hMenuAlt),
                      reinterpret_cast<LPARAM>(frame->GetWindowMenuPopup(hMenuAlt)));
    } else if (hMenuAlt && !bActivate && !pActivateWnd && frame->m_hMenuDefault) {
        // The last child is going: the frame's own menu comes back.
        ::SendMessage(frame->m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(frame->m_hMenuDefault),
                      reinterpret_cast<LPARAM>(frame->GetWindowMenuPopup(frame->m_hMenuDefault)));
    } else {
        ::SendMessage(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    }
}

int CMDIChildWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    const int result = CFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // The base class's refusal to activate is respected.
    if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT) return result;
    // A click in an inactive child activates it.
    if (CMDIFrameWnd* frame = GetMDIFrame(); frame && frame->MDIGetActive() != this) MDIActivate();
    return result;
}

void CMDIChildWnd::OnWindowPosChanging(WINDOWPOS* lpwndpos) { CFrameWnd::OnWindowPosChanging(lpwndpos); }
