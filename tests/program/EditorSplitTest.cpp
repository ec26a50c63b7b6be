// Splitting an editor window in the real program: View/Split and Enter
// divide the window into panes of the same file, and a pane scrolled by the
// wheel leaves the text at the top of the pane above it where it was.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <optional>

using namespace progtest;

namespace {

class EditorSplitTest : public ProgramTest {};

// A row (column, when `across` is false) of the picture that is one grey
// colour over the whole stretch from `from` to `to` and was not so before: a
// splitter's gap.
bool IsNewGreyLine(const Image& before, const Image& after, int at, int from, int to, bool across)
{
    const auto pixel = [&](const Image& image, int along) { return across ? image.At(along, at) : image.At(at, along); };
    const Rgb c = pixel(after, from);
    if (c.Brightness() > 240 || c.Brightness() < 100 || pixel(before, from) == c) return false;
    for (int i = from; i <= to; ++i)
        if (!(pixel(after, i) == c)) return false;
    return true;
}

} // namespace

TEST_F(EditorSplitTest, TheSplitCommandMakesPanesOfTheFileThatScrollOnTheirOwn)
{
    // Line i holds i % 50 + 1 X's: the ink of a band of text changes as it scrolls.
    std::string text = "public class Split {\n";
    for (int i = 1; i < 299; ++i) text += "// " + std::string(i % 50 + 1, 'X') + "\n";
    text += "}\n";
    const auto file = Program().AddDocument("Split.java", text);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Split.java") != std::string::npos; }));
    SettleAfterStart(main);
    const auto before = Program().SettledShot(main, "before");
    ASSERT_TRUE(before);

    // View/Split starts the split at the middle of the window; Enter ends it there.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v"));
    ASSERT_TRUE(Key("p"));
    ASSERT_TRUE(Key("Return"));
    // Preferences
    // "&Preferences..." shares the letter: the first press only selects
    // "S&plit", the first Enter chooses it, the second ends the split.
    ASSERT_TRUE(Key("Return"));
    // Preferences end
    const auto split = Program().SettledShot(main, "split");
    ASSERT_TRUE(split);

    // A new grey band across the text and one down it: the gaps between the panes.
    int gapY = -1, gapX = -1;
    for (int y = 80; y < split->Height() - 80 && gapY < 0; ++y)
        if (IsNewGreyLine(*before, *split, y, 60, 160, true)) gapY = y;
    ASSERT_GT(gapY, 0) << "no gap between an upper and a lower pane";
    for (int x = 80; x < split->Width() - 40 && gapX < 0; ++x)
        if (IsNewGreyLine(*before, *split, x, gapY - 60, gapY - 20, false)) gapX = x;
    ASSERT_GT(gapX, 0) << "no gap between a left and a right pane";
    // The lower pane shows text as the upper one does (ink under the gap).
    const Rect upperText{30, gapY - 70, gapX - 40, 60};
    const Rect lowerText{30, gapY + 20, gapX - 40, 60};
    EXPECT_GT(split->DarkPixels(upperText), 0);
    EXPECT_GT(split->DarkPixels(lowerText), 0);

    // A click puts the caret into the lower left pane; two notches down there.
    // (Each at another point: a move to where the pointer already is never ends.)
    ASSERT_TRUE(Click(main, gapX / 2, gapY + 50));
    ASSERT_TRUE(Click(main, gapX / 2 + 10, gapY + 55, 5));
    ASSERT_TRUE(Click(main, gapX / 2 + 20, gapY + 60, 5));
    const auto scrolled = Program().SettledShot(main, "scrolled");
    ASSERT_TRUE(scrolled);
    int upperSame = 0, upperAll = 0, lowerChanged = 0;
    for (int y = upperText.y; y < upperText.y + upperText.height; ++y)
        for (int x = upperText.x; x < upperText.x + upperText.width; ++x, ++upperAll)
            if (scrolled->At(x, y) == split->At(x, y)) ++upperSame;
    for (int y = lowerText.y; y < lowerText.y + lowerText.height; ++y)
        for (int x = lowerText.x; x < lowerText.x + lowerText.width; ++x)
            if (!(scrolled->At(x, y) == split->At(x, y))) ++lowerChanged;
    EXPECT_EQ(upperSame, upperAll) << "the upper pane moved with the lower one";
    EXPECT_GT(lowerChanged, 50) << "the lower pane did not scroll";
}
