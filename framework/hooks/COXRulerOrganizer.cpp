/*
 * Cuts the rulers' strips out of the hooked window's non-client area and paints them into its
 * frame. WindowProc passes each message on to the window first, except the refresh timer, and then
 * trims the client rectangle, paints, or follows a size, scroll or mouse change. CalcLayout finds
 * the strips in window coordinates; painting and mouse tracking use those rectangles, so it has to
 * run again when the window's size or a ruler's thickness changes.
 */
#include "framework/hooks/COXRulerOrganizer.h"

#include "platform/mfc/CDC.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COXRulerOrganizer, COXHookWnd)

namespace {

// Keeps place, size and z-order; SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE even so, which
// is when the strips are taken or given back.
constexpr UINT kFrameChanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED;
constexpr UINT kRedrawFrame = RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME;

} // namespace

COXRulerOrganizer::COXRulerOrganizer() : m_clrLine(::GetSysColor(COLOR_BTNSHADOW)) {}

COXRulerOrganizer::~COXRulerOrganizer()
{
    if (m_horzRuler.m_hWnd) m_horzRuler.DestroyWindow();
    if (m_vertRuler.m_hWnd) m_vertRuler.DestroyWindow();
    Unhook();
}

BOOL COXRulerOrganizer::Attach(CWnd* pWnd, BOOL bVertical)
{
    if (!pWnd || !::IsWindow(pWnd->GetSafeHwnd()) || IsHooked()) return FALSE;
    // Hooked before the rulers are made, because Detach, which cleans up after a failure, returns
    // at once when nothing is hooked.
    Hook(pWnd);
    const CRect empty(0, 0, 0, 0);
    // Without WS_VISIBLE the ruler windows stay hidden; PaintRulers has them draw into the hooked
    // window's frame instead.
    if (!m_horzRuler.Create(pWnd, TRUE, empty, WS_CHILD, COXRulerBar::kInches, static_cast<UINT>(-1)) ||
        !m_vertRuler.Create(pWnd, FALSE, empty, WS_CHILD, COXRulerBar::kInches, static_cast<UINT>(-1))) {
        Detach();
        return FALSE;
    }
    m_bVertShown = bVertical;
    m_bHorzShown = TRUE;
    CalcLayout(TRUE);
    return TRUE;
}

void COXRulerOrganizer::Detach()
{
    if (!IsHooked()) return;
    if (m_horzRuler.m_hWnd) m_horzRuler.DestroyWindow();
    if (m_vertRuler.m_hWnd) m_vertRuler.DestroyWindow();
    m_bHorzShown = FALSE;
    m_bVertShown = FALSE;
    // Kept for the refresh below, which must follow Unhook: WM_NCCALCSIZE then no longer passes
    // through this WindowProc, and the window gets its full client area back.
    const HWND hWnd = m_hWndHooked;
    Unhook();
    m_rcHorzRuler.SetRectEmpty();
    m_rcVertRuler.SetRectEmpty();
    m_rcCorner.SetRectEmpty();
    if (::IsWindow(hWnd)) {
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, kFrameChanged);
        ::RedrawWindow(hWnd, nullptr, nullptr, kRedrawFrame);
    }
}

void COXRulerOrganizer::RefreshFrame()
{
    if (!m_hWndHooked) return;
    ::SetWindowPos(m_hWndHooked, nullptr, 0, 0, 0, 0, kFrameChanged);
    ::RedrawWindow(m_hWndHooked, nullptr, nullptr, kRedrawFrame);
}

void COXRulerOrganizer::ShowHorizontalRuler(BOOL bShow)
{
    // The negations compare truth values, so a bShow of 2 equals TRUE.
    if (!bShow == !m_bHorzShown) return;
    m_bHorzShown = bShow;
    RefreshFrame();
}

void COXRulerOrganizer::SetHorizontalRulerHeight(int nHeight)
{
    m_nHorzRulerHeight = nHeight;
    CalcLayout(TRUE);
}

void COXRulerOrganizer::SetVerticalRulerWidth(int nWidth)
{
    m_nVertRulerWidth = nWidth;
    CalcLayout(TRUE);
}

void COXRulerOrganizer::CalcLayout(BOOL bRedraw)
{
    // Cleared before the hook test, so the rectangles read as empty while nothing is attached.
    m_rcHorzRuler.SetRectEmpty();
    m_rcVertRuler.SetRectEmpty();
    m_rcCorner.SetRectEmpty();
    if (!m_hWndHooked) return;

    CRect rcWindow;
    ::GetWindowRect(m_hWndHooked, &rcWindow);
    ::MapWindowPoints(nullptr, m_hWndHooked, reinterpret_cast<LPPOINT>(&rcWindow), 2);
    CRect rc;
    ::GetClientRect(m_hWndHooked, &rc);
    // rcWindow is now in client coordinates. If the client area starts 20 pixels in on both axes,
    // its top left is (-20, -20), and the shift puts the client rectangle at (20, 20), its place
    // in the window.
    rc.OffsetRect(-rcWindow.left, -rcWindow.top);

    const DWORD style = static_cast<DWORD>(::GetWindowLong(m_hWndHooked, GWL_STYLE));
    if (style & WS_VSCROLL) rc.right += ::GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) rc.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
    // Steps back over what WM_NCCALCSIZE took. A client left of 20 and a width of 18 give a strip
    // from 0 to 18, with columns 18 and 19 left for the dividing lines.
    if (m_bVertShown) rc.left -= m_nVertRulerWidth + 2;
    if (m_bHorzShown) rc.top -= m_nHorzRulerHeight + 2;
    if (m_bHorzShown && m_bVertShown)
        m_rcCorner.SetRect(rc.left, rc.top, rc.left + m_nVertRulerWidth, rc.top + m_nHorzRulerHeight);
    if (m_bHorzShown)
        m_rcHorzRuler.SetRect(m_rcCorner.IsRectNull() ? rc.left : m_rcCorner.right, rc.top, rc.right,
                              rc.top + m_nHorzRulerHeight);
    if (m_bVertShown)
        m_rcVertRuler.SetRect(rc.left, m_rcCorner.IsRectNull() ? rc.top : m_rcCorner.bottom,
                              rc.left + m_nVertRulerWidth, rc.bottom);
    if (bRedraw) RefreshFrame();
}

void COXRulerOrganizer::UpdateScrollOffsets()
{
    if (!m_hWndHooked) return;
    CRect rcClient;
    ::GetClientRect(m_hWndHooked, &rcClient);
    bool changed = false;
    const auto update = [&](COXRulerBar& ruler, int bar, unsigned extent) {
        SCROLLINFO si{};
        si.cbSize = sizeof(si);
        si.fMask = SIF_ALL;
        CWnd* pWnd = CWnd::FromHandle(m_hWndHooked);
        if (!pWnd->GetScrollInfo(bar, &si, SIF_ALL)) return;
        unsigned p = static_cast<unsigned>(si.nPos);
        // Turns the scroll position into pixels: an extent of 400 with a page of 100 gives 4
        // pixels a unit, so position 30 becomes 120. Without a page size the position is used as
        // it is.
        if (si.nPos != 0 && si.nPage != 0) p = static_cast<unsigned>(si.nPos) * (extent / si.nPage);
        const unsigned scale = static_cast<unsigned>(ruler.m_nScale);
        // Rounds down to a whole step of the scale: at 150, p = 101 gives 10100 / 150 = 67, then
        // 67 * 150 / 100 = 100. A scale of 0 skips the division.
        const unsigned offset = scale ? ((p * 100u) / scale) * scale / 100u : p;
        if (static_cast<int>(offset) != ruler.m_nScrollOffset) changed = true;
        ruler.SetOffsetAndScale(static_cast<int>(offset), ruler.m_nScale);
    };
    if (m_bHorzShown) update(m_horzRuler, SB_HORZ, static_cast<unsigned>(rcClient.Width()));
    if (m_bVertShown) update(m_vertRuler, SB_VERT, static_cast<unsigned>(rcClient.Height()));
    if (!changed) return;
    // RedrawWindow takes client coordinates, where the strip above the client area has negative y:
    // a ruler from 0 to 18 becomes -18 to 0.
    const CRect rcRedraw(m_rcHorzRuler.left, m_rcHorzRuler.top - m_rcHorzRuler.bottom, m_rcHorzRuler.right, 0);
    ::RedrawWindow(m_hWndHooked, &rcRedraw, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW | RDW_FRAME);
}

void COXRulerOrganizer::TrackMousePosition(COXRulerBar& ruler, const CRect& rcRuler, int coordinate)
{
    if (!m_hWndHooked) return;
    // A window DC has its origin at the window's corner, like the ruler rectangles, and can draw
    // outside the client area.
    CWindowDC dc(CWnd::FromHandle(m_hWndHooked));
    ruler.TrackMarker(&dc, rcRuler, coordinate);
}

void COXRulerOrganizer::PaintRulers()
{
    CWindowDC dc(CWnd::FromHandle(m_hWndHooked));
    if (!m_rcCorner.IsRectEmpty()) dc.FillSolidRect(&m_rcCorner, ::GetSysColor(COLOR_BTNFACE));
    if (m_bHorzShown) {
        const CRect& rc = m_rcHorzRuler;
        m_horzRuler.Draw(&dc, rc, rc);
        CPen pen(PS_SOLID, 1, m_clrLine);
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(rc.left + 1, rc.bottom + 1);
        dc.LineTo(rc.right + 1, rc.bottom + 1);
        dc.MoveTo(rc.left, rc.bottom);
        dc.LineTo(rc.right + 1, rc.bottom);
        // The old pen goes back first, since a pen must not be deleted while it is selected.
        dc.SelectObject(old);
    }
    if (m_bVertShown) {
        const CRect& rc = m_rcVertRuler;
        m_vertRuler.Draw(&dc, rc, rc);
        dc.MoveTo(rc.right + 1, rc.top + 1);
        dc.LineTo(rc.right + 1, rc.bottom + 1);
        CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
        CPen* old = dc.SelectObject(&pen);
        dc.MoveTo(rc.right, rc.top);
        dc.LineTo(rc.right, rc.bottom + 1);
        dc.SelectObject(old);
    }
}

LRESULT COXRulerOrganizer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kRefreshTimerId) {
        UpdateScrollOffsets();
        return 0;
    }
    const LRESULT result = COXHookWnd::WindowProc(message, wParam, lParam);
    // The window may have gone while it handled the message.
    if (!m_hWndHooked) return result;
    switch (message) {
    case WM_NCCALCSIZE: {
        // Both forms of WM_NCCALCSIZE have this rectangle first at lParam, already reduced by the
        // base call to the client area the window wants.
        RECT* rc = reinterpret_cast<RECT*>(lParam);
        if (!rc) break;
        if (m_bVertShown) {
            // A width of 300 loses 20 and keeps 280; one of 20 or less collapses to zero, so left
            // never passes right.
            if (rc->right - rc->left > m_nVertRulerWidth + 2) rc->left += m_nVertRulerWidth + 2;
            else rc->left = rc->right;
        }
        if (m_bHorzShown) {
            if (rc->bottom - rc->top > m_nHorzRulerHeight + 2) rc->top += m_nHorzRulerHeight + 2;
            else rc->top = rc->bottom;
        }
        break;
    }
    case WM_NCPAINT:
        // Comes after the window's own frame painting, so the rulers end up on top.
        PaintRulers();
        break;
    case WM_SIZE:
        if (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED) {
            CalcLayout(FALSE);
            UpdateScrollOffsets();
            ::RedrawWindow(m_hWndHooked, nullptr, nullptr, kRedrawFrame);
        }
        break;
    case WM_HSCROLL:
    case WM_VSCROLL:
        UpdateScrollOffsets();
        break;
    case WM_MOUSEMOVE:
        if (m_bHorzShown) TrackMousePosition(m_horzRuler, m_rcHorzRuler, LOWORD(lParam));
        if (m_bVertShown) TrackMousePosition(m_vertRuler, m_rcVertRuler, HIWORD(lParam));
        break;
    default:
        break;
    }
    return result;
}
