// How the main window looks and arranges its documents in the running
// program: the caret pane after a double click on an output line has opened
// its place, Window/Cascade with the active document in front, the output
// panel's row of tabs on a wide window
// and the caret pane of a long file. The
// screenshots are kept with the test tree (and copied beside the build's
// snapshots where a look by eye is wanted).
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace progtest;

namespace {

constexpr Rgb kShadow{128, 128, 128}; // sunken pane borders, the documents' area
constexpr Rgb kMargin{232, 232, 232}; // an editor's margin

// The status bar: the row through the middle of its panes and the columns
// of their sunken borders (a shadow line at least seven rows tall), found
// from the bottom of the window.
struct StatusPanes {
    int y = -1;
    std::vector<int> edges;
    // The caret pane (third pane: message, encoding, caret, line end, ...).
    Rect Caret() const { return edges.size() < 3 ? Rect{} : Rect{edges[1] + 2, y - 6, edges[2] - edges[1] - 4, 13}; }
};

StatusPanes FindStatusPanes(const Image& shot)
{
    for (int y = shot.Height() - 5; y > shot.Height() - 60 && y > 3; --y) {
        StatusPanes found{y, {}};
        for (int x = 6; x < shot.Width() - 6; ++x) {
            bool line = true;
            for (int dy = -3; dy <= 3 && line; ++dy) line = shot.At(x, y + dy) == kShadow;
            if (line && (found.edges.empty() || found.edges.back() != x - 1)) found.edges.push_back(x);
        }
        if (found.edges.size() >= 9) return found;
    }
    return {};
}

// The pixels of an area, for comparing two pictures of it.
std::vector<Rgb> Pixels(const Image& shot, Rect r)
{
    std::vector<Rgb> out;
    r = shot.Clip(r);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) out.push_back(shot.At(x, y));
    return out;
}

// Runs of rows holding pixels of `ink` in the columns [x0, x1) between y0
// and y1: one per line of text there.
int InkRows(const Image& shot, int x0, int x1, int y0, int y1, const std::function<bool(Rgb)>& ink)
{
    int rows = 0;
    bool inRun = false;
    for (int y = y0; y < y1; ++y) {
        bool any = false;
        for (int x = x0; x < x1 && !any; ++x) any = ink(shot.At(x, y));
        if (any && !inRun) ++rows;
        inRun = any;
    }
    return rows;
}

class WindowLookTest : public ProgramTest {
protected:
    XWindow main_ = 0;
};

} // namespace

// A double click on an output line that names a place opens it: the caret
// pane then shows the document's line, not the output panel's.
TEST_F(WindowLookTest, TheCaretPaneShowsThePlaceADoubleClickOnAnOutputLineOpened)
{
    std::string text;
    for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\n";
    const auto target = Program().AddDocument("Target.txt", text);
    // The handler's failure writes a line naming line 30, column 3 of the
    // file; the line is put together at run time, so that the handler's own
    // source line (which the error report quotes) names no place.
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function Fail() {\n"
                      "  throw new Error('found\\r\\n' + '" + target.string() + "' + ':30:3: error: here');\n"
                      "}\n"
                      "function OnNotify() { Fail(); }\n"
                      "function OnEvent() { Fail(); }\n"
                      "!!/script\n");
    main_ = StartAndWaitForMainWindow();
    ASSERT_NE(main_, 0u);
    SettleAfterStart(main_);
    const auto info = GetWindowInfo(main_);
    ASSERT_TRUE(info);
    std::string output;
    WaitUntil([&] {
        output = CopyTextOfEditAt(main_, info->width / 3, info->height - 80);
        return output.find("Target.txt") != std::string::npos;
    });
    ASSERT_NE(output.find("Target.txt"), std::string::npos) << output;
    ASSERT_TRUE(Key("ctrl+Home"));

    // The output's text rows in a picture of the panel.
    const auto shot = Program().SettledShot(main_, "output");
    ASSERT_TRUE(shot);
    const std::vector<int> rows = OutputPanelTextRows(*shot, info->width, info->height);
    // The handler's error line, then the line naming the place.
    ASSERT_GE(rows.size(), 2u) << output;
    const StatusPanes panes = FindStatusPanes(*shot);
    ASSERT_GE(panes.edges.size(), 9u);
    const auto outputPane = Pixels(*shot, panes.Caret());

    ASSERT_TRUE(MovePointer(main_, 40, rows[1]));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}).Ok());
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "Target.txt"); })) << WindowTitle(main_);
    const auto jumped = Program().SettledShot(main_, "after-jump");
    ASSERT_TRUE(jumped);
    KeepShot("after-jump", "caret-pane-after-jump");
    const auto jumpedPane = Pixels(*jumped, panes.Caret());
    EXPECT_NE(jumpedPane, outputPane) << "the pane still shows the output panel's caret";

    // Moving the selection's end on and back leaves the caret where the
    // jump put it: the pane, now written by the document's editor, is the same.
    ASSERT_TRUE(Key("shift+Right"));
    ASSERT_TRUE(Key("shift+Left"));
    const auto moved = Program().SettledShot(main_, "after-keys");
    ASSERT_TRUE(moved);
    EXPECT_EQ(Pixels(*moved, panes.Caret()), jumpedPane) << "the pane did not show the jumped-to line";
    // And the keys went to the document, at line 30.
    ASSERT_TRUE(Key("Home"));
    ASSERT_TRUE(TypeText("Z"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(target).find("\nZline 30\n") != std::string::npos; }))
        << ReadFileText(target);
    ExitThroughFileMenu();
}

// Window/Cascade keeps the active document in front: of three files opened
// in turn the last is active, and after the cascade its text (a block of
// dark characters only it has) is seen whole, at the farthest offset.
TEST_F(WindowLookTest, CascadeLeavesTheActiveDocumentInFront)
{
    WindowTabsOff();
    std::string block;
    for (int i = 0; i < 12; ++i) block += "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM\n";
    const auto first = Program().AddDocument("First.txt", "a\n");
    const auto second = Program().AddDocument("Second.txt", "b\n");
    const auto third = Program().AddDocument("Third.txt", block);
    main_ = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "First.txt"); })) << WindowTitle(main_);
    SettleAfterStart(main_);
    ASSERT_TRUE(OpenThroughDialog(Program(), main_, second)) << WindowTitle(main_);
    ASSERT_TRUE(OpenThroughDialog(Program(), main_, third)) << WindowTitle(main_);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "Third.txt"); })) << WindowTitle(main_);
    const auto before = Program().SettledShot(main_, "before-cascade");
    ASSERT_TRUE(before);
    const int documentsBottom = DocumentsBottom(*before);

    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("alt+w"));
    ASSERT_TRUE(Key("c"));
    std::optional<Image> cascaded;
    // Cascaded, the documents' area shows its grey at the lower right.
    ASSERT_TRUE(WaitUntil([&] {
        cascaded = Program().Shot(main_, "cascaded");
        return cascaded && cascaded->At(cascaded->Width() - 40, documentsBottom - 20) == kShadow;
    })) << "the windows were not cascaded";
    cascaded = Program().SettledShot(main_, "cascaded");
    ASSERT_TRUE(cascaded);
    // The block's glyphs where the front window's text begins (two
    // cascade steps down and right of the documents' corner, past its
    // caption and margin): the window behind it shows only its left edge there.
    const Rect frontText{110, 150, 150, 140};
    EXPECT_GT(cascaded->DarkPixels(frontText, 60), 1500) << "the active document is not in front";
    // It is still the active one: typing goes into it.
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(third) == "X" + block; })) << ReadFileText(third);
    ExitThroughFileMenu();
}

// On a long file the caret pane holds all of "Ln 200000, Col 3000": the
// pane widens for it, and the text ends in its last digit, not in dots.
TEST_F(WindowLookTest, TheCaretPaneHoldsTheWholePositionInALongFile)
{
    std::string text;
    text.reserve(500000);
    for (int i = 1; i < 200000; ++i) text += "x\n";
    text += std::string(2999, 'y');
    const auto file = Program().AddDocument("Long.txt", text);
    main_ = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "Long.txt"); }, kStartLimit)) << WindowTitle(main_);
    SettleAfterStart(main_);
    const auto before = Program().SettledShot(main_, "long-start");
    ASSERT_TRUE(before);
    const StatusPanes start = FindStatusPanes(*before);
    ASSERT_GE(start.edges.size(), 9u);

    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("ctrl+End"));
    std::optional<Image> shot;
    StatusPanes end;
    EXPECT_TRUE(WaitUntil([&] {
        shot = Program().Shot(main_, "long-end");
        if (!shot) return false;
        end = FindStatusPanes(*shot);
        return end.edges.size() >= 9 && end.edges[2] - end.edges[1] > start.edges[2] - start.edges[1];
    })) << "the caret pane did not widen";
    shot = Program().SettledShot(main_, "long-end");
    ASSERT_TRUE(shot);
    end = FindStatusPanes(*shot);
    ASSERT_GE(end.edges.size(), 9u);
    KeepShot("long-end", "caret-pane-long-file");
    // The rightmost column of ink in the pane: a digit's stroke is several
    // rows tall, the dots of a cut text one or two.
    const Rect pane = end.Caret();
    int lastInk = -1, tall = 0;
    for (int x = pane.x + pane.width - 1; x >= pane.x && lastInk < 0; --x) {
        int n = 0;
        for (int y = pane.y; y < pane.y + pane.height; ++y) n += shot->At(x, y).Brightness() < 100;
        if (n > 0) {
            lastInk = x;
            tall = n;
        }
    }
    ASSERT_GE(lastInk, 0) << "no text in the caret pane";
    EXPECT_GE(tall, 4) << "the pane's text ends in dots: it was cut";
    ExitThroughFileMenu();
}

// On a window 1640 pixels wide the output panel's row of tabs holds all
// seven of its tabs: the splitter that ends the row stands right of the
// last one, not 200 pixels from the first.
TEST_F(WindowLookTest, TheOutputPanelsRowOfTabsHoldsAllItsTabsOnAWideWindow)
{
    HiDpiScreen wide(1680, 1050);
    ASSERT_TRUE(wide.Running());
    WriteSettings("[Settings]\nMain=0,1,0,0,0,0,0,0,1640,1000\n[Preferences]\nMDITabsAttached=0\n");
    main_ = StartAndWaitForMainWindow();
    ASSERT_NE(main_, 0u);
    SettleAfterStart(main_);
    const auto info = GetWindowInfo(main_);
    ASSERT_TRUE(info);
    ASSERT_GE(info->width, 1600);
    const auto shot = Program().SettledShot(main_, "wide-tabs");
    ASSERT_TRUE(shot);
    KeepShot("wide-tabs", "output-tabs-at-1600");
    // The strip lies just above the status bar; the splitter's right edge
    // is a black column with the face colour left of it.
    const int y = info->height - 42;
    int splitter = -1;
    for (int x = 70; x < info->width - 10 && splitter < 0; ++x)
        if (shot->At(x + 5, y).Brightness() < 40 && shot->At(x + 2, y).Brightness() > 150 &&
            shot->At(x + 5, y - 5).Brightness() < 40 && shot->At(x + 5, y + 5).Brightness() < 40)
            splitter = x;
    ASSERT_GT(splitter, 0) << "no splitter in the strip";
    // Seven tabs need more than 500 pixels; the row used to stop at 200
    // pixels right of the four tab-scroll buttons (about 290 here).
    EXPECT_GT(splitter, 500) << "the row of tabs ends at " << splitter;
    ExitThroughFileMenu();
}

