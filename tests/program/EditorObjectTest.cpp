// The Editor script object in the running program: a hot key's script takes
// the active editor, inserts text in three places and selects the first
// insert; one real Ctrl+Z then takes all three inserts back, as one step.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class EditorObjectTest : public ProgramTest {};

TEST_F(EditorObjectTest, AScriptsInsertsUndoWithOneCtrlZ)
{
    const std::string original = "first line\nsecond line\n";
    const auto file = Program().AddDocument("Target.txt", original);
    const auto script = Program().AddTool(
        "Scripts/edit.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var e = Host.getActiveEditor();\n"
        "  e.insert(0, 0, 'ONE ');\n"
        "  e.insert(1, 6, ' TWO');\n"
        "  e.insert(1, 32000, ' THREE');\n"
        "  e.select(0, 0, 0, 4);\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Target.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    const auto before = Program().SettledShot(main, "editor_object_before_script");
    ASSERT_TRUE(before.has_value());
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    // The edits show on screen with no further input: the first rows of the
    // text (the editor opens at the main window's top left) gain the inserted
    // words and the selection.
    const Rect firstRows{30, 80, 600, 60};
    int inkBefore = before->DarkPixels(firstRows);
    int inkAfter = inkBefore;
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Program().Shot(main, "editor_object_script_shown");
        if (now) inkAfter = now->DarkPixels(firstRows);
        return inkAfter > inkBefore + 100;
    })) << "ink before " << inkBefore << ", after " << inkAfter;
    const std::string edited = "ONE first line\nsecond TWO line THREE\n";
    // Saved until the script's edits are in the file.
    EXPECT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        return ReadFileText(file) == edited;
    })) << ReadFileText(file);
    const auto shot = Program().SettledShot(main, "editor_object_after_script");
    ASSERT_TRUE(shot.has_value());
    KeepShot("editor_object_after_script", "EditorObjectAfterScript");

    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == original; })) << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The user puts the caret on a line with the keyboard; a hot key's script
// copies that line without its surrounding blanks to the end of the file
// with `append`, names its step and saves; one Ctrl+Z takes it back.
TEST_F(EditorObjectTest, AScriptAppendsTheLineAtTheCaretTheUserChose)
{
    const std::string original = "first\n  second line \t\nthird";
    const auto file = Program().AddDocument("Lines.txt", original);
    const auto script = Program().AddTool(
        "Scripts/append.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var e = Host.getActiveEditor();\n"
        "  var line = e.getSelection().endLineIndex;\n"
        "  e.select(line, 0, line, 32000);\n"
        "  var r = e.getSelection();\n"
        "  e.trim(r);\n"
        "  e.append('\\r\\n' + e.copy(r) + ' ' + e.getLineCount());\n"
        "  e.update('Copy line', false);\n"
        "  e.append(' ' + e.getLastCommandName());\n"
        "  e.save();\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Lines.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    // The script saves the file itself.
    const std::string edited = "first\n  second line \t\nthird\nsecond line 3 Copy line";
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == edited; })) << ReadFileText(file);

    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == original; })) << ReadFileText(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The user types a text with real keys; a hot key's script takes the find
// text from the program's find settings (the script global
// "FindParameters"), replaces every match it finds with findFirst and
// findNext, and writes the count at the end of the file, which it saves. At
// File/Exit the find settings go into FindParameters.bin with that text.
TEST_F(EditorObjectTest, AScriptSearchesTheTextTheUserTypedAndTheFindSettingsOutlastTheRun)
{
    const auto file = Program().AddDocument("Typed.txt", "");
    const auto script = Program().AddTool(
        "Scripts/search.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var e = Host.getActiveEditor();\n"
        "  var fp = Host.getGlobal('FindParameters');\n"
        "  fp.updateFindWhat('cat');\n"
        "  var d = e.findFirst(fp.findWhat, 0, 0, true, false);\n"
        "  var n = 0;\n"
        "  while (d && d.found && n < 50) { ++n; e.replace('dog', d); if (!e.findNext(d)) break; }\n"
        "  var word = e.findFirst('^\\\\w+', 1, 0, true, true, true);\n"
        "  e.append('\\r\\n' + n + ' ' + fp.type + ' ' + (word ? word.range.startLineIndex : -1));\n"
        "  e.save();\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F7", 6, 0x76));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Typed.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    // The new file's line ends are the program's choice: compared without CR.
    const auto plain = [&] {
        std::string text = ReadFileText(file);
        std::erase(text, '\r');
        return text;
    };
    ASSERT_TRUE(TypeText("A Cat sat"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(TypeText("catalog cat"));
    // Saved once the typing has reached the document.
    ASSERT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        return plain() == "A Cat sat\ncatalog cat";
    })) << plain();
    ASSERT_TRUE(Key("ctrl+shift+F7"));
    const std::string edited = "A dog sat\ndogalog dog\n3 FindParameters 1";
    EXPECT_TRUE(WaitUntil([&] { return plain() == edited; })) << plain();
    ExitThroughFileMenu();
    // Version 5, and the script's find text among the stored strings.
    const std::string stored = ReadFileText(Program().DataDir() / "FindParameters.bin");
    ASSERT_GE(stored.size(), 4u);
    EXPECT_EQ(stored.substr(0, 4), std::string("\x05\0\0\0", 4));
    EXPECT_NE(stored.find(std::string("\x06\0\0\0c\0a\0t\0", 10)), std::string::npos);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The user types two lines; a hot key's script marks the second as a block,
// reads it back through the Block, bookmarks the first line, renames the
// file, writes what it learnt at the end, saves and closes the window. The
// new file holds it all, the old name is gone and the window has closed.
TEST_F(EditorObjectTest, AScriptMarksRenamesAndClosesTheFileTheUserTyped)
{
    const auto file = Program().AddDocument("Before.txt", "");
    const auto renamed = file.parent_path() / "After.txt";
    const auto script = Program().AddTool(
        "Scripts/marks.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var e = Host.getActiveEditor();\n"
        "  var r = e.getSelection(); r.startLineIndex = 1; r.startCharIndex = 0; r.endLineIndex = 1;"
        " r.endCharIndex = 5;\n"
        "  var k = e.newBlock(r);\n"
        "  var b = e.newBookmark(0);\n"
        "  var text = k.readValue() + ' ' + b.startLineIndex + ' ' + e.getBlockCount();\n"
        "  var moved = e.rename(e.path.replace('Before.txt', 'After.txt'));\n"
        "  e.append('\\r\\n' + text + ' ' + moved + ' ' + e.name + ' ' + e.lock());\n"
        "  e.save();\n"
        "  e.close();\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F8", 6, 0x77));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Before.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("top"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(TypeText("block here"));
    const auto plain = [](const std::filesystem::path& path) {
        std::string text = ReadFileText(path);
        std::erase(text, '\r');
        return text;
    };
    ASSERT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        return plain(file) == "top\nblock here";
    })) << plain(file);
    ASSERT_TRUE(Key("ctrl+shift+F8"));
    EXPECT_TRUE(WaitUntil([&] { return plain(renamed) == "top\nblock here\nblock 0 1 true After.txt true"; }))
        << plain(renamed);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("After.txt") == std::string::npos; }))
        << WindowTitle(main);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
