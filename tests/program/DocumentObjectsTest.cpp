// The outline and document script objects in the running program, driven
// by hot keys on text the user typed with real keys: a script folds the
// typed lines through the Lines object (the rows go from the screen and
// come back with Ctrl+Z), and a script closes the document through its
// Document object and opens it again where the user's selection was.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class DocumentObjectsTest : public ProgramTest {};

std::string Plain(const std::filesystem::path& path)
{
    std::string text = ReadFileText(path);
    std::erase(text, '\r');
    return text;
}

// First press: lines 0 to 3 go under line 0, folded, as one step named
// "Nest". Second press: the script writes what the Lines object answers
// at the end of the text and saves.
TEST_F(DocumentObjectsTest, AHotKeysScriptFoldsTheTypedLinesAndCtrlZUnfoldsThem)
{
    const auto file = Program().AddDocument("Outline.txt", "");
    const auto script = Program().AddTool(
        "Scripts/outline.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  var e = Host.getActiveEditor();\n"
        "  var l = e.getLines();\n"
        "  if (!l.anyChildLines()) { l.demoteLines(0, 3, true); l.update('Nest'); return; }\n"
        "  var t = l.childrenVisible(0) + ' ' + l.getParentLineIndex(2) + ' ' + l.isVisible(2) + ' ' +\n"
        "          l.getFirstChildLineIndex(0) + ' ' + l.getLastSiblingLineIndex(3) + ' ' + e.getLastCommandName();\n"
        "  e.append('\\r\\n' + t);\n"
        "  e.save();\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F9", 6, 0x78));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Outline.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    const char* lines[] = {"alpha one", "beta two two", "gamma three three", "delta four four four"};
    for (int i = 0; i < 4; ++i) {
        if (i) ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(TypeText(lines[i]));
    }
    const std::string typed = "alpha one\nbeta two two\ngamma three three\ndelta four four four";
    ASSERT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        return Plain(file) == typed;
    })) << Plain(file);
    // The text of the second to fourth rows (right of the line numbers).
    const Rect textRows{55, 95, 500, 45};
    const auto before = Program().SettledShot(main, "outline_before_fold");
    ASSERT_TRUE(before.has_value());
    const int inkBefore = before->DarkPixels(textRows);

    ASSERT_TRUE(Key("ctrl+shift+F9"));
    // Three of the four rows leave the screen.
    int inkFolded = inkBefore;
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Program().Shot(main, "outline_folded");
        if (now) inkFolded = now->DarkPixels(textRows);
        return inkFolded * 4 < inkBefore;
    })) << "ink before " << inkBefore << ", folded " << inkFolded;
    const auto folded = Program().SettledShot(main, "outline_folded");
    ASSERT_TRUE(folded.has_value());
    KeepShot("outline_folded", "LinesObjectFolded");

    ASSERT_TRUE(Key("ctrl+shift+F9"));
    EXPECT_TRUE(WaitUntil([&] { return Plain(file) == typed + "\nfalse 0 false 1 2 Nest"; })) << Plain(file);

    // One Ctrl+Z takes the second script's line back, the next the fold.
    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(Key("ctrl+z"));
    int inkAfter = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const auto now = Program().Shot(main, "outline_unfolded");
        if (now) inkAfter = now->DarkPixels(textRows);
        return inkAfter * 10 >= inkBefore * 9;
    })) << "ink before " << inkBefore << ", after undo " << inkAfter;
    EXPECT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        return Plain(file) == typed;
    })) << Plain(file);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The user selects backwards with Shift+Left; a hot key's script takes the
// open document as a Document object, closes its window and opens it
// again: the new window has the user's selection, which the script writes
// at the end of the file with what the Document answers.
TEST_F(DocumentObjectsTest, ADocumentObjectReopensItsWindowWithTheUsersSelection)
{
    const auto file = Program().AddDocument("Reopen.txt", "");
    const auto script = Program().AddTool(
        "Scripts/reopen.script",
        "!!script\nfunction DoCommand(id, p) {\n"
        "  function at(e) { var r = e.getSelection(); return r.startLineIndex + ':' + r.startCharIndex + '-' +\n"
        "                   r.endLineIndex + ':' + r.endCharIndex; }\n"
        "  var d = Host.getDocument(0);\n"
        "  var first = at(Host.getActiveEditor());\n"
        "  d.setProperty('seen', first);\n"
        "  var closed = d.close(true, false);\n"
        "  var e = d.open();\n"
        "  e.append('\\r\\n' + d.type + ' ' + closed + ' ' + d.exists() + ' ' + d.directory() + ' ' +\n"
        "           d.getProperty('seen') + ' ' + at(e));\n"
        "  e.save();\n"
        "}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F10", 6, 0x79));

    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Reopen.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("first"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(TypeText("second line"));
    const std::string typed = "first\nsecond line";
    ASSERT_TRUE(WaitUntil([&] {
        Key("ctrl+s");
        return Plain(file) == typed;
    })) << Plain(file);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(Key("shift+Left"));
    ASSERT_TRUE(Key("ctrl+shift+F10"));
    EXPECT_TRUE(WaitUntil([&] { return Plain(file).rfind(typed + "\nDocument true true false ", 0) == 0; }))
        << Plain(file);
    const std::string text = Plain(file);
    const std::string tail = text.substr(std::min(text.size(), (typed + "\nDocument true true false ").size()));
    // The selection before the close and in the new window: one and the same.
    const auto space = tail.find(' ');
    ASSERT_NE(space, std::string::npos) << text;
    EXPECT_EQ(tail.substr(0, space), tail.substr(space + 1)) << text;
    EXPECT_TRUE(tail.substr(0, space) == "1:11-1:7" || tail.substr(0, space) == "1:7-1:11") << text;
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
