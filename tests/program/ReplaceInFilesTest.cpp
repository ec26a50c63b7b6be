// Replace in Files for scripts in the running program: a hot key's script
// asks the user for the parameters of a replace across files
// (Host.chooseReplaceInFilesParameters); the user fills the dialog with real
// keys and the script reads the choices back from the program's find
// settings. Escape gives the script nothing and leaves the settings alone.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class ReplaceInFilesTest : public ProgramTest {
protected:
    std::string Setting(const std::string& key)
    {
        const std::string text = ReadFileText(Program().SettingsFile());
        const size_t at = text.find("\n" + key + "=");
        if (at == std::string::npos) return "";
        const size_t from = at + key.size() + 2;
        return text.substr(from, text.find_first_of("\r\n", from) - from);
    }
};

TEST_F(ReplaceInFilesTest, AScriptGetsWhatTheUserTypedIntoTheDialog)
{
    const auto tree = Program().WorkDir() / "tree";
    std::filesystem::create_directories(tree);
    const auto script = Program().AddTool(
        "Scripts/replace.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var fp = Host.getGlobal('FindParameters');\n"
        "  var before = String(fp.caseSensitive);\n"
        "  var r = Host.chooseReplaceInFilesParameters('Replace Test');\n"
        "  Application.setConfiguration('Check', 'chosen', String(r) + '|' + fp.findWhat + '|' +\n"
        "    fp.replaceWith + '|' + fp.fileTypes + '|' + fp.searchPath + '|' +\n"
        "    (String(fp.caseSensitive) != before));\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    // Cancelled: the script gets nothing.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    XWindow dialog = WaitForWindowByTitle("^Replace Test$");
    ASSERT_NE(dialog, 0u) << "the script's caption is the dialog's title";
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Replace Test$"));
    EXPECT_TRUE(WaitUntil([&] { return Setting("chosen").rfind("undefined|", 0) == 0; })) << Setting("chosen");
    const std::string untouched = Setting("chosen");
    EXPECT_EQ(untouched.substr(untouched.size() - 6), "|false") << untouched;

    // Filled in with the keyboard: find what has the keyboard first, Tab
    // goes on (selecting each field's text), Space checks "Match case" and
    // Enter is "Replace".
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    dialog = WaitForWindowByTitle("^Replace Test$");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(TypeText("old text"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("new text"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("*.txt;*.md"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText(tree.string() + "/"));
    ASSERT_TRUE(Key("Tab Tab space"));
    Program().SettledShot(dialog, "replace_in_files_dialog");
    KeepShot("replace_in_files_dialog", "program_replace_in_files_dialog");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Replace Test$"));
    // The place loses its trailing separator.
    const std::string expected = "true|old text|new text|*.txt;*.md|" + tree.string() + "|true";
    EXPECT_TRUE(WaitUntil([&] { return Setting("chosen") == expected; })) << Setting("chosen");
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
}

} // namespace
