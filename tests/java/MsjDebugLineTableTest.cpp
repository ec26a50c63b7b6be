// A method's line table: the line of a stop's offset (a mid-line offset
// reports its own line), where an editor breakpoint goes (only in the method
// whose lines hold it), and the range a line step covers.
#include "java/MsjDebugLineTable.h"

#include <gtest/gtest.h>

namespace {

// A method on lines 10 to 14 whose loop condition (line 11) is compiled
// after the loop body, as javac does: offsets in code order.
const MsjDebugLineTable kLoop({{0, 10}, {3, 11}, {6, 12}, {12, 13}, {20, 11}, {26, 14}});

TEST(MsjDebugLineTableTest, AnOffsetMapsToTheLineThatHoldsIt)
{
    const struct {
        std::uint32_t offset;
        int line;
    } cases[] = {
        {0, 10}, {3, 11}, {4, 11}, {11, 12}, {12, 13}, {19, 13}, {20, 11}, {25, 11}, {26, 14}, {400, 14},
    };
    for (const auto& c : cases) EXPECT_EQ(kLoop.LineOfOffset(c.offset), c.line) << c.offset;
    // Nothing at or below the offset, or no table at all: line 1.
    EXPECT_EQ(MsjDebugLineTable({{5, 30}}).LineOfOffset(2), 1);
    EXPECT_EQ(MsjDebugLineTable({}).LineOfOffset(0), 1);
    // A one-entry table is read whole.
    EXPECT_EQ(MsjDebugLineTable({{0, 7}}).LineOfOffset(9), 7);
}

TEST(MsjDebugLineTableTest, ABreakpointGoesOnlyIntoTheMethodThatSpansItsLine)
{
    const struct {
        int line;
        int offset; // -1: not placed in this method
    } cases[] = {
        {10, 0}, {11, 3}, {13, 12}, {14, 26},
        // Before the method's first line or after its last: another method's.
        {9, -1}, {15, -1}, {1, -1},
        // A breakpoint whose place is unknown is placed nowhere.
        {0, -1}, {-1, -1},
    };
    for (const auto& c : cases) {
        const auto placed = kLoop.BreakpointOffset(c.line);
        EXPECT_EQ(placed ? int(*placed) : -1, c.offset) << c.line;
    }
    // A line without code inside the method goes to the next line that has some.
    const MsjDebugLineTable gap({{0, 20}, {4, 23}, {9, 24}});
    EXPECT_EQ(gap.BreakpointOffset(21).value_or(999), 4);
    EXPECT_FALSE(MsjDebugLineTable({}).BreakpointOffset(3));
}

TEST(MsjDebugLineTableTest, AStepCoversTheCodeUpToTheNextEntry)
{
    const MsjDebugLineTable table({{0, 1}, {5, 2}, {9, 3}});
    const struct {
        std::uint32_t from;
        std::uint32_t to;
    } cases[] = {{0, 4}, {5, 8}, {6, 8}, {9, 9}};
    for (const auto& c : cases) {
        const auto range = table.StepRange(c.from);
        ASSERT_TRUE(range) << c.from;
        EXPECT_EQ(range->from, c.from);
        EXPECT_EQ(range->to, c.to) << c.from;
    }
    EXPECT_FALSE(table.StepRange(10));
    EXPECT_FALSE(MsjDebugLineTable({}).StepRange(0));
}

} // namespace
