/*
 * Gives the window layer its drawing surfaces and the DC handles that paint into them, and answers
 * system colour queries. A surface DC is a DeviceContext of kind Surface whose target, origin and
 * visible region are set together through SetTarget; creating, moving and ending one all go
 * through that call. The functions that move or end a DC first check its kind, so a handle of
 * another kind is refused. Colours come from an installed callback or, without one, from a fixed
 * palette.
 */
#include "platform/gdi/SurfaceDC.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/region.h"

#include <cairo.h>

#include <atomic>

namespace vesk::gdi {

cairo_surface_t* CreateWindowSurface(int width, int height)
{
    if (width < 1 || height < 1 || width > 32767 || height > 32767) return nullptr;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    // cairo reports failure through the status of the surface it returns, not through a null
    // pointer, and such an error surface may still be destroyed.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

HDC CreateSurfaceDC(cairo_surface_t* surface, POINT origin, HRGN visible)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BandRegion* vis = nullptr;
    // A null region means no clipping, whereas a handle that does not resolve to a region is a
    // failure. The two must be told apart because both would leave vis null.
    if (visible && !(vis = RegionOf(visible))) return nullptr;
    auto dc = std::make_shared<DeviceContext>(DeviceContext::Kind::Surface);
    dc->SetTarget(surface, origin, vis);
    return static_cast<HDC>(RegisterObject(dc));
}

BOOL DestroySurfaceDC(HDC hdc)
{
    auto dc = LookupDC(hdc);
    if (!dc || dc->kind != DeviceContext::Kind::Surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Drops the surface while the DC object is still held, before its handle is retired.
    dc->SetTarget(nullptr, POINT {0, 0}, nullptr);
    UnregisterObject(hdc);
    return TRUE;
}

BOOL SetSurfaceDCOrigin(HDC hdc, POINT origin, HRGN visible)
{
    auto dc = LookupDC(hdc);
    if (!dc || dc->kind != DeviceContext::Kind::Surface) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const BandRegion* vis = nullptr;
    // The region is resolved before SetTarget runs, so a bad handle leaves the DC with its old
    // origin and clipping.
    if (visible && !(vis = RegionOf(visible))) return FALSE;
    dc->SetTarget(dc->Target(), origin, vis);
    return TRUE;
}

cairo_surface_t* SurfaceOfDC(HDC hdc)
{
    // Accepts any kind of DC, unlike the functions above that insist on a surface DC.
    auto dc = LookupDC(hdc);
    return dc ? dc->Target() : nullptr;
}

bool IsSurfaceDC(HDC hdc)
{
    auto dc = LookupDC(hdc);
    return dc && dc->kind == DeviceContext::Kind::Surface;
}

namespace {

// Atomic so that one thread may install the callback while others are asking for colours.
std::atomic<SysColorFunction> g_sysColor {nullptr};

// The classic 3D palette.
COLORREF DefaultSysColor(int index)
{
    // An index without a case gives black, which is also the real value of several entries, so the
    // result does not reveal an unknown index.
    switch (index) {
    case COLOR_SCROLLBAR: return RGB(200, 200, 200);
    case COLOR_BACKGROUND: return RGB(0, 128, 128);
    case COLOR_ACTIVECAPTION: return RGB(0, 84, 227);
    case COLOR_INACTIVECAPTION: return RGB(122, 150, 223);
    case COLOR_MENU: return RGB(240, 240, 240);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME: return RGB(100, 100, 100);
    case COLOR_MENUTEXT: return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_ACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_INACTIVEBORDER: return RGB(212, 208, 200);
    case COLOR_APPWORKSPACE: return RGB(128, 128, 128);
    case COLOR_HIGHLIGHT: return RGB(51, 153, 255);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(240, 240, 240);
    case COLOR_BTNSHADOW: return RGB(160, 160, 160);
    case COLOR_GRAYTEXT: return RGB(109, 109, 109);
    case COLOR_BTNTEXT: return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT: return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW: return RGB(105, 105, 105);
    case COLOR_3DLIGHT: return RGB(227, 227, 227);
    case COLOR_INFOTEXT: return RGB(0, 0, 0);
    case COLOR_INFOBK: return RGB(255, 255, 225);
    case COLOR_HOTLIGHT: return RGB(0, 102, 204);
    case COLOR_GRADIENTACTIVECAPTION: return RGB(185, 209, 234);
    case COLOR_GRADIENTINACTIVECAPTION: return RGB(215, 228, 242);
    case COLOR_MENUHILIGHT: return RGB(51, 153, 255);
    case COLOR_MENUBAR: return RGB(240, 240, 240);
    default: return RGB(0, 0, 0);
    }
}

} // namespace

void SetSysColorFunction(SysColorFunction function)
{
    // Passing null brings back the built-in palette.
    g_sysColor.store(function);
}

COLORREF SysColor(int index)
{
    // Loaded once into a local, so the null test and the call use the same pointer even if it is
    // replaced in between. An installed function answers for all indices; there is no fallback to
    // the palette for single ones.
    SysColorFunction f = g_sysColor.load();
    return f ? f(index) : DefaultSysColor(index);
}

} // namespace vesk::gdi
