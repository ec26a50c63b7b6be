/*
 * Checks how a moved or resized rectangle is fitted to the grid. Rows of cases go through a helper
 * that snaps a copy with a fresh object and returns it for comparison edge by edge. Handle 0 moves
 * the whole rectangle; 1 to 8 pull one edge or a corner.
 */
#include "browser/designer/CXHtmlSnapToGrid.h"

#include <gtest/gtest.h>

namespace {

// S_OK is expected even with snapping off or an unknown handle, so only the returned rectangle
// shows whether anything moved.
RECT Snapped(RECT r, int handle, bool enabled = true, int grid = 36)
{
    CXHtmlSnapToGrid snap;
    EXPECT_EQ(snap.SetGridSize(grid), S_OK);
    snap.SetEnabled(enabled);
    EXPECT_EQ(snap.SnapRect(r, handle), S_OK);
    return r;
}

void ExpectRect(const RECT& r, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(r.left, left);
    EXPECT_EQ(r.top, top);
    EXPECT_EQ(r.right, right);
    EXPECT_EQ(r.bottom, bottom);
}

TEST(CXHtmlSnapToGridTest, EdgesSnapToTheNearestLine)
{
    struct Case {
        int handle;
        RECT in;
        RECT out;
    };
    const Case cases[] = {
        // Left edges two before the line, right edges one after it.
        {2, {50, 10, 200, 300}, {34, 10, 200, 300}},
        {2, {53, 10, 200, 300}, {34, 10, 200, 300}},
        {2, {54, 10, 200, 300}, {70, 10, 200, 300}},
        {2, {-30, 10, 200, 300}, {-2, 10, 200, 300}},
        {4, {0, 0, 89, 50}, {0, 0, 73, 50}},
        {4, {0, 0, 90, 50}, {0, 0, 109, 50}},
        {1, {0, 50, 10, 90}, {0, 34, 10, 90}},
        {3, {0, 0, 10, 90}, {0, 0, 10, 109}},
        {5, {50, 54, 200, 300}, {34, 70, 200, 300}},
        {6, {50, 54, 89, 300}, {50, 70, 73, 300}},
        {7, {50, 54, 89, 90}, {34, 54, 89, 109}},
        {8, {50, 54, 89, 90}, {50, 54, 73, 109}},
        // A handle the rule does not know leaves the rectangle alone.
        {9, {50, 54, 89, 90}, {50, 54, 89, 90}},
        {-1, {50, 54, 89, 90}, {50, 54, 89, 90}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        const RECT r = Snapped(c.in, c.handle);
        ExpectRect(r, c.out.left, c.out.top, c.out.right, c.out.bottom);
    }
}

TEST(CXHtmlSnapToGridTest, AMovedElementKeepsItsSize)
{
    // Only left and top snap; the right edge follows from the width, 34 + 100 = 134.
    ExpectRect(Snapped({20, 20, 120, 70}, 0), 34, 34, 134, 84);
    ExpectRect(Snapped({17, 100, 117, 150}, 0), -2, 106, 98, 156);
    // Snapping off: the dropped place stays.
    ExpectRect(Snapped({20, 21, 120, 70}, 0, false), 20, 21, 120, 70);
}

TEST(CXHtmlSnapToGridTest, ASizeOfZeroOrLessIsRefusedAndTheOldOneKept)
{
    CXHtmlSnapToGrid snap;
    EXPECT_EQ(snap.GetGridSize(), 40);
    EXPECT_EQ(snap.SetGridSize(0), E_INVALIDARG);
    EXPECT_EQ(snap.SetGridSize(-36), E_INVALIDARG);
    EXPECT_EQ(snap.GetGridSize(), 40);
    snap.SetEnabled(true);
    // With the kept size of 40, 50 snaps to 40 - 2 = 38; 36 would give 34.
    RECT r{50, 0, 60, 10};
    EXPECT_EQ(snap.SnapRect(r, 2), S_OK);
    EXPECT_EQ(r.left, 38);
}

} // namespace
