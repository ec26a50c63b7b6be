// Colouring with the tag model: a large Java file from scratch, and the
// re-colouring after one-character edits inside a long block comment.
#include "editor/lines/SyntaxColors.h"
#include "languages/tags/CTagHost.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/LanguageHeads.h"
#include "languages/tags/LanguageKeywords.h"
#include "platform/base/collections.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

void Keywords()
{
    EnsureBuiltinSyntaxColors();
    CSyntaxColorItem* k = GetSyntaxColor(0, u"keywords", u"keywords");
    for (const char16_t* w : {u"class", u"public", u"private", u"static", u"void", u"int", u"new", u"return", u"if", u"else", u"for", u"while", u"final", u"String"})
        g_javaKeywords.SetAt(w, k);
    RefreshTagColors();
}

// About 100,000 lines of ordinary Java: classes, methods, generics,
// annotations, strings with escapes, line and block comments.
std::u16string JavaSource(int lines)
{
    std::u16string text;
    int n = 0;
    while (n < lines) {
        const char16_t* chunk[] = {
            u"/* A class with\n   a block comment */\n",
            u"@SuppressWarnings(\"unchecked\")\n",
            u"public class Item {\n",
            u"    private final java.util.Map<String, java.util.List<Integer>> map = new java.util.HashMap<>();\n",
            u"    // a line comment\n",
            u"    public int size(int limit) {\n",
            u"        int total = 0;\n",
            u"        for (int i = 0; i < limit; i++) {\n",
            u"            if (i % 2 == 0) { total += i; } else { total -= 1; }\n",
            u"        }\n",
            u"        String s = \"escaped \\\" quote and \\\\ backslash\";\n",
            u"        return total + s.length();\n",
            u"    }\n",
            u"}\n",
        };
        for (const char16_t* c : chunk) {
            text += c;
            for (const char16_t* p = c; *p; ++p) n += *p == '\n';
        }
    }
    return text;
}

void BM_ColourJavaFromScratch(benchmark::State& state)
{
    Keywords();
    const std::u16string text = JavaSource(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto host = std::make_unique<CTagHost>();
        host->LoadText(text);
        host->SetHeadTag(MakeJavaHeadTag());
        state.ResumeTiming();
        host->ColorAll();
        benchmark::DoNotOptimize(host->m_nHighestColored);
        state.PauseTiming();
        host.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ColourJavaFromScratch)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A 10,000-line block comment; typing '/' after a '*' in its middle ends the
// comment there. Measured: the edit with the re-scan of its line and the
// colouring of one screen (50 lines) below it, as painting would ask.
void BM_EditEndsLongComment(benchmark::State& state)
{
    Keywords();
    std::u16string text = u"class A {\n/*\n";
    for (int i = 0; i < 10000; ++i) text += u"   * comment line with int and class words\n";
    text += u"*/\nint x;\n}";
    auto host = std::make_unique<CTagHost>();
    host->LoadText(text);
    host->SetHeadTag(MakeJavaHeadTag());
    host->ColorAll();
    const int middle = 5000;
    long scans = 0;
    for (auto _ : state) {
        const long before = host->m_nScans;
        host->InsertText(middle, 4, u"/");
        for (int l = middle + 1; l <= middle + 50; ++l) host->ColorLine(host->m_lines.GetLine(l), 0);
        scans += host->m_nScans - before;
        state.PauseTiming();
        host->DeleteText(middle, 4, 5);
        host->ColorAll();
        state.ResumeTiming();
    }
    state.counters["scans/edit"] = static_cast<double>(scans) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EditEndsLongComment)->Unit(benchmark::kMicrosecond);

// The same comment, an edit that changes no construct: one line re-scanned.
void BM_EditInsideLongComment(benchmark::State& state)
{
    Keywords();
    std::u16string text = u"/*\n";
    for (int i = 0; i < 10000; ++i) text += u"   * comment line\n";
    text += u"*/\n";
    auto host = std::make_unique<CTagHost>();
    host->LoadText(text);
    host->SetHeadTag(MakeJavaHeadTag());
    host->ColorAll();
    bool insert = true;
    for (auto _ : state) {
        if (insert) host->InsertText(5000, 4, u"x");
        else host->DeleteText(5000, 4, 5);
        insert = !insert;
    }
}
BENCHMARK(BM_EditInsideLongComment)->Unit(benchmark::kMicrosecond);

} // namespace
