// 100,000 output lines from four threads into the Results tab of a real main
// window: through WriteOutput (each worker waits for its line) and through
// PostOutputText (a post the full queue refuses is reported to the writer).
// Every line carries its thread and sequence number; each run checks that
// none is lost (nor any refused one shown) and that each thread's lines
// arrive in order, then paints the tab.
#include "bench/MainWindowSite.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/output/COutput3.h"
#include "mainframe/output/COutputEdit.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/base/utf.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/mdi.h"
#include "platform/win/winuser.h"

#include <cstdio>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 4;
// VESK_BENCH_LINES_PER_THREAD shortens a trial run.
const int kLinesPerThread = [] {
    const char* v = std::getenv("VESK_BENCH_LINES_PER_THREAD");
    return v && std::atoi(v) > 0 ? std::atoi(v) : 25000;
}();

void Pump()
{
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

// Whether Results holds exactly the accepted lines, each thread's in order.
bool CheckLines(COutputEdit* results, const std::vector<std::vector<char>>& accepted, std::string& why)
{
    std::vector<int> next(kThreads, 0);
    long seen = 0;
    const int count = results->LineCount();
    for (int i = 0; i < count; ++i) {
        const CString line = results->LineText(i);
        if (line.IsEmpty()) continue;
        int t = -1, n = -1;
        const std::string text = vesk::Utf16ToUtf8(std::u16string_view(line.GetString(), line.GetLength()));
        if (std::sscanf(text.c_str(), "t%d n%d", &t, &n) != 2 ||
            t < 0 || t >= kThreads) {
            why = "a line that no thread wrote";
            return false;
        }
        while (next[t] < kLinesPerThread && !accepted[t][next[t]]) ++next[t];
        if (n != next[t]) {
            why = "thread " + std::to_string(t) + " line " + std::to_string(n) + " where " + std::to_string(next[t]) +
                  " was due";
            return false;
        }
        ++next[t];
        ++seen;
    }
    long expected = 0;
    for (const auto& a : accepted)
        for (char c : a) expected += c;
    if (seen != expected) {
        why = std::to_string(seen) + " lines shown of " + std::to_string(expected) + " written";
        return false;
    }
    return true;
}

void Run(benchmark::State& state, bool post)
{
    CMainFrame* frame = MainWindow();
    if (!frame || !g_pOutputWriter) {
        state.SkipWithError(frame ? "no Results tab" : "no main window");
        return;
    }
    COutputEdit* results = g_pOutputWriter->GetEditor();
    long refused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g_pOutputWriter->Clear();
        std::vector<std::vector<char>> accepted(kThreads, std::vector<char>(kLinesPerThread, 0));
        std::atomic<int> done{0};
        state.ResumeTiming();
        std::vector<std::thread> workers;
        for (int t = 0; t < kThreads; ++t)
            workers.emplace_back([t, post, &accepted, &done] {
                for (int n = 0; n < kLinesPerThread; ++n) {
                    const std::u16string line =
                        vesk::Utf8ToUtf16("t" + std::to_string(t) + " n" + std::to_string(n) + "\r\n");
                    if (post) accepted[t][n] = PostOutputText(line.c_str(), -1, nullptr, 1) ? 1 : 0;
                    else {
                        WriteOutput(line.c_str(), -1, nullptr, 1, 0);
                        accepted[t][n] = 1;
                    }
                }
                ++done;
            });
        while (done < kThreads) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            Pump();
        }
        for (auto& w : workers) w.join();
        Pump();
        // The view has followed the last lines too (a flood's last follow-up
        // may still be waiting for its interval).
        while (results->IsFollowPending()) {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            Pump();
        }
        results->UpdateWindow();
        state.PauseTiming();
        std::string why;
        if (!CheckLines(results, accepted, why)) {
            state.SkipWithError(why.c_str());
            break;
        }
        for (const auto& a : accepted)
            for (char c : a) refused += c ? 0 : 1;
        state.ResumeTiming();
    }
    state.counters["lines"] = kThreads * kLinesPerThread;
    state.counters["refused"] = static_cast<double>(refused);
}

void BM_WriteOutputIntoResults(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_WriteOutputIntoResults)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PostOutputTextIntoResults(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_PostOutputTextIntoResults)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
