// The "New Java File" dialog as a script's Java.createJavaFile shows it: the
// templates of the tools folder and the user's own, the full path following
// the class name as it is typed, "Create File" opening an editor on that
// path which the script's callback fills, and the chosen template's index
// kept in the settings; without any template the list is out of use, and
// Cancel gives the script nothing.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class NewJavaFileTest : public ProgramTest {
protected:
    // New files start in work/java (the start-folder script's answer for
    // "new file"), and Ctrl+Shift+F6 asks for one.
    XWindow Start()
    {
        folder_ = Program().WorkDir() / "java";
        std::filesystem::create_directories(folder_);
        Program().AddTool("EventHandlers/Directory/onDefaultDirectory.script",
                          "!!script\n"
                          "function OnEvent(kind, text) { return kind == 'new file' ? '" + folder_.string() +
                              "' : ''; }\n"
                          "!!/script\n");
        const auto script = Program().AddTool(
            "Check/newjava.script",
            "!!script\n"
            "function Fill(editor, pkg, cls, template) {\n"
            "  if (cls == 'Broken') throw new Error('the callback failed');\n"
            "  editor.append('// ' + template + '\\r\\npublic class ' + cls + '\\r\\n{\\r\\n}\\r\\n');\n"
            "  Application.setConfiguration('Check', 'callback', [pkg, cls, template].join('|'));\n"
            "}\n"
            "function DoCommand() {\n"
            "  var run = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
            "  Application.setConfiguration('Check', 'runs', String(run));\n"
            "  var e = null;\n"
            "  try { e = Java.createJavaFile(Fill, '', '.java'); }\n"
            "  catch (x) { Application.setConfiguration('Check', 'failed', x.message || x.description); }\n"
            "  if (e) e.save();\n"
            "  Application.setConfiguration('Check', 'made' + run, e ? e.type : 'none');\n"
            "}\n"
            "!!/script\n");
        return StartWithScriptOnCtrlShiftF6(script);
    }

    // The dialog, once the script has brought it up, and where its places
    // (in dialog units: 276 across, 110 down) are on the screen.
    XWindow OpenDialog(XWindow main)
    {
        EXPECT_TRUE(FocusWindow(main));
        EXPECT_TRUE(Key("ctrl+shift+F6"));
        const XWindow dialog = WaitForWindowByTitle("^New Java File$");
        if (!dialog) return 0;
        const auto info = GetWindowInfo(dialog);
        if (!info) return 0;
        unit_ = (info->width - 6) / 276.0;
        clientTop_ = info->height - 3 - static_cast<int>(110 * unit_);
        return dialog;
    }
    std::pair<int, int> At(double x, double y) const
    {
        return {3 + static_cast<int>(x * unit_), clientTop_ + static_cast<int>(y * unit_)};
    }

    std::filesystem::path folder_;
    double unit_ = 1;
    int clientTop_ = 0;
};

TEST_F(NewJavaFileTest, CreateFileOpensTheNewClassThatTheCallbackFills)
{
    WriteFileText(Program().DataDir() / "FileHandlers" / "Java file" / "Templates" / "Record.script",
                  "!!script\n!!/script\n");
    const XWindow main = Start();
    ASSERT_NE(main, 0u);
    const XWindow dialog = OpenDialog(main);
    ASSERT_NE(dialog, 0u) << "the script did not bring up the dialog";
    ASSERT_TRUE(Program().SettledShot(dialog, "new_java_file"));
    KeepShot("new_java_file", "program_new_java_file");

    // The focus starts on the class name; the full path follows the typing.
    ASSERT_TRUE(TypeText("Widget"));
    const auto fullPath = At(76 + 60, 45 + 6);
    std::string shown;
    EXPECT_TRUE(WaitUntil([&] {
        shown = CopyTextOfEditAt(dialog, fullPath.first, fullPath.second);
        return shown == (folder_ / "Widget.java").string();
    })) << shown;

    // The tools folder's "Class" and the user's "Record", sorted: the second
    // is Record. The template list is two stops after the full path ("..." between).
    ASSERT_TRUE(Key("Tab Tab Down"));
    Program().SettledShot(dialog, "new_java_file_record");
    const auto create = At(76 + 30, 89 + 7);
    ASSERT_TRUE(Click(dialog, create.first, create.second));
    EXPECT_TRUE(WaitForNoWindowByTitle("^New Java File$"));

    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("made1=Editor"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("callback=|Widget|Record")) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(ReadFileText(folder_ / "Widget.java"), "// Record\npublic class Widget\n{\n}\n");
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Widget.java"); })) << WindowTitle(main);
    ExitThroughFileMenu();
    EXPECT_EQ(SettingValue("JavaTemplateIndex"), "1");
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A callback that throws: the script gets the member's own error, and the
// program goes on.
TEST_F(NewJavaFileTest, ACallbackThatThrowsGivesTheScriptTheMembersError)
{
    const XWindow main = Start();
    ASSERT_NE(main, 0u);
    const XWindow dialog = OpenDialog(main);
    ASSERT_NE(dialog, 0u) << "the script did not bring up the dialog";
    ASSERT_TRUE(TypeText("Broken"));
    const auto create = At(76 + 30, 89 + 7);
    ASSERT_TRUE(Click(dialog, create.first, create.second));
    EXPECT_TRUE(WaitForNoWindowByTitle("^New Java File$"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("failed=Call to create Java source function failed"); }))
        << ReadFileText(Program().SettingsFile());
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(NewJavaFileTest, WithoutTemplatesTheListIsOutOfUseAndCancelGivesNothing)
{
    std::filesystem::remove_all(Program().ToolsDir() / "EventHandlers" / "Java file" / "Templates");
    const XWindow main = Start();
    ASSERT_NE(main, 0u);
    XWindow dialog = OpenDialog(main);
    ASSERT_NE(dialog, 0u);
    // "Create File" waits for a class name: Enter does nothing yet.
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Program().SettledShot(dialog, "new_java_file_empty"));
    EXPECT_FALSE(FindWindowsByTitle("^New Java File$").empty()) << "Create File worked without a class name";
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("made1=none"); })) << ReadFileText(Program().SettingsFile());

    dialog = OpenDialog(main);
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(TypeText("Plain"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("made2=Editor"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("callback=|Plain|\n") || SettingsHold("callback=|Plain|\r\n"))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(ReadFileText(folder_ / "Plain.java"), "// \npublic class Plain\n{\n}\n");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
