/*
 * Runs a push button's mouse handling and drawing itself. WindowProc tracks a press with the mouse
 * capture and m_bPressed and repaints on press and release; DrawItem picks the sunken or raised
 * edge from that flag. Left-button messages do not reach the base class, so the click command is
 * posted to the owner by hand.
 */
#include "controls/CCoolBtn.h"

#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/menus.h"

IMPLEMENT_DYNAMIC(CCoolBtn, CButton)

CCoolBtn::CCoolBtn()
{
    m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1);
    m_menu.CreatePopupMenu();
}

BOOL CCoolBtn::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    m_pOwnerWnd = pParentWnd;
    // The low four bits hold the button type, so the old type must go first: BS_GROUPBOX (7)
    // combined with BS_OWNERDRAW (0xB) would give 0xF.
    return CButton::Create(lpszCaption, (dwStyle & ~0x0FU) | BS_OWNERDRAW, rect, pParentWnd, nID);
}

LRESULT CCoolBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The signed casts keep positions left of or above the button negative while the mouse is
    // captured: 0xFFFF becomes -1.
    const POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // In a button 100 pixels wide, x from 84 on belongs to the drop-down part. No press is
        // recorded there, so the release posts no command.
        if (m_bDropDown && point.x >= client.right - kDropWidth) {
            POINT below{client.left, client.bottom};
            ::ClientToScreen(m_hWnd, &below);
            m_menu.TrackPopupMenu(TPM_LEFTBUTTON, below.x, below.y, m_pOwnerWnd);
            return 0;
        }
        SetCapture();
        m_bPressed = true;
        Invalidate();
        return 0;
    case WM_MOUSEMOVE:
        if (m_bPressed && !::PtInRect(&client, point)) {
            // Leaving the button cancels the press for good; coming back does not restore it. The
            // flag is cleared first because ReleaseCapture sends WM_CAPTURECHANGED at once.
            m_bPressed = false;
            ::ReleaseCapture();
            Invalidate();
        }
        return 0;
    case WM_LBUTTONUP:
        if (!m_bPressed) return 0;
        m_bPressed = false;
        ::ReleaseCapture();
        Invalidate();
        if (m_pOwnerWnd && m_pOwnerWnd->m_hWnd) m_pOwnerWnd->PostMessage(WM_COMMAND, GetDlgCtrlID(), 0);
        return 0;
    // When another window takes the capture, the press ends and a later release posts nothing.
    case WM_CAPTURECHANGED:
        m_bPressed = false;
        break;
    default: break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

void CCoolBtn::DrawItem(LPDRAWITEMSTRUCT dis)
{
    if (!dis) return;
    const HDC dc = dis->hDC;
    RECT rc = dis->rcItem;
    ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawEdge(dc, &rc, m_bPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    RECT text = rc;
    if (m_bDropDown) {
        text.right -= kDropWidth;
        // The drop arrow, a small triangle in the right part.
        const int cx = rc.right - kDropWidth / 2 - 1, cy = (rc.top + rc.bottom) / 2;
        // The rows are 5, 3 and 1 pixels wide.
        for (int row = 0; row < 3; ++row) {
            RECT line{cx - 2 + row, cy - 1 + row, cx + 3 - row, cy + row};
            ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNTEXT));
        }
    }
    CString caption;
    GetWindowText(caption);
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(IsWindowEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    ::DrawText(dc, caption, caption.GetLength(), &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SetBkMode(dc, mode);
}
