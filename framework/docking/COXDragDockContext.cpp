#include "framework/docking/COXDragDockContext.h"

#include "framework/docking/COXMDIFloatWnd.h"
#include "framework/docking/COXSizeControlBar.h"
#include "framework/docking/COXSizeDockBar.h"

#include "platform/base/stringtable.h"
#include "platform/mfc/CControlBar.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxres.h"

#include <algorithm>

namespace {

// The prompt of the drag, for a string table that does not give it.
void RegisterPrompt()
{
    static const bool registered = [] {
        static const vesk::StringTableEntry kPrompt[] = {
            {IDS_SIZEBAR_DRAG_PROMPT, u"Press Ctrl to prevent docking\n"}};
        int length = 0;
        if (!vesk::FindStringResource(IDS_SIZEBAR_DRAG_PROMPT, &length)) vesk::RegisterStringTable(kPrompt, 1);
        return true;
    }();
    (void)registered;
}

// The outline of a floating frame is as thick as a sizing frame's band
// inside its line, never thinner than the classic three pixels: a window
// manager whose borders are one pixel wide would otherwise leave no outline.
constexpr int kThinnestFloatingOutline = 3;

CSize FloatingOutlineThickness()
{
    return CSize(std::max(kThinnestFloatingOutline, ::GetSystemMetrics(SM_CXFRAME) - ::GetSystemMetrics(SM_CXBORDER)),
                 std::max(kThinnestFloatingOutline, ::GetSystemMetrics(SM_CYFRAME) - ::GetSystemMetrics(SM_CYBORDER)));
}

// Moves `rect` sideways the least so that `x` lies within it.
void KeepXInside(CRect& rect, int x)
{
    if (x < rect.left) rect.OffsetRect(x - rect.left, 0);
    else if (x > rect.right) rect.OffsetRect(x - rect.right, 0);
}

CSize BarSize(CControlBar* pBar, CSize COXSizeControlBar::*member, BOOL bHorz)
{
    if (auto* pSizeBar = DYNAMIC_DOWNCAST(COXSizeControlBar, pBar)) return pSizeBar->*member;
    return pBar->CalcFixedLayout(FALSE, bHorz);
}

} // namespace

COXDragDockContext::COXDragDockContext(CControlBar* pBar) : CDockContext(pBar) {}

COXDragDockContext::~COXDragDockContext()
{
    // Deleted with its bar in the middle of a drag (the bar destroyed by a
    // message the loop dispatched): nothing of the drag may stay behind, and
    // the loop must not touch this object again.
    if (m_pDeleted) {
        *m_pDeleted = true;
        CancelDrag();
    }
    if (m_pBar && m_pBar->m_pDockBar && ::IsWindow(m_pBar->m_pDockBar->m_hWnd))
        m_pBar->m_pDockBar->RemoveControlBar(m_pBar, -1, FALSE);
}

BOOL COXDragDockContext::FloatsInMDIWindow() const
{
    if (!m_pBar || !m_pBar->m_hWnd) return FALSE;
    return DYNAMIC_DOWNCAST(COXMDIFloatWnd, m_pBar->GetParentFrame()) != nullptr;
}

void COXDragDockContext::SetPrompt(UINT nID)
{
    CWnd* pMain = AfxGetMainWnd();
    if (pMain && pMain->m_hWnd) pMain->SendMessage(WM_SETMESSAGESTRING, nID);
}

void COXDragDockContext::ToggleDocking()
{
    if (FloatsInMDIWindow()) return;
    CDockContext::ToggleDocking();
}

void COXDragDockContext::StartDrag(CPoint pt)
{
    if (!DYNAMIC_DOWNCAST(COXSizeControlBar, m_pBar)) {
        CDockContext::StartDrag(pt);
        return;
    }
    if (BeginDrag(pt)) Track();
}

BOOL COXDragDockContext::BeginDrag(CPoint pt)
{
    if (m_bTracking || !m_pBar || !m_pBar->m_hWnd) return FALSE;
    if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite || !m_pDockSite->m_hWnd) return FALSE;

    m_dwDockStyle = m_pBar->m_dwDockStyle;
    m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
    if (FloatsInMDIWindow()) return FALSE;
    if ((m_dwDockStyle & CBRS_ALIGN_ANY) == CBRS_ALIGN_ANY) {
        RegisterPrompt();
        SetPrompt(IDS_SIZEBAR_DRAG_PROMPT);
    }

    // What waits to be painted is painted first, so that the outline is
    // drawn over the windows as they look.
    MSG msg;
    for (int guard = 0; guard < 1000 && ::PeekMessage(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE); ++guard) {
        if (!::GetMessage(&msg, nullptr, WM_PAINT, WM_PAINT)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            SetPrompt(AFX_IDS_IDLEMESSAGE);
            return FALSE;
        }
        ::DispatchMessage(&msg);
        if (!m_pBar->m_hWnd || !m_pDockSite->m_hWnd) {
            SetPrompt(AFX_IDS_IDLEMESSAGE);
            return FALSE;
        }
    }

    m_rectDragLast.SetRectEmpty();
    m_sizeDragLast = CSize(0, 0);
    m_bDitherLast = FALSE;
    m_bForceFrame = FALSE;
    m_bFlip = FALSE;
    m_ptStart = m_ptLast = pt;

    // The frame's free area: its client area less all its bars, with the
    // left and right dock bars given back (a bar dragged along a side may
    // take the whole height between them).
    CRect rectFree;
    m_pDockSite->GetClientRect(&rectFree);
    m_pDockSite->RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &rectFree, &rectFree);
    m_pDockSite->ClientToScreen(&rectFree);
    for (UINT id : {AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT}) {
        CControlBar* pDock = m_pDockSite->GetControlBar(id);
        if (!pDock || !pDock->m_hWnd || !pDock->IsWindowVisible()) continue;
        CRect rectDock;
        pDock->GetWindowRect(&rectDock);
        if (id == AFX_IDW_DOCKBAR_LEFT) rectFree.left -= rectDock.Width();
        else rectFree.right += rectDock.Width();
    }

    CRect rectBar;
    m_pBar->GetWindowRect(&rectBar);
    const CSize sizeHorz = BarSize(m_pBar, &COXSizeControlBar::m_sizeHorz, TRUE);
    const CSize sizeVert = BarSize(m_pBar, &COXSizeControlBar::m_sizeVert, FALSE);
    const CSize sizeFloat = BarSize(m_pBar, &COXSizeControlBar::m_sizeFloat, TRUE);

    m_rectFullWidth = CRect(rectFree.left, rectBar.top, rectFree.right, rectBar.top + sizeHorz.cy);
    m_rectFullHeight = CRect(rectBar.left, rectFree.top, rectBar.left + sizeVert.cx, rectFree.bottom);
    // A bar about as long as the free area drags as a third of it.
    m_rectDragHorz = CRect(rectBar.TopLeft(), sizeHorz);
    if (sizeHorz.cx >= rectFree.Width() - 16) m_rectDragHorz.right = m_rectDragHorz.left + rectFree.Width() / 3;
    m_rectDragVert = CRect(rectBar.TopLeft(), sizeVert);
    if (sizeVert.cy >= rectFree.Height() - 16) m_rectDragVert.bottom = m_rectDragVert.top + rectFree.Height() / 3;

    // The floating frame's window around the floating size, measured on a
    // frame made for the purpose.
    CRect rectFloat(rectBar.TopLeft(), sizeFloat);
    CMiniDockFrameWnd* pFloat =
        m_pDockSite->CreateFloatingFrame((m_dwStyle & CBRS_ORIENT_HORZ) ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
    if (!pFloat) AfxThrowMemoryException();
    pFloat->CalcWindowRect(&rectFloat);
    pFloat->DestroyWindow();
    m_rectFrameDragHorz = m_rectFrameDragVert = rectFloat;

    for (CRect* rect : {&m_rectFullWidth, &m_rectFullHeight, &m_rectDragHorz, &m_rectDragVert,
                        &m_rectFrameDragHorz, &m_rectFrameDragVert})
        KeepXInside(*rect, pt.x);

    // Nothing repaints the site's window under the outline while it is drawn.
    HWND hWndOutline = GetOutlineWindow();
    m_hWndLocked = hWndOutline && ::LockWindowUpdate(hWndOutline) ? hWndOutline : nullptr;
    m_bTracking = TRUE;

    m_dwOverDockStyle = DockTest();
    Move(pt);
    return TRUE;
}

void COXDragDockContext::Track()
{
    // Some window holds the mouse already: the drag cannot follow the
    // pointer, so it ends as a cancelled one.
    if (::GetCapture()) {
        CancelDrag();
        return;
    }
    const HWND hWndBar = m_pBar->m_hWnd;
    ::SetCapture(hWndBar);
    if (::GetCapture() != hWndBar) {
        CancelDrag();
        return;
    }
    bool deleted = false;
    m_pDeleted = &deleted;
    auto screenPoint = [](const MSG& msg) {
        POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
        if (msg.hwnd) ::ClientToScreen(msg.hwnd, &p);
        return CPoint(p);
    };
    while (::GetCapture() == hWndBar) {
        MSG msg;
        const BOOL got = ::GetMessage(&msg, nullptr, 0, 0);
        if (deleted) return;
        if (!got) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE:
            Move(screenPoint(msg));
            break;
        case WM_LBUTTONUP:
            m_pDeleted = nullptr;
            EndDrag();
            return;
        case WM_KEYDOWN:
            if (msg.wParam == VK_CONTROL) {
                if (!m_bForceFrame) {
                    m_bForceFrame = TRUE;
                    m_dwOverDockStyle = 0;
                    DrawOutline();
                }
            } else if (msg.wParam == VK_ESCAPE) {
                m_pDeleted = nullptr;
                CancelDrag();
                return;
            }
            break;
        case WM_KEYUP:
            if (msg.wParam == VK_CONTROL && m_bForceFrame) {
                m_bForceFrame = FALSE;
                m_dwOverDockStyle = DockTest();
                DrawOutline();
            }
            break;
        case WM_RBUTTONDOWN:
            m_pDeleted = nullptr;
            CancelDrag();
            return;
        default:
            ::DispatchMessage(&msg);
            if (deleted) return;
            break;
        }
    }
    m_pDeleted = nullptr;
    CancelDrag();
}

void COXDragDockContext::Move(CPoint pt)
{
    const int dx = pt.x - m_ptLast.x, dy = pt.y - m_ptLast.y;
    m_rectDragHorz.OffsetRect(dx, dy);
    m_rectDragVert.OffsetRect(dx, dy);
    m_rectFrameDragHorz.OffsetRect(dx, dy);
    m_rectFrameDragVert.OffsetRect(dx, dy);
    m_rectFullWidth.OffsetRect(0, dy);
    m_rectFullHeight.OffsetRect(dx, 0);
    m_ptLast = pt;
    m_dwOverDockStyle = m_bForceFrame ? 0 : DockTest();
    DrawOutline();
}

DWORD COXDragDockContext::DockTest()
{
    m_pTargetDockBar = nullptr;
    if (!m_pDockSite || !m_pDockSite->m_hWnd) return 0;
    const DWORD dwHorz = m_dwDockStyle & CBRS_ORIENT_HORZ;
    const DWORD dwVert = m_dwDockStyle & CBRS_ORIENT_VERT;
    bool horz;
    if (dwHorz && m_pDockSite->CanDock(m_rectFullWidth, dwHorz)) horz = true;
    else if (dwVert && m_pDockSite->CanDock(m_rectFullHeight, dwVert)) horz = false;
    else return 0;

    const CRect& rectFull = horz ? m_rectFullWidth : m_rectFullHeight;
    const CRect& rectDrag = horz ? m_rectDragHorz : m_rectDragVert;
    m_rectDockTarget = rectFull;
    CDockBar* pDockBar = nullptr;
    const DWORD dwResult = m_pDockSite->CanDock(rectDrag, horz ? dwHorz : dwVert, &pDockBar);
    if (!dwResult) return 0;
    m_pTargetDockBar = pDockBar;
    // Over a row that holds other bars the outline is the bar's share of it.
    if (auto* pSizeDock = DYNAMIC_DOWNCAST(COXSizeDockBar, pDockBar)) {
        const int nOthers = pSizeDock->CountOtherBarsInRow(m_pBar, rectFull);
        if (nOthers > 0) {
            m_rectDockTarget = rectDrag;
            if (horz) m_rectDockTarget.right = m_rectDockTarget.left + rectFull.Width() / (nOthers + 1);
            else m_rectDockTarget.bottom = m_rectDockTarget.top + rectFull.Height() / (nOthers + 1);
        }
    }
    return dwResult;
}

void COXDragDockContext::DrawOutline()
{
    if (m_dwOverDockStyle) {
        CRect rect = m_rectDockTarget;
        rect.DeflateRect(1, 1);
        DrawDragRect(rect, CSize(1, 1), FALSE);
    } else {
        DrawDragRect(m_rectFrameDragHorz, FloatingOutlineThickness(), TRUE);
    }
}

void COXDragDockContext::CancelDrag()
{
    DrawDragRect(CRect(), CSize(0, 0), FALSE);
    if (m_pBar && m_pBar->m_hWnd && ::GetCapture() == m_pBar->m_hWnd) ::ReleaseCapture();
    if (m_hWndLocked) {
        ::LockWindowUpdate(nullptr);
        m_hWndLocked = nullptr;
    }
    if (m_bTracking) {
        m_bTracking = FALSE;
        SetPrompt(AFX_IDS_IDLEMESSAGE);
    }
}

void COXDragDockContext::EndDrag()
{
    CancelDrag();
    if (m_ptLast == m_ptStart) return;  // a click does not undock
    if (!m_pBar || !m_pBar->m_hWnd || !m_pDockSite || !m_pDockSite->m_hWnd) return;

    const DWORD dwDock = m_bForceFrame ? 0 : DockTest();
    if (!dwDock) {
        m_ptMRUFloatPos = m_rectFrameDragHorz.TopLeft();
        m_pDockSite->CFrameWnd::FloatControlBar(m_pBar, m_ptMRUFloatPos,
                                                CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI));
        m_pBar->SendMessage(UM_SIZEBAR_DOCK_CHANGED);
        CFrameWnd* pFrame = m_pBar->GetParentFrame();
        if (pFrame && pFrame != m_pDockSite) pFrame->ModifyStyle(0, 0x0001);
        return;
    }

    const bool horz = (dwDock & CBRS_ORIENT_HORZ) != 0;
    CDockBar* pTarget = nullptr;
    m_pDockSite->CanDock(m_rectDockTarget, dwDock & ~(horz ? CBRS_ORIENT_VERT : CBRS_ORIENT_HORZ), &pTarget);
    if (!pTarget) return;
    CDockBar* pPrevious = m_pBar->m_pDockBar;
    auto* pPreviousSizeDock = DYNAMIC_DOWNCAST(COXSizeDockBar, pPrevious);
    const int nPreviousSignature = pPreviousSizeDock ? pPreviousSizeDock->m_nLastSignature : 0;
    if (auto* pSizeBar = DYNAMIC_DOWNCAST(COXSizeControlBar, m_pBar))
        (horz ? pSizeBar->m_sizeHorz : pSizeBar->m_sizeVert) = m_rectDockTarget.Size();
    m_pDockSite->DockControlBar(m_pBar, pTarget, &m_rectDockTarget);
    if (auto* pSizeDock = DYNAMIC_DOWNCAST(COXSizeDockBar, pTarget)) {
        if (pTarget != pPrevious || pSizeDock->m_nLastSignature != nPreviousSignature)
            pSizeDock->MakeRoomForBar(m_pBar);
        // Its next layout shares the rows out again.
        pSizeDock->m_nLastSignature = 0;
    }
    m_pDockSite->RecalcLayout();
}
