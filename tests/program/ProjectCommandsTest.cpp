// The File menu's project commands in the running program: New Project...
// makes the folder and the project file a user typed, opens the project
// (the title names it) and runs the new-project event script; Save Project
// writes it; after a new start Open Project... opens it through the file
// dialog. A script's Project object keeps its values and packages in the
// file, where the next start reads them back.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

// The tests act as a user would, through keys and windows, and judge the result from outside: the
// window title, the settings file and the project file on disk. The fixture adds nothing to
// ProgramTest. Where a test starts the program twice, the files left in the work folder carry the
// state from one start to the next.
class ProjectCommandsTest : public ProgramTest {};

TEST_F(ProjectCommandsTest, NewProjectMakesTheFolderAndFileAndOpenProjectOpensItAgain)
{
    // The script writes the current project's name into the settings, so one value shows both that
    // the event ran and that the new project was already current by then.
    Program().AddTool("EventHandlers/Project/onNewProject.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  Application.setConfiguration('Check', 'newProject', Host.getCurrentProject().name);\n"
                      "}\n"
                      "!!/script\n");
    const auto folder = Program().WorkDir() / "projects" / "shop";
    const auto file = folder / "Shop.pxv";
    // Not const, because the second start below gives a new window.
    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    // File, New Project...: the name starts as "Untitled" (selected, so
    // typing replaces it), the folder as the start folder for projects.
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("w"));
    const XWindow dialog = WaitForWindowByTitle("^New Project$");
    ASSERT_NE(dialog, 0u);
    const auto shot = Program().SettledShot(dialog, "new_project_dialog");
    KeepShot("new_project_dialog", "new_project_dialog");
    // The shot is dereferenced on the next line, so a missing one has to end the test here.
    ASSERT_TRUE(shot);
    EXPECT_GT(shot->Width(), 300);
    ASSERT_TRUE(TypeText("Shop"));
    ASSERT_TRUE(Key("Tab"));
    // End and then Shift+Home select the whole field, so the typed path replaces the folder
    // already there instead of being added to it.
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("shift+Home"));
    ASSERT_TRUE(TypeText(folder.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New Project$"));

    // The dialog closing does not prove that the file is written yet, so the disk is polled.
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::is_regular_file(file); })) << file;
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Shop"); })) << WindowTitle(main);
    EXPECT_NE(WindowTitle(main).find(" - "), std::string::npos) << WindowTitle(main);
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("newProject=Shop"); })) << ReadFileText(Program().SettingsFile());

    // File, Save Project writes the new (empty) project out.
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("t"));
    // The size was 0 just before the command, so any growth comes from the save and not from the
    // creation.
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::file_size(file) > 0; })) << "the project was not saved";
    ExitThroughFileMenu();

    // A new start has no project; File, Open Project... opens it through the
    // file dialog.
    main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    // Were the project already open here, the title check after Open Project would prove nothing.
    EXPECT_FALSE(TitleNames(main, "Shop")) << WindowTitle(main);
    ASSERT_TRUE(Key("alt+f"));
    ASSERT_TRUE(Key("e"));
    const XWindow open = WaitForWindowByTitle("^Open Project");
    ASSERT_NE(open, 0u);
    Program().SettledShot(open, "open_project_dialog");
    ASSERT_TRUE(TypeText(file.string()));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Open Project"));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Shop"); })) << WindowTitle(main);
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    // Read only after the program has exited, since a sanitizer may report at process end, as the
    // leak check does.
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ProjectCommandsTest, AScriptsProjectKeepsItsValuesAndPackagesInTheFile)
{
    const auto file = Program().WorkDir() / "values" / "Values.pxv";
    const auto source = Program().WorkDir() / "values" / "src";
    const auto classes = Program().WorkDir() / "values" / "classes";
    // One script serves both starts. While the setting 'first' is empty it creates, fills and
    // saves the project; after that it opens the saved file. It sets 'first' only after the save
    // call, so waiting for that value also waits for the save.
    const auto script = Program().AddTool(
        "Check/project.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var path = '" + file.string() + "';\n"
        "  if (Application.getConfiguration('Check', 'first', '') == '') {\n"
        "    var p = Host.newProject(path);\n"
        "    var r = [p.type, p.name, p.readOnly, p.setProperty('colour', 'blue'), p.setProperty('count', 42),\n"
        "             p.setProperty('', 1), p.getProperty('colour', 'none'), p.getProperty('missing', 'default'),\n"
        "             p.removeProperty('count'), typeof p.getProperty('count'), typeof p.removeProperty('count'),\n"
        "             p.addPackage(Host.newPackage('Java', '" + source.string() + "', '" + classes.string() +
        "', 'lib'))];\n"
        "    Host.saveProject();\n"
        "    Application.setConfiguration('Check', 'first', r.join('|'));\n"
        "  } else {\n"
        "    var p = Host.openProject(path);\n"
        "    var list = p.getPackageList();\n"
        "    Application.setConfiguration('Check', 'second', [p.name, p.getProperty('colour', 'none'),\n"
        "        typeof p.getProperty('count'), list.count, list.item(0).name].join('|'));\n"
        "  }\n"
        "}\n"
        "!!/script\n");
    XWindow main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    // The array is evaluated left to right, so later entries see earlier changes: the empty
    // property name is refused (false), 'colour' reads back blue, 'missing' gives its default, and
    // removing 'count' returns its old value 42. Reading or removing it again gives undefined.
    EXPECT_TRUE(WaitUntil([&] {
        return SettingsHold("first=Project|Values|false|true|true|false|blue|default|42|undefined|undefined|true");
    })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Values"); })) << WindowTitle(main);
    ExitThroughFileMenu();

    main = StartWithScriptOnCtrlShiftF6(script);
    ASSERT_NE(main, 0u);
    // The title must not name the project before the key is pressed, so that the script's
    // openProject is what brings it back.
    EXPECT_FALSE(TitleNames(main, "Values")) << WindowTitle(main);
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    // 'colour' and the package 'lib' come back from the file, while 'count' stays undefined
    // because it was removed before the save.
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("second=Values|blue|undefined|1|lib"); }))
        << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Values"); })) << WindowTitle(main);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ProjectCommandsTest, FileNewsProjectTypeAsksForANewProject)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(Key("ctrl+n"));
    // The closing $ matters: without it the pattern would also match "New Project", and the wait
    // for the chooser to go would fail once that dialog is up.
    const XWindow chooser = WaitForWindowByTitle("^New$");
    ASSERT_NE(chooser, 0u);
    Program().SettledShot(chooser, "new_chooser");
    ASSERT_TRUE(TypeText("Project"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New$"));
    const XWindow dialog = WaitForWindowByTitle("^New Project$");
    ASSERT_NE(dialog, 0u) << "File/New's project type did not ask for a new project";
    // Cancel makes nothing.
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New Project$"));
    EXPECT_NE(WindowTitle(main).find("Vesk Pro"), std::string::npos);
    // "Untitled" is the name the dialog starts with, so a project made in spite of Escape would
    // show up here.
    EXPECT_EQ(WindowTitle(main).find(" - Untitled"), std::string::npos) << WindowTitle(main);
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
