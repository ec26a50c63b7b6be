/*
 * Opens a file, folder or address either by running it directly or by handing it to an opener
 * program. Both public calls go through Execute, which checks the verb and directory, sends
 * addresses straight to OpenWithOpener, makes other names absolute, and then picks Spawn for
 * runnable files or the opener for the rest. Results travel back as numeric codes, and Fail sets
 * the matching last error on the way. Started children are waited for here, either during the
 * opener's verdict or on a detached thread.
 */
#include "platform/base/shellexec.h"

#include "platform/base/process.h"

#include "platform/base/environment.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Must stay above 32, the bound ShellExecuteEx tests for success.
constexpr int kSuccess = 42;
// How long the call waits for the opener to say whether it managed.
constexpr auto kOpenerVerdictWait = std::chrono::seconds(2);

bool SameNoCase(LPCWSTR a, const char16_t* b)
{
    return vesk::CompareNoCase16(a, vesk::StrLen16(a), b, vesk::StrLen16(b)) == 0;
}

// "scheme:" of two or more characters (a single letter is a drive).
bool IsAddress(std::u16string_view s)
{
    // "mailto:x" stops at the colon with i = 6 and passes; "C:\x" stops with i = 1 and is a path;
    // "notes.txt" runs to the end without a colon and is a path too.
    std::size_t i = 0;
    while (i < s.size() && ((s[i] >= u'a' && s[i] <= u'z') || (s[i] >= u'A' && s[i] <= u'Z') ||
                            (i > 0 && ((s[i] >= u'0' && s[i] <= u'9') || s[i] == u'+' || s[i] == u'-' ||
                                       s[i] == u'.'))))
        ++i;
    return i >= 2 && i < s.size() && s[i] == u':';
}

// The execute bit alone isn't enough: a document that carries it has neither the ELF magic nor
// "#!", so it still goes to the opener. A program that can't be read counts as not runnable.
bool IsRunnable(const std::string& path)
{
    if (access(path.c_str(), X_OK) != 0) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char magic[4] = {};
    const ssize_t n = read(fd, magic, sizeof magic);
    close(fd);
    return (n == 4 && std::memcmp(magic, "\x7F" "ELF", 4) == 0) || (n >= 2 && magic[0] == '#' && magic[1] == '!');
}

// A bare program name looked up in PATH, "X.exe" also as "X".
std::string SearchPath(const std::string& name)
{
    if (name.find('/') != std::string::npos) return {};
    std::vector<std::string> names{name};
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0)
        names.push_back(name.substr(0, name.size() - 4));
    const auto path = vesk::GetEnv("PATH");
    if (!path) return {};
    // Folder order wins over spelling: "X" in an earlier folder is taken before "X.exe" in a later
    // one. Within one folder the name as given comes first.
    for (const auto& dir : vesk::SplitSearchList(*path))
        for (const auto& n : names) {
            const std::string full = dir + "/" + n;
            struct stat st {};
            if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return full;
        }
    return {};
}

std::string CurrentFolder()
{
    std::string buf(256, '\0');
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return ".";
        buf.resize(buf.size() * 2);
    }
    // Going through c_str() cuts the result at the NUL, dropping the unused rest of the buffer.
    return buf.c_str();
}

// Returns the code unchanged so a caller can fail in one return statement. Codes without their own
// case, such as SE_ERR_NOASSOC, set ERROR_NO_ASSOCIATION.
int Fail(int code)
{
    DWORD err = ERROR_SUCCESS;
    switch (code) {
    case SE_ERR_FNF: err = ERROR_FILE_NOT_FOUND; break;
    case SE_ERR_PNF: err = ERROR_PATH_NOT_FOUND; break;
    case SE_ERR_ACCESSDENIED: err = ERROR_ACCESS_DENIED; break;
    case SE_ERR_OOM: err = ERROR_NOT_ENOUGH_MEMORY; break;
    default: err = ERROR_NO_ASSOCIATION; break;
    }
    SetLastError(err);
    return code;
}

// An exited child stays a zombie until someone waits for it; a detached thread does so without
// holding up the caller.
void ReapLater(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

// Starts a program with the given arguments (no shell). With `verdict`, waits
// a while for its exit status: -1 when it is still running.
int Spawn(const std::vector<std::string>& argv, const std::string& directory, bool verdict, int& exitCode)
{
    // The arrays only point into argv and the local env copy, so both must stay unchanged until
    // the spawn call returns.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> env = vesk::EnvironmentSnapshot();
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder changes in the child only; the working directory of this process, shared by its
    // threads, stays as it is.
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t pid = 0;
    // PATH is searched only when the name has no slash, so "xdg-open" is looked up while an
    // absolute path is used as is. The error comes back as the return value, not in errno.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return rc;

    exitCode = -1;
    if (verdict) {
        const auto deadline = std::chrono::steady_clock::now() + kOpenerVerdictWait;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                // A child ended by a signal has no exit status; 128 stands in for it, which
                // OpenWithOpener reports as SE_ERR_NOASSOC.
                exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                return 0;
            }
            if (done < 0 && errno != EINTR) return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // Reached when no verdict was asked for or the time ran out. The child is still unreaped, and
    // exitCode keeps its -1.
    ReapLater(pid);
    return 0;
}

int OpenWithOpener(const std::string& target, const std::string& directory)
{
    const auto custom = vesk::GetEnv("VESK_OPEN_COMMAND");
    const std::string opener = custom && !custom->empty() ? *custom : "xdg-open";
    int exitCode = -1;
    const int rc = Spawn({opener, target}, directory, true, exitCode);
    if (rc == ENOMEM) return Fail(SE_ERR_OOM);
    if (rc != 0) return Fail(SE_ERR_NOASSOC); // no opener at all: nothing is associated
    // Here -1 means no exit status was obtained, normally because the opener is still running, and
    // counts as success.
    switch (exitCode) {
    case -1:
    case 0: return kSuccess;
    case 2: return Fail(SE_ERR_FNF);
    default: return Fail(SE_ERR_NOASSOC);
    }
}

int Execute(LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory)
{
    if (!file || !*file) return Fail(SE_ERR_FNF);
    const bool explore = verb && SameNoCase(verb, u"explore");
    // An empty verb acts like a null one. Verbs compare without regard to case.
    if (verb && *verb && !SameNoCase(verb, u"open") && !explore) return Fail(SE_ERR_NOASSOC);

    std::string dir;
    if (directory && *directory) {
        dir = vesk::NativePath(directory);
        struct stat st {};
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(SE_ERR_PNF);
    }
    const std::u16string_view name(file);
    // Tested before any path handling, which would put a folder in front of the address.
    if (IsAddress(name)) {
        if (explore) return Fail(SE_ERR_NOASSOC);
        return OpenWithOpener(vesk::Utf16ToUtf8(name), dir);
    }

    // Always absolute: a name beginning with '-' must not read as an option
    // of the opener, and a bare name must not be looked up as a command.
    std::string path = vesk::NativePath(file);
    // A relative name is taken from the given directory first, then from the current one: "a.txt"
    // with directory "docs" in "/home/u" becomes "docs/a.txt", then "/home/u/docs/a.txt".
    if (!path.empty() && path[0] != '/' && !dir.empty()) path = dir + "/" + path;
    if (!path.empty() && path[0] != '/') path = CurrentFolder() + "/" + path;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        // Saved now because the lookups below overwrite errno, and the final error choice needs
        // the reason the original path failed.
        const int err = errno;
        if (!explore) {
            std::string found = SearchPath(vesk::Utf16ToUtf8(name));
            if (found.empty() && path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".exe") == 0 &&
                IsRunnable(path.substr(0, path.size() - 4)))
                found = path.substr(0, path.size() - 4); // "X.exe" is the program "X" here
            if (!found.empty()) path = found;
        }
        // Repeated because path may have been replaced; on success st describes the file the code
        // below goes on with.
        if (stat(path.c_str(), &st) != 0) {
            if (err == EACCES) return Fail(SE_ERR_ACCESSDENIED);
            // For "/a/b/c.txt" this tests "/a/b/": if that is missing the answer is SE_ERR_PNF,
            // otherwise SE_ERR_FNF.
            const std::size_t slash = path.rfind('/');
            const bool folderMissing =
                err == ENOTDIR || (slash != std::string::npos && access(path.substr(0, slash + 1).c_str(), F_OK) != 0);
            return Fail(folderMissing ? SE_ERR_PNF : SE_ERR_FNF);
        }
    }
    if (S_ISDIR(st.st_mode)) return OpenWithOpener(path, dir);
    if (explore) return Fail(SE_ERR_NOASSOC);
    if (IsRunnable(path)) {
        std::vector<std::string> argv{path};
        if (parameters) {
            // Parameters follow a program name; split them with one in front.
            const auto args = vesk::SplitCommandLine(u"x " + std::u16string(parameters));
            for (std::size_t i = 1; i < args.size(); ++i) argv.push_back(vesk::Utf16ToUtf8(args[i]));
        }
        int exitCode = 0;
        // No verdict is requested, so success means the program started; its exit status is never
        // reported.
        const int rc = Spawn(argv, dir, false, exitCode);
        if (rc == EACCES) return Fail(SE_ERR_ACCESSDENIED);
        if (rc == ENOMEM) return Fail(SE_ERR_OOM);
        if (rc != 0) return Fail(SE_ERR_FNF);
        return kSuccess;
    }
    return OpenWithOpener(path, dir);
}

} // namespace


// The result is a number cast to a handle type, not a usable handle. The owner window and show
// mode are ignored.
HINSTANCE ShellExecute(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT)
{
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(Execute(verb, file, parameters, directory)));
}

BOOL ShellExecuteEx(SHELLEXECUTEINFO* info)
{
    // The size is checked before any field is written, so a mismatched structure is left
    // untouched.
    if (!info || info->cbSize != sizeof(SHELLEXECUTEINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->hProcess = nullptr;
    const int code = Execute(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory);
    info->hInstApp = reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(code));
    return code > 32 ? TRUE : FALSE;
}
