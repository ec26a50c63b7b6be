#include "controlpack/tree/CXTreeItemEdit.h"

#include "platform/mfc/afxmsg.h"

IMPLEMENT_DYNAMIC(CXTreeItemEdit, CEdit)

BEGIN_MESSAGE_MAP(CXTreeItemEdit, CEdit)
    ON_WM_WINDOWPOSCHANGING()
END_MESSAGE_MAP()

void CXTreeItemEdit::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    if (m_hWnd) ::SetWindowLongPtr(m_hWnd, GWL_STYLE, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
}

void CXTreeItemEdit::OnWindowPosChanging(WINDOWPOS* pos)
{
    CEdit::OnWindowPosChanging(pos);
    if (!pos) return;
    pos->x = m_x;
    pos->y = m_y;
    pos->cx = m_width;
    pos->cy = m_height;
    pos->flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
}
