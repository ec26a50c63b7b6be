// CString concatenation and formatting, the string work of every status
// line, list item and file name the program builds.
#include "platform/base/CString.h"
#include "platform/base/collections.h"

#include <benchmark/benchmark.h>

// Times the string class and the string-keyed map one operation at a time: appending single
// characters, joining three pieces, formatting integers and reals, and looking up one key. Each
// loop hands its result to DoNotOptimize, so the compiler cannot drop work whose outcome is never
// read.
static void BM_CStringAppendChars(benchmark::State& state)
{
    for (auto _ : state) {
        CString s;
        for (int i = 0; i < state.range(0); ++i) s += u'x';
        benchmark::DoNotOptimize(s.GetString());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CStringAppendChars)->Arg(16)->Arg(1024);

static void BM_CStringConcatenate(benchmark::State& state)
{
    const CString folder(u"/home/user/projects/example/src");
    const CString name(u"MainFrame.java");
    for (auto _ : state) {
        CString path = folder + u"/" + name;
        benchmark::DoNotOptimize(path.GetString());
    }
}
BENCHMARK(BM_CStringConcatenate);

static void BM_CStringFormat(benchmark::State& state)
{
    const CString name(u"MainFrame.java");
    for (auto _ : state) {
        CString s;
        // The cast makes the argument 64 bits wide, as %I64i reads it; the bare literal would be a
        // 32-bit int.
        s.Format(u"%s: line %d, column %d (%I64i bytes)", name, 1234, 56, LONGLONG(987654321));
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_CStringFormat);

static void BM_CStringFormatReal(benchmark::State& state)
{
    for (auto _ : state) {
        CString s;
        s.Format(u"%.2f%% done, %e", 42.125, 6.02e23);
        benchmark::DoNotOptimize(s.GetString());
    }
}
BENCHMARK(BM_CStringFormatReal);

static void BM_MapStringLookup(benchmark::State& state)
{
    CMapStringToPtr map;
    // 200 keys over 257 buckets give an average load of about 0.78.
    map.InitHashTable(257);
    for (int i = 0; i < 200; ++i) {
        CString key;
        key.Format(u"keyword%d", i);
        map[key] = reinterpret_cast<void*>(static_cast<INT_PTR>(i));
    }
    void* value = nullptr;
    // The loop above made keyword0 to keyword199, so this measures a hit.
    for (auto _ : state) benchmark::DoNotOptimize(map.Lookup(u"keyword123", value));
}
BENCHMARK(BM_MapStringLookup);
