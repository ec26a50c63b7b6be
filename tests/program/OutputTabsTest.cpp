// The output panel's tab container in the running program: a tab clicked
// with the real pointer shows its page, and the splitter dragged to widen
// the row of tabs gives a width that is kept in the settings at exit and
// used at the next start.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class OutputTabsTest : public ProgramTest {
protected:
    // The middle of the strip of tab-scroll buttons, tabs and splitter: just
    // above the status bar.
    static int StripY(const WindowInfo& info) { return info.height - 42; }
    static constexpr int kButton = 16;      // each of the four tab-scroll buttons
    static constexpr int kSplitter = 6;

    // The left edge of the first tab-scroll button: the first white pixel
    // (its raised edge) in the strip from the window's left side. The panel's
    // caption grip left of it has white lines too, but they run on upward,
    // where the button's edge ends.
    static int StripLeft(const Image& shot, int y)
    {
        const Rgb white{255, 255, 255};
        for (int x = 4; x < 60; ++x)
            if (shot.At(x, y) == white && !(shot.At(x, y - kButton - 4) == white)) return x;
        return -1;
    }

    // The middles of the tab labels: runs of dark pixels wider than the
    // one- or two-pixel slopes between the tabs, left to right.
    static std::vector<int> LabelMiddles(const Image& shot, int y, int from, int to)
    {
        std::vector<int> middles;
        int start = -1, gap = 100;
        auto close = [&](int end) {
            if (start >= 0 && end - start > 6) middles.push_back((start + end) / 2);
            start = -1;
        };
        for (int x = from; x < to; ++x) {
            const bool ink = shot.At(x, y).Brightness() < 80 || shot.At(x, y - 2).Brightness() < 80 ||
                             shot.At(x, y + 2).Brightness() < 80;
            if (ink) {
                if (start < 0 || gap > 4) {
                    close(x - gap);
                    start = x;
                }
                gap = 0;
            } else {
                ++gap;
            }
        }
        close(to - gap);
        return middles;
    }

    // The splitter's right edge is drawn in the window-frame colour (black).
    static bool SplitterAt(const Image& shot, int y, int left)
    {
        return shot.At(left + kSplitter - 1, y).Brightness() < 40 && shot.At(left + 2, y).Brightness() > 150;
    }
};

TEST_F(OutputTabsTest, AClickedTabShowsItsPageAndTheDraggedTabRowWidthIsKept)
{
    WriteFileText(Program().DataDir() / "Output" / "Debug.output", "what the debug tab holds\r\n");
    // A row of tabs 200 pixels wide, kept from an earlier session.
    WriteSettings("[OutputWindow]\nTabButtonsAreaWidth=200\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const int y = StripY(*info);
    const auto before = Program().SettledShot(main, "tabs-before");
    ASSERT_TRUE(before);
    const int left = StripLeft(*before, y);
    ASSERT_GT(left, 0) << "no tab-scroll button found in the strip";
    const int tabsLeft = left + 4 * kButton;
    ASSERT_TRUE(SplitterAt(*before, y, tabsLeft + 200)) << "no splitter right of a 200-pixel tab row";
    const auto labels = LabelMiddles(*before, y, tabsLeft, tabsLeft + 200);
    ASSERT_GE(labels.size(), 3u) << "tab labels found: " << labels.size();

    // "Debug", the third tab, clicked with the pointer: its page shows.
    ASSERT_TRUE(Click(main, labels[2], y));
    std::string text;
    WaitUntil([&] {
        text = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return text.find("what the debug tab holds") != std::string::npos;
    });
    EXPECT_NE(text.find("what the debug tab holds"), std::string::npos) << text;
    const auto debugShot = Program().SettledShot(main, "tabs-debug");
    ASSERT_TRUE(debugShot);
    // The active tab is the white one: above the "Debug" label, no longer above "Results".
    EXPECT_EQ(debugShot->At(labels[2], y - 5), (Rgb{255, 255, 255}));
    EXPECT_NE(debugShot->At(labels[0], y - 5), (Rgb{255, 255, 255}));
    // And back to "Results", which does not hold that text.
    ASSERT_TRUE(Click(main, labels[0], y));
    WaitUntil([&] {
        text = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return text.find("what the debug tab holds") == std::string::npos;
    });
    EXPECT_EQ(text.find("what the debug tab holds"), std::string::npos) << text;

    // The splitter dragged 100 pixels to the right.
    const int grip = tabsLeft + 200 + kSplitter / 2;
    ASSERT_TRUE(MovePointer(main, grip, y));
    ASSERT_TRUE(RunTool({"xdotool", "mousedown", "1"}).Ok());
    for (int step = 1; step <= 4; ++step) ASSERT_TRUE(MovePointer(main, grip + 25 * step, y));
    ASSERT_TRUE(RunTool({"xdotool", "mouseup", "1"}).Ok());
    std::optional<Image> dragged;
    WaitUntil([&] {
        dragged = Program().Shot(main, "tabs-dragged");
        return dragged && SplitterAt(*dragged, y, tabsLeft + 300);
    });
    ASSERT_TRUE(dragged);
    EXPECT_TRUE(SplitterAt(*dragged, y, tabsLeft + 300)) << "the splitter did not follow the pointer";
    // Four labels fit the wider row now.
    EXPECT_GE(LabelMiddles(*dragged, y, tabsLeft, tabsLeft + 300).size(), 4u);
    ExitThroughFileMenu();

    const std::string settings = ReadFileText(Program().SettingsFile());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(settings, m, std::regex("\\[OutputWindow\\][^\\[]*TabButtonsAreaWidth=([0-9-]+)")))
        << settings;
    EXPECT_EQ(m[1].str(), "300");

    // The next start lays the row out with that width.
    const XWindow again = StartAndWaitForMainWindow();
    ASSERT_NE(again, 0u);
    SettleAfterStart(again);
    const auto second = Program().SettledShot(again, "tabs-next-start");
    ASSERT_TRUE(second);
    EXPECT_TRUE(SplitterAt(*second, y, tabsLeft + 300));
    ExitThroughFileMenu();
}

TEST_F(OutputTabsTest, TheContainersScrollBarsScrollTheActivePage)
{
    // Many long lines: the page has something to scroll both ways.
    std::string lines;
    for (int i = 1; i <= 200; ++i)
        lines += "line " + std::to_string(i) + " " + std::string(150, static_cast<char>('a' + i % 26)) + " end\r\n";
    WriteFileText(Program().DataDir() / "Output" / "Debug.output", lines);
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const int y = StripY(*info);
    const auto before = Program().SettledShot(main, "bars-before");
    ASSERT_TRUE(before);
    const int left = StripLeft(*before, y);
    ASSERT_GT(left, 0);
    const auto labels = LabelMiddles(*before, y, left + 4 * kButton, left + 4 * kButton + 200);
    ASSERT_GE(labels.size(), 3u);
    ASSERT_TRUE(Click(main, labels[2], y));
    std::string text;
    WaitUntil([&] {
        text = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return text.find("line 200") != std::string::npos;
    });
    ASSERT_NE(text.find("line 200"), std::string::npos) << text.substr(0, 200);
    // Copying left the caret at the end: back to the first line.
    ASSERT_TRUE(Key("ctrl+Home"));
    // The page's text, from its top line, as it shows now.
    const Rect page{left + 30, info->height - 190, 400, 60};
    const auto top = Program().SettledShot(main, "bars-top");
    ASSERT_TRUE(top);

    // A click low in the vertical bar's track pages down.
    ASSERT_TRUE(Click(main, info->width - 20, y - 30));
    std::optional<Image> down;
    const auto differs = [&](const Image& a, const Image& b) {
        for (int yy = page.y; yy < page.y + page.height; ++yy)
            for (int xx = page.x; xx < page.x + page.width; ++xx)
                if (!(a.At(xx, yy) == b.At(xx, yy))) return true;
        return false;
    };
    WaitUntil([&] {
        down = Program().Shot(main, "bars-paged-down");
        return down && differs(*top, *down);
    });
    ASSERT_TRUE(down);
    EXPECT_TRUE(differs(*top, *down)) << "the page did not move with the vertical bar";

    // A click far right in the horizontal bar's track pages right.
    ASSERT_TRUE(Click(main, info->width - 60, y));
    std::optional<Image> right;
    WaitUntil([&] {
        right = Program().Shot(main, "bars-paged-right");
        return right && differs(*down, *right);
    });
    ASSERT_TRUE(right);
    EXPECT_TRUE(differs(*down, *right)) << "the page did not move with the horizontal bar";
    ExitThroughFileMenu();
}

} // namespace
