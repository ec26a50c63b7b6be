// Build types a start-up script registers in the running program: the
// type's settings file and the tool-level defaults are written into the data
// folder, its initialiser gets the tree and a Build object, the handlers its
// options name and no script has are reported in Results; at the next start
// the same version keeps the settings as they are.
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

} // namespace
