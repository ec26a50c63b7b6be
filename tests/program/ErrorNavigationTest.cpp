// Next Error in the running program: compiler-like lines reach the output
// panel's Results tab (as the message of a failing start-up handler, whose own error line
// names the handler's script), and F4 opens each named file with the named
// place selected, in the order of the lines, then starts over at the top.
// What was selected shows on disk: a typed character replaces it and Ctrl+S
// saves the file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class ErrorNavigationTest : public ProgramTest {
protected:
    std::filesystem::path fault_, other_;
    XWindow main_ = 0;
    std::string output_;

    // Two files, and a start-up handler whose failure writes lines naming
    // places in them to the output; starts the program and waits for the
    // lines. Copying them out leaves the Results tab with the focus and all
    // of its text selected.
    void StartWithBuildOutput()
    {
        fault_ = Program().AddDocument("Fault.txt", "aaaa\nbbbb\ncccc\ndddd\n");
        other_ = Program().AddDocument("src/Other.txt", "one\ntwo\nthree\n");
        // The lines are put together at run time, so that the handler's source
        // line (which the error report quotes) names no place itself.
        Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                          "!!script\n"
                          "function Fail() {\n"
                          "  var m = 'compiled\\r\\n' + '" + fault_.string() + "' + ':3:2: error: first\\r\\n';\n"
                          "  m = m + 'no place here\\r\\n' + 'src/Other' + '.txt:2: warning: second';\n"
                          "  throw new Error(m);\n"
                          "}\n"
                          "function OnNotify() { Fail(); }\n"
                          "function OnEvent() { Fail(); }\n"
                          "!!/script\n");
        main_ = StartAndWaitForMainWindow();
        ASSERT_NE(main_, 0u);
        SettleAfterStart(main_);
        // The output panel lies just above the status bar.
        const auto info = GetWindowInfo(main_);
        ASSERT_TRUE(info);
        WaitUntil([&] {
            output_ = CopyTextOfEditAt(main_, info->width / 3, info->height - 80);
            return output_.find("Other.txt") != std::string::npos;
        });
        ASSERT_NE(output_.find("Other.txt"), std::string::npos) << output_;
    }
};

TEST_F(ErrorNavigationTest, F4OpensEachLocatedLineInTurnAndThenStartsOver)
{
    ASSERT_NO_FATAL_FAILURE(StartWithBuildOutput());
    auto titled = [&](const std::string& name) {
        return WaitUntil([&] { return WindowTitle(main_).find(name) != std::string::npos; });
    };
    // Ctrl+End puts the caret below the output's last line.
    ASSERT_TRUE(Key("ctrl+End"));

    // So the first F4 starts over at the top, and the next one opens the
    // handler's own error line.
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(titled("onPostStartup.script")) << WindowTitle(main_);

    // Line 3, column 2 of Fault.txt: the one character there is selected.
    // (The editor takes the keys that follow once the file is open.)
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("X ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(fault_, "aaaa\nbbbb\nccXc\ndddd\n")) << ReadFileText(fault_) << output_;

    // A line naming nothing is passed over; the relative name is found from
    // the program's current folder and its line 2 selected whole.
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("Y ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(other_, "one\nYthree\n")) << ReadFileText(other_);

    // Past the last one nothing opens; then it starts over: the handler's
    // line, then Fault.txt with the same character selected again.
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("Z ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(fault_, "aaaa\nbbbb\nccZc\ndddd\n")) << ReadFileText(fault_);
    Program().Shot(main_, "again");

    ExitThroughFileMenu();
}

TEST_F(ErrorNavigationTest, ADoubleClickOnAnErrorLineOpensItsPlace)
{
    ASSERT_NO_FATAL_FAILURE(StartWithBuildOutput());
    // The output's text rows, found in a picture of the panel: runs of rows
    // with dark pixels in its left half.
    const auto info = GetWindowInfo(main_);
    ASSERT_TRUE(info);
    ASSERT_TRUE(Key("ctrl+Home")); // no selection drawn over the text
    const auto shot = Program().SettledShot(main_, "output");
    ASSERT_TRUE(shot);
    const std::vector<int> rows = OutputPanelTextRows(*shot, info->width, info->height);
    // The handler's line, Fault.txt, "no place here", src/Other.txt, ...
    ASSERT_GE(rows.size(), 4u) << output_;
    auto doubleClick = [&](int y) {
        return MovePointer(main_, 40, y) && RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}).Ok();
    };

    ASSERT_TRUE(doubleClick(rows[1]));
    ASSERT_TRUE(Key("Q ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(fault_, "aaaa\nbbbb\nccQc\ndddd\n")) << ReadFileText(fault_);

    ASSERT_TRUE(doubleClick(rows[3]));
    ASSERT_TRUE(Key("W ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(other_, "one\nWthree\n")) << ReadFileText(other_);

    ExitThroughFileMenu();
}

} // namespace
