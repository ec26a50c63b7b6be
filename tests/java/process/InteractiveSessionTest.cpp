// Interactive sessions with real children (sh, cat, seq): what reaches the
// output panel and when, the input they are given, how they end, and what
// they leave behind.
#include "java/process/InteractiveSession.h"

#include "app/shared/CodePages.h"
#include "platform/base/codepage.h"
#include "java/process/CStopInteractiveProcessCommand.h"
#include "java/process/DebuggerSessionOwner.h"
#include "java/process/InteractData.h"
#include "java/process/QueuedCommand.h"
#include "platform/base/process.h"
#include "platform/base/thread.h"
#include "tests/app/CountedDispatch.h"
#include "tests/java/process/SessionTestFrame.h"

#include <csignal>

namespace {

using namespace session_test;
using namespace std::chrono_literals;

class InteractiveSessionTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        savedCodePage = g_defaultCodePage;
        g_defaultCodePage = CP_UTF8;
    }
    void TearDown() override
    {
        if (session) {
            WaitForOutput("Interactive Session Ended");
            ReleaseSession(session);
        }
        SessionTest::TearDown();
        g_defaultCodePage = savedCodePage;
    }
    // Starts `sh -c script` held, keeps a reference for the test, sets the
    // end script and lets the child run.
    void Start(const std::string& script, bool stopEntry = true, const char16_t* program = u"/bin/sh",
               std::u16string commandLine = {})
    {
        if (commandLine.empty()) commandLine = u"sh -c \"" + vesk::Utf8ToUtf16(script) + u"\"";
        session = StartInteractiveSession(nullptr, 0, program, commandLine.c_str(), stopEntry, CREATE_SUSPENDED);
        ASSERT_NE(session, nullptr);
        AddSessionReference(session);
        session->endScript = u"end.script";
        ::ResumeThread(session->threadHandle);
    }
    void Send(const char16_t* text, bool echo = false) { session->QueueCommand(new QueuedCommand(text, echo)); }
    // Each append with its kind, "text|kind" a line.
    std::string AppendsWithKinds()
    {
        std::string all;
        for (const Append& a : frame->Appends()) all += a.text + "|" + std::to_string(a.kind) + "\n";
        return all;
    }
    int EndScriptRuns()
    {
        int runs = 0;
        for (const ScriptRun& r : frame->ScriptRuns())
            if (r.path == "end.script" && r.text.empty()) ++runs;
        return runs;
    }

    InteractData* session = nullptr;
    int savedCodePage = 0;
};

// The text goes to cat as given; with echo off the output gets a line break
// first, with echo on the text itself as a status line. Ctrl+Z closes cat's
// input, so it ends; the end comes after all of its output, and the stop
// entry's end script runs once.
TEST_F(InteractiveSessionTest, CatTakesQueuedTextsUntilCtrlZ)
{
    Start("", true, u"/bin/cat", u"cat");
    Send(u"abc\n");
    ASSERT_TRUE(WaitForOutput("abc\r\n"));
    Send(u"no line end", true);
    Send(u"\x1a" u"more");
    Send(u"left in the queue\n");
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended\r\n"));
    EXPECT_EQ(AppendsWithKinds(), "\r\n|-4\n"
                     "abc\r\n|-4\n"
                     "no line end|-3\n"
                     "\r\n|-4\n"
                     "no line end\r\n|-4\n"
                     "Interactive Session Ended\r\n|-4\n");
    EXPECT_TRUE(WaitFor([&] { return EndScriptRuns() == 1; }));
    EXPECT_EQ(GetStopCommandAt(0), nullptr);
}

// Waking the session thread with nothing queued writes nothing again.
TEST_F(InteractiveSessionTest, WakeUpWithEmptyQueueWritesNothing)
{
    Start("", true, u"/bin/cat", u"cat");
    Send(u"once\n");
    ASSERT_TRUE(WaitForOutput("once\r\n"));
    for (int i = 0; i < 5; ++i) ::SetEvent(session->queueEvent);
    Send(u"twice\n");
    ASSERT_TRUE(WaitForOutput("twice\r\n"));
    Send(u"\x1a");
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended"));
    const std::string out = frame->Output();
    EXPECT_EQ(out.find("once"), out.rfind("once"));
}

// Complete lines show at once and a prompt without a line end within half a
// second; the answer to it follows. A prompt that arrives on its own shows
// only once no byte has come for the partial-line delay.
TEST_F(InteractiveSessionTest, LinesAtOncePromptAfterDelay)
{
    Start("printf 'one\\ntwo\\n'; sleep 0.4; printf 'Name? '; read n; echo Hello $n");
    ASSERT_TRUE(WaitForOutput("two\r\n"));
    const auto linesShown = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForOutput("Name? "));
    const auto promptShown = std::chrono::steady_clock::now();
    EXPECT_GE(promptShown - linesShown, 400ms + std::chrono::milliseconds(kPartialLineDelayMs) - 50ms);
    EXPECT_EQ(frame->Output(), "one\r\ntwo\r\nName? ");
    Send(u"Bob\n");
    ASSERT_TRUE(WaitForOutput("Hello Bob\r\n"));
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended"));
    EXPECT_EQ(frame->Output(), "one\r\ntwo\r\nName? \r\nHello Bob\r\nInteractive Session Ended\r\n");
}

// Bytes that are no text, or no line: each shown as well as it can be,
// nothing lost.
TEST_F(InteractiveSessionTest, BadOutputIsShownWhole)
{
    struct Case {
        const char* name;
        std::string script;
        std::string shown;
    };
    const Case cases[] = {
        {"invalid UTF-8", "printf 'a\\377b\\n'", "a\xEF\xBF\xBD" "b\r\n"},
        {"NUL bytes", "printf 'a\\000b\\000\\n'", "ab\r\n"},
        {"runs of backspaces", "printf 'abcd\\b\\b\\b\\b\\b\\bxy\\n'", "xy\r\n"},
        {"a character split between two writes", "printf 'caf\\303'; sleep 0.3; printf '\\251\\n'",
         "caf\xC3\xA9\r\n"},
        {"a last line without a line end", "printf last", "last\r\n"},
    };
    const std::string ended = "Interactive Session Ended\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t from = frame->Output().size();
        Start(c.script);
        ASSERT_TRUE(WaitFor([&] { return frame->Output().find(ended, from) != std::string::npos; }));
        EXPECT_EQ(frame->Output().substr(from), c.shown + ended);
        ReleaseSession(session);
        session = nullptr;
    }
}

TEST_F(InteractiveSessionTest, MegabyteLineWithoutLineEnd)
{
    Start("head -c 1048576 /dev/zero | tr '\\0' x; sleep 5");
    const std::string big(1 << 20, 'x');
    ASSERT_TRUE(WaitFor([&] { return frame->Output().size() >= big.size(); }));
    EXPECT_EQ(frame->Output(), big);
    StopNewestCommand();
}

// A child that exits at once, or is killed from outside, ends its session;
// a session without a stop entry runs no end script and leaves no handle open.
TEST_F(InteractiveSessionTest, EndsWhenChildEndsAndLeavesNothingOpen)
{
    Start("exit 3", false);
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended\r\n"));
    ReleaseSession(session);
    session = nullptr;
    EXPECT_TRUE(WaitFor([&] { return vesk::OpenHandleCount() <= handlesBefore; }, 5s)) << "a handle was left open";
    EXPECT_EQ(EndScriptRuns(), 0);

    Start("echo started; exec sleep 60");
    ASSERT_TRUE(WaitForOutput("started"));
    ::kill(static_cast<pid_t>(::GetProcessId(session->processHandle)), SIGKILL);
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended\r\n"));
    EXPECT_TRUE(WaitFor([&] { return EndScriptRuns() == 1; }));
}

// Tools/Stop: the child is terminated, the session ends and the end script
// runs once.
TEST_F(InteractiveSessionTest, StopEntryTerminatesTheChild)
{
    Start("echo looping; while :; do :; done");
    ASSERT_TRUE(WaitForOutput("looping"));
    CStopCommand* entry = GetStopCommandAt(0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::u16string(entry->m_name.View()), u"Process");
    EXPECT_TRUE(StopNewestCommand());
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended\r\n"));
    EXPECT_TRUE(WaitFor([&] { return EndScriptRuns() == 1; }));
    DWORD code = 0;
    EXPECT_TRUE(::GetExitCodeProcess(session->processHandle, &code));
    EXPECT_NE(code, STILL_ACTIVE);
}

// Many lines arrive whole and in order.
TEST_F(InteractiveSessionTest, ManyLinesOfSeq)
{
    Start("", true, u"/usr/bin/seq", u"seq 20000");
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended"));
    std::string expected;
    for (int i = 1; i <= 20000; ++i) expected += std::to_string(i) + "\r\n";
    EXPECT_EQ(frame->Output(), expected + "Interactive Session Ended\r\n");
}

// A debugger owner holds one reference; when the session is left with it
// alone, the owner lets go of the session and the session's reference on the
// owner goes.
class FakeOwner : public DebuggerSessionOwner {
public:
    void DetachProcessSession() override
    {
        ++detached;
        InteractData* s = session;
        session = nullptr;
        ReleaseSession(s);
    }
    IDispatch* OwnerDispatch() override { return &dispatch; }
    InteractData* session = nullptr;
    int detached = 0;
    CountedDispatch dispatch;
};

TEST_F(InteractiveSessionTest, DebuggerOwnerIsDetachedAtTheEnd)
{
    FakeOwner owner;
    InteractData* s = StartInteractiveSession(nullptr, 0, u"/bin/sh", u"sh -c \"echo hi\"", true, CREATE_SUSPENDED);
    ASSERT_NE(s, nullptr);
    AddSessionReference(s);
    owner.session = s;
    s->debuggerOwner = &owner;
    owner.dispatch.AddRef();
    ::ResumeThread(s->threadHandle);
    ASSERT_TRUE(WaitForOutput("Interactive Session Ended"));
    EXPECT_TRUE(WaitFor([&] { return owner.detached == 1 && owner.dispatch.refs == 1; }))
        << owner.detached << " detaches, " << owner.dispatch.refs << " references";
    EXPECT_EQ(owner.session, nullptr);
}

} // namespace
