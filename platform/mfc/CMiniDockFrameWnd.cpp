/*
 * Builds the floating frame around its dock bar and turns mouse actions on the caption into
 * docking actions. Create makes the frame first and the dock bar second, with layout held off
 * until both exist. The caption handlers treat a frame for a single bar differently from one with
 * CBRS_FLOAT_MULTI, which moves as an ordinary window.
 */
#include "platform/mfc/CMiniDockFrameWnd.h"

#include "platform/mfc/CDockContext.h"

IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
    ON_WM_CLOSE()
    ON_WM_NCLBUTTONDOWN()
    ON_WM_NCLBUTTONDBLCLK()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle)
{
    // RecalcLayout returns at once while this is set, so messages sent during creation cannot lay
    // out a dock bar that does not exist yet. Each way out clears it again.
    m_bInRecalcLayout = TRUE;
    const DWORD style = kFrameStyle | MFS_MOVEFRAME | MFS_SYNCACTIVE | MFS_BLOCKSYSMENU | FWS_SNAPTOBARS;
    if (!CMiniFrameWnd::CreateEx(0, nullptr, u"", style, CRect(0, 0, 0, 0), pParent)) {
        m_bInRecalcLayout = FALSE;
        return FALSE;
    }
    // Only the direction matters here: a right-aligned bar gives LEFT and a bottom-aligned one
    // gives TOP.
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
    // Slot 0 is skipped, and slots without a bar are passed over.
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
    // The caption is set only when it differs, so repeated layouts do not redraw it.
    if (current != title) SetWindowText(title);
}

// The base handler is not called, since it would go on to destroy the frame.
void CMiniDockFrameWnd::OnClose() { m_wndDockBar.ShowAll(FALSE); }

void CMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint point)
{
    if (nHitTest == HTCAPTION && !(m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
        CControlBar* pBar = GetFirstBar();
        if (pBar && pBar->m_pDockContext) {
            pBar->m_pDockContext->StartDrag(point);
            // Returning here keeps the system's own window move from starting alongside the drag.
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
