// What every common control shares: the notification header records, the
// NM_ codes, custom drawing, the code ranges of each control family and the
// set-up calls InitCommonControls(Ex).
#pragma once

#include "platform/win/controls/stdctrls.h"
#include "platform/win/winuser.h"
#include "platform/gdi/wingdi.h"
#include "platform/gdi/imagelist.h"

// ---------------------------------------------------------------------------
// Set-up
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
using LPINITCOMMONCONTROLSEX = INITCOMMONCONTROLSEX*;

constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001; // list view, header
constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002; // tree view, tooltip
constexpr DWORD ICC_BAR_CLASSES = 0x00000004;      // toolbar, status bar, trackbar, tooltip
constexpr DWORD ICC_TAB_CLASSES = 0x00000008;      // tab, tooltip
constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
constexpr DWORD ICC_HOTKEY_CLASS = 0x00000040;
constexpr DWORD ICC_ANIMATE_CLASS = 0x00000080;
constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
constexpr DWORD ICC_DATE_CLASSES = 0x00000100;
constexpr DWORD ICC_USEREX_CLASSES = 0x00000200;
constexpr DWORD ICC_COOL_CLASSES = 0x00000400;
constexpr DWORD ICC_INTERNET_CLASSES = 0x00000800;
constexpr DWORD ICC_PAGESCROLLER_CLASS = 0x00001000;
constexpr DWORD ICC_NATIVEFNTCTL_CLASS = 0x00002000;
constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
constexpr DWORD ICC_LINK_CLASS = 0x00008000;

// Registers every common control class. Calling it again is harmless.
void InitCommonControls();
// Registers the classes of the families named in dwICC; FALSE for a null
// record or a wrong dwSize.
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* icc);

namespace vesk::cc {
// Registration of each family, called by InitCommonControlsEx. Each is
// idempotent. A family's file defines its own function.
void RegisterListTreeClasses(); // SysListView32, SysHeader32, SysTreeView32
} // namespace vesk::cc

// ---------------------------------------------------------------------------
// Notification code ranges (codes are negative numbers carried in a UINT)
constexpr UINT NM_FIRST = 0U - 0U;
constexpr UINT NM_LAST = 0U - 99U;
constexpr UINT LVN_FIRST = 0U - 100U;
constexpr UINT LVN_LAST = 0U - 199U;
constexpr UINT HDN_FIRST = 0U - 300U;
constexpr UINT HDN_LAST = 0U - 399U;
constexpr UINT TVN_FIRST = 0U - 400U;
constexpr UINT TVN_LAST = 0U - 499U;
constexpr UINT TTN_FIRST = 0U - 520U;
constexpr UINT TTN_LAST = 0U - 549U;
constexpr UINT TCN_FIRST = 0U - 550U;
constexpr UINT TCN_LAST = 0U - 580U;
constexpr UINT TBN_FIRST = 0U - 700U;
constexpr UINT TBN_LAST = 0U - 720U;
constexpr UINT UDN_FIRST = 0U - 721U;
constexpr UINT UDN_LAST = 0U - 729U;
constexpr UINT RBN_FIRST = 0U - 831U;
constexpr UINT RBN_LAST = 0U - 859U;
constexpr UINT SBN_FIRST = 0U - 880U;
constexpr UINT SBN_LAST = 0U - 899U;

// Generic notifications
constexpr UINT NM_OUTOFMEMORY = NM_FIRST - 1;
constexpr UINT NM_CLICK = NM_FIRST - 2;
constexpr UINT NM_DBLCLK = NM_FIRST - 3;
constexpr UINT NM_RETURN = NM_FIRST - 4;
constexpr UINT NM_RCLICK = NM_FIRST - 5;
constexpr UINT NM_RDBLCLK = NM_FIRST - 6;
constexpr UINT NM_SETFOCUS = NM_FIRST - 7;
constexpr UINT NM_KILLFOCUS = NM_FIRST - 8;
constexpr UINT NM_CUSTOMDRAW = NM_FIRST - 12;
constexpr UINT NM_HOVER = NM_FIRST - 13;
constexpr UINT NM_NCHITTEST = NM_FIRST - 14;
constexpr UINT NM_KEYDOWN = NM_FIRST - 15;
constexpr UINT NM_RELEASEDCAPTURE = NM_FIRST - 16;
constexpr UINT NM_SETCURSOR = NM_FIRST - 17;
constexpr UINT NM_CHAR = NM_FIRST - 18;
constexpr UINT NM_TOOLTIPSCREATED = NM_FIRST - 19;

struct NMMOUSE {
    NMHDR hdr;
    DWORD_PTR dwItemSpec;
    DWORD_PTR dwItemData;
    POINT pt;
    LPARAM dwHitInfo;
};
using LPNMMOUSE = NMMOUSE*;
using NMCLICK = NMMOUSE;
using LPNMCLICK = NMMOUSE*;

struct NMKEY {
    NMHDR hdr;
    UINT nVKey;
    UINT uFlags;
};
using LPNMKEY = NMKEY*;

struct NMCHAR {
    NMHDR hdr;
    UINT ch;
    DWORD dwItemPrev;
    DWORD dwItemNext;
};
using LPNMCHAR = NMCHAR*;

// ---------------------------------------------------------------------------
// Custom drawing (NM_CUSTOMDRAW)
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_PREERASE = 0x00000003;
constexpr DWORD CDDS_POSTERASE = 0x00000004;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr DWORD CDDS_ITEMPREERASE = CDDS_ITEM | CDDS_PREERASE;
constexpr DWORD CDDS_ITEMPOSTERASE = CDDS_ITEM | CDDS_POSTERASE;
constexpr DWORD CDDS_SUBITEM = 0x00020000;

constexpr LRESULT CDRF_DODEFAULT = 0x00000000;
constexpr LRESULT CDRF_NEWFONT = 0x00000002;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x00000004;
constexpr LRESULT CDRF_DOERASE = 0x00000008;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x00000010;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x00000020;
constexpr LRESULT CDRF_NOTIFYSUBITEMDRAW = 0x00000020;
constexpr LRESULT CDRF_NOTIFYPOSTERASE = 0x00000040;
constexpr LRESULT CDRF_SKIPPOSTPAINT = 0x00000100;

constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_GRAYED = 0x0002;
constexpr UINT CDIS_DISABLED = 0x0004;
constexpr UINT CDIS_CHECKED = 0x0008;
constexpr UINT CDIS_FOCUS = 0x0010;
constexpr UINT CDIS_DEFAULT = 0x0020;
constexpr UINT CDIS_HOT = 0x0040;
constexpr UINT CDIS_MARKED = 0x0080;
constexpr UINT CDIS_INDETERMINATE = 0x0100;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage;
    HDC hdc;
    RECT rc;
    DWORD_PTR dwItemSpec;
    UINT uItemState;
    LPARAM lItemlParam;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// ---------------------------------------------------------------------------
// Values shared by the item records of several controls
constexpr int I_IMAGECALLBACK = -1;
constexpr int I_IMAGENONE = -2;
constexpr int I_CHILDRENCALLBACK = -1;
inline LPWSTR const LPSTR_TEXTCALLBACK = reinterpret_cast<LPWSTR>(static_cast<INT_PTR>(-1));

// Common control styles (the low bits of a bar-like control's style)
constexpr DWORD CCS_TOP = 0x00000001;
constexpr DWORD CCS_NOMOVEY = 0x00000002;
constexpr DWORD CCS_BOTTOM = 0x00000003;
constexpr DWORD CCS_NORESIZE = 0x00000004;
constexpr DWORD CCS_NOPARENTALIGN = 0x00000008;
constexpr DWORD CCS_ADJUSTABLE = 0x00000020;
constexpr DWORD CCS_NODIVIDER = 0x00000040;
constexpr DWORD CCS_VERT = 0x00000080;

namespace vesk::cc {
// Sends WM_NOTIFY for `hdr` (its hwndFrom, idFrom and code are filled in
// from `from`) to the parent of `from` and answers the parent's result.
LRESULT SendNotify(HWND from, UINT code, NMHDR* hdr);
// Sends a bare NMHDR notification.
LRESULT SendSimpleNotify(HWND from, UINT code);
} // namespace vesk::cc
