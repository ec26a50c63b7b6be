// A class tree over 2,000 generated Java sources in 20 packages, filled by
// its real worker into a real tree window: every class and member read at
// once ("Parse class views incrementally" off) with the longest stall of the
// window's thread meanwhile (a 5 ms timer's lateness), the first level with
// incremental parsing on, a rescan of the unchanged tree and the update after
// one file changed on disk; ctags over the same tree in the same run for
// comparison.
#include "bench/GeneratedJavaFiles.h"
#include "bench/TreeFillPump.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"
#include "projects/views/CProjectClassView.h"
#include "projects/views/ProjectViewHost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Times a class tree view against its worker, with ctags run over the same sources as a yardstick.
// Tree() writes the sources once per process, Fixture builds a frame and a view told to scan them,
// and TreeFillPump keeps the window's thread going until a condition on the worker's fields holds.
// The two first-fill benchmarks make a new Fixture per iteration and wait for m_firstScanDone; the
// rescan and changed-file ones keep one filled view and wait for m_previousScanTime to move. These
// four set their times by hand, which leaves window construction and teardown out.
constexpr int kPackages = 20, kFilesPerPackage = 100;

// The static's initialiser writes the files on the first call and later calls only return the
// path. Unit numbers run on across packages: file 7 of package 3 is JavaUnit(307). Opening a
// stream truncates, so a file already at that path is written anew.
const fs::path& Tree()
{
    static const fs::path tree = [] {
        const fs::path root = benchjava::Folder() / "classview";
        for (int p = 0; p < kPackages; ++p) {
            fs::create_directories(root / ("p" + std::to_string(p)));
            for (int f = 0; f < kFilesPerPackage; ++f)
                std::ofstream(root / ("p" + std::to_string(p)) / ("Unit" + std::to_string(f) + ".java"))
                    << benchjava::JavaUnit(p * kFilesPerPackage + f);
        }
        return root;
    }();
    return tree;
}

void SetIncremental(bool incremental)
{
    ProjectViewHost host;
    // The flag is captured by value because the host keeps this function after SetIncremental has
    // returned. Every other preference gets the caller's fallback.
    host.preference = [incremental](LPCTSTR name, bool fallback) {
        // Wrapping the name in a CString compares the text; comparing the bare pointers would
        // compare addresses.
        return CString(name) == u"Parse class views incrementally" ? incremental : fallback;
    };
    SetProjectViewHost(host);
}

// The view with its worker in reach.
class BenchView : public CProjectClassView {
public:
    // Null while the view has no workers, so the benchmarks ask only after the Fixture's
    // constructor has called ScanFolder.
    ProjectThreadData* Worker() const { return m_workers.empty() ? nullptr : m_workers.front(); }
};

struct Fixture {
    explicit Fixture(bool incremental)
    {
        // The preference goes in before the view exists, so the scan cannot start under the
        // previous setting.
        SetIncremental(incremental);
        // A frame deletes itself when its window goes.
        frame = new CFrameWnd;
        frame->Create(nullptr, u"Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 400));
        view = new BenchView;
        view->Create(CProjectView::kTreeStyle, CRect(0, 0, 300, 300), frame, 1);
        view->ScanFolder(u"Bench", u"", CString(vesk::Utf8ToUtf16(Tree().string())), 0, 0);
    }
    ~Fixture()
    {
        view->DestroyWindow();
        // The view is deleted by hand once its window is gone. The frame frees itself in its
        // DestroyWindow, so its pointer is dead after that call.
        delete view;
        frame->DestroyWindow();
        // Waiting comes before the host is emptied, so that a worker still finishing does not have
        // its preferences changed under it.
        WaitForProjectWorkers(10000);
        SetProjectViewHost({});
    }
    CFrameWnd* frame = nullptr;
    BenchView* view = nullptr;
};

// One application object, built on the first call and kept until the process ends; each view
// benchmark calls this before it makes a Fixture.
CWinApp& App()
{
    static CWinApp app(u"ClassViewBench");
    return app;
}

void BM_ClassTabReadsEveryMemberAtOnce(benchmark::State& state)
{
    App();
    Tree();
    double stall = 0;
    int items = 0;
    for (auto _ : state) {
        Fixture fixture(false);
        ProjectThreadData* worker = fixture.view->Worker();
        const auto start = Clock::now();
        fixture.view->ShowWindow(SW_SHOW);
        stall = TreeFillPump(fixture.view->m_hWnd, [&] { return worker->m_firstScanDone != FALSE; }).longestStallMs;
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        // Counted after the time is set, so walking the tree is not part of the figure.
        items = TreeFillPump::CountItems(*fixture.view, fixture.view->GetRootItem());
    }
    state.counters["items"] = items;
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_ClassTabReadsEveryMemberAtOnce)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ClassTabShowsItsFirstLevel(benchmark::State& state)
{
    App();
    Tree();
    for (auto _ : state) {
        Fixture fixture(true);
        ProjectThreadData* worker = fixture.view->Worker();
        const auto start = Clock::now();
        fixture.view->ShowWindow(SW_SHOW);
        TreeFillPump(fixture.view->m_hWnd, [&] { return worker->m_firstScanDone != FALSE; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(BM_ClassTabShowsItsFirstLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ClassTabRescansTheUnchangedTree(benchmark::State& state)
{
    App();
    Fixture fixture(false);
    ProjectThreadData* worker = fixture.view->Worker();
    fixture.view->ShowWindow(SW_SHOW);
    TreeFillPump(fixture.view->m_hWnd, [&] { return worker->m_firstScanDone != FALSE; });
    double stall = 0;
    for (auto _ : state) {
        // Copied before the workers are woken: a quick scan could otherwise move the stamp first,
        // and the wait would then be for a change that had already happened.
        const FILETIME before = worker->m_previousScanTime;
        const auto start = Clock::now();
        fixture.view->WakeWorkers();
        stall = std::max(stall, TreeFillPump(fixture.view->m_hWnd, [&] {
                                    return ::CompareFileTime(&worker->m_previousScanTime, &before) != 0;
                                }).longestStallMs);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_ClassTabRescansTheUnchangedTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A file changed on disk: its change notification wakes the worker, which
// reads that file again and only touches the others.
void BM_ClassTabReparsesOneChangedFile(benchmark::State& state)
{
    App();
    Fixture fixture(false);
    ProjectThreadData* worker = fixture.view->Worker();
    fixture.view->ShowWindow(SW_SHOW);
    TreeFillPump(fixture.view->m_hWnd, [&] { return worker->m_firstScanDone != FALSE; });
    const fs::path file = Tree() / "p0" / "Unit0.java";
    int round = 0;
    double stall = 0;
    for (auto _ : state) {
        const FILETIME before = worker->m_previousScanTime;
        const auto start = Clock::now();
        // The temporary stream closes at the end of this statement, so the whole text is written
        // before the pump starts. Each round replaces the file, leaving one extra class, Extra1,
        // then Extra2, so the content differs every time.
        std::ofstream(file) << benchjava::JavaUnit(0) << "class Extra" << ++round << " { void more() {} }\n";
        stall = std::max(stall, TreeFillPump(fixture.view->m_hWnd, [&] {
                                    return ::CompareFileTime(&worker->m_previousScanTime, &before) != 0;
                                }).longestStallMs);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["longest_stall_ms"] = stall;
}
BENCHMARK(BM_ClassTabReparsesOneChangedFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CtagsOverTheSameTree(benchmark::State& state)
{
    if (std::system("command -v ctags >/dev/null 2>&1") != 0) return state.SkipWithError("ctags is not installed");
    Tree();
    // The work happens in a child process, so the wall time is the column to compare; the CPU time
    // covers only this process.
    for (auto _ : state) std::system(("ctags -R --languages=Java -f /dev/null " + Tree().string()).c_str());
}
BENCHMARK(BM_CtagsOverTheSameTree)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
