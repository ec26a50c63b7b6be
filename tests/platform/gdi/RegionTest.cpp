/*
 * Checks the GDI region calls by what they give back: the kind code, the bounding box and the
 * exact rectangles read through GetRegionData. A small owning wrapper converts to HRGN, so regions
 * go straight into the API and are deleted when the scope ends. One helper unpacks a region into
 * its rectangles and another compares two rectangles by field, and the combine and banding tests
 * use both. The remaining tests cover hit testing, offsets, shaped regions and error returns.
 */
#include "platform/gdi/BandRegion.h"
#include "platform/gdi/region.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Rgn {
    // Owned by this object and deleted once. A copied Rgn would hold the same handle and delete it
    // again, so hand regions on as HRGN.
    HRGN h;
    // Explicit, so a raw HRGN never turns silently into a temporary owner that deletes it.
    explicit Rgn(HRGN r) : h(r) {}
    Rgn(int l, int t, int r, int b) : h(CreateRectRgn(l, t, r, b)) {}
    ~Rgn() { DeleteObject(h); }
    operator HRGN() const { return h; }
};

// Needs a live region. An empty one still has a header, with a count of zero, and gives an empty
// vector.
std::vector<RECT> RectsOf(HRGN h)
{
    // With a null buffer the call only reports how many bytes it needs, header and rectangles
    // together; the second call fills them in.
    DWORD size = GetRegionData(h, 0, nullptr);
    std::vector<char> buf(size);
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    EXPECT_EQ(size, GetRegionData(h, size, data));
    std::vector<RECT> out(data->rdh.nCount);
    if (!out.empty()) memcpy(out.data(), data->Buffer, out.size() * sizeof(RECT));
    return out;
}

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(Region, CombineTable)
{
    struct Case {
        const char* name;
        RECT a, b;
        int mode;
        int kind;
        RECT box;
        // Covered pixels, which catch what the box can't: "or overlap" has a box of 15 x 15 = 225
        // but covers 100 + 100 - 25 = 175.
        int area;
    };
    // Right and bottom edges are exclusive, so squares meeting at x = 10 share no pixel, yet their
    // union merges into one rectangle.
    const Case cases[] = {
        {"and overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, 25},
        {"and disjoint", {0, 0, 10, 10}, {20, 20, 30, 30}, RGN_AND, NULLREGION, {0, 0, 0, 0}, 0},
        {"and touching", {0, 0, 10, 10}, {10, 0, 20, 10}, RGN_AND, NULLREGION, {0, 0, 0, 0}, 0},
        {"or overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, 175},
        {"or side by side merges", {0, 0, 10, 10}, {10, 0, 20, 10}, RGN_OR, SIMPLEREGION, {0, 0, 20, 10}, 200},
        {"or stacked merges", {0, 0, 10, 10}, {0, 10, 10, 20}, RGN_OR, SIMPLEREGION, {0, 0, 10, 20}, 200},
        {"or contained", {0, 0, 10, 10}, {2, 2, 4, 4}, RGN_OR, SIMPLEREGION, {0, 0, 10, 10}, 100},
        {"xor overlap", {0, 0, 10, 10}, {5, 5, 15, 15}, RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, 150},
        {"xor same", {0, 0, 10, 10}, {0, 0, 10, 10}, RGN_XOR, NULLREGION, {0, 0, 0, 0}, 0},
        {"diff hole", {0, 0, 10, 10}, {2, 2, 8, 8}, RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, 64},
        {"diff strip keeps rect", {0, 0, 10, 10}, {0, 5, 10, 10}, RGN_DIFF, SIMPLEREGION, {0, 0, 10, 5}, 50},
        {"diff all", {0, 0, 10, 10}, {-5, -5, 20, 20}, RGN_DIFF, NULLREGION, {0, 0, 0, 0}, 0},
        {"copy", {1, 2, 3, 4}, {0, 0, 0, 0}, RGN_COPY, SIMPLEREGION, {1, 2, 3, 4}, 4},
        {"empty or rect", {0, 0, 0, 0}, {3, 3, 6, 6}, RGN_OR, SIMPLEREGION, {3, 3, 6, 6}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rgn a(c.a.left, c.a.top, c.a.right, c.a.bottom), b(c.b.left, c.b.top, c.b.right, c.b.bottom);
        // CombineRgn writes into an existing region, so the destination is created first, empty.
        Rgn d(0, 0, 0, 0);
        EXPECT_EQ(c.kind, CombineRgn(d, a, b, c.mode));
        RECT box;
        EXPECT_EQ(c.kind, GetRgnBox(d, &box));
        EXPECT_TRUE(Same(c.box, box)) << box.left << "," << box.top << "," << box.right << "," << box.bottom;
        int area = 0;
        // The sum equals the covered area only if no rectangles overlap; a pixel listed twice
        // would push it above the expected value.
        for (const RECT& r : RectsOf(d)) area += (r.right - r.left) * (r.bottom - r.top);
        EXPECT_EQ(c.area, area);
    }
}

TEST(Region, RectsAreBandedAndDisjoint)
{
    Rgn a(0, 0, 10, 10), b(5, 5, 15, 15), d(0, 0, 0, 0);
    CombineRgn(d, a, b, RGN_XOR);
    std::vector<RECT> rects = RectsOf(d);
    // Bands: rows 0-5 (one span), 5-10 (two spans), 10-15 (one span).
    ASSERT_EQ(4u, rects.size());
    // The order matters too: bands run from top to bottom, and spans within a band from left to
    // right.
    EXPECT_TRUE(Same(RECT {0, 0, 10, 5}, rects[0]));
    EXPECT_TRUE(Same(RECT {0, 5, 5, 10}, rects[1]));
    EXPECT_TRUE(Same(RECT {10, 5, 15, 10}, rects[2]));
    EXPECT_TRUE(Same(RECT {5, 10, 15, 15}, rects[3]));
    // Round trip through ExtCreateRegion.
    DWORD size = GetRegionData(d, 0, nullptr);
    std::vector<char> buf(size);
    GetRegionData(d, size, reinterpret_cast<RGNDATA*>(buf.data()));
    Rgn copy(ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(buf.data())));
    EXPECT_TRUE(EqualRgn(copy, d));
}

TEST(Region, PointsAndRectsHitTest)
{
    Rgn a(0, 0, 10, 10), b(20, 0, 30, 10), d(0, 0, 0, 0);
    CombineRgn(d, a, b, RGN_OR);
    EXPECT_TRUE(PtInRegion(d, 0, 0));
    EXPECT_TRUE(PtInRegion(d, 9, 9));
    EXPECT_FALSE(PtInRegion(d, 10, 5)); // right edge excluded
    EXPECT_FALSE(PtInRegion(d, 15, 5)); // the gap
    EXPECT_TRUE(PtInRegion(d, 20, 0));
    EXPECT_FALSE(PtInRegion(d, 5, 10)); // bottom edge excluded
    // gap lies wholly between the two squares, across touches both, and flipped is across with its
    // corners swapped, so it must be put in order before testing.
    RECT gap {11, 0, 19, 10}, across {5, 5, 25, 6}, flipped {25, 6, 5, 5};
    EXPECT_FALSE(RectInRegion(d, &gap));
    EXPECT_TRUE(RectInRegion(d, &across));
    EXPECT_TRUE(RectInRegion(d, &flipped));
}

TEST(Region, OffsetSetAndNormalise)
{
    Rgn r(10, 10, 0, 0); // swapped corners are normalised
    RECT box;
    EXPECT_EQ(SIMPLEREGION, GetRgnBox(r, &box));
    EXPECT_TRUE(Same(RECT {0, 0, 10, 10}, box));
    EXPECT_EQ(SIMPLEREGION, OffsetRgn(r, 5, -5));
    GetRgnBox(r, &box);
    EXPECT_TRUE(Same(RECT {5, -5, 15, 5}, box));
    // Reuses the same handle; zero width makes the region empty despite its height of 5.
    EXPECT_TRUE(SetRectRgn(r, 0, 0, 0, 5));
    EXPECT_EQ(NULLREGION, GetRgnBox(r, &box));
    EXPECT_TRUE(Same(RECT {0, 0, 0, 0}, box));
    Rgn e1(0, 0, 0, 0), e2(5, 5, 5, 9);
    EXPECT_TRUE(EqualRgn(e1, e2)); // all empty regions are equal
}

TEST(Region, ShapedRegions)
{
    Rgn ell(CreateEllipticRgn(0, 0, 20, 10));
    EXPECT_TRUE(PtInRegion(ell, 10, 5));
    EXPECT_FALSE(PtInRegion(ell, 0, 0));
    EXPECT_FALSE(PtInRegion(ell, 19, 9));
    RECT box;
    EXPECT_EQ(COMPLEXREGION, GetRgnBox(ell, &box));
    EXPECT_TRUE(Same(RECT {0, 0, 20, 10}, box));

    Rgn rr(CreateRoundRectRgn(0, 0, 20, 20, 8, 8));
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    // The 8 x 8 corner ellipse has a radius of 4, so row 10 is on the straight part of the left
    // edge.
    EXPECT_TRUE(PtInRegion(rr, 0, 10));
    EXPECT_TRUE(PtInRegion(rr, 10, 0));

    // A triangle, and a self-overlapping star: ALTERNATE leaves the middle
    // out, WINDING fills it.
    POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    Rgn t(CreatePolygonRgn(tri, 3, ALTERNATE));
    EXPECT_TRUE(PtInRegion(t, 2, 2));
    EXPECT_FALSE(PtInRegion(t, 15, 15));
    // Going right from (50, 50), two edges are crossed, near x = 67 and x = 75, both heading down.
    // That is an even count but a winding of 2, so only WINDING fills it. At (50, 10) a single
    // edge is crossed, so both modes do.
    POINT star[] = {{50, 0}, {80, 90}, {5, 35}, {95, 35}, {20, 90}};
    Rgn alt(CreatePolygonRgn(star, 5, ALTERNATE)), wind(CreatePolygonRgn(star, 5, WINDING));
    EXPECT_FALSE(PtInRegion(alt, 50, 50));
    EXPECT_TRUE(PtInRegion(wind, 50, 50));
    EXPECT_TRUE(PtInRegion(alt, 50, 10));
}

TEST(Region, BadHandlesFailLikeWindows)
{
    Rgn a(0, 0, 10, 10);
    HRGN dead = CreateRectRgn(0, 0, 5, 5);
    ASSERT_TRUE(DeleteObject(dead));
    // Cleared first, so an error code left by an earlier call can't satisfy the check.
    SetLastError(0);
    EXPECT_EQ(ERROR, CombineRgn(a, a, dead, RGN_OR));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    SetLastError(0);
    EXPECT_EQ(ERROR, OffsetRgn(dead, 1, 1));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    RECT box;
    EXPECT_EQ(ERROR, GetRgnBox(reinterpret_cast<HRGN>(0x1234), &box));
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
    EXPECT_FALSE(DeleteObject(dead));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(ERROR, CombineRgn(a, a, a, 99));
    EXPECT_EQ(0u, GetRegionData(dead, 0, nullptr));
    // A region's destination may be one of its sources.
    Rgn b(5, 0, 15, 10);
    // Also shows that the failed calls above left a alone: had it lost its 0-10 span, the box
    // would start at 5.
    EXPECT_EQ(SIMPLEREGION, CombineRgn(a, a, b, RGN_OR));
    GetRgnBox(a, &box);
    EXPECT_TRUE(Same(RECT {0, 0, 15, 10}, box));
}

} // namespace
