// Watching a thread from another one: whether it sleeps in the kernel, how
// often it woke, and its processor time, read from /proc and the thread's
// CPU clock. Tests of waits use them to tell a sleeping wait from a polling
// or spinning one.
#pragma once

#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace threadwatch {

inline pid_t KernelThreadId() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The calling thread's processor time so far, in milliseconds.
inline double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

inline std::string TaskFile(pid_t tid, const char* name)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The thread sleeps in the kernel (not running, not spinning).
inline bool Sleeping(pid_t tid)
{
    const std::string stat = TaskFile(tid, "stat");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

// How often the thread gave up the processor of its own accord so far (-1: unknown).
inline long VoluntarySwitches(pid_t tid)
{
    const std::string status = TaskFile(tid, "status");
    const std::string key = "\nvoluntary_ctxt_switches:";
    const auto at = status.find(key);
    if (at == std::string::npos) return -1;
    return std::stol(status.substr(at + key.size()));
}

}  // namespace threadwatch
