// Hot keys in the running program: a data folder whose Hotkeys.bin binds
// Ctrl+Shift+F5 to a script; the key pressed in the program runs the script
// (it makes a marker file), and the program writes the hot key back when it
// closes.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class HotkeysTest : public ProgramTest {};

TEST_F(HotkeysTest, AStoredHotKeyRunsItsScriptAndIsSavedAgainAtExit)
{
    const auto marker = Program().WorkDir() / "hot key ran.txt";
    const auto script = Program().AddTool("Scripts/mark.script",
                                          "!!script\nfunction DoCommand(id, p) { Host.newEditor(\"" + marker.string() +
                                              "\", false); }\n!!/script\n");
    const std::string stored = HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74);
    WriteFileText(Program().DataDir() / "Hotkeys.bin", stored);

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    EXPECT_FALSE(std::filesystem::exists(marker));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    EXPECT_TRUE(Program().WaitForFile(marker)) << "the hot key did not run its script";

    ExitThroughFileMenu();
    EXPECT_EQ(ReadFileText(Program().DataDir() / "Hotkeys.bin"), stored);
    EXPECT_FALSE(std::filesystem::exists(Program().DataDir() / "Hotkeys.bin.new"));
}

} // namespace
