/*
 * Keeps a dragged rectangle within a limit and on its locked axis, and shows it as an inverted
 * frame. TrackMove notes the starting rectangle and enters the framework's tracking loop, which
 * calls AdjustRect to correct new positions and DrawTrackerRect to show them. AdjustRect takes the
 * size and the locked edges from m_rectStart, so that field must be set before tracking starts.
 */
#include "controlpack/COXRectTracker.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CWnd.h"

#include <algorithm>

COXRectTracker::COXRectTracker() : m_rectLimit(0, 0, 0, 0), m_rectStart(0, 0, 0, 0) {}

COXRectTracker::COXRectTracker(LPCRECT lpSrcRect, UINT nStyle)
    : CRectTracker(lpSrcRect, nStyle), m_rectLimit(0, 0, 0, 0), m_rectStart(0, 0, 0, 0)
{
}

COXRectTracker::~COXRectTracker() = default;

BOOL COXRectTracker::TrackMove(CWnd* pWnd, CWnd* pWndClipTo, CPoint point)
{
    m_rectStart = m_rect;
    m_bAllowInvert = FALSE;
    return TrackHandle(hitMiddle, pWnd, point, pWndClipTo);
}

void COXRectTracker::AdjustRect(int nHandle, LPRECT lpRect)
{
    if (!lpRect) return;
    CRect& r = *reinterpret_cast<CRect*>(lpRect);
    const bool limited = m_rectLimit.left || m_rectLimit.top || m_rectLimit.right || m_rectLimit.bottom;
    if (limited) {
        if (nHandle == hitMiddle) {
            const CSize size = m_rectStart.IsRectNull() ? r.Size() : m_rectStart.Size();
            // An empty range: its lower end wins.
            int left = std::min<int>(r.left, m_rectLimit.right);
            left = std::max<int>(left, m_rectLimit.left);
            // With a limit from 0 to 200 the top stops at 190. With a limit from 195 to 200 the
            // next line puts it at 195.
            int top = std::min<int>(r.top, m_rectLimit.bottom - 10);
            top = std::max<int>(top, m_rectLimit.top);
            r.SetRect(left, top, left + size.cx, top + size.cy);
        } else {
            CRect cut;
            if (!cut.IntersectRect(&r, &m_rectLimit)) cut.SetRectEmpty();
            r = cut;
        }
    }
    CRectTracker::AdjustRect(nHandle, lpRect);
    // The locks come after the limit and the base class, so a locked axis keeps its starting edges
    // whatever those did.
    if (m_nStyle & horizontalOnly) {
        r.top = m_rectStart.top;
        r.bottom = m_rectStart.bottom;
    }
    if (m_nStyle & verticalOnly) {
        r.left = m_rectStart.left;
        r.right = m_rectStart.right;
    }
}

void COXRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd)
{
    if (!lpRect || !pDC) return;
    CRect r(*lpRect);
    r.NormalizeRect();
    if (pWndClipTo && pWnd && pWndClipTo != pWnd && pWnd->m_hWnd && pWndClipTo->m_hWnd)
        ::MapWindowPoints(pWnd->m_hWnd, pWndClipTo->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    // An inverted frame: drawing it again takes it away. The framework calls
    // with m_bErase to take back the last frame.
    auto frame = [&](const CRect& f) {
        const int t = 2;
        pDC->PatBlt(f.left, f.top, f.Width(), std::min<int>(t, f.Height()), DSTINVERT);
        if (f.Height() > t) pDC->PatBlt(f.left, f.bottom - t, f.Width(), t, DSTINVERT);
        // The side strips leave out the corners, since a pixel inverted twice is back to its old
        // colour: a 100 by 50 frame has sides 46 high.
        if (f.Height() > 2 * t) {
            pDC->PatBlt(f.left, f.top + t, std::min<int>(t, f.Width()), f.Height() - 2 * t, DSTINVERT);
            if (f.Width() > t) pDC->PatBlt(f.right - t, f.top + t, t, f.Height() - 2 * t, DSTINVERT);
        }
    };
    if (m_bFinalErase || m_bErase) {
        // A nonzero m_sizeLast means a frame is on screen. It is taken back at m_rectLast, where
        // it was drawn, not at lpRect.
        if (m_sizeLast.cx) frame(m_rectLast);
        m_rectLast = r;
        m_sizeLast = CSize(0, 0);
        return;
    }
    frame(r);
    m_rectLast = r;
    m_sizeLast = CSize(2, 2);
}
