// The IP address control ("SysIPAddress32"): four fields of 0 to 255.
#pragma once

#include "platform/win/commctrl/commctrl_common.h"

// Names the messages and packing helpers of a control whose whole address travels as one 32-bit
// number, first field in the highest byte.
#define WC_IPADDRESS u"SysIPAddress32"

constexpr UINT IPM_CLEARADDRESS = WM_USER + 100;
constexpr UINT IPM_SETADDRESS = WM_USER + 101;
constexpr UINT IPM_GETADDRESS = WM_USER + 102;
constexpr UINT IPM_SETRANGE = WM_USER + 103;
constexpr UINT IPM_SETFOCUS = WM_USER + 104;
constexpr UINT IPM_ISBLANK = WM_USER + 105;

constexpr UINT IPN_FIRST = 0U - 860U;
constexpr UINT IPN_FIELDCHANGED = IPN_FIRST - 0;

struct NMIPADDRESS {
    NMHDR hdr;
    int iField;
    int iValue;
};
using LPNMIPADDRESS = NMIPADDRESS*;

// The upper bound takes the high byte: low 10 and high 20 give 0x140A.
constexpr LPARAM MAKEIPRANGE(BYTE low, BYTE high) { return static_cast<LPARAM>(static_cast<WORD>((high << 8) + low)); }
// Each part must be 0 to 255, because the sum carries: 192, 168, 1, 2 give 0xC0A80102, but a b4 of
// 256 would add one to the third field.
constexpr LPARAM MAKEIPADDRESS(DWORD b1, DWORD b2, DWORD b3, DWORD b4)
{
    return static_cast<LPARAM>((b1 << 24) + (b2 << 16) + (b3 << 8) + b4);
}
constexpr int FIRST_IPADDRESS(LPARAM x) { return static_cast<int>((x >> 24) & 0xff); }
constexpr int SECOND_IPADDRESS(LPARAM x) { return static_cast<int>((x >> 16) & 0xff); }
constexpr int THIRD_IPADDRESS(LPARAM x) { return static_cast<int>((x >> 8) & 0xff); }
constexpr int FOURTH_IPADDRESS(LPARAM x) { return static_cast<int>(x & 0xff); }
