// The Application members whose answers are fixed, called by a hot key's
// script in the running program: the generator, image and debugger makers
// give nothing, the other window kit's application run answers -1 and its
// version an empty text, and attaching a form to the main window through a
// handle that names no form changes nothing. None of them refuses. What each
// call gave goes to the settings file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class ApplicationFixedMembersTest : public ProgramTest {};

TEST_F(ApplicationFixedMembersTest, FixedMembersAnswerWithoutRefusing)
{
    const auto picture = Program().AddDocument("picture.png", "not really a picture\n");
    const auto script = Program().AddTool(
        "Check/fixed.script",
        "!!script\n"
        "function Answer(f) {\n"
        "  try { var v = f(); return typeof v + ':' + (v == null ? '' : String(v)); }\n"
        "  catch (e) { return 'error:' + e.message; }\n"
        "}\n"
        "function DoCommand(id, p) {\n"
        "  var main = Application.getWindowID();\n"
        "  var r = [\n"
        "    Answer(function () { return Application.compileGenerator('page.gen'); }),\n"
        "    Answer(function () { return Application.compileGenerator('page.gen', 1, 'two'); }),\n"
        "    Answer(function () { return Application.newImage('picture', 10, 20, 24); }),\n"
        "    Answer(function () { return Application.openImage('" + picture.string() + "'); }),\n"
        "    Answer(function () { return Application.newScriptDebugger('debug'); }),\n"
        "    Answer(function () { return Application.runDotNetApplication('Form.exe'); }),\n"
        "    Answer(function () { return Application.getDotNetVersion(); }),\n"
        "    Answer(function () { return Application.attachToDotNetForm(0); }),\n"
        "    Answer(function () { return Application.attachToDotNetForm(987654); }),\n"
        "    Answer(function () { return Application.attachToDotNetForm(main); })\n"
        "  ];\n"
        "  Application.setConfiguration('Check', 'fixed', r.join(','));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    const std::string title = WindowTitle(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("fixed="); })) << ReadFileText(Program().LogFile());
    EXPECT_TRUE(SettingsHold("fixed=undefined:,undefined:,undefined:,undefined:,undefined:,number:-1,string:,"
                             "undefined:,undefined:,undefined:"))
        << ReadFileText(Program().SettingsFile());
    // The main window is still the top-level window it was.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->viewable);
    EXPECT_EQ(WindowTitle(main), title);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
