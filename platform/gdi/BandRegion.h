// A region as horizontal bands of disjoint spans: each band covers rows
// [top, bottom) and holds sorted, non-touching [left, right) spans; adjacent
// bands with equal spans are merged, so two equal areas have one form and
// compare equal member by member.
#pragma once

#include "platform/gdi/GdiObject.h"
#include "platform/gdi/gdidefs.h"

#include <vector>

namespace vesk::gdi {

struct Span {
    LONG left;
    LONG right;
    bool operator==(const Span&) const = default;
};

struct Band {
    LONG top;
    LONG bottom;
    std::vector<Span> spans;
    bool operator==(const Band&) const = default;
};

class BandRegion {
public:
    BandRegion() = default;
    explicit BandRegion(const RECT& r);

    // Shaped regions are built row by row; taller than kMaxShapedRows they
    // are refused (empty result, `ok` false).
    static constexpr LONG kMaxShapedRows = 65536;
    static bool ShapeFits(LONG top, LONG bottom) { return static_cast<long long>(bottom) - top <= kMaxShapedRows; }
    static BandRegion Ellipse(LONG left, LONG top, LONG right, LONG bottom);
    static BandRegion RoundRect(LONG left, LONG top, LONG right, LONG bottom, LONG ew, LONG eh);
    static BandRegion Polygon(const POINT* pts, const int* counts, int polys, int fillMode);
    static BandRegion Combine(const BandRegion& a, const BandRegion& b, int mode);

    bool Empty() const { return bands_.empty(); }
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;
    // The bounding box; all zero for an empty region.
    RECT Box() const { return box_; }
    const std::vector<Band>& Bands() const { return bands_; }
    std::vector<RECT> Rects() const;
    std::size_t RectCount() const;

    void Offset(LONG dx, LONG dy);
    bool Contains(LONG x, LONG y) const;
    bool Intersects(const RECT& r) const;
    void IntersectRect(const RECT& r) { *this = Combine(*this, BandRegion(r), RGN_AND); }
    bool operator==(const BandRegion& o) const { return bands_ == o.bands_; }

    // Appends a band below the existing ones; merges it into the last band
    // when they touch and have the same spans.
    void AppendBand(LONG top, LONG bottom, std::vector<Span> spans);

private:
    void UpdateBox();
    std::vector<Band> bands_;
    RECT box_ {0, 0, 0, 0};
};

class RegionObject : public GdiObject {
public:
    DWORD ObjectType() const override { return OBJ_REGION; }
    BandRegion region;
};

RECT NormalizedRect(LONG l, LONG t, LONG r, LONG b);
bool RectEmpty(const RECT& r);
RECT IntersectRects(const RECT& a, const RECT& b);

} // namespace vesk::gdi
