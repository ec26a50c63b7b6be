#include "platform/mfc/CMiniDockFrameWnd.h"

#include "platform/mfc/CDockContext.h"

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
    ON_WM_CLOSE()
    ON_WM_GETMINMAXINFO()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONDBLCLK()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    m_bInRecalcLayout = TRUE;
    DWORD style = kFrameStyle | MFS_SYNCACTIVE | MFS_BLOCKSYSMENU | FWS_SNAPTOBARS;
    style |= (dwBarStyle & CBRS_SIZE_DYNAMIC) ? MFS_4THICKFRAME : MFS_MOVEFRAME;
    if (!CMiniFrameWnd::CreateEx(0, nullptr, u"", style, CRect(0, 0, 0, 0), pParent)) {
        m_bInRecalcLayout = FALSE;
        return FALSE;
    }
    DWORD dockStyle = (dwBarStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) ? CBRS_ALIGN_LEFT : CBRS_ALIGN_TOP;
    dockStyle |= dwBarStyle & CBRS_FLOAT_MULTI;
    // Made as a child of the frame the bars belong to (so that it is one
    // of its bars and keeps it as owner), then moved in here.
    if (!m_wndDockBar.Create(pParent, WS_CHILD | WS_VISIBLE | dockStyle, AFX_IDW_DOCKBAR_FLOAT)) {
        m_bInRecalcLayout = FALSE;
        return FALSE;
    }
    m_wndDockBar.SetParent(this);
    m_bInRecalcLayout = FALSE;
    return TRUE;
}

CControlBar* CMiniDockFrameWnd::GetFirstBar() const
{
    for (int i = 1; i < static_cast<int>(m_wndDockBar.m_arrBars.GetSize()); ++i)
        if (CControlBar* pBar = m_wndDockBar.GetDockedControlBar(i)) return pBar;
    return nullptr;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL bNotify)
{
    if (m_bInRecalcLayout) return;
    CMiniFrameWnd::RecalcLayout(bNotify);
    // The caption shows the name of the bar inside.
    CString title;
    if (CControlBar* pBar = GetFirstBar()) pBar->GetWindowText(title);
    CString current;
    GetWindowText(current);
    if (current != title) SetWindowText(title);
}

void CMiniDockFrameWnd::OnClose() { m_wndDockBar.ShowAll(FALSE); }

void CMiniDockFrameWnd::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CMiniFrameWnd::OnGetMinMaxInfo(lpMMI);
    // The frame fits its bar however small: no larger minimum than its edges.
    CRect edges(0, 0, 0, 0);
    ::AdjustWindowRectEx(&edges, GetStyle(), FALSE, GetExStyle());
    lpMMI->ptMinTrackSize.x = edges.Width();
    lpMMI->ptMinTrackSize.y = edges.Height();
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    if (nHitTest == HTCAPTION && !(m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
        CControlBar* pBar = GetFirstBar();
        if (pBar && pBar->m_pDockContext) {
            pBar->m_pDockContext->StartDrag(point);
            return;
        }
    }
    if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT && !(m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
        // An edge of a bar of dynamic size: the bar rewraps to the new size.
        CControlBar* pBar = GetFirstBar();
        if (pBar && (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) && pBar->m_pDockContext) {
            pBar->m_pDockContext->StartResize(static_cast<int>(nHitTest), point);
            return;
        }
    }
    CMiniFrameWnd::OnNcLButtonDown(nHitTest, point);
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT nHitTest, CPoint point)
{
    if (nHitTest == HTCAPTION && !(m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
        CControlBar* pBar = GetFirstBar();
        if (pBar && pBar->m_pDockContext) {
            pBar->m_pDockContext->ToggleDocking();
            return;
        }
    }
    CMiniFrameWnd::OnNcLButtonDblClk(nHitTest, point);
}
