// From the start of the program to its first painted main window, with an
// empty data folder (a first start): the application's start-up, the main
// window with its status bar, toolbar and panels, its first showing and the
// paint of every window it shows. Headless first (target: under 300 ms),
// then on the X display named by DISPLAY through the GTK back end (target:
// under 500 ms; skipped without a display). The back end is chosen before
// the first window, so the GTK runs go alone:
//   bench_MainFrameStartBench --benchmark_filter=Gtk
// The window is closed and the exit work done outside the timed part.
#include "app/shell/AppFolders.h"
#include "bench/StartupState.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/StartUpScripts.h"
#include "editor/view/EditorViewClasses.h"
#include "app/shell/MainFrameSeam.h"
#include "platform/base/utf.h"
#include "platform/display/GtkDisplay.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// Whether a window or one of its visible descendants still waits for paint.
bool NeedsPaint(HWND hwnd)
{
    if (!::IsWindowVisible(hwnd)) return false;
    if (::GetUpdateRect(hwnd, nullptr, FALSE)) return true;
    for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        if (NeedsPaint(child)) return true;
    return false;
}

// Runs the message loop's work until nothing is queued and nothing waits to
// be painted (at most two seconds).
void PumpUntilPainted(HWND main)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        MSG msg;
        bool any = false;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            any = true;
            if (msg.message == WM_QUIT) return;
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        if (!any && !NeedsPaint(main)) return;
        if (std::chrono::steady_clock::now() > end) return;
    }
}

void StartOnce(benchmark::State& state, const fs::path& install)
{
    ResetStartupState();
    auto app = std::make_unique<CTheApp>();
    g_installPath = CString(vesk::Utf8ToUtf16(install.string()).c_str());
    state.ResumeTiming();
    const BOOL ok = app->InitInstance();
    if (ok && app->m_pMainWnd) PumpUntilPainted(app->m_pMainWnd->m_hWnd);
    state.PauseTiming();
    if (!ok) state.SkipWithError("start-up failed");
    app->DestroySplash();
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    app->m_pMainWnd = nullptr;
    app->ExitInstance();
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
}

bool g_windowsMade = false;

void RunStarts(benchmark::State& state, const char* name)
{
    g_windowsMade = true;
    const fs::path root = fs::temp_directory_path() / name;
    fs::remove_all(root);
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    InstallEditorViewClasses();
    InstallMainFrameClasses();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path install = root / ("inst" + std::to_string(n++));
        fs::create_directories(install);
        StartOnce(state, install);
        fs::remove_all(install);
        state.ResumeTiming();
    }
    fs::remove_all(root);
}

void BM_MainFrameFirstPaintHeadless(benchmark::State& state) { RunStarts(state, "vesk_bench_mainframe_headless"); }
BENCHMARK(BM_MainFrameFirstPaintHeadless)->Unit(benchmark::kMillisecond)->Iterations(20);

// The GTK back end, installed before any window of the process.
void BM_MainFrameFirstPaintGtk(benchmark::State& state)
{
    if (g_windowsMade) {
        for (auto _ : state) state.SkipWithError("run alone: --benchmark_filter=Gtk");
        return;
    }
    static const bool gtk = std::getenv("DISPLAY") && vesk::InstallGtkDisplayIfAvailable();
    if (!gtk) {
        for (auto _ : state) state.SkipWithError("no X display");
        return;
    }
    RunStarts(state, "vesk_bench_mainframe_gtk");
}
BENCHMARK(BM_MainFrameFirstPaintGtk)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
