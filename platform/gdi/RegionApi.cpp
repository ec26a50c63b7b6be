// The HRGN calls over BandRegion.
#include "platform/gdi/BandRegion.h"
#include "platform/gdi/region.h"

#include <algorithm>
#include <cstring>

using namespace vesk::gdi;

namespace {

// Common end of the creating calls: the region moves into a new object, and the handle comes from
// registering it.
HRGN NewRegion(BandRegion r)
{
    auto obj = std::make_shared<RegionObject>();
    obj->region = std::move(r);
    return static_cast<HRGN>(RegisterObject(std::move(obj)));
}

} // namespace

// The pointer refers into the registered object and does not keep it alive, so it must not be used
// after the region is deleted. An unknown handle gives null.
const BandRegion* vesk::gdi::RegionOf(HRGN rgn)
{
    auto obj = Lookup<RegionObject>(rgn);
    return obj ? &obj->region : nullptr;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return NewRegion(BandRegion(RECT {left, top, right, bottom}));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateEllipticRgn(int left, int top, int right, int bottom)
{
    // The edges may arrive in either order, so they are sorted for this test. It runs before any
    // bands are built, so a shape too tall to hold fails with a memory error.
    if (!BandRegion::ShapeFits(std::min(top, bottom), std::max(top, bottom))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return NewRegion(BandRegion::Ellipse(left, top, right, bottom));
}

HRGN CreateEllipticRgnIndirect(const RECT* rect)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ew, int eh)
{
    // The height alone is tested, as for the ellipse; the corner size plays no part.
    if (!BandRegion::ShapeFits(std::min(top, bottom), std::max(top, bottom))) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return NewRegion(BandRegion::RoundRect(left, top, right, bottom, ew, eh));
}

HRGN CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode)
{
    if (!points || !counts || polygons <= 0 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The vertical extent of all the points is gathered first, because ShapeFits has to pass
    // before the polygon is built.
    LONG top = 0, bottom = 0;
    const POINT* p = points;
    for (int i = 0; i < polygons; ++i) {
        // Two points are the least a polygon may have. One short polygon fails the whole call
        // before any region is made.
        if (counts[i] < 2) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        for (int k = 0; k < counts[i]; ++k) {
            // The first point seeds both limits. Starting from zero would stretch the extent of a
            // shape at y 500 to 600 up to 0.
            if (i == 0 && k == 0) top = bottom = p[k].y;
            top = std::min(top, p[k].y);
            bottom = std::max(bottom, p[k].y);
        }
        // The polygons lie end to end in one array, so counts 4 and 3 put the second one at index
        // 4.
        p += counts[i];
    }
    if (!BandRegion::ShapeFits(top, bottom)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return NewRegion(BandRegion::Polygon(points, counts, polygons, fillMode));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    // One polygon is the same call with a one-element count array, so its checks and error codes
    // apply here as well.
    return CreatePolyPolygonRgn(points, &count, 1, fillMode);
}

HRGN ExtCreateRegion(const void* /*xform*/, DWORD count, const RGNDATA* data)
{
    // The header must fit before its fields are read, hence the order of the tests. With a 32-byte
    // header and 16-byte rectangles, three rectangles need at least 80 bytes.
    if (!data || count < sizeof(RGNDATAHEADER) || data->rdh.iType != RDH_RECTANGLES ||
        count < sizeof(RGNDATAHEADER) + data->rdh.nCount * sizeof(RECT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    BandRegion r;
    const char* p = reinterpret_cast<const char*>(data) + sizeof(RGNDATAHEADER);
    for (DWORD i = 0; i < data->rdh.nCount; ++i) {
        RECT rc;
        std::memcpy(&rc, p + i * sizeof(RECT), sizeof(RECT));
        // The rectangles are merged one by one, so they may overlap and come in any order. A count
        // of zero leaves the region empty.
        r = BandRegion::Combine(r, BandRegion(rc), RGN_OR);
    }
    return NewRegion(std::move(r));
}

int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode)
{
    if (mode < RGN_AND || mode > RGN_COPY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    auto d = Lookup<RegionObject>(dest);
    auto a = Lookup<RegionObject>(src1);
    // The destination must already be a region, as its contents are replaced and no handle is
    // created.
    if (!d || !a) return ERROR;
    // A copy reads only the first source, so src2 is not looked up and may be null.
    if (mode == RGN_COPY) {
        d->region = a->region;
        return d->region.Kind();
    }
    auto b = Lookup<RegionObject>(src2);
    if (!b) return ERROR;
    // The result is worked out before it is assigned, so dest may be the same handle as either
    // source.
    d->region = BandRegion::Combine(a->region, b->region, mode);
    return d->region.Kind();
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    auto r = Lookup<RegionObject>(rgn);
    if (!r) return ERROR;
    // Moves the region in place; every holder of the handle sees the shift.
    r->region.Offset(dx, dy);
    return r->region.Kind();
}

int GetRgnBox(HRGN rgn, RECT* box)
{
    auto r = Lookup<RegionObject>(rgn);
    if (!r) return ERROR;
    if (!box) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return ERROR;
    }
    *box = r->region.Box();
    return r->region.Kind();
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    auto r = Lookup<RegionObject>(rgn);
    if (!r) return FALSE;
    // The object stays and only its contents change, so the handle remains valid.
    r->region = BandRegion(RECT {left, top, right, bottom});
    return TRUE;
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    auto r = Lookup<RegionObject>(rgn);
    return r && r->region.Contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rect)
{
    auto r = Lookup<RegionObject>(rgn);
    if (!r) return FALSE;
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return r->region.Intersects(*rect) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = Lookup<RegionObject>(a);
    auto rb = Lookup<RegionObject>(b);
    // ERROR is zero, so a bad handle reads as FALSE, the same as two regions that differ.
    if (!ra || !rb) return ERROR;
    return ra->region == rb->region ? TRUE : FALSE;
}

DWORD GetRegionData(HRGN rgn, DWORD size, RGNDATA* data)
{
    auto r = Lookup<RegionObject>(rgn);
    if (!r) return 0;
    std::vector<RECT> rects = r->region.Rects();
    DWORD needed = static_cast<DWORD>(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    // A null buffer asks for the size, and the size argument is then ignored. Callers ask first,
    // allocate, and call again.
    if (!data) return needed;
    // Nothing is written unless everything fits.
    if (size < needed) {
        SetLastError(ERROR_MORE_DATA);
        return 0;
    }
    data->rdh.dwSize = sizeof(RGNDATAHEADER);
    data->rdh.iType = RDH_RECTANGLES;
    data->rdh.nCount = static_cast<DWORD>(rects.size());
    data->rdh.nRgnSize = static_cast<DWORD>(rects.size() * sizeof(RECT));
    data->rdh.rcBound = r->region.Box();
    // An empty region still returns a filled header. The copy is skipped because the data pointer
    // of an empty vector may be null.
    if (!rects.empty())
        std::memcpy(reinterpret_cast<char*>(data) + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
    return needed;
}
