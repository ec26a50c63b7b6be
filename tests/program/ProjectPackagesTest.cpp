// Packages in the running program: a script makes packages over a real tree
// and asks them which sources are out of date and where their built files
// go; project files written by earlier versions, with the package classes
// they named, open with the packages their records give; a package record
// of a newer version is refused with a message and no project opens.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace fs = std::filesystem;

namespace {

class ProjectPackagesTest : public ProgramTest {
protected:
    // The text of the output panel, just above the status bar, once it holds `marker`.
    std::string OutputHolding(XWindow main, const std::string& marker)
    {
        const auto info = GetWindowInfo(main);
        if (!info) return "";
        std::string output;
        WaitUntil(
            [&] {
                output = CopyTextOfEditAt(main, info->width / 3, info->height - 80);
                return output.find(marker) != std::string::npos;
            },
            Ms(10000));
        return output;
    }
};

// A message box of the program: a window titled as the program, smaller than the main window.
XWindow MessageBox()
{
    for (XWindow id : FindWindowsByTitle("^Vesk Pro$")) {
        const auto info = GetWindowInfo(id);
        if (info && info->viewable && info->width < 700) return id;
    }
    return 0;
}

std::string I32(int v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
const std::string kEnd = StoredText("");

std::string ClassTag(const std::string& name)
{
    return std::string("\xFF\xFF\x01\x00", 4) + static_cast<char>(name.size()) + '\0' + name;
}

// The line of the output that follows `marker`.
std::string LineAfter(const std::string& output, const std::string& marker)
{
    const size_t at = output.find(marker);
    if (at == std::string::npos) return "";
    const size_t start = at + marker.size();
    return output.substr(start, output.find_first_of("\r\n", start) - start);
}

TEST_F(ProjectPackagesTest, AScriptsPackagesAnswerForARealTree)
{
    const fs::path work = Program().WorkDir();
    Program().AddDocument("src/com/acme/A.java", "package com.acme;\nclass A {}\n");
    Program().AddDocument("src/com/acme/B.java", "package com.acme;\nclass B {}\n");
    Program().AddDocument("src/com/acme/util/C.java", "package com.acme.util;\nclass C {}\n");
    Program().AddDocument("src/com/acme/notes.txt", "not a source\n");
    Program().AddDocument("site/index.htm", "<html></html>\n");
    Program().AddDocument("site/pics/logo.gif", "GIF89a");
    // A's class is built and newer than its source; B and C have none.
    const fs::path classA = Program().AddDocument("out/com/acme/A.class", "class");
    fs::last_write_time(work / "src/com/acme/A.java", fs::last_write_time(classA) - std::chrono::hours(1));

    const std::string src = (work / "src/com/acme").string(), out = (work / "out").string();
    const std::string site = (work / "site").string(), siteOut = (work / "siteout").string();
    Program().AddTool(
        "EventHandlers/Startup/onPostStartup.script",
        "!!script\n"
        "function Paths(l) { var a = []; for (var i = 0; i < l.count; i++) a.push(l.item(i).path); "
        "return a.sort().join(','); }\n"
        "function Run() {\n"
        "  var r = [];\n"
        "  var j = Host.newPackage('Java', '" + src + "', '" + out + "', 'com.acme');\n"
        "  r.push(j.type + ' ' + j.packageType + ' ' + j.getJavaSourceClassPath() + ' ' + j.destinationNotSource);\n"
        "  r.push(Paths(j.getBuildFileList(true)));\n"
        "  r.push(Paths(j.getBuildFileList(false)));\n"
        "  r.push(j.getDestinationFile('" + src + "/util/C.java').path);\n"
        "  var h = Host.newPackage('HTML', '" + site + "/', '" + siteOut + "', '', '.htm.html', '*.gif; *.png');\n"
        "  r.push(h.name + ' ' + h.extraViewFileTypes + ' ' + Paths(h.getDestinationFileList()));\n"
        "  try { Host.newPackage('Fortran', '" + src + "'); r.push('taken'); } catch (e) { r.push(e.message); }\n"
        "  throw new Error('PACKAGES ' + r.join(' | ') + ' END');\n"
        "}\n"
        "function OnNotify() { Run(); }\n"
        "function OnEvent() { Run(); }\n"
        "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    const std::string output = OutputHolding(main, " END");
    const std::string line = LineAfter(output, "PACKAGES ");
    const std::string expected =
        "Package Java " + (work / "src").string() + " true | " + src + "/B.java," + src + "/util/C.java | " + src +
        "/A.java," + src + "/B.java," + src + "/util/C.java | " + out + "/com/acme/util/C.class | site .gif.png " +
        siteOut + "/index.html | Build type, \"Fortran\", is not a valid type in call to Host.newPackage() END";
    EXPECT_EQ(line, expected) << output;
    // The output folder was made for the package.
    EXPECT_TRUE(fs::is_directory(siteOut));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A project file of container version 7 holding package records of
// versions 3, 8, 8 and 12 behind the three earlier package class names and
// the current one.
std::string OldProjectFile()
{
    std::string file = I32(7) + I32(4);
    // Version 3: no type (Java), relative paths, an excluded list.
    file += ClassTag("CJavaApplicationPackage") + I32(3) + StoredText("com.acme") + StoredText("\\src/com/acme") +
            StoredText("\\src/com/acme") + StoredText("") + I32(1) + kEnd;
    // Version 8, VRML: its file types come from the type.
    file += ClassTag("CPackage") + I32(8) + I32(1) + StoredText("VRML") + StoredText("world") +
            StoredText("\\world") + StoredText("\\world") + StoredText("") + I32(1) + kEnd + kEnd + kEnd + I32(0);
    // Version 8 whose type is an extension: a Custom package.
    file += std::string("\x02\x80", 2) + I32(8) + I32(1) + StoredText(".xyz") + StoredText("things") +
            StoredText("\\things") + StoredText("\\things") + StoredText("") + I32(1) + kEnd + kEnd + kEnd + I32(0);
    // Version 12 behind the applet class: every field; its destination is the project's own folder.
    file += ClassTag("CJavaAppletPackage") + I32(12) + I32(0) + I32(1) + StoredText("HTML") + StoredText("web") +
            StoredText("Web Site") + StoredText("\\site") + StoredText("\n") + StoredText(".html.html") + I32(1) +
            kEnd + kEnd + kEnd + I32(0) + StoredText(".gif");
    // No maximised window, no windows, no properties, no source control.
    return file + I32(0) + kEnd + kEnd + kEnd;
}

TEST_F(ProjectPackagesTest, OlderProjectFilesOpenWithThePackagesTheirRecordsGive)
{
    const fs::path work = Program().WorkDir();
    for (const char* folder : {"src/com/acme", "world", "things", "site"}) fs::create_directories(work / folder);
    const fs::path project = Program().AddDocument("Old.pxv", OldProjectFile());
    Program().AddTool(
        "EventHandlers/Project/onOpenProject.script",
        "!!script\n"
        "function Run() {\n"
        "  var l = Host.getCurrentProject().getPackageList(), r = [];\n"
        "  for (var i = 0; i < l.count; i++) {\n"
        "    var p = l.item(i);\n"
        "    r.push([p.name, p.title, p.packageType, p.getSourceFileType() + p.getDestinationFileType(),\n"
        "            p.autoInclude, p.includeSubdirectories, p.destinationPath].join(' '));\n"
        "  }\n"
        "  throw new Error('OPENED ' + r.join(' | ') + ' END');\n"
        "}\n"
        "function OnNotify() { Run(); }\n"
        "function OnEvent() { Run(); }\n"
        "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow({project.string()});
    ASSERT_NE(main, 0u);
    const std::string output = OutputHolding(main, " END");
    const std::string expected = "com.acme  Java .java.class true true " + (work / "src").string() + " | world  VRML "
                                 ".wrl.wrl true true " + (work / "world").string() + " | things  Custom .xyz.xyz true true " +
                                 (work / "things").string() + " | web Web Site HTML .html.html false true " +
                                 work.string() + " END";
    EXPECT_EQ(LineAfter(output, "OPENED "), expected) << output;
    EXPECT_TRUE(TitleNames(main, "Old")) << WindowTitle(main);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ProjectPackagesTest, APackageRecordOfANewerVersionKeepsTheProjectClosed)
{
    const std::string file = I32(8) + I32(1) + ClassTag("CXPackage") + I32(13) + std::string(64, '\0');
    const fs::path project = Program().AddDocument("Newer.pxv", file);
    ASSERT_TRUE(Program().Start({project.string()}));
    ASSERT_TRUE(WaitUntil([&] { return MessageBox() != 0; }, Ms(30000))) << Program().Diagnosis();
    Program().SettledShot(MessageBox(), "newer_package_record");
    // The main window may map after the box and take the focus between our
    // focusing the box and the key: the box is answered again while it stays.
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        if (XWindow still = MessageBox()) {
            ASSERT_TRUE(FocusWindow(still));
            ASSERT_TRUE(Key("Return"));
        }
        answered = WaitUntil([&] { return MessageBox() == 0; }, Ms(4000));
    }
    if (!answered) Program().Shot(0, "box_stayed");
    ASSERT_TRUE(answered) << "the box stayed after Enter, or another came";
    const XWindow main = Program().WaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    // No second message, and no project: the title and the log name none.
    EXPECT_FALSE(TitleNames(main, "Newer")) << WindowTitle(main);
    EXPECT_EQ(ReadFileText(Program().LogFile()).find("Opened the project"), std::string::npos);
    Program().SettledShot(main, "no_project");
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
