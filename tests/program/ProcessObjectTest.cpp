// A script's Process object in the running program: cat run as a console
// session whose output goes to an output tab. Its input takes what the
// script sends; Ctrl+Z closes that input, so cat ends; the session's end
// shows in the tab and the end script's OnNotify gets an empty text. A hot
// key's script takes one step per press and writes what the tab shows to
// the settings file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class ProcessObjectTest : public ProgramTest {};

TEST_F(ProcessObjectTest, CatEchoesInputAndEndsOnCtrlZ)
{
    Program().AddTool("Check/catEnded.script",
                      "!!script\nfunction OnNotify(text) { Application.setConfiguration('Check', 'ended', '[' + text + ']'); }\n"
                      "!!/script\n");
    const auto script = Program().AddTool(
        "Check/cat.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var step = (getGlobal('Check.step') || 0) + 1;\n"
        "  setGlobal('Check.step', step);\n"
        "  if (step == 1) {\n"
        "    var process = newProcess();\n"
        "    process.output = getOutput('Cat');\n"
        "    Application.setConfiguration('Check', 'type', process.type);\n"
        "    if (!process.run('/bin/cat', 'cat', 'Check/catEnded.script')) return;\n"
        "    setGlobal('Check.cat', process);\n"
        "    process.sendCommand('abc\\n');\n"
        "  }\n"
        "  var e = getOutput('Cat', false).getEditor();\n"
        "  var n = e.getLineCount();\n"
        "  var text = e.copy(0, 0, n - 1, e.getLineLength(n - 1));\n"
        "  // Once cat has echoed the line, Ctrl+Z closes its input.\n"
        "  if (step > 1 && /abc/.test(text) && !getGlobal('Check.closed')) {\n"
        "    setGlobal('Check.closed', true);\n"
        "    getGlobal('Check.cat').sendCommand('\\x1a');\n"
        "  }\n"
        "  Application.setConfiguration('Check', 'cat', step + ':' + text.replace(/\\r?\\n/g, '|'));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    // A press and the probe's answer to it.
    auto press = [&](int step) {
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+shift+F6"));
        ASSERT_TRUE(WaitUntil([&] { return SettingValue("cat").rfind(std::to_string(step) + ":", 0) == 0; }))
            << SettingValue("cat");
    };
    press(1);
    EXPECT_EQ(SettingValue("type"), "Process");
    int step = 1;
    ASSERT_TRUE(WaitUntil([&] {
        press(++step);
        return SettingValue("cat").find("Interactive Session Ended") != std::string::npos;
    })) << SettingValue("cat");
    // cat's line on a line of its own (a text sent without echo puts a line
    // break first), then the end.
    const std::string shown = SettingValue("cat");
    const size_t echo = shown.find("|abc|");
    ASSERT_NE(echo, std::string::npos) << shown;
    EXPECT_GT(shown.find("Interactive Session Ended"), echo) << shown;
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("ended") == "[]"; })) << SettingValue("ended");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
