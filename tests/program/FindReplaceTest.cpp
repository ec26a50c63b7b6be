// Find and replace in the running program with the real keyboard: Ctrl+F
// opens the Find dialog, a typed word and Enter select it in the editor
// (read back through the clipboard), Ctrl+H turns it into the Replace
// dialog, Replace All changes every match, and the saved file shows it.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

using namespace progtest;

namespace {

class FindReplaceTest : public ProgramTest {};

} // namespace

TEST_F(FindReplaceTest, FindSelectsTheTypedWordAndReplaceAllChangesTheSavedFile)
{
    const auto file = Program().AddDocument("Find.txt", "alpha beta\ngamma beta delta\nbetamax\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Find.txt") != std::string::npos; }));
    SettleAfterStart(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+f"));
    const XWindow find = WaitForWindowByTitle("^Find$");
    ASSERT_NE(find, 0u) << "Ctrl+F shows the Find dialog";
    ASSERT_TRUE(TypeText("gamma"));
    ASSERT_TRUE(Key("Return"));
    // Wait for the dialog to have handled Enter before taking its picture.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Find.txt") != std::string::npos; }));
    Program().SettledShot(find, "find_dialog");
    KeepShot("find_dialog", "program_find_dialog");
    Program().SettledShot(main, "found_in_editor");
    KeepShot("found_in_editor", "program_found_in_editor");

    // The dialog keeps the keyboard: Escape closes it and the editor copies its selection.
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Find$"));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+c"));
    std::string copied;
    EXPECT_TRUE(WaitUntil([&] { return (copied = ReadClipboard()) == "gamma"; })) << "selected: [" << copied << "]";

    // Replace All keeps inside a selection: the caret goes to the start
    // first. Ctrl+H then starts with the last find text, all of it selected.
    ASSERT_TRUE(Key("ctrl+Home ctrl+h"));
    const XWindow replace = WaitForWindowByTitle("^Replace$");
    ASSERT_NE(replace, 0u);
    ASSERT_TRUE(TypeText("beta"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("BETA"));
    Program().SettledShot(replace, "replace_dialog");
    KeepShot("replace_dialog", "program_replace_dialog");
    ASSERT_TRUE(Key("alt+a"));
    // The count comes as a notice; Enter closes it.
    const XWindow notice = WaitForWindowByTitle("^Notice$");
    ASSERT_NE(notice, 0u) << "Replace All reports its count";
    Program().SettledShot(notice, "replace_all_notice");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Notice$"));
    // The keyboard is back in the dialog: Escape closes it. The focus moves
    // back through the X server, which may take a moment under load.
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == replace; })) << "focus on " << FocusedWindow();
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Replace$"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find('*') != std::string::npos; }))
        << "the document is modified: " << WindowTitle(main);

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "alpha BETA\ngamma BETA delta\nBETAmax\n"; }))
        << "on disk: [" << ReadFileText(file) << "]";
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
}

// A word selected with the keyboard becomes the find text: F3 goes on to
// its next occurrence without any dialog.
TEST_F(FindReplaceTest, AWordSelectedWithKeysIsWhatF3FindsNext)
{
    const auto file = Program().AddDocument("Next.txt", "alpha beta\ngamma beta delta\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Next.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home ctrl+Right shift+Right shift+Right shift+Right shift+Right F3"));
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "alpha beta\ngamma X delta\n"; }))
        << "on disk: [" << ReadFileText(file) << "]";
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
}

// A macro recorded while the user finds and replaces with the keyboard
// (Ctrl+H, typed texts, Enter for Find Next, Alt+R for Replace, then F3)
// holds each step as a line; replayed from where the recording ended, the
// lines find, replace and find again further down, as the saved file shows.
TEST_F(FindReplaceTest, RecordedFindStepsReplayFromWhereTheRecordingEnded)
{
    const auto file = Program().AddDocument("Macro.txt", "cat one\ncat two\ncat three\ncat four\n");
    // One hot key starts the recording; pressed again it ends it, writes
    // the macro to the settings and replays it on the active editor with a
    // small library that maps the recorded calls onto the Editor object.
    const auto script = Program().AddTool(
        "Scripts/macro.script",
        "!!script\n"
        "var ed;\n"
        "function Sel() { return ed.getSelection(); }\n"
        "function GetSelectionStartLineIndex() { return Sel().startLineIndex; }\n"
        "function GetSelectionStartCharIndex() { return Sel().startCharIndex; }\n"
        "function GetSelectionEndLineIndex() { return Sel().endLineIndex; }\n"
        "function GetSelectionEndCharIndex() { return Sel().endCharIndex; }\n"
        "function Find(t, l, c, down, mc, ww, re, rep) {\n"
        "  var d = ed.findFirstEx(t, l, c, down, mc, ww, re, rep); if (d) ed.select(d.range); }\n"
        "function FindReplace(t, l, c, down, mc, ww, re, smart, rep) {\n"
        "  var d = ed.findFirstEx(t, l, c, down, mc, ww, re, rep);\n"
        "  if (d) { var r = ed.replace(rep, d); ed.select(r.endLineIndex, r.endCharIndex); } }\n"
        "function KeyPress(key, shift, ctrl) { ed.insertKeyDown(key, shift, ctrl); }\n"
        "function RunDoCommand() {}\n"
        "function DoCommand(id, p) {\n"
        "  if (!Application.inMacroRecord()) {\n"
        "    Application.startMacroRecord();\n"
        "    Application.setConfiguration('Check', 'recording', 'on');\n"
        "    return;\n"
        "  }\n"
        "  var macro = Application.endMacroRecord().key;\n"
        "  Application.setConfiguration('Check', 'macro', macro.replace(/\\t/g, '').replace(/\\n/g, '|'));\n"
        "  ed = Host.getActiveEditor();\n"
        "  eval(macro);\n"
        "  ed.save();\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F8", 6, 0x77));
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Macro.txt") != std::string::npos; }));
    SettleAfterStart(main);
    const auto settings = [&] { return ReadFileText(Program().SettingsFile()); };

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home ctrl+shift+F8"));
    ASSERT_TRUE(WaitUntil([&] { return settings().find("recording=on") != std::string::npos; })) << settings();
    ASSERT_TRUE(Key("ctrl+h"));
    const XWindow replace = WaitForWindowByTitle("^Replace$");
    ASSERT_NE(replace, 0u);
    ASSERT_TRUE(TypeText("cat"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("dog"));
    // Find Next selects the first one; Replace replaces it at once.
    ASSERT_TRUE(Key("Return alt+r Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Replace$"));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("F3 ctrl+shift+F8"));

    const std::string find = "Find(\"cat\", GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), true, true, "
                             "false, false, \"\");|";
    const std::string replaced = "FindReplace(\"cat\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), "
                                 "true, true, false, false, false, \"dog\");|";
    EXPECT_TRUE(WaitUntil([&] { return settings().find("macro=") != std::string::npos; })) << settings();
    const std::string text = settings();
    EXPECT_NE(text.find("macro=" + find + replaced + find + "\n"), std::string::npos) << text;
    // Recorded: the first "cat" replaced, the second found. Replayed from
    // there: the third found and replaced, the fourth found.
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "dog one\ncat two\ndog three\ncat four\n"; }))
        << "on disk: [" << ReadFileText(file) << "]";
    EXPECT_TRUE(Program().SanitizerReport().empty()) << Program().SanitizerReport();
}
