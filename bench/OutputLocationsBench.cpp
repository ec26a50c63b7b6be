// Next Error over a long output in which no line leads anywhere: compiler
// lines naming files that do not exist, plain text and "Note: a.b" lines.
// The walk is the one the output editor makes: every non-blank line read
// for a location, the file looked up on disk.
#include "mainframe/output/OutputLocations.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;

std::vector<CString> MakeOutput()
{
    std::vector<CString> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i) {
        std::u16string text;
        switch (i % 3) {
        case 0:
            text = u"/tmp/vesk-no-such-folder/src/Missing" + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) +
                   u".java:" + std::u16string(1, u'1' + i % 9) + u": error: cannot find symbol";
            break;
        case 1: text = u"Compiling module of the project, step " + std::u16string(1, u'0' + i % 10); break;
        default: text = u"Note: a.b"; break;
        }
        lines.emplace_back(CString(std::u16string_view(text)));
    }
    return lines;
}

void BM_NextErrorOverLinesThatLeadNowhere(benchmark::State& state)
{
    const std::vector<CString> lines = MakeOutput();
    for (auto _ : state) {
        const int found = FindLocatedLine(
            0, 1, kLines, [&](int i) { return lines[static_cast<size_t>(i)]; },
            [](int, const CString& text) { return ReadOutputLocation(text).Opens(); });
        if (found != -1) state.SkipWithError("a line led somewhere");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_NextErrorOverLinesThatLeadNowhere)->Unit(benchmark::kMillisecond);

} // namespace
