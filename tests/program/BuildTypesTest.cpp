// Build types a start-up script registers in the running program: the
// type's settings file and the tool-level defaults are written into the data
// folder, its initialiser gets the tree and a Build object, the handlers its
// options name and no script has are reported in Results; at the next start
// the same version keeps the settings as they are. The Edit Tool Properties
// dialog lists the types and edits a tool option with real clicks and keys;
// Update stores it in the default solution.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class BuildTypesTest : public ProgramTest {
protected:
    void AddStartupScript()
    {
        Program().AddTool("JavaBuild/System/propertyHandlers.script",
                          "!!script\nfunction OnInitBuildName(p) { return 'app'; }\n!!/script\n");
        Program().AddTool("EventHandlers/Startup/onStartup.script",
                          "!!script\n"
                          "function OnNotify() {\n"
                          "  var runs = 0, seen = '';\n"
                          "  var tree = Application.addBuildType('Java Build', '*.java', '*.class', '*.jar', '',\n"
                          "      '" + (Program().ToolsDir() / "JavaBuild").string() +
                              "', 'javabuild', 'Builds Java sources', 0x6000000,\n"
                          "      function(t, type, build) {\n"
                          "        runs++;\n"
                          "        t.addEditItem('javabuild\\\\build\\\\mainClass', 'Main class', 'The class to run.',\n"
                          "            'Main', 0x8000, '');\n"
                          "        seen = type + '|' + build.type + '|' + build.packageType + '|' + build.isBuildable();\n"
                          "      }, '', '', '', '3');\n"
                          "  Application.setConfiguration('Check', 'build', runs + '|' + seen + '|' +\n"
                          "      tree.getValue('javabuild\\\\version') + '|' +\n"
                          "      tree.getValue('javabuild\\\\tool\\\\sourceFileTypes'));\n"
                          "}\n"
                          "!!/script\n");
    }
};

TEST_F(BuildTypesTest, AStartupScriptsBuildTypeIsKeptAndItsMissingHandlersReported)
{
    AddStartupScript();
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("build=1|javabuild|Build|Java|true|1.3|*.java"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    SettleAfterStart(main);

    // The settings file holds the standard items and the initialiser's own.
    const std::string settings = ReadFileText(Program().DataDir() / "Solution" / "javabuild.map.prop");
    EXPECT_NE(settings.find(StoredText("javabuild\\build\\buildName")), std::string::npos);
    EXPECT_NE(settings.find(StoredText("Main class")), std::string::npos);
    // The defaults of the options went to the default solution.
    const std::string defaults = ReadFileText(Program().DataDir() / "Solution" / "DefaultSolution.map");
    EXPECT_NE(defaults.find(StoredText("javabuild\\build\\includeFolders")), std::string::npos);
    std::string configuration; // a stored value's text: UTF-16 characters
    for (char c : std::string("default[debug]")) configuration += std::string{c, '\0'};
    EXPECT_NE(defaults.find(configuration), std::string::npos);

    // Results names the handlers no script has; the type's own script has OnInitBuildName.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    std::string results;
    WaitUntil([&] {
        results = CopyTextOfEditAt(main, info->width / 3, info->height - 120);
        return results.find("OnValidateMainClass") != std::string::npos;
    });
    EXPECT_NE(results.find("function OnValidateMainClass(property) not found in propertyHandlers.script for keypath "
                           "javabuild\\build\\mainClass!"),
              std::string::npos)
        << results;
    EXPECT_NE(results.find("function OnValidateBuildName(property) not found"), std::string::npos) << results;
    EXPECT_EQ(results.find("function OnInitBuildName("), std::string::npos) << results;
    Program().SettledShot(main, "build_types_results");
    ExitThroughFileMenu();

    // The next start finds the same version: nothing is rebuilt or reported.
    const XWindow again = StartAndWaitForMainWindow();
    ASSERT_NE(again, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("build=0||1.3|*.java"); }))
        << ReadFileText(Program().SettingsFile());
    SettleAfterStart(again);
    const auto second = GetWindowInfo(again);
    ASSERT_TRUE(second);
    results = CopyTextOfEditAt(again, second->width / 3, second->height - 120);
    EXPECT_EQ(results.find("not found in propertyHandlers.script"), std::string::npos) << results;
    ExitThroughFileMenu();
}

TEST_F(BuildTypesTest, AToolOptionEditedInTheToolPropertiesDialogIsStored)
{
    AddStartupScript();
    const auto out = Program().WorkDir() / "tool properties.txt";
    const auto script = Program().AddTool("Scripts/tools.script",
                                          "!!script\n"
                                          "function DoCommand(id, p) {\n"
                                          "  Dialog.editToolProperties('tool');\n"
                                          "  execute('/bin/sh', 'sh -c \"echo closed > \\'" + out.string() + "\\'\"');\n"
                                          "}\n"
                                          "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F7", 6, 0x76));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("build=1|"); })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F7"));
    const XWindow dialog = WaitForWindowByTitle("^Edit Tool Properties - Changes will affect");
    ASSERT_NE(dialog, 0u) << "the script did not bring up the dialog";
    const auto shot = Program().SettledShot(dialog, "tool_properties");
    ASSERT_TRUE(shot);
    KeepShot("tool_properties", "program_tool_properties");

    // The dialog is laid out in dialog units (400 across, 246 down): places
    // in it scale with its client area, below the caption.
    const auto info = GetWindowInfo(dialog);
    ASSERT_TRUE(info);
    const double unit = (info->width - 6) / 400.0;
    const int clientTop = info->height - 3 - static_cast<int>(246 * unit);
    auto at = [&](double x, double y) { return std::pair{3 + static_cast<int>(x * unit), clientTop + static_cast<int>(y * unit)}; };
    // At the tool level the rows are: Java Build, Tool, Source file types,
    // Destination file types, Extra file types, Scripts folder.
    const auto rowsTop = at(134, 18);
    const int sourceRowY = rowsTop.second + 2 + 21 * 2 + 10;
    const int valueX = rowsTop.first + static_cast<int>(259 * unit * 3 / 4);
    // The first click chooses the row, the second edits its value (a move in
    // between: a pointer already in place is never reported as moved).
    ASSERT_TRUE(Click(dialog, valueX, sourceRowY));
    ASSERT_TRUE(Click(dialog, valueX + 4, sourceRowY));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(TypeText(";*.jav"));
    ASSERT_TRUE(Key("Return"));
    const auto edited = Program().SettledShot(dialog, "tool_properties_edited");
    ASSERT_TRUE(edited);
    KeepShot("tool_properties_edited", "program_tool_properties_edited");
    const auto update = at(7 + 27, 225 + 7);
    ASSERT_TRUE(Click(dialog, update.first, update.second));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Edit Tool Properties")) << "Update did not close the dialog";
    EXPECT_TRUE(Program().WaitForFile(out, "closed"));

    std::string wanted; // a stored value's text: UTF-16 characters
    for (char c : std::string("*.java;*.jav")) wanted += std::string{c, '\0'};
    EXPECT_NE(ReadFileText(Program().DataDir() / "Solution" / "DefaultSolution.map").find(wanted), std::string::npos);
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
