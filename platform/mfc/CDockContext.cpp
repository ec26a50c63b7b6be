/*
 * Runs the mouse loop that moves or resizes a dockable bar and hands the result to the frame that
 * is its dock site. StartDrag and StartResize take a snapshot of the bar's styles and rectangles
 * and enter Track, which keeps the capture and feeds the pointer to Move or Stretch. These change
 * just the outlines; the bar itself is docked, floated or resized in EndDrag or EndResize, once
 * CancelDrag has taken the outline away. m_bDragging tells the two kinds of loop apart.
 * ToggleDocking needs no loop and works from the places remembered in the MRU members.
 */
#include "platform/mfc/CDockContext.h"

#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/gdi/dc.h"

#include <algorithm>

namespace {
// True when either horizontal edge is among the bits. A bar's own style normally names one edge,
// but a dock style may allow several, so Horz and Vert can both hold for it.
bool Horz(DWORD dw) { return (dw & CBRS_ORIENT_HORZ) != 0; }
bool Vert(DWORD dw) { return (dw & CBRS_ORIENT_VERT) != 0; }

// Moves `rect` the least so that `pt` lies inside it.
void KeepPointInside(CRect& rect, CPoint pt)
{
    // A point on the border counts as inside and gives 0. When a 300 x 26 bar at (0, 0) is grabbed
    // at (200, 10), its vertical outline covers x 0 to 26, so dx = 200 - 26 = 174 moves it to
    // 174..200, just under the pointer.
    const int dx = pt.x < rect.left ? pt.x - rect.left : pt.x > rect.right ? pt.x - rect.right : 0;
    const int dy = pt.y < rect.top ? pt.y - rect.top : pt.y > rect.bottom ? pt.y - rect.bottom : 0;
    rect.OffsetRect(dx, dy);
}

// The window rectangle of a floating frame whose client area is `client`.
CRect FloatingFrameRect(const CRect& client, DWORD dwBarStyle)
{
    CRect r = client;
    ::AdjustWindowRectEx(&r, CMiniDockFrameWnd::FrameStyle(dwBarStyle), FALSE, WS_EX_TOOLWINDOW);
    return r;
}

// A corner belongs to two of these tests: HTTOPLEFT is a left and a top edge, so Stretch moves
// both.
bool LeftEdge(int hit) { return hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT; }
bool RightEdge(int hit) { return hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT; }
bool TopEdge(int hit) { return hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT; }
bool BottomEdge(int hit) { return hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT; }
} // namespace

CDockContext::CDockContext(CControlBar* pBar) : m_pBar(pBar), m_pDockSite(pBar ? pBar->m_pDockSite : nullptr)
{
    // Gives ToggleDocking a floating style to use before the bar has ever been dragged.
    if (pBar) m_dwMRUFloatStyle = CBRS_ALIGN_TOP | (pBar->m_dwDockStyle & CBRS_FLOAT_MULTI);
}

void CDockContext::StartDrag(CPoint pt)
{
    if (!m_pBar || !m_pBar->m_hWnd) return;
    // The context can be made before the bar has a dock site, so the site is looked up again when
    // it is needed.
    if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite) return;
    m_bDragging = TRUE;
    // The styles are copied so that all decisions of this drag, down to EndDrag, rest on how the
    // bar was at the start.
    m_dwStyle = m_pBar->m_dwStyle;
    m_dwDockStyle = m_pBar->m_dwDockStyle;
    m_bFlip = FALSE;
    m_bForceFrame = ::GetKeyState(VK_CONTROL) < 0;
    CRect rect;
    m_pBar->GetWindowRect(&rect);
    m_ptLast = pt;
    // Both shapes are measured once here; during the drag the rectangles are just moved, and
    // switching orientation picks another of them.
    const CSize sizeHorz = m_pBar->CalcFixedLayout(FALSE, TRUE);
    const CSize sizeVert = m_pBar->CalcFixedLayout(FALSE, FALSE);
    m_rectDragHorz = CRect(rect.TopLeft(), sizeHorz);
    m_rectDragVert = CRect(rect.TopLeft(), sizeVert);
    // The frame outlines come from where the bar stands, before any of the
    // outlines is moved: a floating bar is held by its frame's caption,
    // outside the bar, and a click that moves nothing floats it where it was.
    m_rectFrameDragHorz = FloatingFrameRect(m_rectDragHorz, m_dwStyle);
    m_rectFrameDragVert = FloatingFrameRect(m_rectDragVert, m_dwStyle);
    // Each outline stays under the pointer whichever shape it takes.
    for (CRect* outline : {&m_rectDragHorz, &m_rectDragVert, &m_rectFrameDragHorz, &m_rectFrameDragVert})
        KeepPointInside(*outline, pt);
    // Nothing is on the screen yet, so the first DrawFocusRect must find no outline to take away.
    m_rectLast.SetRectEmpty();
    // Settled before the first drawing, since DrawFocusRect picks shape and thickness by it.
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
    Track();
}

void CDockContext::StartResize(int nHitTest, CPoint pt)
{
    if (!m_pBar || !m_pBar->m_hWnd) return;
    if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite) return;
    // FALSE sends Track to Stretch and EndResize, and DrawFocusRect to the frame rectangle of the
    // resize.
    m_bDragging = FALSE;
    m_nHitTest = nHitTest;
    m_dwStyle = m_pBar->m_dwStyle;
    m_dwDockStyle = m_pBar->m_dwDockStyle;
    m_ptLast = pt;
    m_pBar->GetWindowRect(&m_rectRequestedSize);
    m_rectActualSize = m_rectRequestedSize;
    m_rectActualFrameSize = FloatingFrameRect(m_rectActualSize, m_dwStyle);
    m_rectLast.SetRectEmpty();
    DrawFocusRect();
    Track();
}

void CDockContext::Stretch(CPoint pt)
{
    // Pointer movement adds up in m_rectRequestedSize, apart from the size the bar answers with.
    // Small steps that do not yet change the answer are therefore not lost.
    const int dx = pt.x - m_ptLast.x, dy = pt.y - m_ptLast.y;
    m_ptLast = pt;
    if (LeftEdge(m_nHitTest)) m_rectRequestedSize.left += dx;
    if (RightEdge(m_nHitTest)) m_rectRequestedSize.right += dx;
    if (TopEdge(m_nHitTest)) m_rectRequestedSize.top += dy;
    if (BottomEdge(m_nHitTest)) m_rectRequestedSize.bottom += dy;
    // Across the bar the width decides; along it the height asked does.
    const bool byHeight = m_nHitTest == HTTOP || m_nHitTest == HTBOTTOM;
    // A corner goes by width; just the plain top and bottom edges go by height. The minimum of 1
    // covers an edge dragged past the opposite one, where the difference is zero or negative.
    const int length = std::max<int>(1, byHeight ? m_rectRequestedSize.Height() : m_rectRequestedSize.Width());
    const CSize size = m_pBar->CalcDynamicLayout(length, LM_HORZ | (byHeight ? LM_LENGTHY : 0));
    // The edge not being dragged stays where it is.
    CRect rect = m_rectRequestedSize;
    // With the right edge at 300 and the left dragged to 110, the bar is asked for 190; if it
    // answers 180, left becomes 120 and right stays at 300.
    if (LeftEdge(m_nHitTest)) rect.left = rect.right - size.cx;
    else rect.right = rect.left + size.cx;
    if (TopEdge(m_nHitTest)) rect.top = rect.bottom - size.cy;
    else rect.bottom = rect.top + size.cy;
    m_rectActualSize = rect;
    m_rectActualFrameSize = FloatingFrameRect(rect, m_dwStyle);
    DrawFocusRect();
}

void CDockContext::EndResize()
{
    CancelDrag();
    // Stretch merely asked for sizes; LM_COMMIT makes the bar keep the width last shown before it
    // is floated at the new frame position.
    m_pBar->CalcDynamicLayout(m_rectActualSize.Width(), LM_HORZ | LM_COMMIT);
    m_pDockSite->FloatControlBar(m_pBar, m_rectActualFrameSize.TopLeft(),
                                 CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI) | CBRS_SIZE_DYNAMIC);
}

void CDockContext::Move(CPoint pt)
{
    const CPoint offset(pt.x - m_ptLast.x, pt.y - m_ptLast.y);
    // All four outlines move, including those not shown, so that a change of shape under Ctrl,
    // Shift or a dock bar appears at the current pointer.
    m_rectDragHorz.OffsetRect(offset);
    m_rectDragVert.OffsetRect(offset);
    m_rectFrameDragHorz.OffsetRect(offset);
    m_rectFrameDragVert.OffsetRect(offset);
    m_ptLast = pt;
    m_bForceFrame = ::GetKeyState(VK_CONTROL) < 0;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

void CDockContext::UpdateState(BOOL* pFlag, BOOL bNewValue)
{
    // A key held down repeats WM_KEYDOWN; without a change there is nothing to redraw.
    if (*pFlag == bNewValue) return;
    *pFlag = bNewValue;
    // Ctrl wins over Shift. pFlag may point at m_bFlip itself, in which case a Shift pressed while
    // Ctrl is down is cleared again at once.
    m_bFlip = m_bFlip && !m_bForceFrame;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

// Gives the style bits of the edge the outline is over, or 0. m_dwOverDockStyle keeps the result,
// which steers both the outline drawn and what EndDrag does.
DWORD CDockContext::CanDock()
{
    if (!m_pDockSite) return 0;
    const bool horz = m_bFlip ? !Horz(m_dwStyle) : Horz(m_dwStyle);
    DWORD dwDock = 0;
    // The bar's own orientation first; then either, where both shapes agree.
    if (horz && Horz(m_dwDockStyle))
        dwDock = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_VERT);
    else if (!horz && Vert(m_dwDockStyle))
        dwDock = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
    // For a horizontal bar over the left edge the first test gives 0. The vertical edges are then
    // tried with both outlines, and the answer counts when the two agree; if just one shape
    // reaches the edge, the bar floats. With Shift the user has chosen the shape, so there is no
    // second try.
    if (!m_bFlip) {
        if (dwDock == 0 && Horz(m_dwDockStyle)) {
            const DWORD cur = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_VERT);
            dwDock = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_VERT);
            dwDock = dwDock == cur ? dwDock : 0;
        }
        if (dwDock == 0 && Vert(m_dwDockStyle)) {
            const DWORD cur = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
            dwDock = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
            dwDock = dwDock == cur ? dwDock : 0;
        }
    }
    return dwDock;
}

// Asks the site again with the outline of the matching shape, this time for the dock bar itself.
// NULL makes EndDrag float the bar.
CDockBar* CDockContext::GetDockBar(DWORD dwOverDockStyle)
{
    CDockBar* pBar = nullptr;
    if (Horz(dwOverDockStyle) &&
        m_pDockSite->CanDock(m_rectDragHorz, dwOverDockStyle & ~CBRS_ORIENT_VERT, &pBar))
        return pBar;
    if (Vert(dwOverDockStyle) &&
        m_pDockSite->CanDock(m_rectDragVert, dwOverDockStyle & ~CBRS_ORIENT_HORZ, &pBar))
        return pBar;
    return nullptr;
}

void CDockContext::DrawFocusRect(BOOL bRemoveRect)
{
    // The outline is drawn over the dock site's window (a dotted frame
    // drawn twice disappears): thin where the bar would dock, thick where
    // it would float.
    CRect rect;
    int thickness = 0;
    if (!bRemoveRect && !m_bDragging) {
        rect = m_rectActualFrameSize;  // resizing: the frame it will have
        thickness = 3;
    } else if (!bRemoveRect) {
        if (m_dwOverDockStyle) {
            rect = Vert(m_dwOverDockStyle) ? m_rectDragVert : m_rectDragHorz;
            thickness = 1;
        } else {
            // Shift swaps the shape: a horizontal bar with it, like a vertical bar without it,
            // shows the vertical frame.
            const bool horz = (Horz(m_dwStyle) && !m_bFlip) || (Vert(m_dwStyle) && m_bFlip);
            rect = horz ? m_rectFrameDragHorz : m_rectFrameDragVert;
            thickness = 3;
        }
    }
    HWND site = m_pDockSite ? m_pDockSite->GetTopLevelParent()->m_hWnd : nullptr;
    if (!site) return;
    CRect window;
    ::GetWindowRect(site, &window);
    // DCX_WINDOW puts the origin at the window's corner, title bar included, which is why the
    // screen rectangles are shifted by window.left and window.top.
    HDC dc = ::GetDCEx(site, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!dc) return;
    auto frame = [&](CRect r, int n) {
        r.OffsetRect(-window.left, -window.top);
        // Thickness comes from nested one-pixel frames, each a pixel further in, until the
        // rectangle is used up.
        for (int i = 0; i < n && !r.IsRectEmpty(); ++i) {
            ::DrawFocusRect(dc, &r);
            r.DeflateRect(1, 1);
        }
    };
    // The old outline goes away by being drawn again, so it needs the same rectangle and the same
    // thickness as before.
    if (!m_rectLast.IsRectEmpty()) frame(m_rectLast, m_nLastThickness);
    if (thickness) frame(rect, thickness);
    ::ReleaseDC(site, dc);
    m_rectLast = thickness ? rect : CRect();
    m_nLastThickness = thickness;
}

void CDockContext::Track()
{
    HWND capture = m_pBar->m_hWnd;
    ::SetCapture(capture);
    auto screenPoint = [](const MSG& msg) {
        // The coordinates are signed: with the capture held, the pointer can be left of or above
        // the window. The message carries client coordinates, while the outlines are in screen
        // coordinates.
        POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        if (msg.hwnd) ::ClientToScreen(msg.hwnd, &pt);
        return CPoint(pt);
    };
    // If another window takes the capture, the loop ends and the CancelDrag after it cleans up.
    while (::GetCapture() == capture) {
        MSG msg;
        // GetMessage gives 0 for WM_QUIT. It is posted again, because this loop has swallowed it
        // and the outer message loop still has to see it.
        if (!::GetMessage(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_LBUTTONUP:
            if (m_bDragging) {
                // The release point is applied first, so the drop uses where the button went up
                // and not the last mouse move.
                Move(screenPoint(msg));
                EndDrag();
            } else {
                Stretch(screenPoint(msg));
                EndResize();
            }
            return;
        case WM_MOUSEMOVE:
            if (m_bDragging) Move(screenPoint(msg));
            else Stretch(screenPoint(msg));
            break;
        case WM_KEYDOWN:
        case WM_KEYUP:
            if (msg.wParam == VK_ESCAPE && msg.message == WM_KEYDOWN) {
                CancelDrag();
                return;
            }
            if (!m_bDragging) break;
            if (msg.wParam == VK_CONTROL) UpdateState(&m_bForceFrame, msg.message == WM_KEYDOWN);
            if (msg.wParam == VK_SHIFT) UpdateState(&m_bFlip, msg.message == WM_KEYDOWN);
            break;
        case WM_RBUTTONDOWN:
            CancelDrag();
            return;
        // Other messages still go to their windows, so painting and timers carry on during the
        // drag.
        default:
            ::DispatchMessage(&msg);
            break;
        }
    }
    CancelDrag();
}

BOOL CDockContext::s_bDragEnded = FALSE;

void CDockContext::CancelDrag()
{
    s_bDragEnded = FALSE;
    // Must run while m_rectLast still holds the outline. A second call finds it empty and draws
    // nothing.
    DrawFocusRect(TRUE);
    if (m_pBar && ::GetCapture() == m_pBar->m_hWnd) ::ReleaseCapture();
    m_bDragging = FALSE;
}

void CDockContext::EndDrag()
{
    // Comes first, so the outline is gone before windows move beneath it. It also clears
    // s_bDragEnded, which is why the flag is set after it.
    CancelDrag();
    s_bDragEnded = TRUE;
    if (m_dwOverDockStyle) {
        CDockBar* pDockBar = GetDockBar(m_dwOverDockStyle);
        if (pDockBar) {
            const CRect rect = Vert(m_dwOverDockStyle) ? m_rectDragVert : m_rectDragHorz;
            m_pDockSite->DockControlBar(m_pBar, pDockBar, &rect);
            m_pDockSite->RecalcLayout();
            return;
        }
    }
    // A bar of dynamic size floats in the horizontal shape whatever its orientation; others keep
    // the shape shown during the drag. Style and position are stored before floating, so
    // ToggleDocking can bring the bar back there.
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) || (Horz(m_dwStyle) && !m_bFlip) || (Vert(m_dwStyle) && m_bFlip)) {
        m_dwMRUFloatStyle = CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI);
        m_ptMRUFloatPos = m_rectFrameDragHorz.TopLeft();
    } else {
        m_dwMRUFloatStyle = CBRS_ALIGN_LEFT | (m_dwDockStyle & CBRS_FLOAT_MULTI);
        m_ptMRUFloatPos = m_rectFrameDragVert.TopLeft();
    }
    m_pDockSite->FloatControlBar(m_pBar, m_ptMRUFloatPos, m_dwMRUFloatStyle);
}

void CDockContext::ToggleDocking()
{
    if (!m_pBar || !m_pBar->m_hWnd) return;
    if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite) return;
    if (m_pBar->IsFloating()) {
        if (!(m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY)) return;  // it may only float
        // An id of 0 means the bar has not been docked at an edge yet; the site is then given no
        // dock bar.
        CControlBar* pDock = m_uMRUDockID ? m_pDockSite->GetControlBar(m_uMRUDockID) : nullptr;
        if (pDock && pDock->IsDockBar() && !m_rectMRUDockPos.IsRectEmpty()) {
            CRect rect = m_rectMRUDockPos;
            // The remembered rectangle is in the dock bar's client coordinates, and docking takes
            // screen coordinates.
            pDock->ClientToScreen(&rect);
            m_pDockSite->DockControlBar(m_pBar, static_cast<CDockBar*>(pDock), &rect);
        } else {
            m_pDockSite->DockControlBar(m_pBar, pDock && pDock->IsDockBar() ? static_cast<CDockBar*>(pDock) : nullptr);
        }
        m_pDockSite->RecalcLayout();
    } else {
        CPoint ptFloat = m_ptMRUFloatPos;
        // The starting value (-1, -1) stands for no floating place yet. The frame is then put
        // around the bar's present rectangle, so that the bar itself stays where it is on the
        // screen.
        if (ptFloat.x < 0 || ptFloat.y < 0) {
            CRect rect;
            m_pBar->GetWindowRect(&rect);
            ptFloat = FloatingFrameRect(rect, m_pBar->m_dwStyle).TopLeft();
        }
        m_pDockSite->FloatControlBar(m_pBar, ptFloat, m_dwMRUFloatStyle ? m_dwMRUFloatStyle : CBRS_ALIGN_TOP);
    }
}

// NULL, when there is no site or it has no window, makes DrawDragRect draw nothing and forget its
// last outline.
HWND CDockContext::GetOutlineWindow() const
{
    if (!m_pDockSite || !m_pDockSite->m_hWnd) return nullptr;
    CWnd* top = m_pDockSite->GetTopLevelParent();
    return top ? top->m_hWnd : nullptr;
}

void CDockContext::DrawDragRect(const CRect& rect, CSize size, BOOL bDither)
{
    HWND site = GetOutlineWindow();
    HDC dc = site ? ::GetDCEx(site, nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE) : nullptr;
    if (dc) {
        CRect window;
        ::GetWindowRect(site, &window);
        HBRUSH halftone = ::CreateHalftoneBrush();
        auto frame = [&](CRect r, CSize border, BOOL dither) {
            if (r.IsRectEmpty() || (border.cx <= 0 && border.cy <= 0)) return;
            r.OffsetRect(-window.left, -window.top);
            // The border is cut to the rectangle. For 100 x 50 with a border of 3, the strips are
            // two of 100 x 3 and two of 3 x 44; the sides leave out the corners, which a second
            // inversion would restore.
            const int cx = std::min(border.cx, r.Width()), cy = std::min(border.cy, r.Height());
            HGDIOBJ old = ::SelectObject(dc, dither ? halftone : ::GetStockObject(WHITE_BRUSH));
            // Strips that do not overlap, so that every pixel is inverted once;
            // a border that fills the rectangle inverts it whole.
            if (r.Width() <= 2 * cx || r.Height() <= 2 * cy) {
                ::PatBlt(dc, r.left, r.top, r.Width(), r.Height(), PATINVERT);
            } else {
                ::PatBlt(dc, r.left, r.top, r.Width(), cy, PATINVERT);
                ::PatBlt(dc, r.left, r.bottom - cy, r.Width(), cy, PATINVERT);
                ::PatBlt(dc, r.left, r.top + cy, cx, r.Height() - 2 * cy, PATINVERT);
                ::PatBlt(dc, r.right - cx, r.top + cy, cx, r.Height() - 2 * cy, PATINVERT);
            }
            ::SelectObject(dc, old);
        };
        // The brush is part of what must match: an outline inverted with the halftone pattern
        // disappears only under the same pattern, hence m_bDitherLast beside the rectangle and
        // size.
        frame(m_rectDragLast, m_sizeDragLast, m_bDitherLast);
        frame(rect, size, bDither);
        ::DeleteObject(halftone);
        ::ReleaseDC(site, dc);
    }
    // The same test as in the frame helper, so an outline is remembered just when one was drawn;
    // otherwise the next call would draw one while meaning to remove it.
    const bool shown = dc && !rect.IsRectEmpty() && (size.cx > 0 || size.cy > 0);
    m_rectDragLast = shown ? rect : CRect();
    m_sizeDragLast = shown ? size : CSize();
    m_bDitherLast = shown && bDither;
}
