/*
 * Keeps icons and cursors as one kind of object: a premultiplied ARGB cairo surface with a size, a
 * hotspot and an optional standard id. The creating functions merge colour and mask bitmaps into
 * such a surface through ArgbFromBitmaps and hand it to Icon::Create, which registers the handle.
 * Drawing goes through PaintArgb, and GetIconInfo splits the surface back into two bitmaps. An
 * icon owns its surface and shares nothing with the bitmaps it was made from, so these can be
 * deleted at once.
 */
#include "platform/gdi/Icon.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/region.h"

#include <cairo.h>

#include <algorithm>
#include <cstring>

namespace vesk::gdi {

Icon::~Icon()
{
    if (image) cairo_surface_destroy(image);
}

// Takes over the surface whatever the outcome: a failed one is destroyed here, a good one by the
// Icon's destructor. The caller must not destroy it afterwards. A non-zero standardId also marks
// the icon as shared, which DestroyIcon respects.
HICON Icon::Create(cairo_surface_t* argb, bool isIcon, POINT hotspot, int standardId)
{
    if (!argb || cairo_surface_status(argb) != CAIRO_STATUS_SUCCESS) {
        if (argb) cairo_surface_destroy(argb);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto icon = std::make_shared<Icon>();
    icon->image = argb;
    icon->width = cairo_image_surface_get_width(argb);
    icon->height = cairo_image_surface_get_height(argb);
    icon->isIcon = isIcon;
    icon->hotspot = hotspot;
    icon->standardId = standardId;
    icon->shared = standardId != 0;
    return static_cast<HICON>(RegisterObject(icon));
}

std::shared_ptr<Icon> LookupIcon(HICON icon)
{
    return Lookup<Icon>(icon);
}

void PaintArgb(DeviceContext& dc, cairo_surface_t* argb, int x, int y, int w, int h)
{
    int iw = cairo_image_surface_get_width(argb), ih = cairo_image_surface_get_height(argb);
    // Rejects empty sizes before they are used as divisors in the scale below.
    if (w <= 0 || h <= 0 || iw <= 0 || ih <= 0) return;
    cairo_t* cr = dc.Begin();
    if (!cr) return;
    // Translating before scaling keeps x and y in the DC's units. A 32-pixel image drawn at 16 is
    // then scaled by 0.5 from that corner.
    cairo_translate(cr, x, y);
    cairo_scale(cr, double(w) / iw, double(h) / ih);
    cairo_set_source_surface(cr, argb, 0, 0);
    // At its natural size the image is copied without smoothing; any other size is filtered.
    cairo_pattern_set_filter(cairo_get_source(cr), (w == iw && h == ih) ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    // Scaled edges keep their own colour instead of fading into nothing.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, iw, ih);
    // The path has to be marked before cairo_fill, which clears it.
    dc.MarkPath(cr, false);
    cairo_fill(cr);
    dc.End();
    // Blending can leave greys that a monochrome surface cannot hold, so the touched pixels are
    // forced to black or white afterwards.
    if (dc.MonoTarget()) {
        RECT s = dc.LpToSp(RectOf(x, y, w, h));
        dc.ForEachVisibleRun(s, [](uint32_t* row, int x0, int x1, int) {
            for (int i = x0; i < x1; ++i) row[i] = IsWhiteOnMono(FromPixel(row[i])) ? 0xFFFFFF : 0;
        });
    }
}

// Builds a width by height image starting at (sx, sy) in the bitmaps. Transparency comes from the
// colour bitmap's alpha if it has any, further cut by the mask, and otherwise from the mask alone.
// Returns null if neither handle names a bitmap; otherwise the caller owns the surface.
cairo_surface_t* ArgbFromBitmaps(HBITMAP hcolor, HBITMAP hmask, int width, int height, int sx, int sy)
{
    auto color = hcolor ? Lookup<Bitmap>(hcolor) : nullptr;
    auto mask = hmask ? Lookup<Bitmap>(hmask) : nullptr;
    if (!color && !mask) return nullptr;
    if (color) color->PullFromBits();
    if (mask) mask->PullFromBits();
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(out);
    auto* data = cairo_image_surface_get_data(out);
    int stride = cairo_image_surface_get_stride(out);
    // A 32-bit colour bitmap with any alpha brings its own transparency.
    bool alpha = false;
    if (color && color->dib && color->dibBpp == 32) {
        // One non-zero alpha byte is enough. If all are zero, the bitmap is taken as one without
        // alpha, as it would otherwise vanish entirely.
        for (int y = 0; y < std::min(height, color->height - sy) && !alpha; ++y)
            for (int x = 0; x < std::min(width, color->width - sx); ++x)
                if (color->Row(sy + y)[sx + x] >> 24) {
                    alpha = true;
                    break;
                }
    }
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            int cx = sx + x, cy = sy + y;
            uint32_t c = 0;
            bool transparent = false;
            if (color) {
                // Beyond the colour bitmap c stays 0, which is transparent in alpha mode and black
                // otherwise, unless the mask clears it.
                if (cx < color->width && cy < color->height) c = color->Row(cy)[cx];
            } else if (mask && cy + height < mask->height) {
                // Monochrome icon: the mask's lower half is the image.
                c = mask->Row(cy + height)[cx] & 0xFFFFFF;
            }
            if (mask && cx < mask->width && cy < mask->height) transparent = (mask->Row(cy)[cx] & 0xFFFFFF) != 0;
            if (alpha) {
                uint32_t a = c >> 24;
                if (transparent && mask) a = 0;
                // ARGB32 surfaces hold premultiplied colour: red 255 at alpha 128 is stored as 255
                // * 128 / 255 = 128.
                uint32_t r = ((c >> 16) & 0xFF) * a / 255, g = ((c >> 8) & 0xFF) * a / 255, b = (c & 0xFF) * a / 255;
                // Already premultiplied data stays within alpha.
                r = std::min(r, a);
                g = std::min(g, a);
                b = std::min(b, a);
                row[x] = (a << 24) | (r << 16) | (g << 8) | b;
            } else {
                row[x] = transparent ? 0 : (0xFF000000u | (c & 0xFFFFFF));
            }
        }
    }
    // Cairo has to be told that the pixels were written behind its back.
    cairo_surface_mark_dirty(out);
    return out;
}

int StandardIdOf(HICON icon)
{
    auto i = LookupIcon(icon);
    return i ? i->standardId : 0;
}

// The surface still belongs to the icon: the caller must not destroy it, and it lasts only as long
// as the icon does.
cairo_surface_t* IconImage(HICON icon, POINT* hotspot)
{
    auto i = LookupIcon(icon);
    if (!i) return nullptr;
    if (hotspot) *hotspot = i->hotspot;
    return i->image;
}

} // namespace vesk::gdi

using namespace vesk::gdi;

// The mask is required, the colour bitmap optional, but a colour handle that is given must be
// valid. Any error of the surface itself is left to Icon::Create.
HICON CreateIconIndirect(const ICONINFO* info)
{
    if (!info || !info->hbmMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto mask = Lookup<Bitmap>(info->hbmMask);
    if (!mask) return nullptr;
    auto color = info->hbmColor ? Lookup<Bitmap>(info->hbmColor) : nullptr;
    if (info->hbmColor && !color) return nullptr;
    int w = color ? color->width : mask->width;
    // Without a colour bitmap the mask holds two images stacked, so a 32 by 64 mask makes a 32 by
    // 32 icon.
    int h = color ? color->height : mask->height / 2;
    if (w <= 0 || h <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    cairo_surface_t* argb = ArgbFromBitmaps(info->hbmColor, info->hbmMask, w, h);
    // Icons take their centre as hotspot and ignore the given one; only cursors use it.
    POINT hot = info->fIcon ? POINT {w / 2, h / 2} : POINT {static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    return Icon::Create(argb, info->fIcon != FALSE, hot);
}

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPixel, const BYTE* andBits, const BYTE* xorBits)
{
    if (width <= 0 || height <= 0 || !andBits || !xorBits) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HBITMAP mask = CreateBitmap(width, height, 1, 1, andBits);
    HBITMAP color = CreateBitmap(width, height, planes, bitsPixel, xorBits);
    ICONINFO ii {TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&ii);
    // The icon has its own pixels by now, so both temporary bitmaps can go whether or not it was
    // made.
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

HICON CopyIcon(HICON hicon)
{
    auto i = LookupIcon(hicon);
    if (!i) return nullptr;
    cairo_surface_t* copy = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, i->width, i->height);
    cairo_t* cr = cairo_create(copy);
    cairo_set_source_surface(cr, i->image, 0, 0);
    // SOURCE copies colour and alpha as they are instead of blending them. The copy then gets
    // standardId 0, so it is not shared and DestroyIcon can remove it even when the original is a
    // standard icon.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    return Icon::Create(copy, i->isIcon, i->hotspot, 0);
}

// A shared icon reports success but stays registered. For others only the handle goes at once; the
// object lives on while someone still holds a reference.
BOOL DestroyIcon(HICON hicon)
{
    auto i = LookupIcon(hicon);
    if (!i) return FALSE;
    if (!i->shared) UnregisterObject(hicon);
    return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    return DestroyIcon(cursor);
}

BOOL GetIconInfo(HICON hicon, ICONINFO* info)
{
    auto i = LookupIcon(hicon);
    if (!i) return FALSE;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // New bitmaps the caller deletes: a 32-bit colour image with its alpha and
    // a monochrome mask (1 where transparent).
    BITMAPINFO bi {};
    // The negative height asks for a top-down bitmap, matching the row order of the cairo surface.
    bi.bmiHeader = BITMAPINFOHEADER {sizeof(BITMAPINFOHEADER), i->width, -i->height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP color = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HBITMAP mask = CreateBitmap(i->width, i->height, 1, 1, nullptr);
    auto cb = Lookup<Bitmap>(color);
    auto mb = Lookup<Bitmap>(mask);
    cairo_surface_flush(i->image);
    const auto* src = cairo_image_surface_get_data(i->image);
    int stride = cairo_image_surface_get_stride(i->image);
    cairo_surface_flush(mb->surface);
    for (int y = 0; y < i->height; ++y) {
        const auto* s = reinterpret_cast<const uint32_t*>(src + y * stride);
        uint32_t* c = cb->Row(y);
        uint32_t* m = mb->Row(y);
        for (int x = 0; x < i->width; ++x) {
            // The colour is copied as stored, still premultiplied. Only fully transparent pixels
            // are set in the mask, so a half-transparent one counts as opaque there.
            c[x] = s[x];
            m[x] = (s[x] >> 24) ? 0 : 0xFFFFFF;
        }
    }
    cairo_surface_mark_dirty(cb->surface);
    cairo_surface_mark_dirty(mb->surface);
    info->fIcon = i->isIcon;
    info->xHotspot = static_cast<DWORD>(i->hotspot.x);
    info->yHotspot = static_cast<DWORD>(i->hotspot.y);
    info->hbmColor = color;
    info->hbmMask = mask;
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON hicon, int cx, int cy, UINT, HBRUSH flickerFree, UINT flags)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    auto i = LookupIcon(hicon);
    if (!i) return FALSE;
    // A size of zero means 32 with DI_DEFAULTSIZE and the icon's own size without it, decided
    // separately for width and height.
    if (cx == 0) cx = (flags & DI_DEFAULTSIZE) ? 32 : i->width;
    if (cy == 0) cy = (flags & DI_DEFAULTSIZE) ? 32 : i->height;
    if (flickerFree) {
        RECT r = RectOf(x, y, cx, cy);
        FillRect(hdc, &r, flickerFree);
    }
    // Both bits set and neither set are treated alike: the whole icon is drawn with its
    // transparency.
    if ((flags & DI_NORMAL) == DI_NORMAL || (flags & DI_NORMAL) == 0) {
        PaintArgb(*dc, i->image, x, y, cx, cy);
        return TRUE;
    }
    // Only one half: the mask (opaque parts black) or the image over black.
    int w = i->width, h = i->height;
    cairo_surface_t* part = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(i->image);
    cairo_surface_flush(part);
    const auto* src = cairo_image_surface_get_data(i->image);
    auto* dst = cairo_image_surface_get_data(part);
    int ss = cairo_image_surface_get_stride(i->image), ds = cairo_image_surface_get_stride(part);
    for (int yy = 0; yy < h; ++yy) {
        const auto* s = reinterpret_cast<const uint32_t*>(src + yy * ss);
        auto* d = reinterpret_cast<uint32_t*>(dst + yy * ds);
        for (int xx = 0; xx < w; ++xx) {
            uint32_t a = s[xx] >> 24;
            // In the mask, transparent pixels become 0 and so leave the destination untouched. For
            // the image, the premultiplied colour with alpha forced to full equals the icon
            // blended over black.
            if (flags & DI_MASK) d[xx] = a ? 0xFF000000u : 0;
            else d[xx] = 0xFF000000u | (s[xx] & 0xFFFFFF);
        }
    }
    cairo_surface_mark_dirty(part);
    PaintArgb(*dc, part, x, y, cx, cy);
    cairo_surface_destroy(part);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    // Zero sizes with DI_DEFAULTSIZE give 32 by 32, so a 48-pixel icon is scaled down here.
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_COMPAT | DI_DEFAULTSIZE);
}
