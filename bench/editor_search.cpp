// Replace All in an editor view: 100,000 matches in a file of a million
// lines replaced as one undo step, the main window dispatching its pending
// messages before each search and after each replacement as in the program.
// Find in Files: a plain word through the JDK's sources beside GNU grep on
// the same tree, and an expression that matches nothing through a million
// lines of text.
#include "app/shared/CodePages.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shell/CStopCommand.h"
#include "bench/ShownEditorFile.h"
#include "app/shared/OutputLines.h"
#include "app/shell/GlobalObjects.h"
#include "editor/search/FindInFiles.h"
#include "editor/seams/MainWindowMessages.h"
#include "scriptobjects/data/CXFindParameters.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Find in files

namespace {

namespace fs = std::filesystem;

// The JDK's sources unzipped once into a temporary folder, or, without
// them, a generated tree of as many Java files.
const fs::path& SourceTree()
{
    static const fs::path tree = [] {
        const fs::path root = fs::temp_directory_path() / ("fif-bench-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        const fs::path zip = "/usr/lib/jvm/openjdk-17/lib/src.zip";
        if (fs::exists(zip) &&
            std::system(("unzip -q -o " + zip.string() + " -d " + root.string() + " >/dev/null 2>&1").c_str()) == 0)
            return root;
        for (int i = 0; i < 7781; ++i) {
            const fs::path dir = root / ("pkg" + std::to_string(i % 97)) / ("sub" + std::to_string(i % 13));
            fs::create_directories(dir);
            std::ofstream out(dir / ("C" + std::to_string(i) + ".java"));
            out << "package p;\n\npublic class C" << i << " {\n";
            for (int m = 0; m < 120; ++m)
                out << "    /** Method " << m << " does its work. */\n    public " << (m % 17 == 0 ? "synchronized " : "")
                    << "void m" << m << "(int a, String b) {\n        System.out.println(a + b);\n    }\n";
            out << "}\n";
        }
        return root;
    }();
    return tree;
}

struct TreeCleanup {
    ~TreeCleanup()
    {
        std::error_code ec;
        fs::remove_all(fs::temp_directory_path() / ("fif-bench-" + std::to_string(::getpid())), ec);
    }
} g_treeCleanup;

std::atomic<long> g_outputLines{0};

// The application makes the search's lock; the benchmarks run without it.
struct FindInFilesLock {
    FindInFilesLock() { ::InitializeCriticalSection(&g_findInFilesLock); }
    ~FindInFilesLock() { ::DeleteCriticalSection(&g_findInFilesLock); }
} g_findInFilesLockInit;

long SearchTree(const fs::path& folder, const char16_t* find, const char16_t* types, bool regex)
{
    g_outputLines = 0;
    SetOutputSink([](const OutputRequest&, WPARAM) { ++g_outputLines; });
    auto* job = new FindInFilesJob;
    job->folder = CString(vesk::Utf8ToUtf16(folder.string()).c_str());
    job->findText = find;
    job->fileTypes = types;
    job->searchSubFolders = 1;
    job->matchCase = 1;
    job->regularExpression = regex ? 1 : 0;
    FindInFilesThread(job);
    SetOutputSink({});
    return g_outputLines - 2;
}

double GrepSeconds(const fs::path& tree)
{
    const std::string command = "grep -r --include='*.java' synchronized " + tree.string() + " >/dev/null";
    const auto start = std::chrono::steady_clock::now();
    if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Plain, match case, sub-folders, "*.java"; GNU grep runs on the same tree
// in the same run, both after a first warming pass.
void BM_FindInFilesSynchronizedInJdkSources(benchmark::State& state)
{
    const int savedCodePage = g_defaultCodePage;
    g_defaultCodePage = 65001;
    const fs::path& tree = SourceTree();
    long hits = SearchTree(tree, u"synchronized", u"*.java", false);
    GrepSeconds(tree);
    double ours = 0, grep = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        hits = SearchTree(tree, u"synchronized", u"*.java", false);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        grep += GrepSeconds(tree);
        state.ResumeTiming();
    }
    g_defaultCodePage = savedCodePage;
    const double n = double(state.iterations());
    state.counters["hits"] = double(hits);
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["grep_ms"] = grep / n * 1000;
    state.counters["grep_over_ours"] = grep / ours;
}
BENCHMARK(BM_FindInFilesSynchronizedInJdkSources)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// A million lines of UTF-8 text and an expression that matches none of them.
void BM_FindInFilesExpressionThroughAMillionLines(benchmark::State& state)
{
    const fs::path dir = fs::temp_directory_path() / ("fif-regex-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream out(dir / "lines.txt", std::ios::binary);
        for (int i = 0; i < 1000000; ++i)
            out << "Zeile " << i << ": Grüße aus Köln, naïve café — 東京 line of ordinary text\n";
    }
    const double bytes = double(fs::file_size(dir / "lines.txt"));
    long hits = 0;
    for (auto _ : state) hits = SearchTree(dir, u"qz[0-9]+xv", u"*.txt", true);
    state.counters["hits"] = double(hits);
    state.counters["MB_per_s"] =
        benchmark::Counter(bytes / 1e6 * double(state.iterations()), benchmark::Counter::kIsRate);
    fs::remove_all(dir);
}
BENCHMARK(BM_FindInFilesExpressionThroughAMillionLines)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
// Find in files end
