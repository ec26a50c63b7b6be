/*
 * Implements the Windows file calls on POSIX descriptors. CreateFile maps the request to open
 * flags, checks it against the process-wide share table, and registers a FileObject that owns the
 * descriptor; the other calls look that object up from the handle. Share entries are keyed by
 * device and inode, so different names for one file meet in the same list, and they last until the
 * FileObject is destroyed. Sharing rules bind only opens made through this table, within the
 * process, while byte-range locks also reach the kernel.
 */
#include "platform/base/file.h"

#include "platform/base/filetime.h"
#include "platform/base/handle.h"
#include "platform/base/path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vesk {
namespace {

// Access reduced to the three rights sharing is decided on; the bits equal
// the FILE_SHARE_* bit that lets another handle hold that right.
constexpr DWORD kRead = FILE_SHARE_READ;
constexpr DWORD kWrite = FILE_SHARE_WRITE;
constexpr DWORD kDelete = FILE_SHARE_DELETE;

// A request naming none of these bits reduces to 0; GENERIC_ALL gives all three. FILE_APPEND_DATA
// counts as writing, so CreateFile looks at the original access again to choose append mode.
DWORD ShareRelevantAccess(DWORD access)
{
    DWORD r = 0;
    if (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) r |= kRead;
    if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) r |= kWrite;
    if (access & (DELETE | GENERIC_ALL)) r |= kDelete;
    return r;
}

struct ShareEntry {
    DWORD access; // kRead | kWrite | kDelete
    DWORD share;
    const void* owner;
};

using FileKey = std::pair<std::uint64_t, std::uint64_t>;

// Callers hold lock across Allowed and any insertion that depends on its answer. A file without
// entries has no key in the map, since the last owner to leave removes it.
struct ShareTable {
    std::mutex lock;
    std::map<FileKey, std::vector<ShareEntry>> files;

    bool Allowed(const FileKey& key, DWORD access, DWORD share)
    {
        auto it = files.find(key);
        if (it == files.end()) return true;
        // Both directions must agree with each existing handle. If one holds read (1) and shares
        // read (1), a new request for write (2) fails the first test, since 2 & ~1 is 2; a new
        // reader sharing nothing fails the second, since 1 & ~0 is 1.
        for (const auto& e : it->second) {
            if (access & ~e.share) return false; // we want what they do not share
            if (e.access & ~share) return false; // they hold what we do not share
        }
        return true;
    }
};

ShareTable& Shares()
{
    // Never destroyed: handles may be closed from static destructors.
    static ShareTable* table = new ShareTable;
    return *table;
}

struct LockRange {
    std::uint64_t offset;
    std::uint64_t length;
};

// The state behind a file handle: it owns the descriptor from construction and closes it in the
// destructor. The share entry and the deletion are armed separately, after construction, so an
// object dropped by a refused open undoes only what it had really taken.
class FileObject : public KernelObject {
public:
    FileObject(int fd, const struct stat& st, DWORD access, std::string path)
        : fd_(fd), device_(st.st_dev), inode_(st.st_ino), isDirectory_(S_ISDIR(st.st_mode)),
          access_(access), path_(std::move(path))
    {
    }

    ~FileObject() override
    {
        // CreateFile drops a refused object while it holds the table lock, so taking that lock
        // here without testing the flag would deadlock.
        if (shared_) {
            auto& t = Shares();
            std::lock_guard<std::mutex> g(t.lock);
            auto it = t.files.find({device_, inode_});
            if (it != t.files.end()) {
                auto& v = it->second;
                for (auto e = v.begin(); e != v.end(); ++e)
                    if (e->owner == this) {
                        v.erase(e);
                        break;
                    }
                if (v.empty()) t.files.erase(it);
            }
        }
        if (deleteOnClose_) {
            // Only when the name still names this file: it may have been
            // renamed or replaced meanwhile.
            struct stat st;
            if (lstat(path_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) {
                if (isDirectory_)
                    rmdir(path_.c_str());
                else
                    unlink(path_.c_str());
            }
        }
        // Closing the last descriptor of the open file also releases its kernel byte-range locks,
        // so they are not unlocked one by one.
        if (fd_ >= 0) close(fd_);
    }

    void MarkShared() { shared_ = true; }
    // Armed only once the open has succeeded, so a refused open never
    // deletes the file it was refused.
    void SetDeleteOnClose() { deleteOnClose_ = true; }

    // Loops until the request is filled or the data ends, so a short count with TRUE means end of
    // data. An error after some data returns FALSE but still reports the bytes already
    // transferred.
    BOOL Read(void* buffer, DWORD bytes, DWORD* done) override
    {
        if (done) *done = 0;
        if (isDirectory_) {
            SetLastError(ERROR_INVALID_FUNCTION);
            return FALSE;
        }
        if (!(access_ & kRead)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        DWORD total = 0;
        while (total < bytes) {
            const ssize_t n = read(fd_, static_cast<char*>(buffer) + total, bytes - total);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (done) *done = total;
                return FailFromErrno(errno);
            }
            if (n == 0) break;
            total += DWORD(n);
        }
        if (done) *done = total;
        return TRUE;
    }

    BOOL Write(const void* buffer, DWORD bytes, DWORD* done) override
    {
        if (done) *done = 0;
        if (isDirectory_ || !(access_ & kWrite)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        DWORD total = 0;
        while (total < bytes) {
            const ssize_t n = write(fd_, static_cast<const char*>(buffer) + total, bytes - total);
            if (n < 0) {
                if (errno == EINTR) continue;
                if (done) *done = total;
                return FailFromErrno(errno);
            }
            total += DWORD(n);
        }
        if (done) *done = total;
        return TRUE;
    }

    BOOL Flush() override
    {
        if (!(access_ & kWrite)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (fsync(fd_) != 0) return FailFromErrno(errno);
        return TRUE;
    }

    // Moves the pointer; false with the error set (the pointer unchanged)
    // for a bad method or a negative result.
    bool Seek(std::int64_t distance, DWORD method, std::int64_t* result)
    {
        int whence;
        switch (method) {
        case FILE_BEGIN: whence = SEEK_SET; break;
        case FILE_CURRENT: whence = SEEK_CUR; break;
        case FILE_END: whence = SEEK_END; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return false;
        }
        std::lock_guard<std::mutex> g(lock_);
        const off_t pos = lseek(fd_, off_t(distance), whence);
        if (pos < 0) {
            SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrnoToWin32(errno));
            return false;
        }
        if (result) *result = pos;
        return true;
    }

    // Lock bookkeeping: ranges this handle holds, exclusive even against
    // itself as on Windows. OFD locks make them visible to other processes
    // and to other opens of the same file in this process.
    bool Lock(std::uint64_t offset, std::uint64_t length)
    {
        std::lock_guard<std::mutex> g(lock_);
        // The kernel does not refuse a second OFD lock made through the same open file, so a clash
        // with this handle's own ranges has to be found in this list first.
        for (const auto& r : locks_)
            if (Overlaps(r, offset, length)) {
                SetLastError(ERROR_LOCK_VIOLATION);
                return false;
            }
        if (!OfdLock(F_WRLCK, offset, length)) {
            SetLastError(errno == EAGAIN || errno == EACCES ? ERROR_LOCK_VIOLATION : ErrnoToWin32(errno));
            return false;
        }
        locks_.push_back({offset, length});
        return true;
    }

    // Only a range with the same offset and length as an earlier Lock is released: after locking
    // 100 bytes at 0, unlocking 50 bytes at 0 gives ERROR_NOT_LOCKED.
    bool Unlock(std::uint64_t offset, std::uint64_t length)
    {
        std::lock_guard<std::mutex> g(lock_);
        for (auto it = locks_.begin(); it != locks_.end(); ++it)
            if (it->offset == offset && it->length == length) {
                OfdLock(F_UNLCK, offset, length);
                locks_.erase(it);
                return true;
            }
        SetLastError(ERROR_NOT_LOCKED);
        return false;
    }

    int fd() const { return fd_; }
    DWORD access() const { return access_; }
    bool isDirectory() const { return isDirectory_; }
    const std::string& path() const { return path_; }

private:
    static bool Overlaps(const LockRange& r, std::uint64_t offset, std::uint64_t length)
    {
        // Ends are inclusive: offset 10 with length 5 covers 10 to 14, so a request at 14 overlaps
        // and one at 15 does not. Empty ranges overlap nothing.
        if (r.length == 0 || length == 0) return false;
        const std::uint64_t rEnd = r.offset + r.length - 1;
        const std::uint64_t end = offset + length - 1;
        return offset <= rEnd && r.offset <= end;
    }

    // Ranges the kernel cannot express (beyond the signed offset range, or
    // empty, which would mean "to the end") stay in-process only.
    bool OfdLock(short type, std::uint64_t offset, std::uint64_t length)
    {
        constexpr std::uint64_t kMax = std::uint64_t(INT64_MAX);
        if (length == 0 || offset > kMax || length > kMax - offset) return true;
        // Zero-initialised because the OFD commands require l_pid to be 0.
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = off_t(offset);
        fl.l_len = off_t(length);
        return fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }

    int fd_;
    std::uint64_t device_;
    std::uint64_t inode_;
    bool isDirectory_;
    // Includes kDelete when delete-on-close was asked for, even if the access mask did not name
    // it.
    DWORD access_; // kRead | kWrite | kDelete
    std::string path_;
    bool deleteOnClose_ = false;
    bool shared_ = false;
    std::mutex lock_;
    std::vector<LockRange> locks_;
};

std::shared_ptr<FileObject> LookupFile(HANDLE h) { return LookupHandleAs<FileObject>(h); }

bool IsReadOnlyMode(mode_t mode) { return !(mode & S_IWUSR); }

} // namespace

// A writable regular file named .profile gives ARCHIVE and HIDDEN; with mode 0444 it also gets
// READONLY, which looks at the owner's write bit alone. NORMAL is returned only when no other bit
// is set, as for a writable device with a plain name.
DWORD FileAttributesFromStat(const struct stat& st, std::string_view leaf)
{
    DWORD a = 0;
    if (S_ISDIR(st.st_mode))
        a |= FILE_ATTRIBUTE_DIRECTORY;
    else if (S_ISREG(st.st_mode))
        a |= FILE_ATTRIBUTE_ARCHIVE;
    if (IsReadOnlyMode(st.st_mode)) a |= FILE_ATTRIBUTE_READONLY;
    if (!leaf.empty() && leaf[0] == '.' && leaf != "." && leaf != "..") a |= FILE_ATTRIBUTE_HIDDEN;
    return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// The creation time is reported as the last write time, since struct stat carries no birth time on
// Linux. Null destinations are skipped.
void FileTimesFromStat(const struct stat& st, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite)
{
    const FILETIME write = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    if (creation) *creation = write;
    if (lastAccess) *lastAccess = FileTimeFromUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    if (lastWrite) *lastWrite = write;
}

// Folds both halves into 32 bits: device 0x100000802 becomes 0x802 ^ 1 = 0x803.
DWORD VolumeSerialFromDevice(std::uint64_t device) { return DWORD(device ^ (device >> 32)); }

// Only a test: it adds no entry, so it reserves nothing for the caller.
bool ShareAccessAllowed(std::uint64_t device, std::uint64_t inode, DWORD access, DWORD shareMode)
{
    auto& t = Shares();
    std::lock_guard<std::mutex> g(t.lock);
    if (t.Allowed({device, inode}, ShareRelevantAccess(access), shareMode)) return true;
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
}

// The descriptor stays owned by the file object, so the caller must not close it or use it after
// the handle is closed.
int FileDescriptorOf(HANDLE file)
{
    auto f = LookupFile(file);
    return f ? f->fd() : -1;
}

} // namespace vesk

using vesk::FileObject;

namespace {

// Opens the path as the disposition asks. Sets `existed` and returns the
// descriptor, or -1 with the last error set.
int OpenForDisposition(const std::string& path, int flags, mode_t mode, DWORD disposition, bool& existed)
{
    if (disposition == CREATE_NEW) {
        existed = false;
        const int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (fd < 0) {
            if (errno == EEXIST)
                SetLastError(ERROR_FILE_EXISTS);
            else if (errno == ENOENT)
                SetLastError(ERROR_PATH_NOT_FOUND);
            else
                FailFromErrno(errno);
        }
        return fd;
    }
    const bool creates = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // Open first without creating, so that an existing file is neither
    // truncated nor reported as new before sharing has been checked.
    for (int attempt = 0; attempt < 16; ++attempt) {
        int fd = open(path.c_str(), flags);
        if (fd >= 0) {
            existed = true;
            return fd;
        }
        if (errno != ENOENT || !creates) {
            if (errno == ENOENT)
                SetLastError(vesk::MissingPathError(path));
            else
                FailFromErrno(errno);
            return -1;
        }
        // O_EXCL makes success prove that this call created the file, so existed can be false.
        // EEXIST means that the name appeared after the first open, and the loop tries that open
        // again.
        fd = open(path.c_str(), flags | O_CREAT | O_EXCL, mode);
        if (fd >= 0) {
            existed = false;
            return fd;
        }
        if (errno != EEXIST) {
            SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
            return -1;
        }
        // Created by someone else in between: open it as existing.
    }
    // Reached after 16 rounds in which the name was missing for the plain open but present for the
    // exclusive one, as happens with a symbolic link whose target does not exist.
    SetLastError(ERROR_SHARING_VIOLATION);
    return -1;
}

} // namespace

// Works in a fixed order: validate, resolve the path, open without truncating, check type and
// read-only state, claim the share entry, then truncate, arm deletion and register. The last error
// is set on success too: ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS met an existing
// file.
HANDLE CreateFile(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES, DWORD disposition,
                  DWORD flagsAndAttributes, HANDLE)
{
    using namespace vesk;
    const DWORD rights = ShareRelevantAccess(access);
    const bool deleteOnClose = flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE;
    // Delete-on-close counts as holding the delete right, so it needs the other registered handles
    // on the file to share deletion.
    const DWORD held = rights | (deleteOnClose ? FILE_SHARE_DELETE : 0);
    if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
        (shareMode & ~(FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)) ||
        (disposition == TRUNCATE_EXISTING && !(rights & FILE_SHARE_WRITE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string path;
    if (!ResolvePath(fileName, path)) return INVALID_HANDLE_VALUE;

    const bool reads = rights & FILE_SHARE_READ;
    const bool writes = rights & FILE_SHARE_WRITE;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (reads && writes)
        flags |= O_RDWR;
    else if (writes)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // Append right without the right to write data: O_APPEND makes the kernel put each write at
    // the end, whatever the file position is.
    if (writes && !(access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA))) flags |= O_APPEND;
    if (flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) flags |= O_SYNC;
    // The mode matters only for a file created here and is narrowed by the umask. Even with 0444
    // the new descriptor stays writable, because the mode applies to later opens.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;

    bool existed = false;
    int fd = OpenForDisposition(path, flags, mode, disposition, existed);
    // Both fallbacks test the errno left by OpenForDisposition, so no call that may change errno
    // can be put in between.
    if (fd < 0 && errno == EISDIR && (flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) &&
        (disposition == OPEN_EXISTING || disposition == OPEN_ALWAYS)) {
        // A folder opened for writing: a folder handle carries no data, so
        // open it for reading.
        fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        existed = true;
        if (fd < 0) FailFromErrno(errno);
    } else if (fd < 0 && errno == EACCES && !(flags & (O_WRONLY | O_RDWR)) && !reads) {
        // Attribute-only access to a file we may not read.
        fd = open(path.c_str(), O_PATH | O_CLOEXEC);
        existed = true;
        if (fd < 0) FailFromErrno(errno);
    }
    if (fd < 0) return INVALID_HANDLE_VALUE;

    // For failures before the FileObject takes the descriptor over; afterwards dropping the object
    // closes it, and calling this would close it twice. The argument is worked out from errno
    // before close can change it.
    auto fail = [&](DWORD error) {
        close(fd);
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    };
    struct stat st;
    if (fstat(fd, &st) != 0) return fail(ErrnoToWin32(errno));
    // A folder needs FILE_FLAG_BACKUP_SEMANTICS and cannot be replaced or truncated. An O_PATH
    // descriptor is left out of the flag change below, as fcntl refuses F_SETFL on it.
    if (S_ISDIR(st.st_mode)) {
        if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_ALWAYS ||
            disposition == TRUNCATE_EXISTING)
            return fail(ERROR_ACCESS_DENIED);
    } else if (!(fcntl(fd, F_GETFL) & O_PATH)) {
        // Opened without blocking only so that a pipe without a writer
        // cannot hang the open; transfers block as on Windows.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    // Windows refuses to change or delete a read-only file, whoever asks.
    if (existed && IsReadOnlyMode(st.st_mode) && !S_ISDIR(st.st_mode) &&
        ((held & (FILE_SHARE_WRITE | FILE_SHARE_DELETE)) || disposition == CREATE_ALWAYS))
        return fail(ERROR_ACCESS_DENIED);

    auto object = std::make_shared<FileObject>(fd, st, held, path);
    {
        auto& t = Shares();
        // One lock spans test and insertion; otherwise two conflicting opens could both pass the
        // test.
        std::lock_guard<std::mutex> g(t.lock);
        const FileKey key{st.st_dev, st.st_ino};
        if (!t.Allowed(key, held, shareMode)) {
            object.reset(); // closes the descriptor; an existing file is left untouched
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
        // A handle with no read, write or delete right leaves no entry, so it does not restrict
        // later opens.
        if (held) {
            t.files[key].push_back({held, shareMode, object.get()});
            object->MarkShared();
        }
    }
    // Truncation waits until sharing is settled, so a refused open cannot empty a file that
    // another handle is using. A file just created is empty already.
    if (existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
        if (ftruncate(fd, 0) != 0) {
            const DWORD error = ErrnoToWin32(errno);
            object.reset();
            SetLastError(error);
            return INVALID_HANDLE_VALUE;
        }
        // An existing file keeps its other permission bits: 0644 becomes 0444, and 07777 strips
        // the file type from st_mode.
        if (disposition == CREATE_ALWAYS && (flagsAndAttributes & FILE_ATTRIBUTE_READONLY))
            fchmod(fd, st.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) & 07777);
    }
    if (deleteOnClose) object->SetDeleteOnClose();
    HANDLE h = RegisterHandle(std::move(object));
    SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                        : ERROR_SUCCESS);
    return h;
}

// Works for any kernel object through its virtual Read; the offset step applies to files alone.
// bytesRead is cleared first so that each early return leaves 0.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    if (bytesRead) *bytesRead = 0;
    auto obj = vesk::LookupHandle(file);
    if (!obj) return FALSE;
    if (!buffer && bytesToRead) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (overlapped) {
        if (auto f = std::dynamic_pointer_cast<FileObject>(obj)) {
            // The halves join into one 64-bit offset: OffsetHigh 1 with Offset 0x10 gives
            // 0x100000010. The seek moves the handle's own file position, so a following read
            // without an OVERLAPPED carries on after this transfer.
            const std::int64_t at = (std::int64_t(overlapped->u.s.OffsetHigh) << 32) | overlapped->u.s.Offset;
            if (!f->Seek(at, FILE_BEGIN, nullptr)) return FALSE;
        }
    }
    DWORD done = 0;
    const BOOL ok = obj->Read(buffer, bytesToRead, &done);
    if (bytesRead) *bytesRead = done;
    if (overlapped) overlapped->InternalHigh = done;
    return ok;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped)
{
    if (bytesWritten) *bytesWritten = 0;
    auto obj = vesk::LookupHandle(file);
    if (!obj) return FALSE;
    if (!buffer && bytesToWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (overlapped) {
        if (auto f = std::dynamic_pointer_cast<FileObject>(obj)) {
            const std::int64_t at = (std::int64_t(overlapped->u.s.OffsetHigh) << 32) | overlapped->u.s.Offset;
            if (!f->Seek(at, FILE_BEGIN, nullptr)) return FALSE;
        }
    }
    DWORD done = 0;
    const BOOL ok = obj->Write(buffer, bytesToWrite, &done);
    if (bytesWritten) *bytesWritten = done;
    if (overlapped) overlapped->InternalHigh = done;
    return ok;
}

BOOL FlushFileBuffers(HANDLE file)
{
    auto obj = vesk::LookupHandle(file);
    return obj ? obj->Flush() : FALSE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method)
{
    auto f = vesk::LookupFile(file);
    if (!f) return INVALID_SET_FILE_POINTER;
    // With a high part the low half is taken as unsigned: -1 and -10 form 0xFFFFFFFF and
    // 0xFFFFFFF6, which is -10 in 64 bits. Without one, distance is sign-extended.
    const std::int64_t move =
        distanceHigh ? std::int64_t((std::uint64_t(DWORD(*distanceHigh)) << 32) | DWORD(distance)) : distance;
    if (!distanceHigh) {
        // Without a high part the result must fit 32 bits; check before moving.
        std::int64_t base = 0;
        if (method == FILE_CURRENT && !f->Seek(0, FILE_CURRENT, &base)) return INVALID_SET_FILE_POINTER;
        if (method == FILE_END) {
            struct stat st;
            if (fstat(f->fd(), &st) != 0) {
                FailFromErrno(errno);
                return INVALID_SET_FILE_POINTER;
            }
            base = st.st_size;
        }
        // For example, at position 0xFFFFFFF0 a relative move of 0x20 is refused with the pointer
        // unmoved. An unknown method skips this test and is rejected by Seek.
        if (method <= FILE_END && base + move > std::int64_t(0xFFFFFFFF)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_SET_FILE_POINTER;
        }
    }
    std::int64_t pos = 0;
    if (!f->Seek(move, method, &pos)) return INVALID_SET_FILE_POINTER;
    if (distanceHigh) *distanceHigh = LONG(pos >> 32);
    // A position whose low part is 0xFFFFFFFF is told apart by the error.
    SetLastError(ERROR_SUCCESS);
    return DWORD(pos);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method)
{
    auto f = vesk::LookupFile(file);
    if (!f) return FALSE;
    std::int64_t pos = 0;
    if (!f->Seek(distance.QuadPart, method, &pos)) return FALSE;
    if (newPosition) newPosition->QuadPart = pos;
    return TRUE;
}

// A size of 0x100000005 gives 5 with sizeHigh 1. The cleared last error tells a real low half of
// 0xFFFFFFFF from INVALID_FILE_SIZE.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
    if (sizeHigh) *sizeHigh = DWORD(std::uint64_t(size.QuadPart) >> 32);
    SetLastError(ERROR_SUCCESS);
    return DWORD(size.QuadPart);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size)
{
    auto f = vesk::LookupFile(file);
    if (!f) return FALSE;
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    if (fstat(f->fd(), &st) != 0) return FailFromErrno(errno);
    size->QuadPart = S_ISREG(st.st_mode) ? st.st_size : 0;
    return TRUE;
}

// Makes the current file position the new end: data beyond it is cut off, and a position past the
// end extends the file with zeros. ftruncate leaves the position alone.
BOOL SetEndOfFile(HANDLE file)
{
    auto f = vesk::LookupFile(file);
    if (!f) return FALSE;
    if (f->isDirectory() || !(f->access() & FILE_SHARE_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::int64_t pos = 0;
    if (!f->Seek(0, FILE_CURRENT, &pos)) return FALSE;
    if (ftruncate(f->fd(), off_t(pos)) != 0) return FailFromErrno(errno);
    return TRUE;
}

DWORD GetFileType(HANDLE file)
{
    auto obj = vesk::LookupHandle(file);
    if (!obj) return FILE_TYPE_UNKNOWN;
    // Cleared so that FILE_TYPE_UNKNOWN for an object that is not a file can be told from a failed
    // lookup.
    SetLastError(ERROR_SUCCESS);
    auto f = std::dynamic_pointer_cast<FileObject>(obj);
    if (!f) return FILE_TYPE_UNKNOWN;
    struct stat st;
    if (fstat(f->fd(), &st) != 0) return FILE_TYPE_UNKNOWN;
    if (S_ISCHR(st.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_DISK;
}

BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh)
{
    auto f = vesk::LookupFile(file);
    if (!f) return FALSE;
    return f->Lock((std::uint64_t(offsetHigh) << 32) | offsetLow, (std::uint64_t(lengthHigh) << 32) | lengthLow);
}

BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh)
{
    auto f = vesk::LookupFile(file);
    if (!f) return FALSE;
    return f->Unlock((std::uint64_t(offsetHigh) << 32) | offsetLow, (std::uint64_t(lengthHigh) << 32) | lengthLow);
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info)
{
    auto f = vesk::LookupFile(file);
    if (!f) return FALSE;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    struct stat st;
    if (fstat(f->fd(), &st) != 0) return FailFromErrno(errno);
    *info = {};
    // The hidden attribute follows the name used at open, even if the file has since been renamed;
    // the other attributes come from the fresh fstat.
    info->dwFileAttributes = vesk::FileAttributesFromStat(st, vesk::NativeLeaf(f->path()));
    vesk::FileTimesFromStat(st, &info->ftCreationTime, &info->ftLastAccessTime, &info->ftLastWriteTime);
    info->dwVolumeSerialNumber = vesk::VolumeSerialFromDevice(st.st_dev);
    const std::uint64_t size = S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
    info->nFileSizeHigh = DWORD(size >> 32);
    info->nFileSizeLow = DWORD(size);
    info->nNumberOfLinks = DWORD(st.st_nlink);
    info->nFileIndexHigh = DWORD(std::uint64_t(st.st_ino) >> 32);
    info->nFileIndexLow = DWORD(st.st_ino);
    return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    auto f = vesk::LookupFile(file);
    if (!f) return FALSE;
    struct stat st;
    if (fstat(f->fd(), &st) != 0) return FailFromErrno(errno);
    vesk::FileTimesFromStat(st, creation, lastAccess, lastWrite);
    return TRUE;
}

DWORD GetFinalPathNameByHandle(HANDLE file, LPWSTR path, DWORD size, DWORD)
{
    auto f = vesk::LookupFile(file);
    if (!f) return 0;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", f->fd());
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(link, target.data(), target.size());
    // readlink cuts off silently and adds no NUL, so a completely full buffer is treated as too
    // small.
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) {
        FailFromErrno(n < 0 ? errno : ENAMETOOLONG);
        return 0;
    }
    target.resize(static_cast<std::size_t>(n));
    // The kernel marks a file removed since it was opened.
    if (target.ends_with(" (deleted)")) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const std::u16string text = vesk::ProgramPath(target);
    // Ten characters need a size of at least 11; a smaller one returns 11 and writes nothing,
    // while success returns 10.
    if (!path || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), path);
    path[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

// The unnamed creation time is ignored, as futimens sets only access and modification times. A
// folder handle needs no write right here.
BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    auto f = vesk::LookupFile(file);
    if (!f) return FALSE;
    if (!(f->access() & FILE_SHARE_WRITE) && !f->isDirectory()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    auto toTimespec = [](const FILETIME* ft) {
        struct timespec ts {0, UTIME_OMIT};
        // Zero leaves the time alone; all ones only stops updates on Windows,
        // which has no counterpart here and also leaves it alone.
        if (!ft || (ft->dwLowDateTime == 0 && ft->dwHighDateTime == 0) ||
            (ft->dwLowDateTime == 0xFFFFFFFF && ft->dwHighDateTime == 0xFFFFFFFF))
            return ts;
        std::int64_t s;
        long ns;
        vesk::UnixFromFileTime(*ft, s, ns);
        ts.tv_sec = time_t(s);
        ts.tv_nsec = ns;
        return ts;
    };
    const struct timespec times[2] = {toTimespec(lastAccess), toTimespec(lastWrite)};
    if (futimens(f->fd(), times) != 0) return FailFromErrno(errno);
    return TRUE;
}
