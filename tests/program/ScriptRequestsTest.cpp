// Start-up handlers ask the running program for a toolbar of their own,
// put a label on it, show it and wait while the program keeps serving its
// windows; afterwards they hide the toolbar, which stays the program's until
// then whatever the script does with its variable. Seen from outside: the
// toolbar's floating window painted while the script waits, its end, the
// handler's report, keys typed during a wait that keeps them arriving in
// the editor afterwards, and a clean exit. A toolbar's combo box runs its
// script's handler when the user types into it and presses Enter.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class ScriptRequestsTest : public ProgramTest {};

TEST_F(ScriptRequestsTest, AStartUpScriptShowsItsToolbarWhileItWaitsAndThenHidesIt)
{
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "var bar = null, label = null;\n"
                      "function OnNotify() {\n"
                      "  bar = Host.newToolBar('Script Requests', 'float');\n"
                      "  label = Host.newToolBarButton('label');\n"
                      "  label.text = 'MADE BY A SCRIPT';\n"
                      "  label.width = 220;\n"
                      "  var id = bar.appendButton(label);\n"
                      "  var shown = bar.show();\n"
                      "  Host.wait(6000, false);\n"
                      "  var hidden = !bar.hide();\n"
                      "  bar = null; label = null;\n"
                      "  CollectGarbage();\n"
                      "  throw new Error('EVENT label ' + id + ' shown ' + shown + ' hidden ' + hidden + ' waited');\n"
                      "}\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);

    // While the script waits, the program paints the toolbar it asked for.
    const XWindow bar = WaitForWindowByTitle("^Script Requests$", Ms(8000));
    ASSERT_NE(bar, 0u) << Program().Stderr();
    const auto barInfo = GetWindowInfo(bar);
    ASSERT_TRUE(barInfo);
    EXPECT_GE(barInfo->width, 220) << "the label's width";
    const auto shot = Program().SettledShot(bar, "toolbar");
    ASSERT_TRUE(shot);
    EXPECT_GT(shot->DarkPixels({0, 0, 0, 0}, 96), 20) << "the label's text and the caption are painted";
    // Shown over the main window, not left in the screen's corner.
    const auto mainInfo = GetWindowInfo(main);
    ASSERT_TRUE(mainInfo);
    EXPECT_GT(barInfo->x, mainInfo->x);
    EXPECT_GT(barInfo->y, mainInfo->y);

    // The wait ends and the script hides the toolbar.
    EXPECT_TRUE(WaitForNoWindowByTitle("^Script Requests$", Ms(15000)));
    SettleAfterStart(main);
    std::string output;
    EXPECT_TRUE(WaitUntil(
        [&] {
            output = CopyTextOfEditAt(main, mainInfo->width / 3, mainInfo->height - 80);
            return output.find("waited") != std::string::npos;
        },
        Ms(8000)))
        << output;
    EXPECT_NE(output.find("EVENT label 256 shown true hidden true waited"), std::string::npos) << output;

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ScriptRequestsTest, KeysTypedWhileAScriptWaitsKeepingThemReachTheEditorAfterTheWait)
{
    const auto file = Program().AddDocument("Held.txt", "text\n");
    // The toolbar tells the test that the wait has begun and, when it goes,
    // that it is over.
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "var bar = null;\n"
                      "function OnNotify() {\n"
                      "  bar = Host.newToolBar('Holding Keys', 'float');\n"
                      "  bar.show();\n"
                      "  Host.wait(8000, true);\n"
                      "  bar.hide();\n"
                      "  bar = null;\n"
                      "  CollectGarbage();\n"
                      "}\n"
                      "!!/script\n");
    // The script's wait holds the splash up as well: the keys typed take it away.
    const XWindow main = StartAndWaitForMainWindow({file.string()}, Splash::Leave);
    ASSERT_NE(main, 0u);
    ASSERT_NE(WaitForWindowByTitle("^Holding Keys$", Ms(10000)), 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Held.txt") != std::string::npos; }));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(TypeText("abc"));
    ASSERT_TRUE(Key("ctrl+s"));
    // Nothing of it is handled while the script waits...
    const std::string during = ReadFileText(file);
    if (!FindWindowsByTitle("^Holding Keys$").empty()) EXPECT_EQ(during, "text\n");
    // ...and all of it, in order, once the wait is over.
    EXPECT_TRUE(WaitForNoWindowByTitle("^Holding Keys$", Ms(15000)));
    EXPECT_TRUE(Program().WaitForFile(file, "abctext\n", Ms(10000))) << ReadFileText(file);

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ScriptRequestsTest, EnterInAToolbarsComboBoxRunsItsScriptsHandler)
{
    const auto handler = Program().AddTool("Check/find.script",
                                           "!!script\n"
                                           "function OnFind() {\n"
                                           "  Application.setConfiguration('Check', 'typed', getGlobal('combo').text);\n"
                                           "}\n"
                                           "!!/script\n");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var bar = Host.newToolBar('Finder', 'float');\n"
                      "  var combo = Host.newToolBarButton('combobox');\n"
                      "  combo.width = 200;\n"
                      "  combo.scriptHandler = '" + handler.string() + "';\n"
                      "  combo.onReturnHandler = 'OnFind';\n"
                      "  bar.appendButton(combo);\n"
                      "  bar.show();\n"
                      "  setGlobal('bar', bar);\n"
                      "  setGlobal('combo', combo);\n"
                      "  Application.setConfiguration('Check', 'combo', combo.type + '|' + combo.onReturnHandler);\n"
                      "}\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("combo=ToolBarComboBoxButton|OnFind"); }))
        << ReadFileText(Program().SettingsFile());
    const XWindow bar = WaitForWindowByTitle("^Finder$", Ms(8000));
    ASSERT_NE(bar, 0u) << Program().Stderr();
    SettleAfterStart(main);
    const auto info = GetWindowInfo(bar);
    ASSERT_TRUE(info);
    const auto shot = Program().SettledShot(bar, "combo-toolbar");
    ASSERT_TRUE(shot);
    KeepShot("combo-toolbar", "program_toolbar_combo_box");
    // The combo box fills the bar under its small caption: a click in its
    // edit field's left part, then the text and Enter.
    ASSERT_TRUE(Click(bar, 30, info->height - 12));
    ASSERT_TRUE(TypeText("hello"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("typed=hello"); })) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
