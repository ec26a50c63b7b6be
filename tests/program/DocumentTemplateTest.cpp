// Document types and workspace tabs from scripts in the running program: a
// start-up script changes the text type's tab settings, which the open
// editor takes at once and the next run keeps; a type given pages through
// addTabView opens its files in a window with those pages; a smart key a
// script registers runs its handler when typed; a script adds a tab to the
// workspace panel and finds it there, and a click on a tab's button makes it
// the current one. Scripts write what they see to the settings file, which
// the test reads.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace progtest;

namespace {

class DocumentTemplateTest : public ProgramTest {};

TEST_F(DocumentTemplateTest, AScriptsTabSettingsReachTheOpenEditorAndTheNextRun)
{
    // After the file opened: the change must reach the window already there.
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var t = Application.getDocumentTemplate('TXT');\n"
                      "  t.tabWidth = 40;\n"
                      "  t.tabWidth = 3;\n"
                      "  t.useSpacesForTab = true;\n"
                      "  var none = Application.getDocumentTemplate('nosuchtype');\n"
                      "  Application.defaultFileType = 'java';\n"
                      "  Application.setConfiguration('Check', 'default', Application.defaultFileType);\n"
                      "  Application.setConfiguration('Check', 'folder', Application.getUserTemplateFolder('txt') + '|' +\n"
                      "      Application.getUserTemplateFolder('nosuchtype') + '|');\n"
                      "  Application.setConfiguration('Check', 'type', t.getFileType() + '|' + t.tabWidth + '|' +\n"
                      "      t.useSpacesForTab + '|' + (none == null) + '|' + (Application.getDocumentTemplateList().count > 3));\n"
                      "}\n"
                      "!!/script\n");
    const auto file = Program().AddDocument("Notes.txt", "end\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("type=txt|3|true|true|true"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    EXPECT_TRUE(SettingsHold("default=.java"));
    // The user's templates of a type lie in the data folder, named after its handler folder.
    EXPECT_TRUE(SettingsHold("folder=" + Program().DataDir().string() + "/FileHandlers/")) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("/Templates||")) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Notes.txt") != std::string::npos; }));
    SettleAfterStart(main);

    // A Tab typed at the start of the file: three spaces, then the letter.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("x"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find('x') != std::string::npos; })) << ReadFileText(file);
    EXPECT_EQ(ReadFileText(file).substr(0, 7), "   xend") << ReadFileText(file);
    EXPECT_EQ(Program().Terminate(), 0);

    // The type's tab settings were kept for the next run, which types the same.
    const std::string settings = ReadFileText(Program().SettingsFile());
    EXPECT_NE(settings.find("TabInfo=3,"), std::string::npos) << settings;
    const auto second = Program().AddDocument("Second.txt", "end\n");
    const XWindow again = StartAndWaitForMainWindow({second.string()});
    ASSERT_NE(again, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(again).find("Second.txt") != std::string::npos; }));
    SettleAfterStart(again);
    ASSERT_TRUE(FocusWindow(again));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("y"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(second).find('y') != std::string::npos; })) << ReadFileText(second);
    EXPECT_EQ(ReadFileText(second).substr(0, 7), "   yend") << ReadFileText(second);
    EXPECT_EQ(Program().Terminate(), 0);
}

// A type defined with two pages: its file opens in a window whose own editor
// is the first page, and the page tabs show under it.
TEST_F(DocumentTemplateTest, ATypeWithTabViewsOpensItsFilesOnThosePages)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var t = Application.createDocumentType('Pagey', 'Pagey', 'Pagey files', '.pagey');\n"
                      "  t.addTabView('Source', 'source');\n"
                      "  t.addTabView('Notes', 'source', '', '.txt');\n"
                      "  Application.setConfiguration('Check', 'pages', t.type + '|' + t.isTextType());\n"
                      "}\n"
                      "!!/script\n");
    const auto file = Program().AddDocument("Plan.pagey", "plan\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("pages=DocumentTemplate|true"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Plan.pagey") != std::string::npos; }))
        << WindowTitle(main) << ReadFileText(Program().LogFile());
    SettleAfterStart(main);
    // The first page is the file's own editor: typing there saves into the file.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(TypeText("my "));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file).find("my plan") == 0; })) << ReadFileText(file);
    const auto shot = Program().SettledShot(main, "tab-views");
    ASSERT_TRUE(shot);
    KeepShot("tab-views", "DocumentTemplateTest-tab-views");
    // The page tabs lie in a strip under the editor: the bold "Source" after
    // the four scroll buttons, then "Notes", then nothing. The first such row
    // from the top (the output panel's tabs lie lower down).
    int strip = -1;
    for (int y = shot->Height() / 3; y < shot->Height() - 60 && strip < 0; ++y) {
        if (shot->DarkPixels({80, y - 4, 45, 9}) > 20 && shot->DarkPixels({138, y - 4, 36, 9}) > 8 &&
            shot->DarkPixels({185, y - 4, 80, 9}) == 0)
            strip = y;
    }
    ASSERT_GT(strip, 0) << "no page tabs under the editor";
    // The file's text shows at the top of the Source page; the Notes page
    // is an empty editor of its own. The rows begin right of column 58,
    // where the caret of an empty page stands.
    const Rect firstLine{59, 82, 60, 14};
    EXPECT_GT(shot->DarkPixels(firstLine), 10);
    ASSERT_TRUE(Click(main, 155, strip));
    std::optional<Image> notes;
    EXPECT_TRUE(WaitUntil([&] {
        notes = Program().SettledShot(main, "notes-page");
        return notes && notes->DarkPixels(firstLine) == 0;
    })) << "the Notes page did not come up";
    KeepShot("notes-page", "DocumentTemplateTest-notes-page");
    EXPECT_EQ(Program().Terminate(), 0);
}

// The second page's editor numbers its rows in a margin as wide as the
// Source page's, empty as it comes up and with twelve lines typed into it:
// "10:" shows whole, not cut to "0:".
TEST_F(DocumentTemplateTest, ASecondPagesEditorGetsTheMarginItsLineNumbersNeed)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var t = Application.createDocumentType('Pagey', 'Pagey', 'Pagey files', '.pagey');\n"
                      "  t.addTabView('Source', 'source');\n"
                      "  t.addTabView('Notes', 'source', '', '.txt', '.txt');\n"
                      "}\n"
                      "!!/script\n");
    const auto file = Program().AddDocument("Plan.pagey", "plan\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Plan.pagey") != std::string::npos; }))
        << WindowTitle(main) << ReadFileText(Program().LogFile());
    SettleAfterStart(main);
    const auto source = Program().SettledShot(main, "source-page");
    ASSERT_TRUE(source);
    // The page tabs: the first row under the editor with ink under "Notes".
    int strip = -1;
    for (int y = source->Height() / 3; y < source->Height() - 60 && strip < 0; ++y) {
        if (source->DarkPixels({80, y - 4, 45, 9}) > 20 && source->DarkPixels({138, y - 4, 36, 9}) > 8 &&
            source->DarkPixels({185, y - 4, 80, 9}) == 0)
            strip = y;
    }
    ASSERT_GT(strip, 0) << "no page tabs under the editor";
    // The margins' numbers, rows 1 to 25, left of the current line's band.
    const Rect numbers{14, 82, 34, 14 * 25};
    ASSERT_GT(source->DarkPixels(numbers, 200), 100);
    ASSERT_TRUE(Click(main, 155, strip));
    std::optional<Image> empty;
    ASSERT_TRUE(WaitUntil([&] {
        empty = Program().SettledShot(main, "notes-empty");
        return empty && empty->DarkPixels({56, 82, 60, 14}) == 0;
    })) << "the Notes page did not come up";
    KeepShot("notes-empty", "DocumentTemplateTest-notes-empty");
    EXPECT_EQ(empty->DarkPixels(numbers, 200), source->DarkPixels(numbers, 200)) << "the empty page's numbers";
    for (int i = 1; i <= 12; ++i) {
        ASSERT_TRUE(TypeText("word"));
        ASSERT_TRUE(Key("Return"));
    }
    std::optional<Image> notes;
    // Rows of 14 pixels from y 82: row 10 (index 9) holds "10:".
    const int row10 = 82 + 9 * 14;
    EXPECT_TRUE(WaitUntil([&] {
        notes = Program().SettledShot(main, "notes-typed");
        return notes && notes->DarkPixels({56, row10, 40, 14}) > 10;
    })) << "the typed lines did not show";
    KeepShot("notes-typed", "DocumentTemplateTest-notes-margin");
    ASSERT_TRUE(notes);
    EXPECT_EQ(notes->DarkPixels(numbers, 200), source->DarkPixels(numbers, 200)) << "the typed page's numbers";
    EXPECT_EQ(Program().Terminate(), 0);
}

// A smart key a start-up script registers runs its handler, found by its
// path as given (the install folder has capitals), when the key is typed;
// the type lists it, and a handler that is not there is refused.
TEST_F(DocumentTemplateTest, ARegisteredSmartKeyRunsWhenTyped)
{
    Program().AddTool("Keys/OnQ.script",
                      "!!script\n"
                      "function OnEvent(editor, line, key) {\n"
                      "  Application.setConfiguration('Check', 'key', '[' + line + ']' + key);\n"
                      "  // Once is enough: the key is off from now on, also in the next run.\n"
                      "  Application.getDocumentTemplate('txt').getSmartKeysList().getAt(0).active = false;\n"
                      "  return false;\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var tools = File.getToolsPath();\n"
                      "  var missing = Application.registerSmartKeyHandler('.txt', 'w', tools + '/Keys/None.script', 'W');\n"
                      "  var bound = Application.registerSmartKeyHandler('.txt', 'q', tools + '/Keys/OnQ.script', 'Q key');\n"
                      "  var keys = Application.getDocumentTemplate('txt').getSmartKeysList();\n"
                      "  var k = keys.getAt(0);\n"
                      "  Application.setConfiguration('Check', 'bound', missing + '|' + bound + '|' + keys.count + '|' +\n"
                      "      k.eventString + '|' + k.title + '|' + k.active + '|' + (k.handlerPath == tools + '/Keys/OnQ.script'));\n"
                      "}\n"
                      "!!/script\n");
    const auto file = Program().AddDocument("Keys.txt", "ab\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("bound=false|true|1|q|Q key|true|true"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Keys.txt") != std::string::npos; }));
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("q"));
    // The handler saw the line as it was and the key; answering false, it
    // left the key to the editor.
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("key=[ab]q"); })) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "abq\n"; })) << ReadFileText(file);
    EXPECT_EQ(Program().Terminate(), 0);

    // The next run registers the key again, but it stays off as the user's
    // script left it: typing it runs nothing.
    const XWindow again = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(again, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("bound=false|true|1|q|Q key|false|true"); }))
        << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(again).find("Keys.txt") != std::string::npos; }));
    SettleAfterStart(again);
    ASSERT_TRUE(FocusWindow(again));
    ASSERT_TRUE(Key("ctrl+End"));
    ASSERT_TRUE(TypeText("q"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(file) == "abqq\n"; })) << ReadFileText(file);
    EXPECT_TRUE(SettingsHold("key=[ab]q")) << "the handler ran again";
    EXPECT_EQ(Program().Terminate(), 0);
}

// The panel keeps its tabs by name (their trees come with the project
// views); a path that is not there is refused with its output line, which
// the picture shows.
TEST_F(DocumentTemplateTest, AScriptAddsAWorkspaceTabAndFindsItByName)
{
    const auto folder = Program().AddDocument("Sources/Readme.txt", "read me\n").parent_path();
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify(a) {\n"
                      "  Application.workspacePanelVisible = true;\n"
                      "  var bad = Application.addWorkspaceTab('Nowhere', 'Nowhere', '/no/such/folder', '', 0, 2);\n"
                      "  var index = Application.addWorkspaceTab('Scripted', 'Scripted', '" +
                          folder.string() +
                          "', '', 0, 2);\n"
                          "  var selected = Application.selectWorkspaceTab('Scripted');\n"
                          "  var tab = Application.getWorkspaceTab('Scripted');\n"
                          "  Application.setConfiguration('Check', 'tab', bad + '|' + (index >= 0) + '|' + selected + '|' +\n"
                          "      (Application.getWorkspaceTabIndex() == index) + '|' + (tab ? tab.type + ':' + tab.name : 'none') +\n"
                          "      '|' + (Application.getWorkspaceTab('Nowhere') == null) + '|' + Application.selectWorkspaceTab(''));\n"
                          "}\n"
                          "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("tab="); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    EXPECT_TRUE(SettingsHold("tab=-1|true|true|true|WorkspaceTab:Scripted|true|false"))
        << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);
    ASSERT_TRUE(Program().SettledShot(main, "workspace-tab"));
    KeepShot("workspace-tab", "DocumentTemplateTest-workspace-tab");
    EXPECT_EQ(Program().Terminate(), 0);
}


// Each workspace tab has a button on the strip at the panel's bottom: a
// click on the second tab's button makes it the current tab. The standard
// tabs are hidden, so the script's two tabs are the strip's only buttons.
TEST_F(DocumentTemplateTest, AClickOnAWorkspaceTabsButtonMakesItCurrent)
{
    const auto first = Program().AddDocument("One/Readme.txt", "one\n").parent_path();
    const auto second = Program().AddDocument("Two/Readme.txt", "two\n").parent_path();
    // Only the script's two tabs show their buttons.
    WriteSettings("[WorkspaceTabsVisible]\nDocuments=0\nTools=0\nFolder=0\nFiles=0\nLibrary=0\nOpen Windows=0\n"
                  "MyProjects=0\nClass=0\n");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify(a) {\n"
                      "  Application.workspacePanelVisible = true;\n"
                      "  Application.addWorkspaceTab('One', 'One', '" + first.string() + "', '', 0, 2);\n"
                      "  var two = Application.addWorkspaceTab('Two', 'Two', '" + second.string() + "', '', 0, 2);\n"
                      "  Application.selectWorkspaceTab('One');\n"
                      "  Application.setConfiguration('Check', 'two', two);\n"
                      "  Application.setConfiguration('Check', 'tabs', 'added');\n"
                      "}\n"
                      "!!/script\n");
    const auto script = Program().AddTool("Check/current.script",
                                          "!!script\n"
                                          "function DoCommand(id, p) {\n"
                                          "  Application.setConfiguration('Check', 'current', Application.getWorkspaceTabIndex());\n"
                                          "}\n"
                                          "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("tabs=added"); })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);
    const auto shot = Program().SettledShot(main, "workspace-tab-buttons");
    ASSERT_TRUE(shot);
    KeepShot("workspace-tab-buttons", "program_workspace_tab_buttons");

    // The buttons' folder pictures: yellow, in the panel's bottom left.
    int left = shot->Width(), bottom = -1;
    for (int y = shot->Height() / 3; y < shot->Height(); ++y)
        for (int x = 0; x < shot->Width() / 3; ++x) {
            const Rgb c = shot->At(x, y);
            if (c.r > 200 && c.g > 170 && c.b < 110) {
                left = std::min(left, x);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(bottom, 0) << "no tab buttons on the workspace panel";
    // The second button is 22 pixels right of the first; its picture's middle.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Click(main, left + 22 + 6, bottom - 4));
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const std::string two = SettingValue("two");
    ASSERT_FALSE(two.empty());
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("current=" + two); })) << ReadFileText(Program().SettingsFile());
    ExitThroughFileMenu();
}

} // namespace
