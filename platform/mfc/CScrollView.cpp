/*
 * Keeps the document's size in device pixels and uses the window's own scroll bars as the record
 * of the scroll position. SetScrollSizes converts the logical sizes and UpdateBars decides which
 * bars show. Scroll messages become a pixel offset in OnScroll, are limited in OnScrollBy and are
 * carried out by ScrollToDevicePosition. OnPrepareDC then reads the bar positions to shift the
 * drawing, so SetScrollSizes has to run before scrolling has any effect.
 */
#include "platform/mfc/CScrollView.h"

#include "platform/mfc/CFrameWnd.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CScrollView, CView)

const SIZE CScrollView::sizeDefault = {0, 0};

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CScrollView::CScrollView() = default;

// Turns a logical size into pixels. In MM_TEXT, before a mode is set, or without a window, the
// size comes back unchanged.
CSize CScrollView::LogToDev(SIZE s) const
{
    if (m_nMapMode == MM_TEXT || m_nMapMode == 0 || !m_hWnd) return s;
    // Other mapping modes: through a DC of the window set up like OnPrepareDC's.
    CClientDC dc(const_cast<CScrollView*>(this));
    dc.SetMapMode(m_nMapMode);
    POINT p = {s.cx, s.cy};
    dc.LPtoDP(&p, 1);
    // In the metric and English modes y grows upwards, so a positive height maps to a negative
    // pixel value; a size needs its magnitude.
    return CSize(std::abs(p.x), std::abs(p.y));
}

// May be called again when the document grows or shrinks. A zero page or line size asks for the
// default, worked out separately for each axis.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalLog = sizeTotal;
    m_totalDev = LogToDev(sizeTotal);
    m_pageDev = LogToDev(sizePage);
    m_lineDev = LogToDev(sizeLine);
    // Defaults: a page is a tenth of the whole, a line a tenth of a page.
    if (m_pageDev.cx == 0) m_pageDev.cx = m_totalDev.cx / 10;
    // A document 2000 pixels high gets a page of 200 and, below, a line of 20. The page has to be
    // settled first because the line is taken from it.
    if (m_pageDev.cy == 0) m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx == 0) m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0) m_lineDev.cy = m_pageDev.cy / 10;
    if (m_hWnd) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

void CScrollView::SetScaleToFitSize(SIZE sizeTotal) { SetScrollSizes(MM_TEXT, sizeTotal); }

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const
{
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

// The bars are the only store of the position, so a hidden or reset bar reads as the document's
// start.
CPoint CScrollView::GetDeviceScrollPosition() const
{
    return CPoint(GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT));
}

// Converts back to logical units; in a mode whose y axis points up, a view scrolled down reports a
// negative y.
CPoint CScrollView::GetScrollPosition() const
{
    CPoint pt = GetDeviceScrollPosition();
    if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
        CClientDC dc(const_cast<CScrollView*>(this));
        dc.SetMapMode(m_nMapMode);
        dc.DPtoLP(&pt, 1);
    }
    return pt;
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo)
{
    if (m_nMapMode != 0) pDC->SetMapMode(m_nMapMode);
    // A printed page starts at the document's origin, wherever the window
    // is scrolled to.
    CPoint org(0, 0);
    if (!pDC->IsPrinting()) {
        org = GetDeviceScrollPosition();
        if (m_bCenter) {
            CRect rc;
            GetClientRect(&rc);
            // A document narrower than the window gets a negative origin: 200 pixels in a client
            // of 300 gives -50, so drawing starts 50 pixels in from the left.
            if (m_totalDev.cx < rc.Width()) org.x = -(rc.Width() - m_totalDev.cx) / 2;
            if (m_totalDev.cy < rc.Height()) org.y = -(rc.Height() - m_totalDev.cy) / 2;
        }
    }
    pDC->SetViewportOrg(-org.x, -org.y);
    CView::OnPrepareDC(pDC, pInfo);
}

void CScrollView::UpdateBars()
{
    CRect rc;
    GetClientRect(&rc);
    // Bars take room: a bar is needed when the other's presence leaves too little.
    const int sbW = ::GetSystemMetrics(SM_CXVSCROLL), sbH = ::GetSystemMetrics(SM_CYHSCROLL);
    CSize client = rc.Size();
    // The client area excludes bars already showing. Adding them back gives the full room, so the
    // decision does not depend on the bars' present state.
    if (GetStyle() & WS_VSCROLL) client.cx += sbW;
    if (GetStyle() & WS_HSCROLL) client.cy += sbH;
    bool needH = m_totalDev.cx > client.cx, needV = m_totalDev.cy > client.cy;
    // One bar can force the other. With 17-pixel bars, a 300 by 200 document in 310 by 195 needs
    // the vertical bar; that leaves 293 across, so the horizontal one is needed too.
    if (needH && !needV) needV = m_totalDev.cy > client.cy - sbH;
    if (needV && !needH) needH = m_totalDev.cx > client.cx - sbW;
    if (needV) client.cx -= sbW;
    if (needH) client.cy -= sbH;
    for (int bar : {SB_HORZ, SB_VERT}) {
        const bool need = bar == SB_HORZ ? needH : needV;
        const int total = bar == SB_HORZ ? m_totalDev.cx : m_totalDev.cy;
        const int page = bar == SB_HORZ ? client.cx : client.cy;
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_PAGE | SIF_RANGE | SIF_POS;
        si.nMin = 0;
        // The range includes its last value. For a total of 1000 and a page of 300 it is 0 to 999,
        // and Windows stops the thumb at 999 - 300 + 1 = 700, which is maxPos below.
        si.nMax = need ? total - 1 : 0;
        si.nPage = need ? static_cast<UINT>(std::max(page, 0)) : 0;
        const int maxPos = std::max(0, total - page);
        // Keeps the place across a resize, pulled back when the larger window leaves less to
        // scroll.
        si.nPos = need ? std::min(GetScrollPos(bar), maxPos) : 0;
        ::SetScrollInfo(m_hWnd, bar, &si, TRUE);
        ::ShowScrollBar(m_hWnd, bar, need);
    }
}

// Both axes are limited to what the bars allow, so callers may pass positions outside the
// document.
void CScrollView::ScrollToDevicePosition(POINT ptDev)
{
    const CPoint old = GetDeviceScrollPosition();
    const int xMax = GetScrollLimit(SB_HORZ), yMax = GetScrollLimit(SB_VERT);
    ptDev.x = std::clamp<LONG>(ptDev.x, 0, std::max(0, xMax));
    ptDev.y = std::clamp<LONG>(ptDev.y, 0, std::max(0, yMax));
    SetScrollPos(SB_HORZ, ptDev.x);
    SetScrollPos(SB_VERT, ptDev.y);
    // The pixels move against the scroll: going from 40 to 60 shifts the contents by -20. The old
    // position therefore has to be read before the bars change.
    ScrollWindow(old.x - ptDev.x, old.y - ptDev.y);
}

void CScrollView::ScrollToPosition(POINT pt)
{
    CPoint dev(pt);
    if (m_nMapMode != MM_TEXT && m_nMapMode != 0) {
        CClientDC dc(this);
        dc.SetMapMode(m_nMapMode);
        dc.LPtoDP(&dev, 1);
        // Logical y is negative below the origin in the upward modes, while bar positions count
        // from 0 down.
        dev.y = std::abs(dev.y);
    }
    ScrollToDevicePosition(dev);
}

void CScrollView::FillOutsideRect(CDC* pDC, CBrush* pBrush)
{
    CRect rc;
    GetClientRect(&rc);
    const CPoint org = GetDeviceScrollPosition();
    // Device coordinates: the parts of the client right of and below the document.
    const int saved = pDC->SaveDC();
    // The caller's DC may carry a mapping mode and a shifted origin; both are set aside here and
    // brought back by RestoreDC.
    pDC->SetMapMode(MM_TEXT);
    pDC->SetViewportOrg(0, 0);
    CRect right(m_totalDev.cx - org.x, 0, rc.right, rc.bottom);
    CRect below(0, m_totalDev.cy - org.y, rc.right, rc.bottom);
    if (!right.IsRectEmpty()) pDC->FillRect(&right, pBrush);
    if (!below.IsRectEmpty()) pDC->FillRect(&below, pBrush);
    pDC->RestoreDC(saved);
}

// Resizes the frame by the difference between the window this view wants and the one it has, which
// leaves room for whatever else the frame holds.
void CScrollView::ResizeParentToFit(BOOL bShrinkOnly)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame) return;
    CRect want(0, 0, m_totalDev.cx, m_totalDev.cy);
    CalcWindowRect(&want);
    CRect now;
    GetWindowRect(&now);
    const int dx = want.Width() - now.Width(), dy = want.Height() - now.Height();
    if (bShrinkOnly && dx > 0 && dy > 0) return;
    CRect frameRect;
    frame->GetWindowRect(&frameRect);
    // When only shrinking, each axis is limited by itself: 40 too narrow and 20 too tall gives 0
    // and -20.
    const int nx = bShrinkOnly ? std::min(dx, 0) : dx, ny = bShrinkOnly ? std::min(dy, 0) : dy;
    frame->SetWindowPos(nullptr, 0, 0, frameRect.Width() + nx, frameRect.Height() + ny,
                        SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CScrollView::CalcWindowRect(LPRECT lpClientRect, UINT nAdjustType) { CView::CalcWindowRect(lpClientRect, nAdjustType); }

void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    // A mode of 0 means that SetScrollSizes has not run, so there are no sizes to set the bars
    // from.
    if (m_nMapMode != 0) UpdateBars();
}

// The low byte of nScrollCode is the horizontal code and the high byte the vertical one; 0xFF
// leaves that axis alone.
BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll)
{
    const CPoint pos = GetDeviceScrollPosition();
    CSize by(0, 0);
    // Gives the offset from the current position, so absolute requests subtract it: a thumb
    // dragged to 120 from 100 yields 20. SB_TOP and SB_BOTTOM go to the two ends of the range.
    auto step = [&](int code, int page, int line, int cur, int limit) {
        switch (code) {
        case SB_TOP: return -cur;
        case SB_BOTTOM: return limit - cur;
        case SB_LINEUP: return -line;
        case SB_LINEDOWN: return line;
        case SB_PAGEUP: return -page;
        case SB_PAGEDOWN: return page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: return static_cast<int>(nPos) - cur;
        default: return 0;
        }
    };
    const int hCode = LOBYTE(nScrollCode), vCode = HIBYTE(nScrollCode);
    if (hCode != 0xFF) by.cx = step(hCode, m_pageDev.cx, m_lineDev.cx, pos.x, GetScrollLimit(SB_HORZ));
    if (vCode != 0xFF) by.cy = step(vCode, m_pageDev.cy, m_lineDev.cy, pos.y, GetScrollLimit(SB_VERT));
    return OnScrollBy(by, bDoScroll);
}

// Returns TRUE when the position would change; with bDoScroll FALSE this is a query that moves
// nothing. At the end of the range the limited target equals the old position and the result is
// FALSE.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll)
{
    const CPoint old = GetDeviceScrollPosition();
    CPoint want = old + sizeScroll;
    want.x = std::clamp<LONG>(want.x, 0, std::max(0, GetScrollLimit(SB_HORZ)));
    want.y = std::clamp<LONG>(want.y, 0, std::max(0, GetScrollLimit(SB_VERT)));
    if (want == old) return FALSE;
    if (bDoScroll) ScrollToDevicePosition(want);
    return TRUE;
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    // A message from a scroll-bar control is first offered to that control; the view scrolls if it
    // was not handled there.
    if (pScrollBar && ReflectLastMsg(AfxHwndOf(reinterpret_cast<CWnd*>(pScrollBar)))) return;
    OnScroll(MAKEWORD(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (pScrollBar && ReflectLastMsg(AfxHwndOf(reinterpret_cast<CWnd*>(pScrollBar)))) return;
    OnScroll(MAKEWORD(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnMouseWheel(UINT, short zDelta, CPoint)
{
    // Three lines a notch, as the system's default.
    const int lines = -zDelta * 3 / WHEEL_DELTA;
    // Turning the wheel forward by 120 gives -3 lines, which moves towards the top.
    return OnScrollBy(CSize(0, lines * m_lineDev.cy));
}
