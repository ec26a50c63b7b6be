// Debugging a Java program with the VM debugger's script object in the
// running program: a script sets a breakpoint and launches the JDK's JVM
// under the debugger; the "MSJ Debugger" panel opens, the program stops
// with the execution arrow on the line, and the panel's lists, variables
// tree, value box and buttons are driven with real clicks. The panel's
// texts are read by copying them from its edit boxes; the arrow from the
// editor's margin.
#include "tests/program/EditorMargin.h"
#include "tests/program/MSJDebugPanelLayout.h"
#include "tests/program/ProgramHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>

using namespace progtest;

namespace {

const std::string kJavaHome = "/usr/lib/jvm/java-17-openjdk-amd64";

class MSJDebugPanelTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!std::filesystem::exists(kJavaHome + "/bin/java")) GTEST_SKIP() << "openjdk-17-jdk-headless is not installed";
        Program().SetEnvironment("JAVA_HOME", kJavaHome);
    }

    // Main.java in the work folder, compiled with debugging information.
    std::filesystem::path AddMain(const std::string& text)
    {
        const auto file = Program().AddDocument("Main.java", text);
        const std::string work = Program().WorkDir().string();
        const std::string command = kJavaHome + "/bin/javac -g -d '" + work + "' '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file;
    }

    // Starts with Main.java in front and Ctrl+Shift+F6 bound to a script
    // that sets breakpoints on the lines (from 0) and launches the debugger.
    // `launch` replaces the launch of the JVM with the program (the script
    // has the tool in `d` and the JVM's command line in `command`).
    XWindow StartDebugging(const std::filesystem::path& file, const std::string& breakpointLines,
                           const std::string& className = "Main", std::string sources = {},
                           std::string launch = {})
    {
        const std::string work = Program().WorkDir().string();
        if (sources.empty()) sources = work;
        if (launch.empty()) launch = "d.launchDebugger(command, '" + className + "', '" + sources + "');\n";
        const auto script = Program().AddTool(
            "Check/debug.script",
            "!!script\n"
            "function DoCommand() {\n"
            "  var e = Host.getActiveEditor();\n"
            "  var lines = [" + breakpointLines + "];\n"
            "  for (var i = 0; i < lines.length; i++) e.setBreakpoint(lines[i]);\n"
            "  var d = Host.newTool('MSJDebug');\n"
            "  d.addSourceDirectory('" + sources + "');\n"
            "  var command = '" + kJavaHome + "/bin/java -cp " + work + " Main';\n" + launch +
            "}\n"
            "!!/script\n");
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
        const XWindow main = StartAndWaitForMainWindow({file.string()});
        if (!main) return 0;
        EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, file.filename().string()); })) << WindowTitle(main);
        SettleAfterStart(main);
        EXPECT_TRUE(FocusWindow(main));
        EXPECT_TRUE(Key("ctrl+shift+F6"));
        return main;
    }

    // The panel once it is there, and where its controls are.
    // This program's panel, or 0: a window of the same title that another
    // program shows (an earlier run's, left on the display) is not it.
    XWindow ShownPanel()
    {
        const CommandResult found = RunTool({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(Program().Pid()),
                                             "--name", "^MSJ Debugger$"});
        return found.Ok() ? static_cast<XWindow>(std::strtoull(found.out.c_str(), nullptr, 10)) : 0;
    }
    XWindow WaitForPanel()
    {
        XWindow panel = 0;
        if (!WaitUntil([&] { return (panel = ShownPanel()) != 0; }, Ms(30000))) return 0;
        // Nothing can be read or pressed without the controls' places.
        const bool placed = WaitUntil([&] {
            const auto shot = Program().Shot(panel, "panel");
            if (shot) layout_ = MSJDebugPanelLayout::In(*shot);
            return layout_.Found();
        });
        EXPECT_TRUE(placed) << "the panel's tree and value box were not found in panel.png";
        return placed ? panel : 0;
    }

    std::string Read(XWindow panel, double x, double y)
    {
        const auto [px, py] = layout_.At(x, y);
        FocusWindow(panel);
        // The click waits for the pointer to move there: a read again at
        // the same place starts from elsewhere.
        RunTool({"xdotool", "mousemove", "--window", std::to_string(panel), "1", "1"});
        return CopyTextOfEditAt(panel, px, py);
    }
    // Copies the box's text until it reads `expected`; the last text read.
    std::string ReadUntil(XWindow panel, double x, double y, const std::string& expected, Ms limit = Ms(20000))
    {
        std::string text;
        WaitUntil([&] { return (text = Read(panel, x, y)) == expected; }, limit);
        return text;
    }
    std::string Status(XWindow panel, const std::string& expected) { return ReadUntil(panel, 60, 189, expected); }
    std::string Value(XWindow panel, const std::string& expected) { return ReadUntil(panel, 200, 70, expected); }
    bool Press(XWindow panel, double x, double y)
    {
        const auto [px, py] = layout_.At(x, y);
        if (Click(panel, px, py)) return true;
        // A move whose wait for the pointer timed out although the pointer
        // got there still clicks the right place.
        const auto info = GetWindowInfo(panel);
        const std::string there = info ? "x:" + std::to_string(info->x + px) + " y:" + std::to_string(info->y + py) + " "
                                       : std::string("?");
        return RunTool({"xdotool", "getmouselocation"}).out.rfind(there, 0) == 0 &&
               RunTool({"xdotool", "click", "1"}).Ok();
    }
    bool Step(XWindow panel) { return Press(panel, 156, 173); }
    bool StepIn(XWindow panel) { return Press(panel, 202, 157); }
    bool StepOut(XWindow panel) { return Press(panel, 156, 157); }
    bool Go(XWindow panel) { return Press(panel, 202, 173); }
    bool Kill(XWindow panel) { return Press(panel, 248, 173); }
    // Selects the tree's row whose value box reads `value`; its row, or -1.
    int SelectRowShowing(XWindow panel, const std::string& value, int rows)
    {
        for (int row = 0; row < rows; ++row) {
            const auto [x, y] = layout_.Row(row);
            if (!Click(panel, x, y)) return -1;
            // A row that shows something else shows it at once.
            if (ReadUntil(panel, 200, 70, value, Ms(2500)) == value) return row;
        }
        return -1;
    }

    // Opens a drop-down list by its button (at x, y 11) and takes its entry
    // `index` (from 1) with the keyboard; the text its field then shows
    // (waited for until it is `expected`).
    std::string ChooseFromList(XWindow panel, double buttonX, int index, double fieldX, const std::string& expected)
    {
        FocusWindow(panel);
        if (!Press(panel, buttonX, 11)) return {};
        for (int i = 0; i < index; ++i) Key("Down");
        Key("Return");
        return ReadUntil(panel, fieldX, 11, expected, Ms(10000));
    }

    Margin WaitForMargin(XWindow main, const std::string& name, const std::function<bool(const Margin&)>& done)
    {
        Margin margin;
        WaitUntil(
            [&] {
                const auto shot = Program().Shot(main, name);
                if (!shot) return false;
                margin = ReadMargin(*shot);
                return done(margin);
            },
            Ms(30000));
        return margin;
    }

    // Compiles the program and debugs it until the panel is there: the main
    // window and the panel (0 for one that did not come).
    std::pair<XWindow, XWindow> DebugUntilPanel(const std::string& source, const std::string& breakpointLines,
                                                const std::string& className = "Main", const std::string& sources = {})
    {
        const XWindow main = StartDebugging(AddMain(source), breakpointLines, className, sources);
        if (!main) return {0, 0};
        const XWindow panel = WaitForPanel();
        EXPECT_NE(panel, 0u) << Program().Diagnosis();
        return {main, panel};
    }
    // The run is over: the panel, the arrow and the JVM are gone; then the
    // program exits cleanly.
    void ExpectRunOverAndExit(XWindow main)
    {
        EXPECT_TRUE(WaitUntil([&] { return ShownPanel() == 0; }, Ms(30000))) << "the panel stayed";
        ended_ = WaitForMargin(main, "ended", [](const Margin& m) { return m.arrow < 0; });
        EXPECT_LT(ended_.arrow, 0) << "the arrow stayed";
        EXPECT_TRUE(WaitUntil([&] { return !DebuggeeRuns(); })) << "the JVM still runs";
        ASSERT_TRUE(FocusWindow(main));
        ExitThroughFileMenu();
        EXPECT_EQ(Program().SanitizerReport(), "");
    }

    // Whether a JVM started with the debugging option for this test's work
    // folder still runs: the debugger's own (which connects to the program),
    // or with `option` any other.
    bool DebuggeeRuns(const std::string& option = "-agentlib:jdwp=transport=dt_socket,server=n")
    {
        const std::string work = Program().WorkDir().string();
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            std::string line = ReadFileText(entry.path() / "cmdline");
            for (char& c : line)
                if (c == '\0') c = ' ';
            if (line.find(option) != std::string::npos && line.find(work) != std::string::npos) return true;
        }
        return false;
    }

    // Whether the program holds a listening TCP socket.
    bool ProgramListens()
    {
        const std::filesystem::path fds = "/proc/" + std::to_string(Program().Pid()) + "/fd";
        std::set<std::string> sockets;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(fds, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string target = std::filesystem::read_symlink(it->path(), ec).string();
            if (target.rfind("socket:[", 0) == 0) sockets.insert(target.substr(8, target.size() - 9));
        }
        for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
            std::istringstream lines(ReadFileText(table));
            std::string line;
            std::getline(lines, line);
            while (std::getline(lines, line)) {
                std::istringstream fields(line);
                std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
                fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
                if (state == "0A" && sockets.count(inode)) return true;
            }
        }
        return false;
    }

    MSJDebugPanelLayout layout_;
    Margin ended_; // the margin once a run is over
};

const char* const kProgram = "public class Main {\n"                              // 0
                             "    static int twice(int v) {\n"                    // 1
                             "        int r = v * 2;\n"                           // 2
                             "        return r;\n"                                // 3
                             "    }\n"                                            // 4
                             "    public static void main(String[] args) {\n"     // 5
                             "        char letter = 'A';\n"                       // 6
                             "        int[] a = {10, 20, 30, 40, 50};\n"          // 7
                             "        int count = twice(3);\n"                    // 8
                             "        for (int i = 0; i < 3; i++) {\n"            // 9
                             "            count++;\n"                             // 10
                             "        }\n"                                        // 11
                             "        System.out.println(\"count=\" + count);\n"  // 12
                             "    }\n"                                            // 13
                             "}\n";                                               // 14

// The breakpoint stops the program with the arrow on its line; the panel
// shows the thread, the stack and the locals, a char in its three formats
// and an int array element by element; Step In, Step Out and Step move the
// arrow, and Go runs the program to its end: the panel and the arrow go.
TEST_F(MSJDebugPanelTest, ABreakpointStopsAndThePanelShowsAndStepsTheProgram)
{
    const auto [main, panel] = DebugUntilPanel(kProgram, "8");
    ASSERT_NE(panel, 0u);
    ASSERT_TRUE(layout_.Found());
    EXPECT_EQ(Status(panel, "Breakpoint event"), "Breakpoint event");
    // The arrow covers the breakpoint's image: that is compared once the run is over.
    const Margin hit = WaitForMargin(main, "hit", [](const Margin& m) { return m.arrow >= 0; });
    ASSERT_GE(hit.arrow, 0) << "no execution arrow";
    KeepShot("hit", "program_msjdebug_breakpoint");

    EXPECT_EQ(ReadUntil(panel, 100, 27, "Main.main"), "Main.main");
    EXPECT_EQ(ReadUntil(panel, 60, 11, "main"), "main");

    // The char: Dec first, then Hex and Chr.
    ASSERT_GE(SelectRowShowing(panel, "65", 3), 0) << "no row shows the char";
    ASSERT_TRUE(Press(panel, 243, 45));
    EXPECT_EQ(Value(panel, "0x0041"), "0x0041");
    ASSERT_TRUE(Press(panel, 185, 45));
    EXPECT_EQ(Value(panel, "\"A\""), "\"A\"");
    Program().Shot(panel, "values");
    KeepShot("values", "program_msjdebug_panel");

    // The array: its first element, then two up, then the rest with "Mul";
    // past the last element the index stays.
    ASSERT_GE(SelectRowShowing(panel, "10", 3), 0) << "no row shows the array";
    ASSERT_TRUE(Press(panel, 229, 121));
    ASSERT_EQ(Value(panel, "20"), "20");
    ASSERT_TRUE(Press(panel, 229, 121));
    EXPECT_EQ(Value(panel, "30"), "30");
    EXPECT_EQ(ReadUntil(panel, 205, 126, "2"), "2");
    ASSERT_TRUE(Press(panel, 245, 126));
    EXPECT_EQ(Value(panel, "30, 40, 50"), "30, 40, 50");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Press(panel, 229, 121));
    EXPECT_EQ(ReadUntil(panel, 205, 126, "4"), "4");
    EXPECT_EQ(Value(panel, "50"), "50");

    // Into twice and back out, then one line on.
    ASSERT_TRUE(StepIn(panel));
    EXPECT_EQ(ReadUntil(panel, 100, 27, "Main.twice"), "Main.twice");
    EXPECT_EQ(Status(panel, "Step event"), "Step event");
    ASSERT_TRUE(StepOut(panel));
    EXPECT_EQ(ReadUntil(panel, 100, 27, "Main.main"), "Main.main");
    const Margin back = WaitForMargin(main, "back", [&](const Margin& m) { return std::abs(m.arrow - hit.arrow) <= 2; });
    EXPECT_LE(std::abs(back.arrow - hit.arrow), 2) << back.arrow << " after " << hit.arrow;
    ASSERT_TRUE(Step(panel));
    const Margin stepped =
        WaitForMargin(main, "stepped", [&](const Margin& m) { return m.arrow > hit.arrow + hit.lineHeight / 2; });
    EXPECT_LE(std::abs(stepped.arrow - (hit.arrow + hit.lineHeight)), 3) << stepped.arrow << " after " << hit.arrow;

    // Go: the program runs to its end.
    ASSERT_TRUE(Go(panel));
    ExpectRunOverAndExit(main);
    EXPECT_LE(std::abs(hit.arrow - ended_.disc), hit.lineHeight / 2 + 1) << "the arrow was not on the breakpoint's line";
}

// A breakpoint inside a loop stops at every pass: the selected variable's
// value grows from stop to stop.
TEST_F(MSJDebugPanelTest, ABreakpointInALoopStopsAtEveryPass)
{
    const auto [main, panel] = DebugUntilPanel(kProgram, "10");
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(Status(panel, "Breakpoint event"), "Breakpoint event");
    ASSERT_GE(SelectRowShowing(panel, "6", 5), 0) << "no row shows count";
    for (const char* next : {"7", "8"}) {
        ASSERT_TRUE(Go(panel));
        EXPECT_EQ(Value(panel, next), next);
    }
    ASSERT_TRUE(Go(panel));
    ExpectRunOverAndExit(main);
}

// Without any breakpoint the run stops once, at the start of main; Kill
// there ends the JVM and closes the panel.
TEST_F(MSJDebugPanelTest, WithoutBreakpointsTheRunStopsAtMainAndKillEndsIt)
{
    const auto [main, panel] = DebugUntilPanel(kProgram, "");
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(Status(panel, "Classes loaded event - no breakpoints set"), "Classes loaded event - no breakpoints set");
    EXPECT_EQ(ReadUntil(panel, 100, 27, "Main.main"), "Main.main");
    const Margin stopped = WaitForMargin(main, "stopped", [](const Margin& m) { return m.arrow >= 0; });
    EXPECT_GE(stopped.arrow, 0);

    // The thread list lists the threads of the thread's group, the group
    // list every group depth first, numbered, with a dash per level below
    // the top.
    EXPECT_EQ(ReadUntil(panel, 60, 11, "main"), "main");
    EXPECT_EQ(ChooseFromList(panel, 133, 1, 60, "Thread 1 - main"), "Thread 1 - main");
    EXPECT_EQ(ChooseFromList(panel, 264, 1, 200, "Group 1 - system"), "Group 1 - system");
    EXPECT_EQ(ChooseFromList(panel, 264, 2, 200, "-Group 2 - main"), "-Group 2 - main");
    ASSERT_TRUE(Kill(panel));
    ExpectRunOverAndExit(main);
}

// A two-dimensional array steps through its elements like an odometer; an
// object local expands into its fields.
TEST_F(MSJDebugPanelTest, ArraysStepThroughTheirElementsAndObjectsExpandIntoFields)
{
    const auto [main, panel] = DebugUntilPanel("public class Main {\n"
                                               "    static class Point { int x = 3; int y = 4; }\n"
                                               "    public static void main(String[] args) {\n"
                                               "        Point p = new Point();\n"
                                               "        int[][] grid = {{1, 2, 3}, {4, 5, 6}};\n"
                                               "        System.out.println(p.x + grid[1][2]);\n"
                                               "    }\n"
                                               "}\n",
                                               "5");
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(Status(panel, "Breakpoint event"), "Breakpoint event");
    ASSERT_GE(SelectRowShowing(panel, "1", 3), 0) << "no row shows the grid";
    for (const auto& [value, index] : {std::pair{"2", "0,1"}, {"3", "0,2"}, {"4", "1,0"}, {"5", "1,1"}, {"6", "1,2"}}) {
        ASSERT_TRUE(Press(panel, 229, 121));
        EXPECT_EQ(Value(panel, value), value);
        EXPECT_EQ(ReadUntil(panel, 205, 126, index), index);
    }
    const int row = SelectRowShowing(panel, "Main$Point object", 3);
    ASSERT_GE(row, 0) << "no row shows the object";
    const auto [x, y] = layout_.Row(row);
    ASSERT_TRUE(DoubleClick(panel, x, y));
    // The first field is the row below: Down selects it.
    ASSERT_TRUE(Key("Down"));
    EXPECT_EQ(Value(panel, "3"), "3");
    ASSERT_TRUE(Go(panel));
    ExpectRunOverAndExit(main);
}

// A class name that names no class of the program: the breakpoint still
// stops (no stop at the start of main comes first).
TEST_F(MSJDebugPanelTest, AClassNameOfNoClassStillStopsAtTheBreakpoint)
{
    const auto [main, panel] = DebugUntilPanel(kProgram, "10", "NoSuchClass");
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(Status(panel, "Breakpoint event"), "Breakpoint event");
    ASSERT_GE(SelectRowShowing(panel, "6", 5), 0) << "the first stop is not the breakpoint's";
    ASSERT_TRUE(Kill(panel));
    ExpectRunOverAndExit(main);
}

// Source folders without the program's file: no stop can be shown, so the
// program runs to its end and the panel goes with it.
TEST_F(MSJDebugPanelTest, WithoutTheSourceFileTheProgramRunsToItsEnd)
{
    const std::filesystem::path elsewhere = Program().WorkDir() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    const XWindow main = StartDebugging(AddMain(kProgram), "8", "Main", elsewhere.string());
    ASSERT_NE(main, 0u);
    EXPECT_TRUE(WaitUntil([&] { return ShownPanel() != 0 || !DebuggeeRuns(); }, Ms(30000)));
    ExpectRunOverAndExit(main);
}

// Kill while the program runs: the panel breaks it first, then ends it.
TEST_F(MSJDebugPanelTest, KillWhileRunningEndsTheJvm)
{
    const auto [main, panel] = DebugUntilPanel("public class Main {\n"
                                               "    public static void main(String[] args) {\n"
                                               "        long n = 0;\n"
                                               "        while (true) {\n"
                                               "            n++;\n"
                                               "        }\n"
                                               "    }\n"
                                               "}\n",
                                               "");
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(Status(panel, "Classes loaded event - no breakpoints set"), "Classes loaded event - no breakpoints set");
    ASSERT_TRUE(Go(panel));
    EXPECT_EQ(Status(panel, "Executing"), "Executing");
    ASSERT_TRUE(Kill(panel));
    ExpectRunOverAndExit(main);
}

// With the command window shown the program runs in a terminal window of its
// own; the run stops at main, and Go runs the program to its end, which
// closes the terminal with it.
TEST_F(MSJDebugPanelTest, WithTheCommandWindowTheProgramRunsInATerminal)
{
    if (!RunTool({"sh", "-c", "command -v x-terminal-emulator || command -v xterm"}).Ok())
        GTEST_SKIP() << "xterm is not installed";
    const XWindow main =
        StartDebugging(AddMain(kProgram), "", "Main", {},
                       "d.showCommandWindow = true;\n"
                       "d.launchDebugger(command, 'Main', '" + Program().WorkDir().string() + "');\n");
    ASSERT_NE(main, 0u);
    const XWindow panel = WaitForPanel();
    ASSERT_NE(panel, 0u) << Program().Diagnosis();
    EXPECT_EQ(Status(panel, "Classes loaded event - no breakpoints set"), "Classes loaded event - no breakpoints set");
    EXPECT_NE(WaitForWindowByClass("XTerm"), 0u) << "no terminal window";
    ASSERT_TRUE(Go(panel));
    ExpectRunOverAndExit(main);
    EXPECT_TRUE(WaitUntil([] { return FindWindowsByClass("XTerm").empty(); })) << "the terminal stayed";
}

// A command line that starts no VM: its process ends, the run with it, and
// nothing is left listening; no panel came, and the next launch debugs as
// usual (the connection was given back).
TEST_F(MSJDebugPanelTest, ACommandLineThatStartsNoVmEndsTheRun)
{
    const std::filesystem::path ran = Program().WorkDir() / "ran";
    const auto notJava = Program().AddDocument("notjava", "#!/bin/sh\ntouch '" + ran.string() + "'\n");
    std::filesystem::permissions(notJava, std::filesystem::perms::owner_all);
    const XWindow main =
        StartDebugging(AddMain(kProgram), "", "Main", {},
                       "var first = !Host.getGlobal('launched');\n"
                       "Host.setGlobal('launched', 1);\n"
                       "d.launchDebugger(first ? '" + notJava.string() + " Main' : command, 'Main', '" +
                           Program().WorkDir().string() + "');\n");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(ran); })) << "the command did not run";
    EXPECT_TRUE(WaitUntil([&] { return !ProgramListens(); })) << "the program still listens";
    EXPECT_EQ(ShownPanel(), 0u) << "a panel came without a VM";

    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("ctrl+shift+F6"));
    const XWindow panel = WaitForPanel();
    ASSERT_NE(panel, 0u) << Program().Diagnosis();
    EXPECT_EQ(Status(panel, "Classes loaded event - no breakpoints set"), "Classes loaded event - no breakpoints set");
    ASSERT_TRUE(Kill(panel));
    ExpectRunOverAndExit(main);
    EXPECT_FALSE(ProgramListens());
}

// "Mul" on an array of ten million ints shows a page of elements from the
// index and says that more follow, instead of reading them all on the
// panel's thread; the index still steps and the panel still answers.
TEST_F(MSJDebugPanelTest, MulOnAnArrayOfTenMillionIntsShowsAPageOfThem)
{
    const auto [main, panel] = DebugUntilPanel("public class Main {\n"
                                               "    public static void main(String[] args) {\n"
                                               "        int[] big = new int[10000000];\n"
                                               "        for (int i = 0; i < big.length; i++) big[i] = i;\n"
                                               "        System.out.println(big[big.length - 1]);\n"
                                               "    }\n"
                                               "}\n",
                                               "4");
    ASSERT_NE(panel, 0u);
    EXPECT_EQ(Status(panel, "Breakpoint event"), "Breakpoint event");
    ASSERT_GE(SelectRowShowing(panel, "0", 3), 0) << "no row shows the array";
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(Press(panel, 229, 121));
    EXPECT_EQ(ReadUntil(panel, 205, 126, "2"), "2");
    // The elements from the index on, as many as a page holds.
    const auto page = [](int from) {
        std::string text;
        for (int i = from; i < from + 4096; ++i) text += std::to_string(i) + ", ";
        return text + "...";
    };
    ASSERT_TRUE(Press(panel, 245, 126));
    const std::string shown = Value(panel, page(2));
    // Compared whole, reported by its ends: the text is some 20,000 characters long.
    EXPECT_TRUE(shown == page(2)) << shown.size() << " characters: " << shown.substr(0, 20) << " ... "
                                  << shown.substr(shown.size() - std::min<std::size_t>(shown.size(), 30));
    ASSERT_TRUE(Press(panel, 229, 121));
    EXPECT_EQ(ReadUntil(panel, 205, 126, "3"), "3");
    EXPECT_EQ(Value(panel, page(3)).substr(0, 12), page(3).substr(0, 12));
    ASSERT_TRUE(Go(panel));
    ExpectRunOverAndExit(main);
}

// A launch while a script's wire-protocol debugger has its connection is
// refused with a message in the output: no VM starts and no panel comes.
// The script's own session goes on until Tools/Stop ends it.
TEST_F(MSJDebugPanelTest, ALaunchWhileTheScriptDebuggerIsConnectedIsRefused)
{
    const std::string work = Program().WorkDir().string();
    Program().AddTool("Check/ended.script", "!!script\nfunction OnNotify(text) {}\n!!/script\n");
    // The first press starts the script's session, stopped in main, then
    // launches; the next ones write what the Results tab shows to the
    // settings file.
    const XWindow main = StartDebugging(
        AddMain(kProgram), "", "Main", {},
        "if (!Host.getGlobal('launched')) {\n"
        "  Host.setGlobal('launched', 1);\n"
        "  var s = Java.newJDKDebugger('" + kJavaHome + "/bin/java', 'java -classpath " + work + " Main',\n"
        "    'Check/ended.script', 0, Host.getOutput('Debug'),\n"
        "    '-agentlib:jdwp=transport=dt_socket,address=127.0.0.1:0,suspend=y');\n"
        "  Host.setGlobal('Session', s);\n"
        "  s.sendCommand('stop in Main.main\\n');\n"
        "  s.resume();\n"
        "  d.launchDebugger(command, 'Main', '" + work + "');\n"
        "  return;\n"
        "}\n"
        "var e = Host.getOutput('Results', false).getEditor(), text = [];\n"
        "for (var i = 0; i < e.getLineCount(); i++) text.push(e.copy(i, 0, i, e.getLineLength(i)));\n"
        "Application.setConfiguration('Check', 'results', text.join('|'));\n");
    ASSERT_NE(main, 0u);
    const std::string refusal = "Error: Another Java debugging connection is running";
    std::string results;
    const auto refused = [&] { return (results = SettingValue("results")).find(refusal) != std::string::npos; };
    EXPECT_TRUE(WaitUntil(
        [&] {
            FocusWindow(main);
            Key("ctrl+shift+F6");
            return WaitUntil(refused, Ms(3000));
        },
        Ms(30000)))
        << results;
    EXPECT_EQ(ShownPanel(), 0u) << "a panel came for the refused launch";
    EXPECT_FALSE(DebuggeeRuns()) << "the refused launch started a VM";

    // Tools/Stop ends the script's session and its VM.
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    ASSERT_TRUE(Key("s"));
    ASSERT_TRUE(Key("Return"));
    EXPECT_TRUE(WaitUntil([&] { return !DebuggeeRuns("-agentlib:jdwp"); }, Ms(30000))) << "the script's VM still runs";
    ASSERT_TRUE(FocusWindow(main));
    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A class whose source file name has ':' as its second character names a
// drive on the platform the scripts come from: no source folder is searched
// for it, not even one that holds a file of that name. Its breakpoint is
// never placed and no stop can be shown, so the program runs to its end.
TEST_F(MSJDebugPanelTest, ASourceFileNamedLikeADrivePathIsNotSearched)
{
    const auto source = AddMain(kProgram);
    // The compiled class names its source file "M:in.java" instead.
    const std::filesystem::path compiled = Program().WorkDir() / "Main.class";
    std::string bytes = ReadFileText(compiled);
    const std::string named = std::string("\x00\x09", 2) + "Main.java";
    const auto at = bytes.find(named);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at + 2, 9, "M:in.java");
    WriteFileText(compiled, bytes);
    const auto drive = Program().AddDocument("M:in.java", kProgram);
    std::filesystem::remove(source);

    const XWindow main = StartDebugging(drive, "8", "M:in");
    ASSERT_NE(main, 0u);
    EXPECT_TRUE(WaitUntil([&] { return ShownPanel() != 0 || !DebuggeeRuns(); }, Ms(30000)));
    ExpectRunOverAndExit(main);
}

} // namespace
