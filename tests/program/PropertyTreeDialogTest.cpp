// The property trees in the running program. An editor document's
// shadow-copy dialog ("Property List") embeds one: a hot key runs a script
// that asks for the dialog; the tree is painted as a property grid (sunken
// edge, button-face gutter, white rows area), takes a real click without
// harm, and the dialog's Cancel closes it. A script builds a property tree
// and shows it through the Dialog object: real clicks tick a check box and
// pick a radio button, OK reports every box to the script's callback. And
// a script's names and values in the property list dialog: a value edited
// in place with real clicks and keys comes back to the script.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace progtest;

namespace {

class PropertyTreeDialogTest : public ProgramTest {};

constexpr Rgb kFace{212, 208, 200};
constexpr Rgb kShadow{128, 128, 128};
constexpr Rgb kWhite{255, 255, 255};

// The tree's left edge on a row of the picture: a shadow pixel, 15 pixels
// of gutter, then at least 150 white ones. -1 when the row has none.
int TreeLeftOnRow(const Image& image, int y)
{
    for (int x = 0; x + 16 + 150 < image.Width(); ++x) {
        if (!(image.At(x, y) == kShadow)) continue;
        bool gutter = true;
        for (int k = 1; k <= 15 && gutter; ++k) gutter = image.At(x + k, y) == kFace;
        bool rows = gutter;
        for (int k = 16; k < 16 + 150 && rows; ++k) rows = image.At(x + k, y) == kWhite;
        if (rows) return x;
    }
    return -1;
}

// The rows of an option tree end in a grey line that starts 16 pixels right
// of the rows' left edge: the first three such lines 21 pixels apart give
// that edge and the top of the first row.
struct OptionRows {
    int left = -1, top = -1;
};

OptionRows FindOptionRows(const Image& image)
{
    auto lineAt = [&](int y, int& left) {
        int run = 0;
        for (int x = 0; x < image.Width(); ++x) {
            if (image.At(x, y) == kShadow) {
                if (run++ == 0) left = x;
                if (run >= 200) return true;
            } else {
                run = 0;
            }
        }
        return false;
    };
    for (int y = 0; y + 42 < image.Height(); ++y) {
        int left = -1, second = -1, third = -1;
        if (lineAt(y, left) && lineAt(y + 21, second) && lineAt(y + 42, third) && left == second && left == third)
            return OptionRows{left - 16, y - 20};
    }
    return {};
}

// The default push button is framed in black: the lowest black line of 30
// pixels or more and the black line above it over the same span. Its
// middle, or nothing.
std::optional<std::pair<int, int>> FindDefaultButton(const Image& image)
{
    const Rgb black{0, 0, 0};
    auto blackSpan = [&](int y, int from, int to) {
        for (int x = from; x <= to; ++x)
            if (!(image.At(x, y) == black)) return false;
        return true;
    };
    for (int y = image.Height() - 1; y > 0; --y) {
        for (int x = 0; x + 30 < image.Width(); ++x) {
            if (!blackSpan(y, x, x + 29)) continue;
            int end = x + 29;
            while (end + 1 < image.Width() && image.At(end + 1, y) == black) ++end;
            for (int top = y - 10; top > y - 60 && top >= 0; --top)
                if (blackSpan(top, x, end)) return std::pair{(x + end) / 2, (top + y) / 2};
            x = end;
        }
    }
    return std::nullopt;
}

// The runs of rows of a picture's area that hold dark pixels, as first and
// last row each; runs of fewer than four rows (lines, borders) are left out,
// so what is left are lines of text.
std::vector<std::pair<int, int>> DarkBands(const Image& image, int left, int width, int top, int bottom)
{
    std::vector<std::pair<int, int>> bands;
    for (int y = top; y <= bottom && y < image.Height(); ++y) {
        if (image.DarkPixels(Rect{left, y, width, 1}) == 0) continue;
        if (!bands.empty() && bands.back().second == y - 1)
            bands.back().second = y;
        else
            bands.emplace_back(y, y);
    }
    std::erase_if(bands, [](const std::pair<int, int>& band) { return band.second - band.first < 3; });
    return bands;
}

} // namespace

TEST_F(PropertyTreeDialogTest, AScriptsTreeIsTickedInTheDialogAndReportedToItsCallback)
{
    const auto out = Program().WorkDir() / "options chosen.txt";
    // Options: Debug (a box, unticked), Indent: Tabs (picked) or Spaces.
    const auto script = Program().AddTool(
        "Scripts/options.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var t = Application.getPropertyTree('');\n"
        "  t.addLabelItem('opts', 'Options', 'What the check builds');\n"
        "  t.addCheckboxItem('opts\\\\debug', 'Debug', 'With debug data', false);\n"
        "  t.addRadioGroupItem('opts\\\\indent', 'Indent', 'How lines are indented');\n"
        "  t.addRadioButtonItem('opts\\\\indent\\\\tabs', 'Tabs', '', true);\n"
        "  t.addRadioButtonItem('opts\\\\indent\\\\spaces', 'Spaces', '', false);\n"
        "  var log = [];\n"
        "  var ok = Dialog.showPropertyTreeDialog('Check Options', 'Pick what the check builds', t, '',\n"
        "                                         function (label, checked) { log.push(label + '=' + checked); });\n"
        "  var kept = Application.getPropertyTree('PropCheck');\n"
        "  kept.addCheckboxItem('box', 'Box', '', true);\n"
        "  execute('/bin/sh', 'sh -c \"echo ' + [ok, log.join('+'), kept.isDefined()].join(',') +\n"
        "          ' > \\'" + out.string() + "\\'\"');\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F7", 6, 0x76));

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F7"));
    const XWindow dialog = WaitForWindowByTitle("^Check Options$");
    ASSERT_NE(dialog, 0u) << "the script did not bring up the property tree dialog";

    const auto shot = Program().SettledShot(dialog, "option_tree");
    ASSERT_TRUE(shot);
    KeepShot("option_tree", "program_option_tree");
    const OptionRows rows = FindOptionRows(*shot);
    ASSERT_GE(rows.top, 0) << "no rows of an option tree painted in the dialog";

    // Rows: Options, Debug, Indent, Tabs, Spaces, each 21 pixels high; a box
    // without a label stands 16 pixels right of its row's indent.
    auto boxAt = [&](int row, int depth) { return std::pair{rows.left + 16 * depth + 16 + 8, rows.top + 21 * row + 11}; };
    const auto debug = boxAt(1, 1);
    ASSERT_TRUE(Click(dialog, debug.first, debug.second));
    const auto spaces = boxAt(4, 2);
    ASSERT_TRUE(Click(dialog, spaces.first, spaces.second));
    const auto ticked = Program().SettledShot(dialog, "option_tree_ticked");
    ASSERT_TRUE(ticked);
    KeepShot("option_tree_ticked", "program_option_tree_ticked");
    EXPECT_FALSE(*ticked == *shot) << "the clicks changed nothing that shows";

    const auto ok = FindDefaultButton(*ticked);
    ASSERT_TRUE(ok) << "no OK button found";
    ASSERT_TRUE(Click(dialog, ok->first, ok->second));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Check Options$")) << "OK did not close the dialog";
    EXPECT_TRUE(Program().WaitForFile(out, "true,Debug=true+Tabs=false+Spaces=true,true"))
        << ReadFileText(out);
    EXPECT_TRUE(std::filesystem::exists(Program().DataDir() / "PropCheck.map.prop"));

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(PropertyTreeDialogTest, AValueEditedInThePropertyListReachesTheScript)
{
    const auto out = Program().WorkDir() / "properties edited.txt";
    const auto script = Program().AddTool(
        "Scripts/properties.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var names = newList(), values = newList(), actions = newList();\n"
        "  names.addTail('Level'); values.addTail(5); actions.addTail(null);\n"
        "  var ok = editProperties('Edit Level', 'Set the level', 'Name', 'Value', names, values, actions);\n"
        "  execute('/bin/sh', 'sh -c \"echo ' + [ok, typeof values.getHead(), values.getHead()].join(',') +\n"
        "          ' > \\'" + out.string() + "\\'\"');\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F8", 6, 0x77));

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F8"));
    const XWindow dialog = WaitForWindowByTitle("^Edit Level$");
    ASSERT_NE(dialog, 0u) << "the script did not bring up the property list dialog";
    const auto shot = Program().SettledShot(dialog, "property_list_values");
    ASSERT_TRUE(shot);
    KeepShot("property_list_values", "program_property_list_values");

    // The list lies above OK across its middle: up from OK, past the
    // dialog's face and the list's border, the white rows area reaches up
    // to the header; its top is the first row's.
    const auto ok = FindDefaultButton(*shot);
    ASSERT_TRUE(ok) << "no OK button found";
    const int x = ok->first;
    int y = ok->second - 12;
    while (y > 0 && !(shot->At(x, y) == kWhite)) --y;
    while (y > 0 && shot->At(x, y - 1) == kWhite) --y;
    ASSERT_GT(y, 0) << "no list above OK";
    ASSERT_TRUE(Click(dialog, x, y + 6));
    ASSERT_TRUE(FocusWindow(dialog));
    ASSERT_TRUE(Key("End"));
    ASSERT_TRUE(Key("BackSpace"));
    ASSERT_TRUE(TypeText("12"));
    const auto typed = Program().SettledShot(dialog, "property_list_typed");
    ASSERT_TRUE(typed);
    KeepShot("property_list_typed", "program_property_list_typed");

    ASSERT_TRUE(Click(dialog, ok->first, ok->second));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Edit Level$")) << "OK did not close the dialog";
    // The edited value comes back as text.
    EXPECT_TRUE(Program().WaitForFile(out, "true,string,12")) << ReadFileText(out);

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(PropertyTreeDialogTest, AChoicePickedFromARowsDropDownReachesTheScript)
{
    const auto out = Program().WorkDir() / "property chosen.txt";
    const auto script = Program().AddTool(
        "Scripts/choices.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var names = newList(), values = newList(), actions = newList(), modes = newList();\n"
        "  modes.addTail('fast'); modes.addTail('slow');\n"
        "  names.addTail('Level'); values.addTail(5); actions.addTail(null);\n"
        "  names.addTail('Mode'); values.addTail('fast'); actions.addTail(modes);\n"
        "  var ok = editProperties('Edit Mode', 'Pick the mode', 'Name', 'Value', names, values, actions);\n"
        "  execute('/bin/sh', 'sh -c \"echo ' + [ok, values.item(0), values.item(1)].join(',') +\n"
        "          ' > \\'" + out.string() + "\\'\"');\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F9", 6, 0x78));

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F9"));
    const XWindow dialog = WaitForWindowByTitle("^Edit Mode$");
    ASSERT_NE(dialog, 0u) << "the script did not bring up the property list dialog";
    const auto shot = Program().SettledShot(dialog, "property_choices");
    ASSERT_TRUE(shot);
    KeepShot("property_choices", "program_property_choices");

    // The list's rows area above OK, as in the check before; its left edge
    // is where the white ends on the first row's top line, the rows are
    // the bands of text in the names column.
    const auto ok = FindDefaultButton(*shot);
    ASSERT_TRUE(ok) << "no OK button found";
    const int x = ok->first;
    int top = ok->second - 12;
    while (top > 0 && !(shot->At(x, top) == kWhite)) --top;
    while (top > 0 && shot->At(x, top - 1) == kWhite) --top;
    ASSERT_GT(top, 0) << "no list above OK";
    int left = x;
    while (left > 0 && shot->At(left - 1, top) == kWhite) --left;
    const auto rows = DarkBands(*shot, left + 2, 40, top, top + 120);
    ASSERT_GE(rows.size(), 2u) << "no two rows of names";
    const int modeY = (rows[1].first + rows[1].second) / 2;

    // A click on Mode's value: its edit box comes with the drop-down
    // button at its right end; the button's face starts where the edit's
    // white ends.
    ASSERT_TRUE(Click(dialog, x, modeY));
    const auto editing = Program().SettledShot(dialog, "property_choices_editing");
    ASSERT_TRUE(editing);
    int button = x;
    while (button + 1 < editing->Width() && !(editing->At(button, modeY) == kFace)) ++button;
    ASSERT_LT(button + 1, editing->Width()) << "no drop-down button at the end of the edit box";
    ASSERT_TRUE(Click(dialog, button + 4, modeY));

    // The choices below the row: "fast" and "slow", the second one clicked.
    const auto open = Program().SettledShot(dialog, "property_choices_open");
    ASSERT_TRUE(open);
    KeepShot("property_choices_open", "program_property_choices_open");
    // The list's top border is the first dark line under the row's text;
    // its left edge is where the white ends a few lines further down.
    int border = rows[1].second + 1;
    while (border + 3 < open->Height() && open->At(x, border).Brightness() >= 96) ++border;
    const int inside = border + 3;
    int choicesLeft = x;
    while (choicesLeft > 0 && open->At(choicesLeft - 1, inside) == kWhite) --choicesLeft;
    const auto choices = DarkBands(*open, choicesLeft + 2, 40, border, border + 80);
    ASSERT_GE(choices.size(), 2u) << "no two choices under the row";
    ASSERT_TRUE(Click(dialog, choicesLeft + 20, (choices[1].first + choices[1].second) / 2));
    const auto picked = Program().SettledShot(dialog, "property_choices_picked");
    ASSERT_TRUE(picked);
    KeepShot("property_choices_picked", "program_property_choices_picked");

    ASSERT_TRUE(Click(dialog, ok->first, ok->second));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Edit Mode$")) << "OK did not close the dialog";
    // The untouched number comes back as text, the choice in place of "fast".
    EXPECT_TRUE(Program().WaitForFile(out, "true,5,slow")) << ReadFileText(out);

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(PropertyTreeDialogTest, TheShadowCopyDialogShowsAPaintedTreeThatTakesClicks)
{
    const auto document = Program().AddDocument("notes.txt", "Some notes\n");
    // The shadow-copy command (40681) of the active document, posted so that
    // the script ends before the dialog runs.
    const auto script = Program().AddTool(
        "Scripts/shadow.script",
        "!!script\nfunction DoCommand(id, p) { Application.sendCommand(0, 40681, true); }\n!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow({document.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "notes.txt"); })) << WindowTitle(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    const XWindow dialog = WaitForWindowByTitle("^Property List$");
    ASSERT_NE(dialog, 0u) << "the hot key's script did not bring up the shadow-copy dialog";

    const auto shot = Program().SettledShot(dialog, "property_list");
    ASSERT_TRUE(shot);
    KeepShot("property_list", "program_property_tree");
    int top = -1, left = -1;
    for (int y = 0; y < shot->Height() && top < 0; ++y) {
        if ((left = TreeLeftOnRow(*shot, y)) >= 0) top = y;
    }
    ASSERT_GE(top, 0) << "no property tree painted in the dialog";
    int bottom = top;
    while (bottom + 1 < shot->Height() && TreeLeftOnRow(*shot, bottom + 1) == left) ++bottom;
    EXPECT_GT(bottom - top, 50) << "the tree's rows area is too short";

    // A click on the empty tree, then the picture is the same tree.
    ASSERT_TRUE(Click(dialog, left + 100, (top + bottom) / 2));
    const auto after = Program().SettledShot(dialog, "property_list_clicked");
    ASSERT_TRUE(after);
    EXPECT_EQ(TreeLeftOnRow(*after, (top + bottom) / 2), left);
    ASSERT_TRUE(Program().Running());

    // Cancel, found from the tree's place: the tree spans 262 by 82 dialog
    // units from (14, 57); Cancel's middle is at (198, 177).
    int right = left + 16;
    while (right + 1 < shot->Width() && shot->At(right + 1, (top + bottom) / 2) == kWhite) ++right;
    const double sx = (right + 1 - left) / 262.0;
    const double sy = (bottom + 1 - top) / 82.0;
    const int cancelX = left + static_cast<int>((198 - 14) * sx);
    const int cancelY = top + static_cast<int>((177 - 57) * sy);
    ASSERT_TRUE(Click(dialog, cancelX, cancelY));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Property List$")) << "Cancel did not close the dialog";

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}
