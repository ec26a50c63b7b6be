// The table forms of an information panel as a script builds them: a
// start-up script fills a combo-list form with a thousand rows (dropping
// its variables as it goes), puts a "Context:" label before its combo box
// and adds a tree form beside it. Seen from outside: the label stands left
// of the combo, the rows paint in the editor's background (a colour the
// script sets in the scheme), a real click on
// the first tab is heard once with that form, the combo's arrow opens the
// rows its handler gave and a pick runs the change handlers; a hot-key
// script then finds every row still there and removes and activates tabs.
#include "tests/program/ProgramHarness.h"
#include "tests/program/TreeTableView.h"

#include <gtest/gtest.h>

#include <string>

using namespace progtest;

namespace {

class InfoPanelFormsTest : public ProgramTest {};

// A combo form's parts along one column of a picture, going up from the
// bottom of its table: the white rows, the heading above them, the combo
// box's white field above that.
struct ComboFormView {
    int rowsTop = -1, rowsBottom = -1, comboTop = -1, comboBottom = -1, comboLeft = -1;
};

// The scheme's background the start-up script sets: the editor, the tables
// and the combo box paint in it.
const Rgb kBackground{0xF0, 0xE0, 0xC0};

ComboFormView FindComboForm(const Image& shot, int x, int bottom)
{
    ComboFormView v;
    const Rgb white = kBackground;
    int y = bottom;
    while (y > 0 && !(shot.At(x, y) == white)) --y;
    v.rowsBottom = y;
    while (y > 0 && shot.At(x, y) == white) --y;
    v.rowsTop = y + 1;
    while (y > 0 && !(shot.At(x, y) == white)) --y;
    v.comboBottom = y;
    while (y > 0 && shot.At(x, y) == white) --y;
    v.comboTop = y + 1;
    const int middle = (v.comboTop + v.comboBottom) / 2;
    int left = x;
    while (left > 0 && shot.At(left - 1, middle) == white) --left;
    v.comboLeft = left;
    return v;
}

TEST_F(InfoPanelFormsTest, AComboListFormShowsItsLabelRowsAndListAndHearsItsTab)
{
    const auto document = Program().AddDocument("Behind.txt", "behind\n");
    const auto handler = Program().AddTool(
        "Check/context.script",
        "!!script\n"
        "function Fill(choice) {\n"
        "  var rows = Host.newList();\n"
        "  rows.addTail('alpha'); rows.addTail('beta'); rows.addTail('gamma');\n"
        "  choice.value = 1;\n"
        "  return rows;\n"
        "}\n"
        "function Add(key, value) {\n"
        "  Application.setConfiguration('Check', key, Application.getConfiguration('Check', key, '') + '[' + value + ']');\n"
        "}\n"
        "function Typed(text) { Add('texts', text); }\n"
        "function Picked(index) { Add('rows', index); }\n"
        "!!/script\n");
    Program().AddTool(
        "EventHandlers/Startup/onPostStartup.script",
        "!!script\n"
        "function Heard(form) { Add('heard', form.type); }\n"
        "function Add(key, value) {\n"
        "  Application.setConfiguration('Check', key, Application.getConfiguration('Check', key, '') + '[' + value + ']');\n"
        "}\n"
        "function OnNotify() {\n"
        "  Application.showOutputPanel(false);\n"
        "  Application.setColorStyle('background window', '#F0E0C0');\n"
        "  var panel = Application.newInfoPanel('Search');\n"
        "  var hits = panel.newComboListForm('Hits');\n"
        "  hits.setComboBoxLabel('Context:');\n"
        "  var combo = hits.getComboBox();\n"
        "  combo.scriptHandler = '" + handler.generic_string() + "';\n"
        "  combo.onDropDownHandler = 'Fill';\n"
        "  combo.onTextChangeHandler = 'Typed';\n"
        "  combo.onItemChangeHandler = 'Picked';\n"
        "  var list = hits.getListTable();\n"
        "  list.addColumn('Line', -1, 200);\n"
        "  list.addColumn('Text', -1, 300);\n"
        "  for (var i = 0; i < 1000; ++i) {\n"
        "    var item = list.insertItem('row ' + i);\n"
        "    item.setText('text ' + i, 1);\n"
        "  }\n"
        "  item = null;\n"
        "  CollectGarbage();\n"
        "  var outline = panel.newTreeForm('Outline');\n"
        "  var tree = outline.getTreeTable();\n"
        "  tree.addColumn('Name');\n"
        "  tree.insertNode('branch', null).setText('leaf', 1);\n"
        "  var r = [panel.addTab(hits), panel.addTab(outline), panel.addTab('text'), hits.type, list.type,\n"
        "           combo.type, panel.newListForm('Plain').type, panel.newComboTreeForm('Both').type,\n"
        "           panel.newComboTreeForm('Both').getTreeTable().type, String(panel.newWinForm('W', 'x'))];\n"
        "  panel.onChangeTab = Heard;\n"
        "  panel.show();\n"
        "  Application.setConfiguration('Check', 'made', r.join(','));\n"
        "}\n"
        "!!/script\n");
    const auto later = Program().AddTool(
        "Check/later.script",
        "!!script\n"
        "function DoCommand() {\n"
        "  var panel = Application.getInfoPanel('Search', false);\n"
        "  var list = panel.getTab('Hits').getListTable();\n"
        "  var n = 0, last = '';\n"
        "  var root = list.detachItems();\n"
        "  for (var item = root.getFirstChild(); item; item = item.getNextItem()) {\n"
        "    ++n;\n"
        "    last = item.getText(0) + '/' + item.getText(1);\n"
        "  }\n"
        "  list.attachItems(root, true);\n"
        "  CollectGarbage();\n"
        "  var r = [n, last];\n"
        "  panel.deleteTab('Outline');\n"
        "  panel.deleteTab('Nowhere');\n"
        "  r.push(String(panel.getTab('Outline')), String(panel.getTab(-1)), panel.setActive(0, true));\n"
        "  Application.setConfiguration('Check', 'later', r.join(','));\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(later.string(), "Ctrl + Shift + F6", 6, 0x75));
    const XWindow main = StartAndWaitForMainWindow({document.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("made").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("made"),
              "true,true,false,ComboListForm,ListTable,ToolBarComboBoxButton,ListForm,ComboTreeForm,TreeTable,undefined");

    // The tree form, added last, is in front; the tabs lie below its table.
    const auto shot = Program().SettledShot(main, "forms_outline");
    ASSERT_TRUE(shot);
    // (Below the editor, which paints in the same colour.)
    const TableView outline = FindTable(*shot, shot->Height() * 3 / 4, -1, kBackground);
    ASSERT_GT(outline.bottom - outline.top, 20) << "no table in the panel";
    EXPECT_EQ(outline.rows.size(), 1u);
    EXPECT_EQ(SettingValue("heard"), "");
    bool heard = false;
    // The tab strip lies below the table's horizontal scroll bar.
    for (int x = outline.left + 60; x < outline.left + 200 && !heard; x += 12) {
        ASSERT_TRUE(Click(main, x, outline.bottom + 25));
        heard = WaitUntil([&] { return !SettingValue("heard").empty(); }, Ms(400));
    }
    ASSERT_TRUE(heard) << "no tab click was heard";
    EXPECT_EQ(SettingValue("heard"), "[ComboListForm]");

    // The combo form in front: label, combo box, heading and rows.
    const auto hitsShot = Program().SettledShot(main, "forms_hits");
    ASSERT_TRUE(hitsShot);
    KeepShot("forms_hits", "InfoPanelFormsTest-combo-list-form");
    const ComboFormView hits = FindComboForm(*hitsShot, outline.right - 40, outline.bottom - 2);
    ASSERT_GT(hits.rowsBottom - hits.rowsTop, 40) << hits.rowsTop << ".." << hits.rowsBottom;
    ASSERT_GT(hits.comboBottom - hits.comboTop, 8) << hits.comboTop << ".." << hits.comboBottom;
    EXPECT_LT(hits.comboBottom, hits.rowsTop);
    // "Context:" in the form's colour, left of the combo box.
    EXPECT_GT(hits.comboLeft, outline.left + 25);
    EXPECT_GT(hitsShot->DarkPixels(Rect{outline.left, hits.comboTop - 2, hits.comboLeft - outline.left - 2,
                                        hits.comboBottom - hits.comboTop + 4}),
              10)
        << "no label before the combo box";
    // Rows of text, in the colours of the editor above the panel.
    const TableView rows = FindTable(*hitsShot, hits.rowsTop, outline.left + 60, kBackground);
    EXPECT_GT(rows.rows.size(), 3u);
    EXPECT_EQ(hitsShot->MostCommon(Rect{outline.left + 2, hits.rowsTop, outline.right - outline.left - 40,
                                        hits.rowsBottom - hits.rowsTop}),
              kBackground);
    // The editor above the panel paints in the same colour.
    int editorPixels = 0;
    for (int y = 0; y < outline.top - 60; y += 4)
        for (int x = 0; x < hitsShot->Width(); x += 4) editorPixels += hitsShot->At(x, y) == kBackground;
    EXPECT_GT(editorPixels, 1000) << "the editor is not in the scheme's background";

    // The arrow at the combo's right end opens the handler's rows with the
    // second chosen; a pick runs both change handlers.
    const int comboMiddle = (hits.comboTop + hits.comboBottom) / 2;
    const auto before = GetWindowInfo(main);
    ASSERT_TRUE(before);
    int arrowX = outline.right - 40;
    while (arrowX < hitsShot->Width() - 1 && hitsShot->At(arrowX + 1, comboMiddle) == kBackground) ++arrowX;
    ASSERT_TRUE(Click(main, arrowX + 8, comboMiddle));
    const auto list = OpenedPopup(main);
    ASSERT_TRUE(list) << "the combo's list did not open";
    const auto listShot = Program().SettledShot(list->id, "forms_combo_list");
    ASSERT_TRUE(listShot);
    KeepShot("forms_combo_list", "InfoPanelFormsTest-combo-list");
    const int rowHeight = list->height / 4;
    const auto rowColour = [&](int row) {
        return listShot->MostCommon(Rect{2, row * rowHeight + 2, list->width - 4, rowHeight - 4});
    };
    EXPECT_NE(rowColour(1), rowColour(0)) << "the row the handler named is not chosen";
    ASSERT_TRUE(Click(list->id, list->width / 2, 2 * rowHeight + rowHeight / 2));
    EXPECT_TRUE(WaitUntil([&] { return SettingValue("rows").find("[2]") != std::string::npos; }))
        << ReadFileText(Program().SettingsFile());
    EXPECT_NE(SettingValue("texts").find("[gamma]"), std::string::npos) << SettingValue("texts");

    // Every row is still there; the tree form goes and the first tab stays in front.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("later").empty(); })) << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("later"), "1000,row 999/text 999,undefined,undefined,true");
    EXPECT_EQ(SettingValue("heard"), "[ComboListForm]") << "no change of the page in front";
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
