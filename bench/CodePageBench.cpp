// Decoding a large document, as the document loader does: a size query and
// the conversion itself, for windows-1252 and for UTF-8.
#include "platform/base/codepage.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Times MultiByteToWideChar and WideCharToMultiByte on about 100 MiB of input. Each iteration
// makes two calls, a size query without an output buffer and then the conversion with the size it
// returned. Throughput counts the input once per iteration, although both calls are given all of
// it.
constexpr std::size_t kDocumentBytes = 100u << 20;

std::string Document(const std::string& paragraph)
{
    std::string text;
    // The extra paragraph of room covers the last append, which may run past the target, so the
    // text is never reallocated.
    text.reserve(kDocumentBytes + paragraph.size());
    while (text.size() < kDocumentBytes) text += paragraph;
    // Cuts the last copy to reach the exact size: the 57-byte UTF-8 paragraph fits 1,839,607
    // times, and one byte of another copy remains.
    text.resize(kDocumentBytes);
    return text;
}

void Decode(benchmark::State& state, UINT codePage, const std::string& text)
{
    // The output buffer is made once: faulting in 200 MB of fresh pages would
    // otherwise swamp the conversion.
    std::vector<WCHAR> out(static_cast<std::size_t>(
        MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0)));
    for (auto _ : state) {
        const int need = MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), nullptr, 0);
        benchmark::DoNotOptimize(
            MultiByteToWideChar(codePage, 0, text.data(), int(text.size()), out.data(), need));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(text.size()));
}

void BM_Windows1252ToUtf16(benchmark::State& state)
{
    // Static because the library may call this function several times while settling the iteration
    // count, and the text need be built only once.
    static const std::string text =
        Document("public class Caf\xE9 { // \x93quoted\x94 text, \x80 5 \x96 na\xEFve r\xE9sum\xE9\r\n");
    Decode(state, 1252, text);
}

void BM_Utf8ToUtf16(benchmark::State& state)
{
    // Mixes sequences of one, two and three bytes, so the decoder cannot stay on an ASCII path.
    static const std::string text =
        Document("public class Caf\xC3\xA9 { // \xE2\x80\x9Cquoted\xE2\x80\x9D text, \xE2\x82\xAC 5 na\xC3\xAFve\r\n");
    Decode(state, CP_UTF8, text);
}

void BM_Utf16ToWindows1252(benchmark::State& state)
{
    static const std::u16string text = [] {
        std::u16string t;
        const std::u16string line = u"public class Caf\u00e9 { // \u201cquoted\u201d text, \u20ac 5\r\n";
        while (t.size() < kDocumentBytes / 2) t += line;
        return t;
    }();
    std::string out(static_cast<std::size_t>(
                        WideCharToMultiByte(1252, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr)),
                    '\0');
    for (auto _ : state) {
        const int need = WideCharToMultiByte(1252, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(
            WideCharToMultiByte(1252, 0, text.data(), int(text.size()), out.data(), need, nullptr, nullptr));
    }
    // Two bytes per UTF-16 unit, which makes the rate comparable with the decoding benchmarks.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * int64_t(text.size() * 2));
}

} // namespace

BENCHMARK(BM_Windows1252ToUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToUtf16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf16ToWindows1252)->Unit(benchmark::kMillisecond);
