#include "controls/CPropTree.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

IMPLEMENT_DYNAMIC(CPropTree, CWnd)

BEGIN_MESSAGE_MAP(CPropTree, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

BOOL CPropTree::Create(const RECT& rect, CWnd* parent)
{
    // No background brush: the tree paints every pixel itself, without flicker.
    LPCTSTR windowClass = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW));
    return CWnd::Create(windowClass, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | PTREES_NOTIFY,
                        rect, parent, kControlId);
}

void CPropTree::OnPaint()
{
    CPaintDC dc(this);

    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
}
