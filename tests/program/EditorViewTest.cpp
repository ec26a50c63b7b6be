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

// The selection's colour: the colour scheme's selection background, by
// default the window text colour (the selection shows inverted).
constexpr Rgb kHighlight{0, 0, 0};

// Whether (x, y) lies in a horizontal run of at least five highlight pixels:
// a selection's background, not a glyph stroke or the caret.
bool InHighlightRun(const Image& image, int x, int y)
{
    int from = x, to = x;
    while (from > 0 && image.At(from - 1, y) == kHighlight) --from;
    while (to + 1 < image.Width() && image.At(to + 1, y) == kHighlight) ++to;
    return to - from + 1 >= 5;
}

// The pixels of `after` in the highlight colour that were not so in `before`.
Rect NewHighlight(const Image& before, const Image& after, int* count)
{
    int left = after.Width(), top = after.Height(), right = -1, bottom = -1;
    *count = 0;
    for (int y = 0; y < std::min(before.Height(), after.Height()); ++y)
        for (int x = 0; x < std::min(before.Width(), after.Width()); ++x)
            if (after.At(x, y) == kHighlight && !(before.At(x, y) == kHighlight) && InHighlightRun(after, x, y)) {
                ++*count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return right < 0 ? Rect{} : Rect{left, top, right - left + 1, bottom - top + 1};
}

// Where the editor's text lies in a picture of the main window.
struct TextArea {
    int left = -1, top = -1, bottom = -1, pitch = 0;
    int indentLeft = -1; // the first ink of the second line (indented by four)
    // The distance between the tops of the second and the third line:
    // exact, and blind to a caret standing on the first line.
    int linePitch = 0;
    bool Found() const { return pitch > 5 && pitch < 40; }
};

TextArea FindText(const Image& shot)
{
    // The editor page: the tallest block of rows with a long run of white
    // (window edges are white lines; the caption's letters short runs); its
    // text the dark pixels in it.
    int pageLeft = shot.Width(), pageTop = -1, pageRight = -1, pageBottom = -1;
    int blockTop = -1, blockLeft = shot.Width(), blockRight = -1;
    for (int y = 0; y <= shot.Height(); ++y) {
        int run = 0, left = -1, right = -1;
        for (int x = 0; y < shot.Height() && x < shot.Width(); ++x) {
            // Paper: white, or the pale current-line highlight.
            run = shot.At(x, y).Brightness() >= 230 ? run + 1 : 0;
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
    TextArea area;
    if (pageRight - pageLeft < 200) return area;
    // The margin (its fill and line numbers) is not paper: the text starts
    // where the paper colour of the page's bottom row begins.
    const Rgb paper = shot.MostCommon({pageLeft, pageTop, pageRight - pageLeft + 1, pageBottom - pageTop + 1});
    while (pageLeft < pageRight && !(shot.At(pageLeft, pageBottom) == paper)) ++pageLeft;
    // The text: dark pixels in the page's left part, down to the first tall gap.
    int textLeft = shot.Width(), textTop = -1, textBottom = -1;
    for (int y = pageTop; y <= pageBottom && (textBottom < 0 || y - textBottom < 40); ++y)
        for (int x = pageLeft; x <= pageLeft + 400 && x < shot.Width(); ++x)
            if (shot.At(x, y).Brightness() < 100) {
                textLeft = std::min(textLeft, x);
                if (textTop < 0) textTop = y;
                textBottom = y;
            }
    if (textBottom <= textTop) return area;
    // Six lines of text: the pitch of a row.
    area.left = textLeft;
    area.top = textTop;
    area.bottom = textBottom;
    area.pitch = (textBottom - textTop + 3) / kLines;
    // The lines as bands of rows with ink, separated by rows without.
    std::vector<int> bandTops;
    bool inBand = false;
    for (int y = textTop; y <= textBottom; ++y) {
        bool ink = false;
        for (int x = pageLeft; x <= pageLeft + 400 && x < shot.Width() && !ink; ++x)
            ink = shot.At(x, y).Brightness() < 100;
        if (ink && !inBand) bandTops.push_back(y);
        inBand = ink;
    }
    // (Braces reach into their neighbours' rows, so later lines may join.)
    if (bandTops.size() >= 3) area.linePitch = bandTops[2] - bandTops[1];
    for (int x = pageLeft; x < pageLeft + 400 && area.indentLeft < 0; ++x)
        for (int y = textTop + area.pitch + 2; y < textTop + 2 * area.pitch - 1; ++y)
            if (shot.At(x, y).Brightness() < 100) {
                area.indentLeft = x;
                break;
            }
    return area;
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

    const TextArea text = FindText(*before);
    ASSERT_TRUE(text.Found());
    const int textLeft = text.left, textTop = text.top, pitch = text.pitch;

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
    // Kept for a look by eye: the editor with its caret and a two-line selection.
    KeepShot("two-lines-selected", "program_editor_caret_and_selection");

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

TEST_F(EditorViewTest, RowAndColumnOnTheCommandLinePlaceTheCaret)
{
    const auto file = Program().AddDocument("Viewed.java", kJavaText);
    // Line 3 from 1, display column 2 from 0: inside the indentation of "    int second;".
    const XWindow main = StartAndWaitForMainWindow({"-row=3", "-col=2", file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Viewed.java") != std::string::npos; }));
    const auto first = Program().SettledShot(main, "started");
    ASSERT_TRUE(first);
    const TextArea text = FindText(*first);
    ASSERT_TRUE(text.Found());
    ASSERT_GT(text.indentLeft, text.left);
    const int charWidth = (text.indentLeft - text.left) / 4;
    const int caretX = text.left + 2 * charWidth;
    const int rowTop = text.top + 2 * text.pitch;
    // The caret blinks: a picture with it shown comes within a few blinks.
    auto caretDrawn = [&](const Image& shot) {
        for (int x = caretX - 2; x <= caretX + 2; ++x) {
            int dark = 0;
            for (int y = rowTop - 2; y < rowTop + text.pitch; ++y) dark += shot.At(x, y).Brightness() < 100;
            if (dark >= text.pitch * 2 / 3) return true;
        }
        return false;
    };
    int shots = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const auto shot = Program().Shot(main, "caret-" + std::to_string(shots++ % 4));
        return shot && caretDrawn(*shot);
    })) << "no caret at x " << caretX << " on the third line";

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
}

TEST_F(EditorViewTest, ZoomKeysEnlargeAndRestoreTheText)
{
    const auto file = Program().AddDocument("Viewed.java", kJavaText);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Viewed.java") != std::string::npos; }));
    const auto normal = Program().SettledShot(main, "zoom-normal");
    ASSERT_TRUE(normal);
    const TextArea before = FindText(*normal);
    ASSERT_TRUE(before.Found());

    // Shift+Ctrl+'-' zooms in twice: taller rows.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Click(main, before.left + 20, before.top + before.pitch / 2));
    ASSERT_TRUE(Key("shift+ctrl+minus"));
    ASSERT_TRUE(Key("shift+ctrl+minus"));
    const auto zoomed = Program().SettledShot(main, "zoom-in");
    ASSERT_TRUE(zoomed);
    const TextArea larger = FindText(*zoomed);
    ASSERT_TRUE(larger.Found());
    ASSERT_GT(before.linePitch, 0);
    EXPECT_GT(larger.linePitch, before.linePitch);

    // Back to normal through the View menu's Zoom Normal key.
    ASSERT_TRUE(Key("shift+ctrl+alt+minus"));
    const auto back = Program().SettledShot(main, "zoom-back");
    ASSERT_TRUE(back);
    const TextArea restored = FindText(*back);
    ASSERT_TRUE(restored.Found());
    EXPECT_EQ(restored.linePitch, before.linePitch);

    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();
}

} // namespace
