// A tree table in the running program: a hot-key script makes an
// information panel with a tree form and fills its table with columns and
// nested rows; a real click on a row's button expands it and a real click on
// a column heading sorts the rows; a second script reads the order back into
// a file.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

std::string Js(const std::string& text) { return "!!script\n" + text + "\n!!/script\n"; }

// The text of a log file an Output object wrote: UTF-16 after its
// byte-order mark, read here as the ASCII it holds.
std::string LogText(const std::filesystem::path& path)
{
    const std::string bytes = ReadFileText(path);
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
    return text;
}

// Where the table stands in a picture of the main window: its white rows
// area below the documents, and the middle of each row that shows text.
struct TableView {
    int left = -1, right = -1, top = -1, bottom = -1;
    std::vector<int> rows;
};

TableView FindTable(const Image& shot, int from)
{
    TableView view;
    const Rgb white{255, 255, 255};
    const int x = shot.Width() / 2;
    // The first white stretch tall enough for rows: the light edge of a
    // sunken border above the panel is white too, but one line high.
    int y = from;
    do {
        while (y < shot.Height() && !(shot.At(x, y) == white)) ++y;
        view.top = y;
        while (y < shot.Height() && shot.At(x, y) == white) ++y;
        view.bottom = y;
    } while (y < shot.Height() && view.bottom - view.top < 20);
    if (view.bottom - view.top < 20) return view;
    const int probe = view.top + 2;
    int left = x;
    while (left > 0 && shot.At(left - 1, probe) == white) --left;
    int right = x;
    while (right + 1 < shot.Width() && shot.At(right + 1, probe) == white) ++right;
    view.left = left;
    view.right = right;
    int runStart = -1;
    for (int row = view.top; row <= view.bottom; ++row) {
        const bool ink = row < view.bottom && shot.DarkPixels(Rect{left + 4, row, (right - left) / 2, 1}) > 0;
        if (ink && runStart < 0) runStart = row;
        if (!ink && runStart >= 0) {
            if (row - runStart >= 4) view.rows.push_back((runStart + row) / 2);
            runStart = -1;
        }
    }
    return view;
}

class TreeTableTest : public ProgramTest {};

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
    ASSERT_TRUE(WaitUntil([&] {
        const auto shot = Program().Shot(main, "filled");
        if (!shot) return false;
        view = FindTable(*shot, shot->Height() / 4);
        return view.rows.size() == 3;
    })) << "rows found: " << view.rows.size() << " in " << view.top << ".." << view.bottom;
    KeepShot("filled", "tree_table_filled");

    // A real click on the third row's button ("apple") shows its two children.
    const int rowHeight = view.rows[1] - view.rows[0];
    ASSERT_GT(rowHeight, 8);
    ASSERT_TRUE(Click(main, view.left + 9, view.rows[2]));
    ASSERT_TRUE(WaitUntil([&] {
        const auto shot = Program().Shot(main, "expanded");
        if (!shot) return false;
        view = FindTable(*shot, shot->Height() / 4);
        return view.rows.size() == 5;
    })) << "rows after the click: " << view.rows.size();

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

} // namespace
