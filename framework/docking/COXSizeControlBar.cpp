/*
 * Runs a control bar that remembers separate sizes for floating, horizontal and vertical docking
 * and draws its own border, caption, close button and expand button outside the client area. A
 * position change passes through OnWindowPosChanged, which reports a new size or docking state to
 * OnLayoutChanged and then recomputes the caption rectangles. Painting and the mouse handlers
 * share those rectangles, which are kept in client coordinates, so they must be up to date before
 * either uses them. Activation follows the keyboard focus and is mirrored in the main frame's
 * m_pActiveSizeBar. Menu commands come back to the bar as WM_COMMAND and are tried on its own
 * message map first.
 */
#include "framework/docking/COXSizeControlBar.h"

#include "framework/FrameworkStrings.h"
#include "framework/docking/COXDragDockContext.h"
#include "framework/docking/COXMDIFloatWnd.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/docking/COXSizableMiniDockFrameWnd.h"
#include "framework/docking/COXSizeDockBar.h"
#include "framework/docking/COXSizeViewBar.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMenu.h"
#include "platform/win/mdi.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(COXSizeControlBar, CControlBar)

BEGIN_MESSAGE_MAP(COXSizeControlBar, CControlBar)
    ON_WM_WINDOWPOSCHANGED()
    ON_WM_ERASEBKGND()
    ON_WM_CONTEXTMENU()
    ON_WM_SETCURSOR()
    ON_WM_NCCALCSIZE()
    ON_WM_NCPAINT()
    ON_WM_PAINT()
    ON_WM_NCHITTEST()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_COMMAND(ID_SIZEBAR_ALLOW_DOCKING, OnAllowDocking)
    ON_COMMAND(ID_SIZEBAR_HIDE, OnHide)
    ON_COMMAND(ID_SIZEBAR_FLOAT_MDI, OnFloatAsMdi)
    ON_MESSAGE(UM_SIZEBAR_APPEND_MENU, OnAppendMenu)
    ON_MESSAGE(UM_SIZEBAR_DOCK_CHANGED, OnDockChanged)
END_MESSAGE_MAP()

namespace {

constexpr int kBorder = 3;        // frame around the client area
// Three pixels more than the drawn strip, which leaves a gap before the client area: docked
// horizontally, the strip covers x 3 to 14 of the window and the client area starts at 17.
constexpr int kCaption = 14;      // room the caption takes while docked
constexpr int kCaptionStrip = 11; // the drawn strip
constexpr int kButton = 11;
constexpr int kButtonStep = 13;
// Values of m_nPressedButton. While the mouse is captured, kPressedNone means the pointer is on
// neither button, so the button is drawn released although the mouse button is still down.
constexpr int kPressedClose = -3;
constexpr int kPressedExpand = -2;
constexpr int kPressedNone = -1;

} // namespace

// Created by the first bar with SIZEBAR_AUTODELETE and null again after DeleteAutoDeleteBars, so
// users of the list test it first.
CPtrArray* COXSizeControlBar::s_pAutoDeleteBars = nullptr;

COXSizeControlBar::COXSizeControlBar(DWORD dwSizeBarStyle) : m_dwSizeBarStyle(dwSizeBarStyle)
{
    EnsureFrameworkStrings();
    // A bar with this style ends in a plain delete by DeleteAutoDeleteBars, so it must have been
    // allocated with new. The list is filled here and nowhere else; SetSizeBarStyle does not touch
    // it.
    if (m_dwSizeBarStyle & SIZEBAR_AUTODELETE) {
        if (!s_pAutoDeleteBars) s_pAutoDeleteBars = new CPtrArray;
        s_pAutoDeleteBars->Add(this);
    }
    CreateCaptionFont();
}

COXSizeControlBar::~COXSizeControlBar()
{
    // A bar deleted by other code must leave the list, or DeleteAutoDeleteBars would delete it a
    // second time.
    if (s_pAutoDeleteBars) {
        for (INT_PTR i = s_pAutoDeleteBars->GetSize() - 1; i >= 0; --i)
            if (s_pAutoDeleteBars->GetAt(i) == this) {
                s_pAutoDeleteBars->RemoveAt(i);
                break;
            }
    }
    // A window still up goes now, while this object is still a sizeable bar.
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

void COXSizeControlBar::DeleteAutoDeleteBars()
{
    if (!s_pAutoDeleteBars) return;
    // Each destructor takes its bar off the list: the last registered goes first.
    while (s_pAutoDeleteBars->GetSize() > 0) {
        auto* pBar = static_cast<COXSizeControlBar*>(s_pAutoDeleteBars->GetAt(s_pAutoDeleteBars->GetSize() - 1));
        // The entry goes before the delete, so the destructor finds nothing left to remove. The
        // size is read afresh each turn because a destructor may take further bars with it.
        s_pAutoDeleteBars->RemoveAt(s_pAutoDeleteBars->GetSize() - 1);
        delete pBar;
    }
    delete s_pAutoDeleteBars;
    s_pAutoDeleteBars = nullptr;
}

BOOL COXSizeControlBar::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                               CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // The style argument mixes two sets of bits: the CBRS bits stay in m_dwStyle, and the rest
    // become window styles below.
    m_dwStyle = dwStyle & CBRS_ALL;
    CRect rc(rect);
    if (rc == CFrameWnd::rectDefault && pParentWnd && pParentWnd->m_hWnd) {
        // The lower right quarter-height half of the parent.
        CRect client;
        // For a parent client area of 800 x 600, cx is 400 and cy is 150, giving the rectangle
        // (400, 450, 800, 600).
        pParentWnd->GetClientRect(&client);
        const int cx = client.Width() / 2, cy = client.Height() / 4;
        rc.SetRect(client.right - cx, client.bottom - cy, client.right, client.bottom);
    }
    // The initial size serves for floating and for horizontal docking; vertical docking swaps it,
    // so 400 x 150 becomes 150 x 400.
    m_sizeFloat = m_sizeHorz = CSize(rc.Width(), rc.Height());
    m_sizeVert = CSize(rc.Height(), rc.Width());
    if (!lpszClassName) lpszClassName = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    const DWORD dwWindowStyle = (dwStyle & ~CBRS_ALL) | WS_CLIPCHILDREN;
    return CWnd::Create(lpszClassName, lpszWindowName, dwWindowStyle, rc, pParentWnd, nID, pContext);
}

void COXSizeControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle;
    // The context is made once and survives later calls, so OnAllowDocking can turn docking off
    // and on again without losing the last floating position.
    if (!m_pDockContext) m_pDockContext = new COXDragDockContext(this);
    if (!m_hWndOwner && m_hWnd) m_hWndOwner = ::GetParent(m_hWnd);
}

void COXSizeControlBar::SetSizeBarStyle(DWORD dwStyle)
{
    // The font size depends on the solid caption style, so the font is rebuilt after the style is
    // stored. SWP_FRAMECHANGED then makes Windows ask for the client area again, as the caption
    // may have come or gone.
    m_dwSizeBarStyle = dwStyle;
    CreateCaptionFont();
    if (m_hWnd)
        SetWindowPos(nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void COXSizeControlBar::CreateCaptionFont()
{
    // The upward font is only dropped here; DrawCaption derives it again from m_fontCaption when
    // it next needs it. Setting the measured orientation to -1 matches neither 0 nor 1 and so
    // forces a new text measurement.
    m_fontCaption.DeleteObject();
    m_fontCaptionUpward.DeleteObject();
    m_nCaptionMeasuredHorz = -1;
    // Sizes are in tenths of a point: 8 point on a solid caption, 10 point otherwise.
    if (!m_fontCaption.CreatePointFont(HasSolidCaption() ? 80 : 100, u"Arial")) AfxThrowResourceException();
}

CSize COXSizeControlBar::CalcFixedLayout(BOOL, BOOL bHorz)
{
    // Floating is tested first because the orientation asked for has no bearing on the floating
    // size.
    if (IsFloating()) return m_sizeFloat;
    return bHorz ? m_sizeHorz : m_sizeVert;
}

// Horizontal means docked at the top or bottom; the caption then stands at the left with its text
// running upward, and otherwise lies along the top.
BOOL COXSizeControlBar::IsHorzDocked() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }

CFrameWnd* COXSizeControlBar::GetOwningFrame() const
{
    CFrameWnd* pFrame = GetParentFrame();
    // The parent of a floating bar is the small frame around it, so the search goes on to the
    // top-level frame. The result can be null, and callers check for that.
    if (pFrame && IsFloating()) pFrame = pFrame->GetTopLevelFrame();
    return pFrame;
}

BOOL COXSizeControlBar::CanExpand()
{
    // Expanding takes room from other bars in the same row, so it needs a COXSizeDockBar and at
    // least one neighbour there.
    if (!m_pDockBar || !m_pDockBar->IsKindOf(RUNTIME_CLASS(COXSizeDockBar)) || !m_hWnd) return FALSE;
    CRect rect;
    GetWindowRect(&rect);
    return static_cast<COXSizeDockBar*>(m_pDockBar)->CountOtherBarsInRow(this, rect) > 0;
}

void COXSizeControlBar::SetExpanded(BOOL bExpanded)
{
    // Comparing the negated values treats any two nonzero BOOLs as equal. This method only records
    // the state and redraws the button; it moves nothing.
    if (!bExpanded == !m_bExpanded) return;
    m_bExpanded = bExpanded;
    RepaintCaption();
}

// --- Non-client area --------------------------------------------------------------------

void COXSizeControlBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp)
{
    // On entry this is the proposed window rectangle, and on return it is the client area. A 300 x
    // 100 bar docked horizontally with a caption keeps 280 x 94: 17 pixels go on the left and 3 on
    // each other side.
    RECT& r = lpncsp->rgrc[0];
    r.left += kBorder;
    r.top += kBorder;
    r.right -= kBorder;
    r.bottom -= kBorder;
    if (HasCaption() && !IsFloating()) {
        if (IsHorzDocked()) r.left = std::min<LONG>(r.left + kCaption, r.right);
        else r.top = std::min<LONG>(r.top + kCaption, r.bottom);
    }
    // A window narrower or lower than its two borders would turn the rectangle inside out: at
    // width 4, left is 3 and right is 1. It collapses to an empty client area instead.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
}

void COXSizeControlBar::RecalcCaptionGeometry()
{
    // Emptied first, so that a floating bar or one without a caption has no button that a click
    // could hit.
    m_rectClose.SetRectEmpty();
    m_rectExpand.SetRectEmpty();
    if (!m_hWnd) return;
    CRect rect;
    GetWindowRect(&rect);
    // In client coordinates the caption lies at negative positions: docked horizontally, the
    // window starts at x = -17 and the strip runs from -14 to -3.
    ScreenToClient(&rect);
    rect.DeflateRect(kBorder, kBorder);
    m_rectCaption = rect;
    if (!HasCaption() || IsFloating()) return;
    if (IsHorzDocked()) {
        m_rectCaption.right = m_rectCaption.left + kCaptionStrip;
        if (HasCloseButton()) {
            m_rectClose.SetRect(m_rectCaption.left, m_rectCaption.top, m_rectCaption.left + kButton,
                                m_rectCaption.top + kButton);
            // Each button shortens the caption from its start. With both, the close button takes y
            // 0 to 11, the expand button 13 to 24, and the text area begins at 26.
            m_rectCaption.top += kButtonStep;
        }
        if (HasExpandButton()) {
            m_rectExpand.SetRect(m_rectCaption.left, m_rectCaption.top, m_rectCaption.left + kButton,
                                 m_rectCaption.top + kButton);
            m_rectCaption.top += kButtonStep;
        }
    } else {
        // Here the buttons are taken from the right end, the close button outermost.
        m_rectCaption.bottom = m_rectCaption.top + kCaptionStrip;
        if (HasCloseButton()) {
            m_rectClose.SetRect(m_rectCaption.right - kButton, m_rectCaption.top, m_rectCaption.right,
                                m_rectCaption.top + kButton);
            m_rectCaption.right -= kButtonStep;
        }
        if (HasExpandButton()) {
            m_rectExpand.SetRect(m_rectCaption.right - kButton, m_rectCaption.top, m_rectCaption.right,
                                 m_rectCaption.top + kButton);
            m_rectCaption.right -= kButtonStep;
        }
    }
}

void COXSizeControlBar::OnNcPaint() { NcPaint(); }

void COXSizeControlBar::NcPaint()
{
    if (!m_hWnd) return;
    CWindowDC dc(this);
    CRect window, client;
    GetWindowRect(&window);
    GetClientRect(&client);
    ClientToScreen(&client);
    // Window coordinates; the caption geometry is in client coordinates.
    const CPoint origin(client.left - window.left, client.top - window.top);
    // The client rectangle must be shifted before the window's, because shifting the window
    // rectangle sets to zero the very offset used here.
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
    // The window DC covers the client area too; excluding it keeps the fills below from painting
    // over child windows and content.
    dc.ExcludeClipRect(&client);
    CRect borders = window;
    DrawBorders(&dc, borders);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    // The rest outside the client area takes the button face.
    dc.FillSolidRect(CRect(borders.left, borders.top, borders.right, client.top), face);
    dc.FillSolidRect(CRect(borders.left, client.bottom, borders.right, borders.bottom), face);
    dc.FillSolidRect(CRect(borders.left, client.top, client.left, client.bottom), face);
    dc.FillSolidRect(CRect(client.right, client.top, borders.right, client.bottom), face);
    // Recomputed here so that drawing fits the present window even if the layout changed since the
    // last position message.
    RecalcCaptionGeometry();
    // Moves the origin to the client corner, so the caption rectangles can be used as they are: a
    // strip at x = -14 lands on window x 3. The clip region set above is held in device units and
    // does not move.
    dc.SetViewportOrg(origin.x, origin.y);
    if (HasCaption()) DrawCaption(&dc);
    if (HasCaption() && HasCloseButton()) DrawCloseButton(&dc);
    if (HasCaption() && HasExpandButton()) DrawExpandButton(&dc);
}

void COXSizeControlBar::DrawCaption(CDC* pDC)
{
    if (IsFloating() || !HasCaption() || m_rectCaption.IsRectEmpty()) return;
    CRect rect = m_rectCaption;
    const bool solid = HasSolidCaption() != FALSE;
    if (solid) pDC->FillSolidRect(&rect, ::GetSysColor(m_bActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    else rect.DeflateRect(2, 2);
    const bool horz = IsHorzDocked() != FALSE; // caption on the left, text upward
    CString text;
    GetWindowText(text);
    int textEnd = horz ? rect.bottom : rect.left; // where the grip may start
    if (HasCaptionText() && !text.IsEmpty()) {
        CFont* pOld = nullptr;
        if (horz) {
            // Built on first use as a copy of the caption font, turned by 900 tenths of a degree
            // so that the text reads upward.
            if (!m_fontCaptionUpward.GetSafeHandle()) {
                LOGFONT lf{};
                m_fontCaption.GetLogFont(&lf);
                lf.lfEscapement = lf.lfOrientation = 900;
                m_fontCaptionUpward.CreateFontIndirect(&lf);
            }
            pOld = pDC->SelectObject(&m_fontCaptionUpward);
        } else {
            pOld = pDC->SelectObject(&m_fontCaption);
        }
        // The text is measured again only when it or the orientation differs from the last time;
        // CreateCaptionFont invalidates the result when the font changes.
        if (m_nCaptionMeasuredHorz != int(horz) || m_strCaptionMeasured != text) {
            CRect calc(0, 0, 0, 0);
            pDC->DrawText(text, &calc, DT_CALCRECT | DT_SINGLELINE);
            m_sizeCaptionMeasured = calc.Size();
            m_strCaptionMeasured = text;
            m_nCaptionMeasuredHorz = int(horz);
        }
        const CRect measure(CPoint(0, 0), m_sizeCaptionMeasured);
        const int across = horz ? rect.Width() : rect.Height();
        // The measured width is the length along the caption in both orientations. It is capped to
        // leave the 6 pixel lead: a text of 60 in a caption 50 long gets 44.
        const int length = horz ? std::min<int>(measure.Width(), rect.Height() - 6) : std::min<int>(measure.Width(), rect.Width() - 6);
        const int thick = measure.Height();
        // Centres the text across the strip, rounding up. A text thicker than the strip starts at
        // its edge: 14 in 11 would give -1 and is raised to 0.
        const int lead = std::max(0, (across - thick + 1) / 2);
        pDC->SetBkMode(TRANSPARENT);
        COLORREF colour;
        if (solid) colour = ::GetSysColor(m_bActive ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT);
        else colour = ::GetSysColor(m_bActive ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
        pDC->SetTextColor(colour);
        if (length > 0) {
            if (horz) {
                // Reading upward from 6 pixels above the caption's bottom.
                const int x = rect.left + lead;
                const int y = rect.bottom - 6;
                CRect clip(rect.left, y - length, rect.right, y);
                pDC->ExtTextOut(x, y, ETO_CLIPPED, &clip, text, nullptr);
                textEnd = y - length - 3;
            } else {
                CRect r(rect.left + 6, rect.top + lead, rect.left + 6 + length, rect.top + lead + thick);
                pDC->DrawText(text, &r, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
                textEnd = r.right + 3;
            }
        }
        // The old font goes back in before the DC ends, as a font still selected into a DC cannot
        // be deleted by CreateCaptionFont.
        pDC->SelectObject(pOld);
    }
    if (solid) return;
    const COLORREF hi = ::GetSysColor(COLOR_BTNHIGHLIGHT), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    if (horz) {
        const int top = rect.top, bottom = textEnd;
        // The grip fills what the text leaves free and is omitted below 6 pixels. Its two ridges,
        // 3 wide with 1 between, take exactly the 7 pixels left of the 11 pixel strip after
        // deflating by 2 on each side.
        if (bottom - top >= 6) {
            pDC->Draw3dRect(CRect(rect.left, top, rect.left + 3, bottom), hi, shadow);
            pDC->Draw3dRect(CRect(rect.left + 4, top, rect.left + 7, bottom), hi, shadow);
        }
    } else {
        const int left = textEnd, right = rect.right;
        if (right - left >= 6) {
            pDC->Draw3dRect(CRect(left, rect.top, right, rect.top + 3), hi, shadow);
            pDC->Draw3dRect(CRect(left, rect.top + 4, right, rect.top + 7), hi, shadow);
        }
    }
}

void COXSizeControlBar::DrawCloseButton(CDC* pDC)
{
    if (IsFloating() || m_rectClose.IsRectEmpty()) return;
    CRect r = m_rectClose;
    pDC->DrawFrameControl(&r, DFC_CAPTION, DFCS_CAPTIONCLOSE | (m_nPressedButton == kPressedClose ? DFCS_PUSHED : 0));
}

void COXSizeControlBar::DrawExpandButton(CDC* pDC)
{
    if (IsFloating() || m_rectExpand.IsRectEmpty()) return;
    CRect r = m_rectExpand;
    UINT state = m_bExpanded ? DFCS_CAPTIONMIN : DFCS_CAPTIONMAX;
    if (m_nPressedButton == kPressedExpand) state |= DFCS_PUSHED;
    // Asked at each drawing, since the answer changes as neighbours enter or leave the row.
    if (!CanExpand()) state |= DFCS_INACTIVE;
    pDC->DrawFrameControl(&r, DFC_CAPTION, state);
}

void COXSizeControlBar::RepaintCaption()
{
    // RDW_FRAME is essential: the caption lies outside the client area, and invalidating the
    // client alone would not redraw it.
    if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
}

LRESULT COXSizeControlBar::OnNcHitTest(CPoint)
{
    // While docked, border and caption also count as client area. Clicks there arrive as ordinary
    // mouse messages in client coordinates, which is what the button rectangles are compared with.
    if (!IsFloating()) return HTCLIENT;
    return static_cast<LRESULT>(Default());
}

// --- Mouse ------------------------------------------------------------------------------

void COXSizeControlBar::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!IsFloating()) {
        m_nPressedButton = kPressedNone;
        if (m_rectClose.PtInRect(point)) {
            // With the capture held, the release reaches this window even when the pointer has
            // left it.
            SetCapture();
            m_nPressedButton = kPressedClose;
            RepaintCaption();
            return;
        }
        if (m_rectExpand.PtInRect(point)) {
            if (CanExpand()) {
                SetCapture();
                m_nPressedButton = kPressedExpand;
                RepaintCaption();
            }
            // A click on the disabled expand button ends here and does not reach the base class as
            // a click on the bar itself.
            return;
        }
    }
    CControlBar::OnLButtonDown(nFlags, point);
}

void COXSizeControlBar::OnMouseMove(UINT, CPoint point)
{
    if (::GetCapture() != m_hWnd) {
        Default();
        return;
    }
    // Worked out afresh from the pointer, so a held button pops up when the pointer leaves it and
    // goes down again on return.
    int pressed = kPressedNone;
    if (m_rectClose.PtInRect(point)) pressed = kPressedClose;
    else if (m_rectExpand.PtInRect(point) && CanExpand()) pressed = kPressedExpand;
    if (pressed != m_nPressedButton) {
        m_nPressedButton = pressed;
        RepaintCaption();
    }
}

void COXSizeControlBar::OnLButtonUp(UINT, CPoint point)
{
    // Kept in a local because the member must be cleared before the repaint, which then shows the
    // button released.
    const int pressed = m_nPressedButton;
    m_nPressedButton = kPressedNone;
    if (pressed != kPressedNone) RepaintCaption();
    if (::GetCapture() != m_hWnd) {
        Default();
        return;
    }
    ::ReleaseCapture();
    if (pressed == kPressedClose && m_rectClose.PtInRect(point)) {
        CFrameWnd* pFrame = GetParentFrame();
        // A bar without a parent frame is hidden through the frame it docks to.
        if (!pFrame) pFrame = m_pDockSite;
        if (pFrame) pFrame->ShowControlBar(this, FALSE, FALSE);
    } else if (pressed == kPressedExpand && m_rectExpand.PtInRect(point) && m_pDockBar &&
               m_pDockBar->IsKindOf(RUNTIME_CLASS(COXSizeDockBar))) {
        static_cast<COXSizeDockBar*>(m_pDockBar)->ExpandBar(this, !m_bExpanded);
    }
}

BOOL COXSizeControlBar::OnSetCursor(CWnd* pWnd, UINT, UINT)
{
    if (pWnd == this) {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
    }
    // The message also arrives for child windows; FALSE lets them set their own cursor.
    return FALSE;
}

BOOL COXSizeControlBar::OnEraseBkgnd(CDC* pDC)
{
    CRect rc;
    pDC->GetClipBox(&rc);
    pDC->FillSolidRect(&rc, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void COXSizeControlBar::OnPaint()
{
    // Nothing is painted in the client area; taking the paint validates it.
    CPaintDC dc(this);
}

// --- Size and activation -----------------------------------------------------------------

void COXSizeControlBar::OnWindowPosChanged(WINDOWPOS* lpwndpos)
{
    Default();
    const int floating = (!m_pDockBar || (m_dwStyle & CBRS_FLOATING)) ? 1 : 0;
    CRect rect;
    GetWindowRect(&rect);
    const CSize size = rect.Size();
    // Bit 1 stands for a new window size and bit 2 for a change between docked and floating; 3
    // means both. A mere move sets neither and causes no layout.
    UINT flags = 0;
    if (size != m_sizeLastWindow) flags |= 1;
    if (floating != m_nLastFloating) flags |= 2;
    if (flags) {
        // Stored before the notification, so a position change made from within OnLayoutChanged is
        // compared with the new values and does not report the same change again.
        m_sizeLastWindow = size;
        m_nLastFloating = floating;
        CRect client;
        GetClientRect(&client);
        OnLayoutChanged(client.Width(), client.Height(), floating, flags);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    RecalcCaptionGeometry();
    // Any position change ends the expanded state, so SetExpanded(TRUE) has to follow the move
    // that enlarges the bar.
    if (m_bExpanded) {
        m_bExpanded = FALSE;
        RepaintCaption();
    }
    (void)lpwndpos;
}

void COXSizeControlBar::OnLayoutChanged(int, int, BOOL, UINT) {}

void COXSizeControlBar::SetActive(BOOL bActive, BOOL bDeactivateOthers)
{
    // Set before the focus moves, because SetFocus sends messages that may lead back here or read
    // the state.
    m_bActive = bActive;
    CFrameWnd* pFrame = GetOwningFrame();
    if (bActive && m_hWnd) {
        HWND focus = ::GetFocus();
        if (focus != m_hWnd && !::IsChild(m_hWnd, focus)) {
            ::SetFocus(m_hWnd);
            // If the bar does not keep the focus, the first child is tried, then that child's
            // first child, and so on down until one keeps it or there are no more.
            HWND child = m_hWnd;
            while (::GetFocus() != m_hWnd && !::IsChild(m_hWnd, ::GetFocus())) {
                child = ::GetWindow(child, GW_CHILD);
                if (!child) break;
                ::SetFocus(child);
            }
        }
    }
    if (bActive && bDeactivateOthers && pFrame) {
        for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
            auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
            // View bars are passed over; this loop deactivates only the other plain sizeable bars.
            if (pBar == this || !pBar->IsKindOf(RUNTIME_CLASS(COXSizeControlBar)) ||
                pBar->IsKindOf(RUNTIME_CLASS(COXSizeViewBar)))
                continue;
            auto* pSize = static_cast<COXSizeControlBar*>(pBar);
            // The second FALSE keeps the nested call from starting a loop of its own.
            if (pSize->m_bActive) pSize->SetActive(FALSE, FALSE);
        }
    }
    if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(COXMDIFrameWndSizeDock))) {
        auto* pMain = static_cast<COXMDIFrameWndSizeDock*>(pFrame);
        if (bActive) {
            pMain->m_pActiveSizeBar = this;
        } else if (pMain->m_pActiveSizeBar == this) {
            // The frame forgets the bar only when the focus has gone into the active MDI child. If
            // it went elsewhere, the bar remains the last active one.
            CMDIChildWnd* pChild = pMain->MDIGetActiveChild();
            HWND focus = ::GetFocus();
            if (pChild && pChild->m_hWnd && focus && (focus == pChild->m_hWnd || ::IsChild(pChild->m_hWnd, focus)))
                pMain->m_pActiveSizeBar = nullptr;
        }
    }
    RepaintCaption();
}

void COXSizeControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL)
{
    HWND focus = ::GetFocus();
    const BOOL hasFocus = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    // Brings the caption in line with the focus during command updates. Other bars are left alone,
    // as each makes this check for itself.
    if (!hasFocus != !m_bActive) SetActive(hasFocus, FALSE);
}

// --- Menu and commands ------------------------------------------------------------------

LRESULT COXSizeControlBar::OnAppendMenu(WPARAM, LPARAM lParam)
{
    HMENU hMenu = reinterpret_cast<HMENU>(lParam);
    if (!hMenu) return TRUE;
    CString text;
    if ((m_dwSizeBarStyle & SIZEBAR_MDIFLOAT) && m_pDockContext) {
        text.LoadString(ID_SIZEBAR_FLOAT_MDI);
        const bool inMdi = GetParentFrame() && GetParentFrame()->IsKindOf(RUNTIME_CLASS(COXMDIFloatWnd));
        ::AppendMenu(hMenu, MF_STRING | (inMdi ? MF_CHECKED : 0), ID_SIZEBAR_FLOAT_MDI, text);
    }
    text.LoadString(ID_SIZEBAR_HIDE);
    ::AppendMenu(hMenu, MF_STRING, ID_SIZEBAR_HIDE, text);
    return TRUE;
}

LRESULT COXSizeControlBar::OnDockChanged(WPARAM, LPARAM)
{
    CFrameWnd* pFrame = GetParentFrame();
    // The frame tells a sizeable bar from a plain one by looking at its contents, so its menu is
    // prepared once the bar is inside. Further calls return the stored result.
    if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(COXSizableMiniDockFrameWnd)))
        static_cast<COXSizableMiniDockFrameWnd*>(pFrame)->PrepareSystemMenu();
    return TRUE;
}

void COXSizeControlBar::OnContextMenu(CWnd*, CPoint point)
{
    if (!(m_dwSizeBarStyle & SIZEBAR_CONTEXTMENU)) {
        Default();
        return;
    }
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    if (client.PtInRect(point)) {
        Default();
        return;
    }
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    // Items are gathered by message, so whoever handles it can add to the menu. The bar is also
    // the menu's owner, and the choice returns to WindowProc as WM_COMMAND.
    SendMessage(UM_SIZEBAR_APPEND_MENU, 0, reinterpret_cast<LPARAM>(menu.m_hMenu));
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void COXSizeControlBar::OnHide()
{
    CFrameWnd* pFrame = GetParentFrame();
    const bool inMdi = pFrame && pFrame->IsKindOf(RUNTIME_CLASS(COXMDIFloatWnd));
    if (pFrame) pFrame->ShowControlBar(this, FALSE, FALSE);
    // The hidden bar leaves its MDI window without content, so the client is asked to activate the
    // next child.
    if (inMdi) {
        CFrameWnd* pTop = pFrame->GetTopLevelFrame();
        if (pTop && pTop->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) && static_cast<CMDIFrameWnd*>(pTop)->m_hWndMDIClient)
            ::SendMessage(static_cast<CMDIFrameWnd*>(pTop)->m_hWndMDIClient, WM_MDINEXT, 0, 0);
    }
}

void COXSizeControlBar::OnAllowDocking()
{
    if (m_dwDockStyle & CBRS_ALIGN_ANY) {
        // The allowed sides are remembered for the next use of the command. A docked bar is
        // floated before its docking is switched off.
        m_dwSavedDockStyle = m_dwDockStyle & CBRS_ALIGN_ANY;
        if (!IsFloating() && m_pDockContext) m_pDockContext->ToggleDocking();
        EnableDocking(0);
    } else {
        EnableDocking(m_dwSavedDockStyle);
    }
}

void COXSizeControlBar::OnFloatAsMdi()
{
    CWnd* pMainWnd = AfxGetMainWnd();
    if (!pMainWnd || !pMainWnd->IsKindOf(RUNTIME_CLASS(COXMDIFrameWndSizeDock))) return;
    auto* pMain = static_cast<COXMDIFrameWndSizeDock*>(pMainWnd);
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(COXMDIFloatWnd))) {
        pMain->FloatBarFromMDIChild(this);
    } else {
        // Floats at the last floating position, or at the origin if docking was never enabled for
        // this bar.
        const CPoint pt = m_pDockContext ? m_pDockContext->m_ptMRUFloatPos : CPoint(0, 0);
        pMain->FloatBarAsMDIChild(this, pt, TRUE);
    }
}

LRESULT COXSizeControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        // On WM_DESTROY the parent chain still exists, so the main frame can be found and its
        // pointer cleared before it would refer to a dead bar.
        CFrameWnd* pFrame = GetOwningFrame();
        if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(COXMDIFrameWndSizeDock))) {
            auto* pMain = static_cast<COXMDIFrameWndSizeDock*>(pFrame);
            if (pMain->m_pActiveSizeBar == this) pMain->m_pActiveSizeBar = nullptr;
        }
    }
    if (message == WM_COMMAND) {
        // The bar's own three commands first.
        LRESULT lResult = 0;
        // A command that the bar's message map does not handle goes on to the base class below.
        if (OnWndMsg(message, wParam, lParam, &lResult)) return lResult;
    }
    return CControlBar::WindowProc(message, wParam, lParam);
}
