#include "browser/designer/CXHtmlGrid.h"

#include "platform/html/PainterCanvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Line = vesk::html::PainterCanvas::Line;

std::vector<Line> Drawn(CXHtmlGrid& grid, RECT bounds)
{
    vesk::html::PainterCanvas canvas;
    grid.Draw(bounds, canvas);
    return canvas.Lines();
}

// Lines every grid size from the bounds' left and top, up to and with the
// right and bottom edges, dotted in the grid's colour, below the content.
TEST(CXHtmlGridTest, LinesRunEveryGridSizeFromTheBoundsLeftAndTop)
{
    CXHtmlGrid grid;
    ASSERT_EQ(grid.SetGridSize(36), S_OK);
    const std::vector<Line> lines = Drawn(grid, {0, 0, 100, 50});
    ASSERT_EQ(lines.size(), 5u);
    const LONG xs[] = {0, 36, 72};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[i].from.x, xs[i]);
        EXPECT_EQ(lines[i].to.x, xs[i]);
        EXPECT_EQ(lines[i].from.y, 0);
        EXPECT_EQ(lines[i].to.y, 50);
    }
    EXPECT_EQ(lines[3].from.y, 0);
    EXPECT_EQ(lines[4].from.y, 36);
    EXPECT_EQ(lines[4].to.x, 100);
    for (const Line& l : lines) {
        EXPECT_TRUE(l.dotted);
        EXPECT_EQ(l.colour, RGB(0xFF, 0x99, 0x99));
    }
    EXPECT_EQ(grid.ZOrder(), vesk::html::ElementBehavior::kBelowContent);
    // Bounds that do not start at 0, and a size that meets the right edge.
    ASSERT_EQ(grid.SetGridSize(10), S_OK);
    const std::vector<Line> offset = Drawn(grid, {5, 7, 25, 12});
    ASSERT_EQ(offset.size(), 4u);
    EXPECT_EQ(offset[2].from.x, 25);
    EXPECT_EQ(offset[3].from.y, 7);
}

// Each new size and Refresh ask for the picture again, from Init until
// Detach (which asks once more, to take the picture away); a size of 0 or
// less is refused, keeps the old one and asks nothing.
TEST(CXHtmlGridTest, SizesAndRefreshRedrawWhileOnAnElementAndBadSizesAreRefused)
{
    CXHtmlGrid grid;
    int asked = 0;
    EXPECT_TRUE(Drawn(grid, {0, 0, 100, 100}).empty()) << "no size, no lines";
    EXPECT_EQ(grid.Refresh(), S_OK);
    grid.Init([&] { ++asked; });
    EXPECT_EQ(grid.SetGridSize(20), S_OK);
    EXPECT_EQ(grid.Refresh(), S_OK);
    EXPECT_EQ(asked, 2);
    for (int bad : {0, -4}) {
        EXPECT_EQ(grid.SetGridSize(bad), E_INVALIDARG);
        EXPECT_EQ(grid.GetGridSize(), 20);
    }
    EXPECT_EQ(asked, 2);
    grid.Detach();
    EXPECT_EQ(asked, 3);
    grid.Refresh();
    EXPECT_EQ(grid.SetGridSize(30), S_OK);
    EXPECT_EQ(asked, 3);
}

} // namespace
