// The Java debugger's own connection to a real VM on loopback, each beside
// jdb on the same program driven through a plain pipe:
// - the round trip of a simple request (the VM's version) through the
//   session while the VM runs, median of 1000 (target: under 0.5 ms), beside
//   jdb's per-command time for `threads` on the running VM;
// - from the resume to the breakpoint-hit handler for a breakpoint in main
//   (target: under 2 s), beside jdb from its start to its "Breakpoint hit"
//   line (`stop at`, then `run`);
// - at a breakpoint, from the request for the stopped thread's frames to the
//   context handler, then the int[600] row expanded until its 512 rows are
//   filled (target: under 300 ms), beside jdb's `where`, `locals` and
//   `dump big`.
// The tree work runs on the main window's thread, as in the program: this
// thread serves it while it waits.
#include "bench/MainWindowSite.h"
#include "bench/PlainJdb.h"

#include "controlpack/tree/COXTreeItem.h"
#include "java/jdwp/CJPDABreakpointCommand.h"
#include "java/jdwp/CJPDAResumeVMCommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDAStackFrameCommand.h"
#include "java/jdwp/CJPDAValueCommand.h"
#include "java/jdwp/CJPDAVersionVMCommand.h"
#include "java/jdwp/JDWPSocketThread.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"
#include "scriptobjects/ui/CXTreeNode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Stops at line 5 with `big` filled; otherwise idles for two minutes at most,
// so that a VM left behind ends by itself.
constexpr int kStopLine = 5;
const fs::path& Program()
{
    static const fs::path dir =
        CompileJavaClass("vesk_jdwp_bench", "Main",
                         "public class Main {\n"
                         "    public static void main(String[] args) throws Exception {\n"
                         "        int[] big = new int[600];\n"
                         "        for (int i = 0; i < big.length; ++i) big[i] = i * 7;\n"
                         "        System.out.println(big.length);\n"
                         "        long end = System.currentTimeMillis() + 120000;\n"
                         "        while (System.currentTimeMillis() < end) Thread.sleep(20);\n"
                         "    }\n"
                         "}\n");
    return dir;
}

// The program under the debugging agent, waiting for a debugger on a port of
// loopback; killed at the end.
class DebuggeeVM {
public:
    // The port the agent listens on, or 0.
    int Start()
    {
        int out[2];
        if (::pipe(out) != 0) return 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, out[1], 2);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string java = (JdkBin() / "java").string();
        const std::string classes = Program().string();
        const char* argv[] = {java.c_str(), "-agentlib:jdwp=transport=dt_socket,server=y,suspend=y,address=127.0.0.1:0",
                              "-cp", classes.c_str(), "Main", nullptr};
        if (posix_spawn(&m_pid, java.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = ::fdopen(out[0], "r");
        if (m_pid <= 0 || !m_out) return 0;
        const std::string marker = "Listening for transport dt_socket at address: ";
        char line[512];
        while (std::fgets(line, sizeof line, m_out)) {
            const std::string text(line);
            if (const auto at = text.find(marker); at != std::string::npos)
                return std::atoi(text.c_str() + at + marker.size());
        }
        return 0;
    }
    ~DebuggeeVM()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out) std::fclose(m_out);
    }

private:
    pid_t m_pid = -1;
    FILE* m_out = nullptr;
};

// A debugging connection whose handlers count what arrives; its socket
// thread runs until the object goes.
class Connection {
public:
    Connection()
    {
        m_wake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        session->m_output = [this](const CString& text) { Note([&] { m_output += vesk::Utf16ToUtf8(text.View()); }); };
        session->m_namedHandler = [this](const CString& name, const CString&) {
            if (name == u"Version") Note([&] { ++m_versions; });
        };
        session->m_breakpointHit = [this](const CString&, int) { Note([&] { ++m_hits; }); };
        session->m_context = [this](const std::vector<CString>&, CXTreeNode* locals) {
            Note([&] {
                ++m_contexts;
                m_locals = locals;
            });
        };
        // The thread frees the session: keep the quit event usable after that.
        DuplicateHandle(GetCurrentProcess(), session->m_quitEvent, GetCurrentProcess(), &m_quit, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    }
    void Start(int port)
    {
        session->m_port = port;
        session->m_host = u"127.0.0.1";
        CJPDASession* s = session;
        m_thread = std::thread([this, s] {
            JDWPSocketThread(s);
            Note([&] { m_ended = true; });
        });
    }
    ~Connection()
    {
        if (m_thread.joinable()) {
            // Its last tree work may still come to the main window.
            SetEvent(m_quit);
            Serve([&] { return m_ended; });
            m_thread.join();
        } else {
            delete session; // never handed to a thread
        }
        CloseHandle(m_quit);
        CloseHandle(m_wake);
    }
    // Queued as a script queues it (session only while the thread runs).
    void Queue(CJPDACommand* command)
    {
        command->AddRef();
        session->QueueCommand(command, false);
        command->Release();
    }
    // Waits without serving the main window (nothing of the tree is made).
    bool Wait(const std::function<bool()>& done)
    {
        std::unique_lock<std::mutex> g(m_lock);
        return m_changed.wait_for(g, std::chrono::seconds(30), done);
    }
    // Waits while serving the main window's messages (the tree work). A
    // message sent from the socket thread is served inside the wait, which
    // goes on waiting: a condition on the tree only, which no handler
    // signals, is looked at every `sliceMs`.
    bool Serve(const std::function<bool()>& done, DWORD sliceMs = 1000)
    {
        const auto end = Clock::now() + std::chrono::seconds(30);
        for (;;) {
            MSG m;
            while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
                ::TranslateMessage(&m);
                ::DispatchMessage(&m);
            }
            {
                std::lock_guard<std::mutex> g(m_lock);
                if (done()) return true;
            }
            if (Clock::now() > end) return false;
            ::MsgWaitForMultipleObjects(1, &m_wake, FALSE, sliceMs, QS_ALLINPUT);
        }
    }
    // A field of the handlers', read under the lock.
    template <class T>
    T Read(const T& field)
    {
        std::lock_guard<std::mutex> g(m_lock);
        return field;
    }
    std::string Output()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_output;
    }

    CJPDASession* session = new CJPDASession;
    // Read under the lock, in the waits' conditions.
    int m_versions = 0;
    int m_hits = 0;
    int m_contexts = 0;
    CXTreeNode* m_locals = nullptr;

private:
    template <class Change>
    void Note(Change change)
    {
        {
            std::lock_guard<std::mutex> g(m_lock);
            change();
        }
        m_changed.notify_all();
        SetEvent(m_wake);
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::string m_output;
    bool m_ended = false;
    HANDLE m_wake = nullptr;
    HANDLE m_quit = nullptr;
    std::thread m_thread;
};

void Resume(Connection& c) { c.Queue(new CJPDAResumeVMCommand(0)); }

void ReportTimes(benchmark::State& state, std::vector<double> ms, const char* name)
{
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters[std::string(name) + "_median_ms"] = ms[ms.size() / 2];
    state.counters[std::string(name) + "_p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters[std::string(name) + "_max_ms"] = ms.back();
}

// --- a simple request on a running VM -------------------------------------------------

void BM_VersionRoundTripThroughSession(benchmark::State& state)
{
    if (JdkBin().empty() || Program().empty()) return state.SkipWithError("no JDK 17 (javac, java, jdb)");
    DebuggeeVM vm;
    const int port = vm.Start();
    if (!port) return state.SkipWithError("the VM did not listen");
    Connection c;
    c.Start(port);
    if (!c.Wait([&] { return c.m_versions >= 1; })) return state.SkipWithError(("no connection: " + c.Output()).c_str());
    // The requests go after the resume's reply: a running VM answers them.
    Resume(c);
    std::vector<double> times;
    times.reserve(1000);
    for (auto _ : state) {
        const int before = c.Read(c.m_versions);
        const auto start = Clock::now();
        c.Queue(new CJPDAVersionVMCommand);
        if (!c.Wait([&] { return c.m_versions > before; }))
            return state.SkipWithError(("no reply: " + c.Output()).c_str());
        const double ms = MsSince(start);
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    ReportTimes(state, times, "round_trip");
}
BENCHMARK(BM_VersionRoundTripThroughSession)->Unit(benchmark::kMicrosecond)->Iterations(1000)->UseManualTime();

// jdb's `threads` on the same program running.
void BM_JdbThreadsThroughPipe(benchmark::State& state)
{
    if (JdkBin().empty() || Program().empty()) return state.SkipWithError("no JDK 17 (javac, java, jdb)");
    PlainJdb jdb;
    if (!jdb.Start(Program())) return state.SkipWithError("jdb did not start");
    // Running once the program has said its line.
    jdb.Write("run\n");
    if (!jdb.ReadUntil([](const std::string& t) { return t.find("VM Started:") != t.npos && t.find("600\n") != t.npos; }))
        return state.SkipWithError("the program did not start under jdb");
    const auto listed = [](const std::string& t) {
        return t.find("Group main:") != t.npos && t.size() >= 2 && t.compare(t.size() - 2, 2, "> ") == 0;
    };
    jdb.Write("threads\n");
    if (!jdb.ReadUntil(listed)) return state.SkipWithError("no thread list");
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = Clock::now();
        jdb.Write("threads\n");
        if (!jdb.ReadUntil(listed)) return state.SkipWithError("no thread list");
        const double ms = MsSince(start);
        state.SetIterationTime(ms / 1000);
        times.push_back(ms);
    }
    ReportTimes(state, times, "threads");
}
BENCHMARK(BM_JdbThreadsThroughPipe)->Unit(benchmark::kMicrosecond)->Iterations(200)->UseManualTime();

// --- from the resume to the breakpoint in main --------------------------------------------

// A fresh VM, connected, with the breakpoint in main placed and the VM not
// yet resumed; empty when all went well, else why not.
std::string ConnectWithTheBreakpoint(DebuggeeVM& vm, Connection& c)
{
    const int port = vm.Start();
    if (!port) return "the VM did not listen";
    c.Queue(new CJPDABreakpointCommand(u"Main", kStopLine));
    c.Start(port);
    if (!c.Serve([&] { return c.m_versions >= 1; })) return "no connection: " + c.Output();
    return {};
}

void BM_ResumeToBreakpointHitThroughSession(benchmark::State& state)
{
    if (JdkBin().empty() || Program().empty()) return state.SkipWithError("no JDK 17 (javac, java, jdb)");
    if (!MainWindow()) return state.SkipWithError("no main window");
    for (auto _ : state) {
        DebuggeeVM vm;
        Connection c;
        if (const std::string why = ConnectWithTheBreakpoint(vm, c); !why.empty())
            return state.SkipWithError(why.c_str());
        // What the script's resume queues, to the handler's call.
        const auto start = Clock::now();
        Resume(c);
        if (!c.Serve([&] { return c.m_hits >= 1; }, 1)) return state.SkipWithError(("no stop: " + c.Output()).c_str());
        state.SetIterationTime(MsSince(start) / 1000);
    }
}
BENCHMARK(BM_ResumeToBreakpointHitThroughSession)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// jdb from its start to its "Breakpoint hit" line.
void BM_JdbStartToBreakpointHit(benchmark::State& state)
{
    if (JdkBin().empty() || Program().empty()) return state.SkipWithError("no JDK 17 (javac, java, jdb)");
    for (auto _ : state) {
        const auto start = Clock::now();
        PlainJdb jdb;
        if (!jdb.Start(Program())) return state.SkipWithError("jdb did not start");
        jdb.Write("stop at Main:" + std::to_string(kStopLine) + "\nrun\n");
        if (!jdb.ReadUntil([](const std::string& t) { return t.find("Breakpoint hit:") != t.npos; }))
            return state.SkipWithError("jdb did not stop");
        state.SetIterationTime(MsSince(start) / 1000);
    }
}
BENCHMARK(BM_JdbStartToBreakpointHit)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// --- the frames and a large array at a breakpoint -----------------------------------------

// The shown rows below a node that its source has filled, or -1 while it has not.
int FilledRows(CXTreeNode* row)
{
    COXTreeItem* item = row ? row->LiveItem(false) : nullptr;
    if (!item || !row->m_bPopulated) return -1;
    int count = 0;
    for (COXTreeItem* c = item->firstChild; c; c = c->next)
        if (c->IsVisible()) ++count;
    return count;
}

CXTreeNode* ChildNamed(CXTreeNode* parent, const char16_t* name)
{
    COXTreeItem* item = parent ? parent->LiveItem(false) : nullptr;
    for (COXTreeItem* c = item ? item->firstChild : nullptr; c; c = c->next)
        if (CXTreeNode* row = CXTreeNode::FromItem(c); row && row->GetText(0) == name) return row;
    return nullptr;
}

void BM_FramesAndArrayRowsThroughSession(benchmark::State& state)
{
    if (JdkBin().empty() || Program().empty()) return state.SkipWithError("no JDK 17 (javac, java, jdb)");
    if (!MainWindow()) return state.SkipWithError("no main window");
    std::vector<double> toContext, toRows;
    for (auto _ : state) {
        // A fresh stop each time: the row is expanded for the first time.
        DebuggeeVM vm;
        Connection c;
        if (const std::string why = ConnectWithTheBreakpoint(vm, c); !why.empty())
            return state.SkipWithError(why.c_str());
        Resume(c);
        if (!c.Serve([&] { return c.m_hits >= 1; })) return state.SkipWithError(("no stop: " + c.Output()).c_str());

        // What the script's postStackFrameRequest(-1) queues.
        const auto start = Clock::now();
        c.Queue(new CJPDAStackFrameCommand(-1));
        if (!c.Serve([&] { return c.m_contexts >= 1 && c.m_locals; }))
            return state.SkipWithError(("no context: " + c.Output()).c_str());
        const double context = MsSince(start);
        // What expanding the row in the tree asks for.
        CXTreeNode* big = ChildNamed(c.Read(c.m_locals), u"big");
        if (!CJPDAValueCommand::QueueFor(big)) return state.SkipWithError("no row for the array");
        if (!c.Serve([&] { return FilledRows(big) >= 0; }, 1) || FilledRows(big) != 512)
            return state.SkipWithError(("the array's rows were not filled: " + c.Output()).c_str());
        const double total = MsSince(start);
        state.SetIterationTime(total / 1000);
        toContext.push_back(context);
        toRows.push_back(total - context);
    }
    ReportTimes(state, toContext, "to_context");
    ReportTimes(state, toRows, "to_rows");
}
BENCHMARK(BM_FramesAndArrayRowsThroughSession)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// jdb's `where`, `locals` and `dump big` at the same stop.
void BM_JdbWhereLocalsDumpThroughPipe(benchmark::State& state)
{
    if (JdkBin().empty() || Program().empty()) return state.SkipWithError("no JDK 17 (javac, java, jdb)");
    PlainJdb jdb;
    if (!jdb.Start(Program())) return state.SkipWithError("jdb did not start");
    jdb.Write("stop at Main:" + std::to_string(kStopLine) + "\nrun\n");
    if (!jdb.ReadUntil([](const std::string& t) { return t.find("Breakpoint hit:") != t.npos && t.find("main[1] ") != t.npos; }))
        return state.SkipWithError("jdb did not stop");
    for (auto _ : state) {
        for (const char* command : {"where\n", "locals\n", "dump big\n"}) {
            jdb.Write(command);
            if (!jdb.ReadTo("main[1] ")) return state.SkipWithError("no reply");
        }
        // The last element, 599 * 7.
        if (jdb.seen.find("4193") == std::string::npos) return state.SkipWithError("the array was not dumped");
    }
}
BENCHMARK(BM_JdbWhereLocalsDumpThroughPipe)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
