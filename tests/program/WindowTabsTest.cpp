// The window tabs of the running program: two documents (one from the
// command line, one through File/Open) each have a tab under the
// documents' area; clicking the
// first document's tab with the pointer brings that document forward (the
// main window's title names it), and double-clicking a tab maximises its
// window, double-clicking it again restores it.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace progtest;

namespace {

// How many rows of the area differ between two pictures.
int ChangedRows(const Image& a, const Image& b, Rect area)
{
    int rows = 0;
    for (int y = area.y; y < area.y + area.height && y < a.Height() && y < b.Height(); ++y)
        for (int x = area.x; x < area.x + area.width && x < a.Width() && x < b.Width(); ++x)
            if (!(a.At(x, y) == b.At(x, y))) {
                ++rows;
                break;
            }
    return rows;
}

class WindowTabsTest : public ProgramTest {};

TEST_F(WindowTabsTest, ClickingAWindowTabBringsItsDocumentForward)
{
    const auto first = Program().AddDocument("First.txt", "the first document\n");
    const auto second = Program().AddDocument("Second.txt", "the second document\n");
    const XWindow main = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("First.txt") != std::string::npos; }))
        << WindowTitle(main);
    SettleAfterStart(main);
    // File/Open as a user does: Ctrl+O, the path typed, Enter.
    Program().SettledShot(main, "before-open");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+o"));
    const XWindow dialog = WaitForWindowByTitle("^Open");
    ASSERT_NE(dialog, 0u);
    Program().SettledShot(dialog, "open-dialog");
    ASSERT_TRUE(TypeText(second.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Open"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Second.txt") != std::string::npos; }))
        << WindowTitle(main);

    // Two tabs in a row: the selected one (the second document) and left of it
    // the first one's, with its name in grey.
    auto shot = Program().SettledShot(main, "window-tabs");
    ASSERT_TRUE(shot);
    const auto selected = FindSelectedWindowTab(*shot);
    ASSERT_TRUE(selected) << "no selected tab in the picture";
    EXPECT_GT(shot->DarkPixels(*selected, 60), 20) << "the selected tab names its document in black";
    // The tabs name their documents without the extension: "First" is short.
    const Rect firstTab{selected->x - 36, selected->y, 30, selected->height};
    ASSERT_GE(firstTab.x, 0);
    int grey = 0;
    for (int y = firstTab.y; y < firstTab.y + firstTab.height; ++y)
        for (int x = firstTab.x; x < firstTab.x + firstTab.width; ++x)
            if (const Rgb c = shot->At(x, y); c.r == c.g && c.g == c.b && c.r >= 0x40 && c.r <= 0xA0) ++grey;
    EXPECT_GT(grey, 10) << "the other tab's name in grey";

    // The pointer on the first document's tab.
    const int y = selected->y + selected->height / 2;
    ASSERT_TRUE(Click(main, selected->x - 20, y));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("First.txt") != std::string::npos; }))
        << WindowTitle(main);
    auto clicked = Program().SettledShot(main, "window-tabs-clicked");
    ASSERT_TRUE(clicked);
    const auto nowSelected = FindSelectedWindowTab(*clicked);
    ASSERT_TRUE(nowSelected);
    EXPECT_LT(nowSelected->x, selected->x) << "the first tab is the selected one now";

    // A double click on it maximises its window, another one restores it:
    // the documents' area above the tabs changes each time and comes back.
    const Rect documents{0, 0, clicked->Width(), nowSelected->y - 4};
    const int tabX = nowSelected->x + nowSelected->width / 2, tabY = nowSelected->y + nowSelected->height / 2;
    ASSERT_TRUE(MovePointer(main, tabX, tabY));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}).Ok());
    std::optional<Image> maximised;
    EXPECT_TRUE(WaitUntil([&] {
        maximised = Program().Shot(main, "window-tabs-maximised");
        return maximised && ChangedRows(*clicked, *maximised, documents) > 20;
    })) << "the double click changed nothing above the tabs";
    EXPECT_NE(WindowTitle(main).find("First.txt"), std::string::npos);
    // Another double click restores it: the area looks as before (a caret
    // may blink in it).
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}).Ok());
    std::optional<Image> restored;
    EXPECT_TRUE(WaitUntil([&] {
        restored = Program().Shot(main, "window-tabs-restored");
        return restored && ChangedRows(*clicked, *restored, documents) < 20;
    })) << "the window was not restored";
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
