#include "framework/docking/COXMDIFloatWnd.h"

#include "framework/docking/COXSizeControlBar.h"

#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/afxres.h"

IMPLEMENT_DYNCREATE(COXMDIFloatWnd, COXMDIChildWndSizeDock)

BEGIN_MESSAGE_MAP(COXMDIFloatWnd, COXMDIChildWndSizeDock)
    ON_WM_SIZE()
    ON_WM_SHOWWINDOW()
    ON_WM_CLOSE()
    ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

COXMDIFloatWnd::COXMDIFloatWnd() = default;
COXMDIFloatWnd::~COXMDIFloatWnd() = default;

BOOL COXMDIFloatWnd::CreateFloat(CWnd* pParent, DWORD dwBarStyle)
{
    // One class for every such window of the process: double clicks reach
    // the bar's caption.
    static const CString kClassName = AfxRegisterWndClass(CS_DBLCLKS);
    auto* pMDIFrame = DYNAMIC_DOWNCAST(CMDIFrameWnd, pParent);
    if (!pMDIFrame) return FALSE;
    m_bCreating = TRUE;
    const BOOL bCreated =
        Create(kClassName, u"", WS_CHILD | WS_CLIPCHILDREN | WS_OVERLAPPEDWINDOW, rectDefault, pMDIFrame);
    m_bCreating = FALSE;
    if (!bCreated) return FALSE;
    DWORD dwDockStyle = (dwBarStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP;
    dwDockStyle |= dwBarStyle & CBRS_FLOAT_MULTI;
    // Made as a child of the main frame (one of its bars, owned by it),
    // then moved in here.
    if (!m_wndDockBar.Create(pParent, WS_CHILD | WS_VISIBLE | dwDockStyle, AFX_IDW_DOCKBAR_FLOAT)) return FALSE;
    m_wndDockBar.SetParent(this);
    return TRUE;
}

BOOL COXMDIFloatWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    const BOOL ok = COXMDIChildWndSizeDock::PreCreateWindow(cs);
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return ok;
}

CControlBar* COXMDIFloatWnd::GetSingleBar() const
{
    if (m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI) return nullptr;
    for (int i = 1; i < static_cast<int>(m_wndDockBar.m_arrBars.GetSize()); ++i)
        if (CControlBar* pBar = m_wndDockBar.GetDockedControlBar(i)) return pBar;
    return nullptr;
}

void COXMDIFloatWnd::RecalcLayout(BOOL bNotify)
{
    if (m_bCreating) return;
    CFrameWnd::RecalcLayout(bNotify);
    // The window is named after the bar it holds.
    CString title;
    if (m_wndDockBar.m_hWnd) m_wndDockBar.GetWindowText(title);
    if (title.IsEmpty())
        if (CControlBar* pBar = GetSingleBar()) pBar->GetWindowText(title);
    CString current;
    GetWindowText(current);
    if (current != title) SetWindowText(title);
}

void COXMDIFloatWnd::OnSize(UINT nType, int cx, int cy)
{
    auto* pBar = DYNAMIC_DOWNCAST(COXSizeControlBar, GetSingleBar());
    if ((cx != 0 || cy != 0) && pBar && pBar->m_hWnd && pBar->IsWindowVisible()) {
        // The floating dock bar puts its bar flush with the client area,
        // borders and all, so the client size is the bar's window size.
        // (Growing it by the bar's borders would make every layout that
        // follows grow the frame again.)
        pBar->m_sizeFloat = CSize(cx, cy);
    }
    COXMDIChildWndSizeDock::OnSize(nType, cx, cy);
}

void COXMDIFloatWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    COXMDIChildWndSizeDock::OnWindowPosChanged(lpwndpos);
    // Floating again later starts where this window stands now.
    CControlBar* pBar = GetSingleBar();
    if (pBar && pBar->m_pDockContext) {
        CRect rect;
        GetWindowRect(&rect);
        pBar->m_pDockContext->m_ptMRUFloatPos = rect.TopLeft();
    }
}

void COXMDIFloatWnd::OnShowWindow(BOOL bShow, UINT nStatus)
{
    if (bShow && nStatus == 0) ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    COXMDIChildWndSizeDock::OnShowWindow(bShow, nStatus);
}

void COXMDIFloatWnd::OnClose()
{
    CControlBar* pBar = GetSingleBar();
    auto* pSizeBar = DYNAMIC_DOWNCAST(COXSizeControlBar, pBar);
    if (pSizeBar && (pSizeBar->m_dwSizeBarStyle & SIZEBAR_DESTROYONCLOSE)) {
        const BOOL bBarDeletesItself = pSizeBar->m_bAutoDelete;
        COXMDIChildWndSizeDock::OnClose();
        if (!bBarDeletesItself) delete pSizeBar;
        return;
    }
    // Any other bar hides; the next MDI child becomes the active one.
    if (pBar && pBar->m_hWnd) pBar->SendMessage(WM_COMMAND, ID_SIZEBAR_HIDE);
}
