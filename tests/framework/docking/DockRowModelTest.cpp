// The row arithmetic of the sizeable dock bars on plain numbers.
#include "framework/docking/DockRowModel.h"

#include <gtest/gtest.h>

using namespace dockrow;

namespace {

// The two flags set the kind of bar. Panel and SizeTool both count as sizeable, but SizeTool also
// sets the second flag, and the row information then reserves no splitter beside it.
Bar Panel(int length, int thickness = 100) { return Bar{length, thickness, true, false, 0, 0}; }
Bar Tool(int length, int thickness = 26) { return Bar{length, thickness, false, false, 0, 0}; }
Bar SizeTool(int length, int thickness = 26) { return Bar{length, thickness, true, true, 0, 0}; }

std::vector<int> Lengths(const std::vector<Bar>& row)
{
    std::vector<int> out;
    for (const Bar& b : row) out.push_back(b.length);
    return out;
}

} // namespace

TEST(DockRowModel, RowInfoCountsSplittersOnlyBetweenNeighbouringPanels)
{
    struct Case {
        const char* name;
        std::vector<Bar> row;
        int sizeable, other, maxThick, maxOther;
    };
    // Two panels side by side cost 8 for the splitter between them, so three panels of 100 give
    // 300 sizeable and 2 * 8 = 16 other. A toolbar between two panels removes the splitter, which
    // leaves only its own 50 as other length.
    const Case cases[] = {
        {"two panels", {Panel(300, 120), Panel(200, 80)}, 500, 8, 120, 0},
        {"panel tool panel", {Panel(300), Tool(50), Panel(200)}, 500, 50, 100, 26},
        {"three panels", {Panel(100), Panel(100), Panel(100)}, 300, 16, 100, 0},
        {"sizeable toolbars", {SizeTool(100), SizeTool(60)}, 160, 0, 26, 0},
        {"negative lengths count 0", {Panel(-40, -3), Tool(-10, -2)}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const RowInfo info = ComputeRowInfo(c.row);
        EXPECT_EQ(info.sizeableLength, c.sizeable) << c.name;
        EXPECT_EQ(info.otherLength, c.other) << c.name;
        EXPECT_EQ(info.maxThickness, c.maxThick) << c.name;
        EXPECT_EQ(info.maxOtherThickness, c.maxOther) << c.name;
        EXPECT_EQ(info.total, c.sizeable + c.other) << c.name;
    }
}

TEST(DockRowModel, DistributeRowSharesTheLengthInProportion)
{
    struct Case {
        const char* name;
        std::vector<Bar> row;
        int newLength;
        std::vector<int> expected;
    };
    // The negative case works out as 100 - 300 = -200, shared 50:150 into -50 and -150, and each
    // is then raised by 1. A single panel has no splitter to pay for, so it gets the full 640.
    const Case cases[] = {
        // 800 - 8 (splitter) = 792 shared 3:1.
        {"two panels keep their proportion", {Panel(300), Panel(100)}, 800, {594, 198}},
        // The toolbar and nothing else come off first: 600 - 100 = 500 shared 1:1.
        {"a toolbar's length comes off first", {Panel(200), Tool(100), Panel(200)}, 600, {250, 100, 250}},
        // Both panels have no length: the first takes what is left, the next nothing.
        {"a total of 0 gives the rest", {Panel(0), Panel(0)}, 400, {392, 0}},
        // The row is shorter than its toolbar: the shares go negative and are raised by 1.
        {"a negative share is raised by 1", {Panel(50), Tool(300), Panel(150)}, 100, {-49, 300, -149}},
        {"one panel takes everything", {Panel(10)}, 640, {640}},
    };
    for (const Case& c : cases) {
        // DistributeRow changes the bars in place, so it works on a copy of the constant case.
        std::vector<Bar> row = c.row;
        EXPECT_TRUE(DistributeRow(row, c.newLength)) << c.name;
        EXPECT_EQ(Lengths(row), c.expected) << c.name;
    }
}

TEST(DockRowModel, DistributeRowGivesEveryPanelTheRowThicknessAndLeavesToolbarRowsAlone)
{
    // The panels ask for 90 and 140, and both end up with the larger.
    std::vector<Bar> row{Panel(100, 90), Tool(40, 26), Panel(100, 140)};
    ASSERT_TRUE(DistributeRow(row, 440));
    EXPECT_EQ(row[0].thickness, 140);
    EXPECT_EQ(row[1].thickness, 26) << "a toolbar keeps its own thickness";
    EXPECT_EQ(row[2].thickness, 140);

    // A row without a sizeable bar has nothing to share out: the call reports false and the
    // lengths stay as they were, although 300 was asked for.
    std::vector<Bar> tools{Tool(40), Tool(60)};
    EXPECT_FALSE(DistributeRow(tools, 300));
    EXPECT_EQ(Lengths(tools), (std::vector<int>{40, 60}));
}

// A panel dropped into a row keeps what it asks for up to an equal share:
// the panels already there never go down to nothing.
TEST(DockRowModel, ADroppedPanelTakesNoMoreThanAnEqualShareOfItsRow)
{
    struct Case {
        const char* name;
        std::vector<Bar> others;
        int wanted, kept;
    };
    // The cap is the others' total, splitters included, divided by their sizeable bars plus the
    // new one. Two panels of 600 and 592 with their splitter make 1200, so a third may keep 1200 /
    // 3 = 400. Toolbars add to the total but not to the divisor: (700 + 200) / 2 = 450. With no
    // sizeable bar in the row there is no cap, so the wanted 900 stays even beside a toolbar of
    // 200.
    const Case cases[] = {
        {"as long as the row", {Panel(1600)}, 1600, 800},
        {"longer than the row", {Panel(1000)}, 5000, 500},
        {"a short one keeps its length", {Panel(1600)}, 300, 300},
        {"two panels there", {Panel(600), Panel(592)}, 1200, 400},
        {"a toolbar counts to the row", {Panel(700), Tool(200)}, 900, 450},
        {"only toolbars there", {Tool(200)}, 900, 900},
        {"an empty row", {}, 700, 700},
    };
    for (const Case& c : cases) {
        const int kept = DroppedBarLength(ComputeRowInfo(c.others), c.wanted);
        EXPECT_EQ(kept, c.kept) << c.name;
        // What the others then share is at least the new panel's length.
        if (ComputeRowInfo(c.others).sizeableCount > 0 && c.wanted > c.kept)
            EXPECT_GE(ComputeRowInfo(c.others).total - kept, kept) << c.name;
    }
}

// The old lengths of the panels play no part. 662 / 3 is 220 with 2 left over, and the last panel
// takes those 2 so that the row fills 700 exactly.
TEST(DockRowModel, EqualizeGivesTheLastPanelTheRemainder)
{
    std::vector<Bar> row{Panel(10), Panel(500), Tool(30), Panel(90)};
    EqualizeRow(row, 700);
    // 700 - 30 (toolbar) - 8 (the splitter between the first two) = 662.
    EXPECT_EQ(Lengths(row), (std::vector<int>{220, 220, 30, 222}));
}

TEST(DockRowModel, SignatureChangesWithTheVisibleCompositionOnly)
{
    // The first field of an entry marks the end of a row; such entries carry no bar.
    auto bar = [](bool visible, bool splits) { return Entry{false, visible, splits}; };
    const Entry end{true, false, false};
    const std::vector<Entry> twoRows{end, bar(true, true), bar(true, true), end, bar(true, false), end};
    const std::vector<Entry> oneHidden{end, bar(true, true), bar(false, true), end, bar(true, false), end};
    const std::vector<Entry> joined{end, bar(true, true), bar(true, true), bar(true, false), end};
    // This has as many visible bars and row ends as twoRows, and only the middle end stands
    // elsewhere. The low byte is therefore 3 for both, and the difference must show in the higher
    // bits.
    const std::vector<Entry> moved{end, bar(true, true), end, bar(true, true), bar(true, false), end};
    const int base = RowSignature(twoRows);
    EXPECT_EQ(base & 0xFF, 3) << "the low byte counts the visible bars";
    EXPECT_EQ(RowSignature(twoRows), base) << "the same rows give the same number";
    EXPECT_NE(RowSignature(oneHidden), base) << "a bar hidden";
    EXPECT_NE(RowSignature(joined), base) << "two rows joined";
    EXPECT_NE(RowSignature(moved), base) << "a panel moved to a row of its own";
}

TEST(DockRowModel, ExpandLeavesTheOthersSeventeenPixels)
{
    // Panel 1 gains what the others give up, 300 + 183 + 83 = 566, so the row keeps its sum of
    // 650.
    const std::vector<Bar> row{Panel(200), Panel(300), Tool(50), Panel(100)};
    // The others give up 183 and 83; the toolbar keeps its length.
    EXPECT_EQ(ExpandLengths(row, 1), (std::vector<int>{17, 566, 50, 17}));
}

TEST(DockRowModel, BarSplitterDragMovesLengthBetweenNeighbours)
{
    struct Case {
        const char* name;
        std::vector<Bar> row;
        int split, d, freeAfter;
        std::vector<int> expected;
        int applied;
    };
    // split is the index of the first bar after the splitter, and a negative d moves the splitter
    // left. Only the bar next to the splitter grows, while the shrinking side gives from the
    // nearest bar outward: for -150 the bar of 100 goes to 0 and the next gives 50. To the right,
    // free room extends the limit, so 500 is cut to 100 + 60 = 160.
    const Case cases[] = {
        {"40 to the left", {Panel(300), Panel(200)}, 1, -40, 0, {260, 240}, -40},
        {"40 to the right", {Panel(300), Panel(200)}, 1, 40, 0, {340, 160}, 40},
        // The bars before hold 300 + 100: a drag of 600 takes both to 0 and stops.
        {"past the left bars' total", {Panel(300), Panel(100), Panel(200)}, 2, -600, 0, {0, 0, 600}, -400},
        {"the nearest gives first", {Panel(300), Panel(100), Panel(200)}, 2, -150, 0, {250, 0, 350}, -150},
        {"free room after the row counts as given", {Panel(300), Panel(100)}, 1, 150, 60, {450, 0}, 150},
        {"not beyond the bars and the free room", {Panel(300), Panel(100)}, 1, 500, 60, {460, 0}, 160},
        {"a drag ending where it began", {Panel(300), Panel(200)}, 1, 0, 0, {300, 200}, 0},
    };
    for (const Case& c : cases) {
        std::vector<Bar> row = c.row;
        // The result is the signed distance really moved, which is smaller than the drag when the
        // bars run out.
        EXPECT_EQ(DragBarSplitter(row, c.split, c.d, c.freeAfter), c.applied) << c.name;
        EXPECT_EQ(Lengths(row), c.expected) << c.name;
    }
}

TEST(DockRowModel, SplitterReachNeedsTwoSizeableBars)
{
    // The toolbar of 40 adds nothing to the reach before the splitter. The reach after it is the
    // panel's 100 plus the free 25.
    const SplitterReach two = BarSplitterReach({Panel(300), Tool(40), Panel(100)}, 2, 25);
    EXPECT_EQ(two.before, 300);
    EXPECT_EQ(two.after, 125);
    // Without a sizeable bar on one side nothing can be traded, so both reaches are 0 in spite of
    // the panel and the free room after the splitter.
    const SplitterReach one = BarSplitterReach({Tool(40), Panel(100)}, 1, 25);
    EXPECT_EQ(one.before, 0);
    EXPECT_EQ(one.after, 0);
    // Each side is capped at 16000 on its own.
    const SplitterReach huge = BarSplitterReach({Panel(20000), Panel(30000)}, 1, 0);
    EXPECT_EQ(huge.before, 16000);
    EXPECT_EQ(huge.after, 16000);
}

TEST(DockRowModel, RowSplitterNeverMakesARowThinnerThanItsToolbars)
{
    const RowInfo info = ComputeRowInfo({Panel(300, 150), Tool(60, 26)});
    struct Case {
        int d;
        bool grow;
        int expected;
    };
    // The row starts at 150, and grow false turns the drag round, so 40 then gives 110. Large
    // drags stop at 26, the thickness of the toolbar.
    const Case cases[] = {{40, true, 190}, {-40, true, 110}, {-500, true, 26}, {40, false, 110}, {500, false, 26}};
    for (const Case& c : cases) EXPECT_EQ(RowThicknessAfterDrag(info, c.d, c.grow), c.expected) << c.d << c.grow;
}

TEST(DockRowModel, FloatingWindowsArePackedIntoBands)
{
    // A 400 by 300 area: the largest first at the corner, the next beside
    // it, a third that fits under the first, one that fits nowhere.
    std::vector<Band> bands{{300, 0}};
    // Starting at -1 shows that the zeros below were really written by the call.
    int x = -1, y = -1;
    ASSERT_TRUE(PlaceInBands(bands, 200, 150, 400, x, y));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // This window would also fit to the right of the first, as 200 + 150 is within 400, but the
    // place with the smaller x is taken.
    ASSERT_TRUE(PlaceInBands(bands, 150, 100, 400, x, y));
    EXPECT_EQ(x, 0) << "the free band under the first window";
    EXPECT_EQ(y, 150);
    // The window covers y 150 to 300, which is the height of the second window plus the free 50
    // below it. Its x must clear the wider of the two, hence 150.
    ASSERT_TRUE(PlaceInBands(bands, 100, 150, 400, x, y));
    EXPECT_EQ(x, 150) << "beside the second window, which is narrower than the first";
    EXPECT_EQ(y, 150);
    EXPECT_FALSE(PlaceInBands(bands, 100, 400, 400, x, y)) << "higher than the area";
    // Summed after the failed call too, so a refused window must also leave the heights adding up
    // to 300.
    int total = 0;
    for (const Band& b : bands) total += b.height;
    EXPECT_EQ(total, 300) << "the bands still cover the area exactly";
}
