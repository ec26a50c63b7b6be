// The main window in the running program as a user meets it: a file that
// another program changes while it is open is offered for reloading and the
// editor then holds the new text; a panel hidden or shown again stays so
// over a restart.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

using namespace progtest;

namespace {

class MainWindowRestTest : public ProgramTest {};

void WriteOutside(const std::filesystem::path& file, const std::string& text)
{
    const auto before = std::filesystem::last_write_time(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    // Another program's write, clearly later than the one the editor read.
    std::filesystem::last_write_time(file, before + std::chrono::seconds(10));
}

TEST_F(MainWindowRestTest, AFileChangedByAnotherProgramIsReloadedWhenTheUserSaysSo)
{
    const auto file = Program().AddDocument("Outside.txt", "first text\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Outside.txt") != std::string::npos; }));
    SettleAfterStart(main);

    // Another program writes the file while the user goes on working (here:
    // taps Shift); the program notices within seconds and asks.
    WriteOutside(file, "changed outside\n");
    XWindow dialog = 0;
    WaitUntil(
        [&] {
            if ((dialog = WaitForWindowByTitle("^File Changed$", Ms(300)))) return true;
            Key("shift");
            return false;
        },
        Ms(20000));
    ASSERT_NE(dialog, 0u) << "nobody asked about the changed file";
    Program().SettledShot(dialog, "file-changed");
    KeepShot("file-changed", "program_file_changed_dialog");
    // "Reload the file" is the first answer offered; OK takes it.
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^File Changed$"));

    // The editor holds the new text: a letter typed at its start is saved
    // in front of it.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    std::string saved;
    EXPECT_TRUE(WaitUntil([&] { return (saved = ReadFileText(file)) == "Xchanged outside\n"; })) << saved;
    // Asked once: the answer is not asked again for the same change.
    EXPECT_EQ(WaitForWindowByTitle("^File Changed$", Ms(1500)), 0u);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(MainWindowRestTest, AHiddenOutputPanelStaysHiddenAfterARestartAndComesBackWhenShown)
{
    WindowTabsOff();
    const auto panelShown = [&](XWindow main, const std::string& name) {
        const auto shot = Program().SettledShot(main, name);
        const auto info = GetWindowInfo(main);
        return shot && info && DocumentsBottom(*shot) < info->height - 60;
    };
    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(panelShown(main, "at-first"));

    // View/Output Panel hides it.
    ASSERT_TRUE(Key("alt+v"));
    ASSERT_TRUE(Key("o"));
    ASSERT_TRUE(WaitUntil([&] { return !panelShown(main, "hidden"); }));
    ExitThroughFileMenu();
    EXPECT_NE(ReadFileText(Program().SettingsFile()).find("ShowOutputPanel=0"), std::string::npos);

    main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    EXPECT_FALSE(panelShown(main, "restarted-hidden")) << "the hidden panel came back";
    ASSERT_TRUE(Key("alt+v"));
    ASSERT_TRUE(Key("o"));
    ASSERT_TRUE(WaitUntil([&] { return panelShown(main, "shown"); }));
    ExitThroughFileMenu();

    main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    EXPECT_TRUE(panelShown(main, "restarted-shown")) << "the panel shown again did not come back";
    KeepShot("restarted-shown", "program_output_panel_back");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
