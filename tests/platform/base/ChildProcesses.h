// Runs a piece of a test in several child processes (or threads) at once,
// for checks of what happens when they share files.
#pragma once

#include "platform/base/utf.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// Forks `count` children that each run body(index) and exit with its
// verdict; true when every child was started and succeeded.
inline bool RunInChildProcesses(int count, const std::function<bool(int)>& body)
{
    std::vector<pid_t> children;
    bool ok = true;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = fork();
        if (pid == 0) _exit(body(i) ? 0 : 1);
        if (pid < 0) ok = false;
        else children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
    }
    return ok;
}

// A name numbered by two indexes, such as "k3_14".
inline std::u16string IndexedName(char prefix, int a, int b)
{
    std::string s(1, prefix);
    s += std::to_string(a);
    s += '_';
    s += std::to_string(b);
    return vesk::Utf8ToUtf16(s);
}

// Starts this test program again running only `gtestFilter`, with the
// environment entries ("NAME=value") added; those starting with `dropPrefix`
// are not passed on from this process. The child's pid, or 0.
inline pid_t SpawnThisTestProgram(const std::string& gtestFilter, const std::vector<std::string>& extra,
                                  const char* dropPrefix)
{
    std::string exe(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", exe.data(), exe.size() - 1);
    if (n <= 0) return 0;
    exe.resize(static_cast<size_t>(n));
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, dropPrefix, std::strlen(dropPrefix)) != 0) env.emplace_back(*e);
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=" + gtestFilter;
    char* argv[] = {exe.data(), filter.data(), nullptr};
    pid_t child = 0;
    return posix_spawn(&child, exe.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? child : 0;
}
