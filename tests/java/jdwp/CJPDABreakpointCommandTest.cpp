// Breakpoints and steps against a real VM: a breakpoint set before its class
// is loaded, two breakpoints sharing one class load, a breakpoint and a step
// reported in one event packet, stepping over, into and out, clearing, and
// error replies.
#include "java/jdwp/CJPDABreakpointCommand.h"

#include "tests/java/jdwp/JDWPRealVMFixture.h"

#include "java/jdwp/CJPDAClearBreakpointCommand.h"
#include "java/jdwp/CJPDALoadClassViaIDFor.h"
#include "java/jdwp/CJPDAStackFrameCommand.h"
#include "java/jdwp/CJPDAStepCommand.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

#include <gtest/gtest.h>

namespace {

using namespace jdwptest;

// Drives a debug session against a running Java program and judges it by the transcript it leaves.
// The fixture compiles the program once for the suite, and each test then makes its own
// connection, queues commands, resumes the VM and waits for the expected text before going on.
// That waiting matters, because replies and events arrive in their own time and a step makes sense
// only while a thread is stopped. The tests name source lines by number, so a line added to or
// removed from the Java texts shifts their expectations.
class BreakpointVM : public RealVM {
protected:
    static void SetUpTestSuite()
    {
        dir = CompileProgram("breakpoints", {{"Main.java", "public class Main {\n"                       // 1
                                                           "    public static void main(String[] a) {\n" // 2
                                                           "        int count = 1;\n"                     // 3
                                                           "        count = count + 1;\n"                 // 4
                                                           "        Helper helper = new Helper();\n"      // 5
                                                           "        int sum = helper.add(count, 3);\n"    // 6
                                                           "        System.out.println(\"sum \" + sum);\n" // 7
                                                           "    }\n"
                                                           "}\n"},
                                             {"Helper.java", "public class Helper {\n"            // 1
                                                             "    public int add(int a, int b) {\n" // 2
                                                             "        int r = a + b;\n"             // 3
                                                             "        return r;\n"                  // 4
                                                             "    }\n"
                                                             "    public native void outside();\n"
                                                             "}\n"}});
    }
    static void TearDownTestSuite()
    {
        // The folder is empty when nothing was compiled, and then there is nothing to remove.
        if (!dir.empty()) fs::remove_all(dir);
    }
    void SetUp() override
    {
        // An empty folder stands for a missing compiler: the tests are skipped, not failed.
        if (dir.empty()) GTEST_SKIP() << "javac is not installed";
    }

    // Static because the compiled program is shared by the tests of the suite.
    static inline fs::path dir;
};

void Step(int depth) { Queue(new CJPDAStepCommand(depth), true); }

void Continue() { Resume(CJPDASession::Active()); }

TEST_F(BreakpointVM, DeferredBreakpointsHitsAndSteps)
{
    Connection c;
    c.session->m_trace = true;
    // Queued before anything is loaded: held until the VM starts, then
    // deferred until the class is prepared.
    c.session->QueueCommand(new CJPDABreakpointCommand(u"Main", 3), false);
    Attach(c, dir);
    // The version reply shows that the connection works; the program is resumed only after it.
    ASSERT_TRUE(c.transcript.WaitFor("<Version>"));
    Continue();
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:3\n")) << c.transcript.Text();
    {
        // One copy of the transcript serves the checks of this block, so they all judge the same
        // state.
        const std::string t = c.transcript.Text();
        EXPECT_NE(t.find("\r\nDeferring breakpoint in: Main at line 3\r\n"), std::string::npos) << t;
        EXPECT_NE(t.find("Setting class load event for class Main\r\n"), std::string::npos) << t;
        EXPECT_NE(t.find("Class Main loaded - "), std::string::npos) << t;
        EXPECT_NE(t.find("Breakpoint set in Main at line 3 offset 0 in main\r\n"), std::string::npos) << t;
        EXPECT_NE(t.find("Breakpoint hit: Main.main at line 3\r\n"), std::string::npos) << t;
    }

    // Two breakpoints in a class not loaded yet share one load; the same
    // breakpoint again is not set twice.
    Queue(new CJPDABreakpointCommand(u"Helper", 3));
    Queue(new CJPDABreakpointCommand(u"Helper", 4));
    Queue(new CJPDABreakpointCommand(u"Main", 3));
    Step(jdwp::STEP_OVER);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:4\n")) << c.transcript.Text();
    Step(jdwp::STEP_OVER);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:5\n")) << c.transcript.Text();
    Step(jdwp::STEP_OVER); // loads Helper on the way
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:6\n")) << c.transcript.Text();
    ASSERT_TRUE(c.transcript.WaitFor("Breakpoint set in Helper at line 4", 20)) << c.transcript.Text();
    {
        const std::string t = c.transcript.Text();
        EXPECT_NE(t.find("\r\nDeferring breakpoint in: Helper at line 3\r\n"), std::string::npos) << t;
        EXPECT_NE(t.find("\r\nDeferring breakpoint in: Helper at line 4\r\n"), std::string::npos) << t;
        auto first = t.find("Setting class load event for class Helper");
        EXPECT_NE(first, std::string::npos) << t;
        // Searching on from one past the first match finds a second request, if there is one; the
        // check before it rules out that there was none at all.
        EXPECT_EQ(t.find("Setting class load event for class Helper", first + 1), std::string::npos) << t;
        EXPECT_NE(t.find("Breakpoint set in Helper at line 3 offset 0 in add\r\n"), std::string::npos) << t;
        auto set = t.find("Breakpoint set in Main at line 3");
        EXPECT_EQ(t.find("Breakpoint set in Main at line 3", set + 1), std::string::npos) << t;
    }

    // Into the call: the step and the breakpoint stop at one place, and both
    // are reported.
    Step(jdwp::STEP_INTO);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Helper:3\n", 20, 2)) << c.transcript.Text();
    // The stack of the stopped thread, the caller at its call.
    Queue(new CJPDAStackFrameCommand(-1));
    ASSERT_TRUE(c.transcript.WaitFor("<frames>")) << c.transcript.Text();
    EXPECT_NE(c.transcript.Text().find("<frames>Helper.add(int, int)int line 3|Main.main(java.lang.String[]) line 6|\n"),
              std::string::npos)
        << c.transcript.Text();
    // No such frame: nothing.
    Queue(new CJPDAStackFrameCommand(5));
    Continue();
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Helper:4\n")) << c.transcript.Text();
    // Out again: the caller is mid-line, at its call.
    Step(jdwp::STEP_OUT);
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:6\n", 20, 2)) << c.transcript.Text();
    Queue(new CJPDAStackFrameCommand(-1));
    ASSERT_TRUE(c.transcript.WaitFor("<frames>Main.main(java.lang.String[]) line 6|\n")) << c.transcript.Text();
    // The first "<frames>" belongs to the stack in Helper, and the next one must be the stack in
    // Main. A text posted for frame 5 would stand between them and make the two positions differ.
    EXPECT_EQ(c.transcript.Text().find("<frames>", c.transcript.Text().find("<frames>") + 1),
              c.transcript.Text().find("<frames>Main.main"))
        << "the request for a sixth frame posted something";

    Queue(new CJPDAClearBreakpointCommand(u"Main", 3));
    Queue(new CJPDAClearBreakpointCommand(u"Main", 99)); // none: nothing
    Continue();
    // With no breakpoint left ahead and no step pending, the program runs to its end.
    EXPECT_TRUE(c.transcript.WaitFor("The Java VM has died\r\n")) << c.transcript.Text();
    EXPECT_EQ(c.Ended(), 0u);
    const std::string t = c.transcript.Text();
    EXPECT_NE(t.find("Breakpoint cleared at Main line 3\r\n"), std::string::npos) << t;
    EXPECT_EQ(t.find("line 99"), std::string::npos) << t;
    EXPECT_EQ(t.find("VM error"), std::string::npos) << t;
    // count is 1 + 1 = 2 at the call, and add(2, 3) gives 5: the stops did not disturb the
    // program.
    EXPECT_NE(RestOfOutput().find("sum 5"), std::string::npos);
}

TEST_F(BreakpointVM, BreakpointsThatCannotBeSetAndErrorReplies)
{
    Connection c;
    c.session->QueueCommand(new CJPDABreakpointCommand(u"Main", 3), false);
    Attach(c, dir);
    ASSERT_TRUE(c.transcript.WaitFor("<Version>"));
    Continue();
    ASSERT_TRUE(c.transcript.WaitFor("<hit>Main:3\n")) << c.transcript.Text();
    // A line without code (a method's head), and a method breakpoint by name.
    auto* noCode = new CJPDABreakpointCommand(u"Main", 2);
    // The id is copied before the command is queued, so the pointer need not be used afterwards.
    const int noCodeId = noCode->m_commandId;
    Queue(noCode);
    // The CString argument selects the breakpoint by method name instead of by line number.
    Queue(new CJPDABreakpointCommand(u"Main", CString(u"main")));
    ASSERT_TRUE(c.transcript.WaitFor("Breakpoint set in Main at main\r\n")) << c.transcript.Text();
    EXPECT_NE(c.transcript.Text().find("\r\nBreakpoint could not be set for commandID = " + std::to_string(noCodeId) +
                                       " in Main at line 2\r\n"),
              std::string::npos)
        << c.transcript.Text();
    // A class the VM never named: its error, and the connection goes on.
    const std::uint8_t bytes[8] = {0, 0, 0, 0, 0, 0x7f, 0x12, 0x34};
    // The identifier is read from bytes through a packet reader, the way one from a reply would
    // be.
    JDWPPacketReader reader(bytes, sizeof bytes);
    CJPDAIdentifier bogus(JDWPIDKind::ReferenceType);
    bogus.Read(reader);
    auto* gone = new CJPDALoadClassViaIDFor(bogus);
    // Noted before queueing, since the error text is matched by this id.
    const int goneId = gone->m_commandId;
    Queue(gone);
    ASSERT_TRUE(c.transcript.WaitFor("VM error ")) << c.transcript.Text();
    EXPECT_NE(c.transcript.Text().find(" for commandID " + std::to_string(goneId) + " - "), std::string::npos)
        << c.transcript.Text();
    // Resuming after the error and reaching the program's normal end shows that an error reply
    // does not close the session.
    Continue();
    EXPECT_TRUE(c.transcript.WaitFor("The Java VM has died\r\n")) << c.transcript.Text();
    EXPECT_EQ(c.Ended(), 0u);
}

} // namespace
