// The source editor view in the real program: a click puts the caret into
// the text, the keyboard moves it, and a selection is drawn where it lies.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace progtest;

namespace {

// The last line is indented and has no line end after it.
const char* const kJavaText = "public class Viewed {\n"
                              "    int first;\n"
                              "    int second;\n"
                              "    void run() {\n"
                              "    }\n"
                              "    int lastLineWithSomeText;";
constexpr int kLines = 6;

// The selection's colour (the system highlight).
constexpr Rgb kHighlight{10, 36, 106};

// The pixels of `after` in the highlight colour that were not so in `before`.
Rect NewHighlight(const Image& before, const Image& after, int* count)
{
    int left = after.Width(), top = after.Height(), right = -1, bottom = -1;
    *count = 0;
    for (int y = 0; y < std::min(before.Height(), after.Height()); ++y)
        for (int x = 0; x < std::min(before.Width(), after.Width()); ++x)
            if (after.At(x, y) == kHighlight && !(before.At(x, y) == kHighlight)) {
                ++*count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
}

class EditorViewTest : public ProgramTest {};

TEST_F(EditorViewTest, AClickAndKeysPlaceASelectionThatIsDrawnOnItsLine)
{
    const auto file = Program().AddDocument("Viewed.java", kJavaText);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Viewed.java") != std::string::npos; }));
    const auto before = Program().SettledShot(main, "before");
    ASSERT_TRUE(before);

    // The editor page: the tallest block of rows with a long run of white
    // (window edges are white lines; the caption's letters short runs); its
    // text the dark pixels in it.
    int pageLeft = before->Width(), pageTop = -1, pageRight = -1, pageBottom = -1;
    int blockTop = -1, blockLeft = before->Width(), blockRight = -1;
    for (int y = 0; y <= before->Height(); ++y) {
        int run = 0, left = -1, right = -1;
        for (int x = 0; y < before->Height() && x < before->Width(); ++x) {
            run = before->At(x, y) == Rgb{255, 255, 255} ? run + 1 : 0;
            if (run >= 200) {
                if (left < 0) left = x - run + 1;
                right = x;
            }
        }
        if (right >= 0) {
            if (blockTop < 0) blockTop = y, blockLeft = left, blockRight = right;
            blockLeft = std::min(blockLeft, left);
            blockRight = std::max(blockRight, right);
        } else if (blockTop >= 0) {
            if (y - blockTop > pageBottom - pageTop)
                pageTop = blockTop, pageBottom = y - 1, pageLeft = blockLeft, pageRight = blockRight;
            blockTop = -1;
        }
    }
    ASSERT_GT(pageRight - pageLeft, 200) << "no editor page";
    // The text: dark pixels in the page's left part, down to the first tall gap.
    int textLeft = before->Width(), textTop = -1, textBottom = -1;
    for (int y = pageTop; y <= pageBottom && (textBottom < 0 || y - textBottom < 40); ++y)
        for (int x = pageLeft; x <= pageLeft + 400 && x < before->Width(); ++x)
            if (before->At(x, y).Brightness() < 100) {
                textLeft = std::min(textLeft, x);
                if (textTop < 0) textTop = y;
                textBottom = y;
            }
    ASSERT_GT(textBottom, textTop) << "no text on the page";
    // Six lines of text: the pitch of a row.
    const int pitch = (textBottom - textTop + 3) / kLines;
    ASSERT_GT(pitch, 5);
    ASSERT_LT(pitch, 40) << "page " << pageLeft << "," << pageTop << "-" << pageRight << "," << pageBottom << " text "
                         << textLeft << "," << textTop << "-" << textBottom;

    // Into the first line; no selection is drawn.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Click(main, textLeft + 20, textTop + pitch / 2));
    auto clicked = Program().SettledShot(main, "clicked");
    ASSERT_TRUE(clicked);
    int count = 0;
    NewHighlight(*before, *clicked, &count);
    EXPECT_EQ(count, 0) << "a click drew a selection";

    // The end of the text, then back over the last line to its first non-blank.
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(Key("shift+Home"));
    const auto selected = Program().SettledShot(main, "last-line-selected");
    ASSERT_TRUE(selected);
    const Rect band = NewHighlight(*before, *selected, &count);
    ASSERT_GT(count, 100) << "no selection drawn";
    // One row high, on the last line, starting after its indentation.
    EXPECT_LE(band.height, pitch + 2);
    EXPECT_GE(band.y, textTop + (kLines - 1) * pitch - pitch / 2);
    EXPECT_LE(band.y, textTop + (kLines - 1) * pitch + pitch / 2);
    EXPECT_GT(band.x, textLeft + 10) << "the indentation is selected too";
    EXPECT_GT(band.width, 100);

    // One more line upwards: the selection grows by a row above.
    ASSERT_TRUE(Key("shift+Up"));
    const auto grown = Program().SettledShot(main, "two-lines-selected");
    ASSERT_TRUE(grown);
    const Rect twoRows = NewHighlight(*before, *grown, &count);
    EXPECT_NEAR(twoRows.height, 2 * pitch, 3);
    EXPECT_LT(twoRows.y, band.y);

    // Home collapses it: nothing highlighted is left.
    ASSERT_TRUE(Key("Home"));
    const auto collapsed = Program().SettledShot(main, "collapsed");
    ASSERT_TRUE(collapsed);
    NewHighlight(*before, *collapsed, &count);
    EXPECT_EQ(count, 0);

    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
