// The script objects Output and ProgressBar in the running program, driven
// by hot-key scripts: a note written through Host.getNotes holds a line that
// a double click opens at its place, and the note is back after File/Exit
// and a new start; a progress dialog's Cancel, clicked with the pointer,
// ends the loop of the script that showed it.
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// The text of a log file an Output object wrote: UTF-16 after its
// byte-order mark, read here as the ASCII it holds.
std::string LogText(const std::filesystem::path& path)
{
    const std::string bytes = ReadFileText(path);
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) text.push_back(bytes[i]);
    return text;
}

// Hotkeys.bin binding the keys to a script run on a thread of its own.
std::string AsyncHotkey(const std::string& script, const std::string& keys, int modifiers, int key)
{
    std::string bytes = HotkeysFileBytes(script, keys, modifiers, key);
    // The record ends with the run-on-its-own-thread flag; the end marker
    // behind it is as long as an empty record.
    const size_t trailer = (HotkeysFileBytes("", "", 0, 0).size() - 4) / 2;
    bytes[bytes.size() - trailer - 4] = 1;
    return bytes;
}

std::string Js(const std::string& text) { return "!!script\n" + text + "\n!!/script\n"; }

class OutputObjectsTest : public ProgramTest {};

TEST_F(OutputObjectsTest, ANoteLineOpensItsPlaceOnADoubleClickAndTheNoteIsBackAfterARestart)
{
    const auto place = Program().AddDocument("Place.txt", "aaaa\nbbbb\ncccc\ndddd\n");
    const auto probe = Program().WorkDir() / "probe.log";
    // First press: two lines and a place (zero-based line 2) in the note tab
    // "Jot", which comes forward, a line in a new output tab "Made" and one in
    // "Build", whose file an earlier run left (Auto Save). After the restart
    // the note is no longer empty: the press tells how many lines each holds.
    WriteFileText(Program().DataDir() / "Output" / "Build.output", "from the last run\r\n");
    const auto script = Program().AddTool(
        "Scripts/note.script",
        Js("function DoCommand(id, p) {\n"
           "  var n = Host.getNotes('Jot');\n"
           "  if (n.count > 1) {\n"
           "    var o = Host.getOutput('Probe');\n"
           "    o.openLog('" + probe.string() + "');\n"
           "    o.writeLog('lines ' + n.count + ', made ' + Host.getOutput('Made').count + ', build ' +\n"
           "               Host.getOutput('Build').count);\n"
           "    o.closeLog();\n"
           "    return;\n"
           "  }\n"
           "  Host.getOutput('Made').writeLine('made by\\rthe script');\n"
           "  Host.getOutput('Build').writeLine('kept in Build');\n"
           "  n.writeLine('first line\\rsecond line');\n"
           "  n.writeMessage('" + place.string() + "', 2, 'the place');\n"
           "  n.setActive(true);\n"
           "}"));
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));

    // The note's text rows, found in pictures of the panel: runs of rows with
    // dark pixels right of the line-number column, above the tab buttons.
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);
    std::vector<int> rows;
    ASSERT_TRUE(WaitUntil([&] {
        const auto shot = Program().Shot(main, "note");
        if (!shot) return false;
        rows.clear();
        int runStart = -1;
        for (int y = info->height - 215; y < info->height - 60; ++y) {
            const bool ink = shot->DarkPixels(Rect{50, y, info->width / 2 - 40, 1}) > 0;
            if (ink && runStart < 0) runStart = y;
            if (!ink && runStart >= 0) {
                if (y - runStart >= 5) rows.push_back((runStart + y) / 2);
                runStart = -1;
            }
        }
        return rows.size() >= 3;
    })) << "the note's three lines did not show";
    KeepShot("note", "output_objects_note");

    // A real double click on the place's line opens Place.txt with its line
    // 3 selected: a typed letter replaces it, Ctrl+S saves.
    ASSERT_TRUE(MovePointer(main, 60, rows[2]));
    ASSERT_TRUE(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}).Ok());
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Place.txt") != std::string::npos; }))
        << WindowTitle(main);
    ASSERT_TRUE(Key("Q ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(place, "bbbb\nQ")) << ReadFileText(place);
    EXPECT_EQ(ReadFileText(place).find("cccc"), std::string::npos) << ReadFileText(place);

    ExitThroughFileMenu();
    // The note tab's file holds its text.
    const std::string stored = ReadFileText(Program().DataDir() / "Notes" / "Jot.output");
    EXPECT_NE(stored.find("second line"), std::string::npos) << stored;
    EXPECT_NE(stored.find("the place"), std::string::npos) << stored;

    // A new start: the note tab comes back with its three lines, "Build"
    // with both of its own, and "Made", which has no file, is new (its one
    // empty line).
    main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    EXPECT_TRUE(WaitUntil([&] { return LogText(probe).find("lines") != std::string::npos; }));
    EXPECT_EQ(LogText(probe), "lines 3, made 1, build 2");
    ExitThroughFileMenu();
}

// An Output object named by a file's path writes into that file's editor,
// which comes forward; the user's Ctrl+S stores what it wrote.
TEST_F(OutputObjectsTest, AnOutputObjectOfAFilesPathWritesIntoItsEditor)
{
    const auto report = Program().AddDocument("Report.txt", "head\n");
    const auto script = Program().AddTool(
        "Scripts/report.script",
        Js("function DoCommand(id, p) {\n"
           "  var o = Host.getOutput('" + report.string() + "');\n"
           "  o.writeLine('written by the script');\n"
           "  o.writeMessage('" + report.string() + "', 0, 'a place');\n"
           "}"));
    WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F5", 6, 0x74));

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F5"));
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Report.txt") != std::string::npos; }))
        << WindowTitle(main);
    ASSERT_TRUE(Program().SettledShot(main, "report"));
    KeepShot("report", "output_objects_file_editor");
    ASSERT_TRUE(Key("ctrl+s"));
    ASSERT_TRUE(Program().WaitForFile(report, "a place")) << ReadFileText(report);
    const std::string text = ReadFileText(report);
    const size_t written = text.find("head");
    EXPECT_EQ(written, 0u) << text;
    const size_t line = text.find("written by the script");
    ASSERT_NE(line, std::string::npos) << text;
    EXPECT_NE(text.find("Report.txt\" Line 1: a place", line), std::string::npos) << text;
    ExitThroughFileMenu();
}

TEST_F(OutputObjectsTest, CancelInAScriptsProgressDialogEndsTheScriptsLoop)
{
    const auto logs = Program().WorkDir();
    std::filesystem::create_directories(logs);
    // Each run logs every round to a file of its own (run0.log, run1.log...)
    // and would write "done" after a very long loop.
    const auto script = Program().AddTool(
        "Scripts/count.script",
        Js("function DoCommand(id, p) {\n"
           "  var run = Host.getGlobal('runs'); if (!run) run = 0; Host.setGlobal('runs', run + 1);\n"
           "  var log = Host.getOutput('Count Log');\n"
           "  log.openLog('" + logs.string() + "/run' + run + '.log');\n"
           "  var b = Host.newProgressBar('Counting', 'counting up', 0, 100, 1);\n"
           "  b.show();\n"
           "  for (var i = 1; i <= 100000000; ++i) { b.step(); log.writeLog(i + '\\r\\n'); }\n"
           "  log.writeLog('done');\n"
           "  log.closeLog();\n"
           "}"));
    WriteFileText(Program().DataDir() / "Hotkeys.bin", AsyncHotkey(script.string(), "Ctrl + Shift + F6", 6, 0x75));

    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const XWindow dialog = WaitForWindowByTitle("^Counting$");
    ASSERT_NE(dialog, 0u) << "no progress dialog";
    const auto first = logs / "run0.log";
    ASSERT_TRUE(WaitUntil([&] { return LogText(first).size() > 20; })) << "the loop does not log";

    // The Cancel button: the dark rows (its frame and label) in the middle
    // column of the dialog's lower part, below the progress bar, which
    // reaches the left edge where the button does not.
    // A dialog just mapped may not have painted yet: look until it has.
    auto clickCancel = [&](XWindow box, const std::string& name) {
        int w = 0, top = -1, bottom = -1;
        WaitUntil([&] {
            const auto shot = Program().Shot(box, name);
            if (!shot) return false;
            w = shot->Width();
            top = bottom = -1;
            for (int y = shot->Height() / 2; y < shot->Height() - 2; ++y) {
                const bool middle = shot->DarkPixels(Rect{w * 2 / 5, y, w / 5, 1}) > 0;
                const bool left = shot->DarkPixels(Rect{w / 20, y, w / 10, 1}) > 0;
                if (middle && !left) {
                    if (top < 0) top = y;
                    bottom = y;
                }
            }
            return top >= 0;
        });
        if (top < 0) {
            std::printf("no Cancel button in %s\n", name.c_str());
            return false;
        }
        const bool clicked = Click(box, w / 2, (top + bottom) / 2);
        if (!clicked) std::printf("the click on %s failed\n", name.c_str());
        return clicked;
    };
    ASSERT_TRUE(clickCancel(dialog, "progress"));
    KeepShot("progress", "output_objects_progress");

    // The run ended: the same hot key starts the script again (a file that
    // still runs is not started twice), with a dialog of its own.
    XWindow again = 0;
    ASSERT_TRUE(WaitUntil([&] {
        FocusWindow(main);
        Key("ctrl+shift+F6");
        again = WaitForWindowByTitle("^Counting$", Ms(1000));
        return again != 0;
    })) << "the cancelled script still runs";
    const std::string stopped = LogText(first);
    EXPECT_EQ(stopped.find("done"), std::string::npos);
    ASSERT_TRUE(WaitUntil([&] { return LogText(logs / "run1.log").size() > 20; }));
    // The pointer leaves the button's place first: a move to where it
    // already is never reports itself done.
    ASSERT_TRUE(MovePointer(main, 10, 10));
    ASSERT_TRUE(clickCancel(again, "progress_again"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^Counting$"));
    // The first loop wrote nothing more while the second one ran.
    EXPECT_EQ(LogText(first), stopped);
    ExitThroughFileMenu();
}

} // namespace
