/*
 * Creates the picker window and translates its date range between two separate pointers and the
 * two-element array that the control's messages use.
 */
#include "platform/mfc/CDateTimeCtrl.h"

#include "platform/win/commctrl/commctrl_common.h"

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The picker's class is registered on first use, as the framework does
    // for every common control it wraps.
    INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_DATE_CLASSES};
    ::InitCommonControlsEx(&classes);
    return CWnd::Create(DATETIMEPICK_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

DWORD CDateTimeCtrl::GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const
{
    SYSTEMTIME both[2]{};
    const DWORD flags = static_cast<DWORD>(SendMessage(DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(both)));
    // Either pointer may be null. The returned flags, GDTR_MIN and GDTR_MAX, tell which limits are
    // set; an entry without its flag is no date.
    if (pMinRange) *pMinRange = both[0];
    if (pMaxRange) *pMaxRange = both[1];
    return flags;
}

BOOL CDateTimeCtrl::SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange)
{
    SYSTEMTIME both[2]{};
    WPARAM flags = 0;
    // A null limit leaves its flag out, so its zeroed entry is not taken as a date.
    if (pMinRange) {
        both[0] = *pMinRange;
        flags |= GDTR_MIN;
    }
    if (pMaxRange) {
        both[1] = *pMaxRange;
        flags |= GDTR_MAX;
    }
    return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(both)));
}
