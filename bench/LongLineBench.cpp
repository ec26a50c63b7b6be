// One line of 22 million characters in the source editor view on the
// headless display, as a user makes one by pasting a line at its own end:
// a letter typed at the line's end and Page Down / Page Up past it (each with
// the repaint it causes), and the peak memory of the process against the
// line's text. Counters: `peak_MiB` is the growth of the resident memory at
// its peak since before the file was opened, `peak_per_text` that growth
// over the line's text (one byte per character in the file).
#include "bench/PeerProcess.h"
#include "bench/ShownEditorFile.h"
#include "editor/view/CSourceEdit.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/keyboard.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace test = vesk::display::test;

namespace {

constexpr long long kLineChars = 22'000'000;
constexpr double kMiB = 1024.0 * 1024.0;

long StatusKiB(const char* field) { return benchpeer::StatusKiB(::getpid(), field); }

// The resident memory before the file was opened, in KiB.
long g_baseKiB = 0;

// The line (words and a tab now and then) and 300 short lines after it,
// shown in a focused 1280 x 1024 view with the caret at the line's end.
ShownEditorFile& Shown()
{
    static std::unique_ptr<ShownEditorFile> shown = [] {
        g_baseKiB = StatusKiB("VmRSS:");
        auto file = std::make_unique<ShownEditorFile>(
            "long_line_bench.txt",
            [](std::ostream& out) {
                std::string piece;
                for (int i = 0; piece.size() < 1'000'000; ++i)
                    piece += i % 40 == 39 ? std::string("\t") : "word" + std::to_string(i % 100) + " ";
                piece.resize(1'000'000);
                for (long long written = 0; written < kLineChars; written += static_cast<long long>(piece.size()))
                    out << piece;
                out << "\n";
                for (int i = 0; i < 300; ++i) out << "short line " << i << "\n";
            },
            CSize(1280, 1024));
        if (file->view) {
            file->view->SetFocus();
            file->view->SetCaretLineChar(0, static_cast<int>(kLineChars), true);
            test::PumpUntilIdle();
        }
        return file;
    }();
    return *shown;
}

void ReportPeak(benchmark::State& state)
{
    const double peakMiB = (StatusKiB("VmHWM:") - g_baseKiB) / 1024.0;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["peak_per_text"] = peakMiB * kMiB / static_cast<double>(kLineChars);
}

// The view with the caret at the line's end; null (and the run failed) when
// the file did not open.
CSourceEdit* ViewAtTheLineEnd(benchmark::State& state)
{
    CSourceEdit* view = Shown().view;
    if (!view) {
        state.SkipWithError("the view did not open");
        return nullptr;
    }
    view->SetCaretLineChar(0, view->RowLength(0), true);
    test::PumpUntilIdle();
    return view;
}

void BM_TypeAtTheEndOfA22MillionCharacterLine(benchmark::State& state)
{
    CSourceEdit* view = ViewAtTheLineEnd(state);
    if (!view) return;
    for (auto _ : state) {
        ::SendMessage(view->m_hWnd, WM_CHAR, 'a', 1);
        ::UpdateWindow(view->m_hWnd);
    }
    ReportPeak(state);
}
BENCHMARK(BM_TypeAtTheEndOfA22MillionCharacterLine)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

void BM_PageDownAndUpPastA22MillionCharacterLine(benchmark::State& state)
{
    CSourceEdit* view = ViewAtTheLineEnd(state);
    if (!view) return;
    bool down = true;
    for (auto _ : state) {
        ::SendMessage(view->m_hWnd, WM_KEYDOWN, down ? VK_NEXT : VK_PRIOR, 0);
        ::UpdateWindow(view->m_hWnd);
        down = !down;
    }
    ReportPeak(state);
}
BENCHMARK(BM_PageDownAndUpPastA22MillionCharacterLine)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3);

} // namespace
