#include "platform/mfc/CCommonDialog.h"

IMPLEMENT_DYNAMIC(CCommonDialog, CDialog)

CCommonDialog::CCommonDialog(CWnd* pParentWnd) { m_pParentWnd = pParentWnd; }

HWND CCommonDialog::OwnerForModal()
{
    HWND top = nullptr;
    CWnd* owner = CWnd::GetSafeOwner(m_pParentWnd, &top);
    return AfxHwndOf(owner);
}
