// Processor time of the running program left alone, beside geany's in the
// same run: each is started with one small Java file on the X display named
// by DISPLAY, and /proc/PID/stat is read when its window shows, 10 s later
// and 10 s after that. The counters are CPU-seconds per second for the first
// ten seconds and for ten seconds of idling later (target: the program no
// more than geany's + 0.002). Skipped without a display; the peer is skipped
// with a message when it is not installed. The program comes from this
// build tree (build with the veskpro target too).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const char* const kJava = "public class Idle {\n    public static void main(String[] args) {\n"
                          "        System.out.println(\"idle\");\n    }\n}\n";

fs::path BuildDir() { return fs::canonical("/proc/self/exe").parent_path().parent_path(); }

fs::path SourceDir()
{
    fs::path here = fs::path(__FILE__).parent_path().parent_path();
    if (here.is_relative()) here = BuildDir() / here;
    return fs::weakly_canonical(here);
}

double CpuSeconds(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int n = 3; n <= 15 && fields >> field; ++n) {
        if (n == 14) utime = std::stoull(field);
        if (n == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buf[256];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
        pclose(f);
    }
    return out;
}

bool Installed(const std::string& name) { return !Run("command -v " + name + " 2>/dev/null").empty(); }

// A visible window of the process, waited for (bounded).
bool WaitForWindow(pid_t pid, std::chrono::seconds limit)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (!Run("xdotool search --onlyvisible --pid " + std::to_string(pid) + " 2>/dev/null").empty()) return true;
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (const auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    int status;
    waitpid(pid, &status, 0);
}

// Starts the command, and measures from its window's showing.
void MeasureIdle(benchmark::State& state, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    for (auto _ : state) {
        const pid_t pid = Spawn(args, env);
        if (pid <= 0) {
            state.SkipWithError("cannot start it");
            return;
        }
        if (!WaitForWindow(pid, std::chrono::seconds(60))) {
            Stop(pid);
            state.SkipWithError("no window came");
            return;
        }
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

// A fresh portable install of the program in a temporary folder.
fs::path MakeInstall()
{
    fs::path root = fs::temp_directory_path() / ("vesk-idle-bench-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "home");
    std::error_code ec;
    fs::create_hard_link(BuildDir() / "bin" / "veskpro", root / "app" / "veskpro", ec);
    if (ec) fs::copy_file(BuildDir() / "bin" / "veskpro", root / "app" / "veskpro", ec);
    fs::copy(SourceDir() / "res" / "Tools", root / "app" / "Tools", fs::copy_options::recursive, ec);
    fs::copy(SourceDir() / "res" / "Images", root / "app" / "Images", fs::copy_options::recursive, ec);
    std::ofstream(root / "Idle.java") << kJava;
    return root;
}

std::vector<std::string> QuietEnvironment(const fs::path& home)
{
    return {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CACHE_HOME=" + (home / "cache").string(),
            "GDK_BACKEND=x11", "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory", "GTK_IM_MODULE=gtk-im-context-simple"};
}

void BM_IdleCpuVeskPro(benchmark::State& state)
{
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: start Xvfb and name it in DISPLAY");
        return;
    }
    if (!fs::exists(BuildDir() / "bin" / "veskpro")) {
        state.SkipWithError("build the veskpro target in this build tree first");
        return;
    }
    const fs::path root = MakeInstall();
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
