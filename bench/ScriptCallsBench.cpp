// Calls from JScript into a program object: one run makes 1,000,000 calls of
// a method with two arguments and a result; the time per call is reported
// (target: under 1 microsecond, median of the repetitions).
#include "platform/com/ComPtr.h"
#include "bench/ScriptSite.h"
#include "platform/com/DispatchObject.h"
#include "platform/script/ScriptEngines.h"

#include <benchmark/benchmark.h>

namespace {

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
    engine->Close();
    engine.Release();
    disp->Release();
    CoUninitialize();
}

void BM_MethodCall(benchmark::State& state)
{
    RunCalls(state, u"var t = 0; for (var i = 0; i < 1000000; i++) t = Host.Add(t, 1); t");
}

void BM_PropertyGet(benchmark::State& state)
{
    RunCalls(state, u"var t = 0; for (var i = 0; i < 1000000; i++) t = Host.Count; t");
}

// What a host does to run a small script on a thread that has run scripts
// before: a new engine, its site and one named item, the text parsed and run
// to its first statement's effect, the engine closed.
void BM_EngineStartRunClose(benchmark::State& state)
{
    CoInitialize(nullptr);
    auto* adder = new Adder();
    IDispatch* disp = static_cast<IDispatch*>(static_cast<IDispatchEx*>(adder));
    Site site(disp);
    for (auto _ : state) {
        CComPtr<IActiveScript> engine;
        CreateScriptEngine(u"JScript", &engine);
        CComPtr<IActiveScriptParse> parse;
        engine.QueryInterface(&parse);
        engine->SetScriptSite(&site);
        engine->AddNamedItem(u"Host", SCRIPTITEM_ISVISIBLE);
        parse->ParseScriptText(u"function DoCommand(n) { return Host.Add(n, 1); }\nvar started = Host.Count;", nullptr,
                               nullptr, nullptr, 0, 1, 0, nullptr, nullptr);
        engine->SetScriptState(SCRIPTSTATE_CONNECTED);
        engine->Close();
    }
    if (site.errors) state.SkipWithError("the script failed");
    disp->Release();
    CoUninitialize();
}

BENCHMARK(BM_EngineStartRunClose)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MethodCall)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);
BENCHMARK(BM_PropertyGet)->Unit(benchmark::kMillisecond)->Repetitions(5)->Iterations(1);

}  // namespace
