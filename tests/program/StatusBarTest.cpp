// The main window's status bar as the user sees it with a document open: the
// message pane's text on the left, the editor panes, and the indicators on
// the right drawn grey while they are off; the caret pane following typing,
// the arrows of the encoding and line-end panes, and a pane's tip under the
// resting pointer.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// Pixels of grey text: darker than the button face, far from black. The
// rectangle must lie inside the pane's borders.
int GreyTextPixels(const Image& image, Rect r)
{
    int n = 0;
    r = image.Clip(r);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Rgb c = image.At(x, y);
            if (c.Brightness() >= 90 && c.Brightness() <= 150) ++n;
        }
    return n;
}

class StatusBarTest : public ProgramTest {
protected:
    // Starts with a Java file and takes the settled picture of the window.
    std::optional<Image> StartWithJavaFile(const std::string& name)
    {
        const auto file = Program().AddDocument("Hello.java", "public class Hello {\n}\n");
        main_ = StartAndWaitForMainWindow({file.string()});
        if (!main_) return std::nullopt;
        if (!WaitUntil([&] { return WindowTitle(main_).find("Hello.java") != std::string::npos; })) return std::nullopt;
        return Program().SettledShot(main_, name);
    }
    XWindow main_ = 0;
};

constexpr size_t kBorderedPanes = kStatusBarBorderedPanes;

TEST_F(StatusBarTest, TheMessagePaneSaysReadyAndTheIndicatorsAreGreyWhileOff)
{
    const auto shot = StartWithJavaFile("status-bar");
    ASSERT_TRUE(shot);
    const StatusBarEdges bar = FindStatusBar(*shot, kBorderedPanes);
    std::string edges;
    for (int x : bar.edges) edges += std::to_string(x) + " ";
    ASSERT_EQ(bar.edges.size(), kBorderedPanes) << "edges at " << edges << "in row " << bar.y;
    const int top = bar.y - 7, height = 15;

    // "Ready" in the text colour, left of the first bordered pane.
    EXPECT_GT(shot->DarkPixels({2, top, bar.edges[0] - 4, height}, 60), 15);

    // The six indicators (Caps, Num and Scroll Lock are off on the test
    // display; insert mode; a writable file; no macro): each shows its text
    // in grey and nothing in the text colour.
    for (size_t i = 3; i < kBorderedPanes; ++i) {
        const int right = i + 1 < kBorderedPanes ? bar.edges[i + 1] - 2 : bar.edges[i] + 40;
        const Rect pane{bar.edges[i] + 2, bar.y - 5, right - bar.edges[i] - 4, 11};
        EXPECT_GT(GreyTextPixels(*shot, pane), 8) << "indicator " << i - 3;
        EXPECT_GE(shot->DarkestBrightness(pane), 80) << "indicator " << i - 3;
    }
    EXPECT_EQ(Program().Terminate(), 0);
}

// The editor view reports its document's line ends and encoding when it
// becomes active (the document's status on activation); until the view does,
// these panes stay empty. Turn this on with that view.
TEST_F(StatusBarTest, TheLineEndAndEncodingPanesNameTheActiveDocuments)
{
    const auto shot = StartWithJavaFile("document-panes");
    ASSERT_TRUE(shot);
    const StatusBarEdges bar = FindStatusBar(*shot, kBorderedPanes);
    ASSERT_EQ(bar.edges.size(), kBorderedPanes);
    const int top = bar.y - 7, height = 15;
    const Rect encoding{bar.edges[0] + 2, top, bar.edges[1] - bar.edges[0] - 6, height};
    const Rect lineEnd{bar.edges[2] + 2, top, bar.edges[3] - bar.edges[2] - 6, height};
    EXPECT_GT(shot->DarkPixels(encoding, 60), 15) << "the encoding's name";
    EXPECT_GT(shot->DarkPixels(lineEnd, 60), 10) << "UNIX";
    EXPECT_EQ(Program().Terminate(), 0);
}

// The pane's picture inside its borders, as a comparable string of pixels.
std::string PanePixels(const Image& image, Rect r)
{
    std::string out;
    r = image.Clip(r);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Rgb c = image.At(x, y);
            out += static_cast<char>(c.r);
            out += static_cast<char>(c.g);
            out += static_cast<char>(c.b);
        }
    return out;
}

// The downward arrow at a pane's right end: black rows 9, 7, 5, 3 and 1
// pixels wide, one under the other.
bool HasArrow(const Image& image, int paneRight, int barY)
{
    for (int top = barY - 8; top <= barY + 2; ++top) {
        bool match = true;
        for (int row = 0; row < 5 && match; ++row) {
            int dark = 0;
            for (int x = paneRight - 16; x < paneRight; ++x) dark += image.At(x, top + row).Brightness() < 40;
            match = dark == 9 - 2 * row;
        }
        if (match) return true;
    }
    return false;
}

TEST_F(StatusBarTest, TheCaretPaneFollowsTypingAndAPaneShowsItsTipUnderThePointer)
{
    const auto shot = StartWithJavaFile("caret-before");
    ASSERT_TRUE(shot);
    const StatusBarEdges bar = FindStatusBar(*shot, kBorderedPanes);
    ASSERT_EQ(bar.edges.size(), kBorderedPanes);
    const Rect caret{bar.edges[1] + 2, bar.y - 6, bar.edges[2] - bar.edges[1] - 6, 13};
    const std::string before = PanePixels(*shot, caret);
    EXPECT_GT(shot->DarkPixels(caret, 60), 15) << "Ln 1, Col 1";

    // The arrows of the encoding and line-end panes.
    EXPECT_TRUE(HasArrow(*shot, bar.edges[1] - 2, bar.y)) << "encoding pane";
    EXPECT_TRUE(HasArrow(*shot, bar.edges[3] - 2, bar.y)) << "line-end pane";

    // Typing moves the caret: the pane shows another position; back at the
    // start of the line it shows the first one again.
    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(TypeText("abc"));
    std::optional<Image> typed;
    EXPECT_TRUE(WaitUntil([&] {
        typed = Program().Shot(main_, "caret-typed");
        return typed && PanePixels(*typed, caret) != before;
    })) << "the caret pane did not change";
    ASSERT_TRUE(Key("Home"));
    EXPECT_TRUE(WaitUntil([&] {
        const auto home = Program().Shot(main_, "caret-home");
        return home && PanePixels(*home, caret) == before;
    })) << "the caret pane does not show the first column again";

    // The pointer resting on the caret pane brings up its tip.
    const auto info = GetWindowInfo(main_);
    ASSERT_TRUE(info);
    const auto topsBefore = ViewableTopLevelsTopFirst();
    ASSERT_TRUE(MovePointer(main_, caret.x + caret.width / 2 - 3, bar.y));
    ASSERT_TRUE(MovePointer(main_, caret.x + caret.width / 2, bar.y));
    std::optional<WindowInfo> tip;
    EXPECT_TRUE(WaitUntil([&] {
        for (const WindowInfo& w : ViewableTopLevelsTopFirst()) {
            if (w.id == info->id || w.width < 100 || w.height > 40) continue;
            bool known = false;
            for (const WindowInfo& b : topsBefore) known = known || b.id == w.id;
            // A small window near the pointer that was not there before.
            if (!known && std::abs(w.y - (info->y + bar.y)) < 60) {
                tip = w;
                return true;
            }
        }
        return false;
    })) << "no tip came up";
    if (tip) {
        const auto whole = Program().Shot(0, "caret-tip");
        ASSERT_TRUE(whole);
        const Rect inside{tip->x + 2, tip->y + 2, tip->width - 4, tip->height - 4};
        EXPECT_GT(whole->DarkPixels(inside, 90), 100) << "the tip's text";
        // "Insertion Caret Line Number and Column" is a long line.
        EXPECT_GT(tip->width, 200);
    }
    // The typed text is saved, so that the end asks nothing.
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main_).find('*') == std::string::npos; }));
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
