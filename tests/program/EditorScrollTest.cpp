// Scrolling the source editor in the real program: the mouse wheel moves
// the text up by whole rows, and a middle click starts panning with the
// round marker at the point.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace progtest;

namespace {

class EditorScrollTest : public ProgramTest {};

} // namespace

TEST_F(EditorScrollTest, TheWheelScrollsTheTextSoThatLaterLinesComeToTheTop)
{
    // Line i is a comment of i + 1 X's: the lines grow down the file, so the
    // text shown holds more ink once later lines stand at the top.
    std::string text = "public class Scrolled {\n";
    for (int i = 1; i < 199; ++i) text += "// " + std::string(i % 60 + 1, 'X') + "\n";
    text += "}\n";
    const auto file = Program().AddDocument("Scrolled.java", text);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Scrolled.java") != std::string::npos; }));
    const auto before = Program().SettledShot(main, "before");
    ASSERT_TRUE(before);

    // Over the editor's text (its frame opens at the main window's top left),
    // one notch down (button 5).
    const int x = 200, y = 250;
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Click(main, x, y, 5));
    const auto after = Program().SettledShot(main, "after-wheel");
    ASSERT_TRUE(after);
    // A band of the editor's text: it changed and shows longer lines.
    const Rect band{30, 100, 300, 220};
    EXPECT_FALSE(*before == *after);
    EXPECT_GT(after->DarkPixels(band), before->DarkPixels(band));
}

TEST_F(EditorScrollTest, AMiddleClickShowsTheRoundPanningMarkerAtThePointUntilAKeyEndsPanning)
{
    std::string text = "public class Panned {\n";
    for (int i = 1; i < 199; ++i) text += "// line " + std::to_string(i) + "\n";
    text += "}\n";
    const auto file = Program().AddDocument("Panned.java", text);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Panned.java") != std::string::npos; }));
    SettleAfterStart(main);

    // Right of the short lines, where the editor shows only its background.
    const int x = 400, y = 260;
    const Rgb disc{240, 240, 240};
    const auto before = Program().SettledShot(main, "before-pan");
    ASSERT_TRUE(before);
    const Rgb background = before->At(x - 8, y);
    ASSERT_NE(background, disc);
    // The button goes down and stays down until the marker shows: the
    // editor moves the pointer onto the panning origin meanwhile, and a
    // release there leaves panning on.
    ASSERT_TRUE(MovePointer(main, x, y));
    ASSERT_TRUE(RunTool({"xdotool", "mousedown", "2"}).Ok());
    std::optional<Image> panning;
    const bool shown = WaitUntil([&] {
        panning = Program().Shot(main, "panning");
        return panning && panning->At(x - 8, y) == disc;
    });
    ASSERT_TRUE(RunTool({"xdotool", "mouseup", "2"}).Ok());
    ASSERT_TRUE(shown) << "no marker at the point";
    // A dark dot in the middle of a light disc; outside the disc the text's background.
    EXPECT_LT(panning->At(x, y).Brightness(), 60);
    EXPECT_EQ(panning->At(x + 8, y), disc);
    EXPECT_EQ(panning->At(x - 14, y - 14), background) << "the marker's corner is not drawn";
    EXPECT_EQ(panning->At(x + 20, y), background);
    const auto released = Program().SettledShot(main, "panning-released");
    ASSERT_TRUE(released);
    EXPECT_EQ(released->At(x - 8, y), disc) << "a release without moving leaves panning on";

    // A key ends panning and takes the marker away.
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(WaitUntil([&] {
        const auto after = Program().Shot(main, "after-pan");
        return after && after->At(x - 8, y) == background;
    })) << "the marker stayed";
    ExitThroughFileMenu();
}
