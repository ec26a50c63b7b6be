// Recording a macro in the running program: one hot key starts the
// recording, the user types into a file with real keys (text, Enter,
// Backspace and an arrow), a second hot key ends it and saves the macro as a
// script command, and a third runs that command on a fresh file: both files
// hold the same text on disk.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class MacroRecordTest : public ProgramTest {};

// Ctrl+Shift and the key, one record each, in one hot-key file.
std::string HotkeysFile(const std::vector<std::pair<std::string, int>>& bindings)
{
    // The file is a version, the records, and a record with an empty path
    // that ends them; the empty record's size is that of the end.
    const std::string none = HotkeysFileBytes("", "", 0, 0);
    const size_t endSize = (none.size() - 4) / 2;
    std::string out = none.substr(0, 4);
    for (const auto& [script, key] : bindings) {
        const std::string one = HotkeysFileBytes(script, "Ctrl + Shift + F", 6, key);
        out += one.substr(4, one.size() - 4 - endSize);
    }
    return out + none.substr(none.size() - endSize);
}

// A path as the inside of a single-quoted script string.
std::string Quoted(const std::filesystem::path& path)
{
    std::string out;
    for (char c : path.string()) {
        if (c == '\\' || c == '\'') out += '\\';
        out += c;
    }
    return out;
}

TEST_F(MacroRecordTest, AMacroRecordedWithHotKeysReplaysTheTypingOnAFreshFile)
{
    const auto typed = Program().AddDocument("Typed.txt", "");
    const auto fresh = Program().WorkDir() / "Fresh.txt";
    // The macro's script file is there, empty, when the program binds its
    // hot key (a hot key to a missing file is dropped at start-up).
    const auto macro = Program().AddTool("Scripts/Macro.script", "");
    // The library the recorded lines call: Insert at the caret and KeyPress
    // through the Editor object.
    const auto start = Program().AddTool(
        "Scripts/StartRecording.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  Application.startMacroRecord();\n"
        "  Application.insertMacroLibraryCode(\n"
        "    'var e;\\n' +\n"
        "    'function Insert(t) {\\n' +\n"
        "    '  var s = e.getSelection();\\n' +\n"
        "    '  var r = e.insert(s.endLineIndex, s.endCharIndex, t);\\n' +\n"
        "    '  e.select(r.endLineIndex, r.endCharIndex);\\n' +\n"
        "    '}\\n' +\n"
        "    'function KeyPress(key, shift, ctrl) { e.insertKeyDown(key, shift, ctrl); }\\n');\n"
        "}\n"
        "!!/script\n");
    const auto end = Program().AddTool(
        "Scripts/EndRecording.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var recorded = Application.endMacroRecord();\n"
        "  Host.getActiveEditor().save();\n"
        "  var text = '!!script\\n' + recorded.value +\n"
        "    'function DoCommand() {\\n' +\n"
        "    '\\tHost.newEditor(\\'" + Quoted(fresh) + "\\', true);\\n' +\n"
        "    '\\te = Host.getActiveEditor();\\n' +\n"
        "    recorded.key +\n"
        "    '\\te.save();\\n' +\n"
        "    '}\\n!!/script\\n';\n"
        "  Host.newEditor('" + Quoted(macro) + "', true);\n"
        "  var m = Host.getActiveEditor();\n"
        "  m.insert(0, 0, text);\n"
        "  m.save();\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin",
                  HotkeysFile({{start.string(), 0x74}, {end.string(), 0x75}, {macro.string(), 0x76}}));

    const XWindow main = StartAndWaitForMainWindow({typed.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Typed.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));

    ASSERT_TRUE(Key("ctrl+shift+F5"));
    ASSERT_TRUE(TypeText("ab"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(TypeText("cd"));
    ASSERT_TRUE(Key("BackSpace Left"));
    ASSERT_TRUE(TypeText("x"));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(Program().WaitForFile(macro, "!!/script")) << Program().Diagnosis();
    const std::string expected = ReadFileText(typed);
    EXPECT_TRUE(expected == "ab\nxc" || expected == "ab\r\nxc") << expected;
    std::string recorded = ReadFileText(macro);
    std::erase(recorded, '\r');
    EXPECT_NE(recorded.find("\tInsert(\"\\n\");\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tKeyPress(0x2e,false,false); // DELETE\n"), std::string::npos) << recorded;
    // The hot keys' script commands started and ended the recording: they
    // are no steps of it.
    EXPECT_EQ(recorded.find("RunDoCommand"), std::string::npos) << recorded;

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F7"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(fresh) == expected; }))
        << "replayed: [" << ReadFileText(fresh) << "]\nmacro:\n" << recorded << Program().Diagnosis();
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The REC pane's middle in window coordinates, and whether its text is in
// the text colour (recording) rather than grey.
struct RecPane {
    int x = -1, y = -1;
    bool on = false;
};

RecPane FindRecPane(const Image& shot)
{
    const StatusBarEdges bar = FindStatusBar(shot, kStatusBarBorderedPanes);
    if (bar.edges.size() != kStatusBarBorderedPanes) return {};
    const int left = bar.edges.back();
    return {left + 15, bar.y, shot.DarkPixels({left + 2, bar.y - 5, 26, 11}, 60) > 8};
}

// No hand-made file: the shipped Tools/Macro menu and the REC pane start and
// end the recording, and the menu's Play Last Macro repeats it in another file.
TEST_F(MacroRecordTest, TheRecPaneAndTheToolsMenuRecordAMacroThatPlaysBack)
{
    const auto typed = Program().AddDocument("Typed.txt", "");
    const auto fresh = Program().AddDocument("Fresh.txt", "");
    const XWindow main = StartAndWaitForMainWindow({typed.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Typed.txt") != std::string::npos; }));
    SettleAfterStart(main);

    // Play Last Macro before anything was recorded says so in a box (a
    // script fault would reach the output panel instead).
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+p"));
    XWindow box = 0;
    ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxOf(900)) != 0; })) << Program().Diagnosis();
    Program().Shot(box, "nothing-recorded");
    ASSERT_TRUE(FocusWindow(box));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return MessageBoxOf(900) == 0; }));

    auto shot = Program().SettledShot(main, "rec-off");
    ASSERT_TRUE(shot);
    const RecPane off = FindRecPane(*shot);
    ASSERT_GE(off.x, 0) << "no status bar found";
    EXPECT_FALSE(off.on);

    // Double-click REC: recording starts and the pane shows it.
    ASSERT_TRUE(DoubleClick(main, off.x, off.y));
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Program().Shot(main, "rec-on");
        return now && FindRecPane(*now).on;
    })) << Program().Diagnosis();

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("ab"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(TypeText("cd"));
    ASSERT_TRUE(Key("BackSpace"));
    ASSERT_TRUE(TypeText("x"));
    // Tools/Macro/Record or Stop Macro ends it and keeps the macro.
    ASSERT_TRUE(Key("alt+t"));
    ASSERT_TRUE(Key("c"));
    ASSERT_TRUE(Key("r"));
    const auto kept = Program().DataDir() / "Macros" / "Last Macro.script";
    if (!Program().WaitForFile(kept, "!!/script")) {
        Program().Shot(0, "macro-not-kept");
        FAIL() << "no macro kept" << Program().Diagnosis();
    }
    std::string recorded = ReadFileText(kept);
    std::erase(recorded, '\r');
    EXPECT_NE(recorded.find("\tInsert(\"\\n\");\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find("\tKeyPress(0x2e,false,false); // DELETE\n"), std::string::npos) << recorded;
    EXPECT_EQ(recorded.find("Record.script"), std::string::npos) << recorded;
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Program().Shot(main, "rec-off-again");
        return now && !FindRecPane(*now).on;
    }));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(WaitUntil([&] { return ReadFileText(typed).size() >= 5; }));

    // Another file, and the hot key of Play Last Macro.
    ASSERT_TRUE(OpenThroughDialog(Program(), main, fresh));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Fresh.txt") != std::string::npos; }));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+p"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] {
        std::string text = ReadFileText(fresh);
        std::erase(text, '\r');
        return text == "ab\ncx";
    })) << "played back: [" << ReadFileText(fresh) << "]\nmacro:\n" << recorded;
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
