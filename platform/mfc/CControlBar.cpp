/*
 * Gives toolbars, status bars and the like their common behaviour inside a frame: layout, borders
 * and gripper, docking, command updates and status prompts. The frame's layout pass reaches
 * OnSizeParent, which applies pending show or hide requests, asks CalcDynamicLayout for a size and
 * takes that strip from the space left. CalcInsideRect, DrawBorders and DrawGripper have to agree
 * on the same widths. m_dwStyle and m_nStateFlags steer most of this, and OnCreate and OnDestroy
 * tie the bar to its frame and undo it.
 */
#include "platform/mfc/CControlBar.h"

#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDockBar.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxres.h"
#include "platform/win/commctrl/tooltips.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

namespace {
constexpr int kGripper = 6;             // the strip a docked bar is dragged by
constexpr UINT BS_TYPEMASK_ = 0x0F;
constexpr UINT BS_AUTOCHECKBOX_ = 0x03;
constexpr UINT BS_AUTO3STATE_ = 0x06;
constexpr UINT BS_GROUPBOX_ = 0x07;
constexpr UINT BS_AUTORADIOBUTTON_ = 0x09;
constexpr UINT DLGC_BUTTON_ = 0x2000;

// A 3D border is a shadow line next to a highlight line, hence two pixels. Measuring and drawing
// both use this, which keeps them in step.
int BorderWidth(DWORD style) { return (style & CBRS_BORDER_3D) ? 2 : 1; }
} // namespace

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_TIMER()
    ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

CControlBar::~CControlBar()
{
    // OnDestroy clears m_pDockSite, so this concerns a bar that is deleted while still registered
    // with its frame.
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    delete m_pDockContext;
    m_pDockContext = nullptr;
}

BOOL CControlBar::DestroyWindow()
{
    // A floating bar sits in a frame of its own; destroying that frame takes the bar along instead
    // of leaving the frame behind empty.
    if (m_hWnd && IsFloating())
        if (CFrameWnd* frame = GetDockingFrame()) return frame->DestroyWindow();
    return CWnd::DestroyWindow();
}

void CControlBar::PostNcDestroy()
{
    // The object may be gone after this line, so nothing may touch it afterwards; m_bAutoDelete
    // demands a bar made with new.
    if (m_bAutoDelete) delete this;
}

// --- Layout -----------------------------------------------------------------------

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // 32767 stands for as long as possible; OnSizeParent cuts it to the space there is, so in a
    // frame 600 wide it becomes 600.
    return CSize(bStretch && bHorz ? 32767 : 0, bStretch && !bHorz ? 32767 : 0);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode)
{
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

BOOL CControlBar::HasGripper() const { return (m_dwStyle & CBRS_GRIPPER) && !(m_dwStyle & CBRS_FLOATING); }

// Shrinks the rectangle from the window's edge to the client area. With flat borders on all sides,
// SetBorders(4, 1, 4, 1) and a gripper, a lying bar of 0,0,200,30 gets left 1+4+6 = 11, top 1+1 =
// 2, right 195 and bottom 28. A standing bar swaps the roles, so the 4 and the gripper are added
// at the top.
void CControlBar::CalcInsideRect(CRect& rect, BOOL bHorz) const
{
    const int b = BorderWidth(m_dwStyle);
    if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += b;
    if (m_dwStyle & CBRS_BORDER_TOP) rect.top += b;
    if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= b;
    if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= b;
    // The borders given along the bar's length run across it when it stands.
    if (bHorz) {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
        if (HasGripper()) rect.left += kGripper;
    } else {
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
        if (HasGripper()) rect.top += kGripper;
    }
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    if (m_dwStyle == dwStyle) return;
    const DWORD old = m_dwStyle;
    // Stored before the virtual call, so that an override already sees the new style in m_dwStyle.
    m_dwStyle = dwStyle;
    OnBarStyleChange(old, dwStyle);
}

void CControlBar::OnBarStyleChange(DWORD dwOldStyle, DWORD dwNewStyle)
{
    // Borders, gripper and orientation are the non-client area: measure it again.
    constexpr DWORD frameBits = CBRS_BORDER_ANY | CBRS_BORDER_3D | CBRS_GRIPPER | CBRS_FLOATING | CBRS_ORIENT_ANY;
    // The exclusive or leaves the bits that changed; a change outside the frame bits, such as
    // CBRS_FLYBY alone, needs no new measuring. SWP_FRAMECHANGED is what makes the system send
    // WM_NCCALCSIZE again.
    if (m_hWnd && ((dwOldStyle ^ dwNewStyle) & frameBits))
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    // Made once and kept until the destructor, so a later call just changes the allowed sides.
    // Having a context is also what lets OnLButtonDown start a drag.
    if (!m_pDockContext) m_pDockContext = new CDockContext(this);
    // The bar keeps its owner when it moves into a dock bar or floats.
    if (!m_hWndOwner && m_hWnd) m_hWndOwner = ::GetParent(m_hWnd);
}

BOOL CControlBar::IsFloating() const
{
    // A dock bar answers for itself, any other bar for the dock bar it sits in; a bar in no dock
    // bar is not floating.
    if (IsDockBar()) return static_cast<const CDockBar*>(this)->m_bFloating;
    return m_pDockBar && m_pDockBar->m_bFloating;
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    CFrameWnd* pFrame = GetParentFrame();
    return pFrame ? pFrame : m_pDockSite;
}

// Answers with the state the bar will have after the next layout: a pending hide or show outweighs
// the window's present style.
BOOL CControlBar::IsVisible() const
{
    if (m_nStateFlags & delayHide) return FALSE;
    return (m_nStateFlags & delayShow) || (GetStyle() & WS_VISIBLE);
}

void CControlBar::DelayShow(BOOL bShow)
{
    // The earlier request is dropped first, and one that matches the present state leaves no flag.
    // A show followed by a hide on a hidden bar therefore cancels out.
    m_nStateFlags &= ~(delayHide | delayShow);
    if (bShow && !(GetStyle() & WS_VISIBLE)) m_nStateFlags |= delayShow;
    else if (!bShow && (GetStyle() & WS_VISIBLE)) m_nStateFlags |= delayHide;
}

DWORD CControlBar::RecalcDelayShow(AFX_SIZEPARENTPARAMS* lpLayout)
{
    // Joins the alignment bits with the visibility the layout should count on; OnSizeParent needs
    // nothing else to decide whether the bar takes space.
    DWORD dwStyle = (m_dwStyle & CBRS_ALIGN_ANY) | (GetStyle() & WS_VISIBLE);
    if (m_nStateFlags & (delayHide | delayShow)) {
        const bool show = (m_nStateFlags & delayShow) != 0;
        dwStyle = show ? (dwStyle | WS_VISIBLE) : (dwStyle & ~WS_VISIBLE);
        // A query only asks what the layout would be; positioning applies it.
        if (!lpLayout || lpLayout->hDWP) {
            m_nStateFlags &= ~(delayHide | delayShow);
            ::ShowWindow(m_hWnd, show ? SW_SHOWNOACTIVATE : SW_HIDE);
        }
    }
    return dwStyle;
}

CWnd* CControlBar::GetOwner() const
{
    // The owner may have been destroyed since its handle was stored, in which case the parent
    // stands in.
    if (m_hWndOwner && ::IsWindow(m_hWndOwner)) return CWnd::FromHandle(m_hWndOwner);
    return GetParent();
}

int CControlBar::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1) return -1;
    // The permanent lookup yields just windows that already have a C++ object, which the cast to
    // CFrameWnd below depends on.
    CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        m_pDockSite = static_cast<CFrameWnd*>(pParent);
        m_pDockSite->AddControlBar(this);
    }
    // An owner set earlier is kept; otherwise the first parent becomes the owner and stays so when
    // the bar is moved to another parent.
    if (!m_hWndOwner) m_hWndOwner = ::GetParent(m_hWnd);
    return 0;
}

void CControlBar::OnDestroy()
{
    // Comes first, while the owner can still be found and told to restore its message.
    EndFlyBy();
    // A bar going with its dock bar leaves it without relayout (the dock
    // bar or its floating frame is being destroyed as well).
    if (m_pDockBar && !IsDockBar()) {
        m_pDockBar->RemoveControlBar(this, -1, TRUE);
        m_pDockBar = nullptr;
    }
    if (m_pDockSite) {
        m_pDockSite->RemoveControlBar(this);
        // Cleared so that the destructor does not remove the bar from the frame a second time.
        m_pDockSite = nullptr;
    }
    CWnd::OnDestroy();
}

// --- Non-client area: borders and gripper -------------------------------------------

void CControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    CRect inside;
    // With neither orientation bit set the bar counts as lying. DrawGripper makes the same test;
    // should they differ, the gripper would be drawn outside the strip kept for it.
    const BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) || !(m_dwStyle & CBRS_ORIENT_VERT);
    CalcInsideRect(inside, bHorz);
    RECT& r = lpncsp->rgrc[0];
    // Relies on a fresh CRect being all zero: CalcInsideRect then leaves positive insets at left
    // and top and negative ones at right and bottom, so all four are added.
    r.left += inside.left;
    r.top += inside.top;
    r.right += inside.right;
    r.bottom += inside.bottom;
    // A window smaller than its borders gets an empty client area instead of an inverted one.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
}

// Draws the lines and shrinks `rect` past them, so a following DrawGripper starts inside the
// border. A flat border is highlight at top and left and shadow at bottom and right; a 3D one has
// shadow outside and highlight inside on each side.
void CControlBar::DrawBorders(CDC* pDC, CRect& rect)
{
    const int b = BorderWidth(m_dwStyle);
    const COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    auto line = [&](const CRect& r, COLORREF c) { pDC->FillSolidRect(&r, c); };
    if (m_dwStyle & CBRS_BORDER_TOP) {
        line(CRect(rect.left, rect.top, rect.right, rect.top + 1), b == 2 ? shadow : hi);
        if (b == 2) line(CRect(rect.left, rect.top + 1, rect.right, rect.top + 2), hi);
    }
    if (m_dwStyle & CBRS_BORDER_LEFT) {
        line(CRect(rect.left, rect.top, rect.left + 1, rect.bottom), b == 2 ? shadow : hi);
        if (b == 2) line(CRect(rect.left + 1, rect.top, rect.left + 2, rect.bottom), hi);
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        line(CRect(rect.left, rect.bottom - 1, rect.right, rect.bottom), shadow);
        if (b == 2) line(CRect(rect.left, rect.bottom - 2, rect.right, rect.bottom - 1), hi);
    }
    if (m_dwStyle & CBRS_BORDER_RIGHT) {
        line(CRect(rect.right - 1, rect.top, rect.right, rect.bottom), shadow);
        if (b == 2) line(CRect(rect.right - 2, rect.top, rect.right - 1, rect.bottom), hi);
    }
    if (m_dwStyle & CBRS_BORDER_LEFT) rect.left += b;
    if (m_dwStyle & CBRS_BORDER_TOP) rect.top += b;
    if (m_dwStyle & CBRS_BORDER_RIGHT) rect.right -= b;
    if (m_dwStyle & CBRS_BORDER_BOTTOM) rect.bottom -= b;
}

void CControlBar::DrawGripper(CDC* pDC, const CRect& rect)
{
    if (!HasGripper()) return;
    const COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) || !(m_dwStyle & CBRS_ORIENT_VERT);
    // A raised ridge three pixels wide across the bar, at its start.
    if (bHorz) {
        // Of the six pixels of the gripper strip, one stays free before the ridge, three are the
        // ridge and two separate it from the contents.
        const int x = rect.left + m_cxLeftBorder + 1;
        pDC->Draw3dRect(CRect(x, rect.top + m_cyTopBorder + 1, x + 3, rect.bottom - m_cyBottomBorder - 1), hi, shadow);
    } else {
        const int y = rect.top + m_cxLeftBorder + 1;
        pDC->Draw3dRect(CRect(rect.left + m_cyTopBorder + 1, y, rect.right - m_cyBottomBorder - 1, y + 3), hi, shadow);
    }
}

void CControlBar::EraseNonClient()
{
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    // A window DC has its origin at the window's corner, so both rectangles are moved there. The
    // client goes first: once `window` is moved, its left and top are 0 and the offset is lost.
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc) return;
    CDC* pDC = CDC::FromHandle(hdc);
    // Without this the fill below would paint over the bar's contents.
    pDC->ExcludeClipRect(&client);
    pDC->FillSolidRect(&window, ::GetSysColor(COLOR_BTNFACE));
    DrawBorders(pDC, window);
    DrawGripper(pDC, window);
    ::ReleaseDC(m_hWnd, hdc);
}

void CControlBar::OnNcPaint() { EraseNonClient(); }

BOOL CControlBar::OnEraseBkgnd(CDC* pDC)
{
    // Controls under a bar erase their own background; a bar of the
    // framework's own class has no brush and takes the button face.
    if (Default()) return TRUE;
    CRect rc;
    GetClientRect(&rc);
    pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

// --- Layout in the frame -------------------------------------------------------------

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam)
{
    auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const DWORD dwStyle = RecalcDelayShow(lpLayout);
    if (!(dwStyle & WS_VISIBLE) || !(dwStyle & CBRS_ALIGN_ANY)) return 0;
    // A copy of the free space: the layout's rectangle shrinks below while this one becomes the
    // bar's own place.
    CRect rect(lpLayout->rect);
    const CSize avail = rect.Size();
    DWORD dwMode = lpLayout->bStretch ? LM_STRETCH : 0;
    if ((m_dwStyle & CBRS_SIZE_DYNAMIC) && (m_dwStyle & CBRS_FLOATING)) dwMode |= LM_HORZ | LM_MRUWIDTH;
    else if (dwStyle & CBRS_ORIENT_HORZ) dwMode |= LM_HORZ | LM_HORZDOCK;
    else dwMode |= LM_VERTDOCK;
    CSize size = CalcDynamicLayout(-1, dwMode);
    // Keeps the size between 0 and the free space, which also turns the 32767 of a stretched bar
    // into a real length.
    size.cx = std::max<LONG>(0, std::min<LONG>(size.cx, avail.cx));
    size.cy = std::max<LONG>(0, std::min<LONG>(size.cy, avail.cy));
    if (dwStyle & CBRS_ORIENT_HORZ) {
        // Bars on the same axis add up their thickness, and the longest one sets the length. From
        // 0,0,600,400 a top bar 30 high takes 0,0,600,30 and leaves 0,30,600,400; a bottom bar 20
        // high then takes 0,380,600,400 and leaves 0,30,600,380. The order of the bars thus
        // decides who gets the corners.
        lpLayout->sizeTotal.cy += size.cy;
        lpLayout->sizeTotal.cx = std::max(lpLayout->sizeTotal.cx, size.cx);
        if (dwStyle & CBRS_ALIGN_TOP) {
            lpLayout->rect.top += size.cy;
        } else {
            rect.top = rect.bottom - size.cy;
            lpLayout->rect.bottom -= size.cy;
        }
    } else {
        lpLayout->sizeTotal.cx += size.cx;
        lpLayout->sizeTotal.cy = std::max(lpLayout->sizeTotal.cy, size.cy);
        if (dwStyle & CBRS_ALIGN_LEFT) {
            lpLayout->rect.left += size.cx;
        } else {
            rect.left = rect.right - size.cx;
            lpLayout->rect.right -= size.cx;
        }
    }
    rect.right = rect.left + size.cx;
    rect.bottom = rect.top + size.cy;
    // Without hDWP the pass just measures: the totals and the free space change, but no window
    // moves.
    if (lpLayout->hDWP) AfxRepositionWindow(lpLayout, m_hWnd, &rect);
    return 0;
}

// --- Command UI -------------------------------------------------------------------

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (!(GetStyle() & WS_VISIBLE)) return 0;
    CFrameWnd* pTarget = nullptr;
    CWnd* owner = m_hWndOwner ? CWnd::FromHandlePermanent(m_hWndOwner) : nullptr;
    // The owner frame is preferred to the parent frame, so a floating bar still asks the frame it
    // belongs to.
    if (owner && owner->IsKindOf(RUNTIME_CLASS(CFrameWnd))) pTarget = static_cast<CFrameWnd*>(owner);
    else pTarget = GetParentFrame();
    if (pTarget) OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
    return 0;
}

// Sends each child control through an update. One temporary CWnd borrows the children's handles in
// turn, and the bar's own message map is asked before pTarget.
void CControlBar::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    CWnd wndTemp;
    CCmdUI state;
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        wndTemp.m_hWnd = child;
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(child));
        state.m_pOther = &wndTemp;
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
        // Only push buttons disable themselves when nobody serves their command.
        BOOL bDisable = bDisableIfNoHndler;
        if (bDisable) {
            if (!(::SendMessage(child, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON_)) {
                bDisable = FALSE;
            } else {
                const UINT type = static_cast<UINT>(::GetWindowLong(child, GWL_STYLE)) & BS_TYPEMASK_;
                // These types show a state or a group instead of issuing a command, so they stay
                // enabled without a handler.
                if (type == BS_AUTOCHECKBOX_ || type == BS_AUTO3STATE_ || type == BS_GROUPBOX_ ||
                    type == BS_AUTORADIOBUTTON_)
                    bDisable = FALSE;
            }
        }
        state.DoUpdate(pTarget, bDisable);
    }
    // The handle was borrowed; it is let go so that the destructor of wndTemp finds no control it
    // does not own.
    wndTemp.m_hWnd = nullptr;
}

// Returns the id of the visible child under the point, or -1 for bare bar. A child whose id is 0
// or negative, as plain labels often have, counts as bare bar too, so the bar can be dragged by
// it.
INT_PTR CControlBar::OnToolHitTest(CPoint point, TTTOOLINFOW* pTI) const
{
    HWND child = ::ChildWindowFromPoint(m_hWnd, point);
    if (!child || child == m_hWnd || !(::GetWindowLong(child, GWL_STYLE) & WS_VISIBLE)) return -1;
    const int id = ::GetDlgCtrlID(child);
    if (id <= 0) return -1;
    if (pTI) {
        // The control as a tool named by its window.
        pTI->hwnd = m_hWnd;
        pTI->uId = reinterpret_cast<UINT_PTR>(child);
        pTI->uFlags |= TTF_IDISHWND;
        pTI->lpszText = LPSTR_TEXTCALLBACK;
    }
    return id;
}

// --- Mouse: dragging and fly-by prompts ---------------------------------------------

void CControlBar::OnLButtonDown(UINT, CPoint point)
{
    // Only bare bar starts a drag; a click on a control goes to the default handling. The point is
    // passed on in screen coordinates.
    if (m_pDockContext && OnToolHitTest(point, nullptr) == -1) {
        ClientToScreen(&point);
        m_pDockContext->StartDrag(point);
        return;
    }
    Default();
}

void CControlBar::OnLButtonDblClk(UINT, CPoint point)
{
    if (m_pDockContext && OnToolHitTest(point, nullptr) == -1) {
        m_pDockContext->ToggleDocking();
        return;
    }
    Default();
}

void CControlBar::FlyBy(CPoint point)
{
    const INT_PTR hit = OnToolHitTest(point, nullptr);
    // Mouse moves come in streams; the owner hears just of a change from one control to another.
    if (hit == m_nFlyByHit) return;
    m_nFlyByHit = hit;
    CWnd* owner = GetOwner();
    if (!owner || !owner->m_hWnd) return;
    if (hit > 0) {
        owner->SendMessage(WM_SETMESSAGESTRING, static_cast<WPARAM>(hit));
        m_nStateFlags |= statusSet;
        // The bar is told when the pointer leaves it; nothing needs to look.
        TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
        ::TrackMouseEvent(&tme);
    } else {
        EndFlyBy();
    }
}

void CControlBar::EndFlyBy()
{
    m_nFlyByHit = -1;
    if (!(m_nStateFlags & statusSet)) return;
    // The flag says that this bar set the prompt, so a text set by others is left alone. It is
    // cleared before the message is sent, which keeps a nested call from sending it twice.
    m_nStateFlags &= ~statusSet;
    // The message bar goes back to its idle text.
    if (CWnd* owner = GetOwner(); owner && owner->m_hWnd) owner->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
}

void CControlBar::OnTimer(UINT_PTR) { Default(); }

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_DELETEITEM:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: {
        // What the bar's controls tell it is for the owner, unless the bar
        // handles it itself.
        LRESULT lResult = 0;
        if (OnWndMsg(message, wParam, lParam, &lResult)) return lResult;
        HWND owner = m_hWndOwner && ::IsWindow(m_hWndOwner) ? m_hWndOwner : ::GetParent(m_hWnd);
        // The comparison with m_hWnd prevents the bar from sending the message to itself without
        // end.
        if (owner && owner != m_hWnd) return ::SendMessage(owner, message, wParam, lParam);
        return DefWindowProc(message, wParam, lParam);
    }
    case WM_MOUSEMOVE:
        if (m_dwStyle & CBRS_FLYBY) FlyBy(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
        break;
    case WM_MOUSELEAVE:
        // The pointer left the bar (the bar's own control may track it too:
        // it gets the message as well).
        if (m_nFlyByHit != -1) EndFlyBy();
        break;
    case WM_NCHITTEST:
        // The borders and gripper answer as the client area, so that they
        // can be grabbed to drag the bar.
        if (::GetWindowLong(m_hWnd, GWL_STYLE) & WS_CHILD) {
            // Asks the normal hit test first and changes two answers, so scroll bars and other
            // parts keep theirs. A bar that is not a child window keeps its real borders.
            const LRESULT hit = CWnd::WindowProc(message, wParam, lParam);
            return (hit == HTNOWHERE || hit == HTBORDER) ? HTCLIENT : hit;
        }
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// --- Saved state ---------------------------------------------------------------------

void CControlBar::GetBarInfo(CControlBarInfo* pInfo)
{
    pInfo->m_nBarID = static_cast<UINT>(GetDlgCtrlID());
    pInfo->m_pBar = this;
    pInfo->m_bVisible = IsVisible();
    pInfo->m_nMRUWidth = m_nMRUWidth;
    if (m_pDockBar) {
        CRect rect;
        GetWindowRect(&rect);
        // The position is stored relative to the dock bar, the same coordinates in which
        // SetBarInfo later moves the bar.
        m_pDockBar->ScreenToClient(&rect);
        pInfo->m_pointPos = rect.TopLeft();
    }
    if (m_pDockContext) {
        // Marks the four docking fields as filled; SetBarInfo ignores them without it.
        pInfo->m_bDocking = TRUE;
        pInfo->m_uMRUDockID = m_pDockContext->m_uMRUDockID;
        pInfo->m_rectMRUDockPos = m_pDockContext->m_rectMRUDockPos;
        pInfo->m_dwMRUFloatStyle = m_pDockContext->m_dwMRUFloatStyle;
        pInfo->m_ptMRUFloatPos = m_pDockContext->m_ptMRUFloatPos;
    }
}

void CControlBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd*)
{
    UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    // A position of -1,-1 means none was recorded, so the bar stays where it is; a bar outside a
    // dock bar is not moved either.
    if (!m_pDockBar || (pInfo->m_pointPos.x == -1 && pInfo->m_pointPos.y == -1)) flags |= SWP_NOMOVE;
    flags |= pInfo->m_bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    // The visibility is set directly below; a request left pending would overturn it at the next
    // layout.
    m_nStateFlags &= ~(delayHide | delayShow);
    SetWindowPos(nullptr, pInfo->m_pointPos.x, pInfo->m_pointPos.y, 0, 0, flags);
    m_nMRUWidth = pInfo->m_nMRUWidth;
    if (m_pDockContext && pInfo->m_bDocking) {
        m_pDockContext->m_uMRUDockID = pInfo->m_uMRUDockID;
        m_pDockContext->m_rectMRUDockPos = pInfo->m_rectMRUDockPos;
        m_pDockContext->m_dwMRUFloatStyle = pInfo->m_dwMRUFloatStyle;
        m_pDockContext->m_ptMRUFloatPos = pInfo->m_ptMRUFloatPos;
    }
}
