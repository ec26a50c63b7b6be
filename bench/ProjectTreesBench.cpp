// The Folder and Files tabs over a copy of the JDK's java.base sources
// (about 3,100 files in 250 folders), filled by their real workers into real
// tree windows: every item in the tree (the Folder tab with every folder
// expanded in an earlier run, so that it loads them all) with the window
// thread's longest stall meanwhile, a rescan of the unchanged tree with the
// paints it caused, and a file created on disk reaching the Files tab; find
// over the same tree in the same run for comparison.
#include "bench/GeneratedJavaFiles.h"
#include "bench/JdkSourceTree.h"
#include "bench/TreeFillPump.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/winuser.h"
#include "projects/views/CProjectFilesView.h"
#include "projects/views/CProjectPackageView.h"
#include "projects/views/PanelState.h"
#include "projects/views/ProjectViewHost.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// The copy of java.base, and every folder in it; empty without the JDK's sources.
const fs::path& Tree()
{
    static const fs::path tree = []() -> fs::path {
        if (JdkSourceTree().empty()) return {};
        const fs::path copy = benchjava::Folder() / "java.base";
        std::system(("cp -r " + JavaBaseSources() + " " + copy.string()).c_str());
        return copy;
    }();
    return tree;
}

CString Wide(const fs::path& path) { return CString(vesk::Utf8ToUtf16(path.string())); }

CWinApp& App()
{
    static CWinApp app(u"ProjectTreesBench");
    static const bool folders = [] {
        // Panel states go to a data folder of the benchmark's own.
        g_dataPath = Wide(benchjava::Folder() / "data");
        fs::create_directories(benchjava::Folder() / "data");
        return true;
    }();
    (void)folders;
    return app;
}

// Every folder of the tree as expanded in an earlier run.
void RememberEveryFolder()
{
    ExpandedSet expanded;
    for (const auto& entry : fs::recursive_directory_iterator(Tree()))
        if (entry.is_directory()) expanded.insert(Wide(entry.path()));
    WritePanelState(PanelStateFileName(Wide(Tree())), expanded);
}

template <class View> class BenchView : public View {
public:
    ProjectThreadData* Worker() const { return this->m_workers.empty() ? nullptr : this->m_workers.front(); }
};

template <class View> struct Fixture {
    Fixture()
    {
        SetProjectViewHost({});
        frame = new CFrameWnd; // deletes itself when its window goes
        frame->Create(nullptr, u"Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 600));
        view = new BenchView<View>;
        view->Create(CProjectView::kTreeStyle, CRect(0, 0, 300, 500), frame, 1);
        view->Initialize(u"Bench", u".java.", Wide(Tree()), 0);
        worker = view->Worker();
    }
    ~Fixture()
    {
        view->DestroyWindow();
        delete view;
        frame->DestroyWindow();
        WaitForProjectWorkers(10000);
    }
    // Shows the tree and pumps until every item is in: the first scan, then
    // the folders it expands as remembered, until a round adds nothing.
    TreeFillPump Fill()
    {
        view->ShowWindow(SW_SHOW);
        int items = -1;
        auto quietSince = Clock::now();
        return TreeFillPump(view->m_hWnd, [&] {
            if (!worker->m_firstScanDone) return false;
            const int now = static_cast<int>(view->GetCount());
            if (now != items) {
                items = now;
                quietSince = Clock::now();
            }
            return Clock::now() - quietSince > std::chrono::milliseconds(200);
        });
    }
    CFrameWnd* frame = nullptr;
    BenchView<View>* view = nullptr;
    ProjectThreadData* worker = nullptr;
};

template <class View> void FillsEveryItem(benchmark::State& state)
{
    App();
    if (Tree().empty()) return state.SkipWithError("no JDK source archive");
    double stall = 0;
    int items = 0;
    for (auto _ : state) {
        // (Each tree writes its own state when it goes.)
        RememberEveryFolder();
        Fixture<View> fixture;
        const auto start = Clock::now();
        stall = fixture.Fill().longestStallMs;
        // The quiet time that ended the fill is not part of it.
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count() - 0.2);
        items = TreeFillPump::CountItems(*fixture.view, fixture.view->GetRootItem());
    }
    state.counters["items"] = items;
    state.counters["longest_stall_ms"] = stall;
}

template <class View> void RescansTheUnchangedTree(benchmark::State& state)
{
    App();
    if (Tree().empty()) return state.SkipWithError("no JDK source archive");
    RememberEveryFolder();
    Fixture<View> fixture;
    fixture.Fill();
    int paints = 0;
    double stall = 0;
    for (auto _ : state) {
        const unsigned before = fixture.worker->m_roundsDone;
        const auto start = Clock::now();
        fixture.view->WakeWorkers();
        const TreeFillPump pump(fixture.view->m_hWnd, [&] { return fixture.worker->m_roundsDone != before; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        paints += pump.paints;
        stall = std::max(stall, pump.longestStallMs);
    }
    state.counters["paints"] = paints;
    state.counters["longest_stall_ms"] = stall;
}

void BM_FilesTabListsEveryFile(benchmark::State& state) { FillsEveryItem<CProjectFilesView>(state); }
BENCHMARK(BM_FilesTabListsEveryFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FolderTabLoadsEveryFolder(benchmark::State& state) { FillsEveryItem<CProjectPackageView>(state); }
BENCHMARK(BM_FolderTabLoadsEveryFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FilesTabRescansTheUnchangedTree(benchmark::State& state) { RescansTheUnchangedTree<CProjectFilesView>(state); }
BENCHMARK(BM_FilesTabRescansTheUnchangedTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FolderTabRescansTheUnchangedTree(benchmark::State& state) { RescansTheUnchangedTree<CProjectPackageView>(state); }
BENCHMARK(BM_FolderTabRescansTheUnchangedTree)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// A file made on disk: the change notification wakes the worker, and the
// Files tab shows the file.
void BM_FilesTabShowsAFileCreatedOnDisk(benchmark::State& state)
{
    App();
    if (Tree().empty()) return state.SkipWithError("no JDK source archive");
    Fixture<CProjectFilesView> fixture;
    fixture.Fill();
    int n = 0;
    for (auto _ : state) {
        const fs::path file = Tree() / "java" / "lang" / ("Made" + std::to_string(++n) + ".java");
        const UINT before = fixture.view->GetCount();
        const auto start = Clock::now();
        std::ofstream(file) << "class Made {}\n";
        TreeFillPump(fixture.view->m_hWnd, [&] { return fixture.view->GetCount() > before; });
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        fs::remove(file);
        // The removal's own round, before the next file.
        TreeFillPump(fixture.view->m_hWnd, [&] { return fixture.view->GetCount() == before; });
    }
}
BENCHMARK(BM_FilesTabShowsAFileCreatedOnDisk)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindOverTheSameTree(benchmark::State& state)
{
    if (Tree().empty()) return state.SkipWithError("no JDK source archive");
    const std::string command = "find " + Tree().string() + " -name '*.java' >/dev/null";
    for (auto _ : state) std::system(command.c_str());
}
BENCHMARK(BM_FindOverTheSameTree)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
