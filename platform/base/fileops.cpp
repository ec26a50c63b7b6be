/*
 * Carries out the Windows calls that work on paths (delete, move, copy, attributes, path names,
 * temporary files, searches and volume queries) with POSIX calls. A typical call turns the
 * program's path into a native one with ResolvePath, looks at the entry with stat or lstat,
 * applies the Windows rules that POSIX lacks, such as read-only files and share modes, and then
 * acts. Failures are turned from errno into a last error, so errno has to be read before another
 * system call can change it. Strings go back to the caller mostly through CopyOut, whose return
 * value also tells SetFilePart whether the buffer was filled. Copies, and moves between file
 * systems, share CopyThroughTemporary.
 */
#include "platform/base/fileops.h"

#include "platform/base/file.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

using vesk::ProgramPath;
using vesk::ResolvePath;

// Judges by the mode bits instead of asking the system for access, so the answer is the same for a
// privileged user. A link does not count, since its own mode says nothing about the file it leads
// to.
bool ReadOnly(const struct stat& st) { return !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR); }

// The buffer contract of the string-returning calls.
DWORD CopyOut(const std::u16string& s, LPWSTR buffer, DWORD length)
{
    // `length` counts the NUL. "abc" with length 4 is copied and gives 3; with length 3, or with
    // no buffer and length 0, nothing is written and the answer is 4, the size needed. A null
    // buffer with a nonzero length is an error and gives 0.
    if (s.size() >= length || !buffer) {
        if (!buffer && length) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        return DWORD(s.size() + 1);
    }
    std::copy(s.begin(), s.end(), buffer);
    buffer[s.size()] = 0;
    return DWORD(s.size());
}

// Points filePart at the leaf in a buffer that CopyOut has filled. "/usr/lib" (8 characters) gives
// buffer + 5; "/usr/" ends in a separator and gives null.
void SetFilePart(LPWSTR buffer, DWORD written, DWORD length, LPWSTR* filePart)
{
    // A count that reaches the length is a size needed, not a length written: the buffer then
    // holds no result to point into.
    if (!filePart || written >= length) return;
    *filePart = nullptr;
    for (DWORD i = written; i > 0; --i)
        if (buffer[i - 1] == u'/' || buffer[i - 1] == u'\\') {
            if (i < written) *filePart = buffer + i;
            return;
        }
    if (written) *filePart = buffer;
}

// lstat with the Windows error for a missing path.
bool LStat(const std::string& path, struct stat& st)
{
    if (lstat(path.c_str(), &st) == 0) return true;
    // ENOENT is the same for a missing entry and a missing folder, which Windows reports apart, so
    // the path itself decides the code.
    if (errno == ENOENT)
        SetLastError(vesk::MissingPathError(path));
    else
        FailFromErrno(errno);
    return false;
}

bool Stat(const std::string& path, struct stat& st)
{
    if (stat(path.c_str(), &st) == 0) return true;
    return LStat(path, st); // a dangling link is still an entry
}

// Asks with every share flag set, so a refusal comes from a handle that does not share delete
// access. The check goes by device and inode and thus holds for other names of the same file.
bool AllowsDelete(const struct stat& st)
{
    return vesk::ShareAccessAllowed(st.st_dev, st.st_ino, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

// Makes a finished rename durable, since the new name is stored in the folder and not in the file.
// Failures are ignored: by then the operation itself has succeeded.
void SyncFolderOf(const std::string& path)
{
    std::string dir = vesk::NativeParent(path);
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Renames without replacing an entry that appeared meanwhile.
bool RenameNoReplace(const std::string& from, const std::string& to)
{
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    // On failure the reason is left in errno, not in the last error; both callers read it there.
    // EINVAL and ENOSYS mean that the flag or the call is not supported, and other errors are
    // final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: check, then rename.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0) {
        // The same code renameat2 gives, so callers need a single test for a taken name.
        errno = EEXIST;
        return false;
    }
    return rename(from.c_str(), to.c_str()) == 0;
}

// Copies a regular file to `target` through a temporary name in the target's
// folder, so the target is either the whole new file or left as it was.
bool CopyThroughTemporary(const std::string& source, const struct stat& sst, const std::string& target,
                          bool replace, bool writeThrough)
{
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return FailFromErrno(errno);
    const std::string dir = vesk::NativeParent(target);
    // The temporary file shares the target's folder so that the final rename stays within one file
    // system. Target "/a/b.txt" gives "/a/.vesk-copy-XXXXXX", and "/x" gives "/.vesk-copy-XXXXXX"
    // without a doubled slash. mkostemp replaces the X's in place, so `temp` then holds the real
    // name.
    std::string temp = (dir.empty() ? std::string() : (dir == "/" ? dir : dir + "/")) + ".vesk-copy-XXXXXX";
    const int out = mkostemp(temp.data(), O_CLOEXEC);
    if (out < 0) {
        // Saved because close may overwrite errno. ENOENT here means that the target's folder is
        // missing.
        const int e = errno;
        close(in);
        SetLastError(e == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(e));
        return false;
    }
    int error = 0;
    std::vector<char> buf(1 << 16);
    for (;;) {
        const ssize_t n = read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        if (n == 0) break;
        // write may take fewer bytes than offered, so the rest is offered again. The break on an
        // error leaves this inner loop only; the test after it ends the copy.
        for (ssize_t off = 0; off < n;) {
            const ssize_t w = write(out, buf.data() + off, std::size_t(n - off));
            if (w < 0) {
                if (errno == EINTR) continue;
                error = errno;
                break;
            }
            off += w;
        }
        if (error) break;
    }
    close(in);
    if (!error) {
        const struct timespec times[2] = {sst.st_atim, sst.st_mtim};
        // Mode and times are set after the data, as each write would move the modification time
        // on. The temporary file starts out open to its owner alone and gets the source's
        // permissions here; a read-only mode does no harm, since `out` is already open.
        if (fchmod(out, sst.st_mode & 07777) != 0 || futimens(out, times) != 0) error = errno;
    }
    // The data has to reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    if (!error && writeThrough && fsync(out) != 0) error = errno;
    // Some file systems report a failed write only at close, so its result counts, but it does not
    // hide an earlier error.
    if (close(out) != 0 && !error) error = errno;
    if (!error) {
        // Without `replace`, an entry that appeared during the copy is kept and the call fails
        // with ERROR_FILE_EXISTS.
        const bool renamed = replace ? rename(temp.c_str(), target.c_str()) == 0 : RenameNoReplace(temp, target);
        if (!renamed) error = errno;
    }
    if (error) {
        unlink(temp.c_str());
        SetLastError(error == EEXIST ? ERROR_FILE_EXISTS : ErrnoToWin32(error));
        return false;
    }
    if (writeThrough) SyncFolderOf(target);
    return true;
}

// Doubles the buffer while getcwd reports ERANGE. An empty result means failure, with the reason
// in errno.
std::string CurrentFolder()
{
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size())) return buf.data();
        if (errno != ERANGE) return {};
        buf.resize(buf.size() * 2);
    }
}

std::u16string AbsoluteProgramPath(const std::string& native)
{
    if (!native.empty() && native[0] == '/') return ProgramPath(native);
    std::string cwd = CurrentFolder();
    // Adds the separator except at the root: "/srv" and "a.txt" give "/srv/a.txt", "/" and "a.txt"
    // give "/a.txt".
    if (cwd != "/") cwd += '/';
    return ProgramPath(native == "." ? cwd : cwd + native);
}

std::string ExecutablePath()
{
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return {};
        // readlink cuts a long path without an error and adds no NUL. A result that fills the
        // buffer may be cut, so it is read again into a larger one.
        if (std::size_t(n) < buf.size()) return std::string(buf.data(), std::size_t(n));
        buf.resize(buf.size() * 2);
    }
}

// The file-system type and source of the mount that holds a device.
bool MountOf(dev_t device, std::string& fsType, std::string& source)
{
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    char want[32];
    // The third field of a mountinfo line is the device as major:minor, so the numbers are
    // compared as text.
    std::snprintf(want, sizeof want, "%u:%u", major(device), minor(device));
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, devno;
        fields >> id >> parent >> devno;
        if (devno != want) continue;
        // The number of optional fields varies from line to line, so the type and source are found
        // by the separator. For device 8:1, "25 1 8:1 / / rw - ext4 /dev/sda1 rw" gives "ext4" and
        // "/dev/sda1".
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream tail(line.substr(dash + 3));
        tail >> fsType >> source;
        return true;
    }
    return false;
}

// Compares the whole type name: "fuse.sshfs" is remote, plain "fuse" is not.
bool IsRemoteType(const std::string& t)
{
    static const char* const kRemote[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
                                          "coda", "9p", "glusterfs", "lustre", "davfs", "fuse.sshfs",
                                          "fuse.rclone", "fuse.davfs2", "fuse.s3fs", "fuse.glusterfs"};
    for (const char* r : kRemote)
        if (t == r) return true;
    return false;
}

// The statfs magic numbers of network file systems.
bool IsRemoteMagic(long magic)
{
    static const unsigned long kRemote[] = {0x6969 /* nfs */,         0x517B /* smb */,
                                            0xFF534D42 /* cifs */,   0xFE534D42 /* smb2 */,
                                            0x5346414F /* afs */,    0x00C36400 /* ceph */,
                                            0x01021997 /* 9p */,     0x73757245 /* coda */,
                                            0x564C /* ncp */};
    // Compared as unsigned, because where long has 32 bits a value such as 0xFF534D42 arrives as a
    // negative number.
    for (unsigned long r : kRemote)
        if (static_cast<unsigned long>(magic) == r) return true;
    return false;
}

bool IsRemovableDevice(dev_t device)
{
    char path[64];
    // A partition has no "removable" entry of its own; the disk, its parent folder in sysfs, has
    // it. The first file that holds a number decides, and a device with neither counts as fixed.
    for (const char* rel : {"removable", "../removable"}) {
        std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u/%s", major(device), minor(device), rel);
        std::ifstream in(path);
        int flag = 0;
        if (in >> flag) return flag == 1;
    }
    return false;
}

bool ResolveFolderOrCurrent(LPCWSTR path, std::string& native)
{
    if (!path) {
        native = ".";
        return true;
    }
    return ResolvePath(path, native);
}

bool CopyName(const std::u16string& s, LPWSTR buffer, DWORD size)
{
    // Unlike in CopyOut, a missing buffer means that the caller does not want this string. The
    // size includes the NUL, so even an empty string needs room for one character.
    if (!buffer) return true;
    if (s.size() >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::copy(s.begin(), s.end(), buffer);
    buffer[s.size()] = 0;
    return true;
}

} // namespace

BOOL DeleteFile(LPCWSTR fileName)
{
    std::string path;
    if (!ResolvePath(fileName, path)) return FALSE;
    struct stat st;
    // LStat looks at a link itself, in line with unlink, which removes the link and leaves its
    // target.
    if (!LStat(path, st)) return FALSE;
    // unlink asks for write permission on the folder, not on the file, so without this test a
    // read-only file would be deleted.
    if (S_ISDIR(st.st_mode) || ReadOnly(st)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!AllowsDelete(st)) return FALSE;
    if (unlink(path.c_str()) != 0) return FailFromErrno(errno);
    return TRUE;
}

// Does not replace an existing target, but may copy and delete when the move crosses file systems.
BOOL MoveFile(LPCWSTR existing, LPCWSTR newName) { return MoveFileEx(existing, newName, MOVEFILE_COPY_ALLOWED); }

// Renames where it can, and copies a regular file and then deletes the source where the target is
// on another file system. The source and a target to be replaced both have to allow delete access
// before anything changes.
BOOL MoveFileEx(LPCWSTR existing, LPCWSTR newName, DWORD flags)
{
    constexpr DWORD kKnown = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;
    if (!newName || (flags & ~kKnown)) {
        // Moves at the next start have no counterpart here.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string from, to;
    if (!ResolvePath(existing, from) || !ResolvePath(newName, to)) return FALSE;
    struct stat sst;
    if (!LStat(from, sst)) return FALSE;
    if (!AllowsDelete(sst)) return FALSE;

    // With "/a/readme" on disk and "/a/README" as the new name, both resolve to "/a/readme". The
    // target is then that folder plus the leaf as written, "/a/README". If the spelling is the
    // same too, nothing is done and the call succeeds.
    if (to == from) {
        // The target names the source itself, told apart only by case: a
        // rename to the case the caller wrote, as on a case-preserving
        // file system.
        const std::string written = vesk::NativePathNoResolve(newName);
        std::string target = vesk::NativeParent(to);
        if (!target.empty() && target != "/") target += '/';
        target += vesk::NativeLeaf(written);
        if (target != from && rename(from.c_str(), target.c_str()) != 0) return FailFromErrno(errno);
        return TRUE;
    }

    struct stat tst;
    // lstat lets a dangling link count as an existing target, as it holds the name.
    const bool targetExists = lstat(to.c_str(), &tst) == 0;
    if (targetExists) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // Even with the replace flag, a folder neither replaces an entry nor is replaced, and a
        // read-only target stays. rename itself would allow some of these.
        if (S_ISDIR(tst.st_mode) || S_ISDIR(sst.st_mode) || ReadOnly(tst)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        if (!AllowsDelete(tst)) return FALSE;
    }
    // When the target was absent a moment ago, an entry that has appeared since is not
    // overwritten; the move fails as if it had been there from the start.
    const bool renamed = targetExists ? rename(from.c_str(), to.c_str()) == 0 : RenameNoReplace(from, to);
    if (!renamed) {
        if (errno == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        if (errno == ENOENT) {
            SetLastError(ERROR_PATH_NOT_FOUND); // the source exists: the target's folder does not
            return FALSE;
        }
        if (errno != EXDEV) return FailFromErrno(errno);
        // EXDEV is left: rename cannot cross file systems. sst comes from lstat, so a link, like a
        // folder, is refused here and not copied.
        if (!(flags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(sst.st_mode)) {
            SetLastError(ERROR_NOT_SAME_DEVICE);
            return FALSE;
        }
        struct stat fst;
        if (stat(from.c_str(), &fst) != 0) return FailFromErrno(errno);
        if (!CopyThroughTemporary(from, fst, to, targetExists, flags & MOVEFILE_WRITE_THROUGH)) {
            // Copying and moving name a taken target differently, so the helper's code is changed
            // to the one a move reports.
            if (GetLastError() == ERROR_FILE_EXISTS) SetLastError(ERROR_ALREADY_EXISTS);
            return FALSE;
        }
        // Both copies stay when the source cannot go: nothing is lost.
        if (unlink(from.c_str()) != 0) return FailFromErrno(errno);
        return TRUE;
    }
    // The copying branch has returned by now, after syncing on its own; this is for the plain
    // rename.
    if (flags & MOVEFILE_WRITE_THROUGH) SyncFolderOf(to);
    return TRUE;
}

BOOL CopyFile(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists)
{
    std::string from, to;
    if (!ResolvePath(existing, from) || !ResolvePath(newName, to)) return FALSE;
    struct stat sst;
    // stat follows links, so copying a link copies the content of the file it leads to.
    if (stat(from.c_str(), &sst) != 0) {
        SetLastError(errno == ENOENT ? vesk::MissingPathError(from) : ErrnoToWin32(errno));
        return FALSE;
    }
    if (!S_ISREG(sst.st_mode)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Stands for opening the source for reading while sharing everything: a handle that does not
    // share read access refuses it.
    if (!vesk::ShareAccessAllowed(sst.st_dev, sst.st_ino, GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE))
        return FALSE;
    struct stat tst;
    if (stat(to.c_str(), &tst) == 0) {
        if (failIfExists) {
            SetLastError(ERROR_FILE_EXISTS);
            return FALSE;
        }
        if (S_ISDIR(tst.st_mode) || ReadOnly(tst)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // Compares device and inode, so a hard link or another path to the source is caught as
        // well.
        if (tst.st_dev == sst.st_dev && tst.st_ino == sst.st_ino) {
            // Windows opens the source before the target and the two opens collide.
            SetLastError(ERROR_SHARING_VIOLATION);
            return FALSE;
        }
        // Share mode 0 shares nothing, so a handle of this process that has the target open for
        // reading, writing or deleting refuses the copy.
        if (!vesk::ShareAccessAllowed(tst.st_dev, tst.st_ino, GENERIC_WRITE | DELETE, 0)) return FALSE;
    }
    // The target was tested before the copy began. With failIfExists the final rename tests again,
    // so a file made in the meantime is kept.
    return CopyThroughTemporary(from, sst, to, !failIfExists, false);
}

BOOL CreateDirectory(LPCWSTR pathName, LPSECURITY_ATTRIBUTES)
{
    std::string path;
    if (!ResolvePath(pathName, path)) return FALSE;
    if (mkdir(path.c_str(), 0777) == 0) return TRUE;
    // mkdir gives ENOENT when the parent is missing, which on Windows is an error of the path.
    SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
    return FALSE;
}

BOOL RemoveDirectory(LPCWSTR pathName)
{
    std::string path;
    if (!ResolvePath(pathName, path)) return FALSE;
    struct stat st;
    if (!LStat(path, st)) return FALSE;
    if (S_ISLNK(st.st_mode)) {
        // A link to a folder is removed as the link.
        struct stat target;
        // A dangling link, or one that leads to a file, is not a folder and fails with
        // ERROR_DIRECTORY. Otherwise unlink takes the link and leaves the folder with its
        // contents.
        if (stat(path.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) {
            SetLastError(ERROR_DIRECTORY);
            return FALSE;
        }
        if (unlink(path.c_str()) != 0) return FailFromErrno(errno);
        return TRUE;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    if (!AllowsDelete(st)) return FALSE;
    if (rmdir(path.c_str()) == 0) return TRUE;
    // POSIX allows either code for a folder that still has entries.
    SetLastError(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrnoToWin32(errno));
    return FALSE;
}

DWORD GetFileAttributes(LPCWSTR fileName)
{
    std::string path;
    if (!ResolvePath(fileName, path)) return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (!Stat(path, st)) return INVALID_FILE_ATTRIBUTES;
    // The leaf is passed along because the hidden attribute follows from the name, which a stat
    // result does not hold.
    return vesk::FileAttributesFromStat(st, vesk::NativeLeaf(path));
}

BOOL GetFileAttributesEx(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    if (level != GetFileExInfoStandard || !info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string path;
    if (!ResolvePath(fileName, path)) return FALSE;
    struct stat st;
    if (!Stat(path, st)) return FALSE;
    auto* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info);
    *data = {};
    data->dwFileAttributes = vesk::FileAttributesFromStat(st, vesk::NativeLeaf(path));
    vesk::FileTimesFromStat(st, &data->ftCreationTime, &data->ftLastAccessTime, &data->ftLastWriteTime);
    // Sizes other than those of regular files are given as 0. The value is split in two: 5 GiB is
    // 0x140000000, giving 1 in the high half and 0x40000000 in the low one.
    const std::uint64_t size = S_ISREG(st.st_mode) ? std::uint64_t(st.st_size) : 0;
    data->nFileSizeHigh = DWORD(size >> 32);
    data->nFileSizeLow = DWORD(size);
    return TRUE;
}

// Only the read-only attribute has an effect; the others are accepted and ignored.
BOOL SetFileAttributes(LPCWSTR fileName, DWORD attributes)
{
    std::string path;
    if (!ResolvePath(fileName, path)) return FALSE;
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        SetLastError(errno == ENOENT ? vesk::MissingPathError(path) : ErrnoToWin32(errno));
        return FALSE;
    }
    mode_t mode = st.st_mode & 07777;
    // Setting the attribute takes write permission from everyone, clearing it gives it back to the
    // owner alone: 0664 becomes 0444, and then 0644.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
    else if (!(mode & S_IWUSR))
        mode |= S_IWUSR;
    // An unchanged mode skips chmod, so a caller who does not own the file still succeeds when
    // there is nothing to change.
    if (mode != (st.st_mode & 07777) && chmod(path.c_str(), mode) != 0) return FailFromErrno(errno);
    return TRUE;
}

DWORD GetFullPathName(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!*fileName) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    const std::u16string full = vesk::FullProgramPath(fileName);
    if (full.empty()) {
        FailFromErrno(errno);
        return 0;
    }
    if (full.size() >= 32767) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    const DWORD n = CopyOut(full, buffer, bufferLength);
    // Gets CopyOut's result as it is: if the buffer was too small, n is at least bufferLength and
    // filePart is left alone.
    SetFilePart(buffer, n, bufferLength, filePart);
    return n;
}

DWORD GetLongPathName(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength)
{
    if (!shortPath) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string text = vesk::RedirectPath(shortPath);
    if (text.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    if (!vesk::IsValidUtf16(text) || text.find(u'\0') != std::u16string::npos) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    if (vesk::Utf16ToUtf8(text).size() >= PATH_MAX) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    // Rebuild the text as written, each existing component replaced by its
    // on-disk spelling; separators, drive and dots stay as they were.
    auto isSep = [](char16_t c) { return c == u'/' || c == u'\\'; };
    // Two paths grow side by side: `out` in the caller's notation, and `folder` as the native
    // place to look up the next component. If the disk has "/temp/Read.me", "C:\TEMP\read.me" goes
    // through "C:" and "C:\temp" to "C:\temp\Read.me", while `folder` goes from "/" to "/temp/".
    std::u16string out;
    std::string folder; // native prefix, empty or ending with '/'
    std::size_t i = 0;
    if (text.size() >= 2 && text[1] == u':') {
        out.append(text, 0, 2);
        i = 2;
    }
    if (i < text.size() && isSep(text[i])) folder = "/";
    while (i < text.size()) {
        while (i < text.size() && isSep(text[i])) out += text[i++];
        const std::size_t start = i;
        while (i < text.size() && !isSep(text[i])) ++i;
        // Reached after trailing separators, which have already been copied.
        if (i == start) break;
        const std::u16string comp = text.substr(start, i - start);
        std::string actual;
        if (comp == u"." || comp == u"..") {
            actual = vesk::Utf16ToUtf8(comp);
        } else if (!vesk::FindEntryNoCase(folder, vesk::Utf16ToUtf8(comp), actual)) {
            // Text left after the component, even a lone separator, means that a folder is
            // missing; otherwise it is the last name.
            SetLastError(i < text.size() ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
            return 0;
        }
        out += vesk::Utf8ToUtf16(actual);
        folder += actual;
        folder += '/';
    }
    return CopyOut(out, longPath, bufferLength);
}

// There are no separate short names here, so the answer is the path in its on-disk spelling.
DWORD GetShortPathName(LPCWSTR longPath, LPWSTR shortPath, DWORD bufferLength)
{
    return GetLongPathName(longPath, shortPath, bufferLength);
}

DWORD GetCurrentDirectory(DWORD bufferLength, LPWSTR buffer)
{
    const std::string cwd = CurrentFolder();
    if (cwd.empty()) {
        FailFromErrno(errno);
        return 0;
    }
    return CopyOut(ProgramPath(cwd), buffer, bufferLength);
}

BOOL SetCurrentDirectory(LPCWSTR pathName)
{
    std::string path;
    if (!ResolvePath(pathName, path)) return FALSE;
    if (chdir(path.c_str()) == 0) return TRUE;
    const int e = errno;
    struct stat st;
    // chdir gives ENOTDIR both when the path is a file and when a file stands in the middle of it.
    // stat succeeds only in the first case, which is the one reported as ERROR_DIRECTORY.
    if (e == ENOTDIR && stat(path.c_str(), &st) == 0)
        SetLastError(ERROR_DIRECTORY);
    else
        SetLastError(e == ENOENT ? vesk::MissingPathError(path) : ErrnoToWin32(e));
    return FALSE;
}

DWORD GetTempPath(DWORD bufferLength, LPWSTR buffer)
{
    const char* env = std::getenv("TMPDIR");
    std::string dir = env && *env ? env : "/tmp";
    // Callers append a file name directly, so the result ends with a separator: "/var/tmp" becomes
    // "/var/tmp/".
    if (dir.back() != '/') dir += '/';
    return CopyOut(ProgramPath(dir), buffer, bufferLength);
}

// With a nonzero `unique` it forms a name and touches no file. With 0 it looks for a free number,
// creates an empty file under that name and leaves it for the caller. The result is the number
// used, or 0 on failure.
UINT GetTempFileName(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName)
{
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string dir;
    if (!ResolvePath(pathName, dir)) return 0;
    struct stat st;
    // A given number only forms a name; the folder matters when a file is made.
    if (!unique && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    // `base` is the folder as the caller will see it in the result, `dir` the native one the file
    // is created in; both end with a separator before the leaf is added.
    std::u16string base = vesk::RedirectPath(pathName);
    if (base.back() != u'/' && base.back() != u'\\') base += u'/';
    std::u16string pre = prefix ? std::u16string(prefix) : std::u16string();
    if (pre.size() > 3) pre.resize(3);
    if (dir.back() != '/') dir += '/';

    // The low 16 bits go in as hexadecimal: prefix "abc" and 0x12345 give "abc2345.tmp".
    auto nameFor = [&](UINT n) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X.tmp", n & 0xFFFFu);
        return pre + vesk::Utf8ToUtf16(hex);
    };
    auto emit = [&](const std::u16string& leaf) {
        const std::u16string full = base + leaf;
        // The buffer is taken to hold MAX_PATH characters including the NUL, as the call has no
        // size parameter.
        if (full.size() >= std::size_t(MAX_PATH)) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return false;
        }
        std::copy(full.begin(), full.end(), tempFileName);
        tempFileName[full.size()] = 0;
        return true;
    };
    if (unique) return emit(nameFor(unique)) ? unique : 0;

    // Probe numbers from a changing start and create the first free one.
    static std::atomic<unsigned> counter{0};
    // The start merely spreads callers out to save probes; the counter sets apart calls that read
    // the same clock value. That a name is unique is decided by O_EXCL below.
    const unsigned start = unsigned(getpid()) * 31u +
                           unsigned(std::chrono::steady_clock::now().time_since_epoch().count()) + counter++;
    for (unsigned k = 0; k < 0x10000u; ++k) {
        const UINT n = (start + k) & 0xFFFFu;
        // 0 is the failure result and so cannot be a file's number.
        if (n == 0) continue;
        const std::u16string leaf = nameFor(n);
        // Tested before the file is created, so that emit cannot fail afterwards and leave a file
        // behind that the caller was not told of.
        if (base.size() + leaf.size() >= std::size_t(MAX_PATH)) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        const std::string native = dir + vesk::Utf16ToUtf8(leaf);
        // O_EXCL makes the test and the creation one step: of two processes that try the same
        // name, one gets EEXIST and moves on to the next number.
        const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            emit(leaf);
            return n;
        }
        if (errno != EEXIST) {
            FailFromErrno(errno);
            return 0;
        }
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

DWORD GetModuleFileName(HMODULE module, LPWSTR fileName, DWORD size)
{
    // Only the program itself, a null module, has a name here.
    if (module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (!fileName && size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::string exe = ExecutablePath();
    if (exe.empty()) {
        FailFromErrno(errno);
        return 0;
    }
    const std::u16string name = ProgramPath(exe);
    if (size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (name.size() < size) {
        std::copy(name.begin(), name.end(), fileName);
        fileName[name.size()] = 0;
        return DWORD(name.size());
    }
    // Unlike the calls that use CopyOut, this one cuts the name and returns the full size: a
    // 10-character path with size 5 gives 4 characters and a NUL, and the result 5.
    std::copy(name.begin(), name.begin() + (size - 1), fileName);
    fileName[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

// Builds a list of folders, then returns the first one that has the name. A name with a folder
// part skips the search, a given `path` replaces the default list, and the default is the
// program's folder, the current one and then PATH.
DWORD SearchPath(LPCWSTR path, LPCWSTR fileName, LPCWSTR extension, DWORD bufferLength, LPWSTR buffer,
                 LPWSTR* filePart)
{
    if (!fileName || !*fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string name = fileName;
    const std::size_t sep = name.find_last_of(u"/\\");
    const std::size_t leafStart = sep == std::u16string::npos ? 0 : sep + 1;
    // The dot is looked for in the leaf only, so "v1.2/tool" with ".exe" still becomes
    // "v1.2/tool.exe".
    if (extension && name.find(u'.', leafStart) == std::u16string::npos) name += extension;

    std::vector<std::u16string> folders;
    if (sep != std::u16string::npos) {
        folders.push_back(std::u16string()); // a name with a folder is looked up as it is
    } else if (path) {
        const std::u16string list = path;
        std::size_t s = 0;
        for (;;) {
            // "a;b" gives "a" and "b"; the last piece has no separator after it and ends the loop.
            const std::size_t e = list.find(u';', s);
            folders.push_back(list.substr(s, e == std::u16string::npos ? std::u16string::npos : e - s));
            if (e == std::u16string::npos) break;
            s = e + 1;
        }
    } else {
        const std::string exe = ExecutablePath();
        if (!exe.empty()) folders.push_back(ProgramPath(vesk::NativeParent(exe)));
        folders.push_back(u".");
        if (const char* env = std::getenv("PATH")) {
            std::string list = env;
            std::size_t s = 0;
            for (;;) {
                // PATH comes from the system, so it is split at ':' and its native folders are
                // turned into program form.
                const std::size_t e = list.find(':', s);
                folders.push_back(ProgramPath(list.substr(s, e == std::string::npos ? std::string::npos : e - s)));
                if (e == std::string::npos) break;
                s = e + 1;
            }
        }
    }
    for (const auto& folder : folders) {
        // An empty piece, as in "a;;b", names no folder. The empty entry for a name with its own
        // folder part is let through.
        if (folder.empty() && sep == std::u16string::npos) continue;
        std::u16string candidate = folder;
        if (!candidate.empty() && candidate.back() != u'/' && candidate.back() != u'\\') candidate += u'/';
        candidate += name;
        std::string native;
        if (!ResolvePath(candidate, native)) continue;
        struct stat st;
        if (stat(native.c_str(), &st) != 0) continue;
        const DWORD n = CopyOut(AbsoluteProgramPath(native), buffer, bufferLength);
        SetFilePart(buffer, n, bufferLength, filePart);
        return n;
    }
    // Replaces whatever error the last failed candidate left.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
}

BOOL GetDiskFreeSpaceEx(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailable, PULARGE_INTEGER totalBytes,
                        PULARGE_INTEGER totalFreeBytes)
{
    std::string path;
    if (!ResolveFolderOrCurrent(directoryName, path)) return FALSE;
    struct statvfs vs;
    if (statvfs(path.c_str(), &vs) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
        return FALSE;
    }
    // f_bavail is what ordinary users may still take, while f_bfree below also counts blocks kept
    // for the system. Both are in units of f_frsize, and the cast comes first so that the product
    // has 64 bits: 1000 blocks of 4096 bytes are 4096000.
    if (freeBytesAvailable) freeBytesAvailable->QuadPart = ULONGLONG(vs.f_bavail) * vs.f_frsize;
    if (totalBytes) totalBytes->QuadPart = ULONGLONG(vs.f_blocks) * vs.f_frsize;
    if (totalFreeBytes) totalFreeBytes->QuadPart = ULONGLONG(vs.f_bfree) * vs.f_frsize;
    return TRUE;
}

BOOL GetVolumeInformation(LPCWSTR rootPathName, LPWSTR volumeNameBuffer, DWORD volumeNameSize,
                          LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength, LPDWORD fileSystemFlags,
                          LPWSTR fileSystemNameBuffer, DWORD fileSystemNameSize)
{
    std::string path;
    if (!ResolveFolderOrCurrent(rootPathName, path)) return FALSE;
    struct stat st;
    struct statvfs vs;
    if (stat(path.c_str(), &st) != 0 || statvfs(path.c_str(), &vs) != 0) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToWin32(errno));
        return FALSE;
    }
    std::string fsType, source;
    if (!MountOf(st.st_dev, fsType, source)) fsType = "unknown";
    // The label is reported as empty. The names are copied before the numbers are stored, so a
    // buffer that is too small fails the call with the number outputs untouched.
    if (!CopyName(u"", volumeNameBuffer, volumeNameSize) ||
        !CopyName(ProgramPath(fsType), fileSystemNameBuffer, fileSystemNameSize))
        return FALSE;
    if (volumeSerialNumber) *volumeSerialNumber = vesk::VolumeSerialFromDevice(st.st_dev);
    if (maximumComponentLength) *maximumComponentLength = DWORD(vs.f_namemax);
    if (fileSystemFlags) {
        DWORD flags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
        if (vs.f_flag & ST_RDONLY) flags |= FILE_READ_ONLY_VOLUME;
        *fileSystemFlags = flags;
    }
    return TRUE;
}

UINT GetDriveType(LPCWSTR rootPathName)
{
    std::string path;
    if (!ResolveFolderOrCurrent(rootPathName, path)) return DRIVE_NO_ROOT_DIR;
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return DRIVE_NO_ROOT_DIR;
    std::string fsType, source;
    // Without a mount entry for the device there is nothing to judge by, and a fixed drive is the
    // answer. The tests on the type name come before the one that asks sysfs about the device.
    if (!MountOf(st.st_dev, fsType, source)) return DRIVE_FIXED;
    if (IsRemoteType(fsType)) return DRIVE_REMOTE;
    if (fsType == "iso9660" || fsType == "udf") return DRIVE_CDROM;
    if (fsType == "tmpfs" || fsType == "ramfs") return DRIVE_RAMDISK;
    if (IsRemovableDevice(st.st_dev)) return DRIVE_REMOVABLE;
    return DRIVE_FIXED;
}

// Bit 0 stands for A:, so bit 2 reports a single drive, C:.
DWORD GetLogicalDrives() { return 0x4; }

// Returns its error code directly instead of setting the last error. The universal name it hands
// out is the local path as given, provided that path lies on a network file system.
DWORD WNetGetUniversalName(LPCWSTR localPath, DWORD infoLevel, LPVOID buffer, LPDWORD bufferSize)
{
    if (!localPath || !bufferSize || infoLevel != UNIVERSAL_NAME_INFO_LEVEL) return ERROR_INVALID_PARAMETER;
    std::string path;
    struct stat st;
    struct statfs fs;
    if (!ResolvePath(localPath, path) || stat(path.c_str(), &st) != 0 || statfs(path.c_str(), &fs) != 0)
        return ERROR_BAD_DEVICE;
    if (!IsRemoteMagic(fs.f_type)) {
        // A FUSE mount says only "fuse" here; the mount table names the kind.
        std::string fsType, source;
        if (!MountOf(st.st_dev, fsType, source) || !IsRemoteType(fsType)) return ERROR_NOT_CONNECTED;
    }
    const std::u16string name = localPath;
    // The text follows the structure in the same buffer: a path of 9 characters needs 20 bytes
    // beyond the structure, NUL included. A caller can pass no buffer first to learn the size.
    const DWORD need = DWORD(sizeof(UNIVERSAL_NAME_INFO) + (name.size() + 1) * sizeof(char16_t));
    if (!buffer || *bufferSize < need) {
        *bufferSize = need;
        return ERROR_MORE_DATA;
    }
    auto* info = static_cast<UNIVERSAL_NAME_INFO*>(buffer);
    auto* text = reinterpret_cast<char16_t*>(info + 1);
    std::memcpy(text, name.c_str(), (name.size() + 1) * sizeof(char16_t));
    // Points into the caller's own buffer, so the name is valid as long as that buffer and needs
    // no freeing of its own.
    info->lpUniversalName = text;
    return NO_ERROR;
}
