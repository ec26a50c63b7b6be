// The source editor view on the headless display: a full repaint of a
// 1920 x 1080 view of a Java file, Page Down through a file of a million
// lines (the key and the repaint it causes), and a letter typed mid-way in a
// file of 100,000 lines (the character and the repaint of its row).
#include "bench/ShownEditorFile.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/LanguageEditViews.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/tags/ScanText.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxwin.h"
#include "platform/win/keyboard.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

namespace test = vesk::display::test;

namespace {

// A Java file of `lines` lines shown in a focused view filling a 1920 x 1080
// frame, with part of its text selected.
struct ShownFile : ShownEditorFile {
    explicit ShownFile(int lines, CRuntimeClass* viewClass = RUNTIME_CLASS(CSourceEdit))
        : ShownEditorFile(
              "editor_view_bench_" + std::to_string(lines) + ".java",
              [lines](std::ostream& out) {
                  out << "package bench;\n\n/** A generated class. */\npublic class Big {\n";
                  for (int i = 0; i < lines - 6; ++i)
                      out << "    int field" << i << " = compute(\"text " << i << "\", " << i % 97 << "); // note\n";
                  out << "}\n";
              },
              CSize(1920, 1080), viewClass)
    {
        if (!view) return;
        view->SetFocus();
        view->SetSelectionRows({3, 4}, {9, 12});
        test::PumpUntilIdle();
    }
};

void BM_PaintWholeView(benchmark::State& state)
{
    ShownFile shown(10000);
    if (!shown.view) {
        state.SkipWithError("the view did not open");
        return;
    }
    for (auto _ : state) {
        ::InvalidateRect(shown.view->m_hWnd, nullptr, TRUE);
        ::UpdateWindow(shown.view->m_hWnd);
    }
}
BENCHMARK(BM_PaintWholeView)->Unit(benchmark::kMillisecond);

void BM_PageDownThroughAMillionLines(benchmark::State& state)
{
    ShownFile shown(1000000);
    if (!shown.view) {
        state.SkipWithError("the view did not open");
        return;
    }
    for (auto _ : state) {
        ::SendMessage(shown.view->m_hWnd, WM_KEYDOWN, VK_NEXT, 0);
        ::UpdateWindow(shown.view->m_hWnd);
        if (shown.view->GetSelectionStart().line > 999000) {
            // Back to the top, outside the timing.
            state.PauseTiming();
            shown.view->SetCaretLineChar(0, 0, true);
            test::PumpUntilIdle();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_PageDownThroughAMillionLines)->Unit(benchmark::kMicrosecond);

void BM_TypeALetterMidFile(benchmark::State& state)
{
    // Java colours: the built-in elements and a few keywords.
    EnsureBuiltinSyntaxColors();
    CSyntaxColorItem* keywords = FindSyntaxColor(u"keywords");
    if (!keywords) keywords = GetSyntaxColor(0, u"keywords", u"keywords");
    RefreshTagColors();
    for (const char16_t* word : {u"package", u"public", u"class", u"int"}) g_javaKeywords.SetAt(word, keywords);
    ShownFile shown(100000, RUNTIME_CLASS(CJavaSourceEdit));
    if (!shown.view) {
        state.SkipWithError("the view did not open");
        return;
    }
    int row = 50000;
    shown.view->SetCaretLineChar(row, 10, true);
    test::PumpUntilIdle();
    int typed = 0;
    for (auto _ : state) {
        ::SendMessage(shown.view->m_hWnd, WM_CHAR, 'a', 1);
        ::UpdateWindow(shown.view->m_hWnd);
        if (++typed % 64 == 0) {
            // A fresh row now and then, so that the row typed into stays short.
            state.PauseTiming();
            shown.view->SetCaretLineChar(++row, 10, true);
            test::PumpUntilIdle();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_TypeALetterMidFile)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
