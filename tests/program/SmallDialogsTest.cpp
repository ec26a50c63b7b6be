// The small dialogs as a user meets them in the running program: the
// "not found" notice of a search hidden for good by its check box (the
// choice kept in the settings file and honoured by the next search), a
// script's one-line prompt answered with typed text or dismissed, a
// script's two-list mover whose rows are moved across with the pointer, and
// a script's option chooser, list chooser and list editor worked with the
// pointer and the keyboard.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <utility>
#include <vector>

using namespace progtest;

namespace {

class SmallDialogsTest : public ProgramTest {
protected:
    // A script bound to Ctrl+Shift+F9 that runs `body` and writes the text in
    // its variable `result` to `out`.
    std::filesystem::path AddHotKeyScript(const std::string& name, const std::string& body,
                                          const std::filesystem::path& out)
    {
        const auto script = Program().AddTool("Scripts/" + name + ".script",
                                              "!!script\n"
                                              "function texts(l) { var s = []; if (l) for (var i = 0; i < l.count; ++i)"
                                              " s.push(String(l.item(i))); return s.join('+'); }\n"
                                              "function DoCommand(id, p) {\n" +
                                                  body +
                                                  "\n  execute('/bin/sh', 'sh -c \"echo ' + result + ' > \\'" +
                                                  out.string() + "\\'\"');\n"
                                                  "}\n"
                                                  "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F9", 6, 0x78));
        return script;
    }

    // Starts the program and runs the script with its key: the main window,
    // or 0 when it did not come or the key could not be pressed.
    XWindow StartAndRunHotKeyScript()
    {
        const XWindow main = StartAndWaitForMainWindow();
        if (!main) return 0;
        SettleAfterStart(main);
        return FocusWindow(main) && Key("ctrl+shift+F9") ? main : 0;
    }
};

constexpr Rgb kFace{212, 208, 200};
constexpr Rgb kWhite{255, 255, 255};

// A control's outer edges in a picture, inclusive.
struct Edges {
    int left = -1, top = -1, right = -1, bottom = -1;
};

// The list boxes side by side on the picture's middle row: each run of 80
// or more white pixels, grown to the dialog face around it.
std::vector<Edges> ListBoxesAcrossTheMiddle(const Image& image)
{
    std::vector<Edges> boxes;
    const int y = image.Height() / 2;
    for (int x = 0; x < image.Width(); ++x) {
        if (!(image.At(x, y) == kWhite)) continue;
        int end = x;
        while (end + 1 < image.Width() && image.At(end + 1, y) == kWhite) ++end;
        if (end - x + 1 >= 80) {
            Edges box;
            const int column = end - 3;
            box.top = y;
            while (box.top > 0 && !(image.At(column, box.top - 1) == kFace)) --box.top;
            box.bottom = y;
            while (box.bottom + 1 < image.Height() && !(image.At(column, box.bottom + 1) == kFace)) ++box.bottom;
            box.left = x;
            while (box.left > 0 && !(image.At(box.left - 1, y) == kFace)) --box.left;
            box.right = end;
            while (box.right + 1 < image.Width() && !(image.At(box.right + 1, y) == kFace)) ++box.right;
            boxes.push_back(box);
        }
        x = end;
    }
    return boxes;
}

TEST_F(SmallDialogsTest, ANoticeTickedNotToShowStaysAwayOnTheNextSearch)
{
    const auto file = Program().AddDocument("Search.txt", "alpha beta\ngamma\n");
    const XWindow main = StartAndWaitForMainWindow({file.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Search.txt") != std::string::npos; }));
    SettleAfterStart(main);

    // A search for a word the file does not hold: the notice comes with its
    // box clear; Space ticks the box (it has the focus), Enter is OK.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+f"));
    const XWindow find = WaitForWindowByTitle("^Find$");
    ASSERT_NE(find, 0u);
    ASSERT_TRUE(TypeText("zebra"));
    ASSERT_TRUE(Key("Return"));
    const XWindow notice = WaitForWindowByTitle("^Notice$");
    ASSERT_NE(notice, 0u) << "a failed search tells so";
    Program().SettledShot(notice, "not_found_notice");
    KeepShot("not_found_notice", "program_not_found_notice");
    EXPECT_FALSE(SettingsHold("NotifyNotFound=")) << "nothing stored before OK";
    ASSERT_TRUE(Key("space"));
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Notice$"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("[Alerts]") && SettingsHold("NotifyNotFound=0"); }))
        << ReadFileText(Program().SettingsFile());

    // The same search again: no notice. Had one come, Escape would close
    // it and leave the Find dialog up; without one Escape closes Find.
    // The focus comes back to Find; a loaded machine may leave it on the
    // main window a while, and the search is what is checked here.
    if (!WaitUntil([&] { return FocusedWindow() == find; })) {
        std::printf("note: the focus stayed on %lu after the notice\n", static_cast<unsigned long>(FocusedWindow()));
        ASSERT_TRUE(FocusWindow(find));
    }
    ASSERT_TRUE(Key("Return"));
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Find$")) << "Escape closed Find: no notice stood in between";
    EXPECT_TRUE(FindWindowsByTitle("^Notice$").empty());

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(SmallDialogsTest, AScriptsPromptHandsBackWhatTheUserTyped)
{
    Program().AddTool("EventHandlers/Startup/onPostStartup.script",
                      "!!script\n"
                      "function OnNotify() {\n"
                      "  var typed = Host.prompt('Name of the branch:', 'draft');\n"
                      "  Application.setConfiguration('Check', 'typed', String(typed));\n"
                      "  var kept = Host.prompt('Tag:', 'v1');\n"
                      "  Application.setConfiguration('Check', 'dismissed', String(kept));\n"
                      "}\n"
                      "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);

    // The prompt comes with the script's text and value, the value ready to
    // be typed over.
    const XWindow prompt = WaitForWindowByTitle("^Prompt$", Ms(15000));
    ASSERT_NE(prompt, 0u) << Program().Stderr();
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == prompt; })) << "focus on " << FocusedWindow();
    ASSERT_TRUE(Key("ctrl+a"));
    ASSERT_TRUE(TypeText("release-2"));
    Program().SettledShot(prompt, "prompt");
    KeepShot("prompt", "program_prompt");
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("typed=release-2"); })) << ReadFileText(Program().SettingsFile());

    // The second one is dismissed: the script gets nothing back.
    ASSERT_TRUE(WaitUntil([&] {
        const XWindow next = WaitForWindowByTitle("^Prompt$", Ms(500));
        return next != 0 && FocusedWindow() == next;
    }));
    ASSERT_TRUE(TypeText("ignored"));
    ASSERT_TRUE(Key("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return SettingsHold("dismissed=undefined"); }))
        << ReadFileText(Program().SettingsFile());

    SettleAfterStart(main);
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(SmallDialogsTest, RowsMovedAcrossInAScriptsListMoverComeBackToTheScript)
{
    const auto out = Program().WorkDir() / "tools chosen.txt";
    const auto script = Program().AddTool(
        "Scripts/mover.script",
        "!!script\n"
        "function DoCommand(id, p) {\n"
        "  var a = newList(), c = newList();\n"
        "  a.addTail('Compiler'); a.addTail('Linker'); a.addTail('Profiler'); a.addTail('Debugger');\n"
        "  c.addTail('Editor');\n"
        "  var ok = Dialog.showMoveListItemsDialog('Pick Tools', 'Move the tools the build uses',\n"
        "                                          'Available tools', 'In use', a, c);\n"
        "  function texts(l) { var s = []; for (var i = 0; i < l.count; ++i) s.push(l.item(i)); return s.join('+'); }\n"
        "  execute('/bin/sh', 'sh -c \"echo ' + [ok, texts(a), texts(c)].join(',') +\n"
        "          ' > \\'" + out.string() + "\\'\"');\n"
        "}\n"
        "!!/script\n");
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F9", 6, 0x78));

    const XWindow main = StartAndRunHotKeyScript();
    ASSERT_NE(main, 0u);
    const XWindow dialog = WaitForWindowByTitle("^Pick Tools$");
    ASSERT_NE(dialog, 0u) << "the script did not bring up the list mover";
    const auto shot = Program().SettledShot(dialog, "list_mover");
    ASSERT_TRUE(shot);
    KeepShot("list_mover", "program_list_mover");
    const auto boxes = ListBoxesAcrossTheMiddle(*shot);
    ASSERT_EQ(boxes.size(), 2u) << "two list boxes side by side";

    // The lists stand 180 dialog units apart and are 120 high from 18 down;
    // a row is as high as the font, 8 units. The buttons and OK are placed
    // from there.
    const Edges& left = boxes[0];
    const Edges& right = boxes[1];
    const double sx = (right.left - left.left) / 180.0;
    const double sy = (left.bottom + 1 - left.top) / 120.0;
    auto at = [&](double x, double y) {
        return std::pair{left.left + static_cast<int>((x - 7) * sx), left.top + static_cast<int>((y - 18) * sy)};
    };
    auto row = [&](const Edges& box, int index) {
        return std::pair{box.left + 20, box.top + 1 + static_cast<int>(8 * sy * (index + 0.5))};
    };
    auto click = [&](std::pair<int, int> point) { return Click(dialog, point.first, point.second); };
    const auto add = at(156, 37);
    const auto remove = at(156, 79);
    const auto ok = at(226, 166);

    // Rows, sorted: Compiler, Debugger, Linker, Profiler | Editor.
    // Debugger picked and added.
    ASSERT_TRUE(click(row(left, 1)));
    ASSERT_TRUE(click(add));
    // Profiler, now the third row, double-clicked across.
    const auto profiler = row(left, 2);
    ASSERT_TRUE(MovePointer(dialog, profiler.first, profiler.second));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "80", "1"}).Ok());
    // Editor, between Debugger and Profiler on the right, sent back.
    ASSERT_TRUE(click(row(right, 1)));
    ASSERT_TRUE(click(remove));
    const auto moved = Program().SettledShot(dialog, "list_mover_moved");
    ASSERT_TRUE(moved);
    KeepShot("list_mover_moved", "program_list_mover_moved");
    EXPECT_FALSE(*moved == *shot) << "the clicks changed nothing that shows";

    ASSERT_TRUE(click(ok));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Pick Tools$")) << "OK did not close the mover";
    EXPECT_TRUE(Program().WaitForFile(out, "true,Compiler+Editor+Linker,Debugger+Profiler")) << ReadFileText(out);

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(SmallDialogsTest, OptionsTickedInAScriptsOptionChooserComeBackToTheScript)
{
    const auto out = Program().WorkDir() / "steps chosen.txt";
    AddHotKeyScript("steps",
                    "  var o = newList(); o.addTail('Compile'); o.addTail('Link'); o.addTail('Deploy');"
                    " o.addTail('Test');\n"
                    "  var result = texts(chooseOptions('Build Steps', 'Steps to run', o));",
                    out);
    const XWindow main = StartAndRunHotKeyScript();
    ASSERT_NE(main, 0u);
    const XWindow dialog = WaitForWindowByTitle("^Build Steps$");
    ASSERT_NE(dialog, 0u) << "the script did not bring up the option chooser";
    const auto shot = Program().SettledShot(dialog, "option_chooser");
    ASSERT_TRUE(shot);
    KeepShot("option_chooser", "program_option_chooser");
    const auto boxes = ListBoxesAcrossTheMiddle(*shot);
    ASSERT_EQ(boxes.size(), 1u) << "one check list";

    // The check list is 266 by 126 dialog units from (7, 26); its rows are
    // 8 units high, each with its box at the left. The buttons stand in a
    // row below it.
    const Edges& list = boxes[0];
    const double sx = (list.right + 1 - list.left) / 266.0;
    const double sy = (list.bottom + 1 - list.top) / 126.0;
    auto at = [&](double x, double y) {
        return std::pair{list.left + static_cast<int>((x - 7) * sx), list.top + static_cast<int>((y - 26) * sy)};
    };
    auto box = [&](int row) {
        return std::pair{list.left + 3 + static_cast<int>(8 * sy - 4) / 2,
                         list.top + 1 + static_cast<int>(8 * sy * (row + 0.5))};
    };
    auto click = [&](std::pair<int, int> point) { return Click(dialog, point.first, point.second); };

    // Everything, then not Link; everything off again, then Compile and
    // Test: each step shows in what comes back.
    ASSERT_TRUE(click(at(32, 166)));
    ASSERT_TRUE(click(box(1)));
    const auto ticked = Program().SettledShot(dialog, "option_chooser_ticked");
    ASSERT_TRUE(ticked);
    KeepShot("option_chooser_ticked", "program_option_chooser_ticked");
    EXPECT_FALSE(*ticked == *shot) << "the clicks changed nothing that shows";
    ASSERT_TRUE(click(at(86, 166)));
    ASSERT_TRUE(click(box(0)));
    ASSERT_TRUE(click(box(3)));
    ASSERT_TRUE(click(at(194, 166)));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Build Steps$")) << "OK did not close the chooser";
    EXPECT_TRUE(Program().WaitForFile(out, "true+false+false+true")) << ReadFileText(out);

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(SmallDialogsTest, ValuesPickedInAScriptsListChoosersComeBackToTheScript)
{
    const auto out = Program().WorkDir() / "fruit chosen.txt";
    AddHotKeyScript("fruit",
                    "  var l = newList(); l.addTail('pear'); l.addTail('kiwi'); l.addTail('apple');"
                    " l.addTail('lime');\n"
                    "  var one = chooseItem('Pick Fruit', 'Fruit to eat', l, 'KI');\n"
                    "  var all = chooseFromList('Fruit to pack', l, null, true, false);\n"
                    "  var result = one + ',' + texts(all);",
                    out);
    const XWindow main = StartAndRunHotKeyScript();
    ASSERT_NE(main, 0u);

    // The single choice starts on the first row beginning with "ki", sorted:
    // apple, kiwi, lime, pear. Down and Enter take the next one.
    const XWindow pick = WaitForWindowByTitle("^Pick Fruit$");
    ASSERT_NE(pick, 0u) << "the script did not bring up the list chooser";
    ASSERT_TRUE(Program().SettledShot(pick, "list_chooser"));
    KeepShot("list_chooser", "program_list_chooser");
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == pick; })) << "focus on " << FocusedWindow();
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Pick Fruit$"));

    // The several-choice one, in the list's order: "Select All", then one
    // row left out with a Ctrl+click, then OK.
    const XWindow pack = WaitForWindowByTitle("^Choose List$");
    ASSERT_NE(pack, 0u);
    const auto shot = Program().SettledShot(pack, "list_chooser_multiple");
    ASSERT_TRUE(shot);
    KeepShot("list_chooser_multiple", "program_list_chooser_multiple");
    const auto boxes = ListBoxesAcrossTheMiddle(*shot);
    ASSERT_EQ(boxes.size(), 1u);
    const Edges& list = boxes[0];
    const double sx = (list.right + 1 - list.left) / 206.0;
    const double sy = (list.bottom + 1 - list.top) / 112.0;
    auto at = [&](double x, double y) {
        return std::pair{list.left + static_cast<int>((x - 7) * sx), list.top + static_cast<int>((y - 30) * sy)};
    };
    const auto selectAll = at(80, 156);
    ASSERT_TRUE(Click(pack, selectAll.first, selectAll.second));
    const std::pair kiwi{list.left + 20, list.top + 1 + static_cast<int>(8 * sy * 1.5)};
    ASSERT_TRUE(MovePointer(pack, kiwi.first, kiwi.second));
    ASSERT_TRUE(RunTool({"xdotool", "keydown", "ctrl", "click", "1", "keyup", "ctrl"}).Ok());
    const auto ok = at(134, 156);
    ASSERT_TRUE(Click(pack, ok.first, ok.second));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Choose List$")) << "OK did not close the chooser";
    EXPECT_TRUE(Program().WaitForFile(out, "lime,pear+apple+lime")) << ReadFileText(out);

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

TEST_F(SmallDialogsTest, RowsAddedAndRemovedInAScriptsListEditorComeBackToTheScript)
{
    const auto out = Program().WorkDir() / "fruit edited.txt";
    AddHotKeyScript("edit",
                    "  var l = newList(); l.addTail('pear'); l.addTail('apple'); l.addTail('fig');\n"
                    "  var result = texts(editList('Fruit List', 'Edit the fruit', l, 0,"
                    " function (text) { return 'plum'; }));",
                    out);
    const XWindow main = StartAndRunHotKeyScript();
    ASSERT_NE(main, 0u);
    const XWindow dialog = WaitForWindowByTitle("^Fruit List$");
    ASSERT_NE(dialog, 0u) << "the script did not bring up the list editor";
    const auto shot = Program().SettledShot(dialog, "list_editor");
    ASSERT_TRUE(shot);
    KeepShot("list_editor", "program_list_editor");
    const auto boxes = ListBoxesAcrossTheMiddle(*shot);
    ASSERT_EQ(boxes.size(), 1u);

    // The list is 180 by 149 dialog units from (7, 24); the buttons stand
    // in a column at its right, 17 units apart: OK, Cancel, "Add...",
    // "Remove", "Remove All".
    const Edges& list = boxes[0];
    const double sx = (list.right + 1 - list.left) / 180.0;
    const double sy = (list.bottom + 1 - list.top) / 149.0;
    auto at = [&](double x, double y) {
        return std::pair{list.left + static_cast<int>((x - 7) * sx), list.top + static_cast<int>((y - 24) * sy)};
    };
    auto click = [&](std::pair<int, int> point) { return Click(dialog, point.first, point.second); };
    // Rows, sorted: apple, fig, pear. "Add..." brings plum; apple goes.
    ASSERT_TRUE(click(at(218, 48)));
    ASSERT_TRUE(click({list.left + 20, list.top + 1 + static_cast<int>(8 * sy * 0.5)}));
    ASSERT_TRUE(click(at(218, 65)));
    const auto edited = Program().SettledShot(dialog, "list_editor_edited");
    ASSERT_TRUE(edited);
    KeepShot("list_editor_edited", "program_list_editor_edited");
    EXPECT_FALSE(*edited == *shot) << "the clicks changed nothing that shows";
    ASSERT_TRUE(click(at(218, 14)));
    EXPECT_TRUE(WaitForNoWindowByTitle("^Fruit List$")) << "OK did not close the editor";
    EXPECT_TRUE(Program().WaitForFile(out, "fig+pear+plum")) << ReadFileText(out);

    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
