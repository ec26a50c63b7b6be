// A solution built with the JDK's own javac and jar from the Solution menu a
// start-up script adds: the script walks the builds of the current target,
// compiles each compile build's out-of-date sources into its destination
// folder (earlier builds' folders on the class path, the target's mode
// choosing the options) and packs the archive build from the class files of
// the builds it links to. A second Build starts no javac, the release target
// changes the options, and a broken source shows javac's error, where F4
// leads to its line.
#include "tests/program/ProgramHarness.h"
#include "tests/program/SolutionBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

using namespace progtest;
using namespace solution_bytes;

namespace fs = std::filesystem;

namespace {

// The two build types and the Solution menu, registered at start-up; the
// solution named in `open` is opened once the program is up.
void AddSolutionScripts(ProgramHarness& program, const std::string& jdk, const std::string& open)
{
    // The option values given here are what Build.script later reads from `\tool\javacOptions`:
    // `-g` in debug mode, `-g:none` in release. The solution file sets no options itself, so the
    // expected reports rest on these two. Backslashes are escaped twice, once for C++ and once for
    // the script's string.
    program.AddTool("EventHandlers/Startup/onStartup.script",
                    "!!script\n"
                    "function OnNotify() {\n"
                    "  Application.addBuildType('Java', '*.java', '*.class', '', '', '', 'java',\n"
                    "      'Compiles Java sources', 0x6000000, function(t, type, build) {\n"
                    "        t.addEditItem('java\\\\tool\\\\javacOptions[debug]', 'Options', 'javac options', '-g', 0, '');\n"
                    "        t.addEditItem('java\\\\tool\\\\javacOptions[release]', 'Options', 'javac options', '-g:none',\n"
                    "            0, '');\n"
                    "      });\n"
                    "  Application.addBuildType('Java\\\\Archive', '*.class', '*.jar', '', '', '', 'jar',\n"
                    "      'Packs class files', 0x6000000);\n"
                    "}\n"
                    "!!/script\n");
    // Reports to Build() through the setting `build`, written last so that its number means every
    // tool has finished. A build with links is packed, others are compiled. A compile build's
    // folder joins the class path even when nothing in it was out of date, since app alone may
    // need recompiling against lib. `-C` drops the folder from entry names:
    // `.../lib/bin/org/lib/Util.class` is packed as `org/lib/Util.class`. Names are sorted,
    // capitals first, while answers and options keep build order. `jdk` is pasted into a quoted
    // script string, so it must hold no quote or backslash.
    program.AddTool("Check/Build.script",
                    "!!script\n"
                    "function DoCommand() {\n"
                    "  var javac = '" + jdk + "/bin/javac', jar = '" + jdk + "/bin/jar';\n"
                    "  var s = Host.getCurrentSolution();\n"
                    "  var out = Host.getOutput('Build');\n"
                    "  out.setActive(true);\n"
                    "  var tool = Host.newTool(out);\n"
                    "  var names = [], answers = [], options = [], classPath = [];\n"
                    "  var pos = s.getHeadPosition();\n"
                    "  while (pos.valid) {\n"
                    "    var b = s.getNext(pos);\n"
                    "    if (!b) continue;\n"
                    "    var links = b.getLinkedBuilds();\n"
                    "    var files = b.getSourceFileList(true);\n"
                    "    if (links) {\n"
                    "      var line = '\"' + jar + '\" cf \"' + b.destinationPath + '/' + b.name + '.jar\"';\n"
                    "      for (var j = 0; j < files.count; j++) {\n"
                    "        var f = files.item(j).path;\n"
                    "        for (var k = 0; k < links.count; k++) {\n"
                    "          var d = links.item(k).destinationPath;\n"
                    "          if (f.indexOf(d + '/') == 0) line += ' -C \"' + d + '\" \"' + f.substr(d.length + 1) + '\"';\n"
                    "        }\n"
                    "      }\n"
                    "      names.push(b.name + '.jar/' + files.count);\n"
                    "      answers.push(tool.run(line));\n"
                    "      continue;\n"
                    "    }\n"
                    "    if (files.count > 0) {\n"
                    "      var opts = b.getConfiguration('\\\\tool\\\\javacOptions', '');\n"
                    "      var line = '\"' + javac + '\" ' + opts + ' -d \"' + b.destinationPath + '\"';\n"
                    "      if (classPath.length) line += ' -cp \"' + classPath.join(':') + '\"';\n"
                    "      for (var j = 0; j < files.count; j++) {\n"
                    "        line += ' \"' + files.item(j).path + '\"';\n"
                    "        names.push(files.item(j).name);\n"
                    "      }\n"
                    "      options.push(opts);\n"
                    "      answers.push(tool.run(line));\n"
                    "    }\n"
                    "    classPath.push(b.destinationPath);\n"
                    "  }\n"
                    "  var n = (getGlobal('Check.n') || 0) + 1;\n"
                    "  setGlobal('Check.n', n);\n"
                    "  Application.setConfiguration('Check', 'build', n + ':' + names.sort().join(',') + ':' +\n"
                    "    answers.join(',') + ':' + options.join(','));\n"
                    "}\n"
                    "!!/script\n");
    // Joins the answer of setTarget with the target read back afterwards, so
    // `true|default[release]` shows both that the call succeeded and that the change took hold.
    program.AddTool("Check/Release.script",
                    "!!script\n"
                    "function DoCommand() {\n"
                    "  var s = Host.getCurrentSolution();\n"
                    "  Application.setConfiguration('Check', 'target', s.setTarget('default[release]') + '|' +\n"
                    "    s.getTarget());\n"
                    "}\n"
                    "!!/script\n");
    // `item(1)` is the second build, app, so the builds must keep their order in the solution
    // file. The setting `open` receives the build count, the solution name and the class file
    // worked out for Main.java, or `none` if the solution did not open. The `&` letters give the
    // keys the test presses: alt+s, then b or r.
    program.AddTool("EventHandlers/Startup/onPostStartup.script",
                    "!!script\n"
                    "function OnNotify() {\n"
                    "  var s = Host.openSolution('" + open + "');\n"
                    "  var app = s ? s.getBuildList().item(1) : null;\n"
                    "  Application.setConfiguration('Check', 'open', s ? s.buildCount + '|' + s.name + '|' +\n"
                    "    app.getDestinationFile(app.sourcePath + '/com/app/Main.java').path : 'none');\n"
                    "  var menu = newMenu('&Solution', '.main', 'Tools');\n"
                    "  menu.appendItem('&Build', 'Check/Build.script', 'Builds the solution');\n"
                    "  menu.appendItem('&Release', 'Check/Release.script', 'Builds for release');\n"
                    "  menu.drawMenuBar();\n"
                    "}\n"
                    "!!/script\n");
}

// Lays a compile build out as `<work>/<name>/src` and `<work>/<name>/bin`. The name must match the
// folder the test puts its sources in and the entry in the archive's links.
Build CompileBuild(const std::string& name, const fs::path& work)
{
    // The target is named without a mode, so the same build takes part in both `default[debug]`
    // and `default[release]`.
    return {"java",
            {{"build\\buildName", name},
             {"build\\sourceDirectory", (work / name / "src").string()},
             {"build\\destinationDirectory", (work / name / "bin").string()},
             {"build\\targets", "default"}},
            {}};
}

// Build() needs `main_` set and the Solution menu in place. Its argument must rise by one with
// each call from 1, because the script keeps its own count.
class SolutionBuildTest : public ProgramTest {
protected:
    // Solution/Build once more: "n:built files:answers:options".
    std::string Build(int n)
    {
        FocusWindow(main_);
        Key("alt+s");
        Key("b");
        // The previous report stays in the settings until the new one replaces it, so the number
        // tells them apart. With the colon, `1:` cannot match a report that starts with `10:`.
        const std::string prefix = std::to_string(n) + ":";
        std::string shown;
        // Each poll stores what it read, so after a timeout the caller compares, and prints, the
        // last report seen. The long limit leaves room for several runs of javac and jar.
        WaitUntil([&] { return (shown = SettingValue("build")).rfind(prefix, 0) == 0; }, Ms(90000));
        return shown;
    }
    XWindow main_ = 0;
};

// The four builds form one sequence: each relies on the class files, time stamps and script
// counter left by those before it, so they cannot be reordered or dropped singly.
TEST_F(SolutionBuildTest, BuildCompilesLinksAndPacksWithTheRealJdk)
{
    const std::string jdk = PackagedJdk();
    ASSERT_FALSE(jdk.empty()) << "openjdk-17-jdk-headless is not installed (tools/install-deps installs it)";
    const fs::path work = Program().WorkDir();
    const fs::path util = Program().AddDocument("lib/src/org/lib/Util.java",
                                                "package org.lib;\npublic class Util {\n"
                                                "    public static int two() { return 2; }\n}\n");
    // Main calls into `org.lib.Util`, so it compiles only if lib was built first and its folder is
    // on the class path.
    const fs::path main = Program().AddDocument("app/src/com/app/Main.java",
                                                "package com.app;\n"
                                                "public class Main {\n"
                                                "    public static void main(String[] a) { System.out.println(org.lib.Util.two()); }\n"
                                                "}\n");
    fs::create_directories(work / "dist");
    const fs::path solution = work / "shop.solution";
    SolutionWriter writer;
    // The order of the builds matters: the script walks them as listed and collects the class path
    // on the way, so lib precedes app and the archive comes last.
    WriteFileText(solution, writer.File({CompileBuild("lib", work), CompileBuild("app", work),
                                         {"jar",
                                          {{"build\\buildName", "dist"},
                                           {"build\\sourceDirectory", (work / "dist").string()},
                                           {"build\\destinationDirectory", (work / "dist").string()},
                                           {"build\\targets", "default"},
                                           {"build\\links", "lib;app"}},
                                          {}}},
                                        "default[debug]"));
    // The scripts must be in place before the program starts, as two of them run during start-up.
    AddSolutionScripts(Program(), jdk, solution.string());
    main_ = StartAndWaitForMainWindow();
    ASSERT_NE(main_, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main_).find(" - shop") != std::string::npos; }))
        << WindowTitle(main_) << ReadFileText(Program().LogFile());
    SettleAfterStart(main_);
    const std::string mainClass = (work / "app/bin/com/app/Main.class").string();
    EXPECT_EQ(SettingValue("open"), "3|shop|" + mainClass);

    // Everything is out of date: lib, then app against lib's classes, then the archive.
    EXPECT_EQ(Build(1), "1:Main.java,Util.java,dist.jar/2:1,1,1:-g,-g") << ReadFileText(Program().LogFile());
    EXPECT_TRUE(fs::exists(mainClass));
    EXPECT_TRUE(fs::exists(work / "lib/bin/org/lib/Util.class"));
    const CommandResult listing = RunTool({jdk + "/bin/jar", "tf", (work / "dist/dist.jar").string()});
    EXPECT_NE(listing.out.find("org/lib/Util.class"), std::string::npos) << listing.out;
    EXPECT_NE(listing.out.find("com/app/Main.class"), std::string::npos) << listing.out;

    // Nothing is out of date: javac is not started (the archive is packed again).
    EXPECT_EQ(Build(2), "2:dist.jar/2:1:");

    // The release target takes the option's release value.
    FocusWindow(main_);
    Key("alt+s");
    Key("r");
    // Waits for the switch to be reported, otherwise the next build could still run with the debug
    // options.
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("target") == "true|default[release]"; }));
    // Makes Util.java newer than its class file. Main.java is untouched, so javac runs once and a
    // single `-g:none` is reported; the second 1 is the answer of jar.
    fs::last_write_time(util, fs::file_time_type::clock::now());
    EXPECT_EQ(Build(3), "3:Util.java,dist.jar/2:1,1:-g:none");

    // A broken source: javac fails and F4 goes to its line.
    WriteFileText(main, "package com.app;\n"
                        "public class Main {\n"
                        "    public static void main(String[] a) { int x = 1 }\n"
                        "}\n");
    fs::last_write_time(main, fs::file_time_type::clock::now());
    // The 0 is javac's failure. The script carries on to the archive, which still finds two class
    // files because Main.class from the first build remains.
    EXPECT_EQ(Build(4), "4:Main.java,dist.jar/2:0,1:-g:none");
    const auto info = GetWindowInfo(main_);
    ASSERT_TRUE(info);
    std::string output;
    EXPECT_TRUE(WaitUntil([&] {
        output = CopyTextOfEditAt(main_, info->width / 3, info->height - 80);
        return output.find("Main.java:3: error:") != std::string::npos;
    })) << output;
    // Moves to the top of the output first, so that F4 searches from its beginning.
    ASSERT_TRUE(Key("ctrl+Home"));
    ASSERT_TRUE(Key("F4"));
    // The program was started without a file, so Main.java in the title means F4 opened it. The
    // comma expression takes a screenshot only when the assertion fails and adds nothing to the
    // message.
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main_, "Main.java"); }))
        << WindowTitle(main_) << output << (Program().Shot(main_, "after-f4"), "");
    SettleAfterStart(main_);
    // Typing a marker and saving reveals where F4 left the caret: the file on disk must then have
    // it in its third line.
    ASSERT_TRUE(TypeText("/*here*/"));
    ASSERT_TRUE(Key("ctrl+s"));
    std::string text;
    EXPECT_TRUE(WaitUntil([&] {
        text = ReadFileText(main);
        std::istringstream lines(text);
        std::string line;
        for (int i = 0; i < 3; ++i) std::getline(lines, line);
        return line.find("/*here*/") != std::string::npos;
    })) << text;

    // The program has to end before the report is read, so that anything the sanitizer writes at
    // exit is included.
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
