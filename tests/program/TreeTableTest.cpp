// A tree table in the running program: a hot-key script makes an
// information panel with a tree form and fills its table with columns and
// nested rows; a real click on a row's button expands it and a real click on
// a column heading sorts the rows; a second script reads the order back into
// a file. A cell too narrow for its text shows the whole text in a tip
// under the real pointer. A real double click on a row calls the script's
// function with that row's node; one on a row's button does not. A right
// click on a row opens the menu the table's script filled for that row; the
// selected row is outlined, and coloured only while the table has the focus.
#include "tests/program/ProgramHarness.h"
#include "tests/program/TreeTableView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

std::string Js(const std::string& text) { return "!!script\n" + text + "\n!!/script\n"; }

// A start-up script that shows an information panel with one tree form
// whose table `t` gets a "Name" column and then the lines of `fill`; it
// notes "made" when done.
std::string StartUpTable(const std::string& panel, const std::string& fill)
{
    return Js("function OnNotify() {\n"
              "  Application.showOutputPanel(false);\n"
              "  var panel = Application.newInfoPanel('" + panel + "');\n"
              "  var form = panel.newTreeForm('Fruit');\n"
              "  panel.addTab(form);\n"
              "  var t = form.getTreeTable();\n"
              "  t.addColumn('Name', -1, 200);\n" +
              fill +
              "  panel.show();\n"
              "  Application.setConfiguration('Check', 'made', 'yes');\n"
              "}");
}

// The text of a log file an Output object wrote: UTF-16 after its
// byte-order mark, read here as the ASCII it holds.
std::string LogText(const std::filesystem::path& path)
{
    const std::string bytes = ReadFileText(path);
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
    return text;
}

class TreeTableTest : public ProgramTest {
protected:
    // Waits until the table in the main window shows `rows` rows; `view` is
    // the last one found (the picture is kept as `shot`).
    bool ShowsRows(XWindow main, size_t rows, const std::string& shot, TableView& view)
    {
        return WaitUntil([&] {
            const auto picture = Program().Shot(main, shot);
            if (!picture) return false;
            view = FindTable(*picture, picture->Height() / 4);
            return view.rows.size() == rows;
        });
    }
};

TEST_F(TreeTableTest, AScriptFillsATreeTableWhoseRowsExpandAndSortByRealClicks)
{
    const auto probe = Program().WorkDir() / "order.log";
    // Ctrl+Shift+F5 makes the panel and its table; Ctrl+Shift+F6 writes the
    // order of the rows (top level, then the children of "apple").
    const auto fill = Program().AddTool(
        "Scripts/filltable.script",
        Js("function DoCommand(id, p) {\n"
           "  Application.showOutputPanel(false);\n"
           "  var panel = Application.newInfoPanel('Tables');\n"
           "  var form = panel.newTreeForm('Fruit');\n"
           "  panel.addTab(form);\n"
           "  var t = form.getTreeTable();\n"
           "  t.addColumn('Name', -1, 150);\n"
           "  t.addColumn('Size', 1, 80);\n"
           "  var root = t.detachRootNode();\n"
           "  var rows = [['banana', '30'], ['cherry', '10'], ['apple', '20']];\n"
           "  var apple = null;\n"
           "  for (var i = 0; i < rows.length; ++i) {\n"
           "    var n = t.insertNode(rows[i][0], root);\n"
           "    n.setText(rows[i][1], 1);\n"
           "    if (rows[i][0] == 'apple') apple = n;\n"
           "  }\n"
           "  t.insertNode('apple seed', apple).setText('5', 1);\n"
           "  t.insertNode('apple core', apple).setText('1', 1);\n"
           "  t.attachRootNode(root, true);\n"
           "  panel.show();\n"
           "}"));
    const auto read = Program().AddTool(
        "Scripts/readtable.script",
        Js("function DoCommand(id, p) {\n"
           "  var t = Application.getInfoPanel('Tables', false).getTab('Fruit').getTreeTable();\n"
           "  var root = t.detachRootNode();\n"
           "  var top = [], inner = [];\n"
           "  for (var n = root.getFirstChild(); n; n = n.getNextNode()) {\n"
           "    top.push(n.getText(0) + '=' + n.getText(1));\n"
           "    if (n.getText(0) == 'apple')\n"
           "      for (var c = n.getFirstChild(); c; c = c.getNextNode()) inner.push(c.getText(0));\n"
           "  }\n"
           "  t.attachRootNode(root, true);\n"
           "  var o = Host.getOutput('Probe');\n"
           "  o.openLog('" + probe.string() + "');\n"
           "  o.writeLog(top.join(',') + ';' + inner.join(','));\n"
           "  o.closeLog();\n"
           "}"));
    // Two keys: the version, one record for each, then the end record.
    {
        const std::string first = HotkeysFileBytes(fill.string(), "Ctrl + Shift + F5", 6, 0x74);
        const std::string second = HotkeysFileBytes(read.string(), "Ctrl + Shift + F6", 6, 0x75);
        const std::string empty = HotkeysFileBytes("", "", 0, 0);
        // The end record is as long as the tail of an empty key's file after its own fields.
        const size_t end = (empty.size() - 4) / 2;
        const size_t version = empty.size() - 2 * end;
        WriteFileText(Program().DataDir() / "Hotkeys.bin",
                      first.substr(0, first.size() - end) + second.substr(version, second.size() - version - end) +
                          first.substr(first.size() - end));
    }

    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));

    // Three rows in insertion order show in the panel at the bottom.
    TableView view;
    ASSERT_TRUE(ShowsRows(main, 3, "filled", view))
        << "rows found: " << view.rows.size() << " in " << view.top << ".." << view.bottom;
    KeepShot("filled", "tree_table_filled");

    // A real click on the third row's button ("apple") shows its two children.
    const int rowHeight = view.rows[1] - view.rows[0];
    ASSERT_GT(rowHeight, 8);
    ASSERT_TRUE(Click(main, view.left + 9, view.rows[2]));
    ASSERT_TRUE(ShowsRows(main, 5, "expanded", view)) << "rows after the click: " << view.rows.size();

    // A real click on the "Size" heading sorts the rows by that column.
    const int width = view.right - view.left;
    ASSERT_TRUE(Click(main, view.left + width * 190 / 230, view.top - rowHeight / 2 - 1));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(Program().WaitForFile(probe));
    std::string order;
    ASSERT_TRUE(WaitUntil([&] {
        order = LogText(probe);
        return order.find(';') != std::string::npos;
    })) << order;
    EXPECT_NE(order.find("cherry=10,apple=20,banana=30;apple core,apple seed"), std::string::npos) << order;

    // The expanded row kept its children on the display through the sort
    // and the reading.
    const auto sorted = Program().SettledShot(main, "sorted");
    ASSERT_TRUE(sorted);
    view = FindTable(*sorted, sorted->Height() / 4);
    EXPECT_EQ(view.rows.size(), 5u);
    KeepShot("sorted", "tree_table_sorted");

    ExitThroughFileMenu();
}

// A cell too narrow for its text: resting the real pointer on it shows the
// whole text in a tip over the cell; leaving the row takes the tip away.
TEST_F(TreeTableTest, ACutOffCellShowsItsWholeTextInATipUnderThePointer)
{
    const auto fill = Program().AddTool(
        "Scripts/narrowtable.script",
        Js("function DoCommand(id, p) {\n"
           "  Application.showOutputPanel(false);\n"
           "  var panel = Application.newInfoPanel('Tables');\n"
           "  var form = panel.newTreeForm('Long');\n"
           "  panel.addTab(form);\n"
           "  var t = form.getTreeTable();\n"
           "  t.addColumn('Name', -1, 70);\n"
           "  t.addColumn('Size', 1, 60);\n"
           "  var root = t.detachRootNode();\n"
           "  var name = 'a remarkably long name';\n"
           "  for (var i = 0; i < 5; ++i) name += ' of a fruit from far away';\n"
           "  t.insertNode(name, root).setText('1', 1);\n"
           "  t.attachRootNode(root, true);\n"
           "  panel.show();\n"
           "  Application.setConfiguration('Check', 'made', 'yes');\n"
           "}"));
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(fill.string(), "Ctrl + Shift + F7", 6, 0x76));

    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F7"));
    // The output panel's one line would pass for the row: the table is
    // looked for once the script has shown it and the painting settled.
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("made") == "yes"; })) << ReadFileText(Program().SettingsFile());
    const auto shown = Program().SettledShot(main, "narrow");
    ASSERT_TRUE(shown);
    const TableView view = FindTable(*shown, shown->Height() / 4);
    ASSERT_EQ(view.rows.size(), 1u);
    const auto before = GetWindowInfo(main);
    ASSERT_TRUE(before);

    // The pointer comes to rest on the row's cut-off name.
    ASSERT_TRUE(MovePointer(main, view.left + 40, view.rows[0] - 1));
    ASSERT_TRUE(MovePointer(main, view.left + 44, view.rows[0]));
    const auto tip = OpenedPopup(main);
    ASSERT_TRUE(tip) << "no tip showed";
    EXPECT_TRUE(tip->overrideRedirect);
    // It stands on the row, from the cell's left, and is wider than the
    // column (which the table stretches to about half the window) because
    // it holds the whole text.
    const int rowOnScreen = before->y + view.rows[0];
    EXPECT_LE(tip->y, rowOnScreen);
    EXPECT_GE(tip->y + tip->height, rowOnScreen);
    EXPECT_GT(tip->width, (view.right - view.left) * 3 / 5);
    EXPECT_LT(tip->x, before->x + view.left + 44);
    // Text all along it, past where the column would cut it (once the tip,
    // mapped before it paints, has painted).
    std::optional<Image> tipShot;
    const auto textAtItsEnd = [&] {
        return tipShot->DarkPixels(Rect{tipShot->Width() * 3 / 4, 0, tipShot->Width() / 4 - 2, tipShot->Height()});
    };
    EXPECT_TRUE(WaitUntil([&] { return (tipShot = Program().Shot(tip->id, "tip")) && textAtItsEnd() > 10; }))
        << (tipShot ? textAtItsEnd() : -1) << " dark pixels at the tip's end";
    ASSERT_TRUE(tipShot);
    KeepShot("tip", "tree_table_item_tip");

    // Below the rows there is no cell: the tip goes.
    ASSERT_TRUE(MovePointer(main, view.left + 60, view.rows[0] + 40));
    EXPECT_TRUE(WaitUntil([&] {
        for (const WindowInfo& w : ViewableTopLevelsTopFirst())
            if (w.id == tip->id) return false;
        return true;
    })) << "the tip stayed";

    ExitThroughFileMenu();
}

// Tables filled by long script loops that drop their row variables as they
// go: a JScript loop puts 20,000 rows into a tree form and forces
// collections, a VBScript loop reusing one variable puts 5,000 into a list
// form. After paging through both with real keys, a third script counts
// every row still there.
TEST_F(TreeTableTest, RowsOfLongScriptLoopsStayAfterTheirVariablesAreCollected)
{
    const auto fillJs = Program().AddTool(
        "Scripts/fillmany.script",
        Js("function DoCommand(id, p) {\n"
           "  Application.showOutputPanel(false);\n"
           "  var panel = Application.newInfoPanel('Big');\n"
           "  var form = panel.newTreeForm('Many');\n"
           "  panel.addTab(form);\n"
           "  var t = form.getTreeTable();\n"
           "  t.addColumn('Name', -1, 150);\n"
           "  t.addColumn('Number', 1, 80);\n"
           "  var root = t.detachRootNode();\n"
           "  for (var i = 0; i < 20000; ++i) {\n"
           "    var n = t.insertNode('row ' + i, root);\n"
           "    n.setText(String(i), 1);\n"
           "    n = null;\n"
           "    if (i % 5000 == 0) CollectGarbage();\n"
           "  }\n"
           "  t.attachRootNode(root, true);\n"
           "  root = null;\n"
           "  CollectGarbage();\n"
           "  panel.show();\n"
           "}"));
    const auto fillVb = Program().AddTool("Scripts/fillsome.script",
                                          "!!script language = VBScript\n"
                                          "Sub DoCommand(id, p)\n"
                                          "  Dim panel, form, t, item, i\n"
                                          "  Set panel = Application.getInfoPanel(\"Big\", False)\n"
                                          "  Set form = panel.newListForm(\"Some\")\n"
                                          "  panel.addTab form\n"
                                          "  Set t = form.getListTable()\n"
                                          "  t.addColumn \"Name\"\n"
                                          "  For i = 0 To 4999\n"
                                          "    Set item = t.insertItem(\"vb \" & i)\n"
                                          "    item.setText CStr(i), 1\n"
                                          "  Next\n"
                                          "  Set item = Nothing\n"
                                          "  Application.setConfiguration \"Check\", \"vb\", \"filled\"\n"
                                          "End Sub\n"
                                          "!!/script\n");
    const auto count = Program().AddTool(
        "Scripts/countrows.script",
        Js("function Count(t) {\n"
           "  var root = t.detachRootNode(), n = 0, last = '';\n"
           "  for (var c = root.getFirstChild(); c; c = c.getNextNode()) { ++n; last = c.getText(0); }\n"
           "  t.attachRootNode(root, true);\n"
           "  return n + ':' + last;\n"
           "}\n"
           "function DoCommand(id, p) {\n"
           "  CollectGarbage();\n"
           "  var panel = Application.getInfoPanel('Big', false);\n"
           "  var r = [Count(panel.getTab('Many').getTreeTable()), Count(panel.getTab('Some').getListTable())];\n"
           "  Application.setConfiguration('Check', 'counted', r.join(','));\n"
           "}"));
    {
        const std::string keys[] = {HotkeysFileBytes(fillJs.string(), "Ctrl + Shift + F5", 6, 0x74),
                                    HotkeysFileBytes(fillVb.string(), "Ctrl + Shift + F6", 6, 0x75),
                                    HotkeysFileBytes(count.string(), "Ctrl + Shift + F7", 6, 0x76)};
        const std::string empty = HotkeysFileBytes("", "", 0, 0);
        const size_t end = (empty.size() - 4) / 2;
        const size_t version = empty.size() - 2 * end;
        std::string bytes = keys[0].substr(0, keys[0].size() - end);
        for (int k = 1; k < 3; ++k) bytes += keys[k].substr(version, keys[k].size() - version - end);
        WriteFileText(Program().DataDir() / "Hotkeys.bin", bytes + keys[0].substr(keys[0].size() - end));
    }

    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    TableView view;
    ASSERT_TRUE(WaitUntil([&] {
        const auto picture = Program().Shot(main, "many");
        if (!picture) return false;
        view = FindTable(*picture, picture->Height() / 4);
        return view.rows.size() > 5;
    }, Ms(60000))) << "rows found: " << view.rows.size();
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));

    // Paging down through the list form, in front now, with real keys.
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("vb") == "filled"; }, Ms(60000)))
        << ReadFileText(Program().SettingsFile());
    TableView list;
    ASSERT_TRUE(WaitUntil([&] {
        const auto picture = Program().Shot(main, "some");
        if (!picture) return false;
        list = FindTable(*picture, picture->Height() / 4);
        return list.rows.size() > 5;
    }));
    ASSERT_TRUE(Click(main, list.left + 40, list.rows[0]));
    for (int page = 0; page < 30; ++page) ASSERT_TRUE(Key("Next"));
    ASSERT_TRUE(Key("ctrl+End"));
    const auto paged = Program().SettledShot(main, "some_paged");
    ASSERT_TRUE(paged);
    EXPECT_GT(FindTable(*paged, paged->Height() / 4).rows.size(), 5u) << "rows went while paging";
    KeepShot("some_paged", "tree_table_paged_list");

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F7"));
    // 25,000 rows walked through the table one call at a time: slow in the
    // sanitized build on a loaded machine.
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("counted").empty(); }, Ms(120000)))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("counted"), "20000:row 19999,5000:vb 4999");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}


// The table's double-click function, set by a start-up script, hears the
// rows the user double clicks, in order; a double click on a row's expand
// button only opens or closes the row.
TEST_F(TreeTableTest, ADoubleClickedRowReachesTheScriptsFunctionButItsButtonDoesNot)
{
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      Js("function OnNotify() {\n"
                         "  Application.showOutputPanel(false);\n"
                         "  var panel = Application.newInfoPanel('Clicks');\n"
                         "  var form = panel.newTreeForm('Fruit');\n"
                         "  panel.addTab(form);\n"
                         "  var t = form.getTreeTable();\n"
                         "  t.addColumn('Name', -1, 200);\n"
                         "  var root = t.detachRootNode();\n"
                         "  t.insertNode('banana', root);\n"
                         "  t.insertNode('apple seed', t.insertNode('apple', root));\n"
                         "  t.attachRootNode(root, true);\n"
                         "  t.onDoubleClick = function(node) {\n"
                         "    var heard = Application.getConfiguration('Check', 'clicked', '');\n"
                         "    Application.setConfiguration('Check', 'clicked', heard + '[' + node.getText(0) + ']');\n"
                         "  };\n"
                         "  panel.show();\n"
                         "  Application.setConfiguration('Check', 'made', t.onDoubleClick ? 'kept' : 'lost');\n"
                         "}"));
    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("made").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("made"), "kept");
    SettleAfterStart(main);
    TableView view;
    ASSERT_TRUE(ShowsRows(main, 2, "clicks", view)) << "rows found: " << view.rows.size();

    ASSERT_TRUE(DoubleClick(main, view.left + 40, view.rows[0]));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("clicked") == "[banana]"; })) << SettingValue("clicked");
    // The button first, then the row's text: the calls come in order, so a
    // call for the button would stand before the second "apple".
    ASSERT_TRUE(DoubleClick(main, view.left + 9, view.rows[1]));
    ASSERT_TRUE(DoubleClick(main, view.left + 40, view.rows[1]));
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("clicked").find("[apple]") != std::string::npos; }))
        << SettingValue("clicked");
    EXPECT_EQ(SettingValue("clicked"), "[banana][apple]");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A right click on a row shows the menu the table's context-menu script
// filled for that row's node; the item chosen runs its script with the
// row's text. The selected row takes the selection colours while the table
// has the focus and keeps an outline when the focus goes elsewhere.
TEST_F(TreeTableTest, ARightClickOnARowShowsItsMenuAndTheSelectedRowIsOutlined)
{
    Program().AddTool("Check/rowmenu.script",
                      Js("function OnEvent(menu, node, nothing) {\n"
                         "  var text = node.getText(0);\n"
                         "  Application.setConfiguration('Check', 'asked', text + '|' + nothing);\n"
                         "  menu.appendItem('Open ' + text, 'Check/opened.script', 'Opens', false, text);\n"
                         "  menu.appendItem('Drop ' + text, 'Check/opened.script', 'Drops', false, 'drop ' + text);\n"
                         "  return true;\n"
                         "}"));
    Program().AddTool("Check/opened.script",
                      Js("function DoCommand(id, p) { Application.setConfiguration('Check', 'opened', p); }"));
    Program().AddTool(
        "EventHandlers/Startup/onPostStartup.script",
        StartUpTable("Menus", "  t.addColumn('Size', 1, 100);\n"
                              "  var names = ['apple', 'banana', 'cherry'];\n"
                              "  for (var i = 0; i < names.length; ++i) t.insertNode(names[i]).setText(String(i + 1), 1);\n"
                              "  t.defineContextMenu('Check/rowmenu.script');\n"));
    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("made") == "yes"; })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);
    TableView view;
    ASSERT_TRUE(ShowsRows(main, 3, "menus", view)) << "rows found: " << view.rows.size();
    const int rowHeight = view.rows[1] - view.rows[0];
    ASSERT_GT(rowHeight, 8);
    // A band of the second row, right of its texts; and whether a dark
    // line runs along the row above and below its text.
    const Rect band{view.left + (view.right - view.left) * 3 / 4, view.rows[1] - rowHeight / 4, 20, rowHeight / 2};
    const Rgb white{255, 255, 255};
    const auto lineAt = [&](const Image& shot, int from, int to) {
        const int width = view.right - view.left - 120;
        for (int y = from; y < to; ++y)
            if (shot.DarkPixels(Rect{view.left + 60, y, width, 1}) > width * 3 / 4) return true;
        return false;
    };

    // Selected by a real click: the whole row in the selection colour.
    ASSERT_TRUE(Click(main, view.left + 60, view.rows[1]));
    std::optional<Image> selected;
    ASSERT_TRUE(WaitUntil([&] {
        selected = Program().SettledShot(main, "row_selected");
        return selected && !(selected->MostCommon(band) == white);
    })) << "the clicked row did not take the selection colour";
    KeepShot("row_selected", "TreeTableTest-selected-row");

    // The right click asks the script about that row and shows its items.
    // Elsewhere on the row: the pointer must move for the click to go.
    ASSERT_TRUE(Click(main, view.left + 80, view.rows[1], 3));
    const auto menu = OpenedPopup(main);
    ASSERT_TRUE(menu) << "no menu over the row";
    EXPECT_EQ(SettingValue("asked"), "banana|");
    Program().SettledShot(0, "row_menu");
    KeepShot("row_menu", "TreeTableTest-row-menu");
    const auto items = Program().Shot(menu->id, "row_menu_items");
    ASSERT_TRUE(items);
    EXPECT_GT(items->DarkPixels(Rect{4, 2, menu->width - 8, menu->height / 2 - 2}), 10) << "the first item has no text";
    EXPECT_GT(items->DarkPixels(Rect{4, menu->height / 2, menu->width - 8, menu->height / 2 - 2}), 10)
        << "the second item has no text";
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("opened") == "drop banana"; }))
        << ReadFileText(Program().SettingsFile());

    // A new document takes the focus: the row stays selected, outlined in
    // the rows' colours.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+n"));
    ASSERT_NE(WaitForWindowByTitle("^New$"), 0u);
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^New$"));
    std::optional<Image> away;
    EXPECT_TRUE(WaitUntil([&] {
        away = Program().SettledShot(main, "row_outlined");
        return away && away->MostCommon(band) == white &&
               lineAt(*away, view.rows[1] - rowHeight + 1, view.rows[1] - rowHeight / 4) &&
               lineAt(*away, view.rows[1] + rowHeight / 4, view.rows[1] + rowHeight);
    })) << "the row is not outlined in the rows' colours";
    KeepShot("row_outlined", "TreeTableTest-outlined-row");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A table shown before the scheme's background changes keeps its colours
// until the user confirms the Colors dialog; then it repaints in the new one.
TEST_F(TreeTableTest, ATableRepaintsInTheSchemesNewColoursWhenTheUserConfirmsThem)
{
    // The colour changes after the table took the old one.
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      StartUpTable("Colours", "  t.insertNode('apple'); t.insertNode('banana');\n"
                                              "  Application.setColorStyle('background window', '#C0E0F0');\n"));
    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return SettingValue("made") == "yes"; })) << ReadFileText(Program().SettingsFile());
    SettleAfterStart(main);
    TableView view;
    ASSERT_TRUE(ShowsRows(main, 2, "old_colours", view)) << "rows found: " << view.rows.size();
    const Rect below{view.left + 20, view.rows[1] + 20, view.right - view.left - 40, 10};

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+v c"));
    ASSERT_NE(WaitForWindowByTitle("^Colors$"), 0u);
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Colors$"));
    const Rgb blue{0xC0, 0xE0, 0xF0};
    std::optional<Image> shot;
    EXPECT_TRUE(WaitUntil([&] {
        shot = Program().SettledShot(main, "new_colours");
        return shot && shot->MostCommon(below) == blue;
    })) << "the table kept its old background";
    KeepShot("new_colours", "TreeTableTest-new-colours");
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
