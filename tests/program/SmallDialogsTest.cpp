// The small dialogs as a user meets them in the running program: the
// "not found" notice of a search hidden for good by its check box (the
// choice kept in the settings file and honoured by the next search), a
// script's one-line prompt answered with typed text or dismissed, and a
// script's two-list mover whose rows are moved across with the pointer.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace progtest;

namespace {

class SmallDialogsTest : public ProgramTest {};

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
    EXPECT_TRUE(WaitUntil([&] { return FocusedWindow() == find; })) << "focus on " << FocusedWindow();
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

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F9"));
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

} // namespace
