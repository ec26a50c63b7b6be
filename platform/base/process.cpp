#include "platform/base/process.h"

#include "platform/base/Waitable.h"
#include "platform/base/handle.h"
#include "platform/base/path.h"
#include "platform/base/pipe.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

extern char** environ;

namespace vesk {
namespace {

constexpr idtype_t kPidfdId = static_cast<idtype_t>(3); // P_PIDFD

std::atomic<bool> g_usePidfd{true};

int OpenPidfd(pid_t pid)
{
    if (!g_usePidfd) return -1;
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// `code` and `status` as waitid reports them; code 0 when the status of a
// process that is not our child cannot be known.
DWORD ExitCodeFromStatus(int code, int status, bool killedByUs, DWORD terminateCode)
{
    if (code == CLD_EXITED) return static_cast<DWORD>(status);
    if (killedByUs && (code == 0 || status == SIGKILL)) return terminateCode;
    return code == 0 ? 0 : 128u + static_cast<DWORD>(status);
}

// Collects a child by its pidfd; kernels that have pidfds but cannot wait
// on one yet take the process id instead.
int WaitChild(int pidfd, pid_t pid, siginfo_t* info, int options)
{
    int rc;
    do {
        rc = waitid(kPidfdId, static_cast<id_t>(pidfd), info, options);
        if (rc != 0 && errno == EINVAL) rc = waitid(P_PID, static_cast<id_t>(pid), info, options);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

// True while a process that is not our child runs. One that has ended but
// that nobody reaped (a container without an init that reaps) is a zombie
// and counts as ended.
bool Alive(pid_t pid)
{
    if (kill(pid, 0) != 0 && errno != EPERM) return false;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* f = std::fopen(path, "re");
    if (!f) return false;
    char buf[512];
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = '\0';
    const char* close = std::strrchr(buf, ')');
    return !(close && close[1] == ' ' && close[2] == 'Z');
}

// One process, shared by every handle to it (CreateProcess's process and
// thread handles, OpenProcess handles), and the thing their waits wait on.
class ProcessState final : public Waitable {
public:
    ProcessState(pid_t pid, int pidfd, bool child) : pid_(pid), pidfd_(pidfd), child_(child) {}

    ~ProcessState() override
    {
        if (gateFd_ >= 0) {
            // Never resumed and now never can be: it has not run the program
            // yet, and must not start it because its gate closed.
            kill(pid_, SIGKILL);
            close(gateFd_);
        }
        if (pidfd_ < 0) return;
        if (child_ && !reaped_) {
            // Nobody will ask any more, but the child must not stay a zombie.
            const int fd = pidfd_;
            const pid_t pid = pid_;
            std::thread([fd, pid] {
                siginfo_t info{};
                WaitChild(fd, pid, &info, WEXITED);
                close(fd);
            }).detach();
            return;
        }
        close(pidfd_);
    }

    // Where there is no pidfd, a thread watches the process (and keeps this
    // state alive until it ends).
    static void Watch(const std::shared_ptr<ProcessState>& self)
    {
        std::thread([self] {
            int code = 0, status = 0;
            if (self->child_) {
                siginfo_t info{};
                while (waitid(P_PID, static_cast<id_t>(self->pid_), &info, WEXITED) != 0 && errno == EINTR) {
                }
                code = info.si_code;
                status = info.si_status;
            } else {
                while (Alive(self->pid_)) usleep(50 * 1000);
            }
            self->Ended(code, status);
        }).detach();
    }

    pid_t Pid() const { return pid_; }

    bool IsSignalled(DWORD) override { return exited_; }
    int PollDescriptor() override { return pidfd_; }
    void OnDescriptorReady() override { Reap(); }

    // Collects the exit status if the process has ended (never blocks).
    void Reap()
    {
        if (pidfd_ < 0) return; // the watching thread does it
        std::lock_guard<std::mutex> g(reapLock_);
        if (reaped_) return;
        if (child_) {
            siginfo_t info{};
            if (WaitChild(pidfd_, pid_, &info, WEXITED | WNOHANG) != 0) {
                // ECHILD: someone else collected it (SIGCHLD ignored, or a
                // waitpid(-1) elsewhere). It has ended; its status is lost.
                if (errno != ECHILD) return;
                info = siginfo_t{};
            } else if (info.si_pid == 0) {
                return;
            }
            reaped_ = true;
            Ended(info.si_code, info.si_status);
        } else {
            pollfd p{pidfd_, POLLIN, 0};
            if (poll(&p, 1, 0) != 1) return;
            reaped_ = true;
            Ended(0, 0);
        }
    }

    DWORD ExitCode()
    {
        Reap();
        WaitCoreGuard g;
        return exited_ ? exitCode_ : STILL_ACTIVE;
    }

    BOOL Terminate(UINT code)
    {
        Reap();
        {
            WaitCoreGuard g;
            if (exited_) {
                SetLastError(ERROR_ACCESS_DENIED);
                return FALSE;
            }
            killedByUs_ = true;
            terminateCode_ = code;
        }
        // A child of ours leads its own group: end everything it started.
        if ((!child_ || kill(-pid_, SIGKILL) != 0) && kill(pid_, SIGKILL) != 0) return FailFromErrno(errno);
        ReleaseGate(); // a held child must not wait for a resume that never comes
        return TRUE;
    }

    // Suspended start: the child waits to read from the gate before exec.
    void HoldAtGate(int gateFd)
    {
        gateFd_ = gateFd;
        suspendCount_ = 1;
    }
    DWORD Resume()
    {
        std::lock_guard<std::mutex> g(gateLock_);
        const DWORD previous = suspendCount_;
        if (suspendCount_ > 0 && --suspendCount_ == 0 && gateFd_ >= 0) {
            close(gateFd_);
            gateFd_ = -1;
        }
        return previous;
    }
    DWORD Suspend()
    {
        std::lock_guard<std::mutex> g(gateLock_);
        if (gateFd_ < 0) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return static_cast<DWORD>(-1);
        }
        return suspendCount_++;
    }

    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};

private:
    void ReleaseGate()
    {
        std::lock_guard<std::mutex> g(gateLock_);
        if (gateFd_ >= 0) close(gateFd_);
        gateFd_ = -1;
        suspendCount_ = 0;
    }

    void Ended(int code, int status)
    {
        WaitCoreGuard g;
        exitCode_ = ExitCodeFromStatus(code, status, killedByUs_, terminateCode_);
        exited_ = true;
        WakeWaitersLocked();
    }

    const pid_t pid_;
    const int pidfd_;
    const bool child_;
    std::mutex reapLock_;
    bool reaped_ = false; // reapLock_
    // core lock:
    bool exited_ = false;
    DWORD exitCode_ = STILL_ACTIVE;
    bool killedByUs_ = false;
    DWORD terminateCode_ = 0;
    // gateLock_:
    std::mutex gateLock_;
    int gateFd_ = -1;
    DWORD suspendCount_ = 0;
};

class ProcessObject final : public KernelObject {
public:
    explicit ProcessObject(std::shared_ptr<ProcessState> state) : state(std::move(state)) {}
    Waitable* AsWaitable() override { return state.get(); }
    const std::shared_ptr<ProcessState> state;
};

// The first thread of a child process: it ends with the process, and
// resuming it lets a suspended child start.
class ChildThreadObject final : public KernelObject, public ThreadControl {
public:
    explicit ChildThreadObject(std::shared_ptr<ProcessState> state) : state_(std::move(state)) {}
    Waitable* AsWaitable() override { return state_.get(); }
    DWORD ThreadId() override { return static_cast<DWORD>(state_->Pid()); }
    DWORD Resume() override { return state_->Resume(); }
    DWORD Suspend() override { return state_->Suspend(); }
    DWORD ExitCode() override { return state_->ExitCode(); }
    int Priority() override { return state_->priority; }
    void SetPriority(int priority) override { state_->priority = priority; }

private:
    std::shared_ptr<ProcessState> state_;
};

// pid -> state, so that OpenProcess of our own child shares its state (only
// one party can collect a child's exit status).
struct Processes {
    std::mutex lock;
    std::unordered_map<pid_t, std::weak_ptr<ProcessState>> byPid;
};
Processes& Known()
{
    static Processes* p = new Processes;
    return *p;
}

std::shared_ptr<ProcessState> NewState(pid_t pid, bool child)
{
    const int pidfd = OpenPidfd(pid);
    auto state = std::make_shared<ProcessState>(pid, pidfd, child);
    if (pidfd < 0) ProcessState::Watch(state);
    auto& k = Known();
    std::lock_guard<std::mutex> g(k.lock);
    std::erase_if(k.byPid, [](const auto& entry) { return entry.second.expired(); });
    k.byPid[pid] = state;
    return state;
}

std::shared_ptr<ProcessState> ResolveProcess(HANDLE h)
{
    auto p = LookupHandleAs<ProcessObject>(h);
    return p ? p->state : nullptr;
}

// ---------------------------------------------------------------------------
// Finding the program

bool EndsWithExe(const std::string& s)
{
    return s.size() > 4 && CompareNoCase16(u".exe", 4, Utf8ToUtf16(s.substr(s.size() - 4)).c_str(), 4) == 0;
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The child changes folder before it starts the program, so a program found
// relative to ours is passed on as an absolute path.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + "/" + path : path;
}

// The program to run for `name` (UTF-8, '/' separators), or empty. A name
// with a folder part is taken as it is; a bare name is looked up on PATH.
// Either way "X.exe" falls back to "X".
std::string FindProgram(const std::string& name, bool& strippedExe)
{
    std::vector<std::string> candidates{name};
    if (EndsWithExe(name)) candidates.push_back(name.substr(0, name.size() - 4));
    strippedExe = false;
    if (name.find('/') != std::string::npos) {
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const std::string c = Absolute(candidates[i]);
            if (IsFile(c)) {
                strippedExe = i > 0;
                return c;
            }
        }
        return {};
    }
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::vector<std::string> pathDirs;
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        pathDirs.push_back(end > start ? dirs.substr(start, end - start) : ".");
        start = end + 1;
    }
    auto runnable = [](const std::string& full) { return IsFile(full) && access(full.c_str(), X_OK) == 0; };
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        for (const auto& dir : pathDirs) {
            if (runnable(dir + "/" + candidates[i])) {
                strippedExe = i > 0;
                return Absolute(dir + "/" + candidates[i]);
            }
        }
    }
    // Names of programs were case-insensitive where the program comes from.
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::u16string wanted = Utf8ToUtf16(candidates[i]);
        for (const auto& dir : pathDirs) {
            std::error_code ec;
            for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
                const std::u16string have = Utf8ToUtf16(it->path().filename().string());
                if (CompareNoCase16(have.c_str(), have.size(), wanted.c_str(), wanted.size()) == 0 &&
                    runnable(it->path().string())) {
                    strippedExe = i > 0;
                    return Absolute(it->path().string());
                }
            }
        }
    }
    return {};
}

std::vector<std::string> EnvironmentBlock(LPVOID block, bool unicode)
{
    std::vector<std::string> out;
    if (!block) {
        for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
        return out;
    }
    if (unicode) {
        for (auto* p = static_cast<const char16_t*>(block); *p; p += StrLen16(p) + 1)
            if (*p != u'=') out.push_back(Utf16ToUtf8(p));
    } else {
        for (auto* p = static_cast<const char*>(block); *p; p += std::char_traits<char>::length(p) + 1)
            if (*p != '=') out.emplace_back(p);
    }
    return out;
}

std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Everything the child does between fork and exec; only async-signal-safe
// calls. Reports a failure as an errno value on `errorFd`.
[[noreturn]] void RunChild(const char* program, char* const* argv, char* const* envp, const char* dir,
                           const int stdFds[3], int errorFd, int gateFd)
{
    setpgid(0, 0);
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL); // ignored signals would survive exec
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    // Copies above 4 first, so that placing them at 0..4 clobbers nothing
    // still needed; then everything else goes.
    int tmp[5];
    for (int i = 0; i < 3; ++i) tmp[i] = fcntl(stdFds[i], F_DUPFD, 5);
    tmp[3] = fcntl(errorFd, F_DUPFD, 5);
    tmp[4] = gateFd >= 0 ? fcntl(gateFd, F_DUPFD, 5) : -1;
    for (int i = 0; i < 5; ++i)
        if (tmp[i] >= 0) dup2(tmp[i], i);
    if (syscall(SYS_close_range, 5u, ~0u, 0u) != 0)
        for (int fd = 5; fd < 65536; ++fd) close(fd);
    if (tmp[4] < 0) close(4);
    fcntl(3, F_SETFD, FD_CLOEXEC);

    int err = 0;
    if (gateFd >= 0) {
        char c;
        while (read(4, &c, 1) < 0 && errno == EINTR) {
        }
        close(4);
    }
    if (dir && chdir(dir) != 0) err = errno;
    if (!err) {
        execve(program, argv, envp);
        err = errno;
    }
    [[maybe_unused]] ssize_t n = write(3, &err, sizeof err);
    _exit(127);
}

DWORD ExecErrorToWin32(int err)
{
    switch (err) {
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    default: return ErrnoToWin32(err);
    }
}

int NullDevice()
{
    static int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    return fd;
}

} // namespace

std::vector<std::u16string> SplitCommandLine(const std::u16string& cmd)
{
    std::vector<std::u16string> out;
    const std::size_t n = cmd.size();
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
    std::size_t i = 0;
    while (i < n && blank(cmd[i])) ++i;
    if (i >= n) return out;
    if (cmd[i] == u'"') {
        const std::size_t close = cmd.find(u'"', i + 1);
        out.push_back(cmd.substr(i + 1, (close == std::u16string::npos ? n : close) - i - 1));
        i = close == std::u16string::npos ? n : close + 1;
    } else {
        const std::size_t start = i;
        while (i < n && !blank(cmd[i])) ++i;
        out.push_back(cmd.substr(start, i - start));
    }
    for (;;) {
        while (i < n && blank(cmd[i])) ++i;
        if (i >= n) break;
        std::u16string arg;
        bool quoted = false;
        while (i < n && (quoted || !blank(cmd[i]))) {
            const char16_t c = cmd[i];
            if (c == u'\\') {
                std::size_t k = 0;
                while (i < n && cmd[i] == u'\\') ++k, ++i;
                if (i < n && cmd[i] == u'"') {
                    arg.append(k / 2, u'\\');
                    if (k % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(k, u'\\');
                }
            } else if (c == u'"') {
                if (quoted && i + 1 < n && cmd[i + 1] == u'"') {
                    arg += u'"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
            } else {
                arg += c;
                ++i;
            }
        }
        out.push_back(std::move(arg));
    }
    return out;
}

void UsePidfdForProcesses(bool use) { g_usePidfd = use; }

} // namespace vesk

using namespace vesk;

BOOL CreateProcess(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                   DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFO startupInfo,
                   LPPROCESS_INFORMATION processInformation)
{
    if (!startupInfo || !processInformation || (!applicationName && !commandLine)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::u16string> args = SplitCommandLine(commandLine ? commandLine : u"");
    const std::u16string programName = applicationName ? std::u16string(applicationName)
                                       : args.empty()  ? std::u16string()
                                                       : args[0];
    if (args.empty()) args.push_back(programName);
    if (programName.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }

    bool strippedExe = false;
    std::string program = FindProgram(NativePath(programName), strippedExe);
    if (program.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (access(program.c_str(), X_OK) != 0) return FailFromErrno(errno);

    std::string dir;
    if (currentDirectory) {
        dir = NativePath(currentDirectory);
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
    }

    std::vector<std::string> argv8;
    for (const auto& a : args) argv8.push_back(Utf16ToUtf8(a));
    if (strippedExe && EndsWithExe(argv8[0])) argv8[0].resize(argv8[0].size() - 4);
    const bool newConsole = (creationFlags & CREATE_NEW_CONSOLE) && !(creationFlags & DETACHED_PROCESS);
    if (newConsole) {
        // A console of its own is a terminal window running the program.
        bool ignored = false;
        std::string terminal = FindProgram("x-terminal-emulator", ignored);
        if (terminal.empty()) terminal = FindProgram("xterm", ignored);
        if (terminal.empty()) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
        argv8[0] = program;
        argv8.insert(argv8.begin(), {terminal, "-e"});
        program = terminal;
    }
    std::vector<std::string> env8 = EnvironmentBlock(environment, (creationFlags & CREATE_UNICODE_ENVIRONMENT) != 0);
    std::vector<char*> argv = Pointers(argv8);
    std::vector<char*> envp = Pointers(env8);

    // Standard streams of the child.
    int stdFds[3];
    const HANDLE given[3] = {startupInfo->hStdInput, startupInfo->hStdOutput, startupInfo->hStdError};
    const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) {
        int fd;
        if (startupInfo->dwFlags & STARTF_USESTDHANDLES)
            fd = HandleDescriptor(given[i]);
        else if (creationFlags & (DETACHED_PROCESS | CREATE_NEW_CONSOLE))
            fd = -1;
        else {
            fd = HandleDescriptor(GetStdHandle(which[i]));
            if (fd < 0) fd = i;
        }
        stdFds[i] = fd >= 0 ? fd : NullDevice();
    }

    int errorPipe[2];
    if (pipe2(errorPipe, O_CLOEXEC) != 0) return FailFromErrno(errno);
    int gate[2] = {-1, -1};
    const bool suspended = (creationFlags & CREATE_SUSPENDED) != 0;
    if (suspended && pipe2(gate, O_CLOEXEC) != 0) {
        close(errorPipe[0]);
        close(errorPipe[1]);
        return FailFromErrno(errno);
    }

    const pid_t pid = fork();
    if (pid == 0)
        RunChild(program.c_str(), argv.data(), envp.data(), currentDirectory ? dir.c_str() : nullptr, stdFds,
                 errorPipe[1], gate[0]);
    const int forkErrno = errno;
    close(errorPipe[1]);
    if (gate[0] >= 0) close(gate[0]);
    if (pid < 0) {
        close(errorPipe[0]);
        if (gate[1] >= 0) close(gate[1]);
        return FailFromErrno(forkErrno);
    }
    setpgid(pid, pid); // also here, so the group exists before anyone signals it

    // The error pipe closes on a successful exec. A suspended child has not
    // got that far, so its checks were all made above.
    int childErr = 0;
    if (!suspended) {
        ssize_t n;
        do {
            n = read(errorPipe[0], &childErr, sizeof childErr);
        } while (n < 0 && errno == EINTR);
        if (n != sizeof childErr) childErr = 0;
    }
    close(errorPipe[0]);
    if (childErr) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        if (gate[1] >= 0) close(gate[1]);
        SetLastError(ExecErrorToWin32(childErr));
        return FALSE;
    }

    auto state = NewState(pid, true);
    if (suspended) state->HoldAtGate(gate[1]);
    processInformation->hProcess = RegisterHandle(std::make_shared<ProcessObject>(state));
    processInformation->hThread = RegisterHandle(std::make_shared<ChildThreadObject>(state));
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode)
{
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process == GetCurrentProcess()) {
        *exitCode = STILL_ACTIVE;
        return TRUE;
    }
    auto s = ResolveProcess(process);
    if (!s) return FALSE;
    *exitCode = s->ExitCode();
    return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode)
{
    if (process == GetCurrentProcess()) _exit(static_cast<int>(exitCode));
    auto s = ResolveProcess(process);
    return s ? s->Terminate(exitCode) : FALSE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId)
{
    const pid_t pid = static_cast<pid_t>(processId);
    if (pid <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::shared_ptr<ProcessState> state;
    {
        auto& k = Known();
        std::lock_guard<std::mutex> g(k.lock);
        auto it = k.byPid.find(pid);
        if (it != k.byPid.end()) state = it->second.lock();
    }
    if (!state) {
        if (kill(pid, 0) != 0 && errno != EPERM) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        state = NewState(pid, false);
    }
    return RegisterHandle(std::make_shared<ProcessObject>(state));
}

DWORD GetProcessId(HANDLE process)
{
    if (process == GetCurrentProcess()) return static_cast<DWORD>(getpid());
    auto s = ResolveProcess(process);
    return s ? static_cast<DWORD>(s->Pid()) : 0;
}
