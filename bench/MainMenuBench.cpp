// Opening the Window menu with 500 open windows (target: under 20 ms): the
// main menu made current as the menu bar does when it becomes active, which
// rebuilds the Window menu's list of open windows from every document and
// its visible views.
#include "app/shell/AppFolders.h"
#include "app/shell/CTheApp.h"
#include "app/shell/MainFrameSeam.h"
#include "bench/StartupState.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/CMainFrame.h"
#include "platform/base/utf.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/win/menus/menus.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kWindows = 500;

void Pump()
{
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
}

void BM_OpenWindowMenuWith500Windows(benchmark::State& state)
{
    const fs::path root = fs::temp_directory_path() / "vesk_bench_main_menu";
    fs::remove_all(root);
    fs::create_directories(root / "run");
    fs::create_directories(root / "inst");
    fs::create_directories(root / "files");
    fs::permissions(root / "run", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    InstallEditorViewClasses();
    InstallMainFrameClasses();
    ResetStartupState();
    auto app = std::make_unique<CTheApp>();
    g_installPath = CString(vesk::Utf8ToUtf16((root / "inst").string()).c_str());
    if (!app->InitInstance()) {
        state.SkipWithError("start-up failed");
        return;
    }
    app->DestroySplash();
    Pump();
    for (int i = 0; i < kWindows; ++i) {
        const fs::path file = root / "files" / ("File" + std::to_string(i) + ".txt");
        std::ofstream(file) << "line " << i << "\n";
        app->OpenDocumentFileEx(vesk::Utf8ToUtf16(file.string()).c_str(), TRUE, TRUE, 0);
    }
    Pump();
    auto* frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
    HMENU bar = frame ? frame->GetMenu()->GetSafeHmenu() : nullptr;
    HMENU window = nullptr;
    for (int i = 0, n = bar ? ::GetMenuItemCount(bar) : 0; i < n; ++i) {
        WCHAR text[64] = {};
        ::GetMenuString(bar, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
        if (CString(text) == u"&Window") window = ::GetSubMenu(bar, i);
    }
    for (auto _ : state) {
        frame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(bar));
        frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(window), 4);
        benchmark::DoNotOptimize(::GetMenuItemCount(window));
    }
    // Six fixed items, "Windows...", a separator, then one per window up to
    // the last id the list has (the Windows... dialog shows the rest).
    constexpr int kListed = CMainFrame::kLastWindowListCommand - CMainFrame::kFirstWindowListCommand + 1;
    state.counters["items"] = window ? ::GetMenuItemCount(window) : -1;
    if (!window || ::GetMenuItemCount(window) != 8 + kListed) state.SkipWithError("the window list is incomplete");
    app->m_pMainWnd->DestroyWindow();
    app->m_pMainWnd = nullptr;
    Pump();
    fs::remove_all(root);
}
BENCHMARK(BM_OpenWindowMenuWith500Windows)->Unit(benchmark::kMillisecond);

} // namespace
