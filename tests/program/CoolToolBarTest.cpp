// The main window's toolbar as the user meets it: flat buttons behind a
// gripper of two ridges, a button that rises under the resting pointer, a
// right click on the bar that runs the tool bars' event script of the
// install's tools folder, and text dragged from the editor and dropped on
// the bar that stays where it was.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

using namespace progtest;

namespace {

constexpr Rgb kLight{255, 255, 255};  // the highlight edge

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

// Presses the left button at one point of the window and lets it go at
// another, moving in steps as a hand does.
std::string Drag(XWindow window, int fromX, int fromY, int toX, int toY)
{
    // (A move to where the pointer already is never reports back: one pixel aside.)
    if (!MovePointer(window, fromX + 1, fromY)) return "no move to the start";
    if (!RunTool({"xdotool", "mousedown", "1"}).Ok()) return "no press";
    for (int step = 1; step <= 6; ++step)
        if (!MovePointer(window, fromX + (toX - fromX) * step / 6, fromY + (toY - fromY) * step / 6))
            return "no move, step " + std::to_string(step);
    return RunTool({"xdotool", "mouseup", "1"}).Ok() ? "" : "no release";
}

// The top-most row below `from` where two pictures differ in at least ten
// pixels, and the leftmost differing pixel of that row; {-1, -1} when none.
std::pair<int, int> FirstChangedRow(const Image& a, const Image& b, int from)
{
    for (int y = from; y < a.Height() && y < b.Height(); ++y) {
        int count = 0, left = -1;
        for (int x = 0; x < a.Width() && x < b.Width(); ++x)
            if (!(a.At(x, y) == b.At(x, y))) {
                ++count;
                if (left < 0) left = x;
            }
        if (count >= 10) return {left, y};
    }
    return {-1, -1};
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
    const ToolbarGripper g = FindToolbarGripper(*still);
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
    if (hot) EXPECT_EQ(FindToolbarGripper(*hot).x, g.x);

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

TEST_F(CoolToolBarTest, TextDroppedOnTheToolbarStaysInTheDocument)
{
    const auto file = Program().AddDocument("Dropped.txt", "drag these words\nsecond line\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Dropped.txt") != std::string::npos; }));
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const auto plain = Program().SettledShot(main, "drop_plain");
    ASSERT_TRUE(plain);
    const ToolbarGripper g = FindToolbarGripper(*plain);
    ASSERT_GE(g.x, 0);

    // Where the text starts: the first row Select All paints differently,
    // below the toolbar.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+a"));
    std::optional<Image> selected;
    std::pair<int, int> start{-1, -1};
    ASSERT_TRUE(WaitUntil([&] {
        selected = Program().Shot(main, "drop_selected");
        start = selected ? FirstChangedRow(*plain, *selected, g.y + 40) : std::pair<int, int>{-1, -1};
        return start.first >= 0;
    })) << "Select All showed no selection";
    const int wordX = start.first + 8, wordY = start.second + 5;

    // The first word, chosen with a double click, dragged onto the toolbar's
    // second button: the bar takes nothing and the text stays.
    ASSERT_TRUE(DoubleClick(main, wordX, wordY));
    Program().SettledShot(main, "drop_word_selected");
    ASSERT_EQ(Drag(main, wordX, wordY, g.x + 40, g.y + 6), "");
    Program().SettledShot(main, "drop_on_toolbar");
    EXPECT_EQ(WindowTitle(main).find('*'), std::string::npos) << "the document changed: " << WindowTitle(main);

    // The same drag to the end of the first line moves the word there, so
    // the drag above was a real one. A plain click on the second line first,
    // so the double click below does not pair with the drag's release.
    ASSERT_TRUE(Click(main, wordX, wordY + 14));
    Program().SettledShot(main, "drop_clicked_away");
    ASSERT_TRUE(DoubleClick(main, wordX, wordY));
    Program().SettledShot(main, "drop_word_selected_again");
    ASSERT_EQ(Drag(main, wordX, wordY, info->width * 2 / 3, wordY), "");
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; }))
        << "the word was not moved: " << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(file, " these wordsdrag")) << ReadFileText(file);
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace

namespace {

// The program's viewable top-level windows other than `main` that are not
// popups (tooltips, menus): a floating bar's frame among them.
std::vector<WindowInfo> FramesBesides(XWindow main)
{
    std::vector<WindowInfo> frames;
    for (const WindowInfo& w : ViewableTopLevelsTopFirst())
        if (w.id != main && !w.overrideRedirect && w.width > 20 && w.height > 20) frames.push_back(w);
    return frames;
}

} // namespace

// The toolbar dragged by its gripper into the middle of the window floats
// in a frame of its own; a double click on that frame's caption docks it
// back where it was.
TEST_F(CoolToolBarTest, ADoubleClickOnAFloatingToolbarsCaptionDocksItBack)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const auto docked = Program().SettledShot(main, "toolbar_docked");
    ASSERT_TRUE(docked);
    const ToolbarGripper g = FindToolbarGripper(*docked);
    ASSERT_GE(g.x, 0);
    ASSERT_TRUE(FramesBesides(main).empty());

    ASSERT_EQ(Drag(main, g.x + 1, g.y + 5, info->width / 2, info->height / 2), "");
    std::vector<WindowInfo> frames;
    ASSERT_TRUE(WaitUntil([&] { return !(frames = FramesBesides(main)).empty(); })) << "the toolbar did not float";
    const WindowInfo floating = frames.front();
    Program().SettledShot(floating.id, "toolbar_floating");
    const auto undocked = Program().SettledShot(main, "toolbar_gone");
    ASSERT_TRUE(undocked);
    EXPECT_NE(FindToolbarGripper(*undocked).y, g.y) << "the docked toolbar is still there";

    // The caption: the top few pixels of the frame, left of its close button.
    ASSERT_TRUE(DoubleClick(floating.id, floating.width / 3, 5));
    EXPECT_TRUE(WaitUntil([&] { return FramesBesides(main).empty(); })) << "the floating frame stayed";
    std::optional<Image> back;
    EXPECT_TRUE(WaitUntil([&] {
        back = Program().Shot(main, "toolbar_docked_again");
        return back && FindToolbarGripper(*back).x == g.x && FindToolbarGripper(*back).y == g.y;
    })) << "the toolbar is not docked where it was";
    KeepShot("toolbar_docked_again", "CoolToolBarTest-docked-again");
    ExitThroughFileMenu();
}

// The toolbar dragged towards the window's top-left corner, with the
// Workspace panel shown down the left side, docks in a column of its own
// beside the panel with its buttons in view; it does not squeeze into the
// panel's column with one button left.
TEST_F(CoolToolBarTest, TheToolbarDraggedToTheTopLeftKeepsItsButtonsInView)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v"));
    ASSERT_TRUE(Key("w"));
    const auto docked = Program().SettledShot(main, "toolbar_with_panel");
    ASSERT_TRUE(docked);
    const ToolbarGripper g = FindToolbarGripper(*docked);
    ASSERT_GE(g.x, 0);
    // The buttons' coloured pictures, all in view along the top.
    const int colouredBefore = docked->SaturatedPixels();
    ASSERT_GT(colouredBefore, 200);

    ASSERT_EQ(Drag(main, g.x + 1, g.y + 5, 6, g.y + 30), "");
    const auto after = Program().SettledShot(main, "toolbar_top_left");
    ASSERT_TRUE(after);
    KeepShot("toolbar_top_left", "CoolToolBarTest-top-left");
    EXPECT_TRUE(FramesBesides(main).empty()) << "the toolbar floats";
    // Standing down the window, a few of the last buttons may be cut off
    // at its bottom; with one button in view nearly all colour is gone.
    EXPECT_GT(after->SaturatedPixels(), colouredBefore * 6 / 10) << "buttons of the toolbar are out of view";
    ExitThroughFileMenu();
}

// The applet viewer and browser buttons of the main toolbar have no script
// bound to them, and Stop nothing to stop: each is drawn disabled, its
// picture etched without colour, and a click on it opens nothing.
TEST_F(CoolToolBarTest, ButtonsWithNothingToDoAreDrawnDisabledAndAClickDoesNothing)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto shot = Program().SettledShot(main, "toolbar_disabled");
    ASSERT_TRUE(shot);
    const ToolbarGripper g = FindToolbarGripper(*shot);
    ASSERT_GE(g.x, 0);
    KeepShot("toolbar_disabled", "CoolToolBarTest-disabled-buttons");
    // The tooltip of the button under the resting pointer.
    auto tipAt = [&](int x) { return TooltipAt(main, x, g.y + 5); };
    // New, at the bar's start, shows its colours; the buttons nobody serves none.
    EXPECT_GT(shot->SaturatedPixels(Rect{g.x + 8, g.y - 4, 20, 20}) + shot->SaturatedPixels(Rect{g.x + 31, g.y - 4, 20, 20}),
              10) << "the enabled New and Open show no colour";
    int checked = 0;
    for (int x = g.x + 300; x < g.x + 520 && x < shot->Width() - 10; x += 23) {
        const std::string tip = tipAt(x);
        // (Compile, Run and Debug run the Java menu's scripts, which say
        // what they need when no Java file is in front.)
        if (tip != "Run Applet Viewer" && tip != "Run browser" && tip != "Stop") continue;
        ++checked;
        EXPECT_EQ(shot->SaturatedPixels(Rect{x - 10, g.y - 4, 20, 20}), 0) << tip << " is drawn enabled";
        const size_t before = ViewableTopLevelsTopFirst().size();
        // (One pixel aside: a move to where the pointer rests never reports back.)
        ASSERT_TRUE(Click(main, x + 1, g.y + 5));
        EXPECT_FALSE(WaitUntil([&] { return ViewableTopLevelsTopFirst().size() > before + 1; }, Ms(800)))
            << "a click on " << tip << " opened a window";
        Key("Escape");
    }
    EXPECT_GE(checked, 2) << "the applet, browser and stop buttons were not found along the bar";
    ExitThroughFileMenu();
}
