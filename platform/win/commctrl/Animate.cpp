// The animation stand-in: opens, plays and stops as asked, with ACN_START and
// ACN_STOP to the parent, and shows only its background.
#include "platform/win/commctrl/animate.h"
#include "platform/win/commctrl/BarClasses.h"
#include "platform/win/commctrl/BarSupport.h"

#include "platform/gdi/wingdi.h"

namespace vesk::bars {

LRESULT CALLBACK AnimateProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The extra bytes hold two flags: a clip is open, it is playing.
    auto flags = static_cast<LONG_PTR>(GetWindowLongPtr(hwnd, 0));
    constexpr LONG_PTR kOpen = 1, kPlaying = 2;
    auto set = [&](LONG_PTR f) { SetWindowLongPtr(hwnd, 0, f); };
    auto notify = [&](WORD code) {
        if (HWND parent = GetParent(hwnd))
            SendMessage(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), code), reinterpret_cast<LPARAM>(hwnd));
    };
    switch (msg) {
    case ACM_OPENW:
    case ACM_OPENA:
        if (flags & kPlaying) notify(ACN_STOP);
        if (!lParam) {
            set(0);
            return TRUE;
        }
        set(kOpen);
        if (GetWindowLong(hwnd, GWL_STYLE) & ACS_AUTOPLAY) {
            set(kOpen | kPlaying);
            notify(ACN_START);
        }
        return TRUE;
    case ACM_PLAY:
        if (!(flags & kOpen)) return FALSE;
        if (!(flags & kPlaying)) {
            set(kOpen | kPlaying);
            notify(ACN_START);
        }
        return TRUE;
    case ACM_STOP:
        if (flags & kPlaying) {
            set(kOpen);
            notify(ACN_STOP);
        }
        return TRUE;
    case ACM_ISPLAYING:
        return (flags & kPlaying) ? TRUE : FALSE;
    // The control never takes the mouse: its parent sees what is over it.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_ERASEBKGND: {
        RECT c = ClientRect(hwnd);
        auto dc = reinterpret_cast<HDC>(wParam);
        if (!(GetWindowLong(hwnd, GWL_STYLE) & ACS_TRANSPARENT)) FillRect(dc, &c, ctl::ControlColor(hwnd, dc, WM_CTLCOLORSTATIC));
        return 1;
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace vesk::bars
