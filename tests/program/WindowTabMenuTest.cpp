// The menu of a window tab in the real program: a right click on a tab opens
// it (its owner is the tab's view), and its commands reach the main window,
// which keeps the tabs: Move First puts the tab at the front, Sort Tabs runs
// the sorting event script.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class WindowTabMenuTest : public ProgramTest {
protected:
    // Right-clicks the tab, picks an entry with keys and waits for the menu
    // to go.
    void PickFromTabMenu(XWindow main, const Rect& tab, const std::string& keys)
    {
        ASSERT_TRUE(Click(main, tab.x + tab.width / 2, tab.y + tab.height / 2, 3));
        ASSERT_TRUE(OpenedPopup(main)) << "the right click on the tab opened no menu";
        ASSERT_TRUE(Key(keys));
        ASSERT_TRUE(WaitUntil([&] {
            const auto tops = ViewableTopLevelsTopFirst();
            return !tops.empty() && tops.front().id == main;
        }));
    }
};

TEST_F(WindowTabMenuTest, MoveFirstAndSortTabsFromATabsMenuReachTheMainWindow)
{
    const auto marker = Program().WorkDir() / "sorted.log";
    Program().AddTool("EventHandlers/MDITabs/onSortMDITabs.script",
                      "!!script\nfunction DoCommand(id, p) {\n"
                      "  var o = Host.getOutput('Sort');\n"
                      "  o.openLog('" + marker.string() + "');\n"
                      "  o.closeLog();\n"
                      "}\n!!/script\n");
    const auto first = Program().AddDocument("First.txt", "the first document\n");
    const auto second = Program().AddDocument("Second.txt", "the second document\n");
    const XWindow main = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "First.txt"); })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(OpenThroughDialog(Program(), main, second));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Second.txt"); })) << WindowTitle(main);

    // The second document's tab is the selected one, right of the first's.
    auto before = Program().SettledShot(main, "tabs-before-move");
    ASSERT_TRUE(before);
    const auto selected = FindSelectedWindowTab(*before);
    ASSERT_TRUE(selected) << "no selected tab in the picture";

    // Move First: the second entry of the menu.
    PickFromTabMenu(main, *selected, "Down Down Return");
    std::optional<Rect> moved;
    EXPECT_TRUE(WaitUntil([&] {
        const auto shot = Program().Shot(main, "tabs-after-move");
        moved = shot ? FindSelectedWindowTab(*shot) : std::nullopt;
        return moved && moved->x < selected->x;
    })) << "the selected tab stayed at x " << selected->x;
    EXPECT_TRUE(TitleNames(main, "Second.txt")) << WindowTitle(main);

    // Sort Tabs, the last entry, runs the sorting script.
    PickFromTabMenu(main, moved ? *moved : *selected, "Up Return");
    EXPECT_TRUE(Program().WaitForFile(marker)) << "Sort Tabs ran no script";
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
