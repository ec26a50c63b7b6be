// Starting an asynchronous script run of a small file with one include: the
// time from the run request to the script's first statement (target: under
// 5 ms). Each iteration loads the file, hands the run to a script worker
// (an idle one keeps its script context from the run before), creates the
// engine there and waits until DoCommand's first statement calls back. The
// first iteration also makes the worker and its context.
// Stopping a script caught in an endless loop through its stop entry: the
// time from the stop request until the run's thread has ended (target: under
// 100 ms).
// A Host member's round trip from a worker script to the user-interface
// thread and back: confirm(), answered by the message-box handler (target:
// a median under 30 µs).
// Host.run(path, true) from a running script: the time from the request to
// the other script's first statement, the first request apart (target:
// under 5 ms). As in the program after start-up, a worker waits ready with
// its context made; that preparation is reported apart.
// A file's first synchronous run on the user-interface thread, the very
// first one apart; as in the program after start-up, the thread's script
// context is made beforehand, and what that costs is reported apart.
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "platform/script/ScriptThreads.h"
#include "scripting/CXScript.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/HostPromptHandlers.h"
#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <mutex>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Signal : public DispatchObject {
public:
    Signal() { Table().Method(u"First", 1, VT_EMPTY, {}, [this](DispCall&) { hit = true; }); }
    std::atomic<bool> hit{false};
};

void BM_ScriptRunStart(benchmark::State& state)
{
    CoInitialize(nullptr);
    fs::path dir = fs::temp_directory_path() / "vesk_bench_script_host";
    fs::create_directories(dir);
    g_toolsPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
    std::ofstream(dir / "lib.script") << "!!script\nfunction helper(x) { return x + 1; }\n!!/script\n";
    std::ofstream(dir / "run.script") << "!!include lib.script\n!!script\nfunction DoCommand(n, v) {\n"
                                         "  Signal.First();\n  var a = helper(n);\n}\n!!/script\n";
    const std::u16string path = vesk::Utf8ToUtf16((dir / "run.script").string());
    auto* signal = new Signal();
    for (auto _ : state) {
        signal->hit = false;
        auto t0 = std::chrono::steady_clock::now();
        auto script = NewScript();
        script->AddNamedObject(u"Signal", signal);
        if (!script->Load(path) || !CXScript::RunAsync(std::move(script), u"", 0, nullptr)) {
            state.SkipWithError("run did not start");
            break;
        }
        while (!signal->hit)
            std::this_thread::yield();
        auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        WaitForScriptThreads(5000);
    }
    signal->Release();
    fs::remove_all(dir);
    CoUninitialize();
}
BENCHMARK(BM_ScriptRunStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_StopEndlessScript(benchmark::State& state)
{
    CoInitialize(nullptr);
    fs::path dir = fs::temp_directory_path() / "vesk_bench_script_stop";
    fs::create_directories(dir);
    g_toolsPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
    std::ofstream(dir / "loop.script") << "!!script\nfunction DoCommand(n, v) {\n  Signal.First();\n  for (;;) {}\n}\n"
                                          "!!/script\n";
    const std::u16string path = vesk::Utf8ToUtf16((dir / "loop.script").string());
    auto* signal = new Signal();
    for (auto _ : state) {
        signal->hit = false;
        auto script = NewScript();
        script->AddNamedObject(u"Signal", signal);
        if (!script->Load(path) || !CXScript::RunAsync(std::move(script), u"", 0, nullptr)) {
            state.SkipWithError("run did not start");
            break;
        }
        while (!signal->hit)
            std::this_thread::yield();
        auto t0 = std::chrono::steady_clock::now();
        if (!StopScriptRun(path) || !WaitForScriptThreads(5000)) {
            state.SkipWithError("run did not stop");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    signal->Release();
    fs::remove_all(dir);
    CoUninitialize();
}
BENCHMARK(BM_StopEndlessScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// Time marks a script leaves as it goes.
class Marks : public DispatchObject {
public:
    Marks()
    {
        Table().Method(u"Mark", 1, VT_EMPTY, {}, [this](DispCall&) {
            std::lock_guard lock(m);
            times.push_back(std::chrono::steady_clock::now());
        });
    }
    std::vector<std::chrono::steady_clock::time_point> Take()
    {
        std::lock_guard lock(m);
        return std::exchange(times, {});
    }
    std::mutex m;
    std::vector<std::chrono::steady_clock::time_point> times;
};

// A main window that serves the Host's confirm as the program's does.
class ConfirmFrame : public CFrameWnd {
public:
    afx_msg LRESULT OnConfirm(WPARAM w, LPARAM l) { return ServeConfirm(this, w, l); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ConfirmFrame, CFrameWnd)
    ON_MESSAGE(UM_CONFIRM, OnConfirm)
END_MESSAGE_MAP()

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_HostConfirmRoundTrip(benchmark::State& state)
{
    constexpr int kCalls = 2000;
    CoInitialize(nullptr);
    fs::path dir = fs::temp_directory_path() / "vesk_bench_host_confirm";
    fs::create_directories(dir);
    g_toolsPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
    std::ofstream(dir / "confirm.script") << "!!script\nfunction DoCommand() {\n  for (var i = 0; i < " << kCalls
                                            << "; i++) { Marks.Mark(); confirm('Go on?'); }\n  Marks.Mark();\n}\n"
                                               "!!/script\n";
    auto* frame = new ConfirmFrame;
    frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200));
    g_pMainFrame = frame;
    AfxMessageBoxHandler old = AfxSetMessageBoxHandler([](HWND, LPCTSTR, LPCTSTR, UINT) { return IDYES; });
    auto* marks = new Marks();
    auto script = NewScript();
    script->AddNamedObject(u"Marks", marks);
    std::vector<double> trips;
    if (script->Load(vesk::Utf8ToUtf16((dir / "confirm.script").string())) &&
        CXScript::RunAsync(std::move(script), u"", 0, nullptr)) {
        // The user-interface thread serves the worker's requests until it ends.
        while (RunningScriptCount() > 0) {
            MSG msg;
            if (::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT) == WAIT_OBJECT_0)
                while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessage(&msg);
        }
        const auto times = marks->Take();
        for (size_t i = 1; i < times.size(); ++i)
            trips.push_back(std::chrono::duration<double>(times[i] - times[i - 1]).count());
    }
    if (trips.size() != kCalls) state.SkipWithError("the worker's confirms did not all come back");
    size_t next = 0;
    for (auto _ : state) {
        state.SetIterationTime(trips.empty() ? 0 : trips[next++ % trips.size()]);
    }
    state.counters["median_us"] = Median(trips) * 1e6;
    AfxSetMessageBoxHandler(old);
    g_pMainFrame = nullptr;
    frame->DestroyWindow();
    marks->Release();
    fs::remove_all(dir);
    CoUninitialize();
}
BENCHMARK(BM_HostConfirmRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_HostRunAsyncFirstStatement(benchmark::State& state)
{
    constexpr int kRuns = 100;
    CoInitialize(nullptr);
    fs::path dir = fs::temp_directory_path() / "vesk_bench_host_run";
    fs::create_directories(dir);
    g_toolsPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
    // The other script reaches the marks through the script globals.
    std::ofstream(dir / "target.script") << "!!script\nfunction DoCommand() { getGlobal('marks').Mark(); }\n!!/script\n";
    std::ofstream(dir / "caller.script") << "!!script\nfunction DoCommand() { setGlobal('marks', Marks); Marks.Mark(); run('"
                                         << (dir / "target.script").string() << "', true); }\n!!/script\n";
    auto* marks = new Marks();
    // As the program has it once start-up is over: the workers kept warm
    // wait ready with their contexts made (the script and the one it runs
    // each take one). What making them costs is reported apart.
    const auto prepareStart = std::chrono::steady_clock::now();
    vesk::script::KeepScriptThreadWarm(true);
    while (vesk::script::IdleScriptThreads() < vesk::script::kWarmScriptThreads)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double prepared = std::chrono::duration<double>(std::chrono::steady_clock::now() - prepareStart).count();
    std::vector<double> starts;
    for (int i = 0; i < kRuns; ++i) {
        auto script = NewScript();
        script->AddNamedObject(u"Marks", marks);
        if (!script->Load(vesk::Utf8ToUtf16((dir / "caller.script").string())) ||
            !CXScript::RunAsync(std::move(script), u"", 0, nullptr))
            break;
        WaitForScriptThreads(5000);
        const auto times = marks->Take();
        if (times.size() == 2) starts.push_back(std::chrono::duration<double>(times[1] - times[0]).count());
    }
    if (starts.size() != kRuns) state.SkipWithError("the runs did not all start");
    size_t next = 1; // the first request makes the worker: reported apart
    for (auto _ : state) {
        state.SetIterationTime(starts.size() > 1 ? starts[next] : 0);
        next = next + 1 < starts.size() ? next + 1 : 1;
    }
    state.counters["first_ms"] = starts.empty() ? 0 : starts[0] * 1e3;
    state.counters["median_ms"] = Median(std::vector<double>(starts.begin() + (starts.empty() ? 0 : 1), starts.end())) * 1e3;
    state.counters["prepare_ms"] = prepared * 1e3;
    vesk::script::KeepScriptThreadWarm(false);
    ReleaseScriptGlobals();
    marks->Release();
    fs::remove_all(dir);
    CoUninitialize();
}
BENCHMARK(BM_HostRunAsyncFirstStatement)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(99);

void BM_FirstSynchronousRunOnUiThread(benchmark::State& state)
{
    constexpr int kFiles = 100;
    CoInitialize(nullptr);
    fs::path dir = fs::temp_directory_path() / "vesk_bench_sync_run";
    fs::create_directories(dir);
    g_toolsPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
    // As the program does once start-up is over: this thread's context is
    // made before the first script. What that costs is reported apart.
    const auto prepareStart = std::chrono::steady_clock::now();
    vesk::script::PrepareScriptContext();
    const double prepared = std::chrono::duration<double>(std::chrono::steady_clock::now() - prepareStart).count();
    std::vector<double> runs;
    for (int i = 0; i < kFiles; ++i) {
        // A file of its own each time: every run is that file's first.
        const fs::path file = dir / ("sync" + std::to_string(i) + ".script");
        std::ofstream(file) << "!!script\nfunction DoCommand() { var a = 1; }\n!!/script\n";
        const auto t0 = std::chrono::steady_clock::now();
        if (!RunDoCommand(vesk::Utf8ToUtf16(file.string()), -1, nullptr)) break;
        runs.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    if (runs.size() != kFiles) state.SkipWithError("the runs did not all run");
    size_t next = 1;
    for (auto _ : state) {
        state.SetIterationTime(runs.size() > 1 ? runs[next] : 0);
        next = next + 1 < runs.size() ? next + 1 : 1;
    }
    state.counters["cold_ms"] = runs.empty() ? 0 : runs[0] * 1e3;
    state.counters["prepare_ms"] = prepared * 1e3;
    state.counters["median_ms"] = Median(std::vector<double>(runs.begin() + (runs.empty() ? 0 : 1), runs.end())) * 1e3;
    ReleaseThreadScripts();
    fs::remove_all(dir);
    CoUninitialize();
}
BENCHMARK(BM_FirstSynchronousRunOnUiThread)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(99);

} // namespace
