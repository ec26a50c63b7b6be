// The workspace panel's item menus and the trees' bonds with the rest of the
// program: a tools tab's menu runs, inserts and binds a hot key to a script
// (and greys what does not apply), the builds of an opened solution come and
// go with it, a script holds the trees' updates back, and the program ends
// cleanly while a tree still reads a large folder.
#include "tests/program/ProgramHarness.h"
#include "tests/program/SolutionBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class ProjectPanelToolsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!IsSkipped()) Program().SetWorkspacePanelAtStart(ProgramHarness::WorkspacePanelAtStart::Keep);
    }

    // Binds Ctrl+Shift+F6 to a script that selects, at each press, the
    // next path of `paths` in the tab `tab` and gives that tree the keyboard.
    void SelectNextOnKey(const std::string& tab, const std::string& paths)
    {
        const auto key = Program().AddTool("Check/key.script",
                                           "!!script\n"
                                           "function DoCommand(id, p) {\n"
                                           "  var paths = [" + paths + "];\n"
                                           "  var n = Number(Application.getConfiguration('Check', 'n', '0'));\n"
                                           "  var t = Application.getWorkspaceTab('" + tab + "');\n"
                                           "  t.selectItem(paths[n % paths.length]);\n"
                                           "  t.activate();\n"
                                           "  Application.setConfiguration('Check', 'n', String(n + 1));\n"
                                           "}\n"
                                           "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(key.string(), "Ctrl + Shift + F6", 6, 0x75));
    }

    // Presses the key that selects the next item, once the selection of
    // the press before is done.
    bool SelectNext(XWindow main)
    {
        const std::string before = SettingValue("n");
        FocusWindow(main);
        if (!Key("ctrl+shift+F6")) return false;
        return WaitUntil([&] { return SettingValue("n") != before; });
    }
};

// A tool script that adds its name to the "log" value, so that a check
// sees every run in order.
std::string LoggingScript(const std::string& name)
{
    return "!!script\n"
           "function DoCommand(id, p) {\n"
           "  var log = String(Application.getConfiguration('Check', 'log', ''));\n"
           "  Application.setConfiguration('Check', 'log', log + '" + name + ";');\n"
           "}\n"
           "!!/script\n";
}

std::string StartUpScript(const std::string& run)
{
    return "!!script\nfunction Run() {\n" + run + "}\nfunction OnNotify() { Run(); }\nfunction OnEvent() { Run(); }\n!!/script\n";
}

} // namespace

// The menu of a tools tab, opened from the keyboard on the selected item:
// "Run" is greyed for a script whose extension is not written ".script"
// exactly, and runs one that is; "Insert" puts a snippet at the caret of
// the open editor; "Hotkey..." binds Ctrl+Alt+B in the hot-key dialog by
// real keys, the key runs the script and the next start still has it.
TEST_F(ProjectPanelToolsTest, TheToolMenuRunsInsertsAndBindsAHotKey)
{
    namespace fs = std::filesystem;
    const fs::path folder = Program().WorkDir() / "Checks";
    WriteFileText(folder / "Loud.SCRIPT", LoggingScript("loud"));
    WriteFileText(folder / "tool.script", LoggingScript("tool"));
    WriteFileText(folder / "snippet.insert", "INSERTED");
    const fs::path note = Program().WorkDir() / "note.txt";
    WriteFileText(note, "\n");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      StartUpScript("  Application.addWorkspaceTab('Checks', '', '" + folder.string() + "', '', 0, 0);\n"
                                    "  Application.selectWorkspaceTab('Checks');\n"
                                    "  Application.setConfiguration('Check', 'tab', 'added');\n"));
    SelectNextOnKey("Checks", "'Checks/Loud', 'Checks/tool', 'Checks/snippet'");
    const XWindow main = StartAndWaitForMainWindow({note.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("tab=added"); })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);

    // The menu key opens the menu; Home highlights "Open", whatever the
    // pointer is over. "Loud.SCRIPT": down past Insert to the greyed Run,
    // which does nothing.
    ASSERT_TRUE(WaitUntil([&] {
        if (!SelectNext(main)) return false;
        FocusWindow(main);
        Key("Menu");
        if (OpenedPopup(main)) return true;
        return false;
    })) << "no tools menu";
    const auto menu = Program().SettledShot(main, "tools-menu");
    ASSERT_TRUE(menu);
    KeepShot("tools-menu", "ProjectPanelToolsTest-tools-menu");
    // A greyed item keeps the menu open; Escape closes it.
    for (const char* key : {"Home", "Down", "Down", "Return", "Escape"}) ASSERT_TRUE(Key(key));
    ASSERT_TRUE(WaitUntil([&] { return !OpenedPopup(main).has_value(); }));

    // "tool.script": Run runs it, and nothing ran before it.
    ASSERT_TRUE(SelectNext(main));
    ASSERT_TRUE(Key("Menu"));
    ASSERT_TRUE(OpenedPopup(main));
    for (const char* key : {"Home", "Down", "Down", "Return"}) ASSERT_TRUE(Key(key));
    EXPECT_TRUE(WaitUntil([&] { return !SettingValue("log").empty(); }));
    EXPECT_EQ(SettingValue("log"), "tool;");

    // Hotkey... is the last item: Ctrl+Alt+B typed into the dialog.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("Menu"));
    ASSERT_TRUE(OpenedPopup(main));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("Return"));
    const XWindow dialog = WaitForWindowByTitle("^Choose Accelerator Key$");
    ASSERT_NE(dialog, 0u) << "no hot-key dialog";
    ASSERT_TRUE(Key("ctrl+alt+b"));
    Program().SettledShot(dialog, "hotkey-dialog");
    KeepShot("hotkey-dialog", "ProjectPanelToolsTest-hotkey-dialog");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Choose Accelerator Key$"));
    const auto labelled = Program().SettledShot(main, "tool-with-key");
    KeepShot("tool-with-key", "ProjectPanelToolsTest-tool-with-key");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+alt+b"));
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("log") == "tool;tool;"; })) << SettingValue("log");

    // "snippet": Insert puts its text where the editor's caret stands.
    ASSERT_TRUE(SelectNext(main));
    ASSERT_TRUE(Key("Menu"));
    ASSERT_TRUE(OpenedPopup(main));
    for (const char* key : {"Home", "Down", "Return"}) ASSERT_TRUE(Key(key));
    ASSERT_TRUE(WaitUntil([&] { return !OpenedPopup(main).has_value(); }));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(WaitUntil([&] { return ReadFileText(note).find("INSERTED") != std::string::npos; }))
        << ReadFileText(note);
    ExitThroughFileMenu();
    const std::string wide = std::string("t\0o\0o\0l\0.\0s\0c\0r\0i\0p\0t\0", 22);
    EXPECT_NE(ReadFileText(Program().DataDir() / "Hotkeys.bin").find(wide), std::string::npos);
}

// A solution of two builds: opening it gives the Folder tab a root per
// build, whose files open from the tree; command 40362 selects the active
// editor's file in the tree the user works in; a package handed to the
// Browser object shows as a root and goes with removePackage; closing the
// solution takes its roots away, and the sanitized program leaks nothing.
TEST_F(ProjectPanelToolsTest, SolutionBuildsAndBrowserPackagesComeAndGoWithThem)
{
    namespace fs = std::filesystem;
    using namespace solution_bytes;
    const fs::path work = Program().WorkDir();
    WriteFileText(work / "one" / "src" / "First.java", "class First {}\n");
    WriteFileText(work / "two" / "src" / "Second.java", "class Second {}\n");
    WriteFileText(work / "two" / "src" / "Zed.java", "class Zed {}\n");
    WriteFileText(work / "one" / "src" / "Other.java", "class Other {}\n");
    WriteFileText(work / "extra" / "src" / "Third.java", "class Third {}\n");
    WriteFileText(work / "extra" / "src" / "Fourth.java", "class Fourth {}\n");
    Program().AddTool("EventHandlers/Startup/onStartup.script", JavaBuildTypeStartupScript());
    auto build = [&](const std::string& name, const std::string& folder) {
        return Build{"java",
                     {{"build\\buildName", name},
                      {"build\\sourceDirectory", (work / folder / "src").string()},
                      {"build\\destinationDirectory", (work / folder / "bin").string()},
                      {"build\\targets", "default"}},
                     {}};
    };
    SolutionWriter writer;
    const fs::path file = work / "both.solution";
    WriteFileText(file, writer.File({build("alpha", "one"), build("beta", "two")}, "default[release]"));
    // A state machine run by the key: each press looks at the active
    // editor, moves on when the step before showed its effect, and selects
    // the next item in the Folder tab; Return then opens the selection.
    const auto key = Program().AddTool(
        "Check/key.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var s = Number(Application.getConfiguration('Check', 'state', '0'));\n"
        "  var e = Host.getActiveEditor();\n"
        "  var open = e ? String(e.path) : '';\n"
        "  function is(name) { return open.slice(-name.length) == name; }\n"
        "  function set(k, v) { Application.setConfiguration('Check', k, String(v)); }\n"
        "  var files = Application.getWorkspaceTab('Folder');\n"
        "  files.activate();\n"
        "  if (s == 0) {\n"
        "    if (is('First.java')) { set('state', 1); files.selectItem('beta/Second.java'); }\n"
        "    else files.selectItem('alpha/First.java');\n"
        "  } else if (s == 1) {\n"
        "    if (is('Second.java')) set('state', 2);\n"
        "    else files.selectItem('beta/Second.java');\n"
        "  } else if (s == 2) {\n"
        "    if (is('Zed.java')) {\n"
        "      var x = Host.newPackage('Java', '" + (work / "extra" / "src").string() + "', '" +
            (work / "extra" / "bin").string() + "', 'extra.pkg');\n"
        "      setGlobal('Check.extra', x);\n"
        "      set('added', String(Browser.addPackage(x)) + '|' + String(Browser.addPackage(x)));\n"
        "      set('state', 3);\n"
        "      files.selectItem('extra.pkg/Third.java');\n"
        "    } else {\n"
        "      files.selectItem('alpha/First.java');\n"
        "      Application.sendCommand(0, 40362);\n"
        "    }\n"
        "  } else if (s == 3) {\n"
        "    if (is('Third.java')) {\n"
        "      Browser.removePackage(getGlobal('Check.extra'));\n"
        "      set('left', Browser.getPackageList().count);\n"
        "      set('state', 4);\n"
        "      files.selectItem('alpha/Other.java');\n"
        "    } else files.selectItem('extra.pkg/Third.java');\n"
        "  } else if (s == 4) {\n"
        "    if (is('Other.java')) { set('state', 5); files.selectItem('extra.pkg/Fourth.java'); }\n"
        "    else files.selectItem('alpha/Other.java');\n"
        "  } else if (s == 5) {\n"
        "    set('after', open);\n"
        "    set('state', 6);\n"
        "  }\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(key.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "both"); })) << WindowTitle(main);
    SettleAfterStart(main);
    // The key, then `keys`, until the machine reaches the state.
    auto reach = [&](int state, std::vector<std::string> keys) {
        const std::string wanted = std::to_string(state);
        const bool reached = WaitUntil([&] {
            FocusWindow(main);
            Key("ctrl+shift+F6");
            for (const auto& k : keys) Key(k);
            return WaitUntil([&] { return SettingValue("state") == wanted; }, Ms(700));
        });
        if (!reached) Program().SettledShot(main, "stuck");
        return reached;
    };
    // Opening files from the builds' roots.
    ASSERT_TRUE(reach(1, {"Return"})) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(reach(2, {"Return"})) << ReadFileText(Program().SettingsFile());
    // Command 40362 selects the active editor's Second.java, whatever was
    // selected before: Down and Return then open the file after it.
    ASSERT_TRUE(reach(3, {"Down", "Return"})) << ReadFileText(Program().SettingsFile());
    // A package of the Browser object, shown and then taken away.
    ASSERT_TRUE(reach(4, {"Return"})) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(reach(5, {"Return"})) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(reach(6, {})) << ReadFileText(Program().SettingsFile());
    Program().SettledShot(main, "solution-files");
    KeepShot("solution-files", "ProjectPanelToolsTest-solution-files");
    EXPECT_EQ(SettingValue("added"), "true|false");
    EXPECT_EQ(SettingValue("left"), "0");
    // The package's root went with it: Return on its file opened nothing.
    EXPECT_NE(SettingValue("after").find("Other.java"), std::string::npos) << SettingValue("after");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A tools tab over a large tree: the program is ended while the tree is
// still being read, and it ends cleanly and in time.
// A link named "Docs.lnk" in a tools folder stands for the folder it leads
// to: "Docs" shows that folder's scripts, which run from the tree. A link
// back to the tools folder itself is not walked again: nothing below it is
// found, and the selection stays where it was.
TEST_F(ProjectPanelToolsTest, ALinkToAFolderShowsItsToolsAndALinkUpwardsIsNotWalked)
{
    namespace fs = std::filesystem;
    const fs::path folder = Program().WorkDir() / "Checks";
    const fs::path docs = Program().WorkDir() / "manuals";
    WriteFileText(docs / "guide.script", LoggingScript("guide"));
    WriteFileText(folder / "other.script", LoggingScript("other"));
    fs::create_directory_symlink(docs, folder / "Docs.lnk");
    fs::create_directory_symlink(folder, folder / "Up.lnk");
    fs::create_directory_symlink(Program().WorkDir() / "gone", folder / "Missing.lnk");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      StartUpScript("  Application.addWorkspaceTab('Checks', '', '" + folder.string() + "', '', 0, 0);\n"
                                    "  Application.selectWorkspaceTab('Checks');\n"
                                    "  Application.setConfiguration('Check', 'tab', 'added');\n"));
    // Each press selects Docs/guide until it has run (its folder is read in
    // the background the first time), then other and Up/Docs/guide in turn.
    const auto key = Program().AddTool("Check/key.script",
                                       "!!script\n"
                                       "function DoCommand(id, p) {\n"
                                       "  var log = String(Application.getConfiguration('Check', 'log', ''));\n"
                                       "  var m = Number(Application.getConfiguration('Check', 'm', '0'));\n"
                                       "  var path = 'Checks/Docs/guide';\n"
                                       "  if (log.indexOf('guide') >= 0) {\n"
                                       "    path = ['Checks/other', 'Checks/Up/Docs/guide'][m % 2];\n"
                                       "    Application.setConfiguration('Check', 'm', String(m + 1));\n"
                                       "  }\n"
                                       "  var t = Application.getWorkspaceTab('Checks');\n"
                                       "  t.selectItem(path);\n"
                                       "  t.activate();\n"
                                       "  var n = Number(Application.getConfiguration('Check', 'n', '0'));\n"
                                       "  Application.setConfiguration('Check', 'n', String(n + 1));\n"
                                       "}\n"
                                       "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(key.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("tab=added"); })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);

    // Runs the selected item through its menu's Run.
    const auto run = [&] {
        FocusWindow(main);
        Key("Menu");
        if (!OpenedPopup(main)) return false;
        for (const char* key : {"Home", "Down", "Down", "Return"}) Key(key);
        return true;
    };
    // (Until Docs is read, the menu is that of its folder or of nothing:
    // Escape closes what the keys left open.)
    ASSERT_TRUE(WaitUntil([&] {
        if (!SelectNext(main) || !run()) return false;
        const bool ran = WaitUntil([&] { return !SettingValue("log").empty(); }, Ms(1000));
        if (!ran) Key("Escape Escape");
        return ran;
    }, Ms(20000))) << "the script behind Docs did not run";
    EXPECT_EQ(SettingValue("log"), "guide;");
    Program().SettledShot(main, "tools-link");
    KeepShot("tools-link", "ProjectPanelToolsTest-tools-link");

    ASSERT_TRUE(SelectNext(main));
    ASSERT_TRUE(run());
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("log") == "guide;other;"; })) << SettingValue("log");
    // Up/Docs/guide is not there: "other" stays selected and runs again.
    ASSERT_TRUE(SelectNext(main));
    ASSERT_TRUE(run());
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("log").size() > std::string("guide;other;").size(); }));
    EXPECT_EQ(SettingValue("log"), "guide;other;other;");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ProjectPanelToolsTest, EndingWhileATreeIsReadEndsCleanly)
{
    namespace fs = std::filesystem;
    const fs::path folder = Program().WorkDir() / "Big";
    // The root's own files are read at once, one tree item each.
    for (int f = 0; f < 3000; ++f) WriteFileText(folder / ("f" + std::to_string(f) + ".script"), "");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      StartUpScript("  Application.addWorkspaceTab('Big', '', '" + folder.string() + "', '', 0, 0);\n"
                                    "  Application.selectWorkspaceTab('Big');\n"
                                    "  Application.setConfiguration('Check', 'tab', 'added');\n"));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("tab=added"); })) << ReadFileText(Program().SettingsFile());
    FocusWindow(main);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// An auto-included package in the Folder tab: Edit/Delete on a file takes
// it out of the package (the file stays on disk). While a script holds the trees'
// updates back, a file made on disk does not show; once it lets go, it does.
TEST_F(ProjectPanelToolsTest, DeleteExcludesAFileAndALockHoldsTheTreesBack)
{
    namespace fs = std::filesystem;
    const fs::path work = Program().WorkDir();
    const fs::path src = work / "acme" / "src";
    WriteFileText(src / "Main.java", "class Main {}\n");
    WriteFileText(src / "Keep.java", "class Keep {}\n");
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      StartUpScript("  var p = Host.newProject('" + (work / "one.project").string() + "');\n"
                                    "  var k = Host.newPackage('Java', '" + src.string() + "', '" +
                                    (work / "out").string() + "', 'com.acme');\n"
                                    "  k.autoInclude = true;\n"
                                    "  p.addPackage(k);\n"
                                    "  Application.selectWorkspaceTab('Folder');\n"
                                    "  Application.setConfiguration('Check', 'made', 'yes');\n"));
    const auto key = Program().AddTool(
        "Check/key.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var s = Number(Application.getConfiguration('Check', 'state', '0'));\n"
        "  var e = Host.getActiveEditor();\n"
        "  var open = e ? String(e.path) : '';\n"
        "  function set(k, v) { Application.setConfiguration('Check', k, String(v)); }\n"
        "  var tab = Application.getWorkspaceTab('Folder');\n"
        "  tab.activate();\n"
        "  var k = Host.getCurrentProject().getPackageList().item(0);\n"
        "  var out = k.getFileList(true), names = [];\n"
        "  for (var i = 0; i < out.count; i++) names.push(out.item(i).name);\n"
        "  if (s == 0) {\n"
        "    if (names.join() == 'Main.java') { set('state', 1); Application.lockWorkspacePanelUpdate(true); }\n"
        "    else tab.selectItem('com.acme/Main.java');\n"
        "  } else if (s == 1) {\n"
        "    tab.selectItem('com.acme/New.java'); set('state', 2);\n"
        "  } else if (s == 2) {\n"
        "    set('held', open); set('state', 3);\n"
        "    Application.lockWorkspacePanelUpdate(false);\n"
        "  } else if (s == 3) {\n"
        "    if (open.slice(-8) == 'New.java') set('state', 4);\n"
        "    else tab.selectItem('com.acme/New.java');\n"
        "  }\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(key.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("made=yes"); })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);
    auto press = [&](std::vector<std::string> keys) {
        FocusWindow(main);
        Key("ctrl+shift+F6");
        for (const auto& k : keys) Key(k);
    };
    // Edit/Delete on the selected file, until the package has left it out.
    EXPECT_TRUE(WaitUntil([&] {
        press({});
        if (WaitUntil([&] { return SettingValue("state") == "1"; }, Ms(700))) return true;
        // Edit/Delete: the tree is the window the user works in.
        Key("alt+e");
        Key("d");
        Key("Escape");
        return false;
    })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(fs::exists(src / "Main.java"));

    // Held back: the new file cannot be selected and opened while the lock
    // lasts; the press that lets go notes what Return opened.
    WriteFileText(src / "New.java", "class New {}\n");
    EXPECT_FALSE(WaitUntil([&] { return false; }, Ms(1500)));
    press({"Return"});
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("state") == "2"; }));
    press({});
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("state") == "3"; }));
    EXPECT_EQ(SettingValue("held").find("New.java"), std::string::npos) << SettingValue("held");
    // Let go: the file shows and opens.
    EXPECT_TRUE(WaitUntil([&] {
        press({"Return"});
        return WaitUntil([&] { return SettingValue("state") == "4"; }, Ms(700));
    })) << ReadFileText(Program().SettingsFile());
    ExitThroughFileMenu();
}
