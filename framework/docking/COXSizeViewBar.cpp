/*
 * Shows a docked MDI child's view inside a sizeable bar. OnLayoutChanged moves the view between
 * its two holders, the bar itself while floating and the wrapper while docked, and fits it to the
 * holder. The wrapper passes hits, clicks and activation on to the bar, which asks the main frame
 * which child is active. On destruction the view is handed back, from wrapper to bar and from bar
 * to child, before the window that holds it goes.
 */
#include "framework/docking/COXSizeViewBar.h"

#include "framework/docking/COXMDIChildWndSizeDock.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CView.h"
#include "platform/win/menus/menus.h"

#include <mutex>

IMPLEMENT_DYNAMIC(COXSizeBarWrapper, CWnd)
IMPLEMENT_DYNAMIC(COXSizeViewBar, COXSizeControlBar)

namespace {

// Checks the system's window as well as the MFC handle, because the pointers kept here can outlast
// the window. The C++ object itself must still exist, as m_hWnd is read through the pointer.
bool Alive(const CWnd* wnd) { return wnd && wnd->m_hWnd && ::IsWindow(wnd->m_hWnd); }

COXMDIFrameWndSizeDock* SizeDockFrameOf(COXMDIChildWndSizeDock* child)
{
    return Alive(child) ? DYNAMIC_DOWNCAST(COXMDIFrameWndSizeDock, child->GetMDIFrame()) : nullptr;
}

} // namespace

// --- Wrapper --------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COXSizeBarWrapper, CWnd)
    ON_MESSAGE(WM_NCHITTEST, OnNcHitTestMsg)
    ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonMsg)
    ON_MESSAGE(WM_LBUTTONDBLCLK, OnLButtonMsg)
    ON_WM_MOUSEACTIVATE()
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
    ON_WM_CLOSE()
    ON_WM_NCACTIVATE()
END_MESSAGE_MAP()

COXSizeBarWrapper::COXSizeBarWrapper() = default;
COXSizeBarWrapper::~COXSizeBarWrapper() = default;

LPCTSTR COXSizeBarWrapper::GetWrapperClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        WNDCLASS wc{};
        // Without CS_DBLCLKS the wrapper would get no WM_LBUTTONDBLCLK to pass on to the bar.
        wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = u"MDIChildWndDockWrapper";
        WNDCLASS existing{};
        if (!::GetClassInfo(wc.hInstance, wc.lpszClassName, &existing)) ::RegisterClass(&wc);
    });
    return u"MDIChildWndDockWrapper";
}

BOOL COXSizeBarWrapper::Create(COXSizeViewBar* pViewBar)
{
    // Set before the window exists, so that a message arriving during creation already finds the
    // bar. The empty rectangle is filled in by the bar's OnLayoutChanged.
    m_pViewBar = pViewBar;
    return CWnd::Create(GetWrapperClass(), nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                        pViewBar, 0);
}

LRESULT COXSizeBarWrapper::OnNcHitTestMsg(WPARAM, LPARAM lParam)
{
    // Client and caption hits are the bar's to answer.
    const LRESULT hit = Default();
    // Hit-test coordinates are screen coordinates, so lParam goes on unmapped. Only an HTCAPTION
    // answer replaces the wrapper's own hit.
    if ((hit == HTCLIENT || hit == HTCAPTION) && Alive(m_pViewBar))
        return m_pViewBar->SendMessage(WM_NCHITTEST, 0, lParam) == HTCAPTION ? HTCAPTION : hit;
    return hit;
}

// Click coordinates are relative to the wrapper and must be mapped to the bar first. One handler
// serves the click and the double click, so the message number comes from GetCurrentMessage.
LRESULT COXSizeBarWrapper::OnLButtonMsg(WPARAM wParam, LPARAM lParam)
{
    if (!Alive(m_pViewBar)) return Default();
    const MSG* current = GetCurrentMessage();
    CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    MapWindowPoints(m_pViewBar, &point, 1);
    m_pViewBar->SendMessage(current->message, wParam, MAKELPARAM(point.x, point.y));
    return 0;
}

int COXSizeBarWrapper::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    const int result = CWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    // The pair 1, 2 makes OnViewBarActivate bring the child to the front and focus its view. The
    // result is returned unchanged, so MA_ACTIVATEANDEAT still drops the click.
    if ((result == MA_ACTIVATE || result == MA_ACTIVATEANDEAT) && Alive(m_pViewBar))
        m_pViewBar->SendMessage(UM_VIEWBAR_ACTIVATE, 1, 2);
    return result;
}

BOOL COXSizeBarWrapper::OnNcActivate(BOOL bActive)
{
    // No active caption while another child is the active one.
    if (bActive && Alive(m_pViewBar) && !m_pViewBar->IsChildActive()) bActive = FALSE;
    // Default would send the original wParam; the direct call passes the corrected bActive.
    return static_cast<BOOL>(DefWindowProc(WM_NCACTIVATE, bActive, 0));
}

void COXSizeBarWrapper::OnDestroy()
{
    // WM_DESTROY comes while the child windows still exist, so this is the last point at which the
    // view can be moved out; left here, it would be destroyed with the wrapper.
    m_bDestroying = TRUE;
    // The view outlives the wrapper: it goes back to a docked bar.
    if (Alive(m_pView) && Alive(m_pViewBar) && !m_pViewBar->IsFloating() && ::GetParent(m_pView->m_hWnd) == m_hWnd)
        m_pView->SetParent(m_pViewBar);
    m_pView = nullptr;
    CWnd::OnDestroy();
}

void COXSizeBarWrapper::OnNcDestroy()
{
    COXSizeViewBar* bar = m_pViewBar;
    CWnd::OnNcDestroy();
    m_bDestroying = FALSE;
    // A wrapper that goes on its own takes the bar with it. When the bar started the destruction
    // its flag is still set, as the bar clears it in its own OnNcDestroy, which runs after its
    // children's.
    if (Alive(bar) && !bar->m_bDestroying) bar->DestroyWindow();
}

void COXSizeBarWrapper::OnClose()
{
    if (!Alive(m_pViewBar)) return;
    COXMDIChildWndSizeDock* child = m_pViewBar->m_pChildFrame;
    CView* view = m_pViewBar->m_pView;
    CDocument* doc = Alive(view) ? view->GetDocument() : nullptr;
    // The document can refuse. Otherwise Default destroys the wrapper, OnNcDestroy then destroys
    // the bar, and the bar's OnNcDestroy posts WM_CLOSE to a child that is still docked.
    if (doc && Alive(child) && !doc->CanCloseFrame(child)) return;
    Default();
}

// --- View bar ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(COXSizeViewBar, COXSizeControlBar)
    ON_WM_NCACTIVATE()
    ON_WM_DESTROY()
    ON_WM_NCDESTROY()
    ON_WM_CONTEXTMENU()
    ON_WM_PARENTNOTIFY()
    ON_MESSAGE(WM_SETTEXT, OnSetTextMsg)
    ON_MESSAGE(UM_SIZEBAR_APPEND_MENU, OnAppendMenu)
    ON_MESSAGE(UM_VIEWBAR_ACTIVATE, OnViewBarActivate)
END_MESSAGE_MAP()

COXSizeViewBar::COXSizeViewBar() : COXSizeControlBar(0x0204) {}
COXSizeViewBar::~COXSizeViewBar() = default;

INT_PTR COXSizeViewBar::OnToolHitTest(CPoint, TTTOOLINFOW*) const { return -1; }

void COXSizeViewBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

BOOL COXSizeViewBar::IsChildActive() const
{
    COXMDIFrameWndSizeDock* main = SizeDockFrameOf(m_pChildFrame);
    return main && main->MDIGetActiveChild() == m_pChildFrame;
}

void COXSizeViewBar::OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags)
{
    COXSizeControlBar::OnLayoutChanged(cx, cy, bFloating, nFlags);
    if (!Alive(m_pChildFrame) || !m_pChildFrame->IsDocked() || !Alive(m_pView)) return;
    CWnd* holder = this;
    if (bFloating) {
        if (::GetParent(m_pView->m_hWnd) != m_hWnd) m_pView->SetParent(this);
    } else {
        // The wrapper is made at the first docked layout. If creation fails the view stays with
        // its present parent, and the next layout tries again.
        if (!m_wndWrapper.m_hWnd && !m_wndWrapper.Create(this)) return;
        m_wndWrapper.m_pViewBar = this;
        m_wndWrapper.m_pView = m_pView;
        CRect client;
        GetClientRect(&client);
        m_wndWrapper.MoveWindow(&client);
        if (::GetParent(m_pView->m_hWnd) != m_wndWrapper.m_hWnd) m_pView->SetParent(&m_wndWrapper);
        holder = &m_wndWrapper;
    }
    CRect inside;
    holder->GetClientRect(&inside);
    m_pView->MoveWindow(&inside);
    // Focus moves only for the active child, so laying out another child's bar does not take it
    // away.
    if (IsChildActive()) m_pView->SetFocus();
}

BOOL COXSizeViewBar::OnNcActivate(BOOL) { return static_cast<BOOL>(Default()); }

void COXSizeViewBar::OnDestroy()
{
    m_bDestroying = TRUE;
    // The view is the child's: it goes back there before the bar's windows go.
    if (Alive(m_pChildFrame) && Alive(m_pView) && ::GetParent(m_pView->m_hWnd) != m_pChildFrame->m_hWnd) {
        // The wrapper's OnDestroy runs after this one; with its pointer cleared it leaves the view
        // alone.
        m_wndWrapper.m_pView = nullptr;
        m_pView->SetParent(m_pChildFrame);
    }
    COXSizeControlBar::OnDestroy();
}

void COXSizeViewBar::OnNcDestroy()
{
    COXMDIChildWndSizeDock* child = m_pChildFrame;
    COXMDIFrameWndSizeDock* main = SizeDockFrameOf(child);
    COXSizeControlBar::OnNcDestroy();
    m_bDestroying = FALSE;
    if (!Alive(child)) return;
    if (child->IsDocked() && !child->m_bClosing) {
        // The bar went with the child still in it: the child closes; shown,
        // so that it stays within reach when its document keeps it.
        child->m_bDocked = FALSE;
        if (main && main->m_pActiveDockChild == child) main->m_pActiveDockChild = nullptr;
        if (Alive(m_pView)) child->SetActiveView(m_pView, FALSE);
        child->ShowWindow(SW_SHOW);
        // Posted, not sent, so that the child closes after this destruction has returned. By then
        // m_bDocked is already cleared and the view is the child's active view again.
        child->PostMessage(WM_CLOSE);
    } else if (main) {
        main->SetActiveView(nullptr);
    }
}

void COXSizeViewBar::OnContextMenu(CWnd*, CPoint point)
{
    if (!(m_dwSizeBarStyle & SIZEBAR_CONTEXTMENU) || !Alive(m_pChildFrame)) return;
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    m_pChildFrame->AddContextMenuItems(&menu);
    if (menu.GetMenuItemCount() == 0) return;
    // The child owns the menu, so the chosen command goes to it and not to the bar.
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, m_pChildFrame);
}

void COXSizeViewBar::OnParentNotify(UINT message, LPARAM lParam)
{
    // The docked view going: neither the bar nor its child keeps it.
    if (LOWORD(message) == WM_DESTROY && m_pView && reinterpret_cast<HWND>(lParam) == m_pView->m_hWnd) {
        // The notice reaches the bar even when the wrapper is the view's direct parent, as
        // WM_PARENTNOTIFY goes to all ancestors. The pointers are cleared before SetActiveView, so
        // that nothing it triggers finds the dying view through them.
        CView* view = m_pView;
        m_pView = nullptr;
        m_wndWrapper.m_pView = nullptr;
        if (Alive(m_pChildFrame) && m_pChildFrame->GetActiveView() == view) m_pChildFrame->SetActiveView(nullptr, FALSE);
    }
    Default();
}

LRESULT COXSizeViewBar::OnSetTextMsg(WPARAM wParam, LPARAM lParam)
{
    // The parent of a floating bar is a dock bar, and that one's parent is the floating frame,
    // hence the two GetParent calls. The frame's caption follows the bar's text.
    if (IsFloating())
        if (CWnd* frame = CWnd::FromHandlePermanent(::GetParent(::GetParent(m_hWnd))); Alive(frame))
            frame->SendMessage(WM_SETTEXT, wParam, lParam);
    return Default();
}

LRESULT COXSizeViewBar::OnAppendMenu(WPARAM, LPARAM lParam)
{
    if (Alive(m_pChildFrame) && lParam) m_pChildFrame->AddContextMenuItems(CMenu::FromHandle(reinterpret_cast<HMENU>(lParam)));
    return TRUE;
}

// wParam tells whether to activate, lParam which work to do: 1 updates the caption of the bar or
// its floating frame, 2 and 3 activate the child and focus the view, and do nothing on
// deactivation. Whatever the case, SetActive records the state at the end.
LRESULT COXSizeViewBar::OnViewBarActivate(WPARAM wParam, LPARAM lParam)
{
    const BOOL active = wParam != 0;
    if (Alive(m_pChildFrame) && m_pChildFrame->IsDocked()) {
        if (lParam == 1) {
            if (!IsFloating()) {
                SendMessage(WM_NCACTIVATE, active, 0);
            } else if (CWnd* frame = CWnd::FromHandlePermanent(::GetParent(::GetParent(m_hWnd))); Alive(frame)) {
                frame->SendMessage(WM_NCACTIVATE, FALSE, 0);
                // The framework's floating status: 4 active, 8 inactive.
                frame->SendMessage(WM_FLOATSTATUS, active ? 4 : 8, 0);
            }
        } else if ((lParam == 2 || lParam == 3) && active) {
            COXMDIFrameWndSizeDock* main = SizeDockFrameOf(m_pChildFrame);
            if (main && main->MDIGetActiveChild() != m_pChildFrame) main->MDIActivateChild(m_pChildFrame);
            if (Alive(m_pView)) m_pView->SetFocus();
        }
    }
    SetActive(active, FALSE);
    return 0;
}
