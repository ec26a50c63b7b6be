// The main window's menu as a menu bar, met as a user meets it: the menu
// shows as a bar of labels under the title, Alt+F on the real keyboard
// opens File below its label, a chosen item does its work, and a maximised
// editor shows its icon and caption buttons on the bar, whose close button
// closes the editor.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace progtest;

namespace {

constexpr Rgb kMdiGrey{128, 128, 128};

class MenuBarTest : public ProgramTest {
protected:
    XWindow StartWithFile()
    {
        const auto file = Program().AddDocument("Notes.txt", "menu bar notes\n");
        const XWindow main = StartAndWaitForMainWindow({file.string()});
        if (main) SettleAfterStart(main);
        return main;
    }
    // The first row below the title bar: a little under its buttons.
    static int BelowCaption(const Image& shot)
    {
        const auto buttons = CaptionButtons(shot, {0, 0, shot.Width(), 40});
        if (buttons.empty()) return -1;
        return buttons.front().y + buttons.front().height + 3;
    }
    // The band of the menu bar's labels: the rows right under the title bar
    // that hold dark text pixels in the bar's first 300 pixels.
    static int LabelPixels(const Image& shot, int top) { return shot.DarkPixels({4, top, 300, 24}, 96); }
};

TEST_F(MenuBarTest, TheMenuIsABarAltFOpensFileAndExitChosenThereEndsTheProgram)
{
    const XWindow main = StartWithFile();
    ASSERT_NE(main, 0u);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    const auto shot = Program().SettledShot(main, "menubar_at_rest");
    ASSERT_TRUE(shot);
    KeepShot("menubar_at_rest", "program_menubar_at_rest");
    const int top = BelowCaption(*shot);
    ASSERT_GT(top, 0) << "no title bar found";
    EXPECT_GT(LabelPixels(*shot, top), 40) << "no menu labels under the title bar";

    // Alt+F with the real keyboard: a popup below the File label.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    const std::optional<WindowInfo> where = OpenedPopup(main);
    ASSERT_TRUE(where) << "Alt+F opened no popup";
    EXPECT_LT(where->x - info->x, 60) << "the popup is not under the File label";
    EXPECT_GT(where->y - info->y, top) << "the popup is not below the bar";
    EXPECT_LT(where->y - info->y, top + 60) << "the popup is not right below the bar";
    Program().Shot(0, "menubar_file_open");
    KeepShot("menubar_file_open", "program_menubar_file_open");

    // Exit, chosen there, ends the program cleanly.
    ASSERT_TRUE(Key("x"));
    const auto code = Program().WaitForExit();
    ASSERT_TRUE(code) << "Exit chosen in the File popup did not end the program";
    EXPECT_EQ(*code, 0);
    EXPECT_NE(ReadFileText(Program().SettingsFile()), "") << "the settings were not written at the end";
}

TEST_F(MenuBarTest, AMaximisedEditorShowsItsButtonsOnTheBarWhoseCloseButtonClosesIt)
{
    // The editor opens restored, so that it can be maximised by its button.
    WriteSettings("[Settings]\nShowCmd=1\n");
    const XWindow main = StartWithFile();
    ASSERT_NE(main, 0u);
    const auto before = Program().SettledShot(main, "menubar_editor_normal");
    ASSERT_TRUE(before);
    const int top = BelowCaption(*before);
    ASSERT_GT(top, 0);
    // The editor's own title bar, below the bars: maximise it.
    const auto editorButtons = CaptionButtons(*before, {0, top + 30, before->Width(), 150});
    ASSERT_EQ(editorButtons.size(), 3u) << "no caption buttons on the editor window";
    const Rect& maximise = editorButtons[1];
    ASSERT_TRUE(Click(main, maximise.x + maximise.width / 2, maximise.y + maximise.height / 2));
    // Maximised, its caption buttons stand at the bar's right end (dark
    // glyphs there) and its icon at the bar's start, before File.
    const int right = before->Width() - 8;
    EXPECT_LT(before->DarkPixels({right - 60, top, 60, 24}, 80), 5) << "buttons on the bar before maximising";
    std::optional<Image> max;
    ASSERT_TRUE(WaitUntil([&] {
        max = Program().SettledShot(main, "menubar_editor_maximised");
        return max && max->DarkPixels({right - 60, top, 60, 24}, 80) > 10;
    })) << "no caption buttons at the right end of the menu bar";
    KeepShot("menubar_editor_maximised", "program_menubar_editor_maximised");
    EXPECT_GT(max->DistinctColours({4, top, 20, 20}), before->DistinctColours({4, top, 20, 20}) + 2)
        << "no icon at the bar's start";

    // The bar's close button, the rightmost, closes the editor: the
    // documents' grey shows where it was.
    int closeX = right;
    while (closeX > right - 60 && max->DarkPixels({closeX - 4, top, 4, 24}, 80) == 0) --closeX;
    ASSERT_TRUE(Click(main, closeX - 6, top + 11));
    std::optional<Image> after;
    const bool closed = WaitUntil([&] {
        after = Program().SettledShot(main, "menubar_editor_closed");
        return after && after->At(after->Width() / 2, after->Height() / 2) == kMdiGrey;
    });
    EXPECT_TRUE(closed) << "the bar's close button did not close the editor";
    if (after) KeepShot("menubar_editor_closed", "program_menubar_editor_closed");
    EXPECT_EQ(Program().Terminate(), 0);
}

} // namespace
