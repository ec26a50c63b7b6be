// CDateTimeCtrl: a date and time picker ("SysDateTimePick32").
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win/commctrl/datetimepick.h"

// The accessors keep no state here: they pass straight to the control as DTM_ messages, so the
// window has to exist first.
class CDateTimeCtrl : public CWnd {
    DECLARE_DYNAMIC(CDateTimeCtrl)
public:
    CDateTimeCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // GDT_VALID with the time, GDT_NONE when a DTS_SHOWNONE box is unticked.
    DWORD GetTime(LPSYSTEMTIME pTimeDest) const { return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest))); }
    // Without a time this sends GDT_NONE, which unticks the box of a DTS_SHOWNONE picker.
    BOOL SetTime(const SYSTEMTIME* pTimeNew = nullptr)
    {
        return static_cast<BOOL>(SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTimeNew)));
    }
    // A null format brings back the default format of the picker's style.
    BOOL SetFormat(LPCTSTR pstrFormat) { return static_cast<BOOL>(SendMessage(DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(pstrFormat))); }
    DWORD GetRange(LPSYSTEMTIME pMinRange, LPSYSTEMTIME pMaxRange) const;
    BOOL SetRange(const SYSTEMTIME* pMinRange, const SYSTEMTIME* pMaxRange);
    // The calendar exists just while it is dropped down, so ask for it each time instead of
    // keeping the pointer.
    CWnd* GetMonthCalCtrl() const { return CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(DTM_GETMONTHCAL))); }
};
