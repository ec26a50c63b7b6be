// The editor's line store: loading a large document, walking it, looking
// lines up with and without folds, and inserting lines at random places.
#include "editor/lines/CLineData.h"
#include "editor/lines/CLineDataArray.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/LineWalker.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// A decoded text of `count` lines, each followed by the 0 that the loader
// puts in place of its line end.
struct DecodedText {
    std::u16string buffer;
    std::vector<std::pair<int, int>> lines; // offset, length

    explicit DecodedText(int count)
    {
        std::mt19937 rng(42);
        for (int i = 0; i < count; ++i) {
            const int indent = static_cast<int>(rng() % 4);
            std::u16string line(indent, u'\t');
            line.append(u"int value");
            line.push_back(char16_t(u'a' + i % 26));
            line.append(u" = compute(");
            line.append(rng() % 40, u'x');
            line.append(u");");
            lines.emplace_back(static_cast<int>(buffer.size()), static_cast<int>(line.size()));
            buffer += line;
            buffer.push_back(0);
        }
    }
};

void Load(CLineDataArray& store, DecodedText& text, bool nested)
{
    store.SetSize(0, static_cast<int>(text.lines.size()) + 100);
    CLineData* previous = nullptr;
    int depth = 0;
    for (size_t i = 0; i < text.lines.size(); ++i) {
        CLineData* line = AllocLineData(nullptr);
        if (nested && i > 0) {
            // Blocks of 20 lines under a header line.
            const int change = i % 20 == 1 ? 1 : (i % 20 == 0 ? -depth : 0);
            depth += change;
            line->m_nDepthChange = static_cast<SHORT>(change);
        }
        line->m_nChildrenVisible = 1;
        line->SetText(text.buffer.data() + text.lines[i].first, text.lines[i].second, 4, nullptr, FALSE);
        store.AppendLine(line, previous);
        previous = line;
    }
}

void BM_LoadLines(benchmark::State& state)
{
    DecodedText text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CLineDataArray store;
        Load(store, text, false);
        benchmark::DoNotOptimize(store.GetLastRow());
        state.PauseTiming();
        store.ClearLines();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadLines)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WalkLines(benchmark::State& state)
{
    DecodedText text(static_cast<int>(state.range(0)));
    CLineDataArray store;
    Load(store, text, true);
    for (auto _ : state) {
        LineWalker walker;
        walker.Start(store.GetLine(0));
        long characters = 0;
        while (CLineData* line = walker.Next()) characters += line->m_nLength;
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_WalkLines)->Arg(100000)->Unit(benchmark::kMillisecond);

// Every line by number: direct indexing with nothing folded, binary search
// plus a walk inside one fold with every block folded.
void BM_GetEveryLine(benchmark::State& state)
{
    const bool folded = state.range(1) != 0;
    DecodedText text(static_cast<int>(state.range(0)));
    CLineDataArray store;
    Load(store, text, true);
    if (folded) {
        for (int row = store.GetLastRow(); row >= 0; --row) store.FoldRow(row);
    }
    state.SetLabel(folded ? "blocks of 20 folded" : "nothing folded");
    for (auto _ : state) {
        long characters = 0;
        for (int n = 0; n <= store.GetLastLineNumber(); ++n) characters += store.GetLine(n)->m_nLength;
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GetEveryLine)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

// Inserting lines at random places of a 100,000-line document: each moves
// the rows after it and renumbers the lines after it.
void BM_InsertAtRandomLines(benchmark::State& state)
{
    DecodedText text(100000);
    CLineDataArray store;
    Load(store, text, state.range(0) != 0);
    std::mt19937 rng(7);
    const TCHAR inserted[] = u"// inserted";
    for (auto _ : state) {
        const int at = static_cast<int>(rng() % (store.GetLastLineNumber() + 2));
        CLineData* line = AllocLineData(nullptr);
        line->InsertText(11, inserted, 0, 4, nullptr, FALSE);
        store.InsertLine(at, line);
    }
    state.SetLabel(state.range(0) ? "outlined" : "flat");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertAtRandomLines)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_DeleteAtRandomLines(benchmark::State& state)
{
    DecodedText text(100000);
    CLineDataArray store;
    Load(store, text, true);
    std::mt19937 rng(9);
    for (auto _ : state) {
        const int at = static_cast<int>(rng() % store.GetLastLineNumber());
        std::unique_ptr<CLinesPromotedList> promoted(store.DeleteLines(at, at, nullptr));
        benchmark::DoNotOptimize(promoted.get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DeleteAtRandomLines)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// One line by number at a time, the numbers spread over a document of
// 200,000 lines in which 10,000 blocks of 20 are folded.
void BM_GetLineWithTenThousandFolds(benchmark::State& state)
{
    DecodedText text(200000);
    CLineDataArray store;
    Load(store, text, true);
    for (int row = store.GetLastRow(); row >= 0; --row) store.FoldRow(row);
    std::mt19937 rng(3);
    std::vector<int> numbers(4096);
    for (int& n : numbers) n = static_cast<int>(rng() % 200000);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.GetLine(numbers[next]));
        next = (next + 1) & 4095;
    }
    state.counters["folds"] = 10000;
    state.counters["rows"] = store.GetCount();
}
BENCHMARK(BM_GetLineWithTenThousandFolds)->Repetitions(5)->ReportAggregatesOnly(true);

// 100,000 single characters typed into lines spread through a document of a
// million lines: each finds its line by number and inserts into it.
void BM_HundredThousandInsertsInAMillionLines(benchmark::State& state)
{
    DecodedText text(1000000);
    for (auto _ : state) {
        state.PauseTiming();
        CLineDataArray store;
        Load(store, text, true);
        state.ResumeTiming();
        for (int i = 0; i < 100000; ++i) {
            CLineData* line = store.GetLine(static_cast<int>((i * 7919LL) % 1000000));
            line->InsertChar(u'a', line->m_nLength / 2, 4, nullptr);
        }
        state.PauseTiming();
        store.ClearLines();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_HundredThousandInsertsInAMillionLines)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_TypeIntoLine(benchmark::State& state)
{
    CLineData* line = AllocLineData(nullptr);
    int position = 0;
    for (auto _ : state) {
        line->InsertChar(u'a', position, 4, nullptr);
        position = (position * 7 + 3) % (line->m_nLength + 1);
        if (line->m_nLength > 200) line->DeleteRange(0, 150, nullptr, TRUE), position = 0;
    }
    line->Release();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypeIntoLine);

} // namespace
