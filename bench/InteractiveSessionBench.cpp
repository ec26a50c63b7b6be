// Console and debugger sessions into a real main window's output tab:
// - 100,000 lines of seq through an interactive session, until the tab
//   holds them all and the session's end (target: under 2 s);
// - the partial-line delay: a prompt echoed by cat without a line end
//   shows once no byte has come for the delay (target: 200-300 ms after
//   it was sent);
// - a jdb command round trip, "print i" at a breakpoint until its callback
//   runs, beside the same jdb driven through a plain pipe by this program
//   (write the command, read to the prompt) (target: median within 1.5x of
//   the pipe and under 50 ms).
#include "bench/MainWindowSite.h"
#include "bench/PlainJdb.h"
#include "app/shared/CodePages.h"
#include "platform/base/codepage.h"
#include "app/shared/OutputLines.h"
#include "java/process/DebuggerSessions.h"
#include "java/process/InteractData.h"
#include "java/process/InteractiveSession.h"
#include "java/process/QueuedCommand.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputEdit.h"
#include "platform/base/process.h"
#include "platform/base/thread.h"
#include "platform/base/utf.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Empties the queue without blocking: PeekMessage returns false once nothing is left, so a call on
// an empty queue costs almost nothing.
void Pump()
{
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

// Serves the main window until the condition holds; false after the limit.
bool PumpUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto end = Clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // limit. The wait below ends after 1 ms even without a message, so a change that posts none is
    // still noticed; that polling step is also the resolution of the times measured through here.
    while (!done()) {
        if (Clock::now() > end) return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        Pump();
    }
    return true;
}

// Null without a main window or an output writer, which the callers turn into a skip. The code
// page it sets is global and is not put back afterwards.
COutputEdit* ResultsTab()
{
    CMainFrame* frame = MainWindow();
    if (!frame || !g_pOutputWriter) return nullptr;
    g_defaultCodePage = CP_UTF8;
    return g_pOutputWriter->GetEditor();
}

std::string LineOf(COutputEdit* tab, int line)
{
    const CString text = tab->LineText(line);
    return vesk::Utf16ToUtf8(std::u16string_view(text.GetString(), text.GetLength()));
}

// Looks at the last three lines only, from the bottom up, because it is polled after every pump:
// with 100,002 lines it reads indices 100,001 down to 99,999. The test for i >= 0 covers a tab
// with fewer than three lines.
bool Ended(COutputEdit* tab, const char* text)
{
    const int count = tab->LineCount();
    for (int i = count - 1; i >= 0 && i >= count - 3; --i)
        if (LineOf(tab, i).find(text) != std::string::npos) return true;
    return false;
}

void BM_SeqIntoOutputTab(benchmark::State& state)
{
    COutputEdit* tab = ResultsTab();
    if (!tab) return state.SkipWithError("no main window");
    for (auto _ : state) {
        state.PauseTiming();
        g_pOutputWriter->Clear();
        // Handles what clearing left in the queue while the timer is stopped, so that the timed
        // part begins with an empty tab.
        Pump();
        state.ResumeTiming();
        InteractData* session =
            StartInteractiveSession(tab, 0, u"/usr/bin/seq", u"seq 100000", true, CREATE_SUSPENDED);
        if (!session) return state.SkipWithError("seq did not start");
        // The session's thread was created suspended, so this reference is held before the thread
        // can run and finish. ReleaseSession gives it back after the last use of the pointer.
        AddSessionReference(session);
        ::ResumeThread(session->threadHandle);
        const bool done = PumpUntil([&] { return Ended(tab, "Interactive Session Ended"); });
        state.PauseTiming();
        ReleaseSession(session);
        // The end marker alone does not prove that the output arrived. Lines count from 0, so
        // seq's number n stands at index n - 1: "1" at 0 and "100000" at 99999. This relies on the
        // tab having been cleared first.
        if (!done || LineOf(tab, 0) != "1" || LineOf(tab, 99999) != "100000")
            return state.SkipWithError("the lines did not all arrive");
        state.ResumeTiming();
    }
    state.counters["lines"] = 100000;
}
BENCHMARK(BM_SeqIntoOutputTab)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// One cat session serves all iterations, so starting the process is not part of any measured
// delay.
void BM_PartialLineDelay(benchmark::State& state)
{
    COutputEdit* tab = ResultsTab();
    if (!tab) return state.SkipWithError("no main window");
    g_pOutputWriter->Clear();
    InteractData* session = StartInteractiveSession(tab, 0, u"/bin/cat", u"cat", true, CREATE_SUSPENDED);
    if (!session) return state.SkipWithError("cat did not start");
    AddSessionReference(session);
    ::ResumeThread(session->threadHandle);
    int n = 0;
    double slowest = 0, fastest = 1e9;
    for (auto _ : state) {
        // The number makes each prompt different, so the text of the previous iteration cannot
        // satisfy the wait. No line end is sent, which leaves the line partial.
        const std::string prompt = "Name " + std::to_string(++n) + "? ";
        const auto sent = Clock::now();
        session->QueueCommand(new QueuedCommand(vesk::Utf8ToUtf16(prompt).c_str(), false));
        if (!PumpUntil([&] { return LineOf(tab, tab->LineCount() - 1) == prompt; }))
            return state.SkipWithError("the prompt did not show");
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
        // The library takes seconds: a delay of 250 ms is reported as 0.25.
        state.SetIterationTime(ms / 1000);
        slowest = std::max(slowest, ms);
        fastest = std::min(fastest, ms);
    }
    // Ctrl+Z is the conventional end-of-input character. The wait for the end marker is bounded
    // and its result ignored, so the figures are reported either way.
    session->QueueCommand(new QueuedCommand(u"\x1a", false));
    PumpUntil([&] { return Ended(tab, "Interactive Session Ended"); });
    ReleaseSession(session);
    state.counters["fastest_ms"] = fastest;
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_PartialLineDelay)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

// --- jdb -----------------------------------------------------------------------------

// A class that stops at line 4 with i = 1, compiled once.
fs::path Classes()
{
    static const fs::path dir = CompileJavaClass("vesk_jdb_bench", "Main",
                                                 "public class Main {\n"
                                                 "    public static void main(String[] args) {\n"
                                                 "        int i = 1;\n"
                                                 "        System.out.println(i);\n"
                                                 "    }\n"
                                                 "}\n");
    return dir;
}

// The script callback of the session's commands: counts its calls.
class CountingCallback : public IDispatch {
public:
    HRESULT QueryInterface(REFIID, void** ppv) override
    {
        *ppv = this;
        return S_OK;
    }
    // Fixed counts: the object lives on the benchmark's stack and is not freed by Release, so it
    // must outlive the commands queued with it.
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) override
    {
        // Every argument is searched, so the position of the reply text does not matter. A reply
        // without the value, as before the breakpoint is reached, still counts as a call but
        // leaves stopped false.
        for (UINT i = 0; params && i < params->cArgs; ++i)
            if (params->rgvarg[i].vt == VT_BSTR && params->rgvarg[i].bstrVal &&
                std::u16string_view(params->rgvarg[i].bstrVal).find(u" i = 1") != std::u16string_view::npos)
                stopped = true;
        // Raised after stopped is set, so a waiter that sees the new count also sees the verdict
        // of that reply.
        ++calls;
        return S_OK;
    }
    std::atomic<int> calls{0};
    std::atomic<bool> stopped{false};
};

void BM_JdbRoundTripThroughSession(benchmark::State& state)
{
    COutputEdit* tab = ResultsTab();
    if (!tab || JdkBin().empty() || Classes().empty()) return state.SkipWithError("no main window or no JDK");
    const std::u16string jdb = vesk::Utf8ToUtf16((JdkBin() / "jdb").string());
    const std::u16string line = u"jdb -classpath " + vesk::Utf8ToUtf16(Classes().string()) + u" Main";
    InteractData* session = StartJdbSession(tab, 0, jdb.c_str(), line.c_str(), 0, CREATE_SUSPENDED);
    if (!session) return state.SkipWithError("jdb did not start");
    AddSessionReference(session);
    ::ResumeThread(session->threadHandle);
    CountingCallback callback;
    session->QueueCommand(new QueuedCommand(u"stop at Main:4\n", false));
    session->QueueCommand(new QueuedCommand(u"run\n", false));
    // Stopped once "print i" answers with the value.
    const auto limit = Clock::now() + std::chrono::seconds(60);
    while (!callback.stopped) {
        // Read before the command is queued; read afterwards, it could already include a quick
        // reply, and the wait would then miss it.
        const int before = callback.calls;
        session->QueueCommand(new QueuedCommand(u"print i\n", false, &callback));
        if (!PumpUntil([&] { return callback.calls > before; }) || Clock::now() > limit)
            return state.SkipWithError("jdb did not stop");
    }
    for (auto _ : state) {
        const int before = callback.calls;
        // Only one command is outstanding at a time, so the next callback belongs to this one.
        session->QueueCommand(new QueuedCommand(u"print i\n", false, &callback));
        if (!PumpUntil([&] { return callback.calls > before; })) return state.SkipWithError("no reply");
    }
    session->QueueCommand(new QueuedCommand(u"exit\n", false));
    // Keeps the callback alive on the stack until the session reports its end.
    PumpUntil([&] { return Ended(tab, "Debug Session Ended"); });
    ReleaseSession(session);
}
// Real time, because most of a round trip is spent waiting for another process, which this
// thread's processor time would leave out.
BENCHMARK(BM_JdbRoundTripThroughSession)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseRealTime();

void BM_JdbRoundTripThroughPipe(benchmark::State& state)
{
    if (JdkBin().empty() || Classes().empty()) return state.SkipWithError("no JDK");
    PlainJdb jdb;
    if (!jdb.Start(Classes())) return state.SkipWithError("jdb did not start");
    jdb.Write("stop at Main:4\nrun\n");
    // jdb shows this prompt once the main thread is suspended, unlike the plain "> " before that.
    // Reading through it also consumes the earlier output, so the first timed read ends at the
    // prompt of its own reply.
    if (!jdb.ReadTo("main[1] ")) return state.SkipWithError("jdb did not stop");
    for (auto _ : state) {
        jdb.Write("print i\n");
        if (!jdb.ReadTo("main[1] ")) return state.SkipWithError("no reply");
    }
}
BENCHMARK(BM_JdbRoundTripThroughPipe)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(3)
    ->ReportAggregatesOnly(true)->UseRealTime();

} // namespace
