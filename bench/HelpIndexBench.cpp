// The help index collection at the size of a large help set: 5,000 pages of
// 20 keywords each (100,000 keywords in 10 index files), side by side with a
// full-text search tool over the same pages (Xapian's omindex and quest).
//
// Figures and their targets:
// - writing the 10 index files plus the loader's merge and cache write, no
//   cache: under 2 s, and less than omindex takes for the pages;
// - a load with a valid cache: under 150 ms;
// - a keystroke's keyword search (the halving search the list scrolls by):
//   under 20 ms;
// - a wild-card search ("stri*") over every keyword with its targets: under
//   100 ms, a regular-expression search under 300 ms, each beside quest's
//   time for the same wild-card query.
#include "bench/PeerProcess.h"

#include "app/shell/AppFolders.h"
#include "browser/help/HelpIndexCollection.h"
#include "browser/help/HelpKeywords.h"
#include "platform/base/utf.h"
#include "tests/browser/help/HelpCollectionGenerator.h"

#include <benchmark/benchmark.h>

#include <boost/regex.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 5000, kKeywordsPerPage = 20, kIndexFiles = 10;

struct Site {
    fs::path root;
    Site()
    {
        char pattern[] = "/tmp/vesk-helpbench-XXXXXX";
        root = mkdtemp(pattern);
        fs::create_directories(root / "docs");
        fs::create_directories(root / "data");
        g_docsPath = vesk::Utf8ToUtf16((root / "docs").string()).c_str();
        g_dataPath = vesk::Utf8ToUtf16((root / "data").string()).c_str();
    }
    ~Site() { fs::remove_all(root); }
    std::unique_ptr<HelpIndexCollection> Load() const
    {
        auto collection = std::make_unique<HelpIndexCollection>();
        HelpIndexCollection::LoadOptions options;
        options.indexFolder = g_docsPath;
        options.dataFolder = g_dataPath;
        collection->Load(options);
        return collection;
    }
};

Site& TheSite()
{
    static Site site;
    static bool written = helpgen::WriteGeneratedCollection(site.root / "docs", kPages, kKeywordsPerPage, kIndexFiles);
    (void)written;
    return site;
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// The peer's full-text index of the same pages; false (with what it said on
// stderr) when it made none, so that no failed run passes for a time.
bool IndexPagesWithOmindex(const fs::path& pages, const fs::path& db)
{
    const std::string said = benchpeer::Run("omindex --overwrite --db " + db.string() + " --url / " + pages.string() + " 2>&1");
    if (fs::exists(db)) return true;
    std::fprintf(stderr, "omindex made no database: %s\n", said.c_str());
    return false;
}

void BM_WriteIndexesMergeAndCache(benchmark::State& state)
{
    Site site;
    for (auto _ : state) {
        const auto start = Clock::now();
        helpgen::WriteGeneratedCollection(site.root / "docs", kPages, kKeywordsPerPage, kIndexFiles);
        fs::remove(site.root / "data" / "MasterIndex.bin");
        auto collection = site.Load();
        state.SetIterationTime(Seconds(start));
        if (!collection->Merged() || collection->SubsetEntryCount() != kPages * kKeywordsPerPage)
            state.SkipWithError("the collection did not load whole");
    }
    if (benchpeer::Installed("omindex")) {
        const auto start = Clock::now();
        if (IndexPagesWithOmindex(site.root / "docs" / "pages", site.root / "xapian"))
            state.counters["omindex_s"] = Seconds(start);
    }
}
BENCHMARK(BM_WriteIndexesMergeAndCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadWithValidCache(benchmark::State& state)
{
    Site& site = TheSite();
    site.Load(); // writes the cache
    for (auto _ : state) {
        auto collection = site.Load();
        if (collection->Merged()) state.SkipWithError("the cache was not used");
    }
}
BENCHMARK(BM_LoadWithValidCache)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KeystrokeKeywordSearch(benchmark::State& state)
{
    auto collection = TheSite().Load();
    const std::u16string typed[] = {u"s", u"st", u"str", u"stri", u"strin", u"string_4"};
    size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(collection->FirstPositionNotLess(typed[i++ % 6]));
}
BENCHMARK(BM_KeystrokeKeywordSearch)->Unit(benchmark::kMicrosecond);

template <class Match> size_t Search(const HelpIndexCollection& collection, Match match)
{
    std::vector<HelpIndexCollection::Target> targets;
    const auto& order = collection.SubsetOrder();
    for (int p = 1; p <= collection.SubsetEntryCount() && targets.size() <= 500; ++p) {
        std::u16string keyword;
        if (collection.GetEntryText(order[p], keyword) && match(keyword)) collection.AddKeywordTargets(order[p], targets);
    }
    return targets.size();
}

void QuestBeside(benchmark::State& state)
{
    const fs::path db = TheSite().root / "xapian";
    if (!benchpeer::Installed("quest") || !benchpeer::Installed("omindex")) return;
    if (!fs::exists(db) && !IndexPagesWithOmindex(TheSite().root / "docs" / "pages", db)) return;
    const auto start = Clock::now();
    const std::string found = benchpeer::Run("quest -d " + db.string() + " -m 500 -f wildcard 'stri*' 2>&1");
    const double ms = Seconds(start) * 1000;
    if (found.find(" matches") == std::string::npos) {
        std::fprintf(stderr, "quest found nothing: %s\n", found.substr(0, 300).c_str());
        return;
    }
    state.counters["quest_ms"] = ms;
}

void BM_WildCardSearch(benchmark::State& state)
{
    auto collection = TheSite().Load();
    for (auto _ : state)
        benchmark::DoNotOptimize(Search(*collection, [](const std::u16string& k) { return help::WildcardMatch(k, u"stri*"); }));
    QuestBeside(state);
}
BENCHMARK(BM_WildCardSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RegularExpressionSearch(benchmark::State& state)
{
    auto collection = TheSite().Load();
    const boost::regex expression("^str.*_4", boost::regex::icase);
    for (auto _ : state)
        benchmark::DoNotOptimize(Search(*collection, [&](const std::u16string& k) {
            const std::string text = vesk::Utf16ToUtf8(k);
            return boost::regex_search(text, expression);
        }));
    QuestBeside(state);
}
BENCHMARK(BM_RegularExpressionSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
