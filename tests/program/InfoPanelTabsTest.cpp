// The tabs of an information panel as scripts and the user use them: a
// start-up script makes a panel with two tree forms and a function to hear
// about tab changes; the tab added last is in front, and a real click on
// the first tab calls the function once with that form; a hot-key script
// brings the second forward with setActive and removes it with deleteTab.
#include "tests/program/ProgramHarness.h"
#include "tests/program/TreeTableView.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class InfoPanelTabsTest : public ProgramTest {};

TEST_F(InfoPanelTabsTest, TheUsersTabClickIsHeardOnceAndScriptsActivateAndRemoveTabs)
{
    // The form a change brings forward names itself through its one row.
    Program().AddTool(
        "EventHandlers/Startup/onPostStartup.script",
        "!!script\n"
        "function FormName(form) {\n"
        "  var t = form.getTreeTable();\n"
        "  var root = t.detachRootNode();\n"
        "  var name = root.getFirstChild().getText(0);\n"
        "  t.attachRootNode(root, true);\n"
        "  return name;\n"
        "}\n"
        "function Heard(form) {\n"
        "  Application.setConfiguration('Check', 'heard',\n"
        "    Application.getConfiguration('Check', 'heard', '') + '[' + FormName(form) + ']');\n"
        "}\n"
        "function OnNotify() {\n"
        "  var panel = Application.newInfoPanel('Tabs');\n"
        "  var r = [];\n"
        "  var names = ['First', 'Second'];\n"
        "  for (var i = 0; i < names.length; ++i) {\n"
        "    var form = panel.newTreeForm(names[i]);\n"
        "    var t = form.getTreeTable();\n"
        "    t.addColumn('Name', -1, 200);\n"
        "    var root = t.detachRootNode();\n"
        "    t.insertNode(names[i], root);\n"
        "    t.attachRootNode(root, true);\n"
        "    r.push(panel.addTab(form));\n"
        "  }\n"
        "  r.push(panel.addTab('text'));\n"
        "  r.push(String(panel.getTab(-1)));\n"
        "  panel.onChangeTab = Heard;\n"
        "  panel.show();\n"
        "  Application.setConfiguration('Check', 'made', r.join(','));\n"
        "}\n"
        "!!/script\n");
    const auto later = Program().AddTool(
        "Check/later.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var panel = Application.getInfoPanel('Tabs', false);\n"
        "  var r = [panel.setActive('Second', true)];\n"
        "  panel.deleteTab('Second');\n"
        "  panel.deleteTab('Nowhere');\n"
        "  r.push(String(panel.getTab('Second')), String(panel.getTab(1)), String(panel.getTab(0) != null));\n"
        "  r.push(panel.setActive(0, true), panel.setActive('Nowhere', true));\n"
        "  Application.setConfiguration('Check', 'later', r.join(','));\n"
        "}\n"
        "!!/script\n");
    const XWindow main = StartWithScriptOnCtrlShiftF6(later);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("made").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("made"), "true,true,false,undefined");

    // The panel's table, and the tabs in the strip below it.
    const auto shot = Program().SettledShot(main, "panel_tabs");
    ASSERT_TRUE(shot);
    KeepShot("panel_tabs", "InfoPanelTabsTest-panel");
    // (The panel docks beside the output panel, in the left half.)
    const TableView view = FindTable(*shot, shot->Height() / 3, shot->Width() / 4);
    ASSERT_GT(view.bottom - view.top, 20) << "no table in the panel";
    EXPECT_EQ(SettingValue("heard"), "") << "nothing changed yet";
    // Along the tab strip, from the left: the first tab; the second, active,
    // would change nothing.
    bool heard = false;
    for (int x = view.left + 8; x < view.left + 200 && !heard; x += 12) {
        ASSERT_TRUE(Click(main, x, view.bottom + 8));
        heard = WaitUntil([&] { return !SettingValue("heard").empty(); }, Ms(400));
    }
    ASSERT_TRUE(heard) << "no tab click was heard";
    EXPECT_EQ(SettingValue("heard"), "[First]");
    EXPECT_FALSE(WaitUntil([&] { return SettingValue("heard") != "[First]"; }, Ms(500))) << SettingValue("heard");

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("later").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("later"), "true,undefined,undefined,true,true,false");
    // The second brought forward, then gone: the first is in front again.
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("heard").rfind("[First][Second]", 0) == 0; }))
        << SettingValue("heard");
    const auto after = Program().SettledShot(main, "panel_one_tab");
    ASSERT_TRUE(after);
    const TableView left = FindTable(*after, after->Height() / 3, after->Width() / 4);
    EXPECT_EQ(left.rows.size(), 1u) << "the first form's one row is shown";
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
