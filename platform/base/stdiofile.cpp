/*
 * Provides the C run-time file calls for UTF-16 paths, reporting failure through errno. The open
 * and stat functions resolve the path to a native name and then use the C library, which sets
 * errno itself. The remaining calls go through the Win32-style file functions, and their last
 * error is translated by FailFromLastError. That translation has to follow the failing call
 * directly, before another call can replace the last error.
 */
#include "platform/base/stdiofile.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// The run time's errno for a Windows error.
int ErrnoFromWin32(DWORD error)
{
    // Several Windows errors share one errno, so the mapping cannot be reversed. Errors not listed
    // become EINVAL; callers that need a different result test GetLastError before coming here.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS: return EEXIST;
    case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY: return ENOMEM;
    default: return EINVAL;
    }
}

// Returns -1 so that a caller can set errno and fail in one expression; functions returning a
// pointer ignore the value.
int FailWith(int error)
{
    errno = error;
    return -1;
}

int FailFromLastError() { return FailWith(ErrnoFromWin32(GetLastError())); }

// The C library's mode for a Windows one, and the access it asks for;
// false for a mode the run time would refuse.
bool TranslateMode(const WCHAR* mode, std::string& out, bool& reads, bool& writes)
{
    if (!mode) return false;
    const std::u16string m = mode;
    if (m.find(u"ccs=") != std::u16string::npos) return false;
    if (m.empty() || (m[0] != u'r' && m[0] != u'w' && m[0] != u'a')) return false;
    out.assign(1, char(m[0]));
    reads = m[0] == u'r';
    writes = m[0] != u'r';
    // Copies the letters the C library knows and drops the accepted Windows ones: "r+b" becomes
    // "r+be" and "wt" becomes "we". A comma or space ends the scan, so what follows it is not
    // checked.
    for (std::size_t i = 1; i < m.size(); ++i) {
        const char16_t c = m[i];
        if (c == u'+') {
            out += '+';
            reads = writes = true;
        } else if (c == u'b' || c == u'x') {
            out += char(c);
        } else if (c == u',' || c == u' ') {
            break;
        } else if (c != u't' && c != u'c' && c != u'n' && c != u'N' && c != u'S' && c != u'R' && c != u'T' &&
                   c != u'D') {
            return false;
        }
    }
    out += 'e'; // close-on-exec
    return true;
}

// Serves both structures. The type of st_size comes from the template argument, and wideSize says
// whether the 32-bit limit applies.
template <class Stat>
int FillStat(const WCHAR* path, Stat* buffer, bool wideSize)
{
    if (!buffer) return FailWith(EINVAL);
    std::string native;
    if (!vesk::ResolvePath(path, native)) return FailFromLastError();
    struct stat st;
    if (stat(native.c_str(), &st) != 0) return -1;
    // Tested before the buffer is cleared, so a refused file leaves the caller's data alone. The
    // largest size accepted for _stat is 2147483647 bytes.
    if (!wideSize && st.st_size > INT32_MAX) return FailWith(EOVERFLOW);
    *buffer = {};
    // Reading is reported as allowed whatever the native mode says; writing and executing follow
    // the owner's bits.
    unsigned short owner = _S_IREAD;
    if (st.st_mode & S_IWUSR) owner |= _S_IWRITE;
    if (S_ISDIR(st.st_mode) || (st.st_mode & S_IXUSR)) owner |= _S_IEXEC;
    // What is neither a folder nor a character device, a pipe for instance, is reported as a
    // regular file.
    unsigned short kind = S_ISDIR(st.st_mode) ? _S_IFDIR : S_ISCHR(st.st_mode) ? _S_IFCHR : _S_IFREG;
    // The shifts repeat the owner's bits for group and others. A writable folder has 0x01C0, which
    // grows to 0x01FF and with the kind gives 0x41FF; a plain read-only file gives 0x8124.
    buffer->st_mode = static_cast<unsigned short>(kind | owner | (owner >> 3) | (owner >> 6));
    buffer->st_dev = buffer->st_rdev = 2;
    buffer->st_nlink = static_cast<short>(st.st_nlink);
    // Folders and devices report size 0, whatever size the native file system gives them.
    buffer->st_size = S_ISREG(st.st_mode) ? decltype(buffer->st_size)(st.st_size) : 0;
    buffer->st_atime = st.st_atim.tv_sec;
    buffer->st_mtime = st.st_mtim.tv_sec;
    buffer->st_ctime = st.st_ctim.tv_sec;
    return 0;
}

} // namespace

FILE* _wfopen(const WCHAR* fileName, const WCHAR* mode)
{
    std::string cmode;
    bool reads = false, writes = false;
    if (!fileName || !TranslateMode(mode, cmode, reads, writes)) {
        errno = EINVAL;
        return nullptr;
    }
    std::string native;
    if (!vesk::ResolvePath(fileName, native)) {
        FailFromLastError();
        return nullptr;
    }
    struct stat st;
    // These checks must precede fopen, because opening with "w" empties the file at once. A name
    // that does not exist skips them, and fopen then creates it or sets ENOENT.
    if (stat(native.c_str(), &st) == 0) {
        // Windows refuses these even to a privileged user; the C library
        // would not.
        if (S_ISDIR(st.st_mode) || (writes && !(st.st_mode & S_IWUSR))) {
            errno = EACCES;
            return nullptr;
        }
        // A '+' mode sets both flags, so it asks for both kinds of access and must pass the
        // sharing check for both.
        const DWORD access = (reads ? GENERIC_READ : 0) | (writes ? GENERIC_WRITE : 0);
        if (!vesk::ShareAccessAllowed(st.st_dev, st.st_ino, access, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
            errno = EACCES;
            return nullptr;
        }
    }
    return std::fopen(native.c_str(), cmode.c_str());
}

errno_t _wfopen_s(FILE** file, const WCHAR* fileName, const WCHAR* mode)
{
    if (!file) return EINVAL;
    *file = _wfopen(fileName, mode);
    // errno is read just when the open failed, since a successful call leaves it without meaning.
    return *file ? 0 : errno;
}

int _wstat(const WCHAR* path, struct _stat* buffer) { return FillStat(path, buffer, false); }

int _wstat64(const WCHAR* path, struct _stat64* buffer) { return FillStat(path, buffer, true); }

int _wremove(const WCHAR* path) { return DeleteFile(path) ? 0 : FailFromLastError(); }

int _wunlink(const WCHAR* path) { return _wremove(path); }

int _wrename(const WCHAR* oldName, const WCHAR* newName)
{
    // MOVEFILE_REPLACE_EXISTING is not passed, so an existing target is an error. The shared table
    // would turn that error into EEXIST, hence the separate EACCES.
    if (MoveFileEx(oldName, newName, MOVEFILE_COPY_ALLOWED)) return 0;
    return GetLastError() == ERROR_ALREADY_EXISTS ? FailWith(EACCES) : FailFromLastError();
}

int _wmkdir(const WCHAR* path) { return CreateDirectory(path, nullptr) ? 0 : FailFromLastError(); }

int _wrmdir(const WCHAR* path)
{
    if (RemoveDirectory(path)) return 0;
    // The shared table has no entry for ERROR_DIRECTORY and would give EINVAL.
    return GetLastError() == ERROR_DIRECTORY ? FailWith(ENOTEMPTY) : FailFromLastError();
}

int _waccess(const WCHAR* path, int mode)
{
    // Only bits 2 and 4 are accepted, so asking for execute access with 1 fails with EINVAL.
    if (mode & ~6) return FailWith(EINVAL);
    const DWORD attributes = GetFileAttributes(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FailFromLastError();
    // The read-only attribute does not stop writing inside a folder on Windows, so it counts for
    // files alone.
    if ((mode & 2) && (attributes & FILE_ATTRIBUTE_READONLY) && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return FailWith(EACCES);
    return 0;
}

int _wchdir(const WCHAR* path) { return SetCurrentDirectory(path) ? 0 : FailFromLastError(); }

WCHAR* _wgetcwd(WCHAR* buffer, int maxLength)
{
    // The size query includes the terminating NUL, so a buffer of exactly this many units is
    // enough.
    const DWORD needed = GetCurrentDirectory(0, nullptr);
    if (needed == 0) {
        FailFromLastError();
        return nullptr;
    }
    if (!buffer) {
        // A small maxLength does not cut the path: with 40 units needed and 10 asked for, 40 are
        // allocated. malloc is required because the caller uses free().
        const std::size_t units = std::max<std::size_t>(needed, maxLength > 0 ? std::size_t(maxLength) : 0);
        buffer = static_cast<WCHAR*>(std::malloc(units * sizeof(WCHAR)));
        if (!buffer) {
            errno = ENOMEM;
            return nullptr;
        }
        GetCurrentDirectory(DWORD(units), buffer);
        return buffer;
    }
    if (maxLength <= 0 || DWORD(maxLength) < needed) {
        errno = ERANGE;
        return nullptr;
    }
    if (GetCurrentDirectory(DWORD(maxLength), buffer) == 0) {
        FailFromLastError();
        return nullptr;
    }
    return buffer;
}
