/*
 * Holds drawing state and turns it into pixels on a cairo surface, working in three spaces:
 * logical, device (after the window and viewport mapping) and surface (device plus origin_).
 * SetTarget supplies the surface. Cairo drawing then runs between Begin and End, while PatRect on
 * image targets writes pixels directly through ForEachVisibleRun. Both routes are limited by
 * EffectiveClip, a cached region rebuilt once clipDirty_ is set. For a bitmap that reports
 * Shadowed, PullFromBits runs before the outermost drawing and PushToBits after it, with depth_
 * tracking the nesting.
 */
#include "platform/gdi/DeviceContext.h"

#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Brush.h"
#include "platform/gdi/Font.h"
#include "platform/gdi/Pen.h"
#include "platform/gdi/SurfaceDC.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/gdi/GdiInternal.h"

namespace vesk::gdi {

std::shared_ptr<DeviceContext> LookupDC(HDC dc)
{
    return Lookup<DeviceContext>(dc);
}

DeviceContext::DeviceContext(Kind k)
    : kind(k)
{
    // PenColor reads st.pen without a null check, so a pen must be set from the start. No bitmap
    // is set here, which is why st.bitmap is tested before each use.
    st.pen = DefaultPen();
    st.brush = DefaultBrush();
    st.font = DefaultFont();
}

DeviceContext::~DeviceContext()
{
    if (cr_) cairo_destroy(cr_);
    if (target_) {
        cairo_surface_flush(target_);
        cairo_surface_destroy(target_);
    }
}

void DeviceContext::SetTarget(cairo_surface_t* surface, POINT origin, const Region* visible)
{
    // A cairo context is tied to one surface, so it is dropped and the next Begin creates a new
    // one. The pointer Begin returned dies here too, so the target must not change between Begin
    // and End.
    if (cr_) {
        cairo_destroy(cr_);
        cr_ = nullptr;
    }
    // Referencing the new surface before releasing the old one keeps it alive when the same
    // surface is passed again.
    if (surface) cairo_surface_reference(surface);
    if (target_) {
        cairo_surface_flush(target_);
        cairo_surface_destroy(target_);
    }
    target_ = surface;
    origin_ = origin;
    if (visible) visible_ = *visible;
    else visible_.reset();
    clipDirty_ = true;
}

bool DeviceContext::TargetIsImage() const
{
    return target_ && cairo_surface_get_type(target_) == CAIRO_SURFACE_TYPE_IMAGE;
}

int DeviceContext::TargetWidth() const
{
    if (TargetIsImage()) return cairo_image_surface_get_width(target_);
    // The page size stands in for any target that is not an image surface, and also when there is
    // no target.
    return pageWidth;
}

int DeviceContext::TargetHeight() const
{
    if (TargetIsImage()) return cairo_image_surface_get_height(target_);
    return pageHeight;
}

bool DeviceContext::MonoTarget() const
{
    return kind == Kind::Memory && st.bitmap && st.bitmap->Mono();
}

SIZE DeviceContext::DeviceSize() const
{
    if (kind == Kind::Memory && st.bitmap) return SIZE {st.bitmap->width, st.bitmap->height};
    if (kind == Kind::Printer || kind == Kind::Info) return SIZE {pageWidth, pageHeight};
    // What is left of the surface to the right of and below the origin: an 800 pixel wide image
    // with origin_.x = 100 gives 700.
    return SIZE {TargetWidth() - origin_.x, TargetHeight() - origin_.y};
}

// Coordinates ---------------------------------------------------------------

namespace {

long long Scale(long long v, LONG num, LONG den)
{
    // A zero denominator returns the value unscaled instead of dividing. Otherwise halves round
    // away from zero: 5 * 3 / 2 gives 8, and -5 gives -8.
    if (num == den || den == 0) return v;
    return std::llround(static_cast<double>(v) * num / den);
}

} // namespace

POINT DeviceContext::LpToDp(POINT p) const
{
    // The window origin comes off before scaling and the viewport origin goes on after. With x =
    // 10, window origin 2, extents 3 to 2 and viewport origin 5: 8 * 3 / 2 + 5 = 17. Widening to
    // long long keeps the subtraction from overflowing.
    return POINT {ClampCoord(Scale(static_cast<long long>(p.x) - st.windowOrg.x, st.viewportExt.cx, st.windowExt.cx) + st.viewportOrg.x),
                  ClampCoord(Scale(static_cast<long long>(p.y) - st.windowOrg.y, st.viewportExt.cy, st.windowExt.cy) + st.viewportOrg.y)};
}

POINT DeviceContext::DpToLp(POINT p) const
{
    // Exact inverse apart from rounding: 17 goes back to 12 * 2 / 3 + 2 = 10. When the viewport
    // extent is smaller than the window extent, several logical points share a pixel, so a round
    // trip can change the value.
    return POINT {ClampCoord(Scale(static_cast<long long>(p.x) - st.viewportOrg.x, st.windowExt.cx, st.viewportExt.cx) + st.windowOrg.x),
                  ClampCoord(Scale(static_cast<long long>(p.y) - st.viewportOrg.y, st.windowExt.cy, st.viewportExt.cy) + st.windowOrg.y)};
}

POINT DeviceContext::DpToSp(POINT p) const
{
    return POINT {ClampCoord(static_cast<long long>(p.x) + origin_.x), ClampCoord(static_cast<long long>(p.y) + origin_.y)};
}

RECT DeviceContext::LpToDp(const RECT& r) const
{
    // Only the two corners are mapped, so a negative extent ratio yields a rectangle with left and
    // right, or top and bottom, swapped.
    POINT a = LpToDp(POINT {r.left, r.top}), b = LpToDp(POINT {r.right, r.bottom});
    return RECT {a.x, a.y, b.x, b.y};
}

RECT DeviceContext::DpToLp(const RECT& r) const
{
    POINT a = DpToLp(POINT {r.left, r.top}), b = DpToLp(POINT {r.right, r.bottom});
    return RECT {a.x, a.y, b.x, b.y};
}

RECT DeviceContext::LpToSp(const RECT& r) const
{
    RECT d = LpToDp(r);
    // Clipping and fills need ordered edges, so a rectangle mirrored by the mapping is put in
    // order before the shift to surface space.
    d = NormalizedRect(d.left, d.top, d.right, d.bottom);
    POINT a = DpToSp(POINT {d.left, d.top}), b = DpToSp(POINT {d.right, d.bottom});
    return RECT {a.x, a.y, b.x, b.y};
}

int DeviceContext::ScaleX(int v) const
{
    // Widths ignore both origins, and the sign is dropped because a mirrored axis must not make a
    // width negative.
    return std::abs(ClampCoord(Scale(v, st.viewportExt.cx, st.windowExt.cx)));
}

int DeviceContext::ScaleY(int v) const
{
    return std::abs(ClampCoord(Scale(v, st.viewportExt.cy, st.windowExt.cy)));
}

// Clipping --------------------------------------------------------------------

const Region& DeviceContext::EffectiveClip()
{
    // Intersects the device area, the image bounds, visible_ and the program's clip. Whoever
    // changes one of these must set clipDirty_, or the old region stays in use.
    if (clipDirty_) {
        SIZE dev = DeviceSize();
        RECT bounds {origin_.x, origin_.y, origin_.x + dev.cx, origin_.y + dev.cy};
        if (TargetIsImage()) bounds = IntersectRects(bounds, RECT {0, 0, TargetWidth(), TargetHeight()});
        effective_ = Region(bounds);
        if (visible_) effective_ = Region::Combine(effective_, *visible_, RGN_AND);
        if (st.clip) {
            // Offset changes the region in place, so a copy is moved to surface coordinates and
            // st.clip stays in device coordinates. visible_ is combined without a shift, so it
            // must already be in surface coordinates.
            Region c = *st.clip;
            c.Offset(origin_.x, origin_.y);
            effective_ = Region::Combine(effective_, c, RGN_AND);
        }
        clipDirty_ = false;
        // The cairo clip is rebuilt together with the cached region so the two agree. The bands
        // are in surface pixels, hence the identity matrix. An empty region adds no rectangles,
        // and clipping to an empty path blocks all drawing.
        if (cr_) {
            cairo_reset_clip(cr_);
            cairo_identity_matrix(cr_);
            cairo_new_path(cr_);
            for (const Band& b : effective_.Bands())
                for (const Span& s : b.spans)
                    cairo_rectangle(cr_, s.left, b.top, s.right - s.left, b.bottom - b.top);
            cairo_clip(cr_);
        }
    }
    return effective_;
}

int DeviceContext::ClipBoxDevice(RECT* box)
{
    const Region& eff = EffectiveClip();
    RECT b = eff.Box();
    // An empty region's box is passed on unshifted, since it has no position to convert.
    if (!eff.Empty()) {
        b.left -= origin_.x;
        b.right -= origin_.x;
        b.top -= origin_.y;
        b.bottom -= origin_.y;
    }
    *box = b;
    return eff.Kind();
}

// Drawing -----------------------------------------------------------------------

cairo_t* DeviceContext::Begin()
{
    // Callers must check for null. depth_ is untouched in that case, so no End is owed.
    if (!target_) return nullptr;
    // Only the outermost Begin pulls the bitmap's bits, creates the context and refreshes the
    // clip; nested calls just add a save level and reset the transform.
    if (depth_++ == 0) {
        if (st.bitmap && st.bitmap->Shadowed()) st.bitmap->PullFromBits();
        if (!cr_) {
            cr_ = cairo_create(target_);
            clipDirty_ = true;
        }
        EffectiveClip();
    }
    cairo_save(cr_);
    cairo_identity_matrix(cr_);
    // Cairo applies the transform added last first, so a point loses the window origin, is scaled,
    // then gains the viewport and surface origins. This is LpToDp followed by DpToSp, but without
    // rounding to whole pixels.
    cairo_translate(cr_, origin_.x + st.viewportOrg.x, origin_.y + st.viewportOrg.y);
    if (st.viewportExt.cx != st.windowExt.cx || st.viewportExt.cy != st.windowExt.cy)
        cairo_scale(cr_, static_cast<double>(st.viewportExt.cx) / st.windowExt.cx,
                    static_cast<double>(st.viewportExt.cy) / st.windowExt.cy);
    cairo_translate(cr_, -st.windowOrg.x, -st.windowOrg.y);
    cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    cairo_new_path(cr_);
    return cr_;
}

void DeviceContext::End()
{
    if (!cr_ || depth_ == 0) return;
    cairo_restore(cr_);
    // Pixel clean-up and the push back to the bitmap wait until the outermost End, so nested
    // drawing is finished once.
    if (--depth_ == 0) Flush();
}

void DeviceContext::MarkDrawn(const RECT& box)
{
    if (RectEmpty(box)) return;
    // An empty drawn_ means nothing is marked yet. The first box replaces it, as a union would
    // stretch the area to (0,0).
    if (RectEmpty(drawn_)) drawn_ = box;
    else drawn_ = RECT {std::min(drawn_.left, box.left), std::min(drawn_.top, box.top), std::max(drawn_.right, box.right),
                        std::max(drawn_.bottom, box.bottom)};
}

void DeviceContext::MarkPath(cairo_t* cr, bool stroke)
{
    double x1, y1, x2, y2;
    // The extents come from the current path, so this must run before cairo_fill or cairo_stroke,
    // which clear it.
    if (stroke) cairo_stroke_extents(cr, &x1, &y1, &x2, &y2);
    else cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    // Extents are in user space; take the device box of their corners.
    double xs[4] = {x1, x2, x1, x2}, ys[4] = {y1, y1, y2, y2};
    // The bounds start inverted so that the first corner replaces them. Minimum and maximum are
    // taken after conversion because a mirrored axis puts x1 to the right of x2.
    double l = 1e18, t = 1e18, r = -1e18, b = -1e18;
    for (int i = 0; i < 4; ++i) {
        cairo_user_to_device(cr, &xs[i], &ys[i]);
        l = std::min(l, xs[i]);
        t = std::min(t, ys[i]);
        r = std::max(r, xs[i]);
        b = std::max(b, ys[i]);
    }
    if (r < l) return;
    // One pixel of margin is added on each side after rounding outwards: 10.2 to 20.3 becomes 9 to
    // 22.
    MarkDrawn(RECT {ClampCoord(static_cast<long long>(std::floor(l)) - 1), ClampCoord(static_cast<long long>(std::floor(t)) - 1),
                    ClampCoord(static_cast<long long>(std::ceil(r)) + 1), ClampCoord(static_cast<long long>(std::ceil(b)) + 1)});
}

void DeviceContext::Flush()
{
    cairo_surface_flush(target_);
    if (!RectEmpty(drawn_) && st.bitmap && st.bitmap->dib && st.bitmap->dibBpp == 32 && TargetIsImage()) {
        // The marked box may reach past the surface, and the loop below writes to memory without
        // further checks.
        RECT box = IntersectRects(drawn_, RECT {0, 0, TargetWidth(), TargetHeight()});
        unsigned char* data = cairo_image_surface_get_data(target_);
        int stride = cairo_image_surface_get_stride(target_);
        for (int y = box.top; y < box.bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = box.left; x < box.right; ++x) row[x] &= 0xFFFFFF;
        }
        cairo_surface_mark_dirty(target_);
    }
    drawn_ = RECT {0, 0, 0, 0};
    // Pushed last, so the bitmap's bits receive the pixels with the fourth byte already cleared.
    if (st.bitmap && st.bitmap->Shadowed()) st.bitmap->PushToBits();
}

COLORREF DeviceContext::MapColor(COLORREF c) const
{
    // Keeps the three colour bytes and drops the top one, which in a COLORREF can carry a palette
    // flag: 0x02FF0000 becomes 0x00FF0000.
    c &= 0xFFFFFF;
    if (MonoTarget()) return IsWhiteOnMono(c) ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return c;
}

COLORREF DeviceContext::PenColor() const
{
    return MapColor(st.pen->dcPen ? st.dcPenColor : st.pen->color);
}

COLORREF DeviceContext::BrushColor(const Brush& b) const
{
    // The DC's own brush colour wins, then a system colour index, then the stored colour. The
    // first two are read on each call, so later changes to them take effect without touching the
    // brush.
    if (b.dcBrush) return MapColor(st.dcBrushColor);
    if (b.sysColorIndex >= 0) return MapColor(SysColor(b.sysColorIndex));
    return MapColor(b.color);
}

namespace {

void SetSourceColor(cairo_t* cr, COLORREF c)
{
    SetCairoColor(cr, c);
}

// 8x8 hatch cells, one bit per pixel, most significant bit leftmost.
const BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}, // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08}, // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08}, // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // diagonal cross
};

} // namespace

void SetCairoColor(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

bool DeviceContext::SetBrushSource(cairo_t* cr, const Brush& b, POINT shift)
{
    if (b.Null()) return false;
    // A brush that is not hatched and has no pattern surface counts as solid. BrushPixels and
    // PatRect repeat this test, so the three must stay in step.
    if (b.style == BS_SOLID || (b.style != BS_HATCHED && !b.pattern)) {
        SetSourceColor(cr, BrushColor(b));
        return true;
    }
    // Build an 8x8 (or pattern-sized) tile in the DC's colours.
    cairo_surface_t* tile = nullptr;
    if (b.style == BS_HATCHED) {
        tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
        cairo_surface_flush(tile);
        auto* data = cairo_image_surface_get_data(tile);
        int stride = cairo_image_surface_get_stride(tile);
        COLORREF fg = BrushColor(b), bg = MapColor(st.bkColor);
        int h = std::clamp(b.hatch, 0, 5);
        for (int y = 0; y < 8; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
            for (int x = 0; x < 8; ++x) {
                // Bit 7 is the leftmost pixel. Forward diagonal, row 1 is 0x40: at x = 1, 0x40 >>
                // 6 is 1, so that pixel takes the brush colour.
                bool on = (kHatch[h][y] >> (7 - x)) & 1;
                COLORREF c = on ? fg : bg;
                uint32_t px = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                // In transparent mode the gaps become 0, fully transparent, so what lies beneath
                // shows through.
                row[x] = on || st.bkMode == OPAQUE ? px : 0;
            }
        }
        cairo_surface_mark_dirty(tile);
    } else {
        int w = cairo_image_surface_get_width(b.pattern), h = cairo_image_surface_get_height(b.pattern);
        // The pattern is recoloured into a fresh tile because the result depends on this DC's
        // colours, and the brush's own surface must stay unchanged.
        tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_surface_flush(b.pattern);
        cairo_surface_flush(tile);
        auto* src = cairo_image_surface_get_data(b.pattern);
        auto* dst = cairo_image_surface_get_data(tile);
        int ss = cairo_image_surface_get_stride(b.pattern), ds = cairo_image_surface_get_stride(tile);
        COLORREF fg = MapColor(st.textColor), bg = MapColor(st.bkColor);
        uint32_t fgp = (GetRValue(fg) << 16) | (GetGValue(fg) << 8) | GetBValue(fg);
        uint32_t bgp = (GetRValue(bg) << 16) | (GetGValue(bg) << 8) | GetBValue(bg);
        bool mono = MonoTarget();
        for (int y = 0; y < h; ++y) {
            auto* s = reinterpret_cast<const uint32_t*>(src + y * ss);
            auto* d = reinterpret_cast<uint32_t*>(dst + y * ds);
            for (int x = 0; x < w; ++x) {
                uint32_t p = s[x] & 0xFFFFFF;
                // In a monochrome pattern black pixels take the text colour and the others the
                // background colour.
                if (b.monoPattern) p = p ? bgp : fgp;
                else if (mono) p = IsWhiteOnMono(RGB(p >> 16, (p >> 8) & 0xFF, p & 0xFF)) ? 0xFFFFFF : 0;
                d[x] = 0xFF000000u | p;
            }
        }
        cairo_surface_mark_dirty(tile);
    }
    cairo_pattern_t* pat = cairo_pattern_create_for_surface(tile);
    // The cairo pattern holds its own reference to the tile, so ours can go now.
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
    // Anchor the tile at the brush origin, in device pixels.
    cairo_matrix_t user;
    cairo_get_matrix(cr, &user);
    cairo_matrix_t m;
    // With shift 100, origin 20 and brush origin 3 the offset is 77, so column 0 of a scratch
    // surface shows tile column 77 mod 8 = 5, just what surface column 100 would show.
    cairo_matrix_init_translate(&m, shift.x - (origin_.x + st.brushOrg.x), shift.y - (origin_.y + st.brushOrg.y));
    // pattern space = device - anchor; user -> device is `user`.
    cairo_matrix_t full;
    // A pattern matrix maps user space to the tile. Going through device pixels first cancels the
    // logical scale, so the tile is not stretched with the mapping.
    cairo_matrix_multiply(&full, &user, &m);
    cairo_pattern_set_matrix(pat, &full);
    cairo_set_source(cr, pat);
    cairo_pattern_destroy(pat);
    return true;
}

void DeviceContext::ForEachVisibleRun(const RECT& rc, const std::function<void(uint32_t*, int, int, int)>& fn)
{
    if (!TargetIsImage()) return;
    if (cr_ && depth_ == 0) cairo_surface_flush(target_);
    // Inside Begin and End the pull has already happened and Flush will push, so both are done
    // here only at depth 0.
    if (st.bitmap && st.bitmap->Shadowed() && depth_ == 0) st.bitmap->PullFromBits();
    const Region& clip = EffectiveClip();
    cairo_surface_flush(target_);
    unsigned char* data = cairo_image_surface_get_data(target_);
    int stride = cairo_image_surface_get_stride(target_);
    for (const Band& b : clip.Bands()) {
        int y0 = std::max(b.top, rc.top), y1 = std::min(b.bottom, rc.bottom);
        if (y0 >= y1) continue;
        for (const Span& s : b.spans) {
            int x0 = std::max(s.left, rc.left), x1 = std::min(s.right, rc.right);
            if (x0 >= x1) continue;
            // The row pointer is the start of the surface row, so fn indexes it by surface x. For
            // a band of rows 10 to 20, a span of 5 to 50 and a rectangle (0,15)-(30,40), fn gets
            // rows 15 to 19 with x0 = 5 and x1 = 30.
            for (int y = y0; y < y1; ++y) fn(reinterpret_cast<uint32_t*>(data + y * stride), x0, x1, y);
        }
    }
    cairo_surface_mark_dirty(target_);
    if (st.bitmap && st.bitmap->Shadowed() && depth_ == 0) st.bitmap->PushToBits();
}

} // namespace vesk::gdi

namespace vesk::gdi {

std::vector<uint32_t> DeviceContext::BrushPixels(const Brush& b, const RECT& rc)
{
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    std::vector<uint32_t> out(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0), 0);
    if (w <= 0 || h <= 0) return out;
    if (b.style == BS_SOLID || (b.style != BS_HATCHED && !b.pattern)) {
        std::fill(out.begin(), out.end(), ToPixel(BrushColor(b)));
        return out;
    }
    // Cairo paints straight into the vector, so it must not be resized while tmp exists.
    cairo_surface_t* tmp = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(out.data()),
                                                               CAIRO_FORMAT_RGB24, w, h, w * 4);
    cairo_t* cr = cairo_create(tmp);
    // A transparent hatch leaves the gaps as they are: start from the target.
    if (b.style == BS_HATCHED && st.bkMode == TRANSPARENT && TargetIsImage()) {
        // The negative offset brings surface pixel (rc.left, rc.top) to the buffer's first
        // element.
        cairo_set_source_surface(cr, target_, -rc.left, -rc.top);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    SetBrushSource(cr, b, POINT {rc.left, rc.top});
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_finish(tmp);
    cairo_surface_destroy(tmp);
    return out;
}

void DeviceContext::PatRect(const RECT& rc0, DWORD rop, const Brush* brush)
{
    RECT rc = NormalizedRect(rc0.left, rc0.top, rc0.right, rc0.bottom);
    if (!target_) return;
    // Only the visible part is worked on (pattern pixels are made for it).
    rc = IntersectRects(rc, EffectiveClip().Box());
    if (RectEmpty(rc)) return;
    // The high nibble of the operation byte holds the results for pattern bit 1 and the low nibble
    // for 0; if they are equal, the pattern has no effect. PATCOPY has 0xF0 and needs a brush;
    // DSTINVERT has 0x55 and works without one.
    bool usesPattern = (((rop >> 16) & 0xFF) >> 4) != (((rop >> 16) & 0xFF) & 0xF);
    if (usesPattern && (!brush || brush->Null())) return;
    if (!TargetIsImage()) {
        // Vector targets (printed pages) only take plain fills.
        cairo_t* cr = Begin();
        // rc is already in surface pixels, so the logical transform set by Begin must not apply
        // again.
        cairo_identity_matrix(cr);
        if (rop == BLACKNESS) SetCairoColor(cr, 0);
        else if (rop == WHITENESS) SetCairoColor(cr, RGB(255, 255, 255));
        else if (!brush || !SetBrushSource(cr, *brush)) {
            End();
            return;
        }
        cairo_rectangle(cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
        cairo_fill(cr);
        End();
        return;
    }
    std::vector<uint32_t> pat;
    uint32_t solid = 0;
    bool isSolid = true;
    if (usesPattern) {
        if (brush->style == BS_SOLID || (brush->style != BS_HATCHED && !brush->pattern)) solid = ToPixel(BrushColor(*brush));
        else {
            // Made before any pixel is written, because a transparent hatch copies the target's
            // present content into its gaps.
            pat = BrushPixels(*brush, rc);
            isSolid = false;
        }
    }
    int w = rc.right - rc.left;
    ForEachVisibleRun(rc, [&](uint32_t* row, int x0, int x1, int y) {
        // Shifted so that p can be indexed by surface x, like row. With rc.left = 10, rc.top = 5
        // and w = 20, pixel (12, 6) reads element 20 - 10 + 12 = 22, which is row 1, column 2.
        const uint32_t* p = isSolid ? nullptr : pat.data() + static_cast<size_t>(y - rc.top) * w - rc.left;
        if (rop == PATCOPY) {
            if (isSolid) std::fill(row + x0, row + x1, solid);
            else std::copy(p + x0, p + x1, row + x0);
            return;
        }
        // There is no source bitmap here, so the source operand is 0.
        for (int x = x0; x < x1; ++x) row[x] = Rop3(rop, row[x], 0, isSolid ? solid : p[x]);
    });
}

} // namespace vesk::gdi
