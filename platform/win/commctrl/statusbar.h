// The status bar control ("msctls_statusbar32"): parts with text, icons or
// owner drawing along the bottom of the parent, a simple mode with one pane
// and a size grip.
#pragma once

#include "platform/win/commctrl/commctrl_common.h"

#define STATUSCLASSNAME u"msctls_statusbar32"

constexpr DWORD SBARS_SIZEGRIP = 0x0100;
constexpr DWORD SBARS_TOOLTIPS = 0x0800;

constexpr UINT SB_SETTEXTA = WM_USER + 1;
constexpr UINT SB_GETTEXTA = WM_USER + 2;
constexpr UINT SB_GETTEXTLENGTHA = WM_USER + 3;
constexpr UINT SB_SETPARTS = WM_USER + 4;
constexpr UINT SB_GETPARTS = WM_USER + 6;
constexpr UINT SB_GETBORDERS = WM_USER + 7;
constexpr UINT SB_SETMINHEIGHT = WM_USER + 8;
constexpr UINT SB_SIMPLE = WM_USER + 9;
constexpr UINT SB_GETRECT = WM_USER + 10;
constexpr UINT SB_SETTEXTW = WM_USER + 11;
constexpr UINT SB_GETTEXTLENGTHW = WM_USER + 12;
constexpr UINT SB_GETTEXTW = WM_USER + 13;
constexpr UINT SB_ISSIMPLE = WM_USER + 14;
constexpr UINT SB_SETICON = WM_USER + 15;
constexpr UINT SB_SETTIPTEXTW = WM_USER + 17;
constexpr UINT SB_GETTIPTEXTW = WM_USER + 19;
constexpr UINT SB_GETICON = WM_USER + 20;
// Our own: the tooltip window of a bar with SBARS_TOOLTIPS (null until a pane has a tip).
constexpr UINT SB_GETTOOLTIPS = WM_USER + 21;
constexpr UINT SB_SETBKCOLOR = 0x2001; // CCM_SETBKCOLOR
constexpr UINT SB_SETTEXT = SB_SETTEXTW;
constexpr UINT SB_GETTEXT = SB_GETTEXTW;
constexpr UINT SB_GETTEXTLENGTH = SB_GETTEXTLENGTHW;
constexpr UINT SB_SETTIPTEXT = SB_SETTIPTEXTW;
constexpr UINT SB_GETTIPTEXT = SB_GETTIPTEXTW;

// Drawing types (the high byte of SB_SETTEXT's wParam).
constexpr UINT SBT_NOBORDERS = 0x0100;
constexpr UINT SBT_POPOUT = 0x0200;
constexpr UINT SBT_RTLREADING = 0x0400;
constexpr UINT SBT_NOTABPARSING = 0x0800;
constexpr UINT SBT_OWNERDRAW = 0x1000;

constexpr UINT SB_SIMPLEID = 0x00FF;

constexpr UINT SBN_SIMPLEMODECHANGE = SBN_FIRST - 0;
