#include "editor/document/CSafeSaveFile.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/synch.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

// The index of the last '\\' or '/', -1 without one.
int LastSeparator(const CString& path)
{
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (path[i] == u'\\' || path[i] == u'/') return i;
    return -1;
}

} // namespace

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
    std::string pattern = FolderOf(native) + "/MFCXXXXXX";
    m_fd = mkstemp(pattern.data());
    if (m_fd < 0) {
        error = ErrorText(u"Cannot create a temporary file beside", target, errno);
        return false;
    }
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
