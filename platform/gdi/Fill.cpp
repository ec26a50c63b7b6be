// Rectangle and region fills, frames and inversions.
#include "platform/gdi/Brush.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/gdi/drawing.h"
#include "platform/gdi/region.h"

#include <algorithm>

using namespace vesk::gdi;

namespace {

// Fills a region given in device coordinates with a raster operation.
void PatRegion(DeviceContext& dc, const BandRegion& deviceRgn, DWORD rop, const Brush* brush)
{
    // Region spans are in device coordinates while PatRect takes surface coordinates, so each one
    // is shifted by the surface origin. Inverting relies on the spans not overlapping, since a
    // pixel visited twice would return to its old value.
    POINT o = dc.SurfaceOrigin();
    for (const Band& b : deviceRgn.Bands())
        for (const Span& s : b.spans)
            dc.PatRect(RECT {s.left + o.x, b.top + o.y, s.right + o.x, b.bottom + o.y}, rop, brush);
}

BandRegion DeviceRegion(DeviceContext& dc, const BandRegion& logical)
{
    // In MM_TEXT, equal window and viewport origins cancel out and the mapping changes nothing, so
    // the region can be used as it is. Otherwise each rectangle is mapped and the results are
    // joined: with a window origin of 10 and a viewport origin of 0, a left edge at 30 becomes 20.
    if (dc.st.windowOrg.x == dc.st.viewportOrg.x && dc.st.windowOrg.y == dc.st.viewportOrg.y &&
        dc.st.mapMode == MM_TEXT)
        return logical;
    BandRegion out;
    for (const RECT& r : logical.Rects()) out = BandRegion::Combine(out, BandRegion(dc.LpToDp(r)), RGN_OR);
    return out;
}

} // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH hbrush)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    auto brush = ResolveBrush(hbrush);
    if (!brush || !rect) return FALSE;
    dc->PatRect(dc->LpToSp(*rect), PATCOPY, brush.get());
    return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH hbrush)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    auto brush = ResolveBrush(hbrush);
    if (!brush || !rect) return FALSE;
    // The rectangle is mapped before the edges are cut from it, so the frame is one surface pixel
    // thick whatever the mapping mode.
    RECT r = dc->LpToSp(*rect);
    if (RectEmpty(r)) return TRUE;
    dc->PatRect(RECT {r.left, r.top, r.right, r.top + 1}, PATCOPY, brush.get());
    dc->PatRect(RECT {r.left, r.bottom - 1, r.right, r.bottom}, PATCOPY, brush.get());
    dc->PatRect(RECT {r.left, r.top + 1, r.left + 1, r.bottom - 1}, PATCOPY, brush.get());
    dc->PatRect(RECT {r.right - 1, r.top + 1, r.right, r.bottom - 1}, PATCOPY, brush.get());
    return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect) return FALSE;
    // DSTINVERT reads only the destination, so no brush is needed, and a second identical call
    // restores the pixels.
    dc->PatRect(dc->LpToSp(*rect), DSTINVERT, nullptr);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    auto dc = LookupDC(hdc);
    if (!dc || !rect) return FALSE;
    RECT r = dc->LpToSp(*rect);
    if (RectEmpty(r) || !dc->TargetIsImage()) return TRUE;
    // A dotted frame XORed onto the target: drawing it twice removes it.
    auto dotted = [&](int x, int y) { return ((x + y) & 1) == 0; };
    // The side edges leave out the corner rows. In a rectangle at least two pixels each way this
    // visits each border pixel once; a second XOR would erase the dot. The dots are counted from
    // the rectangle's own corner, so the same rectangle gives the same pattern.
    RECT edges[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                     {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
    for (const RECT& e : edges) {
        if (RectEmpty(e)) continue;
        dc->ForEachVisibleRun(e, [&](uint32_t* row, int x0, int x1, int y) {
            for (int x = x0; x < x1; ++x)
                if (dotted(x - r.left, y - r.top)) row[x] ^= 0xFFFFFF;
        });
    }
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    // Bits 16 to 23 hold the operation's truth table, indexed by pattern, source and destination.
    // The operation ignores the source when the entries for source 0 (mask 0x33) equal those for
    // source 1, two bits higher. PATCOPY, 0xF0, gives 0x30 on both sides and passes; SRCCOPY,
    // 0xCC, gives 0x33 against 0 and is refused.
    int code = (rop >> 16) & 0xFF;
    // PatBlt takes only operations that do not read a source.
    if (((code >> 2) & 0x33) != (code & 0x33)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    dc->PatRect(dc->LpToSp(RectOf(x, y, width, height)), rop, dc->st.brush.get());
    return TRUE;
}

BOOL FillRgn(HDC hdc, HRGN rgn, HBRUSH hbrush)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    const BandRegion* r = RegionOf(rgn);
    auto brush = ResolveBrush(hbrush);
    if (!r || !brush) return FALSE;
    PatRegion(*dc, DeviceRegion(*dc, *r), PATCOPY, brush.get());
    return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN rgn)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    const BandRegion* r = RegionOf(rgn);
    if (!r) return FALSE;
    PatRegion(*dc, DeviceRegion(*dc, *r), PATCOPY, dc->st.brush.get());
    return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN rgn)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    const BandRegion* r = RegionOf(rgn);
    if (!r) return FALSE;
    PatRegion(*dc, DeviceRegion(*dc, *r), DSTINVERT, nullptr);
    return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN rgn, HBRUSH hbrush, int width, int height)
{
    auto dc = LookupDC(hdc);
    if (!dc) return FALSE;
    const BandRegion* r = RegionOf(rgn);
    auto brush = ResolveBrush(hbrush);
    if (!r || !brush) return FALSE;
    // The frame is the region minus the region shrunk by width/height.
    BandRegion dev = DeviceRegion(*dc, *r);
    BandRegion inner = dev;
    // Each axis steps through -width, 0 and width, and a zero width runs once with no shift. For a
    // region spanning 0 to 10 and width 2, the copies at -2 to 8 and 2 to 12 leave 2 to 8 in
    // common, so the frame takes two pixels on each side. The shifts are applied after mapping and
    // so count device pixels.
    for (int dx = -width; dx <= width; dx += std::max(1, width)) {
        for (int dy = -height; dy <= height; dy += std::max(1, height)) {
            BandRegion moved = dev;
            moved.Offset(dx, dy);
            inner = BandRegion::Combine(inner, moved, RGN_AND);
        }
    }
    PatRegion(*dc, BandRegion::Combine(dev, inner, RGN_DIFF), PATCOPY, brush.get());
    return TRUE;
}
