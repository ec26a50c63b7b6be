// Debugging Java in the running program with the JDK's jdb, and other
// command-line debuggers (gdb) driven by scripts: the breakpoint image and
// the execution arrow in the margin of a Java editor (read from the
// pixels), the Java menu's Debug, Step Over and Continue, Tools/Stop on a
// debugger, and the ProgramCounter and debugger objects of scripts. What
// the output tabs and the Tools/Stop list hold is written by a probe script
// on a hot key into the settings file.
#include "tests/program/EditorMargin.h"
#include "tests/program/ProgramHarness.h"
#include "tests/program/TreeTableView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

using namespace progtest;

namespace {

// The JDK of the Debian package the tests use, whatever else the machine has.
const std::string kJavaHome = "/usr/lib/jvm/java-17-openjdk-amd64";

std::string Js(const std::string& text) { return "!!script\n" + text + "\n!!/script\n"; }

class JavaDebugTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (!std::filesystem::exists(kJavaHome + "/bin/jdb")) GTEST_SKIP() << "openjdk-17-jdk-headless is not installed";
        Program().SetEnvironment("JAVA_HOME", kJavaHome);
    }

    // A Java file in the work folder, compiled with debugging information.
    std::filesystem::path AddCompiledClass(const std::string& name, const std::string& text)
    {
        const auto file = Program().AddDocument(name + ".java", text);
        const std::string work = Program().WorkDir().string();
        const std::string command = kJavaHome + "/bin/javac -g -cp '" + work + "' -d '" + work + "' '" + file.string() + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return file;
    }

    // The script function Probe: writes the text of the output tab and the
    // Tools/Stop list into the settings file, round by round.
    static std::string ProbeFunction(const std::string& tab)
    {
        return "function Probe() {\n"
               "  var round = Application.getConfiguration('Check', 'round', '0');\n"
               "  var e = Host.getOutput('" + tab + "', false).getEditor(), text = [];\n"
               "  if (e) for (var i = 0; i < e.getLineCount(); i++) text.push(e.copy(i, 0, i, e.getLineLength(i)));\n"
               "  var stops = [], tools = getMenu('Tools', '.main'), stop = tools ? tools.getMenu('&Stop') : null;\n"
               "  if (stop) for (var j = 0; j < stop.count; j++) stops.push(stop.getItemLabel(j));\n"
               "  Application.setConfiguration('Check', 'out' + round, text.join('|'));\n"
               "  Application.setConfiguration('Check', 'stops' + round, stops.join('|'));\n"
               "  var panel = Application.getInfoPanel('Debugger', false), stack = [], locals = [];\n"
               "  if (panel) {\n"
               "    var st = panel.getTab('Stack').getTreeTable(), sr = st.detachRootNode();\n"
               "    for (var n = sr.getFirstChild(); n; n = n.getNextNode()) stack.push(n.getText(0));\n"
               "    st.attachRootNode(sr, false);\n"
               "    var lt = panel.getTab('Locals').getTreeTable(), lr = lt.detachRootNode();\n"
               "    for (var m = lr.getFirstChild(); m; m = m.getNextNode()) {\n"
               "      var row = m.getText(0) + '=' + m.getText(1) + ':' + m.getText(2), kids = [];\n"
               "      for (var c = m.getFirstChild(); c && c.getText(0) != 'Processing ...'; c = c.getNextNode())\n"
               "        kids.push(c.getText(0) + '=' + c.getText(1) + ':' + c.getText(2));\n"
               "      locals.push(kids.length ? row + '{' + kids.join('|') + '}' : row);\n"
               "    }\n"
               "    lt.attachRootNode(lr, false);\n"
               "  }\n"
               "  Application.setConfiguration('Check', 'stack' + round, stack.join('|'));\n"
               "  Application.setConfiguration('Check', 'locals' + round, locals.join('|'));\n"
               "  Application.setConfiguration('Check', 'round', String(Number(round) + 1));\n"
               "}\n";
    }
    // Binds Ctrl+Shift+F6 to the script.
    void BindHotKey(const std::filesystem::path& script)
    {
        WriteFileText(Program().DataDir() / "Hotkeys.bin", HotkeysFileBytes(script.string(), "Ctrl + Shift + F6", 6, 0x75));
    }
    void AddProbe(const std::string& tab)
    {
        BindHotKey(Program().AddTool("Check/probe.script",
                                     Js("function DoCommand(id, p) { Probe(); }\n" + ProbeFunction(tab))));
    }

    struct Probed {
        std::string output; // the tab's lines joined by '|'
        std::string stops;  // the Tools/Stop items joined by '|'
        std::string stack;  // the Debugger panel's Stack rows joined by '|'
        std::string locals; // its Locals rows as name=value:type joined by '|'
    };
    // Opens the Tools menu (which lists the running operations afresh),
    // then runs the probe once.
    Probed Probe(XWindow main)
    {
        Keys(main, {"alt+t", "Escape", "Escape"});
        const int round = rounds_++;
        Key("ctrl+shift+F6");
        // Generous: a probe reads every row shown, hundreds of them once an
        // array is open, and a late answer would throw later rounds off.
        WaitUntil([&] { return SettingValue("round") == std::to_string(round + 1); }, Ms(60000));
        const std::string n = std::to_string(round);
        return {SettingValue("out" + n), SettingValue("stops" + n), SettingValue("stack" + n), SettingValue("locals" + n)};
    }
    // Probes until the output holds the text, then once more: the Tools/Stop
    // list is read afresh after what wrote the text.
    Probed ProbeUntil(XWindow main, const std::string& text, Ms limit = Ms(30000))
    {
        Probed last;
        const bool found = WaitUntil(
            [&] {
                last = Probe(main);
                return last.output.find(text) != std::string::npos;
            },
            limit);
        return found ? Probe(main) : last;
    }

    // The main toolbar's button whose tooltip is `tip`: its middle, found
    // by moving the pointer along the bar; x < 0 when none says so.
    struct Point {
        int x = -1, y = -1;
    };
    Point FindToolbarButton(XWindow main, const std::string& tip)
    {
        const auto shot = Program().SettledShot(main, "toolbar");
        if (!shot) return {};
        const ToolbarGripper gripper = FindToolbarGripper(*shot);
        if (gripper.x < 0) return {};
        const int row = gripper.y + 5;
        bool first = true;
        for (int x = gripper.x + 8; x < shot->Width() - 8 && x < gripper.x + 900; x += 6) {
            MovePointer(main, x, row);
            const bool found = WaitUntil(
                [&] {
                    for (const WindowInfo& top : ViewableTopLevelsTopFirst())
                        if (top.overrideRedirect && WindowTitle(top.id) == tip) return true;
                    return false;
                },
                Ms(first ? 1500 : 150));
            first = false;
            if (found) return {x, row};
        }
        return {};
    }

    // A picture of the main window whose margin satisfies `done`, waited for.
    Margin WaitForMargin(XWindow main, const std::string& name, const std::function<bool(const Margin&)>& done,
                         Ms limit = Ms(30000))
    {
        Margin margin;
        WaitUntil(
            [&] {
                const auto shot = Program().Shot(main, name);
                if (!shot) return false;
                margin = ReadMargin(*shot);
                return done(margin);
            },
            limit);
        return margin;
    }

    // Starts with the file in front and the keyboard given to the program.
    XWindow StartWith(const std::filesystem::path& file)
    {
        const XWindow main = StartAndWaitForMainWindow({file.string()});
        if (!main) return 0;
        EXPECT_TRUE(WaitUntil([&] { return TitleNames(main, file.filename().string()); })) << WindowTitle(main);
        SettleAfterStart(main);
        return main;
    }
    // The caret at the start of a line (from 0) of the editor in front.
    void CaretToLine(XWindow main, int line)
    {
        Keys(main, {"ctrl+Home"});
        for (int i = 0; i < line; ++i) Key("Down");
    }
    // Keys pressed in turn with the keyboard given to the main window (a
    // menu's letters); false when one could not be sent.
    static bool Keys(XWindow main, std::initializer_list<const char*> keys)
    {
        if (!FocusWindow(main)) return false;
        for (const char* key : keys)
            if (!Key(key)) return false;
        return true;
    }
    // Tools/Stop's newest entry, then the probe until the session's end is
    // in the output tab.
    Probed StopUntilEnded(XWindow main)
    {
        Keys(main, {"alt+t", "s", "Return"});
        return ProbeUntil(main, "Debug Session Ended");
    }
    // Java/Debug with jdb (or, with "d", Java/Debug), waited for until the
    // arrow shows where the program stopped.
    Margin DebugUntilStopped(XWindow main, const char* item = "j")
    {
        Keys(main, {"alt+j", item});
        return WaitForMargin(main, "hit", [](const Margin& m) { return m.arrow >= 0; });
    }

    int rounds_ = 0;
};

// A breakpoint set with the toolbar's button shows its image; Java/Debug
// with jdb stops there with the arrow on that line, Step Over moves the arrow one
// line down, and Continue runs the program to its end: the session ends,
// the arrow goes and Tools/Stop lists no JDB entry.
TEST_F(JavaDebugTest, DebugStopsAtTheBreakpointStepsOverAndContinuesToTheEnd)
{
    const auto file = AddCompiledClass("Main", "public class Main {\n"
                                               "    public static void main(String[] args) {\n"
                                               "        int i = 1;\n"
                                               "        i = i + 1;\n"
                                               "        System.out.println(\"i=\" + i);\n"
                                               "    }\n"
                                               "}\n");
    AddProbe("Debug");
    const XWindow main = StartWith(file);
    ASSERT_NE(main, 0u);

    // The caret on the third line, then the toolbar's breakpoint button.
    const Point button = FindToolbarButton(main, "Set/Clear breakpoint");
    ASSERT_GE(button.x, 0) << "no breakpoint button on the toolbar";
    CaretToLine(main, 2);
    // The pointer rests on the button since its tooltip showed: away first,
    // for the click's move to be one.
    ASSERT_TRUE(MovePointer(main, button.x, button.y + 40));
    ASSERT_TRUE(Click(main, button.x, button.y));
    const Margin set = WaitForMargin(main, "breakpoint", [](const Margin& m) { return m.disc >= 0; });
    ASSERT_GE(set.disc, 0) << "no breakpoint image in the margin";
    ASSERT_GT(set.lineHeight, 8);
    EXPECT_LT(set.arrow, 0);
    KeepShot("breakpoint", "program_java_breakpoint");

    // Java/Debug with jdb: stopped at the breakpoint's line.
    const Margin hit = DebugUntilStopped(main);
    ASSERT_GE(hit.arrow, 0) << "no execution arrow; " << Probe(main).output;
    EXPECT_LE(std::abs(hit.arrow - set.disc), set.lineHeight / 2) << "the arrow is not on the breakpoint's line";
    KeepShot("hit", "program_java_execution_arrow");

    // Step Over: one line down.
    ASSERT_TRUE(Keys(main, {"alt+j", "o"}));
    const Margin stepped = WaitForMargin(main, "stepped", [&](const Margin& m) { return m.arrow > hit.arrow; });
    EXPECT_LE(std::abs(stepped.arrow - (hit.arrow + set.lineHeight)), 3) << stepped.arrow << " after " << hit.arrow;

    // Continue: the program ends, and the session with it.
    ASSERT_TRUE(Keys(main, {"alt+j", "n"}));
    const Probed ended = ProbeUntil(main, "Debug Session Ended");
    EXPECT_NE(ended.output.find("Debug Session Ended"), std::string::npos) << ended.output;
    EXPECT_NE(ended.output.find("i=2"), std::string::npos) << ended.output;
    EXPECT_EQ(ended.stops.find("JDB"), std::string::npos) << ended.stops;
    const Margin after = WaitForMargin(main, "ended", [](const Margin& m) { return m.arrow < 0; });
    EXPECT_LT(after.arrow, 0) << "the arrow stayed";
    EXPECT_GE(after.disc, 0) << "the breakpoint stays";

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Java/Debug over the wire protocol: the program stops at the breakpoint
// with the arrow on its line, the Debugger panel lists the stack and the
// locals with their values (hidden while out of scope), Step Over moves the
// arrow and changes a value in place, and Continue runs the program to its
// end: the VM's death is written, the arrow goes and no stop entry stays.
TEST_F(JavaDebugTest, DebugOverTheWireShowsStackAndLocalsAndRunsToTheEnd)
{
    const auto file = AddCompiledClass("Main", "public class Main {\n"
                                               "    public static void main(String[] args) {\n"
                                               "        int count = 1;\n"
                                               "        String name = \"wire\";\n"
                                               "        int[] three = {1, 2, 3};\n"
                                               "        Object none = null;\n"
                                               "        count = count + 1;\n"
                                               "        int later = count * 10;\n"
                                               "        System.out.println(\"later=\" + later);\n"
                                               "    }\n"
                                               "}\n");
    AddProbe("Debug");
    const XWindow main = StartWith(file);
    ASSERT_NE(main, 0u);
    CaretToLine(main, 6);
    ASSERT_TRUE(Keys(main, {"alt+j", "b"}));
    const Margin set = WaitForMargin(main, "breakpoint", [](const Margin& m) { return m.disc >= 0; });
    ASSERT_GE(set.disc, 0);

    const Margin hit = DebugUntilStopped(main, "d");
    ASSERT_GE(hit.arrow, 0) << "no execution arrow; " << Probe(main).output;
    EXPECT_LE(std::abs(hit.arrow - set.disc), set.lineHeight / 2) << "the arrow is not on the breakpoint's line";
    Probed stopped;
    ASSERT_TRUE(WaitUntil([&] {
        stopped = Probe(main);
        return stopped.locals.find("none=") != std::string::npos;
    })) << stopped.output;
    EXPECT_EQ(stopped.stack, "Main.main(java.lang.String[]) line 7") << stopped.output;
    // "later" is not in scope yet: its row is hidden and has no value.
    EXPECT_EQ(stopped.locals, "args=[...]:java.lang.String[]|count=1:int|name=wire:java.lang.String|"
                              "three=[...]:int[]|none={...} - null value:java.lang.Object|later=:int")
        << stopped.output;
    EXPECT_NE(stopped.output.find("Deferring breakpoint in: Main at line 7"), std::string::npos) << stopped.output;
    EXPECT_NE(stopped.stops.find("Process"), std::string::npos) << stopped.stops;
    // A real click on the int[3] row's button shows its length and elements.
    const auto panel = Program().SettledShot(main, "panel");
    ASSERT_TRUE(panel);
    // Looked for down a column of the Locals tab that no text crosses:
    // past the short names, before the values.
    const TableView view = FindTable(*panel, panel->Height() * 2 / 3, panel->Width() * 14 / 100);
    ASSERT_EQ(view.rows.size(), 5u) << "the locals in scope";
    ASSERT_TRUE(Click(main, view.left + 9, view.rows[3]));
    Probed expanded;
    EXPECT_TRUE(WaitUntil([&] {
        expanded = Probe(main);
        return expanded.locals.find("three=[...] - length: 3:int[]{three[0]=0x       1 - 1:|three[1]=0x       2 - 2:|"
                                    "three[2]=0x       3 - 3:}") != std::string::npos;
    })) << expanded.locals;
    ASSERT_TRUE(Program().Shot(main, "expanded"));
    KeepShot("expanded", "program_java_wire_debugger_panel");

    // Step Over: the arrow one line down, the int changed in place.
    ASSERT_TRUE(Keys(main, {"alt+j", "o"}));
    const Margin stepped = WaitForMargin(main, "stepped", [&](const Margin& m) { return m.arrow > hit.arrow; });
    EXPECT_LE(std::abs(stepped.arrow - (hit.arrow + set.lineHeight)), 3) << stepped.arrow << " after " << hit.arrow;
    Probed after;
    EXPECT_TRUE(WaitUntil([&] {
        after = Probe(main);
        return after.locals.find("count=2:int") != std::string::npos;
    })) << after.locals;
    EXPECT_EQ(after.stack, "Main.main(java.lang.String[]) line 8") << after.output;
    // One more: a variable coming into scope appears.
    ASSERT_TRUE(Keys(main, {"alt+j", "o"}));
    EXPECT_TRUE(WaitUntil([&] {
        after = Probe(main);
        return after.locals.find("later=20:int") != std::string::npos;
    })) << after.locals;

    // Continue: the program ends and the connection with it.
    ASSERT_TRUE(Keys(main, {"alt+j", "n"}));
    const Probed ended = ProbeUntil(main, "The Java VM has died");
    EXPECT_NE(ended.output.find("later=20"), std::string::npos) << ended.output;
    EXPECT_EQ(ended.stops.find("Process"), std::string::npos) << ended.stops;
    EXPECT_EQ(ended.stops.find("JPDA"), std::string::npos) << ended.stops;
    EXPECT_LT(WaitForMargin(main, "ended", [](const Margin& m) { return m.arrow < 0; }).arrow, 0) << "the arrow stayed";

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// The process id of the Java VM that runs from the work folder, or 0.
pid_t JavaVmOf(const std::filesystem::path& work)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string line = ReadFileText(entry.path() / "cmdline");
        const std::string program = line.substr(0, line.find('\0'));
        std::replace(line.begin(), line.end(), '\0', ' ');
        if (program.ends_with("/java") && line.find("jdwp") != std::string::npos &&
            line.find(work.string()) != std::string::npos)
            return static_cast<pid_t>(std::stol(name));
    }
    return 0;
}

// Over the wire protocol, rows expand by real clicks into their parts: an
// object into its superclass part and its own fields, a large array into
// its first 512 elements, a char array into rows of 16 characters, a Date
// shows its text and a null reference does not expand. A breakpoint in a
// class the VM loads later is deferred, then set, and stops the program
// there. The VM killed while the program shows its stop leaves the program
// answering, no stop entry behind, and a row expanded afterwards says its
// data is not available.
TEST_F(JavaDebugTest, ValueRowsExpandALaterClassStopsAndAKilledVMLeavesTheProgramAnswering)
{
    // Later is a class of its own, loaded when main first calls it.
    const auto later = AddCompiledClass("Later", "class Later {\n"
                                                 "    static void run(Object o) {\n"
                                                 "        int x = 5;\n"
                                                 "        System.out.println(\"x=\" + x + o);\n"
                                                 "    }\n"
                                                 "}\n");
    const auto file = AddCompiledClass("Main", "import java.util.Date;\n"
                                               "public class Main {\n"
                                               "    public static void main(String[] args) {\n"
                                               "        int[] big = new int[600];\n"
                                               "        char[] chars = \"abcdefghijklmnopqrstuvwxyz0123456789ABCD\".toCharArray();\n"
                                               "        Date when = new Date(0);\n"
                                               "        Derived obj = new Derived();\n"
                                               "        Object none = null;\n"
                                               "        Later.run(obj);\n"
                                               "        System.out.println(\"done\");\n"
                                               "    }\n"
                                               "}\n"
                                               "class Base { int baseField = 7; }\n"
                                               "class Derived extends Base {\n"
                                               "    String own = \"mine\";\n"
                                               "    public String toString() { return \"Derived[own=mine, parts=[a, b]]\"; }\n"
                                               "}\n");
    // The probe's first two rounds bring Later.java, then Main.java, to the
    // front; while the file "stack-front" exists, it brings the Debugger
    // panel's Stack tab forward.
    const auto stackFront = Program().WorkDir() / "stack-front";
    BindHotKey(Program().AddTool("Check/probe.script",
                                 Js("function DoCommand(id, p) {\n"
                                    "  var round = Application.getConfiguration('Check', 'round', '0');\n"
                                    "  if (round == '0') Host.openEditor('" + later.string() + "', true).setActive();\n"
                                    "  if (round == '1') Host.openEditor('" + file.string() + "', true).setActive();\n"
                                    "  var panel = Application.getInfoPanel('Debugger', false);\n"
                                    "  if (panel && Host.newFile('" + stackFront.string() + "').exists())\n"
                                    "    panel.setActive('Stack', true);\n"
                                    "  Probe();\n"
                                    "}\n" + ProbeFunction("Debug"))));
    const XWindow main = StartWith(file);
    ASSERT_NE(main, 0u);
    // A breakpoint in main before the call, one in Later.
    CaretToLine(main, 8);
    ASSERT_TRUE(Keys(main, {"alt+j", "b"}));
    Probe(main);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Later.java"); })) << WindowTitle(main);
    CaretToLine(main, 3);
    ASSERT_TRUE(Keys(main, {"alt+j", "b"}));
    Probe(main);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Main.java"); })) << WindowTitle(main);

    ASSERT_GE(DebugUntilStopped(main, "d").arrow, 0) << "no execution arrow; " << Probe(main).output;
    Probed stopped;
    ASSERT_TRUE(WaitUntil([&] {
        stopped = Probe(main);
        return stopped.locals.find("none=") != std::string::npos;
    })) << stopped.output;
    EXPECT_NE(stopped.output.find("Deferring breakpoint in: Later at line 4"), std::string::npos) << stopped.output;

    // The rows in scope: args, big, chars, when, obj and none.
    TableView view;
    ASSERT_TRUE(WaitUntil([&] {
        // The panel docks beside the output once shown: a settled picture.
        const auto panel = Program().SettledShot(main, "values");
        if (panel) view = FindTable(*panel, panel->Height() * 2 / 3, panel->Width() * 14 / 100);
        return view.rows.size() >= 5;
    })) << stopped.locals;
    // "Show toString" from the object row's context menu: the text laid out
    // in the output, one item a line, a tab deeper inside each list.
    ASSERT_TRUE(Click(main, view.left + 40, view.rows[4], 3));
    ASSERT_TRUE(WaitUntil([&] {
        for (const WindowInfo& top : ViewableTopLevelsTopFirst())
            if (top.overrideRedirect && top.height > 10) return true;
        return false;
    })) << "no context menu";
    ASSERT_TRUE(Key("Down"));
    ASSERT_TRUE(Key("Return"));
    const Probed dumped = ProbeUntil(main, "Result of obj.toString() type Derived");
    EXPECT_NE(dumped.output.find("|Result of obj.toString() type Derived|Derived|[|\town=mine,|\t parts=|\t[|"
                                 "\t\ta,|\t\t b,|\t]|]|"),
              std::string::npos)
        << dumped.output;

    // From the bottom up, so that no expanded row moves the ones still to
    // click: obj, chars and big.
    for (const int row : {4, 2, 1}) ASSERT_TRUE(Click(main, view.left + 9, view.rows[row]));
    Probed expanded;
    const auto countOf = [](const std::string& text, const std::string& part) {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    };
    EXPECT_TRUE(WaitUntil([&] {
        expanded = Probe(main);
        return countOf(expanded.locals, "|big[") + countOf(expanded.locals, "{big[") >= 512 &&
               expanded.locals.find("obj=") != std::string::npos &&
               expanded.locals.find("Superclass") != std::string::npos;
    })) << expanded.locals;
    // 512 element rows of the 600; three rows of characters, 16 at most.
    EXPECT_EQ(countOf(expanded.locals, "big["), 512) << expanded.locals;
    EXPECT_NE(expanded.locals.find("|big=[...] - length: 600:int[]{big[0]=0x       0 - 0:|"), std::string::npos);
    EXPECT_NE(expanded.locals.find("|big[511]=0x       0 - 0:}|"), std::string::npos);
    EXPECT_NE(expanded.locals.find("|chars=[...] - length: 40:char[]{chars[0]=abcdefghijklmnop:|"
                                   "chars[16]=qrstuvwxyz012345:|chars[32]=6789ABCD:}|"),
              std::string::npos)
        << expanded.locals;
    EXPECT_NE(expanded.locals.find("|obj={...}:Derived{Superclass={...}:Base|own=mine:java.lang.String}|"),
              std::string::npos)
        << expanded.locals;
    // The Date's own text, whatever the zone; a null reference has no rows.
    EXPECT_NE(expanded.locals.find(" 1970:java.util.Date|"), std::string::npos) << expanded.locals;
    EXPECT_TRUE(expanded.locals.ends_with("|none={...} - null value:java.lang.Object")) << expanded.locals;
    ASSERT_TRUE(Program().Shot(main, "values-open"));
    KeepShot("values-open", "program_java_wire_value_rows");

    // Continue: the breakpoint in Later is set once the class loads, and stops.
    ASSERT_TRUE(Keys(main, {"alt+j", "n"}));
    Probed there;
    EXPECT_TRUE(WaitUntil([&] {
        there = Probe(main);
        return there.stack.starts_with("Later.run(java.lang.Object) line 4");
    })) << there.output << " / " << there.stack;
    EXPECT_NE(there.output.find("Breakpoint set in Later at line 4"), std::string::npos) << there.output;
    EXPECT_NE(there.stack.find("|Main.main(java.lang.String[]) line 9"), std::string::npos) << there.stack;
    ASSERT_TRUE(WaitUntil([&] { return Probe(main).locals.find("x=5:int") != std::string::npos; }));

    // A real double click on a frame of the Stack tab shows that frame's
    // locals, and the Locals tab comes forward with them: the caller's,
    // then Later's again.
    const auto doubleClickFrame = [&](size_t frame, const std::string& name) {
        WriteFileText(stackFront, "");
        Probe(main);
        std::filesystem::remove(stackFront);
        TableView stack;
        WaitUntil([&] {
            const auto shot = Program().SettledShot(main, name);
            // Down a column past the frames' texts, which would cut the white area.
            if (shot) stack = FindTable(*shot, shot->Height() * 2 / 3, shot->Width() * 40 / 100);
            return stack.rows.size() == 2;
        });
        KeepShot(name, "program_java_wire_" + name);
        return stack.rows.size() == 2 && DoubleClick(main, stack.left + 60, stack.rows[frame]);
    };
    ASSERT_TRUE(doubleClickFrame(1, "stack_tab")) << "the Stack tab does not list two frames";
    Probed caller;
    EXPECT_TRUE(WaitUntil([&] {
        caller = Probe(main);
        return caller.locals.find("|big=[...] - length: 600:int[]{") != std::string::npos;
    })) << caller.locals;
    EXPECT_EQ(caller.locals.find("x=5:int"), std::string::npos) << caller.locals;
    EXPECT_TRUE(caller.stack.starts_with("Later.run(java.lang.Object) line 4|Main.main(java.lang.String[]) line 9"))
        << caller.stack;
    ASSERT_TRUE(doubleClickFrame(0, "stack_tab_again"));
    Probed callee;
    EXPECT_TRUE(WaitUntil([&] {
        callee = Probe(main);
        return callee.locals.find("x=5:int") != std::string::npos;
    })) << callee.locals;
    // (The Locals tab is in front again: the object row clicked below is its.)

    // The VM killed under the stopped program.
    const pid_t vm = JavaVmOf(Program().WorkDir());
    ASSERT_GT(vm, 0);
    ASSERT_EQ(::kill(vm, SIGKILL), 0);
    Probed killed;
    EXPECT_TRUE(WaitUntil([&] {
        killed = Probe(main);
        return killed.stops.find("Process") == std::string::npos && killed.stops.find("JPDA") == std::string::npos;
    })) << killed.stops << " / " << killed.output;
    // A menu opens at once: a program waiting on the dead connection would
    // not answer for many seconds (two allowed for a loaded test machine).
    ASSERT_TRUE(FocusWindow(main));
    ASSERT_TRUE(Key("alt+t"));
    EXPECT_TRUE(WaitUntil(
        [&] {
            for (const WindowInfo& top : ViewableTopLevelsTopFirst())
                if (top.overrideRedirect && top.height > 40) return true;
            return false;
        },
        Ms(2000)))
        << "no menu within two seconds";
    ASSERT_TRUE(Keys(main, {"Escape", "Escape"}));
    // The object row of Later's frame expanded now: no data.
    const auto afterShot = Program().Shot(main, "killed");
    ASSERT_TRUE(afterShot);
    const TableView left = FindTable(*afterShot, afterShot->Height() * 2 / 3, afterShot->Width() * 14 / 100);
    ASSERT_GE(left.rows.size(), 1u) << killed.locals;
    ASSERT_TRUE(Click(main, left.left + 9, left.rows[0]));
    Probed noData;
    EXPECT_TRUE(WaitUntil([&] {
        noData = Probe(main);
        return noData.locals.find("Data not available") != std::string::npos;
    })) << noData.locals;

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A program that ends with an exception nobody catches: its stack trace is
// in the output, and the connection ends as for any end of the VM.
TEST_F(JavaDebugTest, AnUncaughtExceptionShowsTheVMsStackTraceAndEndsTheConnection)
{
    const auto file = AddCompiledClass("Main", "public class Main {\n"
                                               "    static void fail() {\n"
                                               "        throw new IllegalStateException(\"broken on purpose\");\n"
                                               "    }\n"
                                               "    public static void main(String[] args) {\n"
                                               "        fail();\n"
                                               "    }\n"
                                               "}\n");
    AddProbe("Debug");
    const XWindow main = StartWith(file);
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(Keys(main, {"alt+j", "d"}));
    const Probed ended = ProbeUntil(main, "The Java VM has died");
    EXPECT_NE(ended.output.find("Exception in thread \"main\" java.lang.IllegalStateException: broken on purpose"),
              std::string::npos)
        << ended.output;
    EXPECT_NE(ended.output.find("at Main.fail(Main.java:3)"), std::string::npos) << ended.output;
    EXPECT_NE(ended.output.find("The Java VM has died"), std::string::npos) << ended.output;
    EXPECT_EQ(ended.stops.find("Process"), std::string::npos) << ended.stops;
    EXPECT_EQ(ended.stops.find("JPDA"), std::string::npos) << ended.stops;

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A script's debugger attaches to a VM the test started as the agent's
// server: Tools/Stop lists "JPDA debugger", and stopping it ends the
// connection and runs the debugger's clean-up script.
TEST_F(JavaDebugTest, ToolsStopEndsAConnectionToAVMStartedElsewhere)
{
    AddCompiledClass("Wait", "public class Wait {\n"
                             "    public static void main(String[] args) throws Exception {\n"
                             "        Thread.sleep(60000);\n"
                             "    }\n"
                             "}\n");
    const auto work = Program().WorkDir();
    const auto vmOut = work / "vm.out", vmPid = work / "vm.pid";
    const std::string start = "sh -c '" + kJavaHome + "/bin/java -agentlib:jdwp=transport=dt_socket,server=y,"
                              "suspend=y,address=127.0.0.1:0 -cp \"" + work.string() + "\" Wait > \"" +
                              vmOut.string() + "\" 2>&1 & echo $! > \"" + vmPid.string() + "\"'";
    ASSERT_EQ(std::system(start.c_str()), 0);
    std::string port;
    ASSERT_TRUE(WaitUntil([&] {
        const std::string text = ReadFileText(vmOut);
        const std::string marker = "Listening for transport dt_socket at address: ";
        const auto at = text.find(marker);
        if (at == std::string::npos) return false;
        port = std::to_string(std::atoi(text.c_str() + at + marker.size()));
        return port != "0";
    })) << ReadFileText(vmOut);
    struct Killer {
        std::filesystem::path pid;
        ~Killer() { std::system(("kill -9 $(cat '" + pid.string() + "') 2>/dev/null").c_str()); }
    } killer{vmPid};

    const auto ended = work / "ended.txt";
    Program().AddTool("Check/cleanup.script",
                      Js("function OnNotify(text) {\n"
                         "  var o = Host.getOutput('Probe');\n"
                         "  o.openLog('" + ended.string() + "');\n"
                         "  o.writeLog('ended');\n"
                         "  o.closeLog();\n"
                         "}"));
    // The first probe attaches.
    BindHotKey(Program().AddTool(
        "Check/probe.script",
        Js("function DoCommand(id, p) {\n"
           "  if (Application.getConfiguration('Check', 'round', '0') == '0') {\n"
           "    var d = Java.newJDKDebugger('', '', 'Check/cleanup.script', 0, Host.getOutput('Debug'),\n"
           "      '-agentlib:jdwp=transport=dt_socket,server=y,address=127.0.0.1:" + port + "');\n"
           "    Host.setGlobal('Attached', d);\n"
           "    d.resume();\n"
           "  }\n"
           "  Probe();\n"
           "}\n" + ProbeFunction("Debug"))));
    const XWindow main = StartAndWaitForMainWindow();
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    Probed attached;
    ASSERT_TRUE(WaitUntil([&] {
        attached = Probe(main);
        return attached.stops.find("JPDA debugger") != std::string::npos;
    })) << attached.output << " / " << attached.stops;

    // Tools/Stop: the connection ends and the clean-up script runs.
    ASSERT_TRUE(Keys(main, {"alt+t", "s", "Return"}));
    // The log is written as UTF-16: any content will do.
    const bool cleaned = WaitUntil([&] { return !ReadFileText(ended).empty(); });
    const Probed after = Probe(main);
    EXPECT_TRUE(cleaned) << after.output;
    EXPECT_EQ(after.stops.find("JPDA"), std::string::npos) << after.stops;

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// Tools/Stop on jdb stopped at a breakpoint asks it to exit: the session
// ends by itself and takes the arrow and its entries with it.
TEST_F(JavaDebugTest, ToolsStopOnAStoppedJdbSessionEndsIt)
{
    const auto file = AddCompiledClass("Loop", "public class Loop {\n"
                                               "    public static void main(String[] args) throws Exception {\n"
                                               "        for (int i = 0; ; i++) {\n"
                                               "            Thread.sleep(10);\n"
                                               "        }\n"
                                               "    }\n"
                                               "}\n");
    AddProbe("Debug");
    const XWindow main = StartWith(file);
    ASSERT_NE(main, 0u);
    // The breakpoint through Java/Toggle Breakpoint, in the loop.
    CaretToLine(main, 3);
    ASSERT_TRUE(Keys(main, {"alt+j", "b"}));
    ASSERT_GE(WaitForMargin(main, "breakpoint", [](const Margin& m) { return m.disc >= 0; }).disc, 0);
    ASSERT_GE(DebugUntilStopped(main).arrow, 0) << Probe(main).output;
    const Probed running = Probe(main);
    EXPECT_EQ(running.stops, "Stop JDB|Stop JDB") << "an exit entry and a stop entry";

    // One Tools/Stop: the newest entry asks jdb to exit.
    const Probed ended = StopUntilEnded(main);
    EXPECT_NE(ended.output.find("Debug Session Ended"), std::string::npos) << ended.output;
    EXPECT_EQ(ended.stops.find("JDB"), std::string::npos) << ended.stops;
    EXPECT_LT(WaitForMargin(main, "ended", [](const Margin& m) { return m.arrow < 0; }).arrow, 0);

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A script drives gdb through Application.newCLDebugger: its prompt script
// recognises "(gdb) ", a command's callback gets gdb's reply lines with its
// context, a handler pattern runs its script with the whole line, and with
// no exit command the first Tools/Stop terminates gdb, leaving no entry.
TEST_F(JavaDebugTest, AScriptDrivesGdbAndToolsStopEndsIt)
{
    if (!std::filesystem::exists("/usr/bin/gdb")) GTEST_SKIP() << "gdb is not installed";
    const auto text = Program().AddDocument("Notes.txt", "notes\n");
    Program().AddTool("Check/prompt.script",
                      Js("function OnEvent(text) {\n"
                         "  if (!/\\(gdb\\) $/.test(String(text))) return 0;\n"
                         "  var n = Number(Application.getConfiguration('Check', 'prompts', '0')) + 1;\n"
                         "  Application.setConfiguration('Check', 'prompts', String(n));\n"
                         "  return 1;\n"
                         "}"));
    Program().AddTool("Check/marker.script",
                      Js("function OnNotify(text) {\n"
                         "  Application.setConfiguration('Check', 'marker', escape(String(text)));\n"
                         "}"));
    // First press: the debugger, which says a line before it reads any
    // command; second: a command with its callback; then the probe.
    BindHotKey(Program().AddTool(
        "Check/gdb.script",
        Js("function DoCommand(id, p) {\n"
           "  var step = Number(Application.getConfiguration('Check', 'step', '0'));\n"
           "  Application.setConfiguration('Check', 'step', String(step + 1));\n"
           "  if (step == 0) {\n"
           "    var d = Application.newCLDebugger('/usr/bin/gdb', 'gdb -q -nx -ex \"echo Marker seen\\\\n\"', '', 0,\n"
           "                                      Host.getOutput('GDB'));\n"
           "    d.debugPrompt = 'Check/prompt.script';\n"
           "    d.addHandler('Marker', 'Check/marker.script');\n"
           "    Host.setGlobal('Gdb', d);\n"
           "    d.resume();\n"
           "  } else if (step == 1) {\n"
           "    Host.getGlobal('Gdb').sendCommand('print 6*7\\n', false, function (reply, context) {\n"
           "      Application.setConfiguration('Check', 'reply', escape(String(reply)) + ' ' + context);\n"
           "    }, 'ctx');\n"
           "  } else {\n"
           "    Probe();\n"
           "  }\n"
           "}\n" + ProbeFunction("GDB"))));
    const XWindow main = StartAndWaitForMainWindow({text.string()});
    ASSERT_NE(main, 0u);
    SettleAfterStart(main);
    ASSERT_TRUE(Keys(main, {"ctrl+shift+F6"}));
    // The handler got the whole line; gdb's first prompt follows it.
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("marker").empty() && !SettingValue("prompts").empty(); }, Ms(20000)))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("marker"), "Marker%20seen%0D%0A");
    ASSERT_TRUE(Keys(main, {"ctrl+shift+F6"}));
    ASSERT_TRUE(WaitUntil([&] { return !SettingValue("reply").empty(); }, Ms(20000)))
        << ReadFileText(Program().SettingsFile());
    EXPECT_EQ(SettingValue("reply"), "%241%20%3D%2042%0D%0A ctx");
    const Probed running = Probe(main);
    EXPECT_EQ(running.stops, "Stop Command line debugger|Stop Debugger");

    // No exit command: the first Tools/Stop ends gdb at once.
    const Probed ended = StopUntilEnded(main);
    EXPECT_NE(ended.output.find("Debug Session Ended"), std::string::npos) << ended.output;
    EXPECT_EQ(ended.stops, "Stop...");

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

// A ProgramCounter moved within a file, to the same line (false), to
// another file (the first file's arrow goes) and released (no arrow).
TEST_F(JavaDebugTest, AProgramCounterShowsOneArrowAndTakesItAwayWhenReleased)
{
    const auto first = Program().AddDocument("First.java", "class First {\n  int a;\n  int b;\n  int c;\n  int d;\n}\n");
    const auto second = Program().AddDocument("Second.java", "class Second {\n  int a;\n  int b;\n}\n");
    const auto script = Program().AddTool(
        "Check/counter.script",
        Js("function DoCommand(id, p) {\n"
           "  var step = Number(Application.getConfiguration('Check', 'step', '0'));\n"
           "  var a = Host.openEditor('" + first.string() + "', true);\n"
           "  var pc = Host.getGlobal('PC');\n"
           "  if (step == 0) {\n"
           "    pc = Host.newProgramCounter();\n"
           "    Host.setGlobal('PC', pc);\n"
           "    Application.setConfiguration('Check', 'moves', pc.type + ' ' + pc.moveTo(a, 1) + ' ' + pc.lineIndex);\n"
           "  } else if (step == 1) {\n"
           "    var same = pc.moveTo(a, 1);\n"
           "    Application.setConfiguration('Check', 'moves', same + ' ' + pc.moveTo(a, 3) + ' ' + pc.lineIndex);\n"
           "  } else if (step == 2) {\n"
           "    var b = Host.openEditor('" + second.string() + "', true);\n"
           "    var moved = pc.moveTo(b, 2);\n"
           "    a.setActive();\n"
           "    Application.setConfiguration('Check', 'moves', moved + ' ' + pc.path);\n"
           "  } else if (step == 3) {\n"
           "    try { pc.moveTo('First.java', 1); } catch (e) { Application.setConfiguration('Check', 'refused', e.description); }\n"
           "    Host.openEditor('" + second.string() + "', true).setActive();\n"
           "    Application.setConfiguration('Check', 'moves', 'shown');\n"
           "  } else {\n"
           "    pc = null;\n"
           "    Host.removeGlobal('PC');\n"
           "    CollectGarbage();\n"
           "    Host.openEditor('" + second.string() + "', true).setActive();\n"
           "    Application.setConfiguration('Check', 'moves', 'released');\n"
           "  }\n"
           "  Application.setConfiguration('Check', 'step', String(step + 1));\n"
           "}"));
    // Each step runs on a thread of its own, whose script engine goes when
    // the step ends: between steps only the global holds the counter.
    BindHotKey(Program().AddTool("Check/launch.script",
                                 Js("function DoCommand(id, p) { Host.run('" + script.string() + "', true); }")));
    const XWindow main = StartWith(first);
    ASSERT_NE(main, 0u);
    const auto press = [&](int step) {
        ASSERT_TRUE(Keys(main, {"ctrl+shift+F6"}));
        ASSERT_TRUE(WaitUntil([&] { return SettingValue("step") == std::to_string(step + 1); }))
            << ReadFileText(Program().SettingsFile());
    };

    press(0);
    EXPECT_EQ(SettingValue("moves"), "ProgramCounter true 1");
    const Margin one = WaitForMargin(main, "counter-first", [](const Margin& m) { return m.arrow >= 0; });
    ASSERT_GE(one.arrow, 0);
    ASSERT_GT(one.lineHeight, 8);
    press(1);
    EXPECT_EQ(SettingValue("moves"), "false true 3");
    const Margin moved = WaitForMargin(main, "counter-moved", [&](const Margin& m) { return m.arrow > one.arrow; });
    EXPECT_LE(std::abs(moved.arrow - (one.arrow + 2 * one.lineHeight)), 3) << moved.arrow << " after " << one.arrow;
    // To the other file: the first shows no arrow any more.
    press(2);
    EXPECT_EQ(SettingValue("moves"), "true " + second.string());
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "First.java"); })) << WindowTitle(main);
    EXPECT_LT(WaitForMargin(main, "counter-gone-first", [](const Margin& m) { return m.arrow < 0; }).arrow, 0);
    press(3);
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Second.java"); })) << WindowTitle(main);
    const Margin there = WaitForMargin(main, "counter-second", [](const Margin& m) { return m.arrow >= 0; });
    EXPECT_GE(there.arrow, 0);
    // Released: no arrow in the file it was in.
    press(4);
    EXPECT_EQ(SettingValue("refused"), "Invalid parameter 1 in call to ProgramCounter.moveTo. Expected Editor object.");
    ASSERT_TRUE(WaitUntil([&] { return TitleNames(main, "Second.java"); })) << WindowTitle(main);
    EXPECT_LT(WaitForMargin(main, "counter-released", [](const Margin& m) { return m.arrow < 0; }).arrow, 0);

    ExitThroughFileMenu();
    EXPECT_EQ(Program().SanitizerReport(), "");
}

} // namespace
