// Files as kernel objects: CreateFile and the calls on a file handle.
//
// Share modes are enforced among the process's own handles, as Windows
// decides them: an open fails with ERROR_SHARING_VIOLATION when it asks for
// read, write or delete access that an open handle does not share, or when it
// does not share an access that an open handle holds. Between processes,
// sharing is advisory. Descriptors are close-on-exec.
//
// Attributes map onto the file mode and name: READONLY is the absence of the
// owner's write bit (and is honoured even for a privileged user), HIDDEN is a
// name that begins with '.', DIRECTORY a folder, ARCHIVE every regular file.
// The creation time is not kept by the file system; it reads as the
// last-write time.
#pragma once

#include "platform/base/windef.h"

#include <cstdint>
#include <string_view>

struct stat;

// Access rights
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_EXECUTE = 0x20000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_READ_DATA = 0x0001;
constexpr DWORD FILE_WRITE_DATA = 0x0002;
constexpr DWORD FILE_APPEND_DATA = 0x0004;
constexpr DWORD FILE_READ_ATTRIBUTES = 0x0080;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x0100;
constexpr DWORD DELETE = 0x00010000;

// Share modes
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

// Creation dispositions
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Attributes
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Flags
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

// Seeking and sizes
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// GetFileType
constexpr DWORD FILE_TYPE_UNKNOWN = 0;
constexpr DWORD FILE_TYPE_DISK = 1;
constexpr DWORD FILE_TYPE_CHAR = 2;
constexpr DWORD FILE_TYPE_PIPE = 3;

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    union {
        struct { DWORD Offset; DWORD OffsetHigh; } s;
        PVOID Pointer;
    } u;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;

struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
using LPBY_HANDLE_FILE_INFORMATION = BY_HANDLE_FILE_INFORMATION*;
using PLARGE_INTEGER = LARGE_INTEGER*;

HANDLE CreateFile(LPCWSTR fileName, DWORD access, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                  DWORD disposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Reach whatever stream object the handle names (files, pipes, ...). With an
// OVERLAPPED on a file handle, the transfer starts at its offset.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, LPDWORD bytesWritten, LPOVERLAPPED overlapped);
BOOL FlushFileBuffers(HANDLE file);

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL SetEndOfFile(HANDLE file);
DWORD GetFileType(HANDLE file);

// Byte-range locks: exclusive among the process's handles (an overlapping
// lock fails with ERROR_LOCK_VIOLATION), advisory towards other processes.
BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);
BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info);
// A null pointer (or a zero time) leaves that time as it is; the creation time
// cannot be stored and is ignored.
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

constexpr DWORD FILE_NAME_NORMALIZED = 0x0;
constexpr DWORD FILE_NAME_OPENED = 0x8;
constexpr DWORD VOLUME_NAME_DOS = 0x0;

// The path of the file the handle has open, every link followed, in program
// form ('/' separators, no "\\?\" prefix: there is one volume and it is the
// root). Returns the length without the NUL, or, when the buffer is too
// small, the size it needs including the NUL; 0 with the last error set for
// a handle that is not a file or a file that no longer has a name.
DWORD GetFinalPathNameByHandle(HANDLE file, LPWSTR path, DWORD size, DWORD flags);

namespace vesk {

// The file attributes of a stat result; `leaf` is the entry's name.
DWORD FileAttributesFromStat(const struct stat& st, std::string_view leaf);
// The three times of a stat result (creation reads as the last write).
void FileTimesFromStat(const struct stat& st, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// A device number folded to the 32 bits of a volume serial number.
DWORD VolumeSerialFromDevice(std::uint64_t device);

// Whether an open of the file (device, inode) with `access` and `shareMode`
// would be refused by a handle the process holds; sets
// ERROR_SHARING_VIOLATION and returns false when it would. File operations
// that need delete or write access (delete, rename, copy) ask this first.
bool ShareAccessAllowed(std::uint64_t device, std::uint64_t inode, DWORD access, DWORD shareMode);

// The descriptor behind a file handle, or -1 (for handing a file to a child
// process).
int FileDescriptorOf(HANDLE file);

} // namespace vesk
