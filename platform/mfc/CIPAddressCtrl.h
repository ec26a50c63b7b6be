// CIPAddressCtrl: an IPv4 address field ("SysIPAddress32").
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win/commctrl/ipaddress.h"

class CIPAddressCtrl : public CWnd {
    DECLARE_DYNAMIC(CIPAddressCtrl)
public:
    CIPAddressCtrl() = default;
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    BOOL IsBlank() const { return static_cast<BOOL>(SendMessage(IPM_ISBLANK)); }
    void ClearAddress() { SendMessage(IPM_CLEARADDRESS); }
    // The number of fields that are not blank.
    int GetAddress(BYTE& nField0, BYTE& nField1, BYTE& nField2, BYTE& nField3) const;
    int GetAddress(DWORD& dwAddress) const { return static_cast<int>(SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&dwAddress))); }
    void SetAddress(DWORD dwAddress) { SendMessage(IPM_SETADDRESS, 0, static_cast<LPARAM>(dwAddress)); }
    // Packs the fields in the same order as GetAddress reads them, nField0 highest.
    void SetAddress(BYTE nField0, BYTE nField1, BYTE nField2, BYTE nField3)
    {
        SendMessage(IPM_SETADDRESS, 0, MAKEIPADDRESS(nField0, nField1, nField2, nField3));
    }
    // Fields count from 0 at the left.
    void SetFieldFocus(WORD nField) { SendMessage(IPM_SETFOCUS, nField); }
    // The lower limit is the low byte of the word and the upper limit the high one: 10 to 200 is
    // sent as 0xC80A.
    void SetFieldRange(int nField, BYTE nLower, BYTE nUpper) { SendMessage(IPM_SETRANGE, static_cast<WPARAM>(nField), MAKEWORD(nLower, nUpper)); }
};
