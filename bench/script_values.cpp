// Sorting script lists from JScript: `sort()` of 1,000,000 random strings by
// the built-in order (target: under 2 s), and `sort(compare)` of 100,000
// strings with a compare function written in JScript.
#include "app/shared/CXList.h"
#include "bench/ScriptSite.h"

#include "platform/com/ComPtr.h"
#include "platform/script/ScriptEngines.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>

namespace {

// Random words of 4 to 16 letters, both cases.
CXList* RandomList(int count, unsigned seed)
{
    std::mt19937 random(seed);
    auto* list = new CXList;
    std::u16string word;
    for (int i = 0; i < count; ++i) {
        // random() % 13 is 0 to 12, so the length is 4 to 16. The letters set here are
        // placeholders, replaced one by one below.
        word.assign(4 + random() % 13, u'a');
        for (auto& c : word) c = static_cast<char16_t>((random() % 2 ? u'a' : u'A') + random() % 26);
        list->AddString(word.c_str());
    }
    return list;
}

void RunSort(benchmark::State& state, int count, const char16_t* code)
{
    CoInitialize(nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        // The sort changes the list in place, so each iteration needs a new one. The same seed
        // gives the same words again.
        CXList* list = RandomList(count, 11);
        Site site;
        // Taken without a reference: the list lives on the one from `new`, released after the
        // engine is closed.
        site.item = list->GetIDispatch(FALSE);
        CComPtr<IActiveScript> engine;
        CreateScriptEngine(u"JScript", &engine);
        CComPtr<IActiveScriptParse> parse;
        engine.QueryInterface(&parse);
        engine->SetScriptSite(&site);
        parse->InitNew();
        engine->AddNamedItem(u"list", SCRIPTITEM_ISVISIBLE);
        engine->SetScriptState(SCRIPTSTATE_STARTED);
        state.ResumeTiming();
        // The one timed step: it covers parsing the short script as well as the sort it runs.
        parse->ParseScriptText(code, nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
        state.PauseTiming();
        if (site.errors) state.SkipWithError("the script failed");
        // Closing makes the engine let go of the site and the named item, so it precedes the
        // list's release and the end of `site`.
        engine->Close();
        engine.Release();
        parse.Release();
        list->ExternalRelease();
        state.ResumeTiming();
    }
    CoUninitialize();
}

void BM_SortMillionStrings(benchmark::State& state) { RunSort(state, 1000000, u"list.sort();"); }

void BM_SortWithJScriptCompare(benchmark::State& state)
{
    // Returns -1, 1 or 0, so equal strings compare as equal.
    RunSort(state, 100000, u"list.sort(function (a, b) { return a < b ? -1 : (a > b ? 1 : 0); });");
}

BENCHMARK(BM_SortMillionStrings)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_SortWithJScriptCompare)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

} // namespace
