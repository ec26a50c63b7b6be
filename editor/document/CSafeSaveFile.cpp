#include "editor/document/CSafeSaveFile.h"

#include "app/shared/PathRoutines.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/synch.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

CString ErrorText(const CString& what, const CString& path, int error)
{
    CString text;
    text.Format(u"%s \"%s\": %s", static_cast<LPCTSTR>(what), static_cast<LPCTSTR>(path),
                reinterpret_cast<LPCTSTR>(vesk::Utf8ToUtf16(std::strerror(error)).c_str()));
    return text;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// When this process started (as near as static initialisation gets): a
// temporary file written before that cannot belong to a save of this run.
const timespec g_processStart = [] {
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool IsTempFileName(const char* name)
{
    if (std::strncmp(name, "MFC", 3) != 0 || std::strlen(name) != 9) return false;
    for (int i = 3; i < 9; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

bool WrittenBefore(const struct stat& st, const timespec& when)
{
    return st.st_mtim.tv_sec < when.tv_sec ||
           (st.st_mtim.tv_sec == when.tv_sec && st.st_mtim.tv_nsec < when.tv_nsec);
}

} // namespace

int CSafeSaveFile::RemoveStaleTempFiles(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!IsTempFileName(entry->d_name)) continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1 ||
            !WrittenBefore(st, g_processStart))
            continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        // A save still writing holds its lock; the file is removed while
        // this lock is held, so no save can take it up meanwhile.
        struct stat opened {};
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &opened) == 0 && opened.st_ino == st.st_ino &&
            opened.st_dev == st.st_dev && unlink(path.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    closedir(dir);
    return removed;
}

void CSafeSaveFile::RemoveStaleTempFilesOnce(const CString& documentPath)
{
    static std::set<std::string> swept;
    std::string native = vesk::NativePath(static_cast<LPCTSTR>(documentPath));
    if (char* resolved = realpath(native.c_str(), nullptr)) {
        native = resolved;
        std::free(resolved);
    }
    const std::string folder = FolderOf(native);
    if (swept.insert(folder).second) RemoveStaleTempFiles(folder);
}

CSafeSaveFile::~CSafeSaveFile()
{
    Abort();
}

bool CSafeSaveFile::Open(const CString& target, CString& error)
{
    Abort();
    m_targetName = target;
    std::string native = vesk::NativePath(static_cast<LPCTSTR>(target));
    // Follow a link to the file it names, so that saving through a link
    // replaces that file and keeps the link.
    if (char* resolved = realpath(native.c_str(), nullptr)) {
        native = resolved;
        std::free(resolved);
    }
    m_target = native;
    struct stat st {};
    const bool exists = stat(native.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        error = ErrorText(u"Cannot save over", target, EISDIR);
        return false;
    }
    // What earlier saves into this folder left when they were killed goes
    // before this save adds its own.
    RemoveStaleTempFiles(FolderOf(native));
    std::string pattern = FolderOf(native) + "/MFCXXXXXX";
    m_fd = mkstemp(pattern.data());
    if (m_fd < 0) {
        error = ErrorText(u"Cannot create a temporary file beside", target, errno);
        return false;
    }
    // Held until the file is renamed or removed: a save still running is
    // told from one that was killed by this lock.
    flock(m_fd, LOCK_EX | LOCK_NB);
    m_tempPath = pattern;
    // The new file keeps the old one's permissions (and owner when allowed);
    // a new file gets those a created file would get.
    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
        if (fchown(m_fd, st.st_uid, st.st_gid) != 0) { /* another owner cannot be kept; the mode still is */
        }
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    fchmod(m_fd, mode);
    return true;
}

bool CSafeSaveFile::Write(const void* data, size_t size, CString& error)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(m_fd, p, size > (1u << 30) ? (1u << 30) : size);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = ErrorText(u"Cannot write", m_targetName, errno);
            return false;
        }
        p += n;
        size -= size_t(n);
    }
    return true;
}

bool CSafeSaveFile::Close(CString& error)
{
    if (m_fd < 0) return false;
    if (fsync(m_fd) != 0) {
        error = ErrorText(u"Cannot write", m_targetName, errno);
        return false;
    }
    if (::close(m_fd) != 0) {
        m_fd = -1;
        error = ErrorText(u"Cannot write", m_targetName, errno);
        return false;
    }
    m_fd = -1;
    const std::u16string from = vesk::Utf8ToUtf16(m_tempPath);
    const std::u16string to = vesk::Utf8ToUtf16(m_target);
    if (!MoveFileWithFlags(reinterpret_cast<LPCTSTR>(from.c_str()), reinterpret_cast<LPCTSTR>(to.c_str()), 1)) {
        const int saved = errno;
        CString text = ErrorText(u"Cannot replace", m_targetName, saved);
        text += u"\nThe contents have been saved in\n";
        text += reinterpret_cast<LPCTSTR>(from.c_str());
        error = text;
        m_tempPath.clear();
        return false;
    }
    m_tempPath.clear();
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
    return true;
}

void CSafeSaveFile::Abort()
{
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_tempPath.empty()) unlink(m_tempPath.c_str());
    m_tempPath.clear();
}

BOOL MoveFileWithFlags(LPCTSTR from, LPCTSTR to, DWORD flags)
{
    if (flags & 1) {
        // The move's own result: a failed replace must not pass for success.
        return MoveFileEx(from, to, MOVEFILE_REPLACE_EXISTING);
    }
    const BOOL moved = MoveFile(from, to);
    if (moved && (flags & 8)) {
        for (int i = 0; i < 10 && GetFileAttributes(from) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(500);
    }
    return moved;
}

bool TakeFileName(const CString& path, CString& out)
{
    const int cut = LastSeparator(path);
    out = path.Mid(cut + 1);
    return !out.IsEmpty();
}

void MakeUniqueTempFileName(const CString& base, CString& out)
{
    static unsigned counter = 0;
    do {
        out.Format(u"%s%x.tmp", static_cast<LPCTSTR>(base), counter++);
    } while (GetFileAttributes(out) != INVALID_FILE_ATTRIBUTES);
}

void MakeSiblingTempFileName(const CString& path, CString& out)
{
    const int cut = LastSeparator(path);
    const CString folder = path.Left(cut + 1);
    for (int n = 0;; ++n) {
        out.Format(u"%sZv%d.tmp", static_cast<LPCTSTR>(folder), n);
        if (GetFileAttributes(out) == INVALID_FILE_ATTRIBUTES) return;
    }
}
