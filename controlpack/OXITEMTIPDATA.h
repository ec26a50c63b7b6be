// A tip request: filled by the hook, the control's owner and the control,
// then shown by the tip window.
#pragma once

#include "platform/base/windef.h"

class CFont;

struct OXITEMTIPDATA {
    POINT point;
    int item;
    int subitem;
    RECT rect;
    TCHAR text[300];
    int maxTextLength;
    int offset;
    CFont* font;
    COLORREF textColor;
    COLORREF backgroundColor;
    int alignment;
    int result;
};

// The tip request's answers.
enum : int {
    ITEMTIP_SHOW = 1,
    ITEMTIP_NOTIPS = 2,
    ITEMTIP_NOCELL = 3,
    ITEMTIP_NOTONLABEL = 4,
    ITEMTIP_NOTHINGTOSHOW = 5,
    ITEMTIP_NORECORD = 6,
};

// Sent to the control with the request (wParam 0), and the notification code
// the owner sees after it.
constexpr UINT WM_ITEMTIP_REQUEST = 0x0400 + 150;
constexpr UINT ITEMTIP_NOTIFY = 1274;
