// Hot keys in the running program: a data folder whose Hotkeys.bin binds
// Ctrl+Shift+F5 to a script; the key pressed in the program runs the script
// (it makes a marker file), and the program writes the hot key back when it
// closes.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

// Hotkeys.bin as the program keeps it: the version, one record of path, key
// text, modifier flags, virtual key and run-asynchronously flag, and the
// empty end record. Strings are UTF-16 with their marker and length.
std::string HotkeysFile(const std::string& path, const std::string& keys, int modifiers, int key)
{
    std::string out;
    auto integer = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto text = [&](const std::string& s) {
        out += "\xFF\xFE\xFF";
        if (s.size() < 255) {
            out.push_back(static_cast<char>(s.size()));
        } else {
            out.push_back('\xFF');
            out.push_back(static_cast<char>(s.size() & 0xFF));
            out.push_back(static_cast<char>(s.size() >> 8));
        }
        for (char c : s) {
            out.push_back(c);
            out.push_back('\0');
        }
    };
    integer(1);
    text(path);
    text(keys);
    integer(static_cast<uint32_t>(modifiers));
    integer(static_cast<uint32_t>(key));
    integer(0);
    text("");
    text("");
    integer(0);
    integer(0);
    integer(0);
    return out;
}

class HotkeysTest : public ProgramTest {};

TEST_F(HotkeysTest, AStoredHotKeyRunsItsScriptAndIsSavedAgainAtExit)
{
    const auto marker = Program().WorkDir() / "hot key ran.txt";
    const auto script = Program().AddTool("Scripts/mark.script",
                                          "!!script\nfunction DoCommand(id, p) { Host.newEditor(\"" + marker.string() +
                                              "\", false); }\n!!/script\n");
    const std::string stored = HotkeysFile(script.string(), "Ctrl + Shift + F5", 6, 0x74);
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
