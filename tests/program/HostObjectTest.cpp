// The Host object in the running program: the start-up script greets the
// user with a message box that the keyboard answers, keeps a value in the
// script globals and reads a map file, which the program makes in its data
// folder; "Preferences.map" in the data folder sets the program's options.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

class HostObjectTest : public ProgramTest {};

// A map file as the program stores one: an empty name, entries of a key and
// a boolean value, and the empty key that ends it.
std::string MapFileBytes(const std::vector<std::pair<std::string, bool>>& entries)
{
    auto text = [](const std::string& s) {
        std::string out = "\xFF\xFE\xFF";
        out += static_cast<char>(s.size());
        for (char c : s) {
            out += c;
            out += '\0';
        }
        return out;
    };
    std::string bytes = text("");
    for (const auto& [key, value] : entries) {
        bytes += text(key);
        bytes += std::string("\x0B\x00", 2);
        bytes += value ? std::string("\xFF\xFF", 2) : std::string("\x00\x00", 2);
    }
    bytes += text("");
    return bytes;
}

// The viewable top-level window titled as the program whose width is below
// the limit: the message box, not the main window.
XWindow MessageBoxOf(int widthBelow)
{
    for (XWindow id : FindWindowsByTitle("^Vesk Pro$")) {
        const auto info = GetWindowInfo(id);
        if (info && info->viewable && info->width < widthBelow) return id;
    }
    return 0;
}

TEST_F(HostObjectTest, StartupScriptAsksTheUserKeepsAGlobalAndReadsAMapFile)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  alert('Hello from the start-up script');\n"
                      "  setGlobal('answer', 6 * 7);\n"
                      "  var kept = getGlobal('answer');\n"
                      "  var read = getMapFileValue('hostcheck', 'absent', 'fallback');\n"
                      "  throw new Error('HOST ' + kept + ' ' + read + ' ' + appName + ' ' + encodeHex(72, 1));\n"
                      "}\n"
                      "!!/script\n");
    // Line numbers are on unless the preferences say otherwise.
    fs::create_directories(Program().DataDir());
    std::ofstream(Program().DataDir() / "Preferences.map", std::ios::binary)
        << MapFileBytes({{"Show Line Numbers", false}, {"Allow Java Scripts", true}});
    ASSERT_TRUE(Program().Start());
    // The box comes up over the main window; Enter answers it.
    XWindow box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxOf(600)) != 0; }, Ms(20000))) << Program().Diagnosis();
    Program().Shot(box, "host_alert");
    ASSERT_TRUE(FocusWindow(box));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return MessageBoxOf(600) == 0; }));

    const XWindow main = Program().WaitForMainWindow();
    ASSERT_NE(main, 0u);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    // The script's report reaches the output panel, just above the status bar.
    std::string output;
    const std::regex report(R"(HOST 42 fallback Vesk Pro H)");
    EXPECT_TRUE(WaitUntil(
        [&] {
            output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
            return std::regex_search(output, report);
        },
        Ms(8000)))
        << output;
    // The map file the script asked for exists now; the preferences list
    // every key and no longer the obsolete one.
    EXPECT_TRUE(fs::exists(Program().DataDir() / "hostcheck.map"));
    const std::string prefs = ReadFileText(Program().DataDir() / "Preferences.map");
    auto holds = [&](const std::string& key) {
        std::string wide;
        for (char c : key) {
            wide += c;
            wide += '\0';
        }
        return prefs.find(wide) != std::string::npos;
    };
    EXPECT_TRUE(holds("Show Line Numbers"));
    EXPECT_TRUE(holds("Enable over write mode using the insert key"));
    EXPECT_TRUE(holds("Reload last project at startup"));
    EXPECT_FALSE(holds("Allow Java Scripts"));

    EXPECT_EQ(Program().Terminate(), 0);
    // The option the preferences turned off is what the program keeps.
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_NE(settings.find("ShowLineNumbers=0"), std::string::npos) << settings;
}

// A script the start-up script ran on its own thread is a running operation
// that closing asks about; Yes ends it and the program.
TEST_F(HostObjectTest, ClosingAsksAboutAScriptRunAndEndsItOnYes)
{
    Program().AddTool("Loop.script", "!!script\nfunction DoCommand() { for (;;) {} }\n!!/script\n");
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\nfunction OnNotify() { run('Loop.script', true); }\n!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("x"));
    XWindow box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxOf(700)) != 0; }, Ms(10000))) << Program().Diagnosis();
    Program().Shot(box, "host_close_question");
    ASSERT_TRUE(FocusWindow(box));
    ASSERT_TRUE(Key("Return")); // Yes, the default button
    EXPECT_EQ(Program().WaitForExit(Ms(15000)), 0);
}

} // namespace
