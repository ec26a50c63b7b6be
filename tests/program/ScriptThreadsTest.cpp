// A tool script run asynchronously, on a thread of its own, as a hot key's
// script starts it: its three edits of a document undo with one Ctrl+Z as
// they would from a script on the user-interface thread, it reads the text
// another program put on the clipboard at its first try, and it names the
// registry's hives in any letter case. What the script sees goes to the
// settings file; the document is saved and read back.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

using namespace progtest;

namespace {

// Another program holding a text on the clipboard: xclip in the foreground,
// ended by its process id when the test is done.
class ClipboardOwner {
public:
    explicit ClipboardOwner(const std::filesystem::path& textFile)
    {
        const std::string command = "DISPLAY=" + TestDisplay() + " xclip -quiet -selection clipboard -i '" +
                                    textFile.string() + "' >/dev/null 2>&1 & echo $!";
        if (FILE* out = ::popen(command.c_str(), "r")) {
            char line[32] = {};
            if (std::fgets(line, sizeof line, out)) pid_ = std::atoi(line);
            ::pclose(out);
        }
    }
    ~ClipboardOwner()
    {
        if (pid_ > 0) ::kill(pid_, SIGTERM);
    }
    ClipboardOwner(const ClipboardOwner&) = delete;
    ClipboardOwner& operator=(const ClipboardOwner&) = delete;
    bool Running() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
};

class ScriptThreadsTest : public ProgramTest {};

TEST_F(ScriptThreadsTest, AnAsynchronousScriptUndoesAsOneStepReadsTheClipboardAndTheRegistry)
{
    const auto file = Program().AddDocument("Notes.txt", "base\n");
    // The script's file as the hot key's script hands it to Host.run.
    const auto async = Program().AddTool(
        "Check/edits.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var editor = Host.getEditor('" + file.string() + "');\n"
        "  editor.insert(0, 0, 'A');\n"
        "  editor.insert(0, 0, 'B');\n"
        "  editor.append('C');\n"
        "  Application.setConfiguration('Check', 'clip', String(Application.getClipboardText()));\n"
        "  Application.setRegistryValue('HKEY_CURRENT_USER', 'Software\\\\VeskCheck', 'threads', '1');\n"
        "  var key = 'Software\\\\VeskCheck';\n"
        "  Application.setConfiguration('Check', 'hives',\n"
        "      Application.getRegistryValue('hkey_current_user', key, 'threads') + '|' +\n"
        "      Application.getRegistryValue('Hkey_Current_User', key, 'threads') + '|' +\n"
        "      Application.getRegistryValue('HKEY_CURRENT_USER', key, 'threads') + '|' +\n"
        "      Application.getRegistryValue('HKCU', key, 'threads') + '|');\n"
        "  Application.setConfiguration('Check', 'done', 'yes');\n"
        "}\n"
        "!!/script\n");
    const auto starter = Program().AddTool("Check/start.script",
                                           "!!script\n"
                                           "function DoCommand(id, p) {\n"
                                           "  Application.setConfiguration('Check', 'started', String(Host.run('" +
                                               async.string() + "', true)));\n"
                                           "}\n"
                                           "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(starter.string(), "Ctrl + Shift + F6", 6, 0x75));
    const auto clipText = Program().WorkDir() / "clip.txt";
    WriteFileText(clipText, "from another program");
    const ClipboardOwner other(clipText);
    ASSERT_TRUE(other.Running()) << "xclip did not start";
    // (xclip may take a while to own the clipboard on a loaded machine.)
    ASSERT_TRUE(WaitUntil([] { return ReadClipboard() == "from another program"; }, Ms(20000)));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Notes.txt"); })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("done=yes"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    EXPECT_TRUE(SettingsHold("started=true"));
    // The first read from the script's thread gets the other program's text.
    EXPECT_TRUE(SettingsHold("clip=from another program")) << ReadFileText(Program().SettingsFile());
    // The long name in any letter case reaches the hive; the short one none.
    EXPECT_TRUE(SettingsHold("hives=1|1|1||")) << ReadFileText(Program().SettingsFile());

    // One Ctrl+Z takes back the whole call: the saved file is as it was.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Notes.txt") && WindowTitle(main).find('*') == std::string::npos; }))
        << WindowTitle(main);
    EXPECT_EQ(ReadFileText(file), "base\n");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
