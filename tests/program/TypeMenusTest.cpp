// Each document type has a menu of its own: the main window's menu bar while
// one of its documents is active. The Java type's menu-loading script adds
// an item to its Tools popup once; the item is there and runs with a Java
// file in front, and is not in the bar of a text file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class TypeMenusTest : public ProgramTest {};

TEST_F(TypeMenusTest, TheJavaTypesScriptedItemIsInItsMenuAloneAndRuns)
{
    const auto text = Program().AddDocument("Notes.txt", "notes\n");
    const auto java = Program().AddDocument("Shapes.java", "class Shapes {}\n");
    Program().AddTool("Check/mark.script",
                      "!!script\n"
                      "function DoCommand(id, p) { Application.setConfiguration('Check', 'ran', 'yes'); }\n"
                      "!!/script\n");
    Program().AddTool("EventHandlers/Java file/onLoadMenu.script",
                      "!!script\n"
                      "function OnNotify(menu) {\n"
                      "  var loads = Number(Application.getConfiguration('Check', 'loads', '0')) + 1;\n"
                      "  Application.setConfiguration('Check', 'loads', String(loads));\n"
                      "  var id = menu.getMenu('&Tools').appendItem('&Java Mark', 'Check/mark', 'Writes the mark', false, 'jm');\n"
                      "  Application.setConfiguration('Check', 'item', menu.fileType + ' ' + (id >= 25000));\n"
                      "}\n"
                      "!!/script\n");
    // Writes the labels of the Tools popup of the bar shown now.
    const auto list = Program().AddTool(
        "Check/list.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var tools = getMenu('Tools', '.main'), labels = [];\n"
        "  for (var i = 0; i < tools.count; i++) labels.push(tools.getItemLabel(i));\n"
        "  var round = Application.getConfiguration('Check', 'round', '0');\n"
        "  Application.setConfiguration('Check', 'tools' + round, labels.join('|'));\n"
        "  Application.setConfiguration('Check', 'round', String(Number(round) + 1));\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(list.string(), "Ctrl + Shift + F6", 6, 0x75));

    const XWindow main = StartAndWaitForMainWindow({java.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Shapes.java") != std::string::npos; }))
        << WindowTitle(main);
    SettleAfterStart(main);
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("loads=1"); })) << ReadFileText(Program().SettingsFile());
    // The script's item is a command of the Java type's own table.
    EXPECT_TRUE(SettingsHold("item=.java true")) << ReadFileText(Program().SettingsFile());

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("round=1"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("tools0=&Next Error\tF4|&Previous Error\tShift+F4||&Run Script|Run Script &Async|"
                             "&Trace Executing Scripts||&Stop|&Java Mark|Ma&cro"))
        << ReadFileText(Program().SettingsFile());

    // Tools, then the Java item by its mnemonic: its script runs.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    const std::optional<WindowInfo> popup = OpenedPopup(main);
    ASSERT_TRUE(popup) << "the Tools popup did not open";
    Program().Shot(0, "java_tools_menu");
    KeepShot("java_tools_menu", "program_type_menu_java_tools");
    ASSERT_TRUE(Key("j"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("ran=yes"); })) << ReadFileText(Program().SettingsFile());

    // The text file in front: its type's bar has no Java item.
    ASSERT_TRUE(OpenThroughDialog(Program(), main, text)) << WindowTitle(main);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Notes.txt") != std::string::npos; }))
        << WindowTitle(main);
    Program().SettledShot(main, "text_in_front");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("round=2"); })) << ReadFileText(Program().SettingsFile());
    const std::string settings = ReadFileText(Program().SettingsFile());
    const size_t second = settings.find("tools1=");
    ASSERT_NE(second, std::string::npos) << settings;
    const std::string labels = settings.substr(second, settings.find('\n', second) - second);
    EXPECT_NE(labels.find("&Stop"), std::string::npos) << labels;
    EXPECT_EQ(labels.find("Java Mark"), std::string::npos) << labels;

    // Back to the Java file through the Window menu's list (the text
    // type's window comes first): its menu was made once.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+w"));
    ASSERT_TRUE(OpenedPopup(main));
    ASSERT_TRUE(Key("2"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Shapes.java") != std::string::npos; }))
        << WindowTitle(main);
    EXPECT_TRUE(SettingsHold("loads=1")) << ReadFileText(Program().SettingsFile());

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
