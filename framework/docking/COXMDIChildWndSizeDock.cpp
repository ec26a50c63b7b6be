/*
 * Lets an MDI child hand its view to a dockable view bar in the main frame and take it back later.
 * While docked, the child stays alive but hidden: it still owns the title, the closing and the
 * link to the document, and the bar shows the view. Dock and Undock move the view's window between
 * the two, and m_bDocked tells the other handlers which state holds. Closing asks the document
 * first and closes it as a whole when no other frame shows it. Docking needs a size-dock main
 * frame; under any other the child acts as an ordinary MDI child.
 */
#include "framework/docking/COXMDIChildWndSizeDock.h"

#include "framework/FrameworkMessageIds.h"
#include "framework/docking/COXBaseDockDocument.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/mdi.h"
#include "platform/win/menus/menus.h"

IMPLEMENT_DYNCREATE(COXMDIChildWndSizeDock, CMDIChildWnd)

BEGIN_MESSAGE_MAP(COXMDIChildWndSizeDock, CMDIChildWnd)
    ON_WM_CLOSE()
    ON_WM_CONTEXTMENU()
    ON_WM_PARENTNOTIFY()
    ON_WM_SYSCOMMAND()
    ON_WM_NCACTIVATE()
    ON_MESSAGE(WM_NCRBUTTONDOWN, OnNcRButtonDownMsg)
    ON_MESSAGE(WM_STYLECHANGING, OnStyleChangingMsg)
    ON_MESSAGE(WM_SETTEXT, OnSetTextMsg)
END_MESSAGE_MAP()

namespace {

// Null under any other kind of main frame, which is how Dock and Undock come to do nothing there.
COXMDIFrameWndSizeDock* SizeDockFrameOf(const CMDIChildWnd* child)
{
    return DYNAMIC_DOWNCAST(COXMDIFrameWndSizeDock, child->GetMDIFrame());
}

// The framework's dock bar of the side a view bar docks at. Any side is
// the bar's own alignment: the bottom, where it is created.
UINT DockBarIdOfSide(DWORD side)
{
    switch (side) {
    case CBRS_ALIGN_LEFT: return AFX_IDW_DOCKBAR_LEFT;
    case CBRS_ALIGN_TOP: return AFX_IDW_DOCKBAR_TOP;
    case CBRS_ALIGN_RIGHT: return AFX_IDW_DOCKBAR_RIGHT;
    default: return AFX_IDW_DOCKBAR_BOTTOM;
    }
}

} // namespace

COXMDIChildWndSizeDock::COXMDIChildWndSizeDock() : m_strDockMenuText(u"Dock window") {}
COXMDIChildWndSizeDock::~COXMDIChildWndSizeDock() = default;

// Windows picks the number at run time and returns the same one for the same string, so it can't
// be a case label. It serves both as a command (OnCmdMsg) and as a system menu item
// (OnSysCommand).
UINT COXMDIChildWndSizeDock::GetDockCommandId()
{
    static const UINT id = ::RegisterWindowMessage(u"_DOCK_MDICHILD_");
    return id;
}

void COXMDIChildWndSizeDock::AddContextMenuItems(CMenu*) {}
void COXMDIChildWndSizeDock::AddSystemMenuItems(CMenu*) {}

BOOL COXMDIChildWndSizeDock::IsInSizeDockFrame() { return SizeDockFrameOf(this) != nullptr; }

CMDIChildWnd* COXMDIChildWndSizeDock::GetActiveChildOfFrame(BOOL* pbMaximized)
{
    // Cleared first, so a child without a main frame reports not maximized along with its null
    // result.
    if (pbMaximized) *pbMaximized = FALSE;
    if (COXMDIFrameWndSizeDock* frame = SizeDockFrameOf(this)) return frame->MDIGetActiveChild(pbMaximized);
    CMDIFrameWnd* frame = GetMDIFrame();
    return frame ? frame->MDIGetActive(pbMaximized) : nullptr;
}

// Ignored while docked, because the child's own window must stay hidden then. Dock and Undock call
// the framework's versions directly.
void COXMDIChildWndSizeDock::MDIMaximize()
{
    if (!m_bDocked) CMDIChildWnd::MDIMaximize();
}

void COXMDIChildWndSizeDock::MDIRestore()
{
    if (!m_bDocked) CMDIChildWnd::MDIRestore();
}

// --- Creation, activation, title --------------------------------------------------

BOOL COXMDIChildWndSizeDock::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                                    CMDIFrameWnd* pParentWnd, CCreateContext* pContext)
{
    if (!pParentWnd) {
        CWnd* main = AfxGetMainWnd();
        // A main window that is not an MDI frame does not count as a parent.
        pParentWnd = main ? DYNAMIC_DOWNCAST(CMDIFrameWnd, main) : nullptr;
    }
    const bool visible = (dwStyle & WS_VISIBLE) != 0;
    // The main frame is laid out before a visible child takes its place.
    if (visible && pParentWnd) pParentWnd->RecalcLayout();
    // The window is created hidden and shown only once it is complete. With WS_VISIBLE and
    // WS_MAXIMIZE, for example, it is created without WS_VISIBLE and then shown with
    // SW_SHOWMAXIMIZED; if WS_MINIMIZE is set as well, maximizing wins.
    if (!CMDIChildWnd::Create(lpszClassName, lpszWindowName, dwStyle & ~WS_VISIBLE, rect, pParentWnd, pContext))
        return FALSE;
    if (visible) {
        ::BringWindowToTop(m_hWnd);
        ShowWindow((dwStyle & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : ((dwStyle & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOWNORMAL));
        if (auto* frame = DYNAMIC_DOWNCAST(COXMDIFrameWndSizeDock, pParentWnd)) frame->MDIActivateChild(this);
        else pParentWnd->MDIActivate(this);
    }
    ::SendMessage(pParentWnd->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
    // FALSE asks for this window's own copy of the system menu, so items added to it do not appear
    // in other windows.
    if (HMENU sys = ::GetSystemMenu(m_hWnd, FALSE)) AddSystemMenuItems(CMenu::FromHandle(sys));
    return TRUE;
}

void COXMDIChildWndSizeDock::ActivateFrame(int nCmdShow)
{
    // -1 leaves the choice to the frame: it opens maximized if the active child is maximized, so
    // switching documents keeps the state. If neither style nor active child decides, -1 goes on
    // to the framework.
    if (nCmdShow == -1) {
        BOOL maximized = FALSE;
        CMDIChildWnd* active = GetActiveChildOfFrame(&maximized);
        const DWORD style = GetStyle();
        if ((active && maximized) || (style & WS_MAXIMIZE)) nCmdShow = SW_SHOWMAXIMIZED;
        else if (style & WS_MINIMIZE) nCmdShow = SW_SHOWMINIMIZED;
    }
    CMDIChildWnd::ActivateFrame(nCmdShow);
    if (CMDIFrameWnd* frame = GetMDIFrame()) ::SendMessage(frame->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

void COXMDIChildWndSizeDock::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    // The main frame's title is refreshed even when this child then leaves its own alone.
    if (CMDIFrameWnd* frame = GetMDIFrame()) frame->OnUpdateFrameTitle(bAddToTitle);
    if (!(GetStyle() & FWS_ADDTOTITLE) || !bAddToTitle) return;
    CDocument* doc = GetActiveDocument();
    if (!doc) return;
    CString text = doc->GetTitle();
    // A document titled Page gives "Page:2" in the frame numbered 2, and plain "Page" when the
    // number is 0, as it is for an only frame.
    if (m_nWindow > 0) {
        CString n;
        n.Format(u":%d", m_nWindow);
        text += n;
    }
    CString current;
    GetWindowText(current);
    // Setting an unchanged title would only cause needless repainting.
    if (current != text) SetWindowText(text);
    if (m_bDocked && m_wndViewBar.m_hWnd) m_wndViewBar.SetWindowText(text);
}

BOOL COXMDIChildWndSizeDock::PreTranslateMessage(MSG* pMsg)
{
    // A click ends the framework's modes (a tracked menu, a drag) first.
    if (pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_NCLBUTTONDOWN) AfxCancelModes(pMsg->hwnd);
    if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
    // The range also takes in WM_SYSKEYDOWN, so accelerators with Alt work. They are translated
    // for the main frame's window, which therefore receives the resulting command.
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x108) {
        CMDIFrameWnd* frame = GetMDIFrame();
        HACCEL accel = GetDefaultAccelerator();
        if (frame && accel && ::TranslateAccelerator(frame->m_hWnd, accel, pMsg)) return TRUE;
    }
    return FALSE;
}

BOOL COXMDIChildWndSizeDock::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Caught before the framework routes the command to the view and document. With pHandlerInfo
    // the caller only asks who would handle it, so the target is named and nothing is toggled.
    if (nID == GetDockCommandId() && nCode == CN_COMMAND) {
        if (!pHandlerInfo) ToggleDockState();
        else pHandlerInfo->pTarget = this;
        return TRUE;
    }
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// --- Closing ------------------------------------------------------------------------

void COXMDIChildWndSizeDock::OnClose()
{
    // CanCloseFrame may show a save prompt, and messages handled meanwhile can bring another
    // close. The flag is taken back wherever the frame survives, or it could never be closed
    // again.
    if (m_bClosing) return;  // a second close while the first runs
    m_bClosing = TRUE;
    const HWND self = m_hWnd;
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this)) {
        // The frame may have been destroyed during the prompt, so the saved handle is tested
        // before a member is touched.
        if (::IsWindow(self)) m_bClosing = FALSE;
        return;
    }
    if (doc && doc->m_bAutoDelete) {
        bool otherFrame = false;
        for (POSITION pos = doc->GetFirstViewPosition(); pos && !otherFrame;) {
            CView* view = doc->GetNextView(pos);
            // Several views in this frame, as in a splitter, all resolve to it, so the document
            // closes. A docked view resolves to its child frame through the bar. One view with
            // another owner, or with none (null), is enough to close just this frame.
            otherFrame = COXBaseDockDocument<CDocument>::FindOwningFrameOrDockView(view) != this;
        }
        if (!otherFrame) {
            // The last frame of the document: closing the document closes it.
            doc->OnCloseDocument();
            // A document too busy to close keeps the frame, which stays closable.
            if (::IsWindow(self) && CWnd::FromHandlePermanent(self) == this) m_bClosing = FALSE;
            return;
        }
        // Other frames still show the document, so it is only told that this one is going.
        doc->PreCloseFrame(this);
    }
    DestroyWindow();
}

BOOL COXMDIChildWndSizeDock::DestroyWindow()
{
    if (!m_hWnd) return FALSE;
    m_bClosing = TRUE;
    // The bar is a window of the main frame and would not go with the child. m_bDestroying keeps a
    // bar already being destroyed from being destroyed a second time.
    if (m_wndViewBar.m_hWnd && !m_wndViewBar.m_bDestroying) m_wndViewBar.DestroyWindow();
    CMDIFrameWnd* frame = GetMDIFrame();
    // The main frame must not keep a pointer to a child that is about to be deleted.
    if (auto* sizeDock = DYNAMIC_DOWNCAST(COXMDIFrameWndSizeDock, frame); sizeDock && sizeDock->m_pActiveDockChild == this)
        sizeDock->m_pActiveDockChild = nullptr;
    const HWND hFrame = frame ? frame->m_hWnd : nullptr;
    // The main frame's caption is left alone while the child goes.
    const LONG style = hFrame ? ::GetWindowLong(hFrame, GWL_STYLE) : 0;
    if (hFrame) {
        ::SetWindowLong(hFrame, GWL_STYLE, style & ~static_cast<LONG>(FWS_ADDTOTITLE));
        // The main frame may still hold one of this child's views as its active view, and that
        // view is about to go.
        frame->SetActiveView(nullptr);
    }
    // The framework deletes a child frame once its window is destroyed, so from here on only local
    // variables are used.
    MDIDestroy();
    if (hFrame && ::IsWindow(hFrame)) {
        ::SetWindowLong(hFrame, GWL_STYLE, style);
        frame->OnUpdateFrameTitle(TRUE);
    }
    return TRUE;
}

void COXMDIChildWndSizeDock::OnSysCommand(UINT nID, LPARAM lParam)
{
    if (nID == GetDockCommandId()) {
        ToggleDockState();
        return;
    }
    // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
    // still counts as SC_CLOSE, 0xF060. Nothing is closed here; the request is posted and runs
    // after this handler has returned.
    if ((nID & 0xFFF0) == SC_CLOSE) {
        // The main window closes the active view its own way (asking to
        // save, pads of tabs handled).
        if (CWnd* main = AfxGetMainWnd(); main && ::IsWindow(main->m_hWnd))
            main->PostMessage(UM_CLOSE_VIEW, 0x10001, 0);
        return;
    }
    CMDIChildWnd::OnSysCommand(nID, lParam);
}

// --- Other messages -----------------------------------------------------------------

BOOL COXMDIChildWndSizeDock::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }

LRESULT COXMDIChildWndSizeDock::OnNcRButtonDownMsg(WPARAM wParam, LPARAM lParam)
{
    // Without a system menu the caption's right click opens the context menu.
    if (wParam == HTCAPTION && !(GetStyle() & WS_SYSMENU)) {
        // Both messages carry screen coordinates in lParam, so it is passed on unchanged.
        SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(m_hWnd), lParam);
        return 0;
    }
    return Default();
}

void COXMDIChildWndSizeDock::OnContextMenu(CWnd*, CPoint point)
{
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    AddContextMenuItems(&menu);
    // The frame adds nothing itself: an empty menu is not shown.
    if (menu.GetMenuItemCount() == 0) return;
    // The chosen item comes back to this frame as a command and passes through OnCmdMsg.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void COXMDIChildWndSizeDock::OnParentNotify(UINT message, LPARAM lParam)
{
    // The low word holds the event. For WM_DESTROY, lParam is the child's window, which still
    // exists at this point, so its object can be looked up; a window without one gives null and is
    // skipped.
    if (LOWORD(message) == WM_DESTROY) {
        CWnd* wnd = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(lParam));
        if (auto* view = DYNAMIC_DOWNCAST(CView, wnd)) {
            // The view bar must not reach a view that is gone.
            if (m_wndViewBar.m_pView == view) m_wndViewBar.m_pView = nullptr;
            if (m_wndViewBar.m_wndWrapper.m_pView == view) m_wndViewBar.m_wndWrapper.m_pView = nullptr;
            if (GetActiveView() == view) SetActiveView(nullptr, FALSE);
            // The main frame keeps an active view of its own, apart from this child's.
            if (CMDIFrameWnd* frame = GetMDIFrame(); frame && frame->GetActiveView() == view)
                frame->SetActiveView(nullptr, FALSE);
        }
    }
    Default();
}

LRESULT COXMDIChildWndSizeDock::OnSetTextMsg(WPARAM, LPARAM lParam)
{
    // Any change of the caption arrives here, so the bar's caption follows even when the text is
    // not set by OnUpdateFrameTitle.
    if (m_bDocked && m_wndViewBar.m_hWnd) m_wndViewBar.SendMessage(WM_SETTEXT, 0, lParam);
    return Default();
}

// WM_STYLECHANGING comes before the new style takes effect, so editing styleNew changes what is
// set. Extended style changes pass untouched.
LRESULT COXMDIChildWndSizeDock::OnStyleChangingMsg(WPARAM wParam, LPARAM lParam)
{
    // A docked child stays out of sight whatever its style is set to.
    if (m_bDocked && static_cast<int>(wParam) == GWL_STYLE && lParam)
        reinterpret_cast<STYLESTRUCT*>(lParam)->styleNew &= ~WS_VISIBLE;
    return Default();
}

// --- Docking the view ----------------------------------------------------------------

void COXMDIChildWndSizeDock::ToggleDockState()
{
    if (m_bDocked) Undock(TRUE, TRUE);
    else Dock();
}

// Moves the active view into the bar, creating the bar on first use, and hides the child. Without
// a size-dock main frame or an active view, or when already docked, the child stays as it is.
void COXMDIChildWndSizeDock::Dock()
{
    COXMDIFrameWndSizeDock* main = SizeDockFrameOf(this);
    if (!main || m_bDocked) return;
    CView* view = GetActiveView();
    m_wndViewBar.m_pChildFrame = this;
    m_wndViewBar.m_pView = view;
    if (!view) return;
    bool created = false;
    if (!m_wndViewBar.m_hWnd) {
        if (!m_wndViewBar.Create(nullptr, nullptr, 0x50008200, CFrameWnd::rectDefault, main, 1)) return;
        m_wndViewBar.EnableDocking(m_dwDockSide);
        // Kept hidden until the view is inside and the bar can be docked.
        m_wndViewBar.ShowWindow(SW_HIDE);
        created = true;
    }
    CString text;
    GetWindowText(text);
    m_wndViewBar.SetWindowText(text);
    // Only the parent window changes; the document still lists the view.
    view->SetParent(&m_wndViewBar);
    BOOL maximized = FALSE;
    if (main->MDIGetActiveChild(&maximized) == this) {
        // Undock reads this to maximize the child again.
        m_wndViewBar.m_bChildWasMaximized = maximized;
        if (maximized) {
            // Another child, if there is one, is activated before this one is hidden and restored.
            main->MDINext();
            ShowWindow(SW_HIDE);
            CMDIChildWnd::MDIRestore();
        }
        m_bDocked = TRUE;  // activated as a docked child
        main->MDIActivateChild(this);
    }
    ShowWindow(SW_HIDE);
    // A child that was not active at docking gets the flag only here.
    m_bDocked = TRUE;
    if (created) {
        m_wndViewBar.ShowWindow(SW_SHOW);
        // Only a new bar is put at the default side; one hidden by Undock is simply shown again.
        main->DockControlBar(&m_wndViewBar, DockBarIdOfSide(m_dwDockSide));
    } else {
        main->ShowControlBar(&m_wndViewBar, TRUE, FALSE);
    }
    main->RecalcLayout();
    // The view takes its place in the bar whether or not the bar's size changed.
    CRect client;
    m_wndViewBar.GetClientRect(&client);
    m_wndViewBar.OnLayoutChanged(client.Width(), client.Height(), m_wndViewBar.IsFloating(), 3);
    ::SendMessage(main->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}

// Returns the view to the child. With bHideBar FALSE the bar is left as it is, and with bShowChild
// FALSE the final step of showing the child is left out.
void COXMDIChildWndSizeDock::Undock(BOOL bHideBar, BOOL bShowChild)
{
    COXMDIFrameWndSizeDock* main = SizeDockFrameOf(this);
    if (!main || !m_bDocked) return;
    // Read before the bar's pointers are cleared. It can be null if the view was destroyed while
    // docked, and then only the frame's state is changed back.
    CView* view = m_wndViewBar.m_pView;
    // The bar holds a view only while the child is docked.
    m_wndViewBar.m_pView = nullptr;
    m_wndViewBar.m_wndWrapper.m_pView = nullptr;
    if (view && view->m_hWnd) view->SetParent(this);
    main->SetActiveView(nullptr);
    if (view && view->m_hWnd) SetActiveView(view, FALSE);
    if (bHideBar && m_wndViewBar.m_hWnd) {
        main->ShowControlBar(&m_wndViewBar, FALSE, FALSE);
        main->RecalcLayout();
    }
    const bool wasActive = main->m_pActiveDockChild == this;
    // Cleared before the activation, so that MDIActivateChild meets an ordinary child; Dock sets
    // it before its own call for the opposite reason.
    m_bDocked = FALSE;
    if (wasActive) {
        main->m_pActiveDockChild = nullptr;
        BOOL clientMaximized = FALSE;
        // Asked before this child is activated, which could change the answer. If another child is
        // maximized, this one is maximized too, even if it was not when docked.
        main->MDIGetActive(&clientMaximized);
        main->MDIActivateChild(this);
        if (m_wndViewBar.m_bChildWasMaximized || clientMaximized) CMDIChildWnd::MDIMaximize();
        RecalcLayout();
    }
    if (bShowChild) ShowWindow(SW_SHOW);
    ::SendMessage(main->m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
}
