// The JDK debugger object over real debuggers: gdb as a command-line
// debugger whose prompt a stand-in for the prompt script recognises, and
// jdb itself. Commands reach their callbacks (given directly or by
// reference) with the reply and a copy of their context, handler patterns
// run their scripts, and a debugger killed from outside while a command
// waits ends the session without a hang, releasing the callback.
#include "java/jdwp/CXJDKDebugger.h"

#include "app/shell/AppFolders.h"
#include "mainframe/MainFramePayloads.h"
#include "java/process/SessionTestFrame.h"
#include "platform/com/DispatchObject.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

using namespace dispatch_calls;
using namespace session_test;

namespace {

// A script function as the debugger holds it: it only tells when it goes.
class Callback : public DispatchObject {
public:
    explicit Callback(bool& gone) : m_gone(gone) { m_gone = false; }

private:
    ~Callback() override { m_gone = true; }
    bool& m_gone;
};

std::string U8(const CString& text) { return vesk::Utf16ToUtf8(text.View()); }
std::u16string U(const std::string& text) { return vesk::Utf8ToUtf16(text); }

class JdkDebuggerTest : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        dir = std::filesystem::temp_directory_path() /
              ("vesk_jdk_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir / "tools" / "sub");
        savedTools = g_toolsPath;
        g_toolsPath = U((dir / "tools").string()).c_str();
        for (const char* name : {"prompt.script", "hit.script", "end.script", "sub/step.script"})
            std::ofstream(dir / "tools" / name) << "!!script\n!!/script\n";
        // The prompt script's answer: a prompt is text ending in "(gdb) ".
        frame->askScript = [this](const std::string&, const std::string& text) -> LRESULT {
            const bool prompt = text.size() >= 6 && text.compare(text.size() - 6, 6, "(gdb) ") == 0;
            if (prompt) ++prompts;
            return prompt;
        };
    }
    void TearDown() override
    {
        SessionTest::TearDown();
        g_toolsPath = savedTools;
        std::filesystem::remove_all(dir);
    }
    std::string Tool(const std::string& name) { return (dir / "tools" / name).string(); }
    // The JDK the tests use: the Debian package's, whatever else the machine has.
    static std::string JdkProgram(const char* name)
    {
        const std::string path = std::string("/usr/lib/jvm/java-17-openjdk-amd64/bin/") + name;
        return std::filesystem::exists(path) ? path : std::string();
    }

    std::filesystem::path dir;
    CString savedTools;
    std::atomic<int> prompts{0};
};

TEST_F(JdkDebuggerTest, HandlerPathsAreTakenAsGivenOrUnderTheToolsFolder)
{
    const std::string outside = (dir / "outside.script").string();
    std::ofstream(outside) << "";
    const struct {
        std::string given;
        bool folders;
        std::string resolved; // empty: refused
    } cases[] = {
        {outside, false, outside},
        {"hit.script", false, Tool("hit.script")},
        // A path that begins with a separator is joined as it is.
        {"/sub/step.script", false, Tool("sub/step.script")},
        {"sub/step.script", false, Tool("sub/step.script")},
        {"missing.script", false, ""},
        {"sub", false, ""},
        {"sub", true, Tool("sub")},
        // An empty cleanup path is the tools folder itself.
        {"", true, (dir / "tools").string()},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        CString resolved = u"unchanged";
        const bool found = CXJDKDebugger::ResolveHandlerPath(CString(U(c.given).c_str()), resolved, c.folders);
        EXPECT_EQ(found, !c.resolved.empty()) << c.given;
        EXPECT_EQ(U8(resolved), c.resolved.empty() ? "unchanged" : c.resolved) << c.given;
    }

    // A property keeps its old value when the new one resolves nowhere.
    auto* debugger = new CXJDKDebugger;
    IDispatch* d = debugger->GetIDispatch(FALSE);
    Put(d, u"stepHandler", Str(u"hit.script"));
    Put(d, u"stepHandler", Str(u"missing.script"));
    EXPECT_EQ(vesk::Utf16ToUtf8(Call(d, u"stepHandler").Text()), Tool("hit.script"));
    EXPECT_EQ(U8(debugger->GetHandler(u"stepHandler")), Tool("hit.script")) << "the editor's commands see it";
    Put(d, u"breakpointHitHandler", Str(u"sub/step.script"));
    EXPECT_EQ(vesk::Utf16ToUtf8(Call(d, u"breakpointHitHandler").Text()), Tool("sub/step.script"));
    // Without a session the session's members do nothing.
    EXPECT_FALSE(Call(d, u"useJPDA").Bool());
    EXPECT_FALSE(Call(d, u"addHandler", {Str(u"x"), Str(u"hit.script")}).Bool());
    EXPECT_FALSE(Call(d, u"removeHandler", {Str(u"x")}).Bool());
    Put(d, u"verbose", Int(2));
    EXPECT_EQ(Call(d, u"verbose").Long(), 0);
    EXPECT_EQ(Call(d, u"exitCommand").Text(), u"");
    Call(d, u"sendCommand", {Str(u"run\n")});
    Call(d, u"unfreeze");
    EXPECT_FALSE(Call(d, u"sendNodeCommand", {Str(u"tostring")}).Bool());
    debugger->ExternalRelease();
}

TEST_F(JdkDebuggerTest, GdbRepliesReachTheirCallbacksAndAPatternRunsItsScript)
{
    // gdb says a line of its own before it reads any command: no command
    // is in progress, so the line goes to the pattern's handler.
    auto* debugger = new CXJDKDebugger(u"/usr/bin/gdb", u"gdb -q -nx -ex \"echo Marker seen\\n\"",
                                       U(Tool("end.script")).c_str(), 0, nullptr, true);
    ASSERT_TRUE(debugger->HasSession()) << frame->Output();
    IDispatch* d = debugger->GetIDispatch(FALSE);
    Put(d, u"debugPrompt", Str(u"prompt.script"));
    Put(d, u"exitCommand", Str(u"quit\n"));
    EXPECT_EQ(Call(d, u"exitCommand").Text(), u"quit\n");
    Put(d, u"verbose", Int(2));
    EXPECT_EQ(Call(d, u"verbose").Long(), 2);
    Put(d, u"verbose", Int(0));
    EXPECT_TRUE(Call(d, u"addHandler", {Str(u"Marker"), Str(u"hit.script")}).Bool());
    EXPECT_FALSE(Call(d, u"addHandler", {Str(u"Other"), Str(u"missing.script")}).Bool());
    Call(d, u"resume");
    // Its first prompt follows; commands sent before it would take it for their reply.
    ASSERT_TRUE(WaitFor([&] { return !frame->ScriptRuns().empty() && prompts > 0; })) << frame->Output();
    EXPECT_EQ(frame->ScriptRuns()[0].path, Tool("hit.script"));
    EXPECT_EQ(frame->ScriptRuns()[0].text, "Marker seen\r\n");

    bool firstGone = false, secondGone = false;
    auto* first = new Callback(firstGone);
    auto* second = new Callback(secondGone);
    // The second callback and its context come by reference, as a script
    // engine may pass its variables.
    VARIANT held = Obj(second);
    VARIANT byRef;
    VariantInit(&byRef);
    byRef.vt = VT_BYREF | VT_VARIANT;
    byRef.pvarVal = &held;
    VARIANT context = Int(5);
    VARIANT contextRef;
    VariantInit(&contextRef);
    contextRef.vt = VT_BYREF | VT_VARIANT;
    contextRef.pvarVal = &context;
    Call(d, u"sendCommand", {Str(u"echo one\\n\n"), Bool(false), Obj(first), Int(7)});
    Call(d, u"sendCommand", {Str(u"print 6*7\n"), Bool(false), byRef, contextRef});
    VariantClear(&held);
    context.lVal = 99; // the command keeps the value it was given
    ASSERT_TRUE(WaitFor([&] { return frame->Callbacks().size() >= 2; })) << frame->Output();
    const auto got = frame->Callbacks();
    EXPECT_EQ(got[0].callback, static_cast<IDispatch*>(first));
    EXPECT_EQ(got[0].reply, "one\r\n");
    EXPECT_EQ(got[0].data, 7);
    EXPECT_EQ(got[1].callback, static_cast<IDispatch*>(second));
    EXPECT_EQ(got[1].reply, "$1 = 42\r\n");
    EXPECT_EQ(got[1].data, 5);
    // Answered commands let go of their callbacks.
    first->Release();
    second->Release();
    EXPECT_TRUE(WaitFor([&] { return firstGone && secondGone; }));

    // A named event runs every handler of exactly that name.
    debugger->RaiseNamedHandler(u"Marker", u"raised");
    debugger->RaiseNamedHandler(u"marker", u"not this one");
    ASSERT_EQ(frame->ScriptRuns().size(), 2u);
    EXPECT_EQ(frame->ScriptRuns()[1].path, Tool("hit.script"));
    EXPECT_EQ(frame->ScriptRuns()[1].text, "raised");

    // Removed, the pattern runs nothing more.
    EXPECT_TRUE(Call(d, u"removeHandler", {Str(u"Marker")}).Bool());
    EXPECT_FALSE(Call(d, u"removeHandler", {Str(u"Marker")}).Bool());
    Call(d, u"sendCommand", {Str(u"quit\n")});
    ASSERT_TRUE(WaitFor([&] { return !debugger->HasSession(); })) << frame->Output();
    EXPECT_NE(frame->Output().find("Debug Session Ended"), std::string::npos) << frame->Output();
    // Then only the cleanup script ran, with an empty text.
    const auto runs = frame->ScriptRuns();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].path, Tool("end.script"));
    EXPECT_EQ(runs[2].text, "");
    debugger->ExternalRelease();
}

TEST_F(JdkDebuggerTest, JdbKilledWhileACommandWaitsEndsTheSessionAndReleasesTheCallback)
{
    const std::string javac = JdkProgram("javac"), jdb = JdkProgram("jdb");
    ASSERT_FALSE(jdb.empty()) << "openjdk-17-jdk-headless is not installed";
    std::ofstream(dir / "Slow.java") << "public class Slow {\n"
                                        "    static int block() throws Exception { Thread.sleep(8000); return 1; }\n"
                                        "    public static void main(String[] args) throws Exception {\n"
                                        "        int i = 1;\n"
                                        "        System.out.println(i);\n"
                                        "    }\n"
                                        "}\n";
    ASSERT_EQ(std::system((javac + " -g -d '" + dir.string() + "' '" + (dir / "Slow.java").string() + "'").c_str()), 0);
    const std::string classPath = dir.string();
    auto* debugger = new CXJDKDebugger(U(jdb).c_str(), U("jdb -classpath " + classPath + " Slow").c_str(),
                                       U(Tool("end.script")).c_str(), 1, nullptr, false);
    ASSERT_TRUE(debugger->HasSession()) << frame->Output();
    IDispatch* d = debugger->GetIDispatch(FALSE);
    EXPECT_TRUE(Call(d, u"addHandler", {Str(u"Breakpoint hit:"), Str(u"hit.script")}).Bool());
    Call(d, u"sendCommand", {Str(u"stop at Slow:4\n")});
    Call(d, u"sendCommand", {Str(u"run\n")});
    ASSERT_TRUE(WaitFor([&] { return !frame->ScriptRuns().empty(); }, std::chrono::seconds(30))) << frame->Output();
    const std::string hit = frame->ScriptRuns()[0].text;
    EXPECT_NE(hit.find("Slow.main(), line=4"), std::string::npos) << hit;
    EXPECT_EQ(hit.substr(hit.size() - 2), "\r\n") << "the whole line";

    // A command whose reply does not come: the method it runs sleeps.
    bool gone = false;
    auto* callback = new Callback(gone);
    Call(d, u"sendCommand", {Str(u"print Slow.block()\n"), Bool(true), Obj(callback)});
    callback->Release();
    ASSERT_TRUE(WaitForOutput("print Slow.block()")) << frame->Output();
    // jdb, found by the unique class path on its command line.
    pid_t pid = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream cmdline(entry.path() / "cmdline");
        std::string line((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
        if (line.rfind(std::string("jdb") + '\0', 0) == 0 && line.find(classPath) != std::string::npos)
            pid = static_cast<pid_t>(std::atoi(entry.path().filename().c_str()));
    }
    ASSERT_GT(pid, 0);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return !debugger->HasSession(); })) << frame->Output();
    EXPECT_NE(frame->Output().find("Debug Session Ended"), std::string::npos) << frame->Output();
    EXPECT_TRUE(WaitFor([&] { return gone; })) << "the waiting command kept its callback";
    // The object lives on without a session.
    Call(d, u"sendCommand", {Str(u"cont\n")});
    EXPECT_EQ(Call(d, u"verbose").Long(), 0);
    debugger->ExternalRelease();
}

// Over the wire protocol: the program starts under the debugging agent and
// connects to the debugger, which stops it at a breakpoint set before its
// class was loaded, steps it, lets it run to its end and runs the cleanup
// script; the breakpoint-hit handler gets the class and the line, the
// context handler the frame list, the resume handler how the program was
// resumed.
TEST_F(JdkDebuggerTest, OverTheWireProtocolStopsStepsAndEnds)
{
    const std::string javac = JdkProgram("javac"), java = JdkProgram("java");
    ASSERT_FALSE(java.empty()) << "openjdk-17-jdk-headless is not installed";
    std::ofstream(dir / "Main.java") << "public class Main {\n"
                                        "    public static void main(String[] args) {\n"
                                        "        int i = 1;\n"
                                        "        i = i + 1;\n"
                                        "        System.out.println(\"i=\" + i);\n"
                                        "    }\n"
                                        "}\n";
    ASSERT_EQ(std::system((javac + " -g -d '" + dir.string() + "' '" + (dir / "Main.java").string() + "'").c_str()), 0);
    struct Hit {
        std::string path, className;
        long line;
    };
    std::mutex lock;
    std::vector<Hit> hits;
    auto serve = frame->main.handler;
    frame->main.handler = [&](UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
        if (msg != UM_POST_EVENT_SCRIPT_ARGS) return serve(msg, wParam, lParam, result);
        auto* args = reinterpret_cast<VARIANT*>(lParam);
        {
            std::lock_guard hold(lock);
            if (V_VT(&args[0]) == VT_DISPATCH) // a frame list: its count as the line
                hits.push_back({SessionFrame::Text(wParam), "frames", Call(V_DISPATCH(&args[0]), u"count").Long()});
            else
                hits.push_back({SessionFrame::Text(wParam), vesk::Utf16ToUtf8(V_BSTR(&args[1])), V_I4(&args[2])});
        }
        FreeEventScriptArgs(args);
        result = 0;
        return true;
    };
    const auto hitCount = [&] {
        std::lock_guard hold(lock);
        return hits.size();
    };

    auto* debugger = new CXJDKDebugger(U(java).c_str(), U("java -cp " + dir.string() + " Main").c_str(),
                                       U(Tool("end.script")).c_str(), nullptr,
                                       u"-agentlib:jdwp=transport=dt_socket,address=127.0.0.1:0,suspend=y");
    ASSERT_TRUE(debugger->HasSession()) << frame->Output();
    IDispatch* d = debugger->GetIDispatch(FALSE);
    EXPECT_TRUE(Call(d, u"useJPDA").Bool());
    Put(d, u"breakpointHitHandler", Str(u"hit.script"));
    Put(d, u"resumeHandler", Str(u"sub/step.script"));
    Put(d, u"contextHandler", Str(u"prompt.script"));
    Put(d, u"verbose", Int(2));
    EXPECT_EQ(Call(d, u"verbose").Long(), 0);
    Call(d, u"sendCommand", {Str(u"stop at Main:4\n")});
    Call(d, u"sendCommand", {Str(u"run\n")});
    ASSERT_TRUE(WaitFor([&] { return hitCount() >= 1; }, std::chrono::seconds(30))) << frame->Output();
    Call(d, u"postStackFrameRequest", {Int(-1)});
    ASSERT_TRUE(WaitFor([&] { return hitCount() >= 2; }, std::chrono::seconds(30))) << frame->Output();
    Call(d, u"sendCommand", {Str(u"next\n")});
    ASSERT_TRUE(WaitFor([&] { return hitCount() >= 3; }, std::chrono::seconds(30))) << frame->Output();
    {
        std::lock_guard hold(lock);
        EXPECT_EQ(hits[0].path, Tool("hit.script"));
        EXPECT_EQ(hits[0].className + ":" + std::to_string(hits[0].line), "Main:4");
        EXPECT_EQ(hits[1].path, Tool("prompt.script"));
        EXPECT_EQ(hits[1].className + ":" + std::to_string(hits[1].line), "frames:1");
        EXPECT_EQ(hits[2].className + ":" + std::to_string(hits[2].line), "Main:5");
    }
    EXPECT_NE(frame->Output().find("Deferring breakpoint in: Main at line 4"), std::string::npos) << frame->Output();
    Call(d, u"sendCommand", {Str(u"cont\n")});
    ASSERT_TRUE(WaitFor([&] { return !debugger->HasSession(); }, std::chrono::seconds(30))) << frame->Output();
    EXPECT_NE(frame->Output().find("i=2"), std::string::npos) << frame->Output();
    EXPECT_NE(frame->Output().find("The Java VM has died"), std::string::npos) << frame->Output();
    const auto runs = frame->ScriptRuns();
    std::string ran;
    for (const ScriptRun& run : runs) ran += run.path + "(" + run.text + ") ";
    EXPECT_NE(ran.find(Tool("sub/step.script") + "(cont)"), std::string::npos) << ran;
    EXPECT_NE(ran.find(Tool("sub/step.script") + "(step)"), std::string::npos) << ran;
    EXPECT_NE(ran.find(Tool("end.script") + "()"), std::string::npos) << ran;
    // The object lives on without a connection.
    Call(d, u"sendCommand", {Str(u"cont\n")});
    debugger->ExternalRelease();
}

} // namespace
