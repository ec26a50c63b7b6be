// A project's Java packages built with the JDK's own javac from a menu a
// start-up script adds: each package compiles the sources whose classes are
// missing or older, into the folders the package names; a second build
// compiles nothing, a touched source is built alone, and a broken one makes
// the tool answer 0 and leaves javac's error in the output, where F4 leads
// to its line. A read-only project file refuses every change and is left as
// it was.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>

using namespace progtest;

namespace fs = std::filesystem;

namespace {

// A start-up script whose Run() does the work, whichever entry the program calls.
std::string StartUpScript(const std::string& run)
{
    return "!!script\nfunction Run() {\n" + run +
           "}\nfunction OnNotify() { Run(); }\nfunction OnEvent() { Run(); }\n!!/script\n";
}

class ProjectBuildTest : public ProgramTest {
protected:
    // Project/Build once more: what it compiled and what each javac run
    // answered, as "n:names:answers".
    std::string Build(int n)
    {
        FocusWindow(main_);
        Key("alt+p");
        Key("b");
        const std::string prefix = std::to_string(n) + ":";
        std::string shown;
        WaitUntil([&] { return (shown = SettingValue("build")).rfind(prefix, 0) == 0; }, Ms(90000));
        return shown;
    }
    XWindow main_ = 0;
};

TEST_F(ProjectBuildTest, BuildCompilesWhatIsOutOfDateIntoEachPackagesFolderAndF4FindsTheError)
{
    const std::string jdk = PackagedJdk();
    ASSERT_FALSE(jdk.empty()) << "openjdk-17-jdk-headless is not installed (tools/install-deps installs it)";
    const fs::path work = Program().WorkDir();
    Program().AddDocument("app/src/com/acme/Main.java",
                          "package com.acme;\n"
                          "public class Main {\n"
                          "    public static void main(String[] a) { com.acme.util.Helper.help(); }\n"
                          "}\n");
    const fs::path helper = Program().AddDocument("app/src/com/acme/util/Helper.java",
                                                  "package com.acme.util;\n"
                                                  "public class Helper {\n"
                                                  "    public static void help() {}\n"
                                                  "}\n");
    const fs::path tool = Program().AddDocument("lib/src/org/tools/Tool.java",
                                                "package org.tools;\npublic class Tool {}\n");
    Program().AddDocument("lib/src/org/tools/Other.java", "package org.tools;\nclass Other {}\n");
    const fs::path project = work / "Shop" / "Shop.pxv";
    const std::string app = (work / "app/src/com/acme").string(), classes = (work / "app/classes").string();
    const std::string lib = (work / "lib/src/org/tools").string();

    Program().AddTool("Check/Build.script",
                      "!!script\n"
                      "function DoCommand() {\n"
                      "  var javac = '" + jdk + "/bin/javac';\n"
                      "  var list = Host.getCurrentProject().getPackageList();\n"
                      "  var out = Host.getOutput('Build');\n"
                      "  out.setActive(true);\n"
                      "  var tool = Host.newTool(out);\n"
                      "  var names = [], answers = [];\n"
                      "  for (var i = 0; i < list.count; i++) {\n"
                      "    var pkg = list.item(i);\n"
                      "    var files = pkg.getBuildFileList(true);\n"
                      "    if (files.count == 0) continue;\n"
                      "    var line = '\"' + javac + '\" -d \"' + pkg.destinationPath + '\" -sourcepath \"' +\n"
                      "      pkg.getJavaSourceClassPath() + '\"';\n"
                      "    for (var j = 0; j < files.count; j++) {\n"
                      "      line += ' \"' + files.item(j).path + '\"';\n"
                      "      names.push(files.item(j).name);\n"
                      "    }\n"
                      "    answers.push(tool.run(line));\n"
                      "  }\n"
                      "  var n = (getGlobal('Check.n') || 0) + 1;\n"
                      "  setGlobal('Check.n', n);\n"
                      "  Application.setConfiguration('Check', 'build', n + ':' + names.sort().join(',') + ':' +\n"
                      "    answers.join(','));\n"
                      "}\n"
                      "!!/script\n");
    // The project with its two packages, and the menu that builds it.
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      StartUpScript(
                      "  var p = Host.newProject('" + project.string() + "');\n"
                      "  var a = Host.newPackage('Java', '" + app + "', '" + classes + "', 'com.acme');\n"
                      "  var l = Host.newPackage('Java', '" + lib + "', '" + lib + "', 'org.tools');\n"
                      "  var added = p.addPackage(a) && p.addPackage(l);\n"
                      "  Application.setConfiguration('Check', 'dest', added + '|' +\n"
                      "    a.getDestinationFile('" + app + "/util/Helper.java').path + '|' + l.destinationPath);\n"
                      "  var menu = newMenu('&Project', '.main', 'Tools');\n"
                      "  menu.appendItem('&Build', 'Check/Build.script', 'Builds the project');\n"
                      "  menu.drawMenuBar();\n"));
    main_ = StartAndWaitForMainWindow();
    ASSERT_NE(main_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main_).find(" - Shop") != std::string::npos; }))
        << WindowTitle(main_);
    SettleAfterStart(main_);
    const std::string helperClass = classes + "/com/acme/util/Helper.class";
    EXPECT_EQ(SettingValue("dest"), "true|" + helperClass + "|" + (work / "lib/src").string());

    // Everything is out of date: both packages compile, each into its folder.
    EXPECT_EQ(Build(1), "1:Helper.java,Main.java,Other.java,Tool.java:1,1") << ReadFileText(Program().LogFile());
    EXPECT_TRUE(fs::exists(helperClass));
    EXPECT_TRUE(fs::exists(classes + "/com/acme/Main.class"));
    EXPECT_TRUE(fs::exists(work / "lib/src/org/tools/Tool.class"));
    EXPECT_TRUE(fs::exists(work / "lib/src/org/tools/Other.class"));

    // Nothing to do: javac is not started at all.
    EXPECT_EQ(Build(2), "2::");

    // A touched source is built alone.
    fs::last_write_time(tool, fs::file_time_type::clock::now());
    EXPECT_EQ(Build(3), "3:Tool.java:1");

    // A broken source: javac fails, the run answers 0, and F4 goes to its line.
    WriteFileText(helper, "package com.acme.util;\n"
                          "public class Helper {\n"
                          "    public static void help() { int x = 1 }\n"
                          "}\n");
    fs::last_write_time(helper, fs::file_time_type::clock::now());
    EXPECT_EQ(Build(4), "4:Helper.java:0");
    const auto info = GetWindowInfo(main_);
    ASSERT_TRUE(info);
    std::string output;
    EXPECT_TRUE(WaitUntil([&] {
        output = CopyTextOfEditAt(main_, info->width / 3, info->height - 80);
        return output.find("Helper.java:3: error:") != std::string::npos;
    })) << output;
    // Copying the output left all of it selected: the caret goes back to
    // its start, where the next error is looked for.
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("F4"));
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "Helper.java"); }))
        << WindowTitle(main_) << output << (Program().Shot(main_, "after-f4"), "");
    SettleAfterStart(main_);
    ASSERT_TRUE(TypeText("/*here*/"));
    ASSERT_TRUE(Key("ctrl+s"));
    std::string text;
    EXPECT_TRUE(WaitUntil([&] {
        text = ReadFileText(helper);
        std::istringstream lines(text);
        std::string line;
        for (int i = 0; i < 3; ++i) std::getline(lines, line);
        return line.find("/*here*/") != std::string::npos;
    })) << text;

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ProjectBuildTest, AReadOnlyProjectFileRefusesEveryChangeAndIsLeftAsItWas)
{
    const fs::path work = Program().WorkDir();
    Program().AddDocument("src/com/acme/A.java", "package com.acme;\nclass A {}\n");
    const std::string src = (work / "src/com/acme").string();
    const fs::path project = work / "Locked" / "Locked.pxv";
    // First start: a project with one package, saved.
    const fs::path make = Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                                            StartUpScript(
                                            "  var p = Host.newProject('" + project.string() + "');\n"
                                            "  p.addPackage(Host.newPackage('Java', '" + src + "', '" + src +
                                                "', 'com.acme'));\n"
                                            "  p.setProperty('owner', 'me');\n"
                                            "  Application.setConfiguration('Check', 'saved', String(Host.saveProject()));\n"));
    main_ = StartAndWaitForMainWindow();
    ASSERT_NE(main_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("saved") == "true"; })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main_);
    ExitThroughFileMenu();
    ASSERT_TRUE(fs::exists(project));
    fs::permissions(project, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string before = ReadFileText(project);

    // Second start: the project opens read-only, and every change is refused.
    WriteFileText(make, StartUpScript(
                        "  var p = Host.openProject('" + project.string() + "');\n"
                        "  var pkg = p.getPackageList().item(0);\n"
                        "  var r = [p.getPackageList().count, p.getProperty('owner'),\n"
                        "    p.addPackage(Host.newPackage('Java', '" + src + "', '" + (work / "out").string() +
                            "', 'x')),\n"
                        "    p.setProperty('owner', 'you'), pkg.excludeFile('" + src + "/A.java'),\n"
                        "    p.getPackageList().count, p.getProperty('owner')];\n"
                        "  Application.setConfiguration('Check', 'locked', r.join('|'));\n"));
    main_ = StartAndWaitForMainWindow();
    ASSERT_NE(main_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("locked").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("locked"), "1|me|false|false|false|1|me");
    SettleAfterStart(main_);
    ExitThroughFileMenu();
    EXPECT_EQ(ReadFileText(project), before);
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
