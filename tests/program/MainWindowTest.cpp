// The main window as a user meets it: the title, the toolbar under the menu,
// the status bar's panes; moved and resized with the mouse, closed with its
// close box, it comes back where it was left.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>

using namespace progtest;

namespace {

constexpr Rgb kFolderYellow{240, 210, 60}; // the open button's folder
constexpr Rgb kShadow{128, 128, 128};       // sunken pane borders

// Columns where a sunken pane border runs down through row y.
int PaneEdgesAt(const Image& image, int y)
{
    int edges = 0;
    bool previous = false;
    for (int x = 6; x < image.Width() - 6; ++x) {
        bool line = true;
        for (int dy = -3; dy <= 3 && line; ++dy) line = image.At(x, y + dy) == kShadow;
        if (line && !previous) ++edges;
        previous = line;
    }
    return edges;
}

int MostPaneEdges(const Image& image)
{
    int most = 0;
    for (int y = image.Height() - 5; y > image.Height() - 60 && y > 3; --y) most = std::max(most, PaneEdgesAt(image, y));
    return most;
}

// Rows of the picture's top in which the open button's yellow shows.
bool ToolbarShown(const Image& image)
{
    int yellow = 0;
    for (int y = 0; y < std::min(image.Height(), 120); ++y)
        for (int x = 0; x < std::min(image.Width(), 200); ++x)
            if (image.At(x, y) == kFolderYellow) ++yellow;
    return yellow > 20;
}

// Presses the left button at one point of the screen and lets it go at
// another, moving in steps as a hand does.
bool Drag(int fromX, int fromY, int toX, int toY)
{
    if (!MovePointer(0, fromX, fromY)) return false;
    if (!RunTool({"xdotool", "mousedown", "1"}).Ok()) return false;
    for (int step = 1; step <= 4; ++step)
        if (!MovePointer(0, fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4)) return false;
    return RunTool({"xdotool", "mouseup", "1"}).Ok();
}

// The "Main=" value of the settings file, or empty.
std::string SavedPlacement(const std::filesystem::path& settings)
{
    const std::string text = ReadFileText(settings);
    std::smatch m;
    if (!std::regex_search(text, m, std::regex("(^|\n)Main=([^\r\n]*)"))) return {};
    return m[2];
}

class MainWindowTest : public ProgramTest {};

} // namespace

// Moves the window by its caption and makes it larger by its lower right
// corner; its new place and size once the program has them.
std::optional<WindowInfo> MoveAndSize(XWindow main, const Image& shot)
{
    const auto before = GetWindowInfo(main);
    const std::vector<Rect> buttons = CaptionButtons(shot, {0, 0, shot.Width(), 40});
    if (!before || buttons.empty()) return std::nullopt;
    const int captionY = before->y + buttons.back().y + buttons.back().height / 2;
    if (!Drag(before->x + 60, captionY, before->x + 60 + 70, captionY + 45)) return std::nullopt;
    const bool moved = WaitUntil([&] {
        const auto now = GetWindowInfo(main);
        return now && now->x == before->x + 70 && now->y == before->y + 45;
    });
    if (!moved) return std::nullopt;
    const int right = before->x + 70 + before->width - 2, bottom = before->y + 45 + before->height - 2;
    if (!Drag(right, bottom, right + 60, bottom + 40)) return std::nullopt;
    const bool sized = WaitUntil([&] {
        const auto now = GetWindowInfo(main);
        return now && now->width == before->width + 60 && now->height == before->height + 40;
    });
    if (!sized) return std::nullopt;
    return GetWindowInfo(main);
}

bool ClickCloseBox(ProgramHarness& program, XWindow main)
{
    const auto shot = program.SettledShot(main, "before-close");
    if (!shot) return false;
    const std::vector<Rect> box = CaptionButtons(*shot, {0, 0, shot->Width(), 40});
    if (box.empty()) return false;
    const Rect close = box.back();
    return Click(main, close.x + close.width / 2, close.y + close.height / 2);
}

TEST_F(MainWindowTest, ShowsItsTitleToolbarAndPanesAndClosesFromItsCloseBox)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    EXPECT_EQ(WindowTitle(main), "Vesk Pro");
    EXPECT_NE(WindowProperty(main, "WM_NAME").find("\"Vesk Pro\""), std::string::npos);
    const auto first = Program().SettledShot(main, "first-painted");
    ASSERT_TRUE(first);
    EXPECT_TRUE(ToolbarShown(*first)) << "the main toolbar under the menu";
    // The message pane has no border; the nine others have.
    EXPECT_GE(MostPaneEdges(*first), 9) << "the status bar's panes";

    ASSERT_TRUE(MoveAndSize(main, *first)) << "moved by the caption and sized by the corner";
    ASSERT_TRUE(ClickCloseBox(Program(), main));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code) << "the close box closes";
    EXPECT_EQ(*code, 0) << Program().Stderr();
}

// Turn on when the close stores the window's placement: a window moved and
// sized, closed with its close box, comes back where it was left.
TEST_F(MainWindowTest, ComesBackWhereItWasLeft)
{
    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto first = Program().SettledShot(main, "first-painted");
    ASSERT_TRUE(first);
    const auto left = MoveAndSize(main, *first);
    ASSERT_TRUE(left);
    ASSERT_TRUE(ClickCloseBox(Program(), main));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code);
    EXPECT_EQ(*code, 0) << Program().Stderr();

    const std::string saved = SavedPlacement(Program().SettingsFile());
    EXPECT_TRUE(std::regex_match(saved, std::regex("-?[0-9]+(,-?[0-9]+){9}"))) << "Main=" << saved;

    main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    const auto back = GetWindowInfo(main);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->x, left->x);
    EXPECT_EQ(back->y, left->y);
    EXPECT_EQ(back->width, left->width);
    EXPECT_EQ(back->height, left->height);
    EXPECT_EQ(Program().Terminate(), 0);
}

// A placement in the settings places the window on its first showing; one
// of nine or eleven numbers is no placement, and the window opens where a
// first start opens it.
TEST_F(MainWindowTest, AStoredPlacementOfTenNumbersPlacesTheWindow)
{
    struct Case {
        const char* stored;
        bool placed;
    };
    const Case cases[] = {
        {"0,1,-1,-1,-1,-1,120,90,820,640", true},
        {"0,1,-1,-1,-1,-1,120,90,820", false},
        {"0,1,-1,-1,-1,-1,120,90,820,640,5", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteFileText(Program().SettingsFile(), std::string("[Settings]\nMain=") + c.stored + "\n");
        const XWindow main = StartAndWaitForMainWindow();
        ASSERT_NE(main, 0u);
        const auto placed = GetWindowInfo(main);
        ASSERT_TRUE(placed);
        if (c.placed) {
            EXPECT_EQ(placed->x, 120);
            EXPECT_EQ(placed->y, 90);
            EXPECT_EQ(placed->width, 700);
            EXPECT_EQ(placed->height, 550);
        } else {
            EXPECT_EQ(placed->x, 0);
            EXPECT_EQ(placed->y, 0);
        }
        EXPECT_EQ(Program().Terminate(), 0);
    }
}
