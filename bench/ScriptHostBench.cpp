// Starting an asynchronous script run of a small file with one include: the
// time from the run request to the script's first statement (target: under
// 5 ms). Each iteration loads the file, hands the run to a script worker
// (an idle one keeps its script context from the run before), creates the
// engine there and waits until DoCommand's first statement calls back. The
// first iteration also makes the worker and its context.
// Stopping a script caught in an endless loop through its stop entry: the
// time from the stop request until the run's thread has ended (target: under
// 100 ms).
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "scripting/CXScript.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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

} // namespace
