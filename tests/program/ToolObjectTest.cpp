// A script's Tool object in the running program: a run into a file that the
// script waits for, a run in the background whose callback the program
// calls when it is over, and such a run listed in Tools/Stop as "Process",
// where stopping it ends the child, says so in the output and still calls
// the script back. A command window is a terminal of its own that shows the
// command's output and stays open with a shell; batches answer their exit
// code; programs and terminals that cannot start are said, not hung on.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class ToolObjectTest : public ProgramTest {
protected:
    // A script whose Done records in the settings that it was called.
    std::filesystem::path AddCallback()
    {
        return Program().AddTool("Check/done.script",
                                 "!!script\n"
                                 "function Done() { Application.setConfiguration('Check', 'called', 'yes'); }\n"
                                 "!!/script\n");
    }
    // The output panel's text (the tab in front), copied out.
    std::string OutputText(XWindow main)
    {
        const auto info = GetWindowInfo(main);
        return info ? CopyTextOfEditAt(main, info->width / 3, info->height - 80) : std::string();
    }
};

TEST_F(ToolObjectTest, AScriptRunsToolsIntoAFileAndInTheBackground)
{
    const auto callback = AddCallback();
    const auto file = Program().WorkDir() / "seq.txt";
    const auto script = Program().AddTool(
        "Check/tools.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var t = newTool();\n"
        "  t.outputPath = '" + file.string() + "';\n"
        "  var failed = t.run('sh -c \"echo no; exit 3\"');\n"
        "  var sync = t.run('seq 5');\n"
        "  var build = getOutput('Build');\n"
        "  build.setActive(true);\n"
        "  var later = newTool(build);\n"
        "  later.async = true;\n"
        "  later.setCallback('" + callback.string() + "', 'Done');\n"
        "  var started = later.run('sh -c \"echo from the background\"');\n"
        "  Application.setConfiguration('Check', 'runs', [t.type, sync, failed, started].join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("runs=Tool|1|0|1"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(ReadFileText(file), "1\n2\n3\n4\n5\n");
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("called=yes"); })) << ReadFileText(Program().SettingsFile());
    std::string output;
    EXPECT_TRUE(WaitUntil([&] {
        output = OutputText(main);
        return output.find("from the background") != std::string::npos;
    })) << output;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ToolObjectTest, ToolsStopEndsARunInTheBackgroundAndTheScriptIsStillCalledBack)
{
    const auto callback = AddCallback();
    const auto pidFile = Program().WorkDir() / "pid";
    const auto script = Program().AddTool(
        "Check/long.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var t = newTool();\n"
        "  t.async = true;\n"
        "  t.setCallback('" + callback.string() + "', 'Done');\n"
        "  Application.setConfiguration('Check', 'started',\n"
        "      t.run('sh -c \"echo $$ > \\'" + pidFile.string() + "\\'; echo waiting; exec sleep 60\"'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("started=1"); })) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(Program().WaitForFile(pidFile, "\n"));
    const std::string pid = ReadFileText(pidFile).substr(0, ReadFileText(pidFile).find('\n'));

    // Tools, Stop: the entry is listed; Enter stops it.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    ASSERT_TRUE(Key("s"));
    ASSERT_TRUE(OpenedPopup(main)) << "the Stop list did not open";
    Program().SettledShot(0, "stop_list");
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("called=yes"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists("/proc/" + pid); })) << "the child still runs";
    std::string output;
    EXPECT_TRUE(WaitUntil([&] {
        output = OutputText(main);
        return output.find("waiting\r\nProcess terminated") != std::string::npos ||
               output.find("waiting\nProcess terminated") != std::string::npos;
    })) << output;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ToolObjectTest, ACommandWindowIsATerminalThatStaysOpenAfterTheCommand)
{
    const auto marker = Program().WorkDir() / "ran";
    const auto later = Program().WorkDir() / "later";
    const auto script = Program().AddTool(
        "Check/window.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var t = newTool();\n"
        "  t.showCommandWindow = true;\n"
        "  Application.setConfiguration('Check', 'window',\n"
        "      t.run('echo the command says hello; echo done > \\'" + marker.string() + "\\''));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const XWindow terminal = WaitForWindowByClass("^XTerm$");
    ASSERT_NE(terminal, 0u) << "no terminal window came";
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("window=0"); })) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(Program().WaitForFile(marker, "done"));
    Program().SettledShot(terminal, "command_window");
    KeepShot("command_window", "tool_command_window");

    // The command is over and the window is still there, with a shell that
    // takes the next command; "exit" closes it.
    ASSERT_FALSE(FindWindowsByClass("^XTerm$").empty()) << "the terminal closed after the command";
    ASSERT_TRUE(FocusWindow(terminal));
    ASSERT_TRUE(TypeText("echo typed > '" + later.string() + "'\n"));
    EXPECT_TRUE(Program().WaitForFile(later, "typed"));
    ASSERT_TRUE(TypeText("exit\n"));
    EXPECT_TRUE(WaitUntil([&] { return FindWindowsByClass("^XTerm$").empty(); })) << "the terminal did not close";

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ToolObjectTest, BatchesAnswerTheirExitCodeAndFailuresAreSaid)
{
    const auto batch = Program().WorkDir() / "batch.sh";
    WriteFileText(batch, "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.arg\"\nexit 7\n");
    std::filesystem::permissions(batch, std::filesystem::perms::owner_all);
    const auto script = Program().AddTool(
        "Check/batch.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var t = newTool();\n"
        "  var r = [t.runBatch('" + batch.string() + "', 'one argument', true), t.runBatch('', 'x', true),\n"
        "           t.run('/no/such/program')];\n"
        // Without a terminal on the PATH, the command window is refused.
        "  var path = t.getEnvironmentVariable('PATH');\n"
        "  t.setEnvironmentVariable('PATH', '/no/such/folder');\n"
        "  t.showCommandWindow = true;\n"
        "  r.push(t.run('ls'));\n"
        "  t.setEnvironmentVariable('PATH', path);\n"
        "  Application.setConfiguration('Check', 'batch', r.join('|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("batch=7|-1|0|0"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(ReadFileText(batch.string() + ".arg"), "one argument");
    std::string output;
    EXPECT_TRUE(WaitUntil([&] {
        output = OutputText(main);
        return output.find("Cannot run the process. Try using the Run Bat option.") != std::string::npos &&
               output.find("Cannot open a command window: the terminal \"x-terminal-emulator\" could not be "
                           "started.") != std::string::npos;
    })) << output;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
