// Next Error in the running program: compiler-like lines reach the output
// area (as the message of a failing start-up handler, whose own error line
// names the handler's script), and F4 opens each named file with the named
// place selected, in the order of the lines, then starts over at the top.
// What was selected shows on disk: a typed character replaces it and Ctrl+S
// saves the file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class ErrorNavigationTest : public ProgramTest {};

TEST_F(ErrorNavigationTest, F4OpensEachLocatedLineInTurnAndThenStartsOver)
{
    const auto fault = Program().AddDocument("Fault.txt", "aaaa\nbbbb\ncccc\ndddd\n");
    const auto other = Program().AddDocument("src/Other.txt", "one\ntwo\nthree\n");
    // The lines are put together at run time, so that the handler's source
    // line (which the error report quotes) names no place itself.
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function Fail() {\n"
                      "  var m = 'compiled\\r\\n' + '" + fault.string() + "' + ':3:2: error: first\\r\\n';\n"
                      "  m = m + 'no place here\\r\\n' + 'src/Other' + '.txt:2: warning: second';\n"
                      "  throw new Error(m);\n"
                      "}\n"
                      "function OnNotify() { Fail(); }\n"
                      "function OnEvent() { Fail(); }\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    auto titled = [&](const std::string& name) {
        return WaitUntil([&] { return WindowTitle(main).find(name) != std::string::npos; });
    };

    // The output panel lies just above the status bar; copying its text
    // leaves all of it selected: Ctrl+End puts the caret below its last line.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    std::string output;
    WaitUntil([&] {
        output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
        return output.find("Other.txt") != std::string::npos;
    });
    ASSERT_NE(output.find("Other.txt"), std::string::npos) << output;
    ASSERT_TRUE(Key("ctrl+End"));

    // So the first F4 starts over at the top, and the next one opens the
    // handler's own error line.
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(titled("onPostStartup.script")) << WindowTitle(main);

    // Line 3, column 2 of Fault.txt: the one character there is selected.
    // (The editor takes the keys that follow once the file is open.)
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("X ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(fault, "aaaa\nbbbb\nccXc\ndddd\n")) << ReadFileText(fault) << output;

    // A line naming nothing is passed over; the relative name is found from
    // the program's current folder and its line 2 selected whole.
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("Y ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(other, "one\nYthree\n")) << ReadFileText(other);

    // Past the last one nothing opens; then it starts over: the handler's
    // line, then Fault.txt with the same character selected again.
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(Key("Z ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(fault, "aaaa\nbbbb\nccZc\ndddd\n")) << ReadFileText(fault);
    Program().Shot(main, "again");

    ExitThroughFileMenu();
}

} // namespace
