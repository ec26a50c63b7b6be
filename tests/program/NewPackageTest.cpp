// The "Create Build Package" dialog as scripts bring it up: chooseNewPackage
// with the type "Java" and a typed source path, whose class-name list offers
// the dotted names from the end of the path with the one the sources declare
// chosen, and whose destination "$(Source Path)" becomes the package's class
// root; OK's two refusals (a source folder that is not there, an empty build
// name) keep the dialog open; "Configure..." of a source-control system
// without its script makes the package and says so, and Cancel gives the
// script nothing and takes that package out of the project again; the new package joins the open project, whose Java
// package names the "New Java File" dialog then offers; editPackage shows a
// package's definition as "Edit Build", and Update replaces the package in
// the project, properties and all.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class NewPackageTest : public ProgramTest {
protected:
    // A source tree of two Java packages; new packages start at work/proj
    // (the start-folder script's answer for "new package"); Ctrl+Shift+F6
    // runs the script.
    XWindow Start(const std::string& command, const std::vector<std::string>& args = {})
    {
        proj_ = Program().WorkDir() / "proj";
        Program().AddDocument("proj/src/com/acme/Tool.java", "package com.acme;\nclass Tool {}\n");
        Program().AddDocument("proj/src/com/acme/util/Strings.java", "package com.acme.util;\nclass Strings {}\n");
        Program().AddTool("EventHandlers/Directory/onDefaultDirectory.script",
                          "!!script\n"
                          "function OnEvent(kind, text) { return kind == 'new package' ? '" + proj_.string() +
                              "' : ''; }\n"
                          "!!/script\n");
        const auto script = Program().AddTool(
            "Check/package.script",
            "!!script\n"
            "function Describe(p) {\n"
            "  return [p.type, p.packageType, p.name, p.title, p.sourcePath, p.destinationPath,\n"
            "          p.getSourceFileType(), p.getDestinationFileType(), p.extraViewFileTypes,\n"
            "          p.autoInclude, p.includeSubdirectories, p.includeInBuild].join('|');\n"
            "}\n"
            "function Fill(editor, pkg, cls, template) {\n"
            "  editor.append('package ' + pkg + ';\\r\\nclass ' + cls + ' {}\\r\\n');\n"
            "  Application.setConfiguration('Check', 'callback', [pkg, cls, template].join('|'));\n"
            "}\n"
            "function DoCommand() {\n"
            "  var run = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
            "  Application.setConfiguration('Check', 'runs', String(run));\n" +
                command +
                "}\n"
                "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
        const XWindow main = StartAndWaitForMainWindow(args);
        if (main) SettleAfterStart(main);
        return main;
    }

    // The dialog once the script has brought it up, and where its places
    // (in dialog units: 300 across, 240 down) are on the screen.
    XWindow OpenDialog(XWindow main, const std::string& title)
    {
        EXPECT_TRUE(FocusWindow(main));
        EXPECT_TRUE(Key("ctrl+shift+F6"));
        const XWindow dialog = WaitForWindowByTitle("^" + title + "$");
        if (!dialog) return 0;
        const auto info = GetWindowInfo(dialog);
        if (!info) return 0;
        unit_ = (info->width - 6) / 300.0;
        clientTop_ = info->height - 3 - static_cast<int>(240 * unit_);
        return dialog;
    }
    bool ClickAt(XWindow dialog, double x, double y)
    {
        return Click(dialog, 3 + static_cast<int>(x * unit_), clientTop_ + static_cast<int>(y * unit_));
    }
    std::string TextAt(XWindow dialog, double x, double y)
    {
        return CopyTextOfEditAt(dialog, 3 + static_cast<int>(x * unit_), clientTop_ + static_cast<int>(y * unit_));
    }
    // Replaces the text of the edit box at the place.
    bool TypeInto(XWindow dialog, double x, double y, const std::string& text)
    {
        return ClickAt(dialog, x, y) && Key("ctrl+Home ctrl+shift+End BackSpace") && (text.empty() || TypeText(text));
    }
    // A message box of the program (not its main window) came, and Enter took it away.
    void ExpectRefusal(XWindow dialog, const std::string& shot)
    {
        ASSERT_TRUE(ClickAt(dialog, 127 + 26, 219 + 7));
        const XWindow message = WaitForWindowByTitle("^Vesk Pro$");
        ASSERT_NE(message, 0u) << "no message for " << shot;
        Program().SettledShot(message, shot);
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(WaitForNoWindowByTitle("^Vesk Pro$"));
        EXPECT_FALSE(FindWindowsByTitle("^New Package$").empty()) << "the dialog closed after " << shot;
    }

    static constexpr double kTitleX = 190, kTitleY = 24;
    static constexpr double kSourceX = 180, kSourceY = 52;
    static constexpr double kDestinationX = 180, kDestinationY = 79;

    std::filesystem::path proj_;
    double unit_ = 1;
    int clientTop_ = 0;
};

TEST_F(NewPackageTest, AJavaPackageTakesTheNameItsSourcesDeclareAndJoinsTheProject)
{
    const auto project = Program().AddDocument("Shop.pxv", std::string(4, '\0'));
    const XWindow main = Start("  var p = chooseNewPackage('New Package');\n"
                               "  Application.setConfiguration('Check', 'made' + run, p ? Describe(p) : 'none');\n"
                               "  var e = p ? Java.createJavaFile(Fill, '', '.java') : null;\n"
                               "  if (e) e.save();\n"
                               "  if (p) p.setProperty('colour', 'blue');\n"
                               "  if (p) Application.setConfiguration('Check', 'edited', String(editPackage(p)));\n",
                               {project.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Shop") != std::string::npos; })) << WindowTitle(main);
    const XWindow dialog = OpenDialog(main, "New Package");
    ASSERT_NE(dialog, 0u) << "the script did not bring up the dialog";
    ASSERT_TRUE(Program().SettledShot(dialog, "new_package"));
    KeepShot("new_package", "program_new_package");
    EXPECT_EQ(TextAt(dialog, kSourceX, kSourceY), proj_.string());
    EXPECT_EQ(TextAt(dialog, kDestinationX, kDestinationY), "$(Source Path)");

    // Java is the last of the sorted types.
    ASSERT_TRUE(ClickAt(dialog, 7 + 30, 18 + 5));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(TypeInto(dialog, kTitleX, kTitleY, "Acme"));
    const auto source = proj_ / "src" / "com" / "acme";
    ASSERT_TRUE(TypeInto(dialog, kSourceX, kSourceY, source.string()));
    ASSERT_TRUE(Program().SettledShot(dialog, "new_package_java"));
    KeepShot("new_package_java", "program_new_package_java");

    // The class names: <empty>, acme, com.acme (chosen: the sources declare
    // it), src.com.acme, ... Moving on to src.com.acme is questioned, and
    // Yes goes back to com.acme. The class-name list is seven stops after
    // the source path.
    ASSERT_TRUE(Key("Tab Tab Tab Tab Tab Tab Tab"));
    ASSERT_TRUE(Key("Down"));
    const XWindow question = WaitForWindowByTitle("^Vesk Pro$");
    ASSERT_NE(question, 0u) << "choosing another class name was not questioned";
    Program().SettledShot(question, "class_name_question");
    ASSERT_TRUE(Key("y"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Vesk Pro$"));

    ASSERT_TRUE(ClickAt(dialog, 127 + 26, 219 + 7));
    EXPECT_TRUE(WaitForNoWindowByTitle("^New Package$"));
    const std::string expected = "made1=Package|Java|com.acme|Acme|" + source.string() + "|" +
                                 (proj_ / "src").string() + "|.java|.class|.properties|true|true|true";
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold(expected); })) << ReadFileText(Program().SettingsFile());

    // The project's Java package offers its names to a new Java file:
    // "<no package>", com.acme, com.acme.util. The focus starts on the class
    // name; the package list is the stop before it.
    const XWindow javaFile = WaitForWindowByTitle("^New Java File$");
    ASSERT_NE(javaFile, 0u) << "the script did not go on to the New Java File dialog";
    ASSERT_TRUE(Program().SettledShot(javaFile, "new_java_file_in_project"));
    ASSERT_TRUE(Key("shift+Tab"));
    ASSERT_TRUE(Key("Down Down"));
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(TypeText("Text"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("callback=com.acme.util|Text|Class"); }))
        << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(Program().WaitForFile(source / "util" / "Text.java", "package com.acme.util;\nclass Text {}"));

    // Update in "Edit Build" puts a package so defined in the old one's
    // place, with the property the script gave the old one.
    const XWindow edit = WaitForWindowByTitle("^Edit Build$");
    ASSERT_NE(edit, 0u) << "the script did not go on to Edit Build";
    ASSERT_TRUE(Program().SettledShot(edit, "edit_build_in_project"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("edited=true"); })) << ReadFileText(Program().SettingsFile());

    // Exit saves the project with its one package.
    ExitThroughFileMenu();
    const std::string saved = ReadFileText(project);
    EXPECT_NE(saved.find("CXPackage"), std::string::npos);
    const size_t title = saved.find(StoredText("Acme"));
    EXPECT_NE(title, std::string::npos);
    EXPECT_EQ(saved.find(StoredText("Acme"), title + 1), std::string::npos) << "two packages";
    EXPECT_NE(saved.find(StoredText("colour")), std::string::npos) << "the property was lost";
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(NewPackageTest, RefusalsKeepTheDialogOpenAndCancelLeavesTheProjectWithoutThePackage)
{
    const auto project = Program().AddDocument("Shop.pxv", std::string(4, '\0'));
    std::filesystem::create_directories(Program().ToolsDir() / "Source Control" / "Vault");
    const XWindow main = Start("  var p = chooseNewPackage('New Package');\n"
                               "  Application.setConfiguration('Check', 'made' + run, p ? Describe(p) : 'none');\n",
                               {project.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Shop") != std::string::npos; })) << WindowTitle(main);
    const XWindow dialog = OpenDialog(main, "New Package");
    ASSERT_NE(dialog, 0u);
    // The start folder exists; the build name is empty.
    ExpectRefusal(dialog, "no_build_name");
    ASSERT_TRUE(TypeInto(dialog, kTitleX, kTitleY, "Lost"));
    ASSERT_TRUE(TypeInto(dialog, kSourceX, kSourceY, (proj_ / "missing").string()));
    ExpectRefusal(dialog, "no_source_folder");
    ASSERT_TRUE(TypeInto(dialog, kSourceX, kSourceY, (proj_ / "src" / "com" / "acme" / "Tool.java").string()));
    ExpectRefusal(dialog, "source_is_a_file");

    // A source-control system without its configuration script: Configure...
    // makes the package (it joins the project) and says the script is missing.
    ASSERT_TRUE(TypeInto(dialog, kSourceX, kSourceY, (proj_ / "src").string()));
    ASSERT_TRUE(ClickAt(dialog, 150, 136)); // the extra view types; four stops before Source Control
    ASSERT_TRUE(Key("Tab Tab Tab Tab Down"));
    ASSERT_TRUE(ClickAt(dialog, 184 + 26, 194 + 7));
    const XWindow missing = WaitForWindowByTitle("^Vesk Pro$");
    ASSERT_NE(missing, 0u) << "Configure... said nothing";
    Program().SettledShot(missing, "no_configure_script");
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Vesk Pro$"));
    // Escape, typed at once, is the dialog's again (the box's owner, which the
    // dialog keeps disabled, must not take the keys), and Cancel takes that
    // package out of the project again.
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(WaitForNoWindowByTitle("^New Package$"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("made1=none"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_FALSE(std::filesystem::exists(proj_ / "missing"));
    ExitThroughFileMenu();
    EXPECT_EQ(ReadFileText(project).find("CXPackage"), std::string::npos) << "the project holds a package";
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(NewPackageTest, EditBuildShowsThePackageAndUpdateRedefinesIt)
{
    const auto source = Program().WorkDir() / "proj" / "src" / "com" / "acme";
    const auto out = Program().WorkDir() / "proj" / "classes";
    std::filesystem::create_directories(out);
    const XWindow main = Start("  var p = newPackage('Java', '" + source.string() + "', '" + out.string() +
                               "', 'com.acme');\n"
                               "  p.title = 'Acme';\n"
                               "  Application.setConfiguration('Check', 'made' + run, String(editPackage(p)));\n");
    ASSERT_NE(main, 0u);
    const XWindow dialog = OpenDialog(main, "Edit Build");
    ASSERT_NE(dialog, 0u) << "the script did not bring up the dialog";
    ASSERT_TRUE(Program().SettledShot(dialog, "edit_build"));
    KeepShot("edit_build", "program_edit_build");
    EXPECT_EQ(TextAt(dialog, kTitleX, kTitleY), "Acme");
    EXPECT_EQ(TextAt(dialog, kSourceX, kSourceY), source.string());
    EXPECT_EQ(TextAt(dialog, kDestinationX, kDestinationY), out.string());
    ASSERT_TRUE(ClickAt(dialog, 127 + 26, 219 + 7));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Edit Build$"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("made1=true"); })) << ReadFileText(Program().SettingsFile());
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
