// Next Error over a long output in which no line leads anywhere: compiler
// lines naming files that do not exist (each line another name), plain text
// and "Note: a.b" lines. The walk is the one the output editor makes: every
// non-blank line read for a location, its file looked up on disk.
#include "mainframe/output/OutputLocations.h"
#include "platform/base/utf.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kLines = 100000;

std::vector<CString> MakeOutput(const std::string& folder)
{
    std::vector<CString> lines;
    lines.reserve(kLines);
    const std::u16string base = vesk::Utf8ToUtf16(folder);
    for (int i = 0; i < kLines; ++i) {
        std::u16string text;
        const std::u16string n = vesk::Utf8ToUtf16(std::to_string(i));
        switch (i % 3) {
        case 0: text = base + u"/src/Missing" + n + u".java:" + n + u": error: cannot find symbol"; break;
        case 1: text = u"Compiling module of the project, step " + n; break;
        default: text = u"Note: a.b"; break;
        }
        lines.emplace_back(CString(std::u16string_view(text)));
    }
    return lines;
}

void Walk(benchmark::State& state, const std::vector<CString>& lines)
{
    for (auto _ : state) {
        const int found = FindLocatedLine(
            0, 1, kLines, [&](int i) { return lines[static_cast<size_t>(i)]; },
            [](int, const CString& text) { return ReadOutputLocation(text).Opens(); });
        if (found != -1) state.SkipWithError("a line led somewhere");
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kLines);
}

// The files' folder is not there.
void BM_NextErrorOverFilesOfAMissingFolder(benchmark::State& state)
{
    Walk(state, MakeOutput("/tmp/vesk-no-such-folder-" + std::to_string(::getpid())));
}
BENCHMARK(BM_NextErrorOverFilesOfAMissingFolder)->Unit(benchmark::kMillisecond);

// The folder is there; the files are not.
void BM_NextErrorOverMissingFilesOfAFolder(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / ("vesk-locations-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "src");
    Walk(state, MakeOutput(dir.string()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NextErrorOverMissingFilesOfAFolder)->Unit(benchmark::kMillisecond);

} // namespace
