// The Host object in the running program: the start-up script greets the
// user with a message box that the keyboard answers, keeps a value in the
// script globals and writes and reads a map file, which the program makes in
// its data folder and saves at the end; "Preferences.map" in the data folder
// sets the program's options.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

class HostObjectTest : public ProgramTest {};

TEST_F(HostObjectTest, StartupScriptAsksTheUserKeepsAGlobalAndReadsAMapFile)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  alert('Hello from the start-up script');\n"
                      "  setGlobal('answer', 6 * 7);\n"
                      "  var kept = getGlobal('answer');\n"
                      "  getMapFile('hostcheck').add('answer', kept);\n"
                      "  var read = getMapFileValue('HostCheck.map', 'answer', 'fallback');\n"
                      "  var none = getMapFileValue('hostcheck', 'absent', 'fallback');\n"
                      "  throw new Error('HOST ' + kept + ' ' + read + ' ' + none + ' ' + appName + ' ' + "
                      "encodeHex(72, 1));\n"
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
    // The main window may map after the box and take the focus between our
    // focusing the box and the key: the box is focused and answered again
    // while it stays.
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        if (XWindow still = MessageBoxOf(600)) {
            ASSERT_TRUE(FocusWindow(still));
            ASSERT_TRUE(Key("Return"));
        }
        answered = WaitUntil([&] { return MessageBoxOf(600) == 0; }, Ms(4000));
    }
    ASSERT_TRUE(answered) << "the box stayed after Enter";

    const XWindow main = Program().WaitForMainWindow();
    ASSERT_NE(main, 0u);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    // The script's report reaches the output panel, just above the status bar.
    std::string output;
    const std::regex report(R"(HOST 42 42 fallback Vesk Pro H)");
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
    // The map file was saved with the script's entry as the program ended.
    const std::string map = ReadFileText(Program().DataDir() / "hostcheck.map");
    EXPECT_NE(map.find(std::string("a\0n\0s\0w\0e\0r\0", 12)), std::string::npos);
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
    EXPECT_EQ(Program().WaitForExit(kExitLimit), 0);
}

// chooseFile in the running program: the main window shows the file chooser,
// the user types a path longer than an old name buffer and presses Enter,
// and the script gets the File object of that path.
TEST_F(HostObjectTest, ChooseFileHandsTheTypedLongPathToTheScript)
{
    fs::path deep = Program().InstallDir() / "Documents";
    for (int i = 0; i < 5; ++i) deep /= std::string(60, static_cast<char>('p' + i));
    fs::create_directories(deep);
    const fs::path chosen = deep / "chosen.txt";
    std::ofstream(chosen) << "x";
    ASSERT_GT(chosen.string().size(), 300u);
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var f = chooseFile('Pick a file', 'Text', '*.txt');\n"
                      "  getMapFile('chooser').add('path', f ? f.path : 'none');\n"
                      "}\n"
                      "!!/script\n");
    ASSERT_TRUE(Program().Start());
    const XWindow dialog = WaitForWindowByTitle("^Pick a file$", Ms(20000));
    ASSERT_NE(dialog, 0u) << Program().Diagnosis();
    ASSERT_TRUE(Program().Shot(dialog, "host_choose_file_program"));
    KeepShot("host_choose_file_program", "host_choose_file_program");
    ASSERT_TRUE(FocusWindow(dialog));
    ASSERT_TRUE(TypeText(chosen.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return FindWindowsByTitle("^Pick a file$").empty(); }, Ms(8000)));
    ASSERT_NE(Program().WaitForMainWindow(), 0u);
    EXPECT_EQ(Program().Terminate(), 0);
    const std::string map = ReadFileText(Program().DataDir() / "chooser.map");
    std::string wide;
    for (char c : chosen.string()) {
        wide += c;
        wide += '\0';
    }
    EXPECT_NE(map.find(wide), std::string::npos) << map.size();
}

// chooseNewFileName: the program's save dialog, its OK button saying "New";
// a typed name without an extension gets the one of the script's file type
// (not the whole pattern), and the script gets the File object of the path.
TEST_F(HostObjectTest, ChooseNewFileNameCompletesATypedNameWithTheTypesExtension)
{
    const fs::path folder = Program().InstallDir() / "Documents";
    fs::create_directories(folder);
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var f = chooseNewFileName('New class', 'Java files', '*.java');\n"
                      "  getMapFile('chooser').add('path', f ? f.path : 'none');\n"
                      "}\n"
                      "!!/script\n");
    ASSERT_TRUE(Program().Start());
    const XWindow dialog = WaitForWindowByTitle("^New class$", Ms(20000));
    ASSERT_NE(dialog, 0u) << Program().Diagnosis();
    ASSERT_TRUE(FocusWindow(dialog));
    ASSERT_TRUE(TypeText((folder / "Shapes").string()));
    ASSERT_TRUE(Program().SettledShot(dialog, "host_choose_new_file_name"));
    KeepShot("host_choose_new_file_name", "host_choose_new_file_name");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return FindWindowsByTitle("^New class$").empty(); }, Ms(8000)));
    ASSERT_NE(Program().WaitForMainWindow(), 0u);
    EXPECT_EQ(Program().Terminate(), 0);
    const std::string map = ReadFileText(Program().DataDir() / "chooser.map");
    std::string wide;
    for (char c : (folder / "Shapes.java").string()) {
        wide += c;
        wide += '\0';
    }
    EXPECT_NE(map.find(wide), std::string::npos) << map.size();
    EXPECT_EQ(map.find(std::string("*\0", 2)), std::string::npos) << "the pattern went into the name";
    EXPECT_FALSE(fs::exists(folder / "Shapes.java")) << "choosing a name makes no file";
}

// The start-up script keeps a value in an index file in the documents
// folder; the program writes the file when it lets go of it at the end.
TEST_F(HostObjectTest, StartupScriptKeepsAValueInAnIndexFile)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var f = getIndexFile('hostcheck');\n"
                      "  f.writeProperty('kept', 'indexed value 6x7');\n"
                      "}\n"
                      "!!/script\n");
    const fs::path file = Program().InstallDir() / "Documents" / "hostcheck.index";
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    EXPECT_TRUE(WaitUntil([&] { return fs::exists(file); }, Ms(8000))) << Program().Diagnosis();
    EXPECT_EQ(Program().Terminate(), 0);
    const std::string bytes = ReadFileText(file);
    std::string wide;
    for (char c : std::string("indexed value 6x7")) {
        wide += c;
        wide += '\0';
    }
    EXPECT_TRUE(bytes.find("indexed value 6x7") != std::string::npos || bytes.find(wide) != std::string::npos)
        << bytes.size();
}

} // namespace
