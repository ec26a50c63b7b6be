// 1,000,000 calls of a program object's method from JScript beside the
// same loop in node --jitless on a plain object, in one run (target: the
// program within 3x of node). Node times its loop itself, so its start-up
// is not counted; skipped with a message when node is not installed.
#include "platform/com/ComPtr.h"
#include "bench/ScriptSite.h"
#include "bench/PeerProcess.h"
#include "platform/com/DispatchObject.h"
#include "platform/script/ScriptEngines.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Times the same million-call loop in the program's script engine and in a node process, and
// reports both as seconds per call. The engine's loop is timed by the benchmark's own clock around
// the parse call, while node's figure is read from its output and handed over as manual time. Both
// loop texts spell the count out, so a change to kCalls must be made there too, or per_call is
// wrong.
constexpr int kCalls = 1000000;

class Adder : public DispatchObject {
public:
    Adder()
    {
        Table()
            .Method(u"Add", 1, VT_I4, {DispParam{VT_I4}, DispParam{VT_I4}},
                    [](DispCall& c) { c.Return(c.ArgI4(0) + c.ArgI4(1)); })
            .Property(u"Count", 2, VT_I4, [this](DispCall& c) { c.Return(++count); });
    }
    LONG count = 0;
};

void RunCalls(benchmark::State& state, const char16_t* loop)
{
    CoInitialize(nullptr);
    auto* adder = new Adder();
    IDispatch* disp = static_cast<IDispatch*>(static_cast<IDispatchEx*>(adder));
    Site site(disp);
    CComPtr<IActiveScript> engine;
    CreateScriptEngine(u"JScript", &engine);
    CComPtr<IActiveScriptParse> parse;
    engine.QueryInterface(&parse);
    engine->SetScriptSite(&site);
    engine->AddNamedItem(u"Host", SCRIPTITEM_ISVISIBLE);
    // A started engine runs parsed text at once; before this state the text would only be queued
    // and the loop would not fall inside the timing.
    engine->SetScriptState(SCRIPTSTATE_STARTED);
    for (auto _ : state) {
        CComVariant result;
        parse->ParseScriptText(loop, nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISEXPRESSION, &result, nullptr);
        benchmark::DoNotOptimize(result.lVal);
    }
    if (site.errors) state.SkipWithError("the script failed");
    // Seconds per call: the iteration time divided by the calls it made.
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(kCalls), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    // Closing comes before the host object's release, as the engine can call that object through
    // its named item until then.
    engine->Close();
    engine.Release();
    disp->Release();
    CoUninitialize();
}

void BM_JScriptHostAdd(benchmark::State& state)
{
    // The closing t is the expression whose value comes back in result: 1000000 after a full loop.
    RunCalls(state, u"var t = 0; for (var i = 0; i < 1000000; i++) t = Host.Add(t, 1); t");
}

void BM_NodeJitlessAdd(benchmark::State& state)
{
    if (!benchpeer::Installed("node")) {
        std::printf("node is not installed: the peer's figure is skipped\n");
        state.SkipWithError("node is not installed");
        return;
    }
    // The text is passed to the shell within single quotes, so it must contain none itself.
    const std::string script =
        "var Host = { Add: function (a, b) { return a + b; } };"
        "var s = process.hrtime.bigint(); var t = 0;"
        "for (var i = 0; i < 1000000; i++) t = Host.Add(t, 1);"
        "var e = process.hrtime.bigint(); if (t !== 1000000) throw 1;"
        "console.log(Number(e - s) / 1e9);";
    for (auto _ : state) {
        const std::string out = benchpeer::Run("node --jitless -e '" + script + "' 2>/dev/null");
        const double seconds = std::atof(out.c_str());
        // A failed start or a wrong sum prints no number, and atof turns that into 0.
        if (seconds <= 0) {
            state.SkipWithError("node did not run the loop");
            return;
        }
        state.SetIterationTime(seconds);
    }
    // A loop of 0.05 s gives 1000000 / 0.05 = 20 million calls a second, inverted to 50 ns a call.
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(kCalls), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

BENCHMARK(BM_JScriptHostAdd)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
// Without UseManualTime the time set above would be ignored and node's start-up counted.
BENCHMARK(BM_NodeJitlessAdd)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1)->UseManualTime();

}  // namespace
