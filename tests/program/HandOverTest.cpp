// A second start of the program with a file name, from the same install and
// user, hands the file to the running program and ends: the running one
// opens the file, the second shows no window of its own. Files dragged from
// another program onto the main window open as well.
#include "tests/program/ProgramHarness.h"
#include "tests/program/XdndSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

using namespace progtest;

namespace {

class HandOverTest : public ProgramTest {
protected:
    // Starts the program once more as the same user of the same install
    // (the environment of the first start) and waits for its end.
    CommandResult StartSecond(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"env", "-C", Program().WorkDir().string()};
        for (const std::string& variable : Program().SameUserEnvironment()) argv.push_back(variable);
        argv.push_back(Program().Executable().string());
        argv.insert(argv.end(), args.begin(), args.end());
        return RunTool(argv, kStartLimit);
    }
};

TEST_F(HandOverTest, ASecondStartWithAFileHandsItToTheRunningProgramAndEnds)
{
    const auto first = Program().AddDocument("First.txt", "the first file\n");
    const auto handed = Program().AddDocument("sub folder/Handed Over.txt", "handed over by a second start\n");
    const XWindow main = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("First.txt") != std::string::npos; }))
        << WindowTitle(main);
    SettleAfterStart(main);

    const CommandResult second = StartSecond({handed.string()});
    ASSERT_FALSE(second.timedOut) << "the second start did not end";
    EXPECT_EQ(second.exitCode, 0) << second.err;

    // The running program opened the file and shows it.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Handed Over.txt") != std::string::npos; }))
        << WindowTitle(main) << "\n" << ReadFileText(Program().LogFile());
    EXPECT_TRUE(Program().Running());
    // The second start left no main window of its own.
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});
    const auto shot = Program().SettledShot(main, "handed-over");
    ASSERT_TRUE(shot);
    KeepShot("handed-over", "HandOverTest-handed-over");

    ExitThroughFileMenu();
}

TEST_F(HandOverTest, FilesDroppedOnTheMainWindowOpen)
{
    XdndSource source;
    if (!source.Ready()) GTEST_SKIP() << "libX11 cannot be loaded to act as the drag source";
    const auto one = Program().AddDocument("Dropped One.txt", "dropped first\n");
    const auto two = Program().AddDocument("Dropped Two.txt", "dropped second\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    const auto info = GetWindowInfo(main);
    ASSERT_TRUE(info);

    // Into the middle of the documents' area.
    const std::string fault = source.Drop(main, info->x + info->width / 2, info->y + info->height / 2, {one, two});
    ASSERT_EQ(fault, "");
    // Both open; the last one dropped is the active one.
    ASSERT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Dropped Two.txt") != std::string::npos; }))
        << WindowTitle(main) << "\n" << ReadFileText(Program().LogFile());
    const auto shot = Program().SettledShot(main, "dropped");
    ASSERT_TRUE(shot);
    KeepShot("dropped", "HandOverTest-dropped");
    // The window tabs name both files: switching to the first shows it.
    ASSERT_TRUE(Key("ctrl+F6"));
    EXPECT_TRUE(WaitUntil([&] { return WindowTitle(main).find("Dropped One.txt") != std::string::npos; }))
        << WindowTitle(main);

    ExitThroughFileMenu();
}

// -exec handed to a running instance runs the script's function there with
// the parameter; a script that does not exist is refused by the second start
// itself, which says so and fails, and the running program is unharmed.
TEST_F(HandOverTest, AnExecRequestRunsInTheRunningInstanceAndAMissingScriptFailsTheSecondStart)
{
    Program().AddTool("tool.script", "!!script\n"
                                     "function Run(name) { Host.newEditor('" + Program().WorkDir().string() +
                                         "/' + name + '.txt', false); }\n"
                                     "!!/script\n");
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    const CommandResult ran = StartSecond({"-exec", "-method=Run", "-param=handed", "tool.script"});
    ASSERT_FALSE(ran.timedOut);
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_TRUE(Program().WaitForFile(Program().WorkDir() / "handed.txt")) << ReadFileText(Program().LogFile());

    const CommandResult missing = StartSecond({"-exec", "-method=Run", "missing.script"});
    ASSERT_FALSE(missing.timedOut);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("\"missing.script\" was not found"), std::string::npos) << missing.err;
    EXPECT_TRUE(Program().Running());
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});

    ExitThroughFileMenu();
}

// The desktop entry passes one file a start ("%f"): a file manager opening
// three files with the program starts it three times at once, and the three
// files end up open in one instance.
TEST_F(HandOverTest, ThreeStartsOfTheDesktopEntryLeaveThreeDocumentsInOneInstance)
{
    const std::filesystem::path entry = std::filesystem::path(VESK_SOURCE_DIR) / "packaging/veskpro.desktop";
    const CommandResult valid = RunTool({"desktop-file-validate", entry.string()});
    ASSERT_EQ(valid.exitCode, 0) << valid.out << valid.err;
    const std::string text = ReadFileText(entry);
    const size_t exec = text.find("\nExec=");
    ASSERT_NE(exec, std::string::npos);
    const std::string line = text.substr(exec + 6, text.find('\n', exec + 1) - exec - 6);
    ASSERT_EQ(line, "veskpro %f") << "one file a start";

    const std::vector<std::string> names{"Uno.txt", "Dos.txt", "Tres.txt"};
    std::vector<std::string> files;
    for (const std::string& name : names) files.push_back(Program().AddDocument(name, name + "\n").string());
    // As the file manager does: the program with "%f" replaced, once per
    // file; the last two at the same moment, while the first runs (which
    // of two first starts stays is the instance race's own check).
    const XWindow main = StartAndWaitForMainWindow({files[0]});
    ASSERT_NE(main, 0u);
    auto second = std::async(std::launch::async, [&] { return StartSecond({files[1]}); });
    auto third = std::async(std::launch::async, [&] { return StartSecond({files[2]}); });
    const CommandResult two = second.get(), three = third.get();
    EXPECT_EQ(two.exitCode, 0) << two.err;
    EXPECT_EQ(three.exitCode, 0) << three.err;
    EXPECT_EQ(FindWindowsByTitle("Vesk Pro"), std::vector<XWindow>{main});

    // All three are open: closing the one in front shows another until none
    // is left.
    std::vector<std::string> left = names;
    while (!left.empty()) {
        std::string shown;
        ASSERT_TRUE(WaitUntil([&] {
            for (const std::string& name : left)
                if (TitleNames(main, name)) shown = name;
            return !shown.empty();
        })) << WindowTitle(main) << " with " << left.size() << " left";
        left.erase(std::find(left.begin(), left.end(), shown));
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+w"));
        ASSERT_TRUE(WaitUntil([&] { return !TitleNames(main, shown); })) << WindowTitle(main);
    }
    ExitThroughFileMenu();
}

// Files handed over while the running program shows a modal dialog wait
// until it closes, then all open; none is dropped.
TEST_F(HandOverTest, FilesHandedOverWhileADialogIsOpenAllOpenWhenItCloses)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+h"));
    ASSERT_TRUE(Key("a"));
    const XWindow about = WaitForWindowByTitle("^About");
    ASSERT_NE(about, 0u) << "no About box";
    Program().SettledShot(about, "about");

    const std::vector<std::string> names{"One.txt", "Two.txt", "Three.txt"};
    for (const std::string& name : names) {
        const auto file = Program().AddDocument(name, name + "\n");
        const CommandResult second = StartSecond({file.string()});
        ASSERT_FALSE(second.timedOut);
        EXPECT_EQ(second.exitCode, 0) << second.err;
    }
    EXPECT_FALSE(TitleNames(main, "One.txt")) << "opened behind the dialog";

    ASSERT_TRUE(FocusWindow(about));
    ASSERT_TRUE(Key("Escape"));
    ASSERT_TRUE(WaitForNoWindowByTitle("^About"));
    // All three open, the last handed over in front; closing each in turn
    // shows another of them until none is left.
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, names.back()); })) << WindowTitle(main);
    std::vector<std::string> left = names;
    while (!left.empty()) {
        std::string shown;
        ASSERT_TRUE(WaitUntil([&] {
            for (const std::string& name : left)
                if (TitleNames(main, name)) shown = name;
            return !shown.empty();
        })) << WindowTitle(main);
        Program().SettledShot(main, "open-" + shown);
        left.erase(std::find(left.begin(), left.end(), shown));
        ASSERT_TRUE(FocusWindow(main));
        ASSERT_TRUE(Key("ctrl+w"));
        ASSERT_TRUE(WaitUntil([&] { return !TitleNames(main, shown); })) << WindowTitle(main);
    }

    ExitThroughFileMenu();
}

// Command lines a user or a script may get wrong: many files, a file name
// with a line break, a caret position out of range. Each second start ends
// with a clear word and the running program carries on.
TEST_F(HandOverTest, BadCommandLinesOfASecondStartLeaveTheRunningProgramUnharmed)
{
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    std::vector<std::string> many;
    for (int i = 0; i < 500; ++i) many.push_back(Program().AddDocument("many/F" + std::to_string(i) + ".txt", "x\n").string());
    const CommandResult crowd = StartSecond(many);
    ASSERT_FALSE(crowd.timedOut);
    EXPECT_EQ(crowd.exitCode, 0) << crowd.err;
    EXPECT_NE(crowd.err.find("499 names after it are ignored"), std::string::npos) << crowd.err;
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "F0.txt"); })) << WindowTitle(main);

    const auto odd = Program().AddDocument("line\nbreak.txt", "odd name\n");
    const CommandResult broken = StartSecond({odd.string()});
    ASSERT_FALSE(broken.timedOut);
    EXPECT_EQ(broken.exitCode, 0) << broken.err;
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "break.txt"); })) << WindowTitle(main);

    const auto far = Program().AddDocument("Far.txt", "one line\n");
    const CommandResult outside = StartSecond({"-row=-5", "-col=999999", far.string()});
    ASSERT_FALSE(outside.timedOut);
    EXPECT_EQ(outside.exitCode, 0) << outside.err;
    EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, "Far.txt"); })) << WindowTitle(main);

    EXPECT_TRUE(Program().Running());
    ExitThroughFileMenu();
}

// -row and -col of a second start place the caret as they do at a first
// start: the line counted from 1, the column from 0.
TEST_F(HandOverTest, RowAndColumnOfASecondStartPlaceTheCaretAsAtAFirstStart)
{
    const auto first = Program().AddDocument("First.txt", "first\n");
    const auto placed = Program().AddDocument("Placed.txt", "abcdef\nghijkl\nmnopqr\n");
    const XWindow main = StartAndWaitForMainWindow({first.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);

    const CommandResult second = StartSecond({"-row=2", "-col=3", placed.string()});
    ASSERT_FALSE(second.timedOut);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Placed.txt"); })) << WindowTitle(main);
    Program().SettledShot(main, "placed");
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(TypeText("X"));
    ASSERT_TRUE(Key("ctrl+s"));
    EXPECT_TRUE(Program().WaitForFile(placed, "ghiXjkl")) << ReadFileText(placed);

    ExitThroughFileMenu();
}

} // namespace
