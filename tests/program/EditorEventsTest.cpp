// The editor events of the tools folder get the view's Editor object: the
// opened file's handler writes into the file it names (not into the file
// that was active before), the configuring handler sees an Editor while the
// text is read, the closing handler names the file that closes, and the
// object it hands on, called by a hot key's script once the window has
// gone, answers without harm. What the handlers see goes to the settings
// file; the documents are saved and read back.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class EditorEventsTest : public ProgramTest {};

TEST_F(EditorEventsTest, EditorEventsGetTheViewsEditorObject)
{
    Program().AddTool("EventHandlers/File/onFileOpened.script",
                      "!!script\n"
                      "function OnNotify(editor) {\n"
                      "  var r;\n"
                      "  try {\n"
                      "    editor.insert(0, 0, 'X');\n"
                      "    var same = Host.getEditor(editor.path);\n"
                      "    r = editor.type + '|' + editor.name + '|' + editor.copy(0, 0, 0, 2) + '|' +\n"
                      "        (same ? same.name : 'none');\n"
                      "  } catch (e) { r = 'error ' + e.message; }\n"
                      "  Application.setConfiguration('Check', 'opened',\n"
                      "      Application.getConfiguration('Check', 'opened', '') + r + '/');\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("EventHandlers/File/onConfigureEditor.script",
                      "!!script\n"
                      "function OnNotify(editor, text) {\n"
                      "  var r;\n"
                      "  try { r = editor.type; } catch (e) { r = 'error ' + e.message; }\n"
                      "  Application.setConfiguration('Check', 'configured',\n"
                      "      Application.getConfiguration('Check', 'configured', '') + r + ':' + text.substr(0, 5) + '/');\n"
                      "}\n"
                      "!!/script\n");
    // The closing handler hands the object on; a hot key's script calls it
    // once the window has gone.
    Program().AddTool("EventHandlers/File/onCloseFile.script",
                      "!!script\n"
                      "function OnNotify(editor) {\n"
                      "  var r;\n"
                      "  try { r = editor.type + '|' + editor.name; } catch (e) { r = 'error ' + e.message; }\n"
                      "  Application.setConfiguration('Check', 'closed', r);\n"
                      "  Application.setEvent('closedEditor', editor);\n"
                      "}\n"
                      "!!/script\n");
    const auto later = Program().AddTool("Check/later.script",
                                         "!!script\n"
                                         "function DoCommand(id, p) {\n"
                                         "  var editor = Application.getEvent('closedEditor', 'later'), r;\n"
                                         "  try { r = 'insert ' + editor.insert(0, 0, 'late') + '|' + editor.name; }\n"
                                         "  catch (e) { r = 'error ' + e.message; }\n"
                                         "  Application.setConfiguration('Check', 'late', r);\n"
                                         "}\n"
                                         "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(later.string(), "Ctrl + Shift + F6", 6, 0x75));
    const auto first = Program().AddDocument("First.txt", "first\n");
    const auto second = Program().AddDocument("Second.txt", "second\n");
    const XWindow main = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "First.txt"); })) << WindowTitle(main);
    SettleAfterStart(main);
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("opened=Editor|First.txt|Xf|First.txt/"); }))
        << ReadFileText(Program().SettingsFile());

    // The second file opens while the first is active: its handler names
    // and changes the second one.
    ASSERT_TRUE(OpenThroughDialog(Program(), main, second));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Second.txt"); })) << WindowTitle(main);
    EXPECT_TRUE(WaitUntil([&] {
        return SettingsHold("opened=Editor|First.txt|Xf|First.txt/Editor|Second.txt|Xs|Second.txt/");
    })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("Editor:first/")) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("Editor:secon/")) << ReadFileText(Program().SettingsFile());

    // Saved and closed: the closing handler names the closing file; its
    // later call finds no window and changes nothing.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(second) == "Xsecond\n"; })) << ReadFileText(second);
    ASSERT_TRUE(Key("ctrl+F4"));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "First.txt"); })) << WindowTitle(main);
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("closed=Editor|Second.txt"); }))
        << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("late="); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("late=insert undefined|Second.txt")) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(Program().Running());
    EXPECT_EQ(ReadFileText(second), "Xsecond\n");

    // The first file keeps its handler's change too.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(first) == "Xfirst\n"; })) << ReadFileText(first);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
