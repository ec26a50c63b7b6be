// Processor time of the running program left alone, beside geany's in the
// same run: each is started with one small Java file on the X display named
// by DISPLAY, and /proc/PID/stat is read when its window shows, 10 s later
// and 10 s after that. The counters are CPU-seconds per second for the first
// ten seconds and for ten seconds of idling later (target: the program no
// more than geany's + 0.002). Skipped without a display; the peer is skipped
// with a message when it is not installed. The program comes from this
// build tree (build with the veskpro target too).
#include "bench/PeerProcess.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace benchpeer;

namespace {

const char* const kJava = "public class Idle {\n    public static void main(String[] args) {\n"
                          "        System.out.println(\"idle\");\n    }\n}\n";

// Starts the command, and measures from its window's showing.
void MeasureIdle(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    for (auto _ : state) {
        const char* why = nullptr;
        const pid_t pid = SpawnAndWaitForWindow(args, env, std::chrono::seconds(60), &why);
        if (pid <= 0) return state.SkipWithError(why);
        const double shown = CpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double first = CpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double later = CpuSeconds(pid);
        Stop(pid);
        state.counters["first10s_cpu_per_s"] = (first - shown) / 10;
        state.counters["later10s_cpu_per_s"] = (later - first) / 10;
    }
}

void BM_IdleCpuVeskPro(benchmark::State& state)
{
    if (const char* why = WhyTheProgramCannotStart()) return state.SkipWithError(why);
    const fs::path root = MakeInstall("idle");
    std::ofstream(root / "Idle.java") << kJava;
    MeasureIdle(state, {(root / "app" / "veskpro").string(), (root / "Idle.java").string()},
                QuietEnvironment(root / "home"));
    fs::remove_all(root);
}

void BM_IdleCpuGeany(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: start Xvfb and name it in DISPLAY");
        return;
    }
    if (!Installed("geany")) {
        std::printf("geany is not installed: its idle figures are skipped\n");
        state.SkipWithError("geany is not installed");
        return;
    }
    const fs::path root = fs::temp_directory_path() / ("vesk-idle-geany-" + std::to_string(getpid()));
    fs::create_directories(root / "home");
    fs::create_directories(root / "config");
    std::ofstream(root / "Idle.java") << kJava;
    const std::string geany = Run("command -v geany | tr -d '\\n'");
    MeasureIdle(state, {geany, "-i", "-c", (root / "config").string(), (root / "Idle.java").string()},
                QuietEnvironment(root / "home"));
    fs::remove_all(root);
}

// Alternating in one run: the program, the peer.
BENCHMARK(BM_IdleCpuVeskPro)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_IdleCpuGeany)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
