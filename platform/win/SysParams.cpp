// System colours (the classic light scheme), metrics and parameters.
#include "platform/win/WinInternal.h"

#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/wingdi.h"

#include <algorithm>
#include <cstring>

namespace {

// Indexed by the COLOR_ constants, so the order is fixed; entry 25 is unused but keeps those after
// it in place. This table stays the classic scheme, while GetSysColor reads the live copy in
// g_colors.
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
// Bounds the index checks and sizes g_colors and the brush cache. g_colors starts from a
// handwritten list, C(0) to C(30), because atomics can't be copied as an array; a new entry in
// kColors needs one there too.
constexpr int kColorCount = static_cast<int>(sizeof kColors / sizeof kColors[0]);

std::atomic<UINT> g_doubleClickTime{500};

COLORREF ColorForGdi(int index) { return GetSysColor(index); }

// Registers the callback in its constructor, so the function-local static in InstallSysColors does
// it once, even when threads arrive together.
struct Installer {
    Installer() { vesk::gdi::SetSysColorFunction(ColorForGdi); }
};

// A negative height asks for the character height without internal leading: -11 at 96 dpi is about
// 8 points (11 * 72 / 96 = 8.25).
LOGFONT ClassicFont(int height, int weight)
{
    LOGFONT f;
    // The whole struct is cleared, including the unused end of the face name, because
    // SetDesktopLook compares fonts byte by byte.
    std::memset(&f, 0, sizeof f);
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfCharSet = 0;
    const char16_t face[] = u"Tahoma";
    std::memcpy(f.lfFaceName, face, sizeof face);
    return f;
}

// Desktop look: the colours and fonts in force (the classic ones until a
// display back end reads its theme).
std::atomic<COLORREF> g_colors[kColorCount] = {
#define C(i) kColors[i]
    C(0), C(1), C(2), C(3), C(4), C(5), C(6), C(7), C(8), C(9), C(10), C(11), C(12), C(13), C(14), C(15),
    C(16), C(17), C(18), C(19), C(20), C(21), C(22), C(23), C(24), C(25), C(26), C(27), C(28), C(29), C(30),
#undef C
};
// Guards the two fonts and the dpi below; the colours are atomics and do without it.
std::mutex g_lookMutex;
LOGFONT g_guiFont = ClassicFont(-11, 400);
LOGFONT g_captionFont = ClassicFont(-11, 700);
int g_lookDpi = 96;

void FillFont(LOGFONT& f, bool caption)
{
    std::lock_guard g(g_lookMutex);
    f = caption ? g_captionFont : g_guiFont;
}

} // namespace

// The drawing layer asks this module for the colours of system-colour
// brushes; whichever comes first, a colour or a brush, sets that up.
static void InstallSysColors() { static Installer once; }

DWORD GetSysColor(int index)
{
    InstallSysColors();
    if (index < 0 || index >= kColorCount) return 0;
    return g_colors[index].load(std::memory_order_relaxed);
}

HBRUSH GetSysColorBrush(int index)
{
    InstallSysColors();
    if (index < 0 || index >= kColorCount) return nullptr;
    static std::mutex m;
    // Brushes are made on first use and kept, so the same index gives the same handle; the lock
    // keeps two threads from making two.
    static HBRUSH brushes[kColorCount]{};
    std::lock_guard g(m);
    // The brush paints with the colour of the moment, as the handle a program
    // keeps must show the new colours after WM_SYSCOLORCHANGE.
    if (!brushes[index]) brushes[index] = vesk::gdi::CreateSysColorBrush(index);
    return brushes[index];
}

namespace {

// Metrics for the classic frame, in fixed pixels; only the screen and work area come from the
// display back end. GetSystemMetrics uses it when ManagedFrameMetric declines.
int ClassicMetric(int index)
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
    // The 19 taken off is SM_CYCAPTION, so a work area 1040 high gives 1021.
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
    // Larger than the work area by the 4-pixel SM_CXFRAME on both sides: a width of 1920 gives
    // 1928.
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

// While the window manager frames the top-level windows, the frame metrics
// are its frame's: a program that adds SM_CXFRAME on each side and
// SM_CYFRAME + SM_CYCAPTION on top to a client area gets the rectangle
// AdjustWindowRectEx gives and GetWindowRect answers (the manager's side
// borders, its top band of caption and border, its bottom border), and a
// maximised window fills the work area, frame and all.
bool ManagedFrameMetric(int index, int* value)
{
    // Only metrics that depend on the frame go on; for the rest the back end isn't asked about its
    // frame.
    switch (index) {
    case SM_CYCAPTION: case SM_CYSMCAPTION: case SM_CXFRAME: case SM_CYFRAME: case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: case SM_CXMAXIMIZED: case SM_CYMAXIMIZED: case SM_CYFULLSCREEN:
        break;
    default: return false;
    }
    RECT ext;
    if (!vesk::CurrentDisplayBackend()->ManagerFrameNow(index == SM_CYSMCAPTION, &ext)) return false;
    // ext holds border widths, not a rectangle, and its top band includes a border taken to be as
    // thick as the bottom one. With top 30 and bottom 4 the caption is 26, so SM_CYFRAME +
    // SM_CYCAPTION adds up to 30 again.
    const int caption = std::max<int>(0, ext.top - ext.bottom);
    switch (index) {
    case SM_CYCAPTION: case SM_CYSMCAPTION: *value = caption; break;
    case SM_CXFRAME: case SM_CXDLGFRAME: *value = std::max<int>(0, ext.left); break;
    case SM_CYFRAME: case SM_CYDLGFRAME: *value = std::max<int>(0, ext.bottom); break;
    // The frame lies inside the work area here, so no 8 pixels are added as in ClassicMetric. For
    // a work area 1040 high and a caption of 26, SM_CYMAXIMIZED is 1040 and SM_CYFULLSCREEN 1014.
    default: {
        const RECT work = vesk::CurrentDisplayBackend()->WorkArea();
        if (index == SM_CXMAXIMIZED) *value = work.right - work.left;
        else if (index == SM_CYMAXIMIZED) *value = work.bottom - work.top;
        else *value = work.bottom - work.top - caption;
    }
    }
    return true;
}

} // namespace

namespace vesk::win {

// Gives the classic metrics even while the window manager frames the windows, when
// GetSystemMetrics would answer with the manager's.
int DrawnFrameMetric(int index) { return ClassicMetric(index); }

} // namespace vesk::win

int GetSystemMetrics(int index)
{
    int managed;
    if (ManagedFrameMetric(index, &managed)) return managed;
    return ClassicMetric(index);
}

BOOL SystemParametersInfo(UINT action, UINT uiParam, PVOID pv, UINT)
{
    // The three setters differ only in the type they write through pv, which must be the one the
    // caller of that action expects. A null pv fails with ERROR_INVALID_PARAMETER.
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
        // break leads to the common failure at the end, as for an unknown action.
        if (!pv) break;
        *static_cast<RECT*>(pv) = vesk::CurrentDisplayBackend()->WorkArea();
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICS*>(pv);
        // The caller states the struct's size in cbSize: the full one, or one int less for the
        // layout without the last field. uiParam may be 0 but otherwise must agree.
        if (!m || (m->cbSize != sizeof(NONCLIENTMETRICS) && m->cbSize != sizeof(NONCLIENTMETRICS) - sizeof(int)) ||
            (uiParam && uiParam != m->cbSize))
            break;
        UINT size = m->cbSize;
        // Clears just the size the caller gave, so the shorter struct isn't overrun; cbSize itself
        // is skipped and keeps its value. Fields not set below read as 0.
        std::memset(reinterpret_cast<BYTE*>(m) + sizeof(UINT), 0, size - sizeof(UINT));
        m->iBorderWidth = 1;
        m->iScrollWidth = 16;
        m->iScrollHeight = 16;
        m->iCaptionWidth = 18;
        m->iCaptionHeight = 18;
        // Both captions share the caption font; menu, status and message text use the GUI font.
        FillFont(m->lfCaptionFont, true);
        m->iSmCaptionWidth = 12;
        m->iSmCaptionHeight = 15;
        FillFont(m->lfSmCaptionFont, true);
        m->iMenuWidth = 18;
        m->iMenuHeight = 18;
        FillFont(m->lfMenuFont, false);
        FillFont(m->lfStatusFont, false);
        FillFont(m->lfMessageFont, false);
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
        if (!pv) break;
        FillFont(*static_cast<LOGFONT*>(pv), false);
        return TRUE;
    // From here on the getters answer with constants; SPI_SETDOUBLECLICKTIME is the one action in
    // this switch that changes state.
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
    // Shares its value with SetDoubleClickTime and follows the same rule: 0 restores 500 ms.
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

// Makes no sound but reports success.
BOOL MessageBeep(UINT) { return TRUE; }

// Desktop look
namespace vesk {

// Built from the constants alone, so it gives the classic look whatever SetDesktopLook has put in
// force.
DesktopLook ClassicLook()
{
    DesktopLook look;
    for (int i = 0; i < kColorCount; ++i) look.colors[i] = kColors[i];
    look.guiFont = ClassicFont(-11, 400);
    look.captionFont = ClassicFont(-11, 700);
    look.dpi = 96;
    return look;
}

DesktopLook CurrentLook()
{
    DesktopLook look;
    for (int i = 0; i < kColorCount; ++i) look.colors[i] = g_colors[i].load();
    // Fonts and dpi are read under one lock and belong together; the colours above are read one at
    // a time.
    std::lock_guard g(g_lookMutex);
    look.guiFont = g_guiFont;
    look.captionFont = g_captionFont;
    look.dpi = g_lookDpi;
    return look;
}

// Puts a new look in force, then tells the windows. g_lookMutex is released before the first
// message, because a handler may ask for the fonts again and FillFont takes that same mutex, which
// isn't recursive.
void SetDesktopLook(const DesktopLook& look)
{
    bool colorsChanged = false;
    for (int i = 0; i < kColorCount; ++i) {
        // The top byte is dropped: 0xFF6A240A is stored as 0x6A240A, RGB(10, 36, 106). exchange
        // stores the new value and returns the old one in one step, so unchanged colours cause no
        // broadcast.
        COLORREF c = look.colors[i] & 0xFFFFFF;
        if (g_colors[i].exchange(c) != c) colorsChanged = true;
    }
    bool fontsChanged, guiFontChanged, dpiChanged;
    {
        std::lock_guard g(g_lookMutex);
        // The comparisons must come before the assignments, which would make both sides equal.
        // guiFontChanged is kept apart because only the GUI font affects the stock font.
        guiFontChanged = std::memcmp(&g_guiFont, &look.guiFont, sizeof(LOGFONT)) != 0;
        fontsChanged = guiFontChanged || std::memcmp(&g_captionFont, &look.captionFont, sizeof(LOGFONT)) != 0;
        dpiChanged = g_lookDpi != look.dpi;
        g_guiFont = look.guiFont;
        g_captionFont = look.captionFont;
        g_lookDpi = look.dpi > 0 ? look.dpi : 96;
    }
    // The stock GUI font is the classic one unless the desktop has another;
    // a font already set on a window keeps its handle and its face.
    if (guiFontChanged) {
        LOGFONT stock = look.guiFont;
        // A GUI font identical to the classic one, byte for byte, is registered under the stock
        // name; any other goes to SetDefaultGuiFont as given.
        const LOGFONT classic = ClassicFont(-11, 400);
        if (std::memcmp(&stock, &classic, sizeof stock) == 0) {
            // The classic stock font's own name, which maps to the same face.
            const char16_t face[] = u"MS Shell Dlg";
            std::memset(stock.lfFaceName, 0, sizeof stock.lfFaceName);
            std::memcpy(stock.lfFaceName, face, sizeof face);
            stock.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
            stock.lfCharSet = ANSI_CHARSET;
        }
        vesk::gdi::SetDefaultGuiFont(stock);
    }
    vesk::gdi::SetScreenDpi(look.dpi);
    if (colorsChanged) SendNotifyMessage(HWND_BROADCAST, WM_SYSCOLORCHANGE, 0, 0);
    // The setting code tells programs to fetch the non-client metrics again, where both fonts are
    // reported.
    if (fontsChanged) SendNotifyMessage(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS, 0);
    if (dpiChanged) {
        // Every top-level window keeps its rectangle; the program may size it anew.
        EnumWindows(
            [](HWND h, LPARAM dpi) -> BOOL {
                // The dpi arrives through the LPARAM because a lambda passed as a plain callback
                // can't capture.
                RECT r;
                GetWindowRect(h, &r);
                DWORD_PTR result = 0;
                // Both halves of wParam carry the dpi: 120 gives 0x00780078. The timeout limits
                // the wait for each window to 1000 ms, so a stuck one doesn't stop the walk.
                SendMessageTimeout(h, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&r),
                                   SMTO_ABORTIFHUNG, 1000, &result);
                return TRUE;
            },
            look.dpi);
    }
}

} // namespace vesk
// Desktop look end
