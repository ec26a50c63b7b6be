// DC creation, state, coordinates and clipping calls.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/SurfaceDC.h"
#include "platform/gdi/dc.h"

#include <cairo.h>

#include <utility>

using namespace vesk::gdi;

// Creates memory DCs and implements the GDI calls that read or change a DC's state: attributes,
// save stack, mapping and clipping. Calls that need a DC first turn the handle into a
// DeviceContext with LookupDC and return their own failure value when that finds nothing. Most
// then work on the DCState in dc->st, which SaveDC copies whole onto dc->saved and RestoreDC
// copies back. Code that replaces the clip must follow with ClipChanged, and code that adds or
// drops a state holding a bitmap must keep that bitmap's selectCount in step.
HDC CreateCompatibleDC(HDC hdc)
{
    // A null handle is allowed and makes a DC that depends on no other; a non-null handle is only
    // checked, since nothing is copied from that DC.
    if (hdc && !LookupDC(hdc)) return nullptr;
    auto dc = std::make_shared<DeviceContext>(DeviceContext::Kind::Memory);
    auto bmp = DefaultBitmap();
    // A new memory DC starts on the default bitmap, and its target must be that same bitmap's
    // surface so that state and drawing agree.
    dc->st.bitmap = bmp;
    dc->SetTarget(bmp->surface, POINT {0, 0}, nullptr);
    return static_cast<HDC>(RegisterObject(dc));
}

// Ends a DC's life: closes any open document, gives back the bitmap counts held by the live state
// and by each saved state, detaches the target and only then drops the handle. Window DCs are
// refused before anything is touched.
BOOL DeleteDC(HDC hdc)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (dc->kind == DeviceContext::Kind::Surface) {
        // Window DCs go back through ReleaseDC/EndPaint.
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Done first, while the DC still has its bitmap and target.
    AbandonDocument(*dc);
    if (dc->st.bitmap) --dc->st.bitmap->selectCount;
    // Each SaveDC without a matching RestoreDC still holds one count on its bitmap. With two
    // states left on the stack, three counts are given back in total, including the live one
    // above.
    for (auto& s : dc->saved)
        if (s.bitmap) --s.bitmap->selectCount;
    dc->saved.clear();
    dc->st.bitmap.reset();
    dc->SetTarget(nullptr, POINT {0, 0}, nullptr);
    UnregisterObject(hdc);
    return TRUE;
}

// Pushes a copy of the whole state and returns the new stack depth, which is also the 1-based
// level RestoreDC accepts: the first save returns 1. Zero means failure.
int SaveDC(HDC hdc)
{
    auto dc = LookupDC(hdc);
    if (!dc) return 0;
    dc->saved.push_back(dc->st);
    // The pushed copy refers to the same bitmap as the live state, so the bitmap now counts one
    // more selection.
    if (dc->st.bitmap) ++dc->st.bitmap->selectCount;
    return static_cast<int>(dc->saved.size());
}

// Goes back to a saved state and discards it together with the states saved after it. A positive
// level names a state by its SaveDC result, a negative one counts back from the newest.
BOOL RestoreDC(HDC hdc, int level)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    int n = static_cast<int>(dc->saved.size());
    // With three saved states, -1 gives 3 (the newest), -3 gives 1 (the oldest) and 2 stays 2.
    // Level 0 gives 0 and is rejected below, as is -4.
    int target = level < 0 ? n + level + 1 : level; // 1-based index of the state to restore
    if (target < 1 || target > n) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto oldBitmap = dc->st.bitmap;
    // Copied out before the resize below destroys the stack entry.
    DCState restored = dc->saved[target - 1];
    // The target entry is included, because it leaves the stack too. Its bitmap gets a fresh count
    // further down as part of the live state.
    for (int i = target - 1; i < n; ++i)
        if (dc->saved[i].bitmap) --dc->saved[i].bitmap->selectCount;
    dc->saved.resize(target - 1);
    if (oldBitmap) --oldBitmap->selectCount;
    dc->st = std::move(restored);
    if (dc->st.bitmap) ++dc->st.bitmap->selectCount;
    // Only a memory DC draws on its selected bitmap, so only there does a changed bitmap mean a
    // new target. When the bitmap is the same, the current target is kept.
    if (dc->kind == DeviceContext::Kind::Memory && dc->st.bitmap != oldBitmap)
        dc->SetTarget(dc->st.bitmap->surface, POINT {0, 0}, nullptr);
    // The clip came back with the rest of the state, so the DC has to be told even if the target
    // did not change.
    dc->ClipChanged();
    return TRUE;
}

// Answers from fixed values, the DC kind and its size. An unknown index gives 0, the same value as
// a bad handle.
int GetDeviceCaps(HDC hdc, int index)
{
    auto dc = LookupDC(hdc);
    if (!dc) return 0;
    bool printer = dc->kind == DeviceContext::Kind::Printer || dc->kind == DeviceContext::Kind::Info;
    SIZE size = dc->DeviceSize();
    // Memory DCs report a 1920 by 1080 screen instead of the size of their bitmap; printer and
    // info DCs keep DeviceSize.
    if (dc->kind == DeviceContext::Kind::Memory || dc->kind == DeviceContext::Kind::Surface) size = SIZE {1920, 1080};
    if (dc->kind == DeviceContext::Kind::Surface && dc->Target()) {
        size = SIZE {dc->TargetWidth(), dc->TargetHeight()};
        // Width and height are raised separately, so a 2560 by 1000 target reports 2560 by 1080.
        if (size.cx < 1920) size.cx = 1920;
        if (size.cy < 1080) size.cy = 1080;
    }
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    // Millimetres at 96 dpi: 25.4 / 96 is written as 254 / 960 to stay in integers. 1920 pixels
    // give 508, and 1080 give 285 after truncation.
    case HORZSIZE: return size.cx * 254 / 960;
    case VERTSIZE: return size.cy * 254 / 960;
    case HORZRES: return size.cx;
    case VERTRES: return size.cy;
    case BITSPIXEL: return dc->MonoTarget() ? 1 : 32;
    case PLANES: return 1;
    // -1 stands for no fixed limit on the number of brushes, pens or colours.
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case CURVECAPS: return 0xFF;
    case LINECAPS: return 0xFE;
    case POLYGONALCAPS: return 0xFF;
    case TEXTCAPS: return 0x7807;
    case CLIPCAPS: return 1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
               (printer ? RC_BANDING : 0);
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return printer ? 96 : vesk::gdi::ScreenDpi();
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    case PHYSICALWIDTH: return printer ? dc->pageWidth : 0;
    case PHYSICALHEIGHT: return printer ? dc->pageHeight : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    case VREFRESH: return printer ? 0 : 60;
    case SHADEBLENDCAPS: return 0x3; // SB_CONST_ALPHA | SB_PIXEL_ALPHA
    default: return 0;
    }
}

BOOL GdiFlush()
{
    return TRUE;
}

namespace {

// Get/set of one DC attribute: `fail` is returned for a bad handle.
template <class T, class F>
T Attr(HDC hdc, T fail, F f)
{
    // The callback runs only on a DC that was found, so the setters below can use std::exchange to
    // store the new value and return the old one in one step.
    auto dc = LookupDC(hdc);
    if (!dc) return fail;
    return f(*dc);
}

} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF c)
{
    // The mask keeps the three colour bytes and drops the flag byte: 0x02112233 is stored as
    // 0x112233. A stored colour can therefore never equal CLR_INVALID, the failure value.
    return Attr<COLORREF>(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.st.textColor, c & 0xFFFFFF); });
}
COLORREF GetTextColor(HDC hdc)
{
    return Attr<COLORREF>(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.st.textColor; });
}
COLORREF SetBkColor(HDC hdc, COLORREF c)
{
    return Attr<COLORREF>(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.st.bkColor, c & 0xFFFFFF); });
}
COLORREF GetBkColor(HDC hdc)
{
    return Attr<COLORREF>(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.st.bkColor; });
}
int SetBkMode(HDC hdc, int mode)
{
    // The mode is checked before the handle, so a bad mode sets the error and leaves the DC alone.
    // Zero is not a valid mode, which keeps it distinct from a previous value.
    if (mode != OPAQUE && mode != TRANSPARENT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Attr<int>(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.st.bkMode, mode); });
}
int GetBkMode(HDC hdc)
{
    return Attr<int>(hdc, 0, [](DeviceContext& dc) { return dc.st.bkMode; });
}
int SetROP2(HDC hdc, int rop)
{
    if (rop < R2_BLACK || rop > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Attr<int>(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.st.rop2, rop); });
}
int GetROP2(HDC hdc)
{
    return Attr<int>(hdc, 0, [](DeviceContext& dc) { return dc.st.rop2; });
}
UINT SetTextAlign(HDC hdc, UINT align)
{
    return Attr<UINT>(hdc, GDI_ERROR, [&](DeviceContext& dc) { return std::exchange(dc.st.textAlign, align); });
}
UINT GetTextAlign(HDC hdc)
{
    return Attr<UINT>(hdc, GDI_ERROR, [](DeviceContext& dc) { return dc.st.textAlign; });
}
int SetStretchBltMode(HDC hdc, int mode)
{
    if (mode < BLACKONWHITE || mode > HALFTONE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Attr<int>(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.st.stretchMode, mode); });
}
int GetStretchBltMode(HDC hdc)
{
    return Attr<int>(hdc, 0, [](DeviceContext& dc) { return dc.st.stretchMode; });
}
int SetPolyFillMode(HDC hdc, int mode)
{
    if (mode != ALTERNATE && mode != WINDING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Attr<int>(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.st.polyFillMode, mode); });
}
int GetPolyFillMode(HDC hdc)
{
    return Attr<int>(hdc, 0, [](DeviceContext& dc) { return dc.st.polyFillMode; });
}
int SetGraphicsMode(HDC hdc, int mode)
{
    if (mode != GM_COMPATIBLE && mode != GM_ADVANCED) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Attr<int>(hdc, 0, [&](DeviceContext& dc) { return std::exchange(dc.st.graphicsMode, mode); });
}
int GetGraphicsMode(HDC hdc)
{
    return Attr<int>(hdc, 0, [](DeviceContext& dc) { return dc.st.graphicsMode; });
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF c)
{
    return Attr<COLORREF>(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.st.dcBrushColor, c & 0xFFFFFF); });
}
COLORREF GetDCBrushColor(HDC hdc)
{
    return Attr<COLORREF>(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.st.dcBrushColor; });
}
COLORREF SetDCPenColor(HDC hdc, COLORREF c)
{
    return Attr<COLORREF>(hdc, CLR_INVALID, [&](DeviceContext& dc) { return std::exchange(dc.st.dcPenColor, c & 0xFFFFFF); });
}
COLORREF GetDCPenColor(HDC hdc)
{
    return Attr<COLORREF>(hdc, CLR_INVALID, [](DeviceContext& dc) { return dc.st.dcPenColor; });
}
int SetTextCharacterExtra(HDC hdc, int extra)
{
    // Zero and small negative spacings are legal previous values, so failure is reported as the
    // lowest int instead.
    return Attr<int>(hdc, static_cast<int>(0x80000000), [&](DeviceContext& dc) { return std::exchange(dc.st.charExtra, extra); });
}
int GetTextCharacterExtra(HDC hdc)
{
    return Attr<int>(hdc, static_cast<int>(0x80000000), [](DeviceContext& dc) { return dc.st.charExtra; });
}
BOOL SetTextJustification(HDC hdc, int extra, int breaks)
{
    return Attr<BOOL>(hdc, FALSE, [&](DeviceContext& dc) {
        // Extra space means nothing without break characters to carry it, so a count of zero or
        // less clears both fields: (12, 0) stores 0 and 0, while (12, 3) stores both as given.
        dc.st.textJustExtra = breaks > 0 ? extra : 0;
        dc.st.textJustBreaks = breaks > 0 ? breaks : 0;
        return TRUE;
    });
}

namespace {

// Shared get and set for a POINT field of DCState, chosen by member pointer. The old value is
// written out before the new one is stored, and a null `old` is skipped.
BOOL PointAttr(HDC hdc, POINT DCState::*member, POINT value, POINT* old, bool set, bool clipMoves)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->st.*member;
    if (set) {
        dc->st.*member = value;
        if (clipMoves) dc->ClipChanged();
    }
    return TRUE;
}

// The SIZE counterpart of PointAttr, with the mapping mode rules added. `old` is filled before
// those checks, so the caller gets the current extent even when the new one is ignored or refused.
BOOL SizeAttr(HDC hdc, SIZE DCState::*member, SIZE value, SIZE* old, bool set)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (old) *old = dc->st.*member;
    if (set) {
        // Extents only change in the scalable mapping modes.
        if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;
        // A zero extent would leave no usable scale. The mode test comes first, so in a fixed mode
        // such as MM_TEXT a zero is ignored and still returns TRUE.
        if (value.cx == 0 || value.cy == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        dc->st.*member = value;
    }
    return TRUE;
}

} // namespace

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return PointAttr(hdc, &DCState::brushOrg, POINT {x, y}, old, true, false);
}
BOOL GetBrushOrgEx(HDC hdc, POINT* org)
{
    return PointAttr(hdc, &DCState::brushOrg, POINT {}, org, false, false);
}

// Switches the mapping mode and loads the extents belonging to it; the origins stay as they are.
// Returns the previous mode, or 0 on failure, with the state unchanged.
int SetMapMode(HDC hdc, int mode)
{
    auto dc = LookupDC(hdc);
    if (!dc) return 0;
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int old = dc->st.mapMode;
    dc->st.mapMode = mode;
    // Device pixels per logical unit at 96 dpi; y grows upwards in the metric
    // and English modes.
    switch (mode) {
    case MM_TEXT: dc->st.windowExt = SIZE {1, 1}; dc->st.viewportExt = SIZE {1, 1}; break;
    // 254 units of 0.1 mm make one inch, or 96 pixels. The negative viewport height turns y
    // around: with zero origins, logical y 254 lands on device y -96.
    case MM_LOMETRIC: dc->st.windowExt = SIZE {254, 254}; dc->st.viewportExt = SIZE {96, -96}; break;
    case MM_HIMETRIC: dc->st.windowExt = SIZE {2540, 2540}; dc->st.viewportExt = SIZE {96, -96}; break;
    case MM_LOENGLISH: dc->st.windowExt = SIZE {100, 100}; dc->st.viewportExt = SIZE {96, -96}; break;
    case MM_HIENGLISH: dc->st.windowExt = SIZE {1000, 1000}; dc->st.viewportExt = SIZE {96, -96}; break;
    // 1440 units per inch over 96 pixels make 15 units per pixel.
    case MM_TWIPS: dc->st.windowExt = SIZE {1440, 1440}; dc->st.viewportExt = SIZE {96, -96}; break;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
        // Coming from a metric or English mode, the extents of that mode stay as the starting
        // scale until the caller sets new ones.
        if (old == MM_TEXT) {
            dc->st.windowExt = SIZE {1, 1};
            dc->st.viewportExt = SIZE {1, 1};
        }
        break;
    }
    return old;
}

int GetMapMode(HDC hdc)
{
    return Attr<int>(hdc, 0, [](DeviceContext& dc) { return dc.st.mapMode; });
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return PointAttr(hdc, &DCState::viewportOrg, POINT {x, y}, old, true, false);
}
BOOL GetViewportOrgEx(HDC hdc, POINT* org)
{
    return PointAttr(hdc, &DCState::viewportOrg, POINT {}, org, false, false);
}
// Moves the origin relative to where it is, by adding the deltas unscaled. `old` receives the
// origin from before the move, through the setter.
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    POINT o = dc->st.viewportOrg;
    return SetViewportOrgEx(hdc, o.x + dx, o.y + dy, old);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, POINT* old)
{
    return PointAttr(hdc, &DCState::windowOrg, POINT {x, y}, old, true, false);
}
BOOL GetWindowOrgEx(HDC hdc, POINT* org)
{
    return PointAttr(hdc, &DCState::windowOrg, POINT {}, org, false, false);
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, POINT* old)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    POINT o = dc->st.windowOrg;
    return SetWindowOrgEx(hdc, o.x + dx, o.y + dy, old);
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, SIZE* old)
{
    return SizeAttr(hdc, &DCState::viewportExt, SIZE {x, y}, old, true);
}
BOOL GetViewportExtEx(HDC hdc, SIZE* ext)
{
    return SizeAttr(hdc, &DCState::viewportExt, SIZE {}, ext, false);
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, SIZE* old)
{
    return SizeAttr(hdc, &DCState::windowExt, SIZE {x, y}, old, true);
}
BOOL GetWindowExtEx(HDC hdc, SIZE* ext)
{
    return SizeAttr(hdc, &DCState::windowExt, SIZE {}, ext, false);
}

// Converts the array in place. A null array is accepted only when count is zero or less, where the
// loop does not run.
BOOL LPtoDP(HDC hdc, POINT* points, int count)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!points && count > 0) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = dc->LpToDp(points[i]);
    return TRUE;
}

BOOL DPtoLP(HDC hdc, POINT* points, int count)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    if (!points && count > 0) return FALSE;
    for (int i = 0; i < count; ++i) points[i] = dc->DpToLp(points[i]);
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, POINT* pos)
{
    return PointAttr(hdc, &DCState::current, POINT {}, pos, false, false);
}

// Clipping ---------------------------------------------------------------------

int ExtSelectClipRgn(HDC hdc, HRGN rgn, int mode)
{
    auto dc = LookupDC(hdc);
    if (!dc) return ERROR;
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    if (!rgn) {
        // A null region can only mean "remove the clip", so it makes sense with RGN_COPY alone;
        // the combining modes need a second operand.
        if (mode != RGN_COPY) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return ERROR;
        }
        dc->st.clip.reset();
    } else {
        const BandRegion* r = RegionOf(rgn);
        if (!r) return ERROR;
        if (mode == RGN_COPY) {
            // The clip is a copy, so the caller may change or delete its region afterwards without
            // affecting the DC.
            dc->st.clip = *r;
        } else {
            // Without a clip region of its own the DC's whole area takes part.
            SIZE size = dc->DeviceSize();
            BandRegion base = dc->st.clip ? *dc->st.clip : BandRegion(RECT {0, 0, size.cx, size.cy});
            dc->st.clip = BandRegion::Combine(base, *r, mode);
        }
    }
    // Runs for both branches, before the box is asked for, so that the returned region kind
    // describes the new clip.
    dc->ClipChanged();
    RECT box;
    return dc->ClipBoxDevice(&box);
}

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    return ExtSelectClipRgn(hdc, rgn, RGN_COPY);
}

namespace {

// Combines a logical rectangle with the clip, for both IntersectClipRect and ExcludeClipRect. The
// clip is kept in device coordinates, so the rectangle is converted first and does not move if the
// mapping changes later.
int ClipRect(HDC hdc, int left, int top, int right, int bottom, int mode)
{
    auto dc = LookupDC(hdc);
    if (!dc) return ERROR;
    RECT d = dc->LpToDp(RECT {left, top, right, bottom});
    BandRegion r(d);
    // Excluding needs an area to cut from, so an unclipped DC first gets one. From then on the DC
    // has a clip of its own, and GetClipRgn returns 1 instead of 0.
    if (!dc->st.clip) {
        SIZE s = dc->DeviceSize();
        // An unclipped DC may be drawn anywhere its device reaches (a window
        // DC's surface can be bigger than the window): use a large area.
        RECT whole {-0x3FFFFFF, -0x3FFFFFF, 0x3FFFFFF, 0x3FFFFFF};
        if (dc->kind == DeviceContext::Kind::Memory) whole = RECT {0, 0, s.cx, s.cy};
        dc->st.clip = BandRegion(whole);
    }
    dc->st.clip = BandRegion::Combine(*dc->st.clip, r, mode);
    dc->ClipChanged();
    RECT box;
    return dc->ClipBoxDevice(&box);
}

} // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return ClipRect(hdc, left, top, right, bottom, RGN_AND);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    return ClipRect(hdc, left, top, right, bottom, RGN_DIFF);
}

int OffsetClipRgn(HDC hdc, int dx, int dy)
{
    auto dc = LookupDC(hdc);
    if (!dc) return ERROR;
    // Without a clip there is nothing to move, and the call just reports the current box.
    if (dc->st.clip) {
        dc->st.clip->Offset(dc->ScaleX(dx) * (dx < 0 ? -1 : 1), dc->ScaleY(dy) * (dy < 0 ? -1 : 1));
        dc->ClipChanged();
    }
    RECT box;
    return dc->ClipBoxDevice(&box);
}

int GetClipBox(HDC hdc, RECT* rect)
{
    auto dc = LookupDC(hdc);
    if (!dc) return ERROR;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    RECT box;
    int kind = dc->ClipBoxDevice(&box);
    // Modes with y growing upwards swap top and bottom on the way back: in MM_LOMETRIC with zero
    // origins, device 0 to 96 becomes 0 to -254. The result is normalized so that callers get an
    // ordered rectangle.
    RECT l = dc->DpToLp(box);
    *rect = NormalizedRect(l.left, l.top, l.right, l.bottom);
    return kind;
}

// Copies the DC's own clip into an existing region object. Returns 1 when copied, 0 when the DC
// has no clip, leaving the region as it was, and -1 for a bad DC or region handle.
int GetClipRgn(HDC hdc, HRGN rgn)
{
    auto dc = LookupDC(hdc);
    if (!dc) return -1;
    auto r = Lookup<RegionObject>(rgn);
    if (!r) return -1;
    if (!dc->st.clip) return 0;
    r->region = *dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    auto dc = LookupDC(hdc);
    // -1 is non-zero, so a caller that only tests for truth cannot tell a bad handle from a
    // visible point.
    if (!dc) return -1;
    // The effective clip is tested in the coordinates DpToSp gives, hence the second conversion
    // after the logical to device one.
    POINT d = dc->DpToSp(dc->LpToDp(POINT {x, y}));
    return dc->EffectiveClip().Contains(d.x, d.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC hdc, const RECT* rect)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect) return FALSE;
    return dc->EffectiveClip().Intersects(dc->LpToSp(*rect)) ? TRUE : FALSE;
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL)
{
    auto dc = LookupDC(hdc);
    if (!dc) return nullptr;
    // Every DC is true colour; the palette handle is only kept and handed back.
    if (palette && GetObjectType(palette) != OBJ_PAL) return nullptr;
    // A null palette passes the check above and clears the field. The previous handle may itself
    // be null, so a null result does not always mean failure.
    return std::exchange(dc->st.palette, palette);
}

COLORREF GetNearestColor(HDC hdc, COLORREF color)
{
    auto dc = LookupDC(hdc);
    if (!dc) return CLR_INVALID;
    return dc->MapColor(color);
}

UINT RealizePalette(HDC hdc)
{
    // No palette entries are ever mapped, so a valid DC gives 0.
    return LookupDC(hdc) ? 0 : GDI_ERROR;
}
