/*
 * Pins an edit box to a stored rectangle and paints it in its parent's colours. SetPosition only
 * stores the coordinates; the window reaches them when a later move or size request passes through
 * OnWindowPosChanging. The owner has to set m_width and m_height before that request, as both
 * start at zero.
 */
#include "controlpack/tree/CXTreeItemEdit.h"

#include "platform/gdi/wingdi.h"
#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/commctrl.h"

IMPLEMENT_DYNAMIC(CXTreeItemEdit, CEdit)

BEGIN_MESSAGE_MAP(CXTreeItemEdit, CEdit)
    ON_WM_WINDOWPOSCHANGING()
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CXTreeItemEdit::~CXTreeItemEdit()
{
    if (m_brush) ::DeleteObject(m_brush);
}

void CXTreeItemEdit::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    if (!m_hWnd) return;
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
    if (HWND tree = ::GetParent(m_hWnd))
        if (const LRESULT font = ::SendMessage(tree, WM_GETFONT, 0, 0)) SendMessage(WM_SETFONT, static_cast<WPARAM>(font), FALSE);
}

void CXTreeItemEdit::OnWindowPosChanging(WINDOWPOS* pos)
{
    CEdit::OnWindowPosChanging(pos);
    if (!pos) return;
    pos->x = m_x;
    pos->y = m_y;
    pos->cx = m_width;
    pos->cy = m_height;
    // With these flags left on, Windows would ignore the stored rectangle whenever the caller
    // asked for no move or no size.
    pos->flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
}

HBRUSH CXTreeItemEdit::CtlColor(CDC* pDC, UINT)
{
    // The tree's colours as they are now: a changed scheme shows at the
    // next paint.
    HWND tree = ::GetParent(m_hWnd);
    COLORREF back = tree ? static_cast<COLORREF>(::SendMessage(tree, LVM_GETTEXTBKCOLOR, 0, 0)) : CLR_NONE;
    // CLR_NONE means a transparent text background, which gives no colour to fill with.
    if (back == CLR_NONE || back == CLR_INVALID) back = ::GetSysColor(COLOR_WINDOW);
    COLORREF text = tree ? static_cast<COLORREF>(::SendMessage(tree, LVM_GETTEXTCOLOR, 0, 0)) : CLR_INVALID;
    if (text == CLR_INVALID) text = ::GetSysColor(COLOR_WINDOWTEXT);
    // The brush is still in use after CtlColor returns, so it lives in a member and is replaced
    // only when the colour changes.
    if (!m_brush || back != m_brushColour) {
        if (m_brush) ::DeleteObject(m_brush);
        m_brush = ::CreateSolidBrush(back);
        m_brushColour = back;
    }
    if (pDC) {
        pDC->SetTextColor(text);
        pDC->SetBkColor(back);
    }
    return m_brush;
}
