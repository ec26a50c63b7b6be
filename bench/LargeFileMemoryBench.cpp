// Big files side by side with a peer: opening a 111 MiB Java file (time and
// peak memory of the document) against `vim -es -u NONE -c q` on the same
// file, cold opens with and without huge pages, a file of 7 million short
// lines, and the colouring of 4.2 MB of Java. Each measurement runs in a
// child process of its own, so that its memory starts fresh and its peak is
// its own: the figures are the growth of the resident memory over what the
// child had before it began.
#include "bench/GeneratedJavaFiles.h"
#include "app/shared/CodePages.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/LargeMemory.h"
#include "editor/lines/SyntaxColors.h"
#include "languages/tags/CTagHost.h"
#include "languages/tags/LanguageHeads.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/tags/ScanText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace benchjava;

constexpr double kMiB = 1024.0 * 1024.0;

// `lines` short lines of assignments, 55 MB for 7 million.
const std::string& ShortLinesFile(int lines)
{
    static std::string path;
    if (!path.empty()) return path;
    path = (Folder() / "short_lines.txt").string();
    std::ofstream out(path, std::ios::binary);
    std::string chunk;
    for (int i = 0; i < lines; ++i) {
        chunk += "v" + std::to_string(i % 1000) + "=" + std::to_string(i % 7) + ";\n";
        if (chunk.size() > (1 << 20)) {
            out << chunk;
            chunk.clear();
        }
    }
    out << chunk;
    return path;
}

long StatusKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0) return std::stol(line.substr(n + 1));
    return 0;
}

struct Measured {
    double seconds = 0;
    double peakMiB = 0; // growth of the resident memory at its peak
    bool ok = false;
};

// Runs `work` in a child process: its time and its peak resident memory
// over what the child held when it began.
Measured InChild(const std::function<bool()>& work)
{
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = StatusKiB("VmRSS:");
        const auto start = std::chrono::steady_clock::now();
        Measured m;
        m.ok = work();
        m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        m.peakMiB = double(StatusKiB("VmHWM:") - base) / 1024.0;
        (void)!::write(fds[1], &m, sizeof m);
        ::_exit(0);
    }
    ::close(fds[1]);
    Measured m;
    if (::read(fds[0], &m, sizeof m) != sizeof m) m = {};
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return m;
}

// The peer on the same file: wall time and peak resident memory of
// `vim -es -u NONE -c q`, or nothing when vim is not installed.
std::optional<Measured> Vim(const std::string& path)
{
    if (::access("/usr/bin/vim", X_OK) != 0) return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        ::execl("/usr/bin/vim", "vim", "-es", "-u", "NONE", "-c", "q", path.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Measured m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.peakMiB = double(usage.ru_maxrss) / 1024.0;
    m.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return m;
}

bool OpenDocument(const std::string& path)
{
    g_defaultCodePage = 65001;
    CSourceDoc doc;
    return doc.OpenFile(CString(path.c_str()), true) && doc.m_lines.GetLineCount() > 1;
}

void Report(benchmark::State& state, const Measured& ours, double fileMiB)
{
    if (!ours.ok) state.SkipWithError("the open failed");
    state.counters["file_MiB"] = fileMiB;
    state.counters["seconds"] = ours.seconds;
    state.counters["peak_MiB"] = ours.peakMiB;
    state.counters["peak_x_file"] = ours.peakMiB / fileMiB;
}

// The 111 MiB file opened into a document, cold (a fresh process), beside vim.
void BM_Open111MiBJavaBesideVim(benchmark::State& state)
{
    const std::string& path = JavaFile(size_t(111) << 20, "Concatenated.java");
    const double fileMiB = double(std::filesystem::file_size(path)) / kMiB;
    Measured ours;
    for (auto _ : state) ours = InChild([&] { return OpenDocument(path); });
    Report(state, ours, fileMiB);
    if (auto vim = Vim(path)) {
        state.counters["vim_seconds"] = vim->seconds;
        state.counters["vim_peak_MiB"] = vim->peakMiB;
        state.counters["time_x_vim"] = ours.seconds / vim->seconds;
    } else {
        state.SetLabel("vim is not installed: no side-by-side figures");
    }
}
BENCHMARK(BM_Open111MiBJavaBesideVim)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// The same cold open with the large buffers and pools on small pages only
// (Arg 0) and with huge pages asked for (Arg 1).
void BM_ColdOpenHugePages(benchmark::State& state)
{
    const std::string& path = JavaFile(size_t(111) << 20, "Concatenated.java");
    const double fileMiB = double(std::filesystem::file_size(path)) / kMiB;
    Measured ours;
    for (auto _ : state)
        ours = InChild([&] {
            SetLargeMemoryHugePages(state.range(0) != 0);
            return OpenDocument(path);
        });
    Report(state, ours, fileMiB);
}
BENCHMARK(BM_ColdOpenHugePages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

// 7 million lines of a few characters each (about 55 MB).
void BM_OpenSevenMillionShortLines(benchmark::State& state)
{
    const std::string& path = ShortLinesFile(7000000);
    const double fileMiB = double(std::filesystem::file_size(path)) / kMiB;
    Measured ours;
    for (auto _ : state) ours = InChild([&] { return OpenDocument(path); });
    Report(state, ours, fileMiB);
    if (auto vim = Vim(path)) {
        state.counters["vim_seconds"] = vim->seconds;
        state.counters["vim_peak_MiB"] = vim->peakMiB;
    }
}
BENCHMARK(BM_OpenSevenMillionShortLines)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// 4.2 MB of Java coloured from its first line to its last; the peak counts
// the text, its lines and everything the colouring keeps.
void BM_ColourJava4MB(benchmark::State& state)
{
    const std::string& path = JavaFile(4200000, "Colour.java");
    const double fileMiB = double(std::filesystem::file_size(path)) / kMiB;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::u16string text(bytes.begin(), bytes.end()); // the file is ASCII
    EnsureBuiltinSyntaxColors();
    RefreshTagColors();
    Measured ours;
    Measured document;
    for (auto _ : state) {
        ours = InChild([&] {
            CTagHost host;
            host.LoadText(text);
            host.SetHeadTag(MakeJavaHeadTag());
            host.ColorAll();
            return host.m_nHighestColored == host.LineCount() - 1;
        });
        // The same document without its colours: what the colouring adds is
        // the difference.
        document = InChild([&] {
            CTagHost host;
            host.LoadText(text);
            return host.LineCount() > 1;
        });
    }
    // The text the child was given already counts in its base.
    Report(state, ours, fileMiB);
    state.counters["document_MiB"] = document.peakMiB;
    state.counters["colouring_MiB"] = ours.peakMiB - document.peakMiB;
}
BENCHMARK(BM_ColourJava4MB)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

// A Java file opened as the program opens it (one byte per character when
// every character is below 256) and coloured to its end, as a jump to the
// end of the file does: what the colouring adds beyond the opened document,
// 4.2 MB (Arg 0) and 111 MiB (Arg 1).
void BM_ColourOpenedJava(benchmark::State& state)
{
    const bool huge = state.range(0) != 0;
    const std::string& path = huge ? JavaFile(size_t(111) << 20, "Concatenated.java") : JavaFile(4200000, "Colour.java");
    const double fileMiB = double(std::filesystem::file_size(path)) / kMiB;
    EnsureBuiltinSyntaxColors();
    RefreshTagColors();
    Measured ours;
    Measured document;
    for (auto _ : state) {
        ours = InChild([&] {
            g_defaultCodePage = 65001;
            CSourceDoc doc;
            if (!doc.OpenFile(CString(path.c_str()), true)) return false;
            CTagHost host(doc.m_lines);
            host.SetHeadTag(MakeJavaHeadTag());
            host.ColorAll();
            return host.m_nHighestColored == host.LineCount() - 1;
        });
        document = InChild([&] { return OpenDocument(path); });
    }
    Report(state, ours, fileMiB);
    state.counters["document_MiB"] = document.peakMiB;
    state.counters["colouring_MiB"] = ours.peakMiB - document.peakMiB;
}
BENCHMARK(BM_ColourOpenedJava)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(2);

} // namespace
