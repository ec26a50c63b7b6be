// Regular-expression search of a document in place: a pattern that matches
// nothing, run from the start through a file of a million lines, in MB/s of
// the file's UTF-8 text.
#include "app/shared/CodePages.h"
#include "bench/ShownEditorFile.h"
#include "editor/search/CBoostRegexInfo.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kLines = 1000000;

struct SearchedFile {
    size_t bytes = 0;
    std::unique_ptr<ShownEditorFile> shown;

    SearchedFile()
    {
        g_defaultCodePage = 65001;
        shown = std::make_unique<ShownEditorFile>(
            "editor_regex_bench.txt",
            [this](std::ostream& out) {
                std::mt19937 rng(7);
                std::string text;
                for (int i = 0; i < kLines; ++i) {
                    text.assign(rng() % 4, '\t');
                    text += "value_" + std::to_string(i) + " = compute(\"na\xC3\xAFve caf\xC3\xA9\", ";
                    text.append(rng() % 24, 'x');
                    text += ");\n";
                    bytes += text.size();
                    out << text;
                }
            },
            CSize(800, 600));
    }
};

// The file is made in each benchmark (a fixed number of iterations runs the
// function once): views must be gone before the display is at exit.
void SearchThrough(benchmark::State& state, const char16_t* pattern, bool matchCase)
{
    SearchedFile file;
    if (!file.shown->view) {
        state.SkipWithError("the file did not open");
        return;
    }
    std::unique_ptr<CBoostRegexInfo> re(CreateBoostRegexInfo(CString(pattern), matchCase, false));
    if (!re) {
        state.SkipWithError("the pattern did not compile");
        return;
    }
    for (auto _ : state) {
        TextPosition s, e;
        const bool found = re->FindNext(file.shown->view, {0, 0}, &s, &e);
        benchmark::DoNotOptimize(found);
        if (found) state.SkipWithError("the pattern matched");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes));
}

// A pattern that starts with a literal: most characters are passed by the
// library's first-character test.
void BM_RegexLiteralNoMatch(benchmark::State& state) { SearchThrough(state, u"compute\\(\"zz", true); }
// A pattern that starts with a class, without case.
void BM_RegexClassNoMatch(benchmark::State& state) { SearchThrough(state, u"[q-w]{3}\\d", false); }
// A word boundary then digits: every position is a candidate.
void BM_RegexWordDigitsNoMatch(benchmark::State& state) { SearchThrough(state, u"\\b\\d+;", true); }

BENCHMARK(BM_RegexLiteralNoMatch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RegexClassNoMatch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RegexWordDigitsNoMatch)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
