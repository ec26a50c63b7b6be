/*
 * Posts the request instead of sending it, so the list finishes its own message before the
 * notified window acts.
 */
#include "controls/CChooseListbox.h"

IMPLEMENT_DYNAMIC(CChooseListbox, CListBox)

namespace {
constexpr UINT kEditCopy = 57634;
}

BEGIN_MESSAGE_MAP(CChooseListbox, CListBox)
    ON_WM_LBUTTONDBLCLK()
    ON_COMMAND(kEditCopy, OnEditCopy)
END_MESSAGE_MAP()

void CChooseListbox::OnLButtonDblClk(UINT, CPoint)
{
    Default();
    PostDefaultAction();
}

void CChooseListbox::OnEditCopy() { PostDefaultAction(); }

void CChooseListbox::PostDefaultAction()
{
    // The handle test covers a destroyed window, but the CWnd object itself must still exist.
    if (m_notify && ::IsWindow(m_notify->GetSafeHwnd())) m_notify->PostMessage(UM_LIST_DEFAULT_ACTION, 0, 0);
}
