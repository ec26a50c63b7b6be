// The running program's memory with the 111 MiB Java file open, beside
// gvim's with the same file in the same run: each is started on the X
// display named by DISPLAY with the file on its command line, and its
// resident memory is read from /proc once its window shows and its memory
// has stopped growing (the load is over). The counters are the resident
// memory then and its peak on the way, in MiB (target: the program's no more
// than gvim's). Skipped without a display; the peer is skipped with a
// message when it is not installed (Debian's vim-gtk3 installs it).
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

// Alternating in one run: the program, the peer.
BENCHMARK(BM_RunningWith111MiBJavaVeskPro)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);
BENCHMARK(BM_RunningWith111MiBJavaGvim)->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);

} // namespace
