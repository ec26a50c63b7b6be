// The VM debugger's script object in the running program: a hot key's
// script makes it through Host.newTool, sets and reads its members, launches
// a command line that starts no program (the run ends with a message and no
// panel), and switches the VM's debugging on and off through the
// Java object, which makes and removes the debug key in the program's
// registry file. Where no JDK is found the user is told so in a message box
// and the switch answers false.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

using namespace progtest;

namespace {

class MSJDebugToolTest : public ProgramTest {
protected:
    std::filesystem::path RegistryFile() { return Program().Root() / "home/config/veskpro/registry.txt"; }
    // Each press of Ctrl+Shift+F6 runs the next step: "set" first, "clear" after it.
    std::filesystem::path AddScript()
    {
        const std::string work = Program().WorkDir().string();
        return Program().AddTool(
            "Check/msjdebug.script",
            "!!script\n"
            "function Report(name, text) {\n"
            "  Host.newEditor('" + work + "/' + name, true);\n"
            "  Host.getActiveEditor().insert(0, 0, text + '[end]');\n"
            "  Host.saveAll();\n"
            "}\n"
            "function DoCommand() {\n"
            "  if (newFile('" + work + "/set.txt').exists()) {\n"
            "    Report('clear.txt', 'clear ' + Java.clearMSJDebugMode() + '\\n');\n"
            "    return;\n"
            "  }\n"
            "  var d = Host.newTool('msjdebug');\n"
            "  d.showCommandWindow = true;\n"
            "  d.name = 'first run';\n"
            "  var text = [d.type, d.showCommandWindow, d.name, d.verbose, d.addSourceDirectory('" + work +
                "')].join('|') + '\\n';\n"
            "  d.setEnvironmentVariable('VESK_MSJ_CHECK', 'from the script');\n"
            "  text += 'env ' + newTool().getEnvironmentVariable('VESK_MSJ_CHECK') + '\\n';\n"
            "  d.launchDebugger('no-such-program-here -cp . Main', 'Main', '" + work + "');\n"
            "  text += 'launched\\n';\n"
            "  text += 'set ' + Java.setMSJDebugMode() + '\\n';\n"
            "  Report('set.txt', text);\n"
            "}\n"
            "!!/script\n");
    }
    std::string Answer(const std::string& name)
    {
        std::string text = ReadFileText(Program().WorkDir() / name);
        std::erase(text, '\r');
        return text;
    }
};

TEST_F(MSJDebugToolTest, AScriptSwitchesTheVmDebuggingOnAndOff)
{
    const XWindow main = StartWithScriptOnCtrlShiftF6(AddScript());
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(Program().WaitForFile(Program().WorkDir() / "set.txt", "[end]")) << Program().Diagnosis();
    EXPECT_EQ(Answer("set.txt"), "MSJDebug|true|first run|false|true\n"
                                 "env from the script\n"
                                 "launched\n"
                                 "set true\n"
                                 "[end]");
    const std::string vmKey = "key \"HKEY_LOCAL_MACHINE\" \"SOFTWARE\" \"Microsoft\" \"Java VM\"";
    std::string registry = ReadFileText(RegistryFile());
    EXPECT_NE(registry.find(vmKey + " \"Debug\"\n"), std::string::npos) << registry;
    // The debuggee's console is a terminal window: it shows, takes the
    // focus the window manager gives a new window, and closes once the
    // command it runs has failed. The next key goes to the main window after it.
    WaitForWindowByClass("[Xx][Tt]erm", Ms(5000));
    ASSERT_TRUE(WaitUntil([] { return FindWindowsByClass("[Xx][Tt]erm").empty(); }));

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(Program().WaitForFile(Program().WorkDir() / "clear.txt", "[end]")) << Program().Diagnosis();
    EXPECT_EQ(Answer("clear.txt"), "clear true\n[end]");
    registry = ReadFileText(RegistryFile());
    EXPECT_EQ(registry.find(vmKey + " \"Debug\""), std::string::npos) << registry;
    EXPECT_NE(registry.find(vmKey + "\n"), std::string::npos) << registry;
    ExitThroughFileMenu();
}

TEST_F(MSJDebugToolTest, WithoutAJdkTheUserIsToldAndNoKeyIsMade)
{
    Program().SetEnvironment("PATH", "/nonexistent");
    Program().SetEnvironment("JAVA_HOME", "");
    const XWindow main = StartWithScriptOnCtrlShiftF6(AddScript());
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    // The launch tells it first, then the switch.
    for (int i = 0; i < 2; ++i) {
        XWindow box = 0;
        ASSERT_TRUE(WaitUntil([&] { return (box = MessageBoxOf(600)) != 0; })) << Program().Diagnosis();
        Program().Shot(box, "msjdebug_no_jdk");
        ASSERT_TRUE(FocusWindow(box));
        ASSERT_TRUE(Key("Return"));
        ASSERT_TRUE(WaitUntil([&] { return MessageBoxOf(600) != box; }));
    }
    ASSERT_TRUE(Program().WaitForFile(Program().WorkDir() / "set.txt", "[end]")) << Program().Diagnosis();
    EXPECT_NE(Answer("set.txt").find("set false\n"), std::string::npos) << Answer("set.txt");
    const std::string registry = std::filesystem::exists(RegistryFile()) ? ReadFileText(RegistryFile()) : "";
    EXPECT_EQ(registry.find("Java VM"), std::string::npos) << registry;
    // The launch's terminal window may still come and take the focus for a
    // moment: the keys that end the program go to the main window after it.
    WaitForWindowByClass("[Xx][Tt]erm", Ms(3000));
    ASSERT_TRUE(WaitUntil([] { return FindWindowsByClass("[Xx][Tt]erm").empty(); }));
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
}

} // namespace
