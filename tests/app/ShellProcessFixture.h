// Runs the real veskpro executable in a temporary install tree: a hard link
// (or copy) of the built program in its own folder, with private XDG and
// runtime folders, headless, so each test is a fresh first start.
#pragma once

#include "tests/platform/base/TempTree.h"
#include "platform/win/winuser.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace shelltest {

// The built program beside the test executables (build/<dir>/bin/veskpro).
inline std::string BuiltProgram()
{
    std::error_code ec;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const auto program = self.parent_path().parent_path() / "bin" / "veskpro";
    return std::filesystem::exists(program) ? program.string() : std::string();
}

struct Process {
    pid_t pid = -1;
    std::string errFile;

    // Still running (an ended child stays waitable until Wait collects it).
    bool Running() const
    {
        if (pid <= 0) return false;
        siginfo_t info{};
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
        return info.si_pid == 0;
    }
    // The exit code, or -1 when it did not end in time (it is killed then).
    int Wait(int timeoutMs = 30000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > until) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                pid = -1;
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // Ends the program as the end of a session does (SIGTERM): modified
    // documents are saved, the settings written, and it exits.
    int Terminate(int timeoutMs = 30000)
    {
        if (pid > 0) ::kill(pid, SIGTERM);
        return Wait(timeoutMs);
    }
};

class InstallTree : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        program_ = BuiltProgram();
        if (program_.empty()) GTEST_SKIP() << "veskpro is not built";
        MakeDir("inst");
        MakeDir("run");
        chmod(N("run").c_str(), 0700);
        MakeDir("home");
        std::error_code ec;
        std::filesystem::create_hard_link(program_, N("inst/veskpro"), ec);
        if (ec) std::filesystem::copy_file(program_, N("inst/veskpro"), ec);
        ASSERT_FALSE(ec) << ec.message();
        // The test process meets the program in the same runtime folder.
        savedRuntime_ = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
        setenv("XDG_RUNTIME_DIR", N("run").c_str(), 1);
    }
    void TearDown() override
    {
        for (Process& p : started_)
            if (p.pid > 0) p.Terminate(10000);
        if (savedRuntime_.empty()) unsetenv("XDG_RUNTIME_DIR");
        else setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        TempTree::TearDown();
    }

    Process& Start(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string v = *e;
            if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("XDG_", 0) == 0 || v.rfind("HOME=", 0) == 0) continue;
            env.push_back(v);
        }
        env.push_back("HOME=" + N("home"));
        env.push_back("XDG_RUNTIME_DIR=" + N("run"));
        env.push_back("XDG_DATA_HOME=" + N("home/share"));
        env.push_back("XDG_CONFIG_HOME=" + N("home/config"));
        for (const std::string& e : extraEnv) {
            const std::string name = e.substr(0, e.find('=') + 1);
            std::erase_if(env, [&](const std::string& v) { return v.rfind(name, 0) == 0; });
            env.push_back(e);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore{N("inst/veskpro")};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStore) argv.push_back(a.data());
        argv.push_back(nullptr);

        Process p;
        p.errFile = N("stderr-" + std::to_string(started_.size()) + ".txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, p.errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, N("").c_str());
        const int rc = posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        started_.push_back(p);
        return started_.back();
    }

    // Waits until `done` holds (checked every 50 ms).
    static bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return done();
    }

    // The running program's main window, as another process sees it.
    static HWND FindMain() { return ::FindWindow(u"VeskProWindow", nullptr); }
    bool WaitForMainWindow() { return WaitFor([] { return FindMain() != nullptr; }); }
    // The running program's main window title, as another process reads it.
    static std::string MainTitle()
    {
        HWND main = FindMain();
        WCHAR title[1024] = {};
        if (main) ::GetWindowText(main, title, 1024);
        std::string out;
        for (const WCHAR* c = title; *c; ++c) out += *c < 0x80 ? static_cast<char>(*c) : '?';
        return out;
    }

    std::string Ini() const { return Read("inst/Ide/Data/Vesk Pro.ini"); }
    std::string Log() const { return Read("inst/Ide/Data/Tarvex.log"); }
    static std::string Err(const Process& p)
    {
        std::ifstream in(p.errFile, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::vector<Process> started_;  // reserved below so references stay valid
    std::string program_;
    std::string savedRuntime_;

public:
    InstallTree() { started_.reserve(16); }
};

} // namespace shelltest
