// The main window's toolbar as the user meets it: flat buttons behind a
// gripper of two ridges, a button that rises under the resting pointer, and
// a right click on the bar that runs the tool bars' event script of the
// install's tools folder.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace progtest;

namespace {

constexpr Rgb kLight{255, 255, 255};  // the highlight edge
constexpr Rgb kShadow{128, 128, 128};  // the shadow edge

// Where the gripper's first ridge runs down: a light column, the shadow two
// pixels to its right, then the second ridge's light column, for ten rows.
// (The second ridge's dark side lies under the buttons' area.)
struct Gripper {
    int x = -1, y = -1;  // the first ridge's light column and its top row
};

Gripper FindGripper(const Image& image)
{
    for (int y = 20; y < 160 && y < image.Height() - 12; ++y)
        for (int x = 0; x < 40; ++x) {
            bool ridge = true;
            for (int dy = 0; dy < 10 && ridge; ++dy)
                ridge = image.At(x, y + dy) == kLight && image.At(x + 2, y + dy) == kShadow &&
                        image.At(x + 3, y + dy) == kLight;
            if (ridge) return {x, y};
        }
    return {};
}

// Light pixels down the lightest of three columns from x: where a raised
// button's left edge runs.
int LightInColumn(const Image& image, int x, int top, int height)
{
    int most = 0;
    for (int cx = x; cx < x + 3; ++cx) {
        int n = 0;
        for (int y = top; y < top + height; ++y)
            if (image.At(cx, y) == kLight) ++n;
        most = std::max(most, n);
    }
    return most;
}

class CoolToolBarTest : public ProgramTest {};

TEST_F(CoolToolBarTest, FlatButtonsBehindAGripperRiseUnderThePointerAndARightClickRunsTheScript)
{
    // The tool bars' event handler makes itself seen by failing: its error,
    // naming it, goes to the output panel.
    Program().AddTool("EventHandlers/Preferences/onShowToolBars.script",
                      "!!script\n"
                      "function OnEvent() { throw new Error('TOOLBARS SHOWN(' + arguments.length + ')'); }\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const auto still = Program().SettledShot(main, "toolbar_at_rest");
    ASSERT_TRUE(still);
    const Gripper g = FindGripper(*still);
    ASSERT_GE(g.x, 0) << "no gripper of two ridges at the toolbar's start";

    // The first button starts right after the gripper's space (seven pixels
    // from the bar's edge, which lies three before the first ridge). Flat:
    // no light edge down its left side while the pointer is elsewhere.
    const int barLeft = g.x - 3;
    const int buttonLeft = barLeft + 7;
    const int rowTop = g.y - 4;
    EXPECT_LT(LightInColumn(*still, buttonLeft, rowTop, 20), 3) << "a raised button without the pointer on it";

    // The real pointer resting on it raises it: a light edge on its left.
    ASSERT_TRUE(MovePointer(main, buttonLeft + 11, g.y + 5));
    std::optional<Image> hot;
    const bool raised = WaitUntil([&] {
        hot = Program().Shot(main, "toolbar_hot_button");
        return hot && LightInColumn(*hot, buttonLeft, rowTop, 20) >= 10;
    });
    EXPECT_TRUE(raised) << "the button under the pointer is not drawn hot";
    // The gripper stays where it was.
    if (hot) EXPECT_EQ(FindGripper(*hot).x, g.x);

    // A right click on the next button runs the handler, with no argument.
    ASSERT_TRUE(Click(main, buttonLeft + 34, g.y + 5, 3));
    std::string output;
    const bool ran = WaitUntil(
        [&] {
            output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
            return output.find("TOOLBARS SHOWN(0)") != std::string::npos;
        },
        Ms(8000));
    EXPECT_TRUE(ran) << "the output panel holds: " << output;
    Program().Shot(main, "toolbar_after_right_click");
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
