// The rectangle tracker with a limit and axis locks, as the dock bars'
// splitters use it.
#include "controlpack/COXRectTracker.h"

#include <gtest/gtest.h>

namespace {

// Calls the tracker's AdjustRect directly, with no mouse drag, and compares the adjusted
// rectangle. The hit code selects the rule: hitMiddle moves the rectangle and keeps its size,
// while hitBottomRight cuts it to the limit. The start and limit rectangles must be set before the
// call, since the tests run no tracking that would fill them in.
TEST(COXRectTracker, AMovedRectangleStaysWithinItsLimitAndKeepsItsSize)
{
    struct Case {
        const char* name;
        UINT style;
        CRect limit;
        CRect proposed;
        CRect expected;
    };
    const CRect start(100, 50, 108, 250); // an 8-pixel band
    // The limit holds the top left corner, not the whole band: a left edge of 900 stops at 300, so
    // the right edge lies outside at 308. An all-zero limit means none.
    const Case cases[] = {
        {"no limit, no lock: as proposed", 0, CRect(0, 0, 0, 0), CRect(140, 70, 148, 270), CRect(140, 70, 148, 270)},
        {"far right: the left edge stops on the limit's right", 0, CRect(0, 0, 300, 400), CRect(900, 50, 908, 250),
         CRect(300, 50, 308, 250)},
        {"far down: the top stops 10 above the limit's bottom", 0, CRect(0, 0, 300, 400), CRect(100, 900, 108, 1100),
         CRect(100, 390, 108, 590)},
        {"far left and up: the limit's corner", 0, CRect(20, 30, 300, 400), CRect(-50, -60, -42, 140),
         CRect(20, 30, 28, 230)},
        {"horizontal only: a vertical move is undone", COXRectTracker::horizontalOnly, CRect(0, 0, 0, 0),
         CRect(130, 90, 138, 290), CRect(130, 50, 138, 250)},
        {"vertical only: a horizontal move is undone", COXRectTracker::verticalOnly, CRect(0, 0, 0, 0),
         CRect(130, 90, 138, 290), CRect(100, 90, 108, 290)},
        {"an empty range: its lower end wins", 0, CRect(200, 0, 150, 400), CRect(900, 50, 908, 250),
         CRect(200, 50, 208, 250)},
    };
    for (const Case& c : cases) {
        COXRectTracker tracker(&start, c.style);
        // An axis lock takes the other axis back from here: with horizontalOnly a proposed top of
        // 90 returns to 50.
        tracker.m_rectStart = start;
        tracker.m_rectLimit = c.limit;
        CRect r = c.proposed;
        tracker.AdjustRect(CRectTracker::hitMiddle, &r);
        EXPECT_EQ(r, c.expected) << c.name;
    }
}

TEST(COXRectTracker, ASizedRectangleIsCutToTheLimit)
{
    COXRectTracker tracker;
    tracker.m_rectStart = CRect(10, 10, 50, 50);
    tracker.m_rectLimit = CRect(0, 0, 100, 100);
    CRect r(60, 60, 160, 130);
    tracker.AdjustRect(CRectTracker::hitBottomRight, &r);
    EXPECT_EQ(r, CRect(60, 60, 100, 100));
    CRect outside(200, 200, 260, 260);
    tracker.AdjustRect(CRectTracker::hitBottomRight, &outside);
    EXPECT_TRUE(outside.IsRectEmpty()) << "a rectangle outside the limit becomes empty";
}

} // namespace
