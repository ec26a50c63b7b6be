// Replace All in an editor view: 100,000 matches in a file of a million
// lines replaced as one undo step, the main window dispatching its pending
// messages before each search and after each replacement as in the program.
#include "app/shared/CodePages.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/CStopCommand.h"
#include "bench/ShownEditorFile.h"
#include "editor/seams/MainWindowMessages.h"
#include "scriptobjects/data/CXFindParameters.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int kLines = 1000000;
constexpr int kHits = 100000;

CSourceEdit* g_target = nullptr;

// The part of the main window a Replace All talks to: its stop list, the
// find target and the pump of pending messages.
LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case UM_REGISTER_STOP_COMMAND: return LinkStopCommand(wParam, lParam);
    case UM_GET_FIND_TARGET: return reinterpret_cast<LRESULT>(static_cast<CWnd*>(g_target));
    case UM_RUN_IDLE_UPDATE: PumpPendingMessages(TRUE); return 0;
    default: return ::DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

// The count notice that ends a Replace All, answered at once.
void CALLBACK CloseNotice(HWND, UINT, UINT_PTR, DWORD)
{
    HWND active = ::GetActiveWindow();
    char16_t title[16] = {};
    if (active) ::GetWindowText(active, title, 16);
    if (std::u16string(title) == u"Notice") ::PostMessage(active, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

struct StandInMainWindow {
    HWND hwnd = nullptr;
    CWnd wnd;
    StandInMainWindow()
    {
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.lpszClassName = u"BenchMainWindow";
        ::RegisterClass(&wc);
        hwnd = ::CreateWindow(u"BenchMainWindow", u"main", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
        wnd.Attach(hwnd);
        g_pMainFrame = &wnd;
    }
    ~StandInMainWindow()
    {
        g_pMainFrame = nullptr;
        wnd.Detach();
        ::DestroyWindow(hwnd);
    }
};

void BM_ReplaceAllHundredThousandInAMillionLines(benchmark::State& state)
{
    g_defaultCodePage = 65001;
    StandInMainWindow main;
    ShownEditorFile file(
        "editor_search_bench.txt",
        [](std::ostream& out) {
            for (int i = 0; i < kLines; ++i) {
                out << "    line " << i;
                if (i % (kLines / kHits) == 0) out << " holds the needle here";
                out << " and some more text;\n";
            }
        },
        CSize(800, 600));
    if (!file.view) {
        state.SkipWithError("the file did not open");
        return;
    }
    g_target = file.view;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 1, CloseNotice);
    CXFindParameters* s = GetFindParameters();
    s->findWhat = u"needle";
    s->caseSensitive = true;
    for (auto _ : state) {
        const int replaced = file.view->ReplaceAll(u"needle", u"thread", true, false, nullptr, false);
        state.PauseTiming();
        if (replaced != kHits) {
            state.SkipWithError("not every match was replaced");
            break;
        }
        file.view->OnEditUndo();
        // Undo selects the text it put back: the next run is over the whole file again.
        file.view->SetSelection({0, 0}, {0, 0});
        state.ResumeTiming();
    }
    ::KillTimer(nullptr, timer);
    g_target = nullptr;
    state.counters["replacements/s"] =
        benchmark::Counter(double(kHits) * double(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ReplaceAllHundredThousandInAMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
