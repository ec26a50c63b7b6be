// The output panel in the running program: its five tabs at the bottom of
// the main window, a script's output in the Results tab, and an output tab
// whose file exists (Auto Save) brought back at the next start, with what
// the user typed into it kept on disk after the close.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class OutputPanelTest : public ProgramTest {
protected:
    // The tab buttons' row: just above the status bar.
    static int TabRowY(const WindowInfo& info) { return info.height - 42; }
};

TEST_F(OutputPanelTest, TheFiveTabsShowAndAScriptsOutputReachesResults)
{
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function Fail() { throw new Error('reported ' + 'by the start-up handler'); }\n"
                      "function OnNotify() { Fail(); }\n"
                      "function OnEvent() { Fail(); }\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    // The tab buttons: five labels of dark text, apart from each other, in
    // the left part of the row above the status bar.
    const auto shot = Program().SettledShot(main, "panel");
    ASSERT_TRUE(shot);
    int labels = 0, gap = 100;
    for (int x = 4; x < info->width * 2 / 3; ++x) {
        const bool ink = shot->DarkPixels(Rect{x, TabRowY(*info) - 5, 1, 10}, 80) > 0;
        if (ink && gap >= 8) ++labels;
        gap = ink ? 0 : gap + 1;
    }
    EXPECT_GE(labels, 5) << "tab labels found: " << labels;

    // The handler's error is written by the script host to Results.
    std::string results;
    WaitUntil([&] {
        results = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return results.find("reported by the start-up handler") != std::string::npos;
    });
    EXPECT_NE(results.find("reported by the start-up handler"), std::string::npos) << results;
    EXPECT_NE(results.find("onPostStartup.script"), std::string::npos) << results;
    ExitThroughFileMenu();
}

TEST_F(OutputPanelTest, AnOutputTabWithItsFileComesBackAndKeepsWhatWasTyped)
{
    // An earlier run left "Build" saved (its file exists) and "Debug" not.
    const auto build = Program().DataDir() / "Output" / "Build.output";
    WriteFileText(build, "from the last run\r\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    // The "Build" button follows "Results".
    ASSERT_TRUE(Click(main, 84, TabRowY(*info)));
    std::string text;
    WaitUntil([&] {
        text = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return text.find("from the last run") != std::string::npos;
    });
    ASSERT_NE(text.find("from the last run"), std::string::npos) << text;
    Program().Shot(main, "build-tab");

    // Typed at the end of the tab's text; the close writes the file.
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("typed now"));
    ExitThroughFileMenu();
    const std::string saved = ReadFileText(build);
    EXPECT_NE(saved.find("from the last run"), std::string::npos) << saved;
    EXPECT_NE(saved.find("typed now"), std::string::npos) << saved;
    // A tab without a file leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(Program().DataDir() / "Output" / "Debug.output"));
}

} // namespace
