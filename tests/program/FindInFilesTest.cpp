// Find in Files in the running program with the real keyboard: Edit/Find in
// Files... opens the dialog, a typed word, file type and folder start the
// search, the Find In Files tab lists the hits and the count, and a double
// click on a hit opens its file with the caret on that line (a character
// typed there and saved shows which line it was).
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class FindInFilesTest : public ProgramTest {};

TEST_F(FindInFilesTest, TheMenuCommandSearchesATreeAndADoubleClickOpensTheHit)
{
    const auto tree = Program().WorkDir() / "tree";
    WriteFileText(tree / "notes.txt", "first line\r\nsecond line\r\nthird has the marker\r\nfourth\r\n");
    WriteFileText(tree / "other.txt", "no hit here\n");
    WriteFileText(tree / "skipped.md", "marker in a file of another type\n");
    WriteFileText(tree / "deeper" / "inner.txt", "marker below, not searched without sub-folders\n");

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+e"));
    // The Edit menu is up once its window covers the grey of the documents
    // area below the menu bar (a picture of the main window shows it as a
    // plain area of another brightness).
    ASSERT_TRUE(WaitUntil([&] {
        const auto menu = Program().Shot(main, "edit_menu");
        const int brightness = menu ? menu->MostCommon(Rect{60, 150, 200, 200}).Brightness() : 128;
        return brightness < 60 || brightness > 170;
    })) << "the Edit menu did not open";
    ASSERT_TRUE(Key("s"));
    const XWindow dialog = WaitForWindowByTitle("^Find In Files$");
    ASSERT_NE(dialog, 0u) << "Edit/Find in Files... shows the dialog";
    ASSERT_TRUE(TypeText("marker"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("*.txt"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText(tree.string()));
    // A first start has Match case and Look in subfolders ticked: past the
    // browse button the user clears both.
    ASSERT_TRUE(Key("Tab Tab space Tab Tab space"));
    Program().SettledShot(dialog, "find_in_files_dialog");
    KeepShot("find_in_files_dialog", "program_find_in_files_dialog");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Find In Files$"));

    std::string output;
    EXPECT_TRUE(WaitUntil([&] {
        output = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return output.find("Found 1 occurrence(s)") != std::string::npos;
    })) << output;
    EXPECT_NE(output.find("Searching for 'marker', Case insensitive, in files matching: '*.txt', in folder: "),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("notes.txt\" Line 3: third has the marker"), std::string::npos) << output;
    EXPECT_EQ(output.find("inner.txt"), std::string::npos) << output;
    EXPECT_EQ(output.find("skipped.md"), std::string::npos) << output;

    ASSERT_TRUE(Key("ctrl+Home"));
    const auto shot = Program().SettledShot(main, "find_in_files_output");
    ASSERT_TRUE(shot);
    KeepShot("find_in_files_output", "program_find_in_files_output");
    // The text rows of the panel: the header line, then the hit.
    const std::vector<int> rows = OutputPanelTextRows(*shot, info->width, info->height);
    ASSERT_GE(rows.size(), 2u) << output;
    ASSERT_TRUE(MovePointer(main, 60, rows[1]));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}).Ok());
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("notes.txt") != std::string::npos; }))
        << WindowTitle(main);
    // The line is selected whole: Left puts the caret at its start.
    ASSERT_TRUE(Key("Left"));
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] {
        return ReadFileText(tree / "notes.txt") == "first line\r\nsecond line\r\nXthird has the marker\r\nfourth\r\n";
    })) << ReadFileText(tree / "notes.txt");
    ExitThroughFileMenu();
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
}

} // namespace
