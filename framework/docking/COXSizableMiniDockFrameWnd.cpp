#include "framework/docking/COXSizableMiniDockFrameWnd.h"

#include "framework/docking/COXMDIChildWndSizeDock.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/docking/COXSizeControlBar.h"
#include "framework/docking/COXSizeViewBar.h"

#include "platform/base/stringtable.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CView.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"
#include "platform/win/menus/menus.h"

namespace {

constexpr UINT kIdsHide = 61457;

bool Alive(const CWnd* wnd) { return wnd && wnd->m_hWnd && ::IsWindow(wnd->m_hWnd); }

bool SizingHit(UINT nHitTest) { return nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT; }

// The text of the close item of a panel's frame, for a string table that
// does not give it.
CString HideText()
{
    static const bool registered = [] {
        static const vesk::StringTableEntry kHide[] = {{kIdsHide, u"&Hide"}};
        int length = 0;
        if (!vesk::FindStringResource(kIdsHide, &length)) vesk::RegisterStringTable(kHide, 1);
        return true;
    }();
    (void)registered;
    CString text;
    text.LoadString(kIdsHide);
    return text;
}

} // namespace

IMPLEMENT_DYNCREATE(COXSizableMiniDockFrameWnd, CMiniDockFrameWnd)

BEGIN_MESSAGE_MAP(COXSizableMiniDockFrameWnd, CMiniDockFrameWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_MOUSEACTIVATE()
    ON_WM_INITMENUPOPUP()
    ON_WM_PARENTNOTIFY()
    ON_WM_SYSCOMMAND()
    ON_WM_ACTIVATE()
    ON_WM_NCACTIVATE()
END_MESSAGE_MAP()

COXSizableMiniDockFrameWnd::COXSizableMiniDockFrameWnd() = default;
COXSizableMiniDockFrameWnd::~COXSizableMiniDockFrameWnd() = default;

BOOL COXSizableMiniDockFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    DWORD style = static_cast<DWORD>(cs.style);
    style &= ~(MFS_4THICKFRAME | MFS_MOVEFRAME);
    style |= WS_THICKFRAME | MFS_THICKFRAME;
    cs.style = static_cast<LONG>(style);
    if ((style & WS_CAPTION) == WS_CAPTION) cs.dwExStyle |= WS_EX_TOOLWINDOW;
    const BOOL ok = CMiniDockFrameWnd::PreCreateWindow(cs);
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return ok;
}

CControlBar* COXSizableMiniDockFrameWnd::GetSingleBar() const
{
    if (m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI) return nullptr;
    return GetFirstBar();
}

COXSizeControlBar* COXSizableMiniDockFrameWnd::GetSizeBar() const
{
    return DYNAMIC_DOWNCAST(COXSizeControlBar, GetSingleBar());
}

COXSizeViewBar* COXSizableMiniDockFrameWnd::GetViewBar() const
{
    return DYNAMIC_DOWNCAST(COXSizeViewBar, GetSingleBar());
}

int COXSizableMiniDockFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CMiniDockFrameWnd::OnCreate(lpcs) == -1) return -1;
    m_nMenuState = 0;
    return 0;
}

int COXSizableMiniDockFrameWnd::PrepareSystemMenu()
{
    if (m_nMenuState != 0) return m_nMenuState;
    m_nMenuState = 1;
    if (CControlBar* pBar = GetSingleBar()) {
        if (auto* pSizeBar = DYNAMIC_DOWNCAST(COXSizeControlBar, pBar)) {
            m_nMenuState = 2;
            // A panel's frame can be moved, sized and hidden; nothing else
            // of a window's menu makes sense for it.
            ::GetSystemMenu(m_hWnd, TRUE);
            CMenu* pMenu = CMenu::FromHandle(::GetSystemMenu(m_hWnd, FALSE));
            for (UINT id : {SC_MAXIMIZE, SC_MINIMIZE, SC_RESTORE, SC_TASKLIST})
                pMenu->DeleteMenu(static_cast<UINT>(id), MF_BYCOMMAND);
            for (int i = static_cast<int>(pMenu->GetMenuItemCount()) - 1; i >= 0; --i)
                if (pMenu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR)
                    pMenu->DeleteMenu(static_cast<UINT>(i), MF_BYPOSITION);
            if (!(pSizeBar->m_dwSizeBarStyle & SIZEBAR_DESTROYONCLOSE))
                pMenu->ModifyMenu(static_cast<UINT>(SC_CLOSE), MF_BYCOMMAND | MF_STRING, SC_CLOSE, HideText());
        } else if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
            ModifyStyle(0, MFS_4THICKFRAME);
            return m_nMenuState;
        }
    }
    // A fixed-size frame, moved by its border.
    if (m_nMenuState == 1) ModifyStyle(WS_THICKFRAME, MFS_MOVEFRAME, SWP_FRAMECHANGED);
    return m_nMenuState;
}

void COXSizableMiniDockFrameWnd::OnSize(UINT, int cx, int cy)
{
    if (cx == 0 && cy == 0) return;
    COXSizeControlBar* pBar = GetSizeBar();
    if (pBar && pBar->m_hWnd && pBar->IsWindowVisible()) {
        // The floating dock bar puts its bar flush with the client area,
        // borders and all, so the client size is the bar's window size.
        // (Growing it by the bar's borders would make every layout that
        // follows grow the frame again.)
        pBar->m_sizeFloat = CSize(cx, cy);
    }
    RecalcLayout();
}

void COXSizableMiniDockFrameWnd::OnClose()
{
    if (m_bClosing) return;
    m_bClosing = TRUE;
    if (m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI) {
        CMiniDockFrameWnd::OnClose();
        m_bClosing = FALSE;
        return;
    }
    COXSizeViewBar* pViewBar = GetViewBar();
    if (pViewBar && !pViewBar->m_bDestroying) {
        // Closing a floating view closes its child frame, when its document
        // lets it: the bar docks back hidden and goes, and its going undocks
        // and closes the child.
        COXMDIChildWndSizeDock* pChild = pViewBar->m_pChildFrame;
        CView* pView = pViewBar->m_pView;
        CDocument* pDoc = Alive(pView) ? pView->GetDocument() : nullptr;
        if (pDoc && Alive(pChild) && !pDoc->CanCloseFrame(pChild)) {
            m_bClosing = FALSE;
            return;
        }
        const HWND hWnd = m_hWnd;
        const HWND hBar = pViewBar->m_hWnd;
        if (CFrameWnd* pMain = pViewBar->m_pDockSite) pMain->ShowControlBar(pViewBar, FALSE, FALSE);
        if (pViewBar->m_pDockContext) pViewBar->m_pDockContext->ToggleDocking();
        if (::IsWindow(hBar)) ::SendMessage(hBar, WM_CLOSE, 0, 0);
        // The frame may be gone with its last bar.
        if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this) m_bClosing = FALSE;
        return;
    }
    COXSizeControlBar* pBar = GetSizeBar();
    if (pBar && (pBar->m_dwSizeBarStyle & SIZEBAR_DESTROYONCLOSE)) {
        // The frame goes (and this object with it), then the bar object.
        const HWND hWnd = m_hWnd;
        const BOOL bBarDeletesItself = pBar->m_bAutoDelete;
        DestroyWindow();
        if (!bBarDeletesItself) delete pBar;
        if (::IsWindow(hWnd)) m_bClosing = FALSE;
        return;
    }
    CMiniDockFrameWnd::OnClose();
    m_bClosing = FALSE;
}

void COXSizableMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    if (PrepareSystemMenu() == 2) {
        if (SizingHit(nHitTest)) {
            CWnd* pTop = GetTopLevelParent();
            CWnd* pForeground = CWnd::GetForegroundWindow();
            if (pTop && pTop != this && pForeground != pTop && !pTop->IsChild(pForeground))
                pTop->SetForegroundWindow();
            Default();
            return;
        }
        if (nHitTest == HTSYSMENU) {
            // The small caption's button: pressed while its menu is open.
            CRect rectWindow;
            GetWindowRect(&rectWindow);
            const int frame = ::GetSystemMetrics(SM_CXFRAME);
            const int button = ::GetSystemMetrics(SM_CYSMCAPTION);
            CRect rectButton(frame, frame, frame + button, frame + button);
            HDC dc = ::GetWindowDC(m_hWnd);
            if (dc) ::InvertRect(dc, &rectButton);
            CRect rectExclude = rectButton;
            rectExclude.OffsetRect(rectWindow.TopLeft());
            TPMPARAMS params{sizeof(TPMPARAMS), rectExclude};
            const UINT nCmd = static_cast<UINT>(::TrackPopupMenuEx(
                ::GetSystemMenu(m_hWnd, FALSE), TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN, rectExclude.left,
                rectExclude.bottom, m_hWnd, &params));
            if (dc) {
                if (::IsWindow(m_hWnd)) ::InvertRect(dc, &rectButton);
                ::ReleaseDC(m_hWnd, dc);
            }
            if (nCmd && ::IsWindow(m_hWnd)) SendMessage(WM_SYSCOMMAND, nCmd);
            return;
        }
    }
    CMiniDockFrameWnd::OnNcLButtonDown(nHitTest, point);
}

int COXSizableMiniDockFrameWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message)
{
    const HWND hWnd = m_hWnd;
    const int result = (PrepareSystemMenu() == 2 && SizingHit(nHitTest))
                           ? static_cast<int>(Default())
                           : CMiniDockFrameWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
    if (::IsWindow(hWnd))
        if (COXSizeViewBar* pViewBar = GetViewBar()) pViewBar->SendMessage(UM_VIEWBAR_ACTIVATE, 1, 3);
    return result;
}

// The system menu opens: whatever mode the frame was in (a combo box's list
// open, say) ends first.
// For a floating view the menu also offers to give the view back to its
// child frame ("Dock window", checked while the view is in its bar).
void COXSizableMiniDockFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    AfxCancelModes(m_hWnd);
    COXSizeViewBar* pViewBar = GetViewBar();
    if (!pPopupMenu || !pViewBar || !Alive(pViewBar->m_pChildFrame)) return;
    // The caption button opens the system menu as a popup of its own.
    if (!bSysMenu && pPopupMenu->m_hMenu != ::GetSystemMenu(m_hWnd, FALSE)) return;
    COXMDIChildWndSizeDock* pChild = pViewBar->m_pChildFrame;
    const UINT nDock = COXMDIChildWndSizeDock::GetDockCommandId();
    // Opened again, the menu keeps its one item.
    if (pPopupMenu->GetMenuState(nDock, MF_BYCOMMAND) == static_cast<UINT>(-1)) {
        pPopupMenu->AppendMenu(MF_SEPARATOR);
        pPopupMenu->AppendMenu(MF_STRING, nDock, pChild->m_strDockMenuText);
    }
    pPopupMenu->CheckMenuItem(nDock, MF_BYCOMMAND | (pChild->IsDocked() ? MF_CHECKED : MF_UNCHECKED));
}

void COXSizableMiniDockFrameWnd::OnParentNotify(UINT message, LPARAM)
{
    // A click on the floating view makes its child the active one.
    switch (LOWORD(message)) {
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_RBUTTONDOWN:
        if (COXSizeViewBar* pViewBar = GetViewBar()) pViewBar->SendMessage(UM_VIEWBAR_ACTIVATE, 1, 3);
        break;
    default:
        break;
    }
}

void COXSizableMiniDockFrameWnd::OnSysCommand(UINT nID, LPARAM lParam)
{
    COXSizeViewBar* pViewBar = GetViewBar();
    if (pViewBar && nID == COXMDIChildWndSizeDock::GetDockCommandId()) {
        if (Alive(pViewBar->m_pChildFrame)) pViewBar->m_pChildFrame->ToggleDockState();
        return;
    }
    // A floating frame has no menu bar of its own: Alt with a letter opens
    // the menu of the frame it floats over. The focus stays here, so the
    // command chosen acts on the field the user was typing in. Alt+Space
    // still opens this frame's window menu.
    if ((nID & 0xFFF0) == SC_KEYMENU && lParam != 0 && lParam != u' ') {
        const HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        const HWND frame = owner ? ::GetAncestor(owner, GA_ROOT) : nullptr;
        if (frame && frame != m_hWnd) {
            ::SendMessage(frame, WM_SYSCOMMAND, nID, lParam);
            return;
        }
    }
    CMiniDockFrameWnd::OnSysCommand(nID, lParam);
}

void COXSizableMiniDockFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CMiniDockFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    // Focusing the view may activate the main frame and this frame again in
    // turn: only the outermost activation is passed on.
    COXSizeViewBar* pViewBar = GetViewBar();
    if (!pViewBar || m_bActivatingView) return;
    const HWND hWnd = m_hWnd;
    m_bActivatingView = TRUE;
    pViewBar->SendMessage(UM_VIEWBAR_ACTIVATE, nState != WA_INACTIVE, 3);
    if (::IsWindow(hWnd)) m_bActivatingView = FALSE;
}

BOOL COXSizableMiniDockFrameWnd::OnNcActivate(BOOL bActive)
{
    COXSizeViewBar* pViewBar = GetViewBar();
    if (!pViewBar) return CMiniDockFrameWnd::OnNcActivate(bActive);
    // No active caption while another child is the active one.
    if (bActive && !pViewBar->IsChildActive()) bActive = FALSE;
    return static_cast<BOOL>(DefWindowProc(WM_NCACTIVATE, bActive, 0));
}
