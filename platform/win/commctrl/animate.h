// The animation control ("SysAnimate32"). Clips are not played here: the
// control opens, plays and stops as the program asks and shows nothing.
#pragma once

#include "platform/win/commctrl/commctrl_common.h"

#define ANIMATE_CLASS u"SysAnimate32"

constexpr DWORD ACS_CENTER = 0x0001;
constexpr DWORD ACS_TRANSPARENT = 0x0002;
constexpr DWORD ACS_AUTOPLAY = 0x0004;
constexpr DWORD ACS_TIMER = 0x0008;

constexpr UINT ACM_OPENA = WM_USER + 100;
constexpr UINT ACM_PLAY = WM_USER + 101;
constexpr UINT ACM_STOP = WM_USER + 102;
constexpr UINT ACM_OPENW = WM_USER + 103;
constexpr UINT ACM_ISPLAYING = WM_USER + 104;
constexpr UINT ACM_OPEN = ACM_OPENW;

// WM_COMMAND notification codes.
constexpr WORD ACN_START = 1;
constexpr WORD ACN_STOP = 2;
