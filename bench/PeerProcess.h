// Starting the program and its peers as a user would, for the benchmarks
// that measure them side by side: a fresh portable install of the program
// from this build tree, a quiet environment, the process's window waited
// for, its processor time and memory read from /proc.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace benchpeer {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline fs::path BuildDir() { return fs::canonical("/proc/self/exe").parent_path().parent_path(); }

inline fs::path SourceDir()
{
    fs::path here = fs::path(__FILE__).parent_path().parent_path();
    if (here.is_relative()) here = BuildDir() / here;
    return fs::weakly_canonical(here);
}

inline double CpuSeconds(pid_t pid)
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

inline std::string Run(const std::string& command)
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

inline bool Installed(const std::string& name) { return !Run("command -v " + name + " 2>/dev/null").empty(); }

// A visible window of the process, waited for (bounded).
inline bool WaitForWindow(pid_t pid, std::chrono::seconds limit)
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

inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env)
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

inline void Stop(pid_t pid)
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

// Starts the command and waits for its window (bounded): the process, or -1
// with `why` saying what went wrong (a process whose window did not come is
// stopped).
inline pid_t SpawnAndWaitForWindow(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                   std::chrono::seconds limit, const char** why)
{
    const pid_t pid = Spawn(args, env);
    if (pid <= 0) {
        *why = "cannot start it";
        return -1;
    }
    if (!WaitForWindow(pid, limit)) {
        Stop(pid);
        *why = "no window came";
        return -1;
    }
    return pid;
}

// Why this build tree's program cannot be started and watched here, or
// null when it can.
inline const char* WhyTheProgramCannotStart()
{
    if (!std::getenv("DISPLAY")) return "no DISPLAY: start Xvfb and name it in DISPLAY";
    if (!fs::exists(BuildDir() / "bin" / "veskpro")) return "build the veskpro target in this build tree first";
    return nullptr;
}

// A fresh portable install of the program in a temporary folder, the
// program in its "app" folder and a home folder beside it.
inline fs::path MakeInstall(const std::string& name)
{
    fs::path root = fs::temp_directory_path() / ("vesk-" + name + "-bench-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "app");
    fs::create_directories(root / "home");
    std::error_code ec;
    fs::create_hard_link(BuildDir() / "bin" / "veskpro", root / "app" / "veskpro", ec);
    if (ec) fs::copy_file(BuildDir() / "bin" / "veskpro", root / "app" / "veskpro", ec);
    fs::copy(SourceDir() / "res" / "Tools", root / "app" / "Tools", fs::copy_options::recursive, ec);
    fs::copy(SourceDir() / "res" / "Images", root / "app" / "Images", fs::copy_options::recursive, ec);
    return root;
}

inline std::vector<std::string> QuietEnvironment(const fs::path& home)
{
    // A runtime folder of its own: there the program looks for a running
    // instance to hand its files to, and another one on this machine (of any
    // display) must not take them.
    const fs::path runtime = home / "runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    return {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
            "XDG_DATA_HOME=" + (home / "data").string(), "XDG_CACHE_HOME=" + (home / "cache").string(),
            "XDG_RUNTIME_DIR=" + runtime.string(), "GDK_BACKEND=x11", "NO_AT_BRIDGE=1", "GSETTINGS_BACKEND=memory",
            "GTK_IM_MODULE=gtk-im-context-simple"};
}

// The number a file holds, whatever its encoding (a script's log is
// written in UTF-16): its digits read as one number; -1 while it holds none.
inline double NumberInFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string digits;
    for (char c; in.get(c);)
        if (c >= '0' && c <= '9') digits += c;
    return digits.empty() ? -1.0 : std::atof(digits.c_str());
}

// A field of /proc/PID/status in KiB (VmRSS, VmHWM), 0 when unknown.
inline long StatusKiB(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(status, line))
        if (line.compare(0, n, field) == 0) return std::stol(line.substr(n + 1));
    return 0;
}

} // namespace benchpeer
