/*
 * Shows a popup with a text over a control's rectangle and takes it away again. Create remembers
 * the control and makes a hidden window; Display then measures, places, shows and paints the tip
 * and starts a timer. Messages reach Intercept from both PreTranslateMessage and WindowProc, and
 * it decides whether the tip stays, hides, or hides and hands the message on through Hide. The
 * text, font and colours of the last Display are kept so that WM_PAINT can repeat the drawing.
 */
#include "controlpack/COXItemTipWnd.h"

#include "platform/gdi/wingdi.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CDC.h"
#include "platform/win/sysparams.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(COXItemTipWnd, CWnd)

namespace {

constexpr TCHAR kTipClass[] = u"ItemTipWnd";

bool RegisterTipClass()
{
    // A class name can be registered only once per module, so a second tip window finds the first
    // one's class here.
    WNDCLASS existing{};
    if (::GetClassInfo(AfxGetInstanceHandle(), kTipClass, &existing)) return true;
    WNDCLASS wc{};
    wc.style = CS_SAVEBITS | CS_DBLCLKS;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // A class brush given as a system colour is written as the colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_INFOBK + 1));
    wc.lpszClassName = kTipClass;
    return ::RegisterClass(&wc) != 0;
}

bool AnyTopmost(HWND w)
{
    for (; w; w = ::GetParent(w))
        if (::GetWindowLongPtr(w, GWL_EXSTYLE) & WS_EX_TOPMOST) return true;
    return false;
}

// The window above w as the framework walks it: its owner for a top-level
// window, its parent for a child.
HWND Above(HWND w)
{
    if (::GetWindowLongPtr(w, GWL_STYLE) & WS_CHILD) return ::GetParent(w);
    return ::GetWindow(w, GW_OWNER);
}

// Climbs while the window is a child with a parent; a window that is already top-level comes back
// unchanged.
HWND TopLevelOf(HWND w)
{
    HWND top = w;
    while (top && (::GetWindowLongPtr(top, GWL_STYLE) & WS_CHILD) && ::GetParent(top)) top = ::GetParent(top);
    return top ? top : w;
}

} // namespace

COXItemTipWnd::~COXItemTipWnd()
{
    // The override of WindowProc is still in force in this destructor, so WM_DESTROY can stop the
    // timer.
    if (m_hWnd) DestroyWindow();
}

BOOL COXItemTipWnd::Create(CWnd* control)
{
    m_control = control ? control->GetSafeHwnd() : nullptr;
    if (!RegisterTipClass()) return FALSE;
    return CreateEx(WS_EX_TOOLWINDOW, kTipClass, u"", WS_POPUP | WS_BORDER, CRect(0, 0, 0, 0), nullptr, 0);
}

void COXItemTipWnd::Display(LPRECT rect, CString text, int offset, UINT alignment, CFont* font, COLORREF textColor,
                            COLORREF backgroundColor)
{
    if (!m_hWnd || !rect || !m_control) return;
    HWND active = ::GetActiveWindow();
    // A topmost control may always show its tip. Any other needs the active window to be the
    // control itself or one of the windows above it, so no tip appears over an application in the
    // background.
    bool allowed = (::GetWindowLongPtr(m_control, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
    for (HWND w = m_control; w && active && !allowed; w = Above(w))
        if (w == active) allowed = true;
    if (!allowed) return;
    CClientDC dc(this);
    HGDIOBJ oldFont = font ? ::SelectObject(dc.GetSafeHdc(), font->m_hObject) : nullptr;
    CRect measured(*rect);
    dc.DrawText(text, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The offset is kept free on both sides: a text 80 wide with offset 4 needs 88. A cell 60 wide
    // grows to 88, one 100 wide stays as it is.
    const int width = measured.Width() + 2 * offset;
    CRect r(*rect);
    if (width > r.Width()) r.right = r.left + width;
    if (measured.Height() > r.Height()) r.bottom = r.top + measured.Height();
    ::ClientToScreen(m_control, reinterpret_cast<POINT*>(&r.left));
    ::ClientToScreen(m_control, reinterpret_cast<POINT*>(&r.right));
    const bool topmost = AnyTopmost(m_control);
    CRect area;
    if (topmost) ::GetWindowRect(::GetDesktopWindow(), &area);
    else ::SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    // The right edge is corrected first and the left edge last, so a tip wider than the area keeps
    // its beginning in view. With an area of 0 to 800, a tip at 300 to 900 moves to 200 to 800.
    if (r.right > area.right) r.OffsetRect(area.right - r.right, 0);
    if (r.left < area.left) r.OffsetRect(area.left - r.left, 0);
    *rect = r;
    ::SetWindowPos(m_hWnd, topmost ? HWND_TOPMOST : nullptr, r.left, r.top, r.Width(), r.Height(),
                   SWP_NOACTIVATE | (topmost ? 0 : SWP_NOZORDER));
    // Shown without activation, so the control keeps the keyboard focus.
    ShowWindow(SW_SHOWNA);
    if (oldFont) ::SelectObject(dc.GetSafeHdc(), oldFont);
    m_text = text;
    m_offset = offset;
    m_alignment = alignment;
    // Only the handle is kept and it is not owned here; the font must live as long as the tip can
    // be repainted.
    m_font = font ? static_cast<HFONT>(font->m_hObject) : nullptr;
    m_textColor = textColor;
    m_backgroundColor = backgroundColor;
    PaintTip(dc.GetSafeHdc());
    // Once the pointer is over another window no mouse message comes here, so the timer has to
    // notice that it left.
    m_timer = SetTimer(kTimerId, kTimerMs, nullptr);
}

void COXItemTipWnd::PaintTip(HDC hdc)
{
    HGDIOBJ oldFont = m_font ? ::SelectObject(hdc, m_font) : nullptr;
    // CLR_INVALID means "use the colour of the device context", and in oldText it means there is
    // nothing to restore.
    const COLORREF oldText = m_textColor != CLR_INVALID ? ::SetTextColor(hdc, m_textColor) : CLR_INVALID;
    const int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    CRect client;
    GetClientRect(&client);
    // Without a colour of its own the tip is erased with the class brush.
    if (m_backgroundColor == CLR_INVALID) SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc));
    else CDC::FromHandle(hdc)->FillSolidRect(&client, m_backgroundColor);
    CRect textRect = client;
    textRect.DeflateRect(m_offset, 0);
    ::DrawText(hdc, m_text, -1, &textRect, m_alignment | DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
    if (oldFont) ::SelectObject(hdc, oldFont);
    if (oldText != CLR_INVALID) ::SetTextColor(hdc, oldText);
    ::SetBkMode(hdc, oldMode);
}

void COXItemTipWnd::Hide(const MSG* message, CWnd* target)
{
    if (!m_hWnd) return;
    if (m_timer) KillTimer(m_timer);
    m_timer = 0;
    ShowWindow(SW_HIDE);
    if (!message) return;
    // Without a target the message goes to the control. It is posted, not sent, so it is handled
    // after the current message is done.
    HWND to = target ? target->GetSafeHwnd() : m_control;
    if (to && ::IsWindow(to)) ::PostMessage(to, message->message, message->wParam, message->lParam);
}

BOOL COXItemTipWnd::Intercept(const MSG& msg)
{
    const UINT m = msg.message;
    const bool mouse = m == WM_MOUSEMOVE || (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK);
    // While the pointer is over the tip, neither a timer tick nor a move does anything; a tick
    // with the pointer elsewhere hides the tip.
    if ((m == WM_TIMER && msg.wParam == kTimerId) || m == WM_MOUSEMOVE) {
        POINT cursor{};
        ::GetCursorPos(&cursor);
        if (::WindowFromPoint(cursor) == m_hWnd) return FALSE;
        if (m == WM_TIMER) {
            Hide();
            return TRUE;
        }
    }
    if (mouse) {
        // The halves are signed: 0xFFFB has to become -5, not 65531.
        POINT pt{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
        ::ClientToScreen(m_hWnd, &pt);
        HWND under = ::WindowFromPoint(pt);
        // On a click the tip itself is the topmost window at the point, so the control beneath
        // stands in for it.
        if (under == m_hWnd || !under) under = m_control;
        MSG relayed = msg;
        const LRESULT hit = ::SendMessage(under, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
        if (hit == HTCLIENT) {
            ::ScreenToClient(under, &pt);
        } else {
            // Client and non-client mouse messages run in the same order, so a shift converts
            // them: 0x0201 - 0x0200 + 0x00A0 gives 0x00A1, WM_NCLBUTTONDOWN. These carry the hit
            // code in wParam and screen coordinates in lParam, which is why the point isn't
            // converted in this branch.
            relayed.message = m - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
            relayed.wParam = static_cast<WPARAM>(hit);
        }
        relayed.lParam = MAKELPARAM(pt.x, pt.y);
        Hide(&relayed, CWnd::FromHandle(under));
        return TRUE;
    }
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        // Keys go to the top-level window over the control, not to the window under the pointer.
        Hide(&msg, CWnd::FromHandle(TopLevelOf(m_control)));
        return TRUE;
    }
    return FALSE;
}

BOOL COXItemTipWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg && pMsg->hwnd == m_hWnd && Intercept(*pMsg)) return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

LRESULT COXItemTipWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that reach the window without a pre-translating loop get the
    // same treatment.
    MSG msg{m_hWnd, message, wParam, lParam, 0, {}};
    if (Intercept(msg)) return 0;
    if (message == WM_PAINT) {
        PAINTSTRUCT ps{};
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        PaintTip(dc);
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    if (message == WM_DESTROY && m_timer) {
        KillTimer(m_timer);
        m_timer = 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
