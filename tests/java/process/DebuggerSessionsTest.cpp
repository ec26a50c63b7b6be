// jdb and command-line debugger sessions with the real debuggers: jdb of
// the JDK package and gdb, started here.
#include "java/process/DebuggerSessions.h"

#include "app/shared/CodePages.h"
#include "platform/base/codepage.h"
#include "java/process/InteractData.h"
#include "java/process/QueuedCommand.h"
#include "platform/base/process.h"
#include "platform/base/thread.h"
#include "tests/app/CountedDispatch.h"
#include "tests/java/process/SessionTestFrame.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using namespace session_test;
using namespace std::chrono_literals;
using vesk::Utf8ToUtf16;

// The JDK of the openjdk-17 package (never whatever else a machine has).
fs::path JdkBin()
{
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/jvm", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("java-17-openjdk", 0) == 0 && fs::exists(entry.path() / "bin" / "jdb")) return entry.path() / "bin";
    }
    return {};
}

class DebuggerSessionsTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        savedCodePage = g_defaultCodePage;
        g_defaultCodePage = CP_UTF8;
        dir = fs::temp_directory_path() / ("vesk_dbgsess_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        for (InteractData* s : sessions) ReleaseSession(s);
        sessions.clear();
        SessionTest::TearDown();
        fs::remove_all(dir);
        g_defaultCodePage = savedCodePage;
    }
    // Holds a reference for the test, lets `prepare` set the session's fields
    // and then lets the debugger run.
    InteractData* Keep(InteractData* session, const std::function<void(InteractData*)>& prepare = {})
    {
        EXPECT_NE(session, nullptr);
        if (!session) return nullptr;
        AddSessionReference(session);
        sessions.push_back(session);
        if (prepare) prepare(session);
        ::ResumeThread(session->threadHandle);
        return session;
    }
    // Compiles Main.java into the test's folder.
    bool CompileMain(const std::string& body)
    {
        std::ofstream(dir / "Main.java") << body;
        const std::string command = (JdkBin() / "javac").string() + " -g -d " + dir.string() + " " +
                                    (dir / "Main.java").string();
        return std::system(command.c_str()) == 0;
    }
    InteractData* StartJdb(int verbose, const std::function<void(InteractData*)>& prepare = {})
    {
        const std::u16string jdb = Utf8ToUtf16((JdkBin() / "jdb").string());
        const std::u16string line = u"jdb -classpath " + Utf8ToUtf16(dir.string()) + u" Main";
        return Keep(StartJdbSession(nullptr, 0, jdb.c_str(), line.c_str(), verbose, CREATE_SUSPENDED), prepare);
    }
    InteractData* StartGdb(const std::u16string& line, int verbose = 0)
    {
        return Keep(StartCommandLineDebugSession(nullptr, 0, u"/usr/bin/gdb", line.c_str(), verbose, CREATE_SUSPENDED),
                    [](InteractData* s) { s->SetPromptScript(u"prompt.script"); });
    }
    bool HandlerRan(const std::string& path, const std::string& part)
    {
        for (const ScriptRun& r : frame->ScriptRuns())
            if (r.path == path && r.text.find(part) != std::string::npos) return true;
        return false;
    }
    std::string ReplyTo(IDispatch* callback)
    {
        for (const CallbackRun& c : frame->Callbacks())
            if (c.callback == callback) return c.reply;
        return "";
    }
    int Count(const std::string& text)
    {
        const std::string out = frame->Output();
        int n = 0;
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
        return n;
    }

    fs::path dir;
    std::vector<InteractData*> sessions;
    int savedCodePage = 0;
};

const char* kMain = "public class Main {\n"
                    "    public static void main(String[] args) {\n"
                    "        int i = 1;\n"
                    "        i = i + 1;\n"
                    "        System.out.println(\"result \" + i);\n"
                    "    }\n"
                    "}\n";

// A jdb session: a handler pattern sees the breakpoint line, a command's
// callback gets every line of its reply up to the thread prompt, and the
// session ends with the program.
TEST_F(DebuggerSessionsTest, JdbBreakpointCallbackAndEnd)
{
    ASSERT_FALSE(JdkBin().empty()) << "the openjdk-17 JDK is needed";
    ASSERT_TRUE(CompileMain(kMain));
    // Verbose 1: every line is echoed, the thread prompt too.
    InteractData* session = StartJdb(1, [](InteractData* s) { s->AddHandler(u"Breakpoint hit:", u"hit.script"); });
    session->QueueCommand(new QueuedCommand(u"stop at Main:4\n", false));
    session->QueueCommand(new QueuedCommand(u"run\n", false));
    ASSERT_TRUE(WaitFor([&] { return HandlerRan("hit.script", "Breakpoint hit: \"thread=main\", Main.main(), line=4"); }));
    for (const ScriptRun& r : frame->ScriptRuns())
        if (r.path == "hit.script") EXPECT_TRUE(r.text.ends_with("\r\n")) << r.text; // the whole line
    // jdb pairs its output with the command written last: the next command
    // goes once the stop's own lines are through, at the thread prompt.
    ASSERT_TRUE(WaitForOutput("main[1] "));

    CountedDispatch callback;
    VARIANT data;
    VariantInit(&data);
    session->QueueCommand(new QueuedCommand(u"print i\n", false, &callback, &data));
    ASSERT_TRUE(WaitFor([&] { return !ReplyTo(&callback).empty(); }));
    const std::string reply = ReplyTo(&callback);
    EXPECT_NE(reply.find(" i = 1\r\n"), std::string::npos) << reply;
    EXPECT_TRUE(reply.ends_with("main[1] ")) << reply;

    session->QueueCommand(new QueuedCommand(u"cont\n", false));
    ASSERT_TRUE(WaitForOutput("Debug Session Ended\r\n", 30s));
    EXPECT_TRUE(WaitFor([] { return GetStopCommandAt(0) == nullptr; }));
    EXPECT_EQ(callback.refs, 1);
}

// Tools/Stop on a jdb session asks jdb to exit first; the session then ends
// by itself and leaves no entry.
TEST_F(DebuggerSessionsTest, JdbStopAsksToExitFirst)
{
    ASSERT_FALSE(JdkBin().empty());
    ASSERT_TRUE(CompileMain(kMain));
    StartJdb(1);
    ASSERT_TRUE(WaitForOutput("> "));
    CStopCommand* newest = GetStopCommandAt(0);
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(std::u16string(newest->m_name.View()), u"JDB");
    ASSERT_NE(GetStopCommandAt(1), nullptr);
    EXPECT_TRUE(StopNewestCommand());
    ASSERT_TRUE(WaitForOutput("Debug Session Ended\r\n", 30s));
    EXPECT_TRUE(WaitFor([] { return GetStopCommandAt(0) == nullptr; }));
}

// jdb killed from outside while a command waits for its reply: the
// callback is let go without a call, the session ends, nothing hangs.
TEST_F(DebuggerSessionsTest, JdbKilledWhileCommandWaits)
{
    ASSERT_FALSE(JdkBin().empty());
    ASSERT_TRUE(CompileMain(kMain));
    InteractData* session = StartJdb(1);
    ASSERT_TRUE(WaitForOutput("> "));
    const auto pid = static_cast<pid_t>(::GetProcessId(session->processHandle));
    ::kill(pid, SIGSTOP);
    CountedDispatch callback;
    session->QueueCommand(new QueuedCommand(u"print 1\n", false, &callback));
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(WaitForOutput("Debug Session Ended\r\n"));
    EXPECT_TRUE(WaitFor([] { return GetStopCommandAt(0) == nullptr; }));
    for (InteractData* s : sessions) ReleaseSession(s);
    sessions.clear();
    // The reading thread lets the queued command go once it has seen the
    // end, which may come a moment after the last output line.
    EXPECT_TRUE(WaitFor([&] { return callback.refs == 1; })) << callback.refs;
    EXPECT_TRUE(ReplyTo(&callback).empty());
}

// gdb driven through its prompt script: the banner line outside any command
// runs its handler with the whole line; a command's callback gets the reply
// lines without the prompt; the exit command ends gdb on the first Stop.
TEST_F(DebuggerSessionsTest, GdbPromptScriptCallbacksAndExitCommand)
{
    int prompts = 0;
    frame->askScript = [&](const std::string& path, const std::string& text) -> LRESULT {
        const bool prompt = path == "prompt.script" && text.ends_with("(gdb) ");
        if (prompt) ++prompts;
        return prompt;
    };
    InteractData* session = StartGdb(u"gdb -nx");
    session->AddHandler(u"GNU gdb", u"banner.script");
    session->SetExitCommand(u"quit\n");
    ASSERT_TRUE(WaitFor([&] { return prompts >= 1; }));
    EXPECT_TRUE(HandlerRan("banner.script", "GNU gdb"));

    CountedDispatch callback;
    session->QueueCommand(new QueuedCommand(u"echo one\\ntwo\\n\n", false, &callback));
    ASSERT_TRUE(WaitFor([&] { return !ReplyTo(&callback).empty(); }));
    EXPECT_EQ(ReplyTo(&callback), "one\r\ntwo\r\n");

    CStopCommand* exitEntry = GetStopCommandAt(0);
    ASSERT_NE(exitEntry, nullptr);
    EXPECT_EQ(std::u16string(exitEntry->m_name.View()), u"Command line debugger");
    EXPECT_TRUE(StopNewestCommand());
    ASSERT_TRUE(WaitForOutput("Debug Session Ended\r\n"));
    EXPECT_TRUE(WaitFor([] { return GetStopCommandAt(0) == nullptr; }));
    EXPECT_EQ(callback.refs, 1);
}

// Two command-line sessions end independently; one with no exit command
// (a debugger that would ignore its input) is terminated by the first Stop.
TEST_F(DebuggerSessionsTest, TwoGdbSessionsEndIndependently)
{
    int prompts = 0;
    frame->askScript = [&](const std::string&, const std::string& text) -> LRESULT {
        const bool prompt = text.ends_with("(gdb) ");
        prompts += prompt;
        return prompt;
    };
    InteractData* first = StartGdb(u"gdb -q -nx");
    ASSERT_TRUE(WaitFor([] { return GetStopCommandAt(1) != nullptr; }));
    StartGdb(u"gdb -q -nx");
    // Both have prompted and listed their stop and exit entries, the
    // second's after the first's.
    ASSERT_TRUE(WaitFor([&] { return prompts >= 2 && GetStopCommandAt(3) != nullptr; }));
    // The newest entry is the second session's exit entry: no exit command,
    // so gdb is terminated.
    EXPECT_EQ(std::u16string(GetStopCommandAt(0)->m_name.View()), u"Command line debugger");
    EXPECT_TRUE(StopNewestCommand());
    ASSERT_TRUE(WaitForOutput("Debug Session Ended\r\n"));
    CountedDispatch callback;
    first->QueueCommand(new QueuedCommand(u"echo alive\\n\n", false, &callback));
    ASSERT_TRUE(WaitFor([&] { return ReplyTo(&callback) == "alive\r\n"; }));
    EXPECT_EQ(Count("Debug Session Ended"), 1);
    EXPECT_TRUE(StopNewestCommand());
    ASSERT_TRUE(WaitFor([&] { return Count("Debug Session Ended") == 2; }));
    EXPECT_TRUE(WaitFor([] { return GetStopCommandAt(0) == nullptr; }));
}

// A debugger that never prompts: with a command waiting, the one in progress
// is dropped after the idle limit and the next is written.
TEST_F(DebuggerSessionsTest, IdleLimitDropsTheCommandInProgress)
{
    InteractData* session =
        Keep(StartCommandLineDebugSession(nullptr, 0, u"/bin/cat", u"cat", 1, CREATE_SUSPENDED));
    session->QueueCommand(new QueuedCommand(u"first\n", true));
    ASSERT_TRUE(WaitForOutput("first\r\n"));
    const auto queued = std::chrono::steady_clock::now();
    session->QueueCommand(new QueuedCommand(u"second\n", true));
    ASSERT_TRUE(WaitForOutput("Command \"second\n\" queued. Waiting for \"first\n\" to finish.\r\n"));
    ASSERT_TRUE(WaitFor([&] { return Count("second\r\n") >= 1 && Count("second\n") >= 2; }, 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - queued, std::chrono::milliseconds(kFirstIdleLimitMs) - 500ms);
    EXPECT_TRUE(StopNewestCommand());
    ASSERT_TRUE(WaitForOutput("Debug Session Ended\r\n"));
}

} // namespace
