// Find and replace in the running program with the real keyboard: Ctrl+F
// opens the Find dialog, a typed word and Enter select it in the editor
// (read back through the clipboard), Ctrl+H turns it into the Replace
// dialog, Replace All changes every match, and the saved file shows it.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class FindReplaceTest : public ProgramTest {};

} // namespace

TEST_F(FindReplaceTest, FindSelectsTheTypedWordAndReplaceAllChangesTheSavedFile)
{
    const auto file = Program().AddDocument("Find.txt", "alpha beta\ngamma beta delta\nbetamax\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Find.txt") != std::string::npos; }));
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+f"));
    const XWindow find = WaitForWindowByTitle("^Find$");
    ASSERT_NE(find, 0u) << "Ctrl+F shows the Find dialog";
    ASSERT_TRUE(TypeText("gamma"));
    ASSERT_TRUE(Key("Return"));
    // Wait for the dialog to have handled Enter before taking its picture.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Find.txt") != std::string::npos; }));
    Program().SettledShot(find, "find_dialog");
    KeepShot("find_dialog", "program_find_dialog");
    Program().SettledShot(main, "found_in_editor");
    KeepShot("found_in_editor", "program_found_in_editor");

    // The dialog keeps the keyboard: Escape closes it and the editor copies its selection.
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Find$"));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+c"));
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] { return (copied = ReadClipboard()) == "gamma"; })) << "selected: [" << copied << "]";

    // Replace All keeps inside a selection: the caret goes to the start
    // first. Ctrl+H then starts with the last find text, all of it selected.
    ASSERT_TRUE(Key("ctrl+Home ctrl+h"));
    const XWindow replace = WaitForWindowByTitle("^Replace$");
    ASSERT_NE(replace, 0u);
    ASSERT_TRUE(TypeText("beta"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("BETA"));
    Program().SettledShot(replace, "replace_dialog");
    KeepShot("replace_dialog", "program_replace_dialog");
    ASSERT_TRUE(Key("alt+a"));
    // The count comes as a notice; Enter closes it.
    const XWindow notice = WaitForWindowByTitle("^Notice$");
    ASSERT_NE(notice, 0u) << "Replace All reports its count";
    Program().SettledShot(notice, "replace_all_notice");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Notice$"));
    // The keyboard is back in the dialog: Escape closes it. The focus moves
    // back through the X server, which may take a moment under load.
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == replace; })) << "focus on " << FocusedWindow();
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Replace$"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; }))
        << "the document is modified: " << WindowTitle(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "alpha BETA\ngamma BETA delta\nBETAmax\n"; }))
        << "on disk: [" << ReadFileText(file) << "]";
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
}

// A word selected with the keyboard becomes the find text: F3 goes on to
// its next occurrence without any dialog.
TEST_F(FindReplaceTest, AWordSelectedWithKeysIsWhatF3FindsNext)
{
    const auto file = Program().AddDocument("Next.txt", "alpha beta\ngamma beta delta\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Next.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home ctrl+Right shift+Right shift+Right shift+Right shift+Right F3"));
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "alpha beta\ngamma X delta\n"; }))
        << "on disk: [" << ReadFileText(file) << "]";
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
}
