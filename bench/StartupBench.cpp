// Start-up of the program to the message loop, headless (target: under
// 300 ms): folders, settings, the single-instance check, the main window,
// the start-up script steps and the splash window. Once with an empty data
// folder (a first start) and once with a populated one (settings, colour
// scheme, a log and a full temporary folder from earlier starts). The window
// is closed and the exit work done outside the timed part.
#include "app/shell/AppFolders.h"
#include "bench/StartupState.h"
#include "app/shell/GlobalObjects.h"
#include "app/shell/StartUpScripts.h"
#include "app/shell/CTheApp.h"
#include "mainframe/CMainFrame.h"
#include "platform/base/utf.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace fs = std::filesystem;

namespace {

// One start to the message loop, then the close and exit (not timed).
void StartOnce(benchmark::State& state, const fs::path& install)
{
    ResetStartupState();
    auto app = std::make_unique<CTheApp>();
    g_installPath = CString(vesk::Utf8ToUtf16(install.string()).c_str());
    state.ResumeTiming();
    const BOOL ok = app->InitInstance();
    state.PauseTiming();
    if (!ok) state.SkipWithError("start-up failed");
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    app->m_pMainWnd = nullptr;
    app->ExitInstance();
}

fs::path Root(const char* name)
{
    const fs::path root = fs::temp_directory_path() / name;
    fs::remove_all(root);
    fs::create_directories(root / "run");
    fs::permissions(root / "run", fs::perms::owner_all);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    return root;
}

void BM_StartupEmptyDataFolder(benchmark::State& state)
{
    const fs::path root = Root("vesk_bench_startup_empty");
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
BENCHMARK(BM_StartupEmptyDataFolder)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_StartupPopulatedDataFolder(benchmark::State& state)
{
    const fs::path root = Root("vesk_bench_startup_populated");
    const fs::path install = root / "inst";
    fs::create_directories(install);
    // Earlier starts left their settings, scheme and log behind.
    for (auto _ : state) {
        state.PauseTiming();
        if (!fs::exists(install / "Ide/Data/Temp/f199.tmp")) {
            fs::create_directories(install / "Ide/Data/Temp");
            for (int i = 0; i < 200; ++i) {
                std::string name = std::to_string(i);
                name.insert(0, 1, 'f');
                name.append(".tmp");
                std::ofstream(install / "Ide/Data/Temp" / name) << "temporary";
            }
            std::ofstream log(install / "Ide/Data/Tarvex.log");
            for (int i = 0; i < 2000; ++i) log << "Line " << i << " of an earlier session\r\n";
        }
        StartOnce(state, install);
        state.ResumeTiming();
    }
    fs::remove_all(root);
}
BENCHMARK(BM_StartupPopulatedDataFolder)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
