// The VM debugger's view of a real JVM: a class prepared and stopped at a
// breakpoint, then its threads, groups, frames, methods, line and variable
// tables, values of locals, object fields and array elements, each read over
// the connection; one description per class, kept for the run.
#include "tests/java/msvm/MsvmJvm.h"

#include "java/jdwp/JDWPConstants.h"

#include <algorithm>

namespace {

using msvmtest::MsvmJvm;

// One test walks through a whole debugging session, and each step uses ids obtained by the one
// before. A class prepare event gives the class, its methods and line table give the place for a
// breakpoint, and the hit gives the thread whose frames and values are read. The JVM must stay
// suspended while it is read, so each resume comes only after everything wanted from that stop has
// been fetched.
class MsvmDebuggeeTest : public MsvmJvm {};

// The numbers at the right are the Java lines. The test stops at 7 and steps to 8, so a line added
// above them shifts both.
const char* const kSource = "public class Main {\n"                                  // 1
                            "    static class Point { int x = 3; long y = -4; }\n"   // 2
                            "    public static void main(String[] args) {\n"         // 3
                            "        int count = 7;\n"                               // 4
                            "        int[] a = {5, 6, 7};\n"                         // 5
                            "        Point p = new Point();\n"                       // 6
                            "        System.out.println(count + a[0] + p.x);\n"      // 7
                            "    }\n"                                                // 8
                            "}\n";

std::string Names(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names) text += n + "|";
    return text;
}

TEST_F(MsvmDebuggeeTest, AStoppedProgramIsReadOverTheConnection)
{
    if (!Launch("msvm-debuggee", kSource)) GTEST_SKIP() << "no JDK";
    ASSERT_TRUE(WaitForEvent(MsvmEvent::kStarted));
    MsvmBytes match;
    match.U8(jdwp::MOD_CLASS_MATCH).String("Main");
    // Asked for before the first resume, or Main could be prepared and run without being noticed.
    // The one modifier limits the event to the class Main.
    ASSERT_GE(connection->SetEventRequest(jdwp::EVENT_CLASS_PREPARE, 2, 1, match), 0);
    ASSERT_TRUE(vm->Resume());
    const auto prepared = WaitForEvent(jdwp::EVENT_CLASS_PREPARE);
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->signature, "LMain;");
    const std::uint64_t main = prepared->classId;
    EXPECT_EQ(vm->ClassName(main), "Main");
    EXPECT_EQ(vm->SourceName(main), "Main");

    // One description per class: the same methods are handed out again.
    const std::vector<MsvmMethod>& methods = vm->Methods(main);
    // The addresses are compared, not the contents: the second call must return the very same
    // list, not an equal copy.
    EXPECT_EQ(&methods, &vm->Methods(main));
    const auto mainMethod = std::find_if(methods.begin(), methods.end(), [](const MsvmMethod& m) { return m.name == "main"; });
    ASSERT_NE(mainMethod, methods.end());
    const MsjDebugLineTable& lines = vm->LineTable(main, mainMethod->id);
    EXPECT_EQ(&lines, &vm->LineTable(main, mainMethod->id));
    // Turns a source line into the code index that a breakpoint needs; it is empty when the table
    // has no code for that line.
    const auto at7 = lines.BreakpointOffset(7);
    ASSERT_TRUE(at7);
    ASSERT_GE(vm->SetBreakpoint(MsvmLocation{1, main, mainMethod->id, *at7}), 0);
    ASSERT_TRUE(vm->Resume());
    const auto hit = WaitForEvent(jdwp::EVENT_BREAKPOINT);
    ASSERT_TRUE(hit);
    EXPECT_EQ(vm->LineOf(hit->location), 7);

    // The thread, its group and the groups above it.
    EXPECT_EQ(vm->ThreadName(hit->thread).value_or("?"), "main");
    const std::uint64_t group = vm->ThreadGroup(hit->thread);
    ASSERT_NE(group, 0u);
    EXPECT_EQ(vm->GroupName(group).value_or("?"), "main");
    const std::vector<std::uint64_t> top = vm->TopLevelGroups();
    // The JVM has a single top group, "system", and "main" is looked for among its children.
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(vm->GroupName(top[0]).value_or("?"), "system");
    const auto children = vm->Children(top[0]);
    EXPECT_NE(std::find(children.groups.begin(), children.groups.end(), group), children.groups.end());
    const auto threads = vm->Children(group).threads;
    EXPECT_NE(std::find(threads.begin(), threads.end(), hit->thread), threads.end());
    const std::vector<std::uint64_t> all = vm->AllThreads();
    EXPECT_NE(std::find(all.begin(), all.end(), hit->thread), all.end());

    // The frames and the locals of the top one.
    const std::vector<MsvmFrame> frames = vm->Frames(hit->thread);
    // main was called by the JVM itself, so no Java frame lies below it.
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].location, hit->location);
    std::vector<MsvmVariable> live;
    std::vector<std::string> names;
    for (const MsvmVariable& v : vm->Variables(main, mainMethod->id))
        if (v.LiveAt(hit->location.index)) {
            live.push_back(v);
            names.push_back(v.name);
        }
    // Sorted because the table's order is not what is tested. `live` keeps its own order, since
    // the values come back in the order of the variables asked for.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Names(names), "a|args|count|p|");
    const auto values = vm->FrameValues(hit->thread, frames[0].id, live);
    ASSERT_TRUE(values);
    for (std::size_t i = 0; i < live.size(); ++i) {
        const MsvmValue& value = (*values)[i];
        if (live[i].name == "count") {
            EXPECT_EQ(value.Kind(), MsjKind::Int);
            // Bytes() gives the lowest byte first, unlike the numbers on the wire, so 7 is 7, 0,
            // 0, 0.
            EXPECT_EQ(value.Bytes(), (std::vector<std::uint8_t>{7, 0, 0, 0}));
        } else if (live[i].name == "a") {
            EXPECT_EQ(vm->ArrayLength(value.object).value_or(-1), 3);
            // Starts at index 1 and takes two elements: of {5, 6, 7} these are 6 and 7.
            const auto elements = vm->ArrayValues(value.object, 1, 2);
            ASSERT_TRUE(elements);
            ASSERT_EQ(elements->size(), 2u);
            EXPECT_EQ((*elements)[0].bits, 6u);
            EXPECT_EQ((*elements)[1].bits, 7u);
        } else if (live[i].name == "p") {
            const std::uint64_t point = vm->ObjectClass(value.object);
            EXPECT_EQ(vm->ClassName(point), "Main$Point");
            // An inner class finds the file of its outer class.
            EXPECT_EQ(vm->SourceName(point), "Main");
            const std::vector<MsvmField>& fields = vm->Fields(point);
            EXPECT_EQ(&fields, &vm->Fields(point));
            const auto fieldValues = vm->ObjectValues(value.object, fields);
            ASSERT_TRUE(fieldValues);
            ASSERT_EQ(fields.size(), 2u);
            EXPECT_EQ(fields[0].name, "x");
            EXPECT_EQ((*fieldValues)[0].bits, 3u);
            EXPECT_EQ(fields[1].name, "y");
            // The bits are kept unsigned, so a negative long shows its value only after the cast.
            EXPECT_EQ(std::int64_t((*fieldValues)[1].bits), -4);
        }
    }

    // A line step over the print stops on the next line.
    ASSERT_GE(vm->StepLine(hit->thread, jdwp::STEP_OVER), 0);
    ASSERT_TRUE(vm->Resume());
    const auto stepped = WaitForEvent(jdwp::EVENT_SINGLE_STEP);
    ASSERT_TRUE(stepped);
    EXPECT_EQ(vm->LineOf(stepped->location), 8);
    ASSERT_TRUE(vm->Resume());
    EXPECT_TRUE(WaitForEvent(MsvmEvent::kEnded));
    connection.reset();
}

} // namespace
