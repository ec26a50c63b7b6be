// Scrolling the source editor in the real program: the mouse wheel moves
// the text up by whole rows.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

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
