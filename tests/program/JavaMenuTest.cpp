// The Java menu of the running program with the JDK's own javac: Compile,
// chosen from the menu by its keys, puts javac's error line for a file with
// a syntax error into the output tab "Build"; a double click on that line
// selects the reported line in the file; once it is mended Compile leaves
// the class file on disk and no error line.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// Bound to Ctrl+Shift+F6: writes what the "Build" tab shows into the
// settings, numbered by the press.
const char* kProbe = "!!script\n"
                     "function DoCommand(id, p) {\n"
                     "  var n = (getGlobal('Check.n') || 0) + 1;\n"
                     "  setGlobal('Check.n', n);\n"
                     "  var e = getOutput('Build', false).getEditor();\n"
                     "  var count = e.getLineCount();\n"
                     "  var text = e.copy(0, 0, count - 1, e.getLineLength(count - 1));\n"
                     "  Application.setConfiguration('Check', 'build', n + ':' + text.replace(/\\r?\\n/g, '|'));\n"
                     "}\n"
                     "!!/script\n";

class JavaMenuTest : public ProgramTest {
protected:
    XWindow main_ = 0;
    int looks_ = 0;

    // What the "Build" tab shows, its lines joined by '|'.
    std::string OutputText()
    {
        ++looks_;
        FocusWindow(main_);
        Key("ctrl+shift+F6");
        const std::string prefix = std::to_string(looks_) + ":";
        std::string shown;
        WaitUntil([&] { return (shown = SettingValue("build")).rfind(prefix, 0) == 0; });
        return shown.rfind(prefix, 0) == 0 ? shown.substr(prefix.size()) : "";
    }
    void ChooseCompile()
    {
        ASSERT_TRUE(FocusWindow(main_));
        ASSERT_TRUE(Key("alt+j"));
        ASSERT_TRUE(OpenedPopup(main_)) << "the Java menu did not open";
        ASSERT_TRUE(Key("c"));
    }
};

TEST_F(JavaMenuTest, CompileShowsJavacsErrorWhoseLineOpensAndThenMakesTheClass)
{
    const std::string jdk = PackagedJdk();
    ASSERT_FALSE(jdk.empty()) << "openjdk-17-jdk-headless is not installed (tools/install-deps installs it)";
    Program().SetEnvironment("JAVA_HOME", jdk);
    const auto source = Program().AddDocument("src/Hello.java", "public class Hello {\n"
                                                                "    public static void main(String[] args) {\n"
                                                                "        int x = 1\n"
                                                                "    }\n"
                                                                "}\n");
    const auto classFile = source.parent_path() / "Hello.class";
    const auto probe = Program().AddTool("Check/probe.script", kProbe);
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(probe.string(), "Ctrl + Shift + F6", 6, 0x75));
    main_ = StartAndWaitForMainWindow({source.string()});
    ASSERT_NE(main_, 0u);
    SettleAfterStart(main_);

    // The menu as a user meets it.
    ASSERT_TRUE(FocusWindow(main_));
    ASSERT_TRUE(Key("alt+j"));
    ASSERT_TRUE(OpenedPopup(main_)) << "no Java menu on the main menu";
    Program().SettledShot(0, "java_menu");
    KeepShot("java_menu", "program_java_menu");
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Key("Escape"));

    ASSERT_NO_FATAL_FAILURE(ChooseCompile());
    std::string output;
    ASSERT_TRUE(WaitUntil([&] {
        output = OutputText();
        return output.find("Compile finished.") != std::string::npos;
    }, Ms(60000))) << output << ReadFileText(Program().LogFile()) << (Program().Shot(main_, "compiled"), "");
    EXPECT_NE(output.find(source.string() + ":3: error:"), std::string::npos) << output;
    EXPECT_FALSE(std::filesystem::exists(classFile));

    // A double click on javac's line selects line 3 of the file: what is typed
    // replaces that line, and the file compiles.
    const auto info = GetWindowInfo(main_);
    ASSERT_TRUE(info);
    ASSERT_TRUE(Key("ctrl+Home"));
    const auto shot = Program().SettledShot(main_, "build_output");
    ASSERT_TRUE(shot);
    const std::vector<int> rows = OutputPanelTextRows(*shot, info->width, info->height);
    ASSERT_FALSE(rows.empty()) << output;
    ASSERT_TRUE(MovePointer(main_, 40, rows[0]));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}).Ok());
    ASSERT_TRUE(TypeText("int x = 1;"));
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(Program().WaitForFile(source, "args) {\nint x = 1;    }\n}\n")) << ReadFileText(source);

    ASSERT_NO_FATAL_FAILURE(ChooseCompile());
    EXPECT_TRUE(Program().WaitForFile(classFile, {}, Ms(60000)));
    ASSERT_TRUE(WaitUntil([&] {
        output = OutputText();
        return output.find("Compile finished.") != std::string::npos;
    }, Ms(60000))) << output;
    EXPECT_EQ(output.find("error"), std::string::npos) << output;

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
