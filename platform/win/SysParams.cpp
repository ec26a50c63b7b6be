// System colours (the classic light scheme), metrics and parameters.
#include "platform/win/WinInternal.h"

#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/wingdi.h"

#include <cstring>

namespace {

constexpr COLORREF kColors[] = {
    RGB(212, 208, 200), // COLOR_SCROLLBAR
    RGB(58, 110, 165),  // COLOR_BACKGROUND
    RGB(10, 36, 106),   // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(212, 208, 200), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(212, 208, 200), // COLOR_ACTIVEBORDER
    RGB(212, 208, 200), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(10, 36, 106),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(212, 208, 200), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),    // COLOR_3DDKSHADOW
    RGB(212, 208, 200), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // 25 (unused)
    RGB(0, 0, 128),     // COLOR_HOTLIGHT
    RGB(166, 202, 240), // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),   // COLOR_MENUHILIGHT
    RGB(212, 208, 200), // COLOR_MENUBAR
};
constexpr int kColorCount = static_cast<int>(sizeof kColors / sizeof kColors[0]);

std::atomic<UINT> g_doubleClickTime{500};

COLORREF ColorForGdi(int index) { return GetSysColor(index); }

struct Installer {
    Installer() { vesk::gdi::SetSysColorFunction(ColorForGdi); }
};

void FillFont(LOGFONT& f, int height, int weight)
{
    std::memset(&f, 0, sizeof f);
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfCharSet = 0;
    const char16_t face[] = u"Tahoma";
    std::memcpy(f.lfFaceName, face, sizeof face);
}

} // namespace

DWORD GetSysColor(int index)
{
    static Installer once;
    if (index < 0 || index >= kColorCount) return 0;
    return kColors[index];
}

HBRUSH GetSysColorBrush(int index)
{
    if (index < 0 || index >= kColorCount) return nullptr;
    static std::mutex m;
    static HBRUSH brushes[kColorCount]{};
    std::lock_guard g(m);
    if (!brushes[index]) {
        brushes[index] = CreateSolidBrush(kColors[index]);
        vesk::gdi::MakeStockObject(brushes[index]);
    }
    return brushes[index];
}

int GetSystemMetrics(int index)
{
    RECT screen = vesk::CurrentDisplayBackend()->ScreenRect();
    RECT work = vesk::CurrentDisplayBackend()->WorkArea();
    switch (index) {
    case SM_CXSCREEN: case SM_CXVIRTUALSCREEN: return screen.right - screen.left;
    case SM_CYSCREEN: case SM_CYVIRTUALSCREEN: return screen.bottom - screen.top;
    case SM_XVIRTUALSCREEN: return screen.left;
    case SM_YVIRTUALSCREEN: return screen.top;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 16;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXICON: case SM_CYICON: return 32;
    case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_CXFULLSCREEN: return work.right - work.left;
    case SM_CYFULLSCREEN: return work.bottom - work.top - 19;
    case SM_MOUSEPRESENT: case SM_MOUSEWHEELPRESENT: return 1;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE: case SM_CYSIZE: return 18;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING: case SM_CYICONSPACING: return 75;
    case SM_MENUDROPALIGNMENT: return 0;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYSMCAPTION: return 15;
    case SM_CXSMSIZE: case SM_CYSMSIZE: return 12;
    case SM_CXMENUSIZE: case SM_CYMENUSIZE: return 18;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    // Minimised windows sit side by side, no gap between them.
    case SM_CXMINSPACING: return 160;
    case SM_CYMINSPACING: return 24;
    case SM_CXMAXTRACK: return screen.right - screen.left + 12;
    case SM_CYMAXTRACK: return screen.bottom - screen.top + 12;
    case SM_CXMAXIMIZED: return work.right - work.left + 8;
    case SM_CYMAXIMIZED: return work.bottom - work.top + 8;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CXMENUCHECK: case SM_CYMENUCHECK: return 13;
    case SM_CMONITORS: return 1;
    case SM_CXFOCUSBORDER: case SM_CYFOCUSBORDER: return 1;
    case SM_REMOTESESSION: return 0;
    default: return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID pv, UINT)
{
    auto setInt = [&](int v) {
        if (!pv) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<int*>(pv) = v;
        return TRUE;
    };
    auto setUint = [&](UINT v) {
        if (!pv) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<UINT*>(pv) = v;
        return TRUE;
    };
    auto setBool = [&](BOOL v) {
        if (!pv) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<BOOL*>(pv) = v;
        return TRUE;
    };
    switch (action) {
    case SPI_GETWORKAREA:
        if (!pv) break;
        *static_cast<RECT*>(pv) = vesk::CurrentDisplayBackend()->WorkArea();
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICS*>(pv);
        if (!m || (m->cbSize != sizeof(NONCLIENTMETRICS) && m->cbSize != sizeof(NONCLIENTMETRICS) - sizeof(int)) ||
            (uiParam && uiParam != m->cbSize))
            break;
        UINT size = m->cbSize;
        std::memset(reinterpret_cast<BYTE*>(m) + sizeof(UINT), 0, size - sizeof(UINT));
        m->iBorderWidth = 1;
        m->iScrollWidth = 16;
        m->iScrollHeight = 16;
        m->iCaptionWidth = 18;
        m->iCaptionHeight = 18;
        FillFont(m->lfCaptionFont, -11, 700);
        m->iSmCaptionWidth = 12;
        m->iSmCaptionHeight = 15;
        FillFont(m->lfSmCaptionFont, -11, 700);
        m->iMenuWidth = 18;
        m->iMenuHeight = 18;
        FillFont(m->lfMenuFont, -11, 400);
        FillFont(m->lfStatusFont, -11, 400);
        FillFont(m->lfMessageFont, -11, 400);
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
        if (!pv) break;
        FillFont(*static_cast<LOGFONT*>(pv), -11, 400);
        return TRUE;
    case SPI_GETWHEELSCROLLLINES: return setUint(3);
    case SPI_GETWHEELSCROLLCHARS: return setUint(3);
    case SPI_GETDRAGFULLWINDOWS: return setBool(TRUE);
    case SPI_GETKEYBOARDDELAY: return setInt(1);
    case SPI_GETKEYBOARDSPEED: return setUint(31);
    case SPI_GETBORDER: return setInt(1);
    case SPI_GETMENUDROPALIGNMENT: return setBool(FALSE);
    case SPI_GETFONTSMOOTHING: return setBool(TRUE);
    case SPI_GETFONTSMOOTHINGTYPE: return setUint(FE_FONTSMOOTHINGSTANDARD);
    case SPI_GETBEEP: return setBool(TRUE);
    case SPI_GETMOUSEHOVERWIDTH: case SPI_GETMOUSEHOVERHEIGHT: return setUint(4);
    case SPI_GETMOUSEHOVERTIME: return setUint(400);
    case SPI_GETMENUSHOWDELAY: return setUint(400);
    case SPI_GETCARETWIDTH: return setUint(1);
    case SPI_GETFOCUSBORDERWIDTH: case SPI_GETFOCUSBORDERHEIGHT: return setUint(1);
    case SPI_GETKEYBOARDCUES: case SPI_GETHOTTRACKING: case SPI_GETGRADIENTCAPTIONS: return setBool(TRUE);
    case SPI_GETCOMBOBOXANIMATION: case SPI_GETLISTBOXSMOOTHSCROLLING: case SPI_GETMENUFADE:
    case SPI_GETSELECTIONFADE: case SPI_GETTOOLTIPANIMATION: case SPI_GETTOOLTIPFADE: case SPI_GETCURSORSHADOW:
    case SPI_GETSCREENREADER: case SPI_GETKEYBOARDPREF: case SPI_GETSHOWIMEUI:
        return setBool(FALSE);
    case SPI_GETUIEFFECTS: return setBool(TRUE);
    case SPI_ICONHORIZONTALSPACING: case SPI_ICONVERTICALSPACING: return setInt(75);
    case SPI_GETICONTITLEWRAP: return setBool(TRUE);
    case SPI_GETSCREENSAVETIMEOUT: return setInt(0);
    case SPI_GETFASTTASKSWITCH: return setBool(TRUE);
    case SPI_SETDOUBLECLICKTIME: g_doubleClickTime = uiParam ? uiParam : 500; return TRUE;
    default: break;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

UINT GetDoubleClickTime() { return g_doubleClickTime.load(); }

BOOL SetDoubleClickTime(UINT ms)
{
    g_doubleClickTime = ms ? ms : 500;
    return TRUE;
}

BOOL MessageBeep(UINT) { return TRUE; }
