// Script commands in the running program: the start-up script makes a
// command object and a dynamic popup under Tools whose handler gives the
// popup's command its key and fills the popup as it opens. A real click on
// the item runs the command's script, the key runs it too, and the script
// reads the stored hot keys back. A start-up script builds a popup of its
// own, puts it under Tools, adds and removes another, finds its popup again
// and greys and enables its item; a real click on the item runs it.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class ScriptCommandsTest : public ProgramTest {};

TEST_F(ScriptCommandsTest, ADynamicMenuItemRunsItsCommandByClickAndByKey)
{
    // Each run counts itself in the settings.
    Program().AddTool("Check/mark.script",
                      "!!script\n"
                      "function DoCommand(id, p) {\n"
                      "  var n = Number(Application.getConfiguration('Check', 'runs', '0')) + 1;\n"
                      "  Application.setConfiguration('Check', 'runs', String(n));\n"
                      "}\n"
                      "!!/script\n");
    const auto handler = Program().AddTool(
        "Check/fill.script",
        "!!script\n"
        "function OnInitAccelerators(set) {\n"
        "  Application.setConfiguration('Check', 'keyed', set + ' ' +\n"
        "      Application.registerAccelerator('Ctrl+Shift+F7', 'Check/mark', set));\n"
        "}\n"
        "function OnUpdate(menu, dyn) {\n"
        "  var id = menu.insertItem('&Mark it\\tCtrl+Shift+F7', 'Check/mark', 'Writes the mark', 0);\n"
        "  var fills = Number(Application.getConfiguration('Check', 'fills', '0')) + 1;\n"
        "  Application.setConfiguration('Check', 'filled', dyn.type + ' ' + (id >= 20000) + ' ' + menu.count);\n"
        "  Application.setConfiguration('Check', 'fills', String(fills));\n"
        "}\n"
        "!!/script\n");
    const auto other = Program().AddTool("Check/other.script", "!!script\nfunction DoCommand() {}\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(other.string(), "Ctrl + Shift + F6", 6, 0x75));
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var c = newCommand('Check/mark', 'mark', 'Writes the mark');\n"
                      "  Application.setConfiguration('Check', 'command', [c.type, c.description,\n"
                      "      c.setAccelerator('Ctrl+Shift+F7'), c.getAccelerator()].join('|'));\n"
                      "  var d = newDynamicMenu('Scripted &Marks', '', getMenu('Tools', '.main'), '" +
                          handler.string() +
                          "', true);\n"
                          "  Application.setConfiguration('Check', 'dynamic', String(d.type));\n"
                          "  var list = Application.getHotkeyList(), keys = [];\n"
                          "  for (var i = 0; i < list.count; i++) keys.push(list.item(i).key + '=' + list.item(i).value);\n"
                          "  Application.setConfiguration('Check', 'hotkeys', keys.join(';') + ' ' +\n"
                          "      Application.getHotkey('" +
                          other.string() +
                          "'));\n"
                          "}\n"
                          "!!/script\n");

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    SettleAfterStart(main);
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("dynamic=DynamicMenu"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());
    EXPECT_TRUE(SettingsHold("command=Command|Writes the mark|true|Ctrl+Shift+F7"))
        << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("keyed=.main true")) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("hotkeys=Ctrl + Shift + F6=" + other.string() + " Ctrl + Shift + F6"))
        << ReadFileText(Program().SettingsFile());

    // Tools, then the script's popup by its mnemonic: the handler fills it.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    const std::optional<WindowInfo> tools = OpenedPopup(main);
    ASSERT_TRUE(tools) << "the Tools menu did not open";
    ASSERT_TRUE(Key("m"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("filled=DynamicMenu true 1"); }))
        << ReadFileText(Program().SettingsFile());
    const std::optional<WindowInfo> popup = OpenedPopupOver(main, tools->id);
    ASSERT_TRUE(popup) << "the script's popup did not open";
    Program().Shot(0, "script_commands_popup");
    KeepShot("script_commands_popup", "program_script_commands_popup");
    // A real click on its one item runs the command.
    ASSERT_TRUE(Click(popup->id, popup->width / 2, 10));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("runs=1"); })) << ReadFileText(Program().SettingsFile());

    // Opened again, the popup is emptied and filled anew with the same
    // command: its key survives the refill.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    ASSERT_TRUE(Key("m"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("fills=2"); })) << ReadFileText(Program().SettingsFile());
    EXPECT_TRUE(SettingsHold("filled=DynamicMenu true 1")) << ReadFileText(Program().SettingsFile());
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitUntil([&] {
        const auto tops = ViewableTopLevelsTopFirst();
        return !tops.empty() && tops.front().id == main;
    })) << "the menus did not close";

    // The key the handler registered runs it as well.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F7"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("runs=2"); })) << ReadFileText(Program().SettingsFile());

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(ScriptCommandsTest, AScriptsOwnPopupUnderToolsRunsItsItemByClick)
{
    Program().AddTool("Check/mark.script",
                      "!!script\n"
                      "function DoCommand(id, p) {\n"
                      "  Application.setConfiguration('Check', 'ran', 'yes');\n"
                      "}\n"
                      "!!/script\n");
    Program().AddTool("EventHandlers/Startup/onStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var tools = getMenu('Tools', '.main');\n"
                      "  var jobs = newMenu('Scripted &Jobs', '.main', '');\n"
                      "  var id = jobs.appendItem('&Run the job', 'Check/mark', 'Writes the mark', false, 'first');\n"
                      "  var added = tools.appendMenu(jobs);\n"
                      "  var gone = newMenu('Gone', '.main', '');\n"
                      "  var at = tools.insertMenu(gone, 0);\n"
                      "  var removed = tools.remove('Gone');\n"
                      "  var found = tools.getMenu('Scripted');\n"
                      "  var off = found.enable(id, false);\n"
                      "  var on = found.enable(id, true);\n"
                      "  tools.drawMenuBar();\n"
                      "  Application.setConfiguration('Check', 'menu', [added, at, removed, found.count, off, on,\n"
                      "      id >= 20000, tools.getItemIndex('Gone'), tools.getItemLabel(tools.count - 1)].join('|'));\n"
                      "}\n"
                      "!!/script\n");

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    SettleAfterStart(main);
    ASSERT_TRUE(WaitUntil([&] { return SettingsHold("menu=1|0|true|1|1|0|true|0|Scripted &Jobs"); }))
        << ReadFileText(Program().SettingsFile()) << ReadFileText(Program().LogFile());

    // Tools, then the script's popup by its mnemonic, then a click on its item.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    const std::optional<WindowInfo> tools = OpenedPopup(main);
    ASSERT_TRUE(tools) << "the Tools menu did not open";
    ASSERT_TRUE(Key("j"));
    // The submenu is the popup that comes over the Tools menu; under load the
    // Tools menu may still be the top one for a while.
    std::optional<WindowInfo> popup;
    ASSERT_TRUE(WaitUntil([&] {
        const auto tops = ViewableTopLevelsTopFirst();
        if (tops.empty() || tops.front().id == main || tops.front().id == tools->id) return false;
        popup = tops.front();
        return true;
    })) << "the script's popup did not open";
    Program().Shot(0, "script_menu_popup");
    KeepShot("script_menu_popup", "program_script_menu_popup");
    ASSERT_TRUE(Click(popup->id, popup->width / 2, 10));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("ran=yes"); })) << ReadFileText(Program().SettingsFile());

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A hot key runs a script that hands its menu list to "Edit Menus"; the
// user confirms with the keyboard and the script gets the edited copy, its
// item a Command object, while its own list stays as it was.
TEST_F(ScriptCommandsTest, AScriptEditsItsMenuListInTheDialog)
{
    Program().AddTool("Check/tool.script", "!!script\nfunction DoCommand() {}\n!!/script\n");
    const auto script = Program().AddTool(
        "Check/menus.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var l = newList();\n"
        "  l.addTail(newAssociation('Tool', newCommand('Check/tool', 'tool', 'Runs the tool')));\n"
        "  l.addTail(newAssociation('More', newList()));\n"
        "  var r = modifyMenus(l, 'Mine');\n"
        "  var e = r ? r.getNext(r.getHeadPosition()) : null;\n"
        "  Application.setConfiguration('Check', 'edited', r ? [r.count, e.key, e.value.type,\n"
        "      e.value.description, l.count].join('|') : 'none');\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F8", 6, 0x77));

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u) << Program().Diagnosis();
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F8"));
    const XWindow dialog = WaitForWindowByTitle("^Edit Menus$");
    ASSERT_NE(dialog, 0u) << "the dialog did not open";
    ASSERT_TRUE(Program().SettledShot(dialog, "script_commands_edit_menus"));
    KeepShot("script_commands_edit_menus", "program_script_commands_edit_menus");
    ASSERT_TRUE(FocusWindow(dialog));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("edited=2|Tool|Command|Runs the tool|2"); }))
        << ReadFileText(Program().SettingsFile());
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
