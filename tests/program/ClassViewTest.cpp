// The class trees as a user meets them: the Library tab shows the classes
// of the Java sources in the library folder, and Enter on a member opens its
// file with the caret on the member's line, the members of a class in the
// order fields, constructors, methods, nested classes; the Open Windows tab
// lists the files open in editors, naming the folder of a repeated name; a
// file type's parse script adds its items, is not run for a folder never
// expanded nor for an unchanged file, and runs again for a touched one; a
// method added on disk appears; a right click offers the context-menu
// script's item, which runs with the file and the line.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

// A file's new text in one change on disk, as an editor's safe save makes
// it: written beside it and renamed over it, so that no scan sees it
// half written.
void ReplaceFile(const std::filesystem::path& file, const std::string& text)
{
    const std::filesystem::path written = file.string() + ".new";
    WriteFileText(written, text);
    std::filesystem::rename(written, file);
}

class ClassViewTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!IsSkipped()) Program().SetWorkspacePanelAtStart(ProgramHarness::WorkspacePanelAtStart::Keep);
    }

    // One step of a walk through a tree tab: the item asked for by its
    // label path, the keys pressed in the tree, and the active editor's
    // "file#caret line" that must result.
    struct Step {
        std::string tab, item, keys, expected;
        // "update": the tab reads its tree again before the item is asked for;
        // "locate": the tab selects the active editor's file (command 40362)
        // instead of the item.
        std::string action = "";
    };

    // The hot key's script walks the steps: it notes the active editor's
    // file and caret line, passes to the next step when they are the ones
    // the current step expects, then asks for the step's item and gives its
    // tab the keyboard.
    XWindow StartWithSteps(const std::vector<Step>& steps, const std::vector<std::string>& args = {})
    {
        std::string list;
        for (const Step& s : steps)
            list += "  ['" + s.tab + "', '" + s.item + "', '" + s.expected + "', '" + s.action + "'],\n";
        const auto script = Program().AddTool("Check/steps.script",
                                              "!!script\n"
                                              "var STEPS = [\n" + list + "];\n"
                                              "function DoCommand(id, p) {\n"
                                              "  var i = Number(Application.getConfiguration('Check', 'done', '0'));\n"
                                              "  var e = Host.getActiveEditor();\n"
                                              "  var at = e ? e.path + '#' + e.getSelection().startLineIndex : '';\n"
                                              "  var menu = String(Application.getConfiguration('Check', 'menu', ''));\n"
                                              "  Application.setConfiguration('Check', 'at', at);\n"
                                              "  if (i < STEPS.length && (at == STEPS[i][2] || menu == STEPS[i][2])) {\n"
                                              "    i = i + 1;\n"
                                              "    Application.setConfiguration('Check', 'done', String(i));\n"
                                              "  }\n"
                                              "  if (i >= STEPS.length) return;\n"
                                              "  if (STEPS[i][3] == 'update') Application.updateWorkspaceTab(STEPS[i][0]);\n"
                                              "  var tab = Application.getWorkspaceTab(STEPS[i][0]);\n"
                                              "  if (STEPS[i][3] == 'locate') {\n"
                                              "    tab.activate();\n"
                                              "    Application.sendCommand(0, 40362);\n"
                                              "  } else {\n"
                                              "    tab.selectItem(STEPS[i][1]);\n"
                                              "    tab.activate();\n"
                                              "  }\n"
                                              "}\n"
                                              "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
        main_ = StartAndWaitForMainWindow(args);
        if (main_) SettleAfterStart(main_);
        return main_;
    }

    // Runs step `index`: tried again while the tree is still being read.
    // (A step passes as soon as the editor shows what it expects, so
    // neighbouring steps expect different places.)
    bool RunStep(const std::vector<Step>& steps, size_t index)
    {
        const std::string done = std::to_string(index + 1);
        const bool passed = WaitUntil(
            [&] {
                FocusWindow(main_);
                Key("ctrl+shift+F6");
                const std::string& keys = steps[index].keys;
                for (size_t at = 0; at < keys.size();) {
                    const size_t space = keys.find(' ', at);
                    Key(keys.substr(at, space == std::string::npos ? std::string::npos : space - at));
                    at = space == std::string::npos ? keys.size() : space + 1;
                }
                FocusWindow(main_);
                Key("ctrl+shift+F6");
                return WaitUntil([&] { return SettingValue("done") == done; }, Ms(1500));
            },
            Ms(20000));
        if (!passed) Program().SettledShot(main_, "step-" + std::to_string(index) + "-failed");
        return passed;
    }

    // Closes the editor of the file `name` (the active one).
    void CloseEditorOf(const std::string& name)
    {
        FocusWindow(main_);
        Key("ctrl+F4");
        EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main_).find(name) == std::string::npos; }, Ms(5000)))
            << WindowTitle(main_);
    }

    XWindow main_ = 0;
};

const char* kShape =
    "package shapes;\n"                        // 1
    "public class Shape {\n"                   // 2
    "  private int count;\n"                   // 3
    "  public Shape() {}\n"                    // 4
    "  public void beta() {}\n"                // 5
    "  private static void alpha() {}\n"       // 6
    "  static class Inner {}\n"                // 7
    "}\n";

// A project file holding one Java package over the project's "src" folder
// (a package record of the third version, whose paths are relative).
std::string ProjectFile()
{
    auto i32 = [](int v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    const std::string tag = std::string("\xFF\xFF\x01\x00", 4) + static_cast<char>(23) + '\0' + "CJavaApplicationPackage";
    std::string file = i32(7) + i32(1);
    file += tag + i32(3) + StoredText("shop") + StoredText("\\src") + StoredText("\\bin") + StoredText("") + i32(1) +
            StoredText("");
    return file + i32(0) + StoredText("") + StoredText("") + StoredText("");
}

} // namespace

// A project opened from the command line: the Class tab shows its package
// by its build name with the Java packages below it as folders and, with
// the default preferences, the classes straight under their folder, ordered
// fields, constructors, methods by name, nested classes. With "Show file
// item in class view" and "Sort methods in class view by access" on, the
// file stands between folder and class and public methods come first; with
// "Flatten the package structure in the class view" on, the Java packages
// are one level of dotted names.
TEST_F(ClassViewTest, TheClassTabShowsTheProjectsPackagesAsTheUserOrders)
{
    const fs::path work = Program().WorkDir();
    WriteFileText(work / "src" / "com" / "acme" / "Shape.java", std::string(kShape));
    WriteFileText(work / "src" / "org" / "Other.java", "package org;\nclass Other {\n  void o() {}\n}\n");
    fs::create_directories(work / "bin");
    const fs::path project = work / "Shop.pxv";
    WriteFileText(project, ProjectFile());
    const std::string file = (work / "src" / "com" / "acme" / "Shape.java").string();
    // Item paths start at the root item: the package's build name.
    const std::string root = "shop/com/acme";
    const std::string other = (work / "src" / "org" / "Other.java").string();
    // Shape.java is open from the start, its folder never expanded.
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\nfunction OnNotify() { openEditor('" + file + "', true); }\n!!/script\n");
    const std::vector<Step> plain = {
        // "Locate the active editor": the folders on the way are read and
        // the class selected; Enter takes the caret to its line.
        {"Class", "", "Return", file + "#1", "locate"},
        {"Class", root + "/Shape/beta(): void", "Return", file + "#4"},
        {"Class", root + "/Shape", "Down Down Down Return", file + "#5"},
        // A file below a folder never expanded: the folders on the way are
        // read and its class is selected.
        {"Class", other, "Return", other + "#1"},
    };
    ASSERT_NE(StartWithSteps(plain, {project.string()}), 0u) << Program().Diagnosis();
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_TRUE(RunStep(plain, i)) << "step " << i << ": " << SettingValue("at");
    // The kept picture shows the Class tab as the steps left it.
    Program().Shot(0, "class-tab");
    KeepShot("class-tab", "ClassViewTest-class-tab");
    ExitThroughFileMenu();

    WriteFileText(Program().DataDir() / "Preferences.map",
                  MapFileBytes({{"Show file item in class view", true}, {"Sort methods in class view by access", true}}));
    WriteFileText(Program().SettingsFile(), "");
    const std::vector<Step> ordered = {
        {"Class", root + "/Shape.java/Shape/alpha(): void", "Return", file + "#5"},
        // Fields, Constructors, then the public beta before the private alpha.
        {"Class", root + "/Shape.java/Shape", "Down Down Down Return", file + "#4"},
    };
    ASSERT_NE(StartWithSteps(ordered, {project.string()}), 0u) << Program().Diagnosis();
    for (size_t i = 0; i < ordered.size(); ++i)
        ASSERT_TRUE(RunStep(ordered, i)) << "step " << i << ": " << SettingValue("at");
    ExitThroughFileMenu();

    // "Flatten the package structure in the class view": the Java packages
    // are one level of dotted names below the root.
    WriteFileText(Program().DataDir() / "Preferences.map",
                  MapFileBytes({{"Flatten the package structure in the class view", true}}));
    WriteFileText(Program().SettingsFile(), "");
    const std::vector<Step> flat = {
        {"Class", "shop/com.acme/Shape/beta(): void", "Return", file + "#4"},
        {"Class", "shop/org/Other", "Return", other + "#1"},
    };
    ASSERT_NE(StartWithSteps(flat, {project.string()}), 0u) << Program().Diagnosis();
    for (size_t i = 0; i < flat.size(); ++i)
        ASSERT_TRUE(RunStep(flat, i)) << "step " << i << ": " << SettingValue("at");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The library folder's Java sources: a member's label path selects it, and
// Enter opens the file with the caret on the member's line; from the class,
// Downs pass the two groups, then the methods, then reach the
// nested class. A method added on disk can be opened moments later.
TEST_F(ClassViewTest, TheLibraryTabOpensMembersAtTheirLines)
{
    const fs::path library = Program().InstallDir() / "Library";
    WriteFileText(library / "shapes" / "Shape.java", kShape);
    WriteFileText(library / "nothing" / "data.zzq", "no sources here");
    const std::string file = (library / "shapes" / "Shape.java").string();
    const std::string cls = "Library/shapes/Shape.java/Shape";
    const std::vector<Step> steps = {
        {"Library", cls + "/beta(): void", "Return", file + "#4"},
        {"Library", cls, "Down Down Down Return", file + "#5"},
        {"Library", cls, "Down Down Down Down Return", file + "#4"},
        {"Library", cls, "Down Down Down Down Down Return", file + "#6"},
        {"Library", cls + "/gamma(): void", "Return", file + "#6"},
        {"Library", cls + "/beta(): void", "Menu Down Return", "menu:" + file + "#4"},
    };
    // The tab's context-menu script adds an item that notes the file and line it was given.
    Program().AddTool("EventHandlers/Context Menus/Library.script",
                      "!!script\n"
                      "function OnEvent(menu, at, name) {\n"
                      "  menu.appendItem('Note member', 'Check/note.script', '', false, at.key + '#' + at.value);\n"
                      "  return true;\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("Check/note.script", "!!script\n"
                                           "function DoCommand(id, p) { Application.setConfiguration('Check', 'menu', 'menu:' + p); }\n"
                                           "!!/script\n");
    ASSERT_NE(StartWithSteps(steps), 0u) << Program().Diagnosis();
    for (size_t i = 0; i < 4; ++i) ASSERT_TRUE(RunStep(steps, i)) << "step " << i << ": " << SettingValue("at");
    // A method added on disk is there to be opened (the editor closed
    // first, so that the change is the disk's only).
    CloseEditorOf("Shape.java");
    std::string changed = kShape;
    changed.insert(changed.find("  static class"), "  public void gamma() {}\n");
    WriteFileText(library / "shapes" / "Shape.java", changed);
    EXPECT_TRUE(RunStep(steps, 4)) << SettingValue("at");
    // A right click's menu (here from the keyboard's menu key) offers the script's item.
    EXPECT_TRUE(RunStep(steps, 5)) << SettingValue("menu");
    const auto shot = Program().SettledShot(main_, "class-library");
    ASSERT_TRUE(shot);
    KeepShot("class-library", "ClassViewTest-library");
    ExitThroughFileMenu();
}

// Two open files of one name are told apart by their folder: Enter on
// "Util.java (b)" brings b's file to the front, on "Util.java" a's. Once a's
// editor is closed its row goes and b's file is plain "Util.java"; files of
// one title but other extensions ("x.java", "x.html") get no folder.
TEST_F(ClassViewTest, OpenWindowsNamesTheFolderOfARepeatedName)
{
    const fs::path work = Program().WorkDir();
    WriteFileText(work / "a" / "Util.java", "class UtilA {\n  void a() {}\n}\n");
    WriteFileText(work / "b" / "Util.java", "class UtilB {\n  void b() {}\n  void c() {}\n}\n");
    WriteFileText(work / "x.java", "class X {\n}\n");
    WriteFileText(work / "x.html", "<html></html>\n");
    const std::string a = (work / "a" / "Util.java").string(), b = (work / "b" / "Util.java").string();
    const std::string xJava = (work / "x.java").string(), xHtml = (work / "x.html").string();
    const std::vector<Step> steps = {
        {"Windows", "Open Windows/Util.java (b)/UtilB/b(): void", "Return", b + "#1"},
        {"Windows", "Open Windows/Util.java/UtilA/a(): void", "Return", a + "#1"},
        // (a's editor closed here)
        {"Windows", "Open Windows/Util.java/UtilB/c(): void", "Return", b + "#2"},
        {"Windows", "Open Windows/x.html", "Return", xHtml + "#0"},
        {"Windows", "Open Windows/x.java", "Return", xJava + "#0"},
    };
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  openEditor('" + a + "', true); openEditor('" + b + "', true);\n"
                      "  openEditor('" + xJava + "', true); openEditor('" + xHtml + "', true);\n"
                      "}\n"
                      "!!/script\n");
    ASSERT_NE(StartWithSteps(steps), 0u) << Program().Diagnosis();
    for (size_t i = 0; i < 2; ++i) EXPECT_TRUE(RunStep(steps, i)) << "step " << i << ": " << SettingValue("at");
    const auto shot = Program().SettledShot(main_, "class-open-windows");
    ASSERT_TRUE(shot);
    KeepShot("class-open-windows", "ClassViewTest-open-windows");
    FocusWindow(main_);
    Key("ctrl+F4");
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main_).find(a) == std::string::npos; })) << WindowTitle(main_);
    for (size_t i = 2; i < steps.size(); ++i) EXPECT_TRUE(RunStep(steps, i)) << "step " << i << ": " << SettingValue("at");
    ExitThroughFileMenu();
}

// A file type's parse script gives the type's files their items: it runs
// for the files of an expanded folder only, not again for a file left
// unchanged by a rescan, once more for a file touched on disk, and an edit
// of the script itself is taken at its next call.
TEST_F(ClassViewTest, AParseScriptOutlinesItsTypeOnlyWhenItsFileChanges)
{
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() { Application.createDocumentType('Widget', 'Widget', 'Widget files', '.wdg'); }\n"
                      "!!/script\n");
    auto parseScript = [&](const std::string& label) {
        Program().AddTool("EventHandlers/Widget/onParseContent.script",
                          "!!script\n"
                          "function OnNotify(view) {\n"
                          "  var n = Number(Application.getConfiguration('Check', 'parses', '0')) + 1;\n"
                          "  Application.setConfiguration('Check', 'parses', String(n));\n"
                          "  view.addItem('" + label + "' + n, n);\n"
                          "}\n"
                          "!!/script\n");
    };
    parseScript("part");
    const fs::path library = Program().InstallDir() / "Library";
    WriteFileText(library / "w" / "one.wdg", "first\nsecond\n");
    WriteFileText(library / "never" / "two.wdg", "never opened\n");
    const std::string one = (library / "w" / "one.wdg").string();
    // The script puts its item on the line of its call's number.
    const std::vector<Step> steps = {
        {"Library", "Library/w/one.wdg/part1", "Return", one + "#1"},
        // Asked for after a rescan of the unchanged tree, made by the touch below.
        {"Library", "Library/w/one.wdg/part2", "Return", one + "#2", "update"},
        {"Library", "Library/w/one.wdg/edited3", "Return", one + "#3"},
    };
    ASSERT_NE(StartWithSteps(steps), 0u) << Program().Diagnosis();
    ASSERT_TRUE(RunStep(steps, 0)) << SettingValue("at") << " parses " << SettingValue("parses");
    EXPECT_EQ(SettingValue("parses"), "1") << "the folder never expanded is not parsed";
    // A rescan of the unchanged file runs no script; touching the file
    // parses it once more (its editor closed first, so that the change is
    // the disk's only).
    CloseEditorOf("one.wdg");
    ReplaceFile(library / "w" / "one.wdg", "first\nsecond\nthird\n");
    ASSERT_TRUE(RunStep(steps, 1)) << SettingValue("at") << " parses " << SettingValue("parses");
    EXPECT_EQ(SettingValue("parses"), "2");
    // The script edited on disk is loaded again at its next call.
    parseScript("edited");
    CloseEditorOf("one.wdg");
    ReplaceFile(library / "w" / "one.wdg", "first\nsecond\nthird\nfourth\n");
    EXPECT_TRUE(RunStep(steps, 2)) << SettingValue("at") << " parses " << SettingValue("parses");
    EXPECT_EQ(SettingValue("parses"), "3");
    ExitThroughFileMenu();
}

// Closing the program while the Library tab reads a large tree at once, and
// while a parse script that never returns runs, ends the program cleanly
// within the main window's bound; a damaged picture file named by the
// settings leaves the standard pictures.
TEST_F(ClassViewTest, ClosingWhileTheTreeIsParsedEndsCleanly)
{
    const fs::path library = Program().InstallDir() / "Library";
    for (int p = 0; p < 20; ++p)
        for (int c = 0; c < 100; ++c) {
            const std::string pkg = "p" + std::to_string(p), cls = "C" + std::to_string(c);
            std::string text = "package " + pkg + ";\npublic class " + cls + " {\n";
            for (int m = 0; m < 20; ++m) text += "  public int m" + std::to_string(m) + "(int a) { return a; }\n";
            WriteFileText(library / pkg / (cls + ".java"), text + "}\n");
        }
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() { Application.createDocumentType('Spinner', 'Spinner', 'Spinner files', '.spin'); }\n"
                      "!!/script\n");
    Program().AddTool("EventHandlers/Spinner/onParseContent.script",
                      "!!script\n"
                      "function OnNotify(view) {\n"
                      "  Application.setConfiguration('Check', 'spinning', 'yes');\n"
                      "  for (;;) {}\n"
                      "}\n"
                      "!!/script\n");
    WriteFileText(library / "a" / "forever.spin", "spins\n");
    WriteFileText(Program().DataDir() / "Preferences.map", MapFileBytes({{"Parse class views incrementally", false}}));
    // The class pictures named by the settings are a damaged file: the
    // standard pictures stand in.
    WriteFileText(Program().ToolsDir() / "Data" / "broken.bmp", "BM not a bitmap");
    WriteSettings("[Workspace]\nClassViewToolbarIndex=broken.bmp\n");
    // The hot key shows the Library tab, whose worker then reads everything.
    ASSERT_NE(StartWithSteps({{"Library", "Library", "", "never"}}), 0u) << Program().Diagnosis();
    EXPECT_TRUE(WaitUntil(
        [&] {
            FocusWindow(main_);
            Key("ctrl+shift+F6");
            return WaitUntil([&] { return SettingValue("spinning") == "yes"; }, Ms(5000));
        },
        Ms(60000)))
        << "the parse script did not start";
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
