// A start-up handler asks the running program for a toolbar of its own,
// puts a label on it, shows it and waits while the program keeps serving
// its windows; afterwards it lets the toolbar go and reports through the
// output. Seen from outside: the toolbar's floating window with the label
// painted while the script waits, its end, the report, and a clean exit.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class ScriptRequestsTest : public ProgramTest {};

TEST_F(ScriptRequestsTest, AStartUpScriptShowsItsToolbarWhileItWaitsAndThenLetsItGo)
{
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "var bar = null, label = null;\n"
                      "function OnNotify() {\n"
                      "  bar = Host.newToolBar('Script Requests', 'float');\n"
                      "  label = Host.newToolBarButton('label');\n"
                      "  label.width = 220;\n"
                      "  label.text = 'MADE BY A SCRIPT';\n"
                      "  var id = bar.appendButton(label);\n"
                      "  var shown = bar.show();\n"
                      "  Host.wait(6000, false);\n"
                      "  bar = null; label = null;\n"
                      "  CollectGarbage();\n"
                      "  throw new Error('EVENT label ' + id + ' shown ' + shown + ' waited');\n"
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

    // The wait ends, the script lets the toolbar go and its window goes with it.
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
    EXPECT_NE(output.find("EVENT label 1 shown true waited"), std::string::npos) << output;

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
