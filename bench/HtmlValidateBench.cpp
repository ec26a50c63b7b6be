// Tools/Validate on a generated 5 MB page (nested tables, lists and forms
// with 2,000 planted faults) in the running program, beside the checker it
// runs, Debian's tidy, alone on the same file. The program is a fresh
// portable install started on the X display named by DISPLAY with the page
// open; Tools/Validate is chosen with its keys, and the time runs from the
// keys to the summary line in the Results tab (which the tab's log file,
// opened at start-up, shows). Throughout the check the clipboard the program
// owns is asked for again and again: its user-interface thread answers, so
// the slowest answer (beside an idle one, the probe's own cost) tells how
// long the main window was kept from answering. Counters: seconds, the
// findings listed, the slowest and the idle answer in ms and the program's
// time over tidy's (targets: at most 1.3 times tidy's plus 0.5 s, the same
// number of findings, an answer within 200 ms). Skipped without a display,
// a built program, tidy or xclip.
#include "bench/PeerProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

using namespace benchpeer;

namespace {

constexpr int kFaults = 2000;
constexpr std::size_t kPageBytes = std::size_t(5) << 20;

// The page: blocks of nested tables, lists and forms; every so many blocks
// one carries an unknown attribute, which tidy reports once each.
const fs::path& Page()
{
    static const fs::path page = [] {
        const fs::path path = fs::temp_directory_path() / ("vesk-htmlvalidate-" + std::to_string(getpid()) + ".html");
        std::string text = "<!DOCTYPE html>\n<html><head><title>bench</title></head><body>\n";
        const std::string block = "<table><tr><td><ul><li>item <b>bold</b></li><li><form action=\"x\"><input "
                                  "name=\"a\"><select name=\"s\"><option>o</option></select></form></li></ul>"
                                  "</td><td><table><tr><td>inner</td></tr></table></td></tr></table>\n";
        const std::size_t blocks = (kPageBytes - text.size()) / (block.size() + 8);
        const std::size_t every = blocks / kFaults;
        int planted = 0;
        for (std::size_t i = 0; i < blocks; ++i) {
            if (planted < kFaults && i % every == 0) {
                text += "<div colour=\"red\">fault</div>\n";
                ++planted;
            }
            text += block;
        }
        text += "</body></html>\n";
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }();
    return page;
}

int FindingsOf(const std::string& report, const std::regex& line)
{
    int count = 0;
    for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it) ++count;
    return count;
}

double g_tidySeconds = 0;
int g_tidyFindings = 0;

void BM_TidyAlone(benchmark::State& state)
{
    if (!Installed("tidy")) {
        state.SkipWithError("tidy is not installed (tools/install-deps installs it)");
        return;
    }
    for (auto _ : state) {
        const auto start = Clock::now();
        const std::string report = Run("tidy -q -e -utf8 '" + Page().string() + "' 2>&1");
        g_tidySeconds = std::chrono::duration<double>(Clock::now() - start).count();
        g_tidyFindings = FindingsOf(report, std::regex("(^|\n)line \\d+ column \\d+ - "));
    }
    state.counters["seconds"] = g_tidySeconds;
    state.counters["findings"] = g_tidyFindings;
}
BENCHMARK(BM_TidyAlone)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

// How long the program takes to hand over the clipboard it owns: the
// selection request is served by the user-interface thread, so the time
// tells how soon the main window answers. Milliseconds, -1 without answer.
double ClipboardAnswerMs()
{
    const auto start = Clock::now();
    const std::string text = Run("timeout 5 xclip -o -selection clipboard 2>/dev/null");
    if (text.empty()) return -1;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The text of the Results tab's log (UTF-16 with its mark) as ASCII: the
// lines it shows are ASCII for an ASCII page path.
std::string ReadLog(const fs::path& log)
{
    std::ifstream in(log, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    text.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i];
    return text;
}

void BM_ValidateInVeskPro(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: start Xvfb and name it in DISPLAY");
        return;
    }
    if (!fs::exists(BuildDir() / "bin" / "veskpro") || !Installed("tidy") || !Installed("xdotool") ||
        !Installed("xclip")) {
        state.SkipWithError("build veskpro in this build tree, and install tidy, xdotool and xclip");
        return;
    }
    const fs::path root = MakeInstall("htmlvalidate");
    const fs::path log = root / "results.log";
    // At start-up the Results tab also writes what it shows to a file.
    fs::create_directories(root / "app" / "Tools" / "EventHandlers" / "Startup");
    std::ofstream(root / "app" / "Tools" / "EventHandlers" / "Startup" / "onInit.script")
        << "!!script\nfunction OnNotify(text) { getOutput('Results').openLog('" << log.string() << "'); }\n!!/script\n";
    // The tip of the day would take the keys meant for the page.
    fs::create_directories(root / "app" / "Ide" / "Data");
    std::ofstream(root / "app" / "Ide" / "Data" / "Vesk Pro.ini") << "[Tip]\nStartUp=0\n";
    for (auto _ : state) {
        const pid_t pid = Spawn({(root / "app" / "veskpro").string(), Page().string()}, QuietEnvironment(root / "home"));
        if (pid <= 0 || !WaitForWindow(pid, std::chrono::seconds(120))) {
            if (pid > 0) Stop(pid);
            state.SkipWithError("no window came");
            break;
        }
        // The page is loaded once the title names it.
        const std::string window = Run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " | head -1");
        const std::string id = window.substr(0, window.find('\n'));
        const auto loadedBy = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < loadedBy && Run("xdotool getwindowname " + id).find(Page().filename().string()) ==
                                              std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Run("xdotool windowfocus --sync " + id + " key Escape");
        // The page's first line on the clipboard, owned by the program.
        Run("xdotool key ctrl+Home shift+End ctrl+c");
        double idleMs = -1;
        const auto copiedBy = Clock::now() + std::chrono::seconds(30);
        while (Clock::now() < copiedBy && (idleMs = ClipboardAnswerMs()) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (idleMs < 0) {
            Stop(pid);
            state.SkipWithError("the page's text did not reach the clipboard");
            break;
        }
        // The answer of an idle program: what the probe itself costs.
        for (int i = 0; i < 5; ++i) idleMs = std::min(idleMs, ClipboardAnswerMs());
        Run("xdotool key Escape");

        const auto start = Clock::now();
        Run("xdotool key alt+t v");
        // Until the summary is in the tab: the slowest answer of the window.
        double slowestMs = 0;
        int probes = 0;
        std::string shown;
        const auto end = start + std::chrono::seconds(300);
        double seconds = -1;
        while (Clock::now() < end) {
            shown = ReadLog(log);
            if (shown.find("Tidy found") != std::string::npos || shown.find("No warnings or errors") != std::string::npos) {
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                break;
            }
            const double answer = ClipboardAnswerMs();
            slowestMs = std::max(slowestMs, answer < 0 ? 5000.0 : answer);
            ++probes;
        }
        Stop(pid);
        if (seconds < 0) {
            state.SkipWithError("no summary within 300 s");
            break;
        }
        const int findings = FindingsOf(shown, std::regex("File \"[^\"]*\" Line \\d+: "));
        state.counters["seconds"] = seconds;
        state.counters["findings"] = findings;
        state.counters["slowest_answer_ms"] = slowestMs;
        state.counters["idle_answer_ms"] = idleMs;
        state.counters["probes"] = probes;
        if (g_tidySeconds > 0) {
            state.counters["x_tidy"] = seconds / g_tidySeconds;
            state.counters["target_seconds"] = 1.3 * g_tidySeconds + 0.5;
            state.counters["same_findings"] = findings == g_tidyFindings ? 1 : 0;
        }
    }
    fs::remove_all(root);
}
BENCHMARK(BM_ValidateInVeskPro)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

} // namespace
