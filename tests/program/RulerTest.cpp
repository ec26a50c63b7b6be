// The column ruler of the source editor in the real program: with "Show
// Ruler" on in the settings, an open file shows the ruler strip above its
// text, and the ruler's numbering follows the text when it scrolls sideways.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class RulerTest : public ProgramTest {};

constexpr int kRulerHeight = 18;
const Rgb kLine{128, 128, 128};  // the line under the ruler

// The top of the ruler strip seen in column x: 18 rows of one colour right
// above the two rows of the line under it; -1 when there is none.
int FindRulerTopInColumn(const Image& image, int x, int fromY, int toY)
{
    for (int y = fromY + kRulerHeight; y + 1 < toY; ++y) {
        if (!(image.At(x, y) == kLine) || !(image.At(x, y + 1) == kLine)) continue;
        const Rgb back = image.At(x, y - 1);
        bool uniform = !(back == kLine);
        for (int r = y - kRulerHeight; r < y && uniform; ++r) uniform = image.At(x, r) == back;
        if (uniform) return y - kRulerHeight;
    }
    return -1;
}

// The same, from the first of a few columns from x on that holds no tick:
// where the ticks fall depends on where the frame stands.
int FindRulerTop(const Image& image, int x, int fromY, int toY)
{
    for (int column = x; column < x + 12; ++column) {
        const int top = FindRulerTopInColumn(image, column, fromY, toY);
        if (top >= 0) return top;
    }
    return -1;
}

// The columns of the strip that hold anything but its background: where
// its ticks and numbers stand.
std::vector<int> MarkedColumns(const Image& image, const Rect& strip)
{
    const Rgb back = image.MostCommon(strip);
    std::vector<int> columns;
    for (int x = strip.x; x < strip.x + strip.width; ++x)
        for (int y = strip.y; y < strip.y + strip.height; ++y)
            if (!(image.At(x, y) == back)) {
                columns.push_back(x);
                break;
            }
    return columns;
}

} // namespace

TEST_F(RulerTest, TheRulerStandsAboveTheTextAndFollowsItSideways)
{
    WriteSettings("[Preferences]\nShowRuler=1\n");
    std::string text = "public class Ruled {\n";
    for (int i = 1; i < 40; ++i) text += "    // " + std::string(150, static_cast<char>('a' + i % 26)) + "\n";
    text += "}\n";
    const auto file = Program().AddDocument("Ruled.java", text);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Ruled.java") != std::string::npos; }));
    SettleAfterStart(main);
    const auto before = Program().SettledShot(main, "ruler-before");
    ASSERT_TRUE(before);

    // The strip stands right above the editor's text, under the frame's caption.
    const int top = FindRulerTop(*before, 300, 60, 250);
    ASSERT_GE(top, 0) << "no ruler strip above the text";
    const Rect strip{60, top, 560, kRulerHeight};
    const Rect textBand{60, top + kRulerHeight + 4, 560, 120};
    const std::vector<int> atStart = MarkedColumns(*before, strip);
    // A tick for every character: many marked columns, regularly spaced.
    ASSERT_GT(atStart.size(), 40u);

    // Into the text, then to the end of a long line: the view scrolls sideways.
    ASSERT_TRUE(Click(main, 300, textBand.y + 40));
    ASSERT_TRUE(Key("End"));
    const auto scrolled = Program().SettledShot(main, "ruler-scrolled");
    ASSERT_TRUE(scrolled);
    EXPECT_NE(scrolled->DarkPixels(textBand), before->DarkPixels(textBand)) << "the text did not scroll";
    EXPECT_EQ(FindRulerTop(*scrolled, 300, 60, 250), top);
    EXPECT_NE(MarkedColumns(*scrolled, strip), atStart) << "the ruler did not follow the text";
    KeepShot("ruler-scrolled", "program_ruler_scrolled");

    // Back to the line's start: the ruler shows the first columns again.
    ASSERT_TRUE(Key("Home"));
    const auto back = Program().SettledShot(main, "ruler-back");
    ASSERT_TRUE(back);
    // The pointer still rests where it clicked, so the ruler marks it there:
    // that column aside, the strip is as it was.
    const auto withoutPointerMark = [](std::vector<int> columns) {
        std::erase_if(columns, [](int x) { return x >= 298 && x <= 306; });
        return columns;
    };
    EXPECT_EQ(withoutPointerMark(MarkedColumns(*back, strip)), withoutPointerMark(atStart));

    // The pointer over the text is marked by a one-pixel inverted column of
    // the ruler, two pixels right of it (inside the strip's border), and the
    // mark moves with the pointer.
    const int y = textBand.y + 60;
    ASSERT_TRUE(MovePointer(main, 250, y));
    const auto at250 = Program().SettledShot(main, "ruler-mark-250");
    ASSERT_TRUE(MovePointer(main, 260, y));
    const auto at260 = Program().SettledShot(main, "ruler-mark-260");
    ASSERT_TRUE(at250 && at260);
    const auto inverted = [](Rgb a, Rgb b) {
        return a.r == 255 - b.r && a.g == 255 - b.g && a.b == 255 - b.b;
    };
    for (int row = top + 2; row < top + kRulerHeight - 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(inverted(at250->At(252, row), at260->At(252, row)));
        EXPECT_TRUE(inverted(at260->At(262, row), at250->At(262, row)));
        EXPECT_EQ(at250->At(257, row), at260->At(257, row));
    }
    ExitThroughFileMenu();
}
