#include "platform/mfc/CIPAddressCtrl.h"

#include "platform/win/commctrl/commctrl_common.h"

IMPLEMENT_DYNAMIC(CIPAddressCtrl, CWnd)

BOOL CIPAddressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The control's class is registered on first use, as for the other
    // common controls the framework wraps.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_INTERNET_CLASSES};
    ::InitCommonControlsEx(&classes);
    return CWnd::Create(WC_IPADDRESS, nullptr, dwStyle, rect, pParentWnd, nID);
}

int CIPAddressCtrl::GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const
{
    DWORD a = 0;
    const int n = GetAddress(a);
    nField0 = static_cast<BYTE>(a >> 24);
    nField1 = static_cast<BYTE>(a >> 16);
    nField2 = static_cast<BYTE>(a >> 8);
    nField3 = static_cast<BYTE>(a);
    return n;
}
