// Tools/Validate on a generated 5 MB page (nested tables, lists and forms
// with 2,000 planted faults) in the running program, beside the checker it
// runs, Debian's tidy, alone on the same file. The program is a fresh
// portable install started on the X display named by DISPLAY with the page
// open; Tools/Validate is chosen with its keys, and the time runs from the
// keys to the summary line in the Results tab (which the tab's log file,
// opened at start-up, shows). A key typed right after the command shows how
// soon the main window answers while the check starts (the page's title
// marks it changed). Counters: seconds, the findings listed, the key's
// answer in ms and the program's time over tidy's (targets: at most 1.3
// times tidy's plus 0.5 s, the same number of findings, an answer within
// 200 ms). Skipped without a display, a built program or tidy.
#include "bench/PeerProcess.h"

#include <benchmark/benchmark.h>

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

void BM_ValidateInVeskPro(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: start Xvfb and name it in DISPLAY");
        return;
    }
    if (!fs::exists(BuildDir() / "bin" / "veskpro") || !Installed("tidy") || !Installed("xdotool")) {
        state.SkipWithError("build veskpro in this build tree, and install tidy and xdotool");
        return;
    }
    const fs::path root = MakeInstall("htmlvalidate");
    const fs::path log = root / "results.log";
    // At start-up the Results tab also writes what it shows to a file.
    std::ofstream(root / "app" / "Tools" / "EventHandlers" / "Startup" / "onInit.script")
        << "!!script\nfunction OnNotify(text) { getOutput('Results').openLog('" << log.string() << "'); }\n!!/script\n";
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
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Run("xdotool windowfocus --sync " + id + " key Escape");

        const std::string title = Run("xdotool getwindowname " + id);
        const auto start = Clock::now();
        Run("xdotool key --window " + id + " alt+t v");
        // A key typed right after the command: the title marks the page
        // changed once the main window has taken it.
        Run("xdotool key --window " + id + " x");
        double answerMs = -1;
        while (Clock::now() < start + std::chrono::seconds(30)) {
            if (Run("xdotool getwindowname " + id) != title) {
                answerMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::string shown;
        const auto end = start + std::chrono::seconds(300);
        while (Clock::now() < end) {
            std::ifstream in(log);
            shown.assign(std::istreambuf_iterator<char>(in), {});
            if (shown.find("Tidy found") != std::string::npos || shown.find("No warnings or errors") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        Stop(pid);
        const int findings = FindingsOf(shown, std::regex("File \"[^\"]*\" Line \\d+: "));
        state.counters["seconds"] = seconds;
        state.counters["findings"] = findings;
        state.counters["key_answered_ms"] = answerMs;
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
