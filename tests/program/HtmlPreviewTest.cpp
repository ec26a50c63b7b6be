// The live preview of an HTML file in the running program: the file opens
// with Source, Design and Preview tabs; text typed into Source and not saved
// shows on Preview, with a picture named relative to the file's folder, and
// coming back to Preview with unchanged text keeps the page as it was.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using namespace progtest;

namespace {

constexpr Ms kFirstPageLimit{40000};
// The tabs under the editor, by the middle of their texts.
constexpr int kSourceTabX = 100;
constexpr int kPreviewTabX = 212;

const Rgb kPicture{20, 180, 220}; // the picture beside the file
const Rgb kTyped{240, 90, 120};   // the colour the unsaved text gives the box
const Rgb kClicked{30, 160, 60};  // the box after a click on it

// The box turns green on a click; the style's last rule is where the test
// types a colour for it.
const std::string kPage = "<!DOCTYPE html>\n<html><head><style>\n"
                          "body { margin: 0; background: rgb(255,255,255); }\n"
                          ".clicked { background: rgb(30,160,60) !important; }\n"
                          "#box { width: 300px; height: 200px; }\n"
                          "</style></head>\n"
                          "<body><img src=\"dot.svg\" style=\"width:200px;height:150px;display:block\">\n"
                          "<div id=\"box\" onclick=\"this.className='clicked'\"></div>\n"
                          "</body></html>\n";
const std::string kPictureFile = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\">"
                             "<rect width=\"20\" height=\"20\" fill=\"rgb(20,180,220)\"/></svg>\n";

class HtmlPreviewTest : public ProgramTest {
protected:
    static int Count(const Image& shot, Rgb colour)
    {
        int n = 0;
        for (int y = 0; y < shot.Height(); y += 2)
            for (int x = 0; x < shot.Width(); x += 2) n += shot.At(x, y) == colour;
        return n;
    }
    // The rows that may run through the page tabs under the editor: the
    // first scroll button's arrow and the "Source" and "Design" texts. One
    // row per band of such rows, lowest band first: the tabs are the editor
    // frame's last row, and the editor's own scroll bar just above them
    // looks alike (the two bands may merge). A band's rows run from 4 above
    // the texts to 4 below them, so the row 5 above its end is on the texts.
    static std::vector<int> PageTabRows(const Image& shot)
    {
        std::vector<int> rows;
        int bandStart = -1;
        for (int y = shot.Height() / 3; y <= shot.Height() - 60; ++y) {
            const bool tabs = y < shot.Height() - 60 && shot.DarkPixels({14, y - 4, 12, 9}) > 4 &&
                              shot.DarkPixels({80, y - 4, 45, 9}) > 20 && shot.DarkPixels({138, y - 4, 36, 9}) > 8;
            if (tabs && bandStart < 0) bandStart = y;
            if (!tabs && bandStart >= 0) {
                rows.insert(rows.begin(), std::max(bandStart, y - 5));
                bandStart = -1;
            }
        }
        return rows;
    }
    // Clicks the Preview tab: the row of the tabs once the page shows its
    // picture, or -1. The first page of a run starts the engine's page
    // process, which takes long under the sanitizers.
    int SelectPreviewTab(XWindow main)
    {
        const auto source = Program().SettledShot(main, "source");
        if (!source) return -1;
        for (int row : PageTabRows(*source)) {
            if (!Click(main, kPreviewTabX, row)) return -1;
            if (Shows(main, kPicture, 500, "preview", kFirstPageLimit)) return row;
        }
        return -1;
    }
    bool Shows(XWindow main, Rgb colour, int atLeast, const std::string& name, Ms limit = kStepLimit)
    {
        return WaitUntil(
            [&] {
                const auto shot = Program().SettledShot(main, name);
                return shot && Count(*shot, colour) > atLeast;
            },
            limit);
    }
};

TEST_F(HtmlPreviewTest, UnsavedTextShowsOnThePreviewTabWithItsPictureAndAnUnchangedTextIsNotLoadedAgain)
{
    Program().AddDocument("site/dot.svg", kPictureFile);
    const auto file = Program().AddDocument("site/page.html", kPage);
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("page.html") != std::string::npos; }));
    SettleAfterStart(main);
    // The fifth line of the file, the style's last, is "#box { ... }": a
    // colour is typed at its end.
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("Down Down Down Down End"));
    ASSERT_TRUE(TypeText(" #box { background: #F05A78; }"));
    const int tabRow = SelectPreviewTab(main);
    ASSERT_GT(tabRow, 0) << "the preview with the file's picture did not show";
    EXPECT_TRUE(Shows(main, kTyped, 3000, "preview-typed")) << "the unsaved text is not what the preview shows";
    KeepShot("preview-typed", "html-preview");
    // The title keeps its star: nothing was saved for the preview.
    EXPECT_NE(WindowTitle(main).find("*"), std::string::npos) << WindowTitle(main);

    // A click turns the box green; away and back with the same text, the
    // page is the same page.
    const auto shot = Program().SettledShot(main, "before-click");
    ASSERT_TRUE(shot);
    int boxX = -1, boxY = -1;
    for (int y = 0; y < shot->Height() && boxX < 0; y += 4)
        for (int x = 0; x < shot->Width(); x += 4)
            if (shot->At(x, y) == kTyped) {
                boxX = x + 20;
                boxY = y + 20;
                break;
            }
    ASSERT_GE(boxX, 0);
    ASSERT_TRUE(Click(main, boxX, boxY));
    EXPECT_TRUE(Shows(main, kClicked, 3000, "clicked"));
    ASSERT_TRUE(Click(main, kSourceTabX, tabRow));
    EXPECT_TRUE(WaitUntil([&] {
        const auto s = Program().SettledShot(main, "source-again");
        return s && Count(*s, kClicked) == 0;
    }));
    ASSERT_TRUE(Click(main, kPreviewTabX, tabRow));
    EXPECT_TRUE(Shows(main, kClicked, 3000, "preview-again")) << "the page was loaded again";
    EXPECT_EQ(Count(*Program().SettledShot(main, "preview-last"), kTyped), 0);

    // Back in Source the text is saved, and the program ends in order.
    ASSERT_TRUE(Click(main, kSourceTabX, tabRow));
    ASSERT_TRUE(WaitUntil([&] {
        const auto s = Program().Shot(main, "source-last");
        return s && Count(*s, kClicked) == 0;
    }));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("*") == std::string::npos; })) << WindowTitle(main);
    EXPECT_NE(ReadFileText(file).find("#F05A78"), std::string::npos);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
