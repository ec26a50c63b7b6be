/*
 * Does set arithmetic on pixel areas kept as sorted bands of spans. Rectangles, shapes and
 * combinations are built from top to bottom through AppendBand, which merges equal neighbours and
 * refreshes the bounding box. Shapes are sampled one row at a time at the row's centre, while
 * Combine cuts both operands at their shared row boundaries and sweeps the span edges within each
 * strip. The queries lean on the sorted order to stop early, so bands appended out of order would
 * give wrong answers.
 */
#include "platform/gdi/BandRegion.h"

#include "platform/gdi/GdiInternal.h"

#include <algorithm>
#include <cmath>

namespace vesk::gdi {

RECT NormalizedRect(LONG l, LONG t, LONG r, LONG b)
{
    // Orders each pair of edges on its own, so a rectangle given from any corner comes out with
    // left <= right and top <= bottom.
    return RECT {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

bool RectEmpty(const RECT& r)
{
    // Edges are half-open, so equal edges already mean empty. A rectangle with swapped edges also
    // counts as empty, which is why callers normalise first.
    return r.right <= r.left || r.bottom <= r.top;
}

RECT IntersectRects(const RECT& a, const RECT& b)
{
    RECT r {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    // Disjoint inputs leave crossed edges: columns 0 to 10 and 20 to 30 give left 20 and right 10.
    // These collapse to all zero, so an empty result has one form.
    if (RectEmpty(r)) r = RECT {0, 0, 0, 0};
    return r;
}

BandRegion::BandRegion(const RECT& r)
{
    // Clamping comes before normalising and the empty test, so a rectangle wholly beyond the limit
    // shrinks to nothing and leaves the region without bands.
    RECT c = ClampRect(r);
    RECT n = NormalizedRect(c.left, c.top, c.right, c.bottom);
    if (!RectEmpty(n)) AppendBand(n.top, n.bottom, {Span {n.left, n.right}});
}

void BandRegion::AppendBand(LONG top, LONG bottom, std::vector<Span> spans)
{
    // Empty rows and empty span lists are never stored; UpdateBox and the queries call front() and
    // back() on spans without checking.
    if (top >= bottom || spans.empty()) return;
    if (!bands_.empty()) {
        Band& last = bands_.back();
        // Only a band that starts exactly where the last one ends can be merged; a gap keeps them
        // apart even with equal spans. The caller must pass a top no higher than the last bottom,
        // as this is not checked.
        if (last.bottom == top && last.spans == spans) {
            last.bottom = bottom;
            UpdateBox();
            return;
        }
    }
    bands_.push_back(Band {top, bottom, std::move(spans)});
    UpdateBox();
}

void BandRegion::UpdateBox()
{
    if (bands_.empty()) {
        box_ = RECT {0, 0, 0, 0};
        return;
    }
    // Top and bottom follow from the band order, but left and right need a pass over the bands,
    // since a middle band may be the widest. Within a band the first and last span give the
    // extremes.
    LONG l = bands_.front().spans.front().left, r = bands_.front().spans.back().right;
    for (const Band& b : bands_) {
        l = std::min(l, b.spans.front().left);
        r = std::max(r, b.spans.back().right);
    }
    box_ = RECT {l, bands_.front().top, r, bands_.back().bottom};
}

int BandRegion::Kind() const
{
    if (bands_.empty()) return NULLREGION;
    // Works because equal neighbouring bands are merged: a plain rectangle built through
    // AppendBand is one band with one span, however many rows it was built from.
    if (bands_.size() == 1 && bands_[0].spans.size() == 1) return SIMPLEREGION;
    return COMPLEXREGION;
}

std::vector<RECT> BandRegion::Rects() const
{
    // The rectangles come out from top to bottom, and from left to right within a band.
    std::vector<RECT> out;
    out.reserve(RectCount());
    for (const Band& b : bands_)
        for (const Span& s : b.spans) out.push_back(RECT {s.left, b.top, s.right, b.bottom});
    return out;
}

std::size_t BandRegion::RectCount() const
{
    std::size_t n = 0;
    for (const Band& b : bands_) n += b.spans.size();
    return n;
}

void BandRegion::Offset(LONG dx, LONG dy)
{
    for (Band& b : bands_) {
        // The sum is taken in 64 bits and then clamped, so a large shift stops at the coordinate
        // limit instead of overflowing.
        b.top = ClampCoord(static_cast<long long>(b.top) + dy);
        b.bottom = ClampCoord(static_cast<long long>(b.bottom) + dy);
        for (Span& s : b.spans) {
            s.left = ClampCoord(static_cast<long long>(s.left) + dx);
            s.right = ClampCoord(static_cast<long long>(s.right) + dx);
        }
    }
    // Bands squeezed together at the limit become empty.
    std::vector<Band> kept;
    for (Band& b : bands_) {
        std::vector<Span> spans;
        for (const Span& s : b.spans)
            if (s.right > s.left) spans.push_back(s);
        // A band goes when its rows have collapsed or when none of its spans kept a width, which
        // keeps the rule that stored bands are not empty.
        if (b.bottom > b.top && !spans.empty()) kept.push_back(Band {b.top, b.bottom, std::move(spans)});
    }
    bands_ = std::move(kept);
    UpdateBox();
}

bool BandRegion::Contains(LONG x, LONG y) const
{
    // The box rejects most far points cheaply. An empty region has an all-zero box, so each point
    // fails here.
    if (x < box_.left || x >= box_.right || y < box_.top || y >= box_.bottom) return false;
    for (const Band& b : bands_) {
        // Bands are sorted, so a row above this band's top lies in a gap and no later band can
        // hold it.
        if (y < b.top) return false;
        if (y >= b.bottom) continue;
        for (const Span& s : b.spans)
            if (x >= s.left && x < s.right) return true;
        return false;
    }
    return false;
}

bool BandRegion::Intersects(const RECT& rc) const
{
    // Unlike the stored bands, the argument may have swapped edges. Rectangles that only share an
    // edge with the region do not intersect it.
    RECT r = NormalizedRect(rc.left, rc.top, rc.right, rc.bottom);
    if (RectEmpty(r)) return false;
    for (const Band& b : bands_) {
        if (b.bottom <= r.top) continue;
        if (b.top >= r.bottom) break;
        for (const Span& s : b.spans)
            if (s.right > r.left && s.left < r.right) return true;
    }
    return false;
}

namespace {

bool Apply(int mode, bool a, bool b)
{
    switch (mode) {
    case RGN_AND: return a && b;
    case RGN_OR: return a || b;
    case RGN_XOR: return a != b;
    case RGN_DIFF: return a && !b;
    // An unknown mode acts as a copy of the first operand; Combine handles RGN_COPY itself before
    // getting here.
    default: return a;
    }
}

std::vector<Span> CombineSpans(const std::vector<Span>& a, const std::vector<Span>& b, int mode)
{
    std::vector<Span> out;
    if (a.empty() && b.empty()) return out;
    // With no second operand, AND gives nothing, while OR, XOR and DIFF leave the first row as it
    // is.
    if (b.empty()) {
        if (mode == RGN_AND) return out;
        return a;
    }
    if (a.empty()) {
        if (mode == RGN_OR || mode == RGN_XOR) return b;
        return out;
    }
    // Sweep over the span edges of both rows.
    std::size_t ia = 0, ib = 0;
    // inA and inB tell whether the sweep is inside a span of each row. They also choose the next
    // edge: the right edge of the current span when inside, otherwise its left edge.
    bool inA = false, inB = false;
    LONG start = 0;
    bool inside = false;
    auto edgeA = [&](std::size_t i) { return inA ? a[i].right : a[i].left; };
    auto edgeB = [&](std::size_t i) { return inB ? b[i].right : b[i].left; };
    while (ia < a.size() || ib < b.size()) {
        LONG x;
        bool takeA;
        if (ia >= a.size()) takeA = false;
        else if (ib >= b.size()) takeA = true;
        else takeA = edgeA(ia) <= edgeB(ib);
        LONG xa = ia < a.size() ? edgeA(ia) : 0, xb = ib < b.size() ? edgeB(ib) : 0;
        x = takeA ? xa : xb;
        // Apply every edge at this x before deciding.
        while (ia < a.size() && edgeA(ia) == x) {
            if (inA) ++ia;
            inA = !inA;
        }
        while (ib < b.size() && edgeB(ib) == x) {
            if (inB) ++ib;
            inB = !inB;
        }
        // Deciding after the edges at x are applied joins touching spans: for [0,5) OR [5,10), a
        // ends and b begins at 5, so the result stays inside and becomes [0,10). For [0,10) XOR
        // [5,15), the sweep turns on at 0, off at 5, on at 10 and off at 15, giving [0,5) and
        // [10,15).
        bool now = Apply(mode, inA, inB);
        if (now && !inside) start = x;
        else if (!now && inside && x > start) {
            if (!out.empty() && out.back().right == start) out.back().right = x;
            else out.push_back(Span {start, x});
        }
        inside = now;
    }
    return out;
}

// Rows of a region given as a function of the row; consecutive equal rows
// become one band.
template <class RowSpans>
BandRegion FromRows(LONG top, LONG bottom, RowSpans rowSpans)
{
    BandRegion r;
    for (LONG y = top; y < bottom; ++y) r.AppendBand(y, y + 1, rowSpans(y));
    return r;
}

} // namespace

BandRegion BandRegion::Combine(const BandRegion& a, const BandRegion& b, int mode)
{
    if (mode == RGN_COPY) return a;
    // Between two neighbouring boundaries each operand has one fixed span list. Rows [0,10) and
    // [5,15) give the strips [0,5), [5,10) and [10,15).
    std::vector<LONG> ys;
    ys.reserve((a.bands_.size() + b.bands_.size()) * 2);
    for (const Band& x : a.bands_) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    for (const Band& x : b.bands_) {
        ys.push_back(x.top);
        ys.push_back(x.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    BandRegion out;
    // Stands in for an operand with no band in the strip, and is static so that the references
    // below can bind to it.
    static const std::vector<Span> none;
    std::size_t ia = 0, ib = 0;
    // Written as i + 1 < size so that two empty operands, which give no boundaries, do not wrap
    // the unsigned count.
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        LONG y0 = ys[i], y1 = ys[i + 1];
        while (ia < a.bands_.size() && a.bands_[ia].bottom <= y0) ++ia;
        while (ib < b.bands_.size() && b.bands_[ib].bottom <= y0) ++ib;
        const std::vector<Span>& sa = ia < a.bands_.size() && a.bands_[ia].top <= y0 ? a.bands_[ia].spans : none;
        const std::vector<Span>& sb = ib < b.bands_.size() && b.bands_[ib].top <= y0 ? b.bands_[ib].spans : none;
        out.AppendBand(y0, y1, CombineSpans(sa, sb, mode));
    }
    return out;
}

BandRegion BandRegion::Ellipse(LONG left, LONG top, LONG right, LONG bottom)
{
    RECT n = NormalizedRect(left, top, right, bottom);
    if (RectEmpty(n)) return BandRegion();
    double cx = (n.left + n.right) / 2.0, cy = (n.top + n.bottom) / 2.0;
    double rx = (n.right - n.left) / 2.0, ry = (n.bottom - n.top) / 2.0;
    return FromRows(n.top, n.bottom, [&](LONG y) {
        // Tests the row's centre. For a 4 by 4 ellipse at the origin, row 0 gives dy = -0.75 and w
        // = 1.32, so the span is [1,3); row 1 gives w = 1.94 and the full [0,4).
        double dy = (y + 0.5 - cy) / ry;
        double w = rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        LONG l = static_cast<LONG>(std::lround(cx - w)), r = static_cast<LONG>(std::lround(cx + w));
        if (r <= l) return std::vector<Span> {};
        return std::vector<Span> {Span {l, r}};
    });
}

BandRegion BandRegion::RoundRect(LONG left, LONG top, LONG right, LONG bottom, LONG ew, LONG eh)
{
    RECT n = NormalizedRect(left, top, right, bottom);
    if (RectEmpty(n)) return BandRegion();
    // The corner ellipse is never larger than the rectangle; halving its size gives the radii.
    double rx = std::min<double>(std::abs(ew), n.right - n.left) / 2.0;
    double ry = std::min<double>(std::abs(eh), n.bottom - n.top) / 2.0;
    // Corners with a radius under one pixel are dropped and the plain rectangle is returned.
    if (rx < 1 || ry < 1) return BandRegion(n);
    return FromRows(n.top, n.bottom, [&](LONG y) {
        double yc = y + 0.5;
        double inset = 0;
        double dy = 0;
        if (yc < n.top + ry) dy = (n.top + ry - yc) / ry;
        else if (yc > n.bottom - ry) dy = (yc - (n.bottom - ry)) / ry;
        // Only rows within ry of the top or bottom are inset. In a 20 by 20 rectangle with corners
        // of 10 by 10, row 0 has dy = 0.9 and an inset of 2.82, rounded to 3, so it covers [3,17).
        if (dy > 0) inset = rx - rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
        LONG l = n.left + static_cast<LONG>(std::lround(inset));
        LONG r = n.right - static_cast<LONG>(std::lround(inset));
        if (r <= l) return std::vector<Span> {};
        return std::vector<Span> {Span {l, r}};
    });
}

BandRegion BandRegion::Polygon(const POINT* pts, const int* counts, int polys, int fillMode)
{
    struct Edge {
        double x0, y0, x1, y1;
        int dir;
    };
    std::vector<Edge> edges;
    LONG top = 0, bottom = 0;
    bool any = false;
    const POINT* p = pts;
    for (int k = 0; k < polys; ++k) {
        int n = counts[k];
        for (int i = 0; i < n; ++i) {
            // The modulo joins the last point back to the first, so figures are closed even when
            // the caller does not repeat the first point.
            POINT a = p[i], b = p[(i + 1) % n];
            if (!any) {
                top = bottom = a.y;
                any = true;
            }
            top = std::min({top, a.y, b.y});
            bottom = std::max({bottom, a.y, b.y});
            // A horizontal edge never crosses a row centre and would divide by zero in the
            // interpolation. It has already counted towards top and bottom.
            if (a.y == b.y) continue;
            // Edges are stored with the smaller y first; dir keeps the original direction, which
            // winding fill needs.
            if (a.y < b.y) edges.push_back(Edge {double(a.x), double(a.y), double(b.x), double(b.y), 1});
            else edges.push_back(Edge {double(b.x), double(b.y), double(a.x), double(a.y), -1});
        }
        p += n;
    }
    if (edges.empty()) return BandRegion();
    return FromRows(top, bottom, [&](LONG y) {
        double yc = y + 0.5;
        std::vector<std::pair<double, int>> xs;
        for (const Edge& e : edges) {
            // Points have whole-number y and row centres end in .5, so a row never passes through
            // a corner and each crossing counts once.
            if (yc < e.y0 || yc >= e.y1) continue;
            double x = e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0);
            xs.emplace_back(x, e.dir);
        }
        std::sort(xs.begin(), xs.end());
        std::vector<Span> spans;
        int wind = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            // For two nested squares drawn in the same direction the winding sum runs 1, 2, 1, 0
            // and fills the middle, while the alternate count runs 1, 2, 3, 4 and leaves a hole
            // where it is even.
            bool wasIn = fillMode == WINDING ? wind != 0 : (wind & 1) != 0;
            wind += fillMode == WINDING ? xs[i].second : 1;
            bool isIn = fillMode == WINDING ? wind != 0 : (wind & 1) != 0;
            if (!wasIn && isIn) {
                spans.push_back(Span {static_cast<LONG>(std::lround(xs[i].first)), 0});
            } else if (wasIn && !isIn) {
                spans.back().right = static_cast<LONG>(std::lround(xs[i].first));
                // Both ends may round to the same column, and a span without width must not be
                // stored.
                if (spans.back().right <= spans.back().left) spans.pop_back();
            }
        }
        // Normalise touching or overlapping spans.
        std::vector<Span> merged;
        for (const Span& s : spans) {
            // Rounding can make separate spans meet, while a band needs spans that do not touch.
            if (!merged.empty() && s.left <= merged.back().right)
                merged.back().right = std::max(merged.back().right, s.right);
            else merged.push_back(s);
        }
        return merged;
    });
}

} // namespace vesk::gdi
