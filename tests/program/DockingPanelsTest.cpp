// The docked output panel of the running program, used with the real
// pointer: its caption strip with the close button on the left, the row
// splitter above it that the user drags to make it taller, and the close
// button that hides it. The screenshots are kept with the test tree.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

// The close button's glyph: the dark pixels of the caption strip at the left
// edge, just under the row splitter. Its bounding box; width 0 when none.
Rect CloseGlyph(const Image& shot, int panelTop)
{
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (int y = panelTop; y < panelTop + 20 && y < shot.Height(); ++y)
        for (int x = 0; x < 30; ++x)
            if (shot.At(x, y).Brightness() < 60) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return Rect{};
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

bool Xdotool(const std::vector<std::string>& args)
{
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, Ms(5000)).Ok();
}

class DockingPanelsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!IsSkipped()) WindowTabsOff();
    }
};

TEST_F(DockingPanelsTest, TheOutputPanelsSplitterAndCloseButtonWorkWithThePointer)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    auto first = Program().SettledShot(main, "docked");
    ASSERT_TRUE(first);
    const int documentsBottom = DocumentsBottom(*first);
    ASSERT_LT(documentsBottom, first->Height() - 60) << "the output panel stands below the documents";
    // The caption strip: an 8-pixel splitter, then the panel whose close
    // glyph (11 by 11 with its frame) sits at its top left.
    const Rect glyph = CloseGlyph(*first, documentsBottom + 8);
    ASSERT_GT(glyph.width, 2) << "a close button at the caption's top";
    EXPECT_LE(glyph.width, 11);
    EXPECT_LE(glyph.height, 11);
    // Below the button the caption strip carries its grip: light and dark
    // lines in a column of button face, not the page's white.
    const Rect strip{glyph.x, glyph.y + 20, 8, 40};
    EXPECT_GE(first->DistinctColours(strip), 2);

    // The row splitter dragged 60 pixels up with the real pointer.
    const int x = first->Width() / 2;
    const int splitterY = documentsBottom + 4;
    ASSERT_TRUE(MovePointer(main, x, splitterY));
    ASSERT_TRUE(Xdotool({"mousedown", "1"}));
    for (int dy = 10; dy <= 60; dy += 10) ASSERT_TRUE(MovePointer(main, x, splitterY - dy));
    ASSERT_TRUE(Xdotool({"mouseup", "1"}));
    int movedBottom = documentsBottom;
    std::optional<Image> taller;
    WaitUntil([&] {
        taller = Program().Shot(main, "taller");
        movedBottom = taller ? DocumentsBottom(*taller) : documentsBottom;
        return movedBottom <= documentsBottom - 50;
    });
    EXPECT_NEAR(movedBottom, documentsBottom - 60, 3) << "the panel grew by the distance dragged";

    // The close button hides the panel: the documents reach down to the
    // status bar.
    ASSERT_TRUE(taller);
    const Rect glyph2 = CloseGlyph(*taller, movedBottom + 8);
    ASSERT_GT(glyph2.width, 2);
    ASSERT_TRUE(Click(main, glyph2.x + glyph2.width / 2, glyph2.y + glyph2.height / 2));
    int closedBottom = movedBottom;
    WaitUntil([&] {
        auto shot = Program().Shot(main, "closed");
        closedBottom = shot ? DocumentsBottom(*shot) : movedBottom;
        return closedBottom > documentsBottom + 40;
    });
    EXPECT_GT(closedBottom, documentsBottom + 40) << "the documents took the panel's room";
    Program().SettledShot(main, "closed");
    ExitThroughFileMenu();
}

// The output panel floated by a double click on its caption strip, its
// editor clicked, then closed with its frame's close button: the main window
// has the keyboard again, so Alt+V opens the View menu at once.
TEST_F(DockingPanelsTest, AfterAFloatingOutputPanelClosesTheMainWindowTakesTheKeys)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    auto first = Program().SettledShot(main, "docked");
    ASSERT_TRUE(first);
    const int documentsBottom = DocumentsBottom(*first);
    const Rect glyph = CloseGlyph(*first, documentsBottom + 8);
    ASSERT_GT(glyph.width, 2);

    auto floatingFrames = [&] {
        std::vector<WindowInfo> frames;
        for (const WindowInfo& w : ViewableTopLevelsTopFirst())
            if (w.id != main && !w.overrideRedirect && w.width > 60 && w.height > 40) frames.push_back(w);
        return frames;
    };
    ASSERT_TRUE(Xdotool({"mousemove", "--window", std::to_string(main), std::to_string(glyph.x + 4),
                         std::to_string(glyph.y + 40)}));
    ASSERT_TRUE(Xdotool({"click", "--repeat", "2", "--delay", "80", "1"}));
    std::vector<WindowInfo> frames;
    ASSERT_TRUE(WaitUntil([&] { return !(frames = floatingFrames()).empty(); })) << "the panel did not float";
    const WindowInfo floating = frames.front();
    Program().SettledShot(floating.id, "output_floating");
    // Its editor takes the focus.
    ASSERT_TRUE(Click(floating.id, floating.width / 2, floating.height / 2));
    // The frame's close button: the right end of its small caption.
    ASSERT_TRUE(Click(floating.id, floating.width - 11, 10));
    ASSERT_TRUE(WaitUntil([&] { return floatingFrames().empty(); })) << "the floating panel did not close";

    ASSERT_TRUE(Key("alt+v"));
    const bool menu = WaitUntil([&] {
        for (const WindowInfo& w : ViewableTopLevelsTopFirst())
            if (w.overrideRedirect && w.height > 100) return true;
        return false;
    }, Ms(3000));
    if (!menu) Program().SettledShot(main, "no_view_menu");
    EXPECT_TRUE(menu) << "Alt+V opened no menu: the main window lost the keyboard";
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Key("Escape"));
    ExitThroughFileMenu();
}

} // namespace
