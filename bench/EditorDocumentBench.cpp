// The source document: opening a large UTF-8 file into the line store and
// saving it back, in MB/s, with the process's peak memory.
#include "app/shared/CodePages.h"
#include "editor/document/CSourceDoc.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace {

constexpr int kLines = 2000000;

// About 100 MB in 2 million lines, with some non-ASCII text.
struct LargeFile {
    std::filesystem::path folder;
    std::string path;
    size_t size = 0;

    LargeFile()
    {
        folder = std::filesystem::temp_directory_path() / ("editor_document_bench_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "large.txt").string();
        std::mt19937 rng(1);
        std::string text;
        text.reserve(105u << 20);
        for (int i = 0; i < kLines; ++i) {
            text.append(rng() % 4, '\t');
            text += "value_";
            text += std::to_string(i);
            text += " = compute(\"na\xC3\xAFve caf\xC3\xA9\", ";
            text.append(rng() % 24, 'x');
            text += ");\n";
        }
        std::ofstream(path, std::ios::binary) << text;
        size = text.size();
    }
    ~LargeFile()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

LargeFile& File()
{
    static LargeFile file;
    return file;
}

// The process's peak resident memory since the last ResetPeak, in MB.
double PeakMegabytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Starts a new peak, so that building the test file is not counted.
void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

void BM_OpenLargeUtf8(benchmark::State& state)
{
    g_defaultCodePage = 65001;
    LargeFile& file = File();
    const CString path(file.path.c_str());
    ResetPeak();
    // The first open of the process takes its memory fresh from the system,
    // which in a virtual machine can cost more than the rest of the open; it
    // is reported on its own beside the mean.
    double firstSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CSourceDoc doc;
        if (!doc.OpenFile(path, true) || doc.m_lines.GetLineCount() != kLines) state.SkipWithError("open failed");
        if (firstSeconds == 0)
            firstSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        doc.DeleteContents();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
    state.counters["first_open_MBps"] = firstSeconds > 0 ? double(file.size) / (1 << 20) / firstSeconds : 0;
    state.counters["file_MB"] = double(file.size) / (1 << 20);
    state.counters["peak_MB"] = PeakMegabytes();
    state.counters["peak_x_file"] = PeakMegabytes() * (1 << 20) / double(file.size);
}
BENCHMARK(BM_OpenLargeUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);

// Opens the large file once per iteration in `codePage`, closing it untimed.
void OpenEachIteration(benchmark::State& state, int codePage)
{
    g_defaultCodePage = codePage;
    LargeFile& file = File();
    const CString path(file.path.c_str());
    for (auto _ : state) {
        CSourceDoc doc;
        if (!doc.OpenFile(path, true) || doc.m_lines.GetLineCount() != kLines) state.SkipWithError("open failed");
        state.PauseTiming();
        doc.DeleteContents();
        state.ResumeTiming();
    }
    g_defaultCodePage = 65001;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
}

// The same once the process has opened a file of this size before: the line
// pools hold their records already and only the text is new memory.
void BM_OpenLargeUtf8Again(benchmark::State& state)
{
    {
        g_defaultCodePage = 65001;
        CSourceDoc first;
        first.OpenFile(CString(File().path.c_str()), true);
    }
    OpenEachIteration(state, 65001);
}
BENCHMARK(BM_OpenLargeUtf8Again)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same bytes read in a single-byte code page, decoded through the code
// page's table piece by piece as they are read.
void BM_OpenLargeSingleBytePage(benchmark::State& state)
{
    OpenEachIteration(state, 1252);
}
BENCHMARK(BM_OpenLargeSingleBytePage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveLargeUtf8(benchmark::State& state)
{
    g_defaultCodePage = 65001;
    LargeFile& file = File();
    CSourceDoc doc;
    if (!doc.OpenFile(CString(file.path.c_str()), true)) state.SkipWithError("open failed");
    const CString target((file.folder / "saved.txt").string().c_str());
    for (auto _ : state) {
        if (!doc.OnSaveDocument(target)) state.SkipWithError("save failed");
    }
    if (std::filesystem::file_size((file.folder / "saved.txt")) != file.size) state.SkipWithError("size differs");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.size));
    state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_SaveLargeUtf8)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
