// Deleting files through the shell: for good, or into the desktop's trash.

#include "platform/win/shellapi.h"

#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string DataHomeFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    return std::string(home && home[0] == '/' ? home : "/") + "/.local/share";
}

std::string NativeTrashFolder()
{
    std::string folder = DataHomeFolder();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + "/Trash";
}

// The path as the trash records it: a URI path, every byte outside the
// unreserved characters and '/' escaped.
std::string EscapedPath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool WriteAll(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Copies a regular file (for a trash on another file system).
bool CopyRegularFile(const std::string& from, const std::string& to)
{
    std::error_code error;
    return std::filesystem::copy_file(from, to, std::filesystem::copy_options::none, error) && !error;
}

// Moves one item into the trash; 0 or the error.
DWORD MoveToTrash(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    const std::string trash = NativeTrashFolder();
    const std::string files = trash + "/files";
    const std::string info = trash + "/info";
    std::error_code error;
    std::filesystem::create_directories(files, error);
    std::filesystem::create_directories(info, error);
    ::chmod(trash.c_str(), 0700);

    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.empty()) return ERROR_INVALID_PARAMETER;
    // The record is created first and exclusively: it reserves the name
    // against another program trashing a file of the same name now.
    std::string chosen;
    int fd = -1;
    for (int n = 1; n < 10000 && fd < 0; ++n) {
        chosen = n == 1 ? name : name + "." + std::to_string(n);
        struct stat existing;
        if (::lstat((files + "/" + chosen).c_str(), &existing) == 0) continue;
        fd = ::open((info + "/" + chosen + ".trashinfo").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return ERROR_ACCESS_DENIED;
    }
    if (fd < 0) return ERROR_ACCESS_DENIED;
    const std::string record = info + "/" + chosen + ".trashinfo";
    const std::string target = files + "/" + chosen;

    char when[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%S", &local);
    const bool written = WriteAll(fd, "[Trash Info]\nPath=" + EscapedPath(path) + "\nDeletionDate=" + when + "\n");
    ::close(fd);
    if (!written) {
        ::unlink(record.c_str());
        return ERROR_ACCESS_DENIED;
    }
    if (::rename(path.c_str(), target.c_str()) == 0) return 0;
    if (errno == EXDEV && S_ISREG(st.st_mode) && CopyRegularFile(path, target)) {
        if (::unlink(path.c_str()) == 0) return 0;
        ::unlink(target.c_str());
    }
    ::unlink(record.c_str());
    return ERROR_ACCESS_DENIED;
}

DWORD RemoveForGood(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return error ? ERROR_ACCESS_DENIED : 0;
}

} // namespace

int SHFileOperation(LPSHFILEOPSTRUCT operation)
{
    if (!operation || !operation->pFrom) return static_cast<int>(ERROR_INVALID_PARAMETER);
    operation->fAnyOperationsAborted = FALSE;
    if (operation->wFunc != FO_DELETE) return static_cast<int>(ERROR_INVALID_PARAMETER);
    DWORD result = 0;
    for (LPCWSTR item = operation->pFrom; *item;) {
        std::u16string path(item);
        item += path.size() + 1;
        std::string native;
        DWORD error = 0;
        if (!vesk::ResolvePath(path, native)) {
            error = ERROR_FILE_NOT_FOUND;
        } else {
            // Both roads need an absolute path: the trash records where the
            // item came from.
            if (native[0] != '/') native = vesk::NativePath(vesk::FullProgramPath(path));
            error = (operation->fFlags & FOF_ALLOWUNDO) ? MoveToTrash(native) : RemoveForGood(native);
        }
        if (error && !result) result = error;
    }
    if (result) SetLastError(result);
    return static_cast<int>(result);
}

namespace vesk {
std::u16string TrashFolder() { return ProgramPath(NativeTrashFolder()); }
} // namespace vesk
