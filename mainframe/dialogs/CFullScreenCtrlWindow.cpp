/*
 * Shows a small captioned popup with two lines of text and turns a click or a close into a command
 * posted to its owner. Show creates the window tiny and hidden, sizes it from its text, and places
 * it at the position kept in the application profile. RequestClose saves that position and posts
 * the command, at most once per object, so each full-screen session needs a new one.
 */
#include "mainframe/dialogs/CFullScreenCtrlWindow.h"

#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/CWinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CFullScreenCtrlWindow, CWnd)

BEGIN_MESSAGE_MAP(CFullScreenCtrlWindow, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONUP()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_CLOSE()
END_MESSAGE_MAP()

CFullScreenCtrlWindow::CFullScreenCtrlWindow() = default;

// A window closed through WM_CLOSE may already be gone, so the handle is checked first.
CFullScreenCtrlWindow::~CFullScreenCtrlWindow()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// The zero floor keeps the clamp range valid when the window is larger than the screen. On 1280 x
// 1024 with a 200 x 100 window, a stored (1900, -20) becomes (1080, 0).
POINT CFullScreenCtrlWindow::PlaceOnScreen(POINT stored, SIZE size, SIZE screen)
{
    const LONG right = std::max<LONG>(0, screen.cx - size.cx);
    const LONG bottom = std::max<LONG>(0, screen.cy - size.cy);
    return POINT{std::clamp<LONG>(stored.x, 0, right), std::clamp<LONG>(stored.y, 0, bottom)};
}

BOOL CFullScreenCtrlWindow::Show(CWnd* owner)
{
    static LPCTSTR windowClass =
        AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, nullptr, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    m_hOwner = owner ? owner->m_hWnd : nullptr;
    if (!CreateEx(WS_EX_TOOLWINDOW | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE, windowClass, u"Full Screen",
                  WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 10, 10, m_hOwner, nullptr))
        return FALSE;

    SIZE close{0, 0}, hint{0, 0};
    if (HDC dc = ::GetDC(m_hWnd)) {
        ::GetTextExtentPoint32(dc, m_pszCloseText, static_cast<int>(std::char_traits<char16_t>::length(m_pszCloseText)),
                               &close);
        ::GetTextExtentPoint32(dc, m_pszHintText, static_cast<int>(std::char_traits<char16_t>::length(m_pszHintText)),
                               &hint);
        ::ReleaseDC(m_hWnd, dc);
    }
    const int w = std::max(close.cx, hint.cx);
    const int h = close.cy + hint.cy;

    RECT window, client;
    ::GetWindowRect(m_hWnd, &window);
    ::GetClientRect(m_hWnd, &client);
    ::ClientToScreen(m_hWnd, reinterpret_cast<POINT*>(&client));
    // ClientToScreen converted only the rectangle's top left point, so the differences are the
    // left border and the caption with the top border. With w = 140, h = 32 and offsets 5 and 25,
    // the size is 145 x 89.
    const SIZE size{w + (client.left - window.left), 2 * h + (client.top - window.top)};
    const SIZE screen{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};

    // Default used when the profile has no value: with w = 140, h = 32 and a screen 1280 wide, it
    // is (860, 160).
    POINT stored{screen.cx - 3 * w, 5 * h};
    if (CWinApp* app = AfxGetApp()) {
        stored.x = static_cast<int>(app->GetProfileInt(kSection, u"left", stored.x));
        stored.y = static_cast<int>(app->GetProfileInt(kSection, u"top", stored.y));
    }
    // A position kept from a larger screen (or a damaged value) must not
    // leave the way back out of reach.
    const POINT at = PlaceOnScreen(stored, size, screen);
    ::SetWindowPos(m_hWnd, HWND_TOP, at.x, at.y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return TRUE;
}

void CFullScreenCtrlWindow::RequestClose()
{
    // A double click brings several mouse messages, and only the first may save and post.
    if (m_bCloseRequested) return;
    m_bCloseRequested = TRUE;
    RECT r;
    if (m_hWnd && ::GetWindowRect(m_hWnd, &r))
        if (CWinApp* app = AfxGetApp()) {
            app->WriteProfileInt(kSection, u"left", r.left);
            app->WriteProfileInt(kSection, u"top", r.top);
        }
    // Posted, not sent: leaving full screen deletes this object, so the mouse or close handler
    // must return first.
    if (m_hOwner) ::PostMessage(m_hOwner, WM_COMMAND, kFullScreenCommand, 0);
}

void CFullScreenCtrlWindow::OnPaint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_MENU));
    HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(ANSI_VAR_FONT));
    ::SetTextColor(dc, ::GetSysColor(COLOR_MENUTEXT));
    ::SetBkMode(dc, TRANSPARENT);
    TEXTMETRIC tm{};
    ::GetTextMetrics(dc, &tm);
    // The two rows share an edge: with a line height of 16 and a client height of 64, the upper
    // runs from 8 to 24 and the lower from 24 to 40.
    const int line = tm.tmHeight;
    const int centre = (client.top + client.bottom) / 2;
    RECT upper{client.left, centre - line - line / 2, client.right, centre - line / 2};
    RECT lower{client.left, centre - line / 2, client.right, centre - line / 2 + line};
    ::DrawText(dc, m_pszCloseText, -1, &upper, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    ::DrawText(dc, m_pszHintText, -1, &lower, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    ::SelectObject(dc, oldFont);
    ::EndPaint(m_hWnd, &ps);
}

void CFullScreenCtrlWindow::OnLButtonUp(UINT nFlags, CPoint point)
{
    RequestClose();
    CWnd::OnLButtonUp(nFlags, point);
}

void CFullScreenCtrlWindow::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    RequestClose();
    CWnd::OnLButtonDblClk(nFlags, point);
}

void CFullScreenCtrlWindow::OnClose()
{
    // Must come before the base class, whose default handling destroys the window and with it the
    // position to save.
    RequestClose();
    CWnd::OnClose();
}
