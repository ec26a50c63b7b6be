// The running program's memory with the 111 MiB Java file open, beside
// gvim's with the same file in the same run: each is started on the X
// display named by DISPLAY with the file on its command line, and its
// resident memory is read from /proc once its window shows and its memory
// has stopped growing (the load is over). The counters are the resident
// memory then and its peak on the way, in MiB (target: the program's no more
// than gvim's). Skipped without a display; the peer is skipped with a
// message when it is not installed (Debian's vim-gtk3 installs it).
//
// The program started with no file, beside geany started the same way (and
// without GL, as the program runs): the resident memory 10 s after the
// window shows, split into what the process made itself (anonymous: heaps,
// stacks, caches) and the mapped files (code and data of the program and its
// libraries), with its threads and whether the libraries loaded at first use
// (the browser engine, libcurl) are loaded (target: the program's at most 1.3
// times geany's).
#include "bench/GeneratedJavaFiles.h"
#include "bench/PeerProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace benchpeer;

namespace {

constexpr double kKiBPerMiB = 1024.0;
constexpr size_t kFileBytes = size_t(111) << 20;

// Waits until the resident memory has changed by less than 1 MiB over a
// second (bounded); false when the process ended.
bool WaitForSettledMemory(pid_t pid, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    long last = StatusKiB(pid, "VmRSS:");
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        const long now = StatusKiB(pid, "VmRSS:");
        if (std::labs(now - last) < 1024) return true;
        last = now;
    }
    return true;
}

void MeasureRunning(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env,
                    double fileMiB)
{
    for (auto _ : state) {
        const pid_t pid = Spawn(args, env);
        if (pid <= 0) {
            state.SkipWithError("cannot start it");
            return;
        }
        if (!WaitForWindow(pid, std::chrono::seconds(120)) || !WaitForSettledMemory(pid, std::chrono::seconds(120))) {
            Stop(pid);
            state.SkipWithError("no window came, or it ended");
            return;
        }
        const double rss = StatusKiB(pid, "VmRSS:") / kKiBPerMiB;
        const double peak = StatusKiB(pid, "VmHWM:") / kKiBPerMiB;
        Stop(pid);
        state.counters["file_MiB"] = fileMiB;
        state.counters["rss_MiB"] = rss;
        state.counters["peak_MiB"] = peak;
        state.counters["rss_x_file"] = rss / fileMiB;
    }
}

bool HaveDisplay(benchmark::State& state)
{
    if (std::getenv("DISPLAY")) return true;
    state.SkipWithError("no DISPLAY: start Xvfb and name it in DISPLAY");
    return false;
}

void BM_RunningWith111MiBJavaVeskPro(benchmark::State& state)
{
    if (const char* why = WhyTheProgramCannotStart()) return state.SkipWithError(why);
    const std::string& file = benchjava::JavaFile(kFileBytes, "Running.java");
    const fs::path root = MakeInstall("running");
    MeasureRunning(state, {(root / "app" / "veskpro").string(), file}, QuietEnvironment(root / "home"),
                   double(fs::file_size(file)) / (kKiBPerMiB * kKiBPerMiB));
    fs::remove_all(root);
}

void BM_RunningWith111MiBJavaGvim(benchmark::State& state)
{
    if (!HaveDisplay(state)) return;
    if (!Installed("gvim")) {
        std::printf("gvim is not installed: its figures are skipped\n");
        state.SkipWithError("gvim is not installed");
        return;
    }
    const std::string& file = benchjava::JavaFile(kFileBytes, "Running.java");
    const fs::path home = fs::temp_directory_path() / ("vesk-running-gvim-" + std::to_string(getpid()));
    fs::create_directories(home);
    const std::string gvim = Run("command -v gvim | tr -d '\\n'");
    // In the foreground (the process measured is the editor's own), without
    // settings or a swap file, as the command-line peer of the open benchmark.
    MeasureRunning(state, {gvim, "-f", "-u", "NONE", "-U", "NONE", "-n", file}, QuietEnvironment(home),
                   double(fs::file_size(file)) / (kKiBPerMiB * kKiBPerMiB));
    fs::remove_all(home);
}

// Whether the process has a library of that name mapped.
bool Maps(pid_t pid, const std::string& library)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// Resident memory 10 s after the window of a program started with no file.
void MeasureWithNoFile(benchmark::State& state, const std::vector<std::string>& args,
                       const std::vector<std::string>& env)
{
    for (auto _ : state) {
        const char* why = nullptr;
        const pid_t pid = SpawnAndWaitForWindow(args, env, std::chrono::seconds(60), &why);
        if (pid <= 0) return state.SkipWithError(why);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double rss = StatusKiB(pid, "VmRSS:") / kKiBPerMiB;
        const double anon = StatusKiB(pid, "RssAnon:") / kKiBPerMiB;
        const double mapped = StatusKiB(pid, "RssFile:") / kKiBPerMiB;
        const double threads = StatusKiB(pid, "Threads:");
        // The libraries the program loads at first use: 0 when not loaded.
        const bool engine = Maps(pid, "libwebkit2gtk"), curl = Maps(pid, "libcurl");
        Stop(pid);
        state.counters["rss_MiB"] = rss;
        state.counters["anon_MiB"] = anon;
        state.counters["files_MiB"] = mapped;
        state.counters["threads"] = threads;
        state.counters["engine_loaded"] = engine;
        state.counters["curl_loaded"] = curl;
    }
}

void BM_RunningWithNoFileVeskPro(benchmark::State& state)
{
    if (const char* why = WhyTheProgramCannotStart()) return state.SkipWithError(why);
    const fs::path root = MakeInstall("nofile");
    MeasureWithNoFile(state, {(root / "app" / "veskpro").string()}, QuietEnvironment(root / "home"));
    fs::remove_all(root);
}

void BM_RunningWithNoFileGeany(benchmark::State& state)
{
    if (!HaveDisplay(state)) return;
    if (!Installed("geany")) {
        std::printf("geany is not installed: its figures are skipped\n");
        state.SkipWithError("geany is not installed");
        return;
    }
    const fs::path root = fs::temp_directory_path() / ("vesk-nofile-geany-" + std::to_string(getpid()));
    fs::create_directories(root / "home");
    fs::create_directories(root / "config");
    const std::string geany = Run("command -v geany | tr -d '\\n'");
    // Without GL, as the program runs: GTK would otherwise load the system's
    // GL driver for geany (tens of megabytes it never uses here).
    std::vector<std::string> env = QuietEnvironment(root / "home");
    env.push_back("GDK_GL=disable");
    MeasureWithNoFile(state, {geany, "-i", "-c", (root / "config").string()}, env);
    fs::remove_all(root);
}

// Alternating in one run: the program, the peer.
BENCHMARK(BM_RunningWithNoFileVeskPro)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_RunningWithNoFileGeany)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_RunningWith111MiBJavaVeskPro)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_RunningWith111MiBJavaGvim)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);

} // namespace
