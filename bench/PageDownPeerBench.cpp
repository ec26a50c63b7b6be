// 300 Page Downs and a keystroke in a 50 MB Java file, beside geany with the
// same file in the same run: each editor is started on the X display named by
// DISPLAY with the file on its command line; once its window shows and it
// has stopped working (the load and first colouring are over), its window
// gets the focus and xdotool types the keys as a user's keyboard would. The
// time counted runs from the first key until the process has used no
// processor time for a quiet spell (the screen has settled), less that
// spell. `cpu_s` is the processor time the keys cost. Target: the program's
// time no more than geany's. Skipped without a display; the peer is skipped
// with a message when it is not installed.
#include "bench/GeneratedJavaFiles.h"
#include "bench/PeerProcess.h"

#include <benchmark/benchmark.h>

using namespace benchpeer;

namespace {

constexpr size_t kFileBytes = size_t(50) << 20;
constexpr int kPages = 300;
constexpr auto kQuiet = std::chrono::milliseconds(300);

// Waits until the process has used no processor time for `quiet`
// (bounded): the moment it went quiet, or none when it ended or the limit
// passed.
bool WaitUntilQuiet(pid_t pid, std::chrono::milliseconds quiet, std::chrono::seconds limit, Clock::time_point* since)
{
    const auto end = Clock::now() + limit;
    double last = CpuSeconds(pid);
    Clock::time_point lastChange = Clock::now();
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        const double now = CpuSeconds(pid);
        if (now != last) {
            last = now;
            lastChange = Clock::now();
        } else if (Clock::now() - lastChange >= quiet) {
            *since = lastChange;
            return true;
        }
    }
    return false;
}

void MeasurePageDowns(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::string keys;
    for (int i = 0; i < kPages; ++i) keys += " Page_Down";
    keys += " x";
    for (auto _ : state) {
        const char* why = nullptr;
        const pid_t pid = SpawnAndWaitForWindow(args, env, std::chrono::seconds(120), &why);
        if (pid <= 0) return state.SkipWithError(why);
        Clock::time_point settled;
        if (!WaitUntilQuiet(pid, std::chrono::milliseconds(1000), std::chrono::seconds(180), &settled)) {
            Stop(pid);
            return state.SkipWithError("it did not settle after loading the file");
        }
        // The largest visible window of the process is its main window; any
        // other one it shows at start (a tip of the day) is closed with
        // Escape, as a user would.
        const std::string windows = "xdotool search --onlyvisible --pid " + std::to_string(pid);
        const std::string window =
            Run("for w in $(" + windows + "); do eval $(xdotool getwindowgeometry --shell $w); echo $((WIDTH*HEIGHT)) $w; done"
                " | sort -n | tail -1 | cut -d' ' -f2 | tr -d '\\n'");
        Run("for w in $(" + windows + "); do [ $w != " + window + " ] && xdotool windowfocus --sync $w key Escape; done");
        WaitUntilQuiet(pid, kQuiet, std::chrono::seconds(30), &settled);
        Run("xdotool windowfocus --sync " + window + " 2>/dev/null; xdotool mousemove --window " + window + " 200 200");
        WaitUntilQuiet(pid, kQuiet, std::chrono::seconds(30), &settled);
        const double cpu0 = CpuSeconds(pid);
        const auto start = Clock::now();
        Run("xdotool key --delay 0" + keys);
        Clock::time_point quietFrom;
        const bool quiet = WaitUntilQuiet(pid, kQuiet, std::chrono::seconds(300), &quietFrom);
        const double cpu = CpuSeconds(pid) - cpu0;
        // Both editors mark a changed document's title with '*': the typed
        // key reached the document.
        const bool typed = Run("xdotool getwindowname " + window).find('*') != std::string::npos;
        Stop(pid);
        if (!quiet) return state.SkipWithError("it did not settle after the keys");
        if (!typed) return state.SkipWithError("the keys did not reach the document");
        state.SetIterationTime(std::chrono::duration<double>(quietFrom - start).count());
        state.counters["seconds"] = std::chrono::duration<double>(quietFrom - start).count();
        state.counters["cpu_s"] = cpu;
    }
}

void BM_PageDownsIn50MBVeskPro(benchmark::State& state)
{
    if (const char* why = WhyTheProgramCannotStart()) return state.SkipWithError(why);
    const std::string& file = benchjava::JavaFile(kFileBytes, "PageDowns.java");
    const fs::path root = MakeInstall("pagedowns");
    MeasurePageDowns(state, {(root / "app" / "veskpro").string(), file}, QuietEnvironment(root / "home"));
    fs::remove_all(root);
}

void BM_PageDownsIn50MBGeany(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) return state.SkipWithError("no DISPLAY: start Xvfb and name it in DISPLAY");
    if (!Installed("geany")) {
        std::printf("geany is not installed: its figures are skipped\n");
        return state.SkipWithError("geany is not installed");
    }
    const std::string& file = benchjava::JavaFile(kFileBytes, "PageDowns.java");
    const fs::path root = fs::temp_directory_path() / ("vesk-pagedowns-geany-" + std::to_string(getpid()));
    fs::create_directories(root / "home");
    fs::create_directories(root / "config");
    const std::string geany = Run("command -v geany | tr -d '\\n'");
    // Without GL, as the program runs.
    std::vector<std::string> env = QuietEnvironment(root / "home");
    env.push_back("GDK_GL=disable");
    MeasurePageDowns(state, {geany, "-i", "-c", (root / "config").string(), file}, env);
    fs::remove_all(root);
}

// Alternating in one run: the program, the peer.
BENCHMARK(BM_PageDownsIn50MBVeskPro)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_PageDownsIn50MBGeany)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

} // namespace
