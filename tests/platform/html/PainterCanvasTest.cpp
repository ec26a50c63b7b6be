#include "platform/html/PainterCanvas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using vesk::html::PainterCanvas;

std::string PathOf(POINT from, POINT to, bool dotted = false)
{
    PainterCanvas canvas;
    canvas.DrawLine(from, to, RGB(255, 153, 153), dotted);
    const std::string svg = canvas.Svg(10, 10);
    const size_t at = svg.find("d='");
    return at == std::string::npos ? "" : svg.substr(at + 3, svg.find('\'', at + 3) - at - 3);
}

// A line lights the pixels from its start to the one before its end, as a
// pen does: along a row or a column the path runs through their middles
// with its dots starting on a whole pixel, backwards too.
TEST(PainterCanvasTest, LinesCoverTheirPixelsUpToTheEndsNeighbour)
{
    struct Case {
        POINT from, to;
        const char* path;
    };
    const Case cases[] = {
        {{3, 0}, {3, 8}, "M3.5 0L3.5 8"},
        {{0, 4}, {6, 4}, "M0 4.5L6 4.5"},
        {{3, 8}, {3, 2}, "M3.5 9L3.5 3"},
        {{6, 4}, {0, 4}, "M7 4.5L1 4.5"},
        {{0, 0}, {3, 4}, "M0.5 0.5L2.9 3.7"},
    };
    for (const Case& c : cases) EXPECT_EQ(PathOf(c.from, c.to), c.path) << c.path;
}

TEST(PainterCanvasTest, ThePictureHasItsSizeOnePathPerColourAndKindAndNoEmptyLines)
{
    PainterCanvas canvas;
    canvas.DrawLine({1, 1}, {1, 1}, RGB(1, 2, 3), false);
    EXPECT_TRUE(canvas.Lines().empty());
    canvas.DrawLine({0, 0}, {0, 5}, RGB(255, 153, 153), true);
    canvas.DrawLine({2, 0}, {2, 5}, RGB(255, 153, 153), true);
    canvas.DrawLine({0, 1}, {5, 1}, RGB(0, 255, 255), false);
    const std::string svg = canvas.Svg(40, 30);
    EXPECT_NE(svg.find("width='40' height='30'"), std::string::npos) << svg;
    EXPECT_NE(svg.find("d='M0.5 0L0.5 5M2.5 0L2.5 5' fill='none' stroke-width='1' stroke='rgb(255,153,153)' "
                       "stroke-dasharray='1 1'"),
              std::string::npos)
        << svg;
    EXPECT_NE(svg.find("stroke='rgb(0,255,255)'/>"), std::string::npos) << svg;
    EXPECT_EQ(PainterCanvas().Svg(1, 1).find("<path"), std::string::npos);
}

} // namespace
