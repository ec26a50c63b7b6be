// Solutions made and edited through the New Build dialog as a user reaches
// it: a start-up script registers a Java compile type and an archive type
// titled "Java\Archive" and adds a "Solution" menu whose items open the
// dialogs. New Solution... by real clicks and keys: the type tree with the
// archive below Java, a build named and given its folders in the property
// tree, the solution's name and a location that does not exist yet, "Create
// directories", Create: the file is there, the main window names the
// solution, onNewSolution ran before onOpenSolution. The refusals of a
// location that cannot be made, a solution file that exists and a new build
// without a name keep the dialog open. Edit Build... asks to save a changed
// build before moving to "<new build>", makes further builds through the
// builds combo and refuses another type for an existing build. Edit Tool
// Properties at the solution level stores an inherited option in the
// solution: builds answer it, the default solution map keeps its own.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace progtest;
namespace fs = std::filesystem;

namespace {

std::string StartUpScript(const std::string& run)
{
    return "!!script\nfunction Run() {\n" + run +
           "}\nfunction OnNotify() { Run(); }\nfunction OnEvent() { Run(); }\n!!/script\n";
}

// An event script that adds its mark to the "marks" setting.
std::string MarkScript(const std::string& mark)
{
    return "!!script\n"
           "function Mark() {\n"
           "  Application.setConfiguration('Check', 'marks',\n"
           "    Application.getConfiguration('Check', 'marks', '') + '" + mark + ",');\n"
           "}\n"
           "function OnNotify() { Mark(); }\nfunction OnEvent() { Mark(); }\n"
           "!!/script\n";
}

class NewBuildTest : public ProgramTest {
protected:
    XWindow Start(const std::vector<std::string>& args = {})
    {
        for (const char* event : {"New", "Open", "Save", "Close"})
            Program().AddTool(std::string("EventHandlers/Solution/on") + event + "Solution.script",
                              MarkScript(event));
        // The build types' handlers: every value they check passes.
        Program().AddTool("JavaBuild/System/propertyHandlers.script",
                          "!!script\n"
                          "function OnValidateBuildName(p) { return true; }\n"
                          "function OnValidateSourceDirectory(p) { return true; }\n"
                          "function OnValidateDestinationDirectory(p) { return true; }\n"
                          "!!/script\n");
        Program().AddTool("Check/NewSolution.script",
                          "!!script\nfunction DoCommand() { Dialog.newSolution(); }\n!!/script\n");
        Program().AddTool("Check/EditBuild.script",
                          "!!script\n"
                          "function DoCommand() {\n"
                          "  var s = Host.getCurrentSolution();\n"
                          "  var list = s ? s.getBuildList() : null;\n"
                          "  if (list && list.count) Dialog.editSolution(list.item(0)); else Dialog.editSolution();\n"
                          "}\n"
                          "!!/script\n");
        Program().AddTool("Check/ToolProperties.script",
                          "!!script\n"
                          "function DoCommand() {\n"
                          "  Dialog.editToolProperties('Solution');\n"
                          "  var s = Host.getCurrentSolution();\n"
                          "  var list = s ? s.getBuildList() : null;\n"
                          "  var b = list && list.count ? list.item(0) : null;\n"
                          "  Application.setConfiguration('Check', 'options',\n"
                          "    (b ? b.getConfiguration('\\\\tool\\\\options', '<none>') : '<no build>'));\n"
                          "}\n"
                          "!!/script\n");
        Program().AddTool("Check/Describe.script",
                          "!!script\n"
                          "function DoCommand() {\n"
                          "  var s = Host.getCurrentSolution();\n"
                          "  var list = s ? s.getBuildList() : null, names = [];\n"
                          "  for (var i = 0; list && i < list.count; i++)\n"
                          "    names.push(list.item(i).name + ':' + list.item(i).rootKeypath);\n"
                          "  Application.setConfiguration('Check', 'builds', names.join(','));\n"
                          "}\n"
                          "!!/script\n");
        Program().AddTool(
            "EventHandlers/Startup/onStartup.script",
            StartUpScript("  var scripts = '" + (Program().ToolsDir() / "JavaBuild").string() + "';\n"
                          "  Application.addBuildType('Java', '*.java', '*.class', '', '', scripts, 'java',\n"
                          "    'Compiles Java sources', 0x6000000, function(t) {\n"
                          "      t.addEditItem('java\\\\tool\\\\options', 'Options', 'The compiler options.',\n"
                          "        '-g', 0, '');\n"
                          "    }, '', '', '', '1');\n"
                          "  Application.addBuildType('Java\\\\Archive', '*.class', '*.jar', '', '', scripts,\n"
                          "    'archive',\n"
                          "    'Packs classes into an archive', 0x6000000, null, '', '', '', '1');\n"
                          "  Application.setConfiguration('Check', 'types', 'registered');\n"));
        Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                          StartUpScript("  var menu = newMenu('&Solution', '.main', 'Tools');\n"
                                        "  menu.appendItem('&New Solution...', 'Check/NewSolution.script', '');\n"
                                        "  menu.appendItem('&Edit Build...', 'Check/EditBuild.script', '');\n"
                                        "  menu.appendItem('Edit &Tool Properties...',\n"
                                        "    'Check/ToolProperties.script', '');\n"
                                        "  menu.appendItem('&Describe', 'Check/Describe.script', '');\n"
                                        "  menu.drawMenuBar();\n"));
        main_ = StartAndWaitForMainWindow(args);
        if (!main_) return 0;
        EXPECT_TRUE(WaitUntil([&] { return SettingsHold("types=registered"); }))
            << ReadFileText(Program().SettingsFile());
        SettleAfterStart(main_);
        return main_;
    }

    // Solution/<item> by its access key, and the dialog whose caption begins
    // with the text; its places are in dialog units (400 across, 296 down).
    XWindow Open(char item, const std::string& caption, double across = 400, double down = 296)
    {
        EXPECT_TRUE(FocusWindow(main_));
        EXPECT_TRUE(Key("alt+s"));
        EXPECT_TRUE(Key(std::string(1, item)));
        const XWindow dialog = WaitForWindowByTitle("^" + caption);
        if (!dialog) return 0;
        const auto info = GetWindowInfo(dialog);
        if (!info) return 0;
        unit_ = (info->width - 6) / across;
        clientTop_ = info->height - 3 - static_cast<int>(down * unit_);
        return dialog;
    }
    bool ClickAt(XWindow dialog, double x, double y)
    {
        // A pointer already in place is never reported as moved: it leaves
        // for the corner first, where no click goes.
        return MovePointer(dialog, 1, 1) &&
               Click(dialog, 3 + static_cast<int>(x * unit_), clientTop_ + static_cast<int>(y * unit_));
    }
    std::string TextAt(XWindow dialog, double x, double y)
    {
        return CopyTextOfEditAt(dialog, 3 + static_cast<int>(x * unit_), clientTop_ + static_cast<int>(y * unit_));
    }
    bool TypeInto(XWindow dialog, double x, double y, const std::string& text)
    {
        return ClickAt(dialog, x, y) && Key("ctrl+Home ctrl+shift+End BackSpace") && (text.empty() || TypeText(text));
    }
    // The property tree's row (counted from 0 at the top) takes the text:
    // chosen with the keys, opened with Return, typed over, Return again.
    bool TypeIntoRow(XWindow dialog, double treeX, double treeY, int row, const std::string& text)
    {
        if (!ClickAt(dialog, treeX + 20, treeY + 5)) return false;
        if (!Key("Home")) return false;
        for (int i = 0; i < row; ++i)
            if (!Key("Down")) return false;
        if (!Key("Return")) return false;
        if (!Key("ctrl+a")) return false;
        if (!TypeText(text)) {
            ADD_FAILURE() << "typing " << text;
            return false;
        }
        return Key("Return");
    }
    // A message box of the program (not its main window) came, its picture
    // was kept under the name, and `answer` took it away.
    bool Answer(const std::string& shot, const std::string& answer)
    {
        XWindow message = 0;
        WaitUntil([&] {
            for (XWindow id : FindWindowsByTitle("^Vesk Pro$"))
                if (id != main_) message = id;
            return message != 0;
        });
        if (!message) {
            Program().Shot(0, "no_" + shot);
            return false;
        }
        Program().SettledShot(message, shot);
        KeepShot(shot, "program_new_build_" + shot);
        return Key(answer) && WaitUntil([&] {
                   const auto open = FindWindowsByTitle("^Vesk Pro$");
                   return std::find(open.begin(), open.end(), message) == open.end();
               });
    }
    bool PressCreate(XWindow dialog) { return ClickAt(dialog, 7 + 25, 275 + 7); }

    // The New Build dialog's places.
    static constexpr double kTreeX = 7, kTreeY = 18;
    static constexpr double kRowsX = 144, kRowsY = 18;
    static constexpr double kNameX = 90, kNameY = 254;
    static constexpr double kLocationX = 270, kLocationY = 254;
    static constexpr double kCreateDirsX = 186, kCreateDirsY = 238;
    static constexpr double kBuildsX = 115, kBuildsY = 212;
    // Rows of the Java type in the dialog: the type, Tool and its items,
    // then Build and its items.
    static constexpr int kBuildNameRow = 8, kSourceRow = 10, kDestinationRow = 11;
    // The archive type has no options row.
    static constexpr int kArchiveBuildNameRow = 7;
    // The compiler options' row in Edit Tool Properties at the solution level.
    static constexpr int kOptionsRow = 6;

    XWindow main_ = 0;
    double unit_ = 1;
    int clientTop_ = 0;
};

TEST_F(NewBuildTest, NewSolutionByClicksCreatesTheFileAndOpensIt)
{
    ASSERT_NE(Start(), 0u) << Program().Diagnosis();
    const fs::path work = Program().WorkDir();
    Program().AddDocument("app/src/Main.java", "public class Main {}\n");
    fs::create_directories(work / "taken");
    WriteFileText(work / "taken" / "Shop.solution", "old");
    WriteFileText(work / "plain", "a file, not a folder");

    XWindow dialog = Open('n', "Create New Build: ");
    ASSERT_NE(dialog, 0u) << "Solution/New Solution... brought up no dialog";
    ASSERT_TRUE(Program().SettledShot(dialog, "new_build"));
    KeepShot("new_build", "program_new_build");
    EXPECT_EQ(WindowTitle(dialog), "Create New Build: Java");

    // The build's name and folders, typed into its rows.
    ASSERT_TRUE(TypeIntoRow(dialog, kRowsX, kRowsY, kBuildNameRow, "app"));
    ASSERT_TRUE(TypeIntoRow(dialog, kRowsX, kRowsY, kSourceRow, (work / "app" / "src").string()));
    ASSERT_TRUE(TypeIntoRow(dialog, kRowsX, kRowsY, kDestinationRow, (work / "app" / "classes").string()));
    ASSERT_TRUE(Program().SettledShot(dialog, "new_build_typed"));
    KeepShot("new_build_typed", "program_new_build_typed");

    // Refusals: a location below a file, an existing solution file.
    ASSERT_TRUE(TypeInto(dialog, kNameX, kNameY, "Shop"));
    ASSERT_TRUE(TypeInto(dialog, kLocationX, kLocationY, (work / "plain" / "sub").string()));
    ASSERT_TRUE(ClickAt(dialog, kCreateDirsX, kCreateDirsY));
    ASSERT_TRUE(PressCreate(dialog));
    EXPECT_TRUE(Answer("cannot_create", "Return")) << "no refusal of a location below a file";
    EXPECT_FALSE(fs::exists(work / "plain" / "sub"));
    ASSERT_TRUE(TypeInto(dialog, kLocationX, kLocationY, (work / "taken").string()));
    ASSERT_TRUE(PressCreate(dialog));
    EXPECT_TRUE(Answer("already_exists", "Return")) << "no refusal of an existing solution file";
    EXPECT_EQ(ReadFileText(work / "taken" / "Shop.solution"), "old");
    EXPECT_FALSE(FindWindowsByTitle("^Create New Build: ").empty()) << "a refusal closed the dialog";
    EXPECT_EQ(SettingValue("marks"), "");

    // A location that does not exist yet, made on the way.
    const fs::path solution = work / "new" / "place" / "Shop.solution";
    ASSERT_TRUE(TypeInto(dialog, kLocationX, kLocationY, (work / "new" / "place").string()));
    ASSERT_TRUE(PressCreate(dialog));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Create New Build: ")) << "Create did not close the dialog";
    EXPECT_TRUE(fs::exists(solution));
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main_, "Shop"); })) << WindowTitle(main_);
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("marks=New,Open,"); })) << SettingValue("marks");
    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("alt+s"));
    ASSERT_TRUE(Key("d"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("builds=app:java"); })) << SettingValue("builds");

    ExitThroughFileMenu();
    const std::string saved = ReadFileText(solution);
    EXPECT_NE(saved.find("CXBuild"), std::string::npos);
    EXPECT_NE(saved.find(std::string("a\0p\0p\0", 6)), std::string::npos) << "the build's name was not written";
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(NewBuildTest, EditBuildAsksBeforeLeavingAChangedBuildAndMakesMoreThroughTheCombo)
{
    const fs::path work = Program().WorkDir();
    const fs::path solution = work / "Shop.solution";
    ASSERT_NE(Start({}), 0u) << Program().Diagnosis();

    // A solution with the build "app", made in the dialog.
    XWindow dialog = Open('n', "Create New Build: ");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(TypeIntoRow(dialog, kRowsX, kRowsY, kBuildNameRow, "app"));
    ASSERT_TRUE(TypeInto(dialog, kNameX, kNameY, "Shop"));
    ASSERT_TRUE(TypeInto(dialog, kLocationX, kLocationY, work.string()));
    ASSERT_TRUE(PressCreate(dialog));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Create New Build: "));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "Shop"); })) << WindowTitle(main_);

    dialog = Open('e', "Edit Build: ");
    ASSERT_NE(dialog, 0u) << "Solution/Edit Build... brought up no dialog";
    EXPECT_EQ(WindowTitle(dialog), "Edit Build: \"app\" Java");
    ASSERT_TRUE(Program().SettledShot(dialog, "edit_build"));
    KeepShot("edit_build", "program_edit_build");

    // Another type for an existing build is refused; Java stays.
    ASSERT_TRUE(ClickAt(dialog, kTreeX + 50, kTreeY + 15));
    EXPECT_TRUE(Answer("type_refusal", "Return")) << "another type was not refused";
    EXPECT_EQ(WindowTitle(dialog), "Edit Build: \"app\" Java");

    // A changed value, then "<new build>" from the combo: the question, Yes.
    // (Moving through the dropped list chooses at once.)
    ASSERT_TRUE(TypeIntoRow(dialog, kRowsX, kRowsY, kSourceRow, (work / "src").string()));
    ASSERT_TRUE(ClickAt(dialog, kBuildsX, kBuildsY));
    ASSERT_TRUE(Key("End"));
    EXPECT_TRUE(Answer("save_app", "y")) << "leaving the changed build asked nothing";
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(dialog) == "Create New Build: Java"; })) << WindowTitle(dialog);

    // "lib", saved by going back to "app" through the combo.
    ASSERT_TRUE(TypeIntoRow(dialog, kRowsX, kRowsY, kBuildNameRow, "lib"));
    ASSERT_TRUE(ClickAt(dialog, kBuildsX, kBuildsY));
    ASSERT_TRUE(Key("Home"));
    EXPECT_TRUE(Answer("save_lib", "y")) << "leaving the new build asked nothing";
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(dialog) == "Edit Build: \"app\" Java"; })) << WindowTitle(dialog);
    // An unchanged build is left without a question; a new one without a
    // name is refused when it is to be saved.
    ASSERT_TRUE(ClickAt(dialog, kBuildsX, kBuildsY));
    ASSERT_TRUE(Key("End Return"));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(dialog) == "Create New Build: Java"; })) << WindowTitle(dialog);
    ASSERT_TRUE(ClickAt(dialog, kBuildsX, kBuildsY));
    ASSERT_TRUE(Key("Home"));
    EXPECT_TRUE(Answer("save_unnamed", "y"));
    EXPECT_TRUE(Answer("empty_name", "Return")) << "a new build without a name was not refused";
    EXPECT_EQ(WindowTitle(dialog), "Create New Build: Java");
    // "dist" of the archive type: Create.
    ASSERT_TRUE(ClickAt(dialog, kTreeX + 50, kTreeY + 15));
    ASSERT_TRUE(TypeIntoRow(dialog, kRowsX, kRowsY, kArchiveBuildNameRow, "dist"));
    ASSERT_TRUE(PressCreate(dialog));
    ASSERT_TRUE(WaitForNoWindowByTitle("^(Create New|Edit) Build: "));

    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("alt+s"));
    ASSERT_TRUE(Key("d"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("builds=app:java,lib:java,dist:archive"); }))
        << SettingValue("builds");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(NewBuildTest, SolutionLevelToolPropertiesStoreAnInheritedOptionInTheSolution)
{
    const fs::path work = Program().WorkDir();
    ASSERT_NE(Start(), 0u) << Program().Diagnosis();
    XWindow dialog = Open('n', "Create New Build: ");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(TypeIntoRow(dialog, kRowsX, kRowsY, kBuildNameRow, "app"));
    ASSERT_TRUE(TypeInto(dialog, kNameX, kNameY, "Shop"));
    ASSERT_TRUE(TypeInto(dialog, kLocationX, kLocationY, work.string()));
    ASSERT_TRUE(PressCreate(dialog));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Create New Build: "));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "Shop"); })) << WindowTitle(main_);

    // The Edit Tool Properties dialog is 400 by 246 dialog units.
    dialog = Open('t', "Edit Shop Solution Properties - Changes will affect all inherited build properties$", 400, 246);
    ASSERT_NE(dialog, 0u) << "no solution-level caption";
    ASSERT_TRUE(Program().SettledShot(dialog, "solution_tool_properties"));
    KeepShot("solution_tool_properties", "program_solution_tool_properties");
    ASSERT_TRUE(TypeIntoRow(dialog, 134, 18, kOptionsRow, "Xlint all"));
    ASSERT_TRUE(Program().SettledShot(dialog, "solution_tool_properties_edited"));
    KeepShot("solution_tool_properties_edited", "program_solution_tool_properties_edited");
    ASSERT_TRUE(ClickAt(dialog, 7 + 27, 225 + 7));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Edit Shop Solution Properties")) << "Update did not close the dialog";

    // The build inherits the solution's value; the tool level keeps its own.
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("options=Xlint all"); })) << SettingValue("options");
    std::string wide; // a stored value's text: UTF-16 characters
    for (char c : std::string("Xlint all")) wide += std::string{c, '\0'};
    EXPECT_EQ(ReadFileText(Program().DataDir() / "Solution" / "DefaultSolution.map").find(wide), std::string::npos);
    ASSERT_TRUE(FocusWindow(main_));
    ExitThroughFileMenu();
    EXPECT_NE(ReadFileText(work / "Shop.solution").find(wide), std::string::npos);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
