/*
 * Draws a rectangle with optional outline, hatching and handles, tells which part a point hits,
 * and lets the user drag it. A handle's number names the edges of m_rect it moves, and m_rect may
 * be inverted, with right less than left or bottom less than top; NormalizeHit translates between
 * that number and the place on screen. Dragging runs a message loop of its own in TrackHandle,
 * which passes each new rectangle through AdjustRect, OnChangedRect and DrawTrackerRect.
 */
#include "platform/mfc/CRectTracker.h"

#include "platform/gdi/drawing.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/keyboard.h"

#include <cstdlib>

namespace {

CRect Normalized(const CRect& r)
{
    CRect n = r;
    if (n.left > n.right) std::swap(n.left, n.right);
    if (n.top > n.bottom) std::swap(n.top, n.bottom);
    return n;
}

// Which edges a handle moves: -1 none, 0 left/top, 1 right/bottom.
struct Edges {
    int x;
    int y;
};
Edges EdgesOf(int nHandle)
{
    switch (nHandle) {
    case CRectTracker::hitTopLeft: return {0, 0};
    case CRectTracker::hitTopRight: return {1, 0};
    case CRectTracker::hitBottomRight: return {1, 1};
    case CRectTracker::hitBottomLeft: return {0, 1};
    case CRectTracker::hitTop: return {-1, 0};
    case CRectTracker::hitRight: return {1, -1};
    case CRectTracker::hitBottom: return {-1, 1};
    case CRectTracker::hitLeft: return {0, -1};
    default: return {-1, -1};
    }
}

// Null for -1, so that callers leave alone an axis the handle does not move.
LONG* XEdge(CRect& r, int e) { return e == 0 ? &r.left : e == 1 ? &r.right : nullptr; }
LONG* YEdge(CRect& r, int e) { return e == 0 ? &r.top : e == 1 ? &r.bottom : nullptr; }

} // namespace

CRectTracker::CRectTracker() = default;

CRectTracker::CRectTracker(LPCRECT lpSrcRect, UINT nStyle) : m_nStyle(nStyle)
{
    if (lpSrcRect) m_rect = *lpSrcRect;
}

CRectTracker::~CRectTracker() = default;

int CRectTracker::GetHandleSize(LPCRECT lpRect) const
{
    // Handles shrink on a rectangle too small to hold them side by side.
    int size = m_nHandleSize;
    if (!(m_nStyle & resizeOutside) && lpRect) {
        const CRect r = Normalized(CRect(*lpRect));
        // A quarter of the shorter side is the limit: a rectangle of 20 by 12 allows 3 pixels.
        // Below 4 pixels the quotient is 0, so the size is held at 1.
        const int fit = std::min(r.Width(), r.Height()) / 4;
        if (fit < size) size = std::max(fit, 1);
    }
    return size;
}

UINT CRectTracker::GetHandleMask() const
{
    UINT mask = 0x0F;  // the corners
    const int room = m_nHandleSize * 3;
    // A side handle needs room for three handles and more than 4 pixels besides: with handles of
    // 8, a width of 28 shows none at top and bottom, and 29 does. The bit number is the handle
    // number.
    if (std::abs(m_rect.Width()) - room > 4) mask |= (1u << hitTop) | (1u << hitBottom);
    if (std::abs(m_rect.Height()) - room > 4) mask |= (1u << hitLeft) | (1u << hitRight);
    return mask;
}

// Swaps the edge on each inverted axis and looks up the handle with that pair: with left 50 and
// right 10, hitTopLeft becomes hitTopRight. A second call gives the first handle back, so it works
// in both directions.
int CRectTracker::NormalizeHit(int nHandle) const
{
    if (nHandle == hitMiddle || nHandle == hitNothing) return nHandle;
    Edges e = EdgesOf(nHandle);
    if (m_rect.right < m_rect.left && e.x >= 0) e.x = 1 - e.x;
    if (m_rect.bottom < m_rect.top && e.y >= 0) e.y = 1 - e.y;
    for (int h = hitTopLeft; h <= hitLeft; ++h) {
        const Edges f = EdgesOf(h);
        if (f.x == e.x && f.y == e.y) return h;
    }
    return nHandle;
}

void CRectTracker::GetHandleRect(int nHandle, CRect* pHandleRect) const
{
    CRect r = Normalized(m_rect);
    if (m_nStyle & (solidLine | dottedLine)) r.InflateRect(1, 1);
    const int size = GetHandleSize(&m_rect);
    // With a line, outside handles of 8 pixels and a left edge at 100, r.left goes to 99 and then
    // 92, so the left handle spans 92 to 100 and ends where the rectangle begins.
    if (m_nStyle & resizeOutside) r.InflateRect(size - 1, size - 1);
    const Edges e = EdgesOf(NormalizeHit(nHandle));
    const int x = e.x == 0 ? r.left : e.x == 1 ? r.right - size : r.left + (r.Width() - size) / 2;
    const int y = e.y == 0 ? r.top : e.y == 1 ? r.bottom - size : r.top + (r.Height() - size) / 2;
    pHandleRect->SetRect(x, y, x + size, y + size);
}

void CRectTracker::GetTrueRect(LPRECT lpTrueRect) const
{
    if (!lpTrueRect) return;
    CRect r = Normalized(m_rect);
    int grow = 0;
    if (m_nStyle & (solidLine | dottedLine)) grow = 1;
    // Replaces the single pixel of the line rather than adding to it. The result must cover the
    // handles, because HitTestHandles first rejects points outside it.
    if (m_nStyle & (resizeOutside | hatchedBorder)) grow = GetHandleSize(&m_rect);
    r.InflateRect(grow, grow);
    *lpTrueRect = r;
}

int CRectTracker::HitTestHandles(CPoint point) const
{
    CRect truth;
    GetTrueRect(&truth);
    if (!truth.PtInRect(point)) return hitNothing;
    if (m_nStyle & (resizeInside | resizeOutside)) {
        const UINT mask = GetHandleMask();
        // Where handles overlap, the lowest number wins.
        for (int h = hitTopLeft; h <= hitLeft; ++h) {
            if (!(mask & (1u << h))) continue;
            CRect hr;
            GetHandleRect(h, &hr);
            if (hr.PtInRect(point)) return h;
        }
    }
    // A hatched border moves the rectangle like its middle.
    if (Normalized(m_rect).PtInRect(point) || (m_nStyle & hatchedBorder)) return hitMiddle;
    return hitNothing;
}

int CRectTracker::HitTest(CPoint point) const
{
    const int h = HitTestHandles(point);
    // Track uses the number from HitTestHandles, which names the edge to move; callers of this
    // method get the handle as it looks on screen.
    return h == hitNothing || h == hitMiddle ? h : NormalizeHit(h);
}

BOOL CRectTracker::SetCursor(CWnd* pWnd, UINT nHitTest) const
{
    if (nHitTest != HTCLIENT || !pWnd) return FALSE;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(pWnd->m_hWnd, &pt);
    const int h = HitTest(CPoint(pt));
    LPCTSTR cursor = nullptr;
    switch (h) {
    case hitTopLeft:
    case hitBottomRight: cursor = IDC_SIZENWSE; break;
    case hitTopRight:
    case hitBottomLeft: cursor = IDC_SIZENESW; break;
    case hitTop:
    case hitBottom: cursor = IDC_SIZENS; break;
    case hitLeft:
    case hitRight: cursor = IDC_SIZEWE; break;
    case hitMiddle: cursor = IDC_SIZEALL; break;
    // FALSE leaves the cursor for the caller to set.
    default: return FALSE;
    }
    ::SetCursor(::LoadCursor(nullptr, cursor));
    return TRUE;
}

void CRectTracker::Draw(CDC* pDC) const
{
    if (!pDC || !pDC->m_hDC) return;
    HDC dc = pDC->m_hDC;
    const int saved = ::SaveDC(dc);
    const CRect r = Normalized(m_rect);
    const int size = GetHandleSize(&m_rect);
    ::SetBkMode(dc, TRANSPARENT);
    if (m_nStyle & (solidLine | dottedLine)) {
        HPEN pen = ::CreatePen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 0, RGB(0, 0, 0));
        HGDIOBJ oldPen = ::SelectObject(dc, pen);
        HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
        // One pixel outside, so the line does not cover the rectangle's own content.
        CRect outline = r;
        outline.InflateRect(1, 1);
        ::Rectangle(dc, outline.left, outline.top, outline.right, outline.bottom);
        ::SelectObject(dc, oldBrush);
        ::SelectObject(dc, oldPen);
        ::DeleteObject(pen);
    }
    if (m_nStyle & (hatchInside | hatchedBorder)) {
        HBRUSH hatch = ::CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
        if (m_nStyle & hatchInside) ::FillRect(dc, &r, hatch);
        if (m_nStyle & hatchedBorder) {
            CRect outer = r;
            outer.InflateRect(size, size);
            // The top and bottom bands take the corners and the side bands only the height between
            // them, so no part is hatched twice.
            const RECT bands[4] = {{outer.left, outer.top, outer.right, r.top},
                                   {outer.left, r.bottom, outer.right, outer.bottom},
                                   {outer.left, r.top, r.left, r.bottom},
                                   {r.right, r.top, outer.right, r.bottom}};
            for (const RECT& b : bands) ::FillRect(dc, &b, hatch);
        }
        ::DeleteObject(hatch);
    }
    if (m_nStyle & (resizeInside | resizeOutside)) {
        HBRUSH black = static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));
        const UINT mask = GetHandleMask();
        for (int h = hitTopLeft; h <= hitLeft; ++h) {
            if (!(mask & (1u << h))) continue;
            CRect hr;
            GetHandleRect(h, &hr);
            ::FillRect(dc, &hr, black);
        }
    }
    ::RestoreDC(dc, saved);
}

void CRectTracker::DrawTrackerRect(LPCRECT lpRect, CWnd*, CDC* pDC, CWnd*)
{
    if (!pDC || !lpRect) return;
    // An inverted outline: drawn twice it is gone.
    const CRect r = Normalized(CRect(*lpRect));
    ::DrawFocusRect(pDC->m_hDC, &r);
    m_rectLast = r;
    m_sizeLast = CSize(1, 1);
}

void CRectTracker::AdjustRect(int nHandle, LPRECT lpRect)
{
    if (nHandle == hitMiddle || !lpRect) return;
    const Edges e = EdgesOf(nHandle);
    CRect& r = *reinterpret_cast<CRect*>(lpRect);
    // The moved edge stops where the rectangle would get smaller than the minimum.
    auto clamp = [&](LONG* moved, LONG fixed, int minSize, bool movedIsFar) {
        if (!moved) return;
        const int dir = movedIsFar ? 1 : -1;
        // With a minimum of 10 and the right edge fixed at 100, a left edge dragged to 95 has
        // extent 5 and is put at 90.
        const int extent = (*moved - fixed) * dir;  // positive: not inverted
        if (extent < 0 && m_bAllowInvert) {
            // An inverted rectangle keeps the minimum on the other side: with left fixed at 100, a
            // right edge at 97 goes to 90. Without inversion the same edge goes to 110.
            if (-extent < minSize) *moved = fixed - dir * minSize;
        } else if (extent < minSize) {
            *moved = fixed + dir * minSize;
        }
    };
    if (e.x >= 0) clamp(XEdge(r, e.x), e.x == 1 ? r.left : r.right, m_sizeMin.cx, e.x == 1);
    if (e.y >= 0) clamp(YEdge(r, e.y), e.y == 1 ? r.top : r.bottom, m_sizeMin.cy, e.y == 1);
}

void CRectTracker::OnChangedRect(const CRect&) {}

BOOL CRectTracker::Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert, CWnd* pWndClipTo)
{
    const int h = HitTestHandles(point);
    if (h < 0) return FALSE;
    m_bAllowInvert = bAllowInvert;
    return TrackHandle(h, pWnd, point, pWndClipTo);
}

BOOL CRectTracker::TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert)
{
    m_bAllowInvert = bAllowInvert;
    // Starts empty at the press, with the bottom right corner following the mouse. The former
    // rectangle is lost: a cancelled drag or a plain click leaves this empty one.
    m_rect.SetRect(point.x, point.y, point.x, point.y);
    return TrackHandle(hitBottomRight, pWnd, point, nullptr);
}

BOOL CRectTracker::TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo)
{
    // A drag does not start while a window of this thread holds the mouse capture.
    if (!pWnd || !pWnd->m_hWnd || ::GetCapture()) return FALSE;
    HWND hWnd = pWnd->m_hWnd;
    ::SetCapture(hWnd);
    ::UpdateWindow(hWnd);

    const CRect saved = m_rect;
    // The edges this handle moves, and how far the press was from them.
    Edges e = EdgesOf(nHandle);
    // The middle moves left and top like a corner; the size is put back after each move.
    if (nHandle == hitMiddle) e = {0, 0};
    CRect work = m_rect;
    LONG* px = XEdge(work, e.x);
    LONG* py = YEdge(work, e.y);
    // Keeps the grip under the mouse: with the edge at 50 and the press at 53, dx is 3, and a move
    // to 60 puts the edge at 57.
    const int dx = px ? point.x - *px : 0;
    const int dy = py ? point.y - *py : 0;

    CDC* pDC = (pWndClipTo ? pWndClipTo : pWnd)->GetDC();
    bool moved = false;
    bool cancelled = false;
    for (;;) {
        MSG msg;
        // WM_QUIT is posted again so that the outer message loop sees it too.
        if (::GetMessage(&msg, nullptr, 0, 0) <= 0) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            cancelled = true;
            break;
        }
        if (::GetCapture() != hWnd) {
            // Someone took the mouse away: the change is undone.
            cancelled = true;
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            const CRect old = m_rect;
            // The casts keep the sign: with the capture held, the mouse can be left of or above
            // the client area, where coordinates are negative.
            CPoint at(static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam)));
            if (msg.hwnd != hWnd) ::MapWindowPoints(msg.hwnd, hWnd, &at, 1);
            work = m_rect;
            px = XEdge(work, e.x);
            py = YEdge(work, e.y);
            if (px) *px = at.x - dx;
            if (py) *py = at.y - dy;
            if (nHandle == hitMiddle) {
                // The saved width and height are signed, so an inverted rectangle stays inverted
                // while it moves.
                work.right = work.left + saved.Width();
                work.bottom = work.top + saved.Height();
            }
            AdjustRect(nHandle, &work);
            m_rect = work;
            m_bFinalErase = msg.message == WM_LBUTTONUP;
            // A move that AdjustRect turns back into the same rectangle draws nothing, as a second
            // outline in the same place would erase the first.
            if (old != m_rect || m_bFinalErase) {
                // Before the first change no outline is on screen, and drawing one here would
                // leave it behind.
                if (moved) {
                    m_bErase = TRUE;
                    DrawTrackerRect(&old, pWndClipTo, pDC, pWnd);
                }
                OnChangedRect(old);
                if (!m_bFinalErase) moved = true;
            }
            // The last outline has been erased above and no new one follows; showing the final
            // rectangle is up to the caller.
            if (m_bFinalErase) break;
            if (old != m_rect) {
                m_bErase = FALSE;
                DrawTrackerRect(&m_rect, pWndClipTo, pDC, pWnd);
            }
            continue;
        }
        if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            cancelled = true;
            break;
        }
        // Other mouse and key messages are dropped during the drag, while the rest, such as
        // painting and timers, are dispatched.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) continue;
        if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) continue;
        ::DispatchMessage(&msg);
    }
    if (cancelled) {
        if (moved) {
            m_bErase = m_bFinalErase = TRUE;
            // m_rect still holds the outline on screen, so it is erased before the saved rectangle
            // comes back.
            DrawTrackerRect(&m_rect, pWndClipTo, pDC, pWnd);
        }
        m_rect = saved;
    }
    (pWndClipTo ? pWndClipTo : pWnd)->ReleaseDC(pDC);
    // The capture may have gone to another window, which must keep it.
    if (::GetCapture() == hWnd) ::ReleaseCapture();
    if (!moved) m_rect = saved;  // a click without a move changes nothing
    m_bErase = m_bFinalErase = FALSE;
    // A drag that ends where it began answers FALSE, like a cancelled one.
    return m_rect != saved;
}
