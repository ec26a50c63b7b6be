// Runs a piece of a test in several child processes (or threads) at once,
// for checks of what happens when they share files.
#pragma once

#include "platform/base/utf.h"

#include <functional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
