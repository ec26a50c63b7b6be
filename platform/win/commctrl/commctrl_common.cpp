// Set-up of the common control classes and the notification helpers every
// control uses.
#include "platform/win/commctrl/commctrl_common.h"

namespace vesk::cc {

LRESULT SendNotify(HWND from, UINT code, NMHDR* hdr)
{
    hdr->hwndFrom = from;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
    hdr->code = code;
    HWND parent = GetParent(from);
    if (!parent) return 0;
    return SendMessage(parent, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

LRESULT SendSimpleNotify(HWND from, UINT code)
{
    NMHDR hdr{};
    return SendNotify(from, code, &hdr);
}

} // namespace vesk::cc

void InitCommonControls()
{
    INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), 0xFFFFFFFF};
    InitCommonControlsEx(&icc);
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc)
{
    if (!icc || icc->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
    if (icc->dwICC & (ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES)) vesk::cc::RegisterListTreeClasses();
    // Other families register here as their files add their functions.
    return TRUE;
}
