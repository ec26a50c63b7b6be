// File operations by name: delete, move, copy, folders, attributes, full and
// long names, the current and temporary folders, the module name, searching
// a path list, and volumes.
//
// Calls that return a string follow the usual buffer contract: on success the
// length without the terminating NUL; when the buffer is too small, the size
// it needs including the NUL, and the buffer untouched. A result is never
// cut short.
//
// Volumes: there is one drive, C, and it stands for the root "/" (see the
// path road: "C:\x" is "/x"). GetLogicalDrives answers 0x4. The volume serial
// number is the device number of the file system that holds the path, folded
// to 32 bits; it equals dwVolumeSerialNumber of GetFileInformationByHandle.
// GetVolumeInformation names the real file-system type ("ext4", "tmpfs",
// "btrfs", "nfs4", ...): a caller that looks for "NTFS" or "FAT" finds
// neither and must treat the volume as an ordinary one.
#pragma once

#include "platform/base/windef.h"

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
using LPWIN32_FILE_ATTRIBUTE_DATA = WIN32_FILE_ATTRIBUTE_DATA*;
enum GET_FILEEX_INFO_LEVELS { GetFileExInfoStandard, GetFileExMaxInfoLevel };

using PULARGE_INTEGER = ULARGE_INTEGER*;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// GetDriveType
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// Volume flags
constexpr DWORD FILE_CASE_SENSITIVE_SEARCH = 0x1;
constexpr DWORD FILE_CASE_PRESERVED_NAMES = 0x2;
constexpr DWORD FILE_UNICODE_ON_DISK = 0x4;
constexpr DWORD FILE_PERSISTENT_ACLS = 0x8;
constexpr DWORD FILE_READ_ONLY_VOLUME = 0x80000;
constexpr DWORD FS_CASE_SENSITIVE = FILE_CASE_SENSITIVE_SEARCH;
constexpr DWORD FS_CASE_IS_PRESERVED = FILE_CASE_PRESERVED_NAMES;
constexpr DWORD FS_UNICODE_STORED_ON_DISK = FILE_UNICODE_ON_DISK;

// A read-only file (no owner write bit) is refused with ERROR_ACCESS_DENIED,
// a folder too; a file held open without FILE_SHARE_DELETE gives
// ERROR_SHARING_VIOLATION.
BOOL DeleteFile(LPCWSTR fileName);
BOOL MoveFile(LPCWSTR existing, LPCWSTR newName);
// A move across file systems copies (MOVEFILE_COPY_ALLOWED, files only) to a
// temporary name beside the target, then renames and deletes the source.
BOOL MoveFileEx(LPCWSTR existing, LPCWSTR newName, DWORD flags);
// Copies contents, mode (so READONLY too) and times through a temporary name
// beside the target: a failed copy never leaves a partial target.
BOOL CopyFile(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists);

BOOL CreateDirectory(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectory(LPCWSTR pathName);

DWORD GetFileAttributes(LPCWSTR fileName);
BOOL GetFileAttributesEx(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);
// READONLY clears every write bit, its absence restores the owner's; the
// other attributes are accepted and have nothing to change.
BOOL SetFileAttributes(LPCWSTR fileName, DWORD attributes);

// Absolute, '.' and '..' resolved on the text, '/' separators; no disk access.
DWORD GetFullPathName(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
// The path with every component written as the folder listing has it.
DWORD GetLongPathName(LPCWSTR shortPath, LPWSTR longPath, DWORD bufferLength);
// There are no short names: the same as GetLongPathName.
DWORD GetShortPathName(LPCWSTR longPath, LPWSTR shortPath, DWORD bufferLength);

DWORD GetCurrentDirectory(DWORD bufferLength, LPWSTR buffer);
BOOL SetCurrentDirectory(LPCWSTR pathName);
// $TMPDIR, else /tmp, with a trailing '/'.
DWORD GetTempPath(DWORD bufferLength, LPWSTR buffer);
// `tempFileName` must hold MAX_PATH characters.
UINT GetTempFileName(LPCWSTR pathName, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);

// A null module is the executable. The name is truncated to fit, returning
// `size` with ERROR_INSUFFICIENT_BUFFER, as Windows does.
DWORD GetModuleFileName(HMODULE module, LPWSTR fileName, DWORD size);

// Searches `path` (';'-separated), or with a null path the executable's
// folder, the current folder and $PATH, for `fileName` (with `extension`
// added when the name has none).
DWORD SearchPath(LPCWSTR path, LPCWSTR fileName, LPCWSTR extension, DWORD bufferLength, LPWSTR buffer,
                 LPWSTR* filePart);

BOOL GetDiskFreeSpaceEx(LPCWSTR directoryName, PULARGE_INTEGER freeBytesAvailable, PULARGE_INTEGER totalBytes,
                        PULARGE_INTEGER totalFreeBytes);
// Accepts any existing path, not only a root; the volume name is empty.
BOOL GetVolumeInformation(LPCWSTR rootPathName, LPWSTR volumeNameBuffer, DWORD volumeNameSize,
                          LPDWORD volumeSerialNumber, LPDWORD maximumComponentLength, LPDWORD fileSystemFlags,
                          LPWSTR fileSystemNameBuffer, DWORD fileSystemNameSize);
// DRIVE_REMOTE for network file systems (nfs, cifs/smb, sshfs and kin),
// DRIVE_REMOVABLE for a block device the kernel marks removable, DRIVE_CDROM
// for iso9660/udf, DRIVE_RAMDISK for tmpfs/ramfs, DRIVE_FIXED otherwise,
// DRIVE_NO_ROOT_DIR for a path that does not exist.
UINT GetDriveType(LPCWSTR rootPathName);

// The universal-name query: it succeeds (NO_ERROR) only for a path on a
// network file system, by the type statfs and the mount table give (nfs,
// smb/cifs, a FUSE network mount such as sshfs, ...), and names the path
// itself as the universal name. A local path answers ERROR_NOT_CONNECTED, a
// missing one ERROR_BAD_DEVICE, a short buffer ERROR_MORE_DATA with the size
// needed in *bufferSize.
constexpr DWORD UNIVERSAL_NAME_INFO_LEVEL = 1;
constexpr DWORD ERROR_BAD_DEVICE = 1200;
constexpr DWORD ERROR_NOT_CONNECTED = 2250;
struct UNIVERSAL_NAME_INFO {
    LPWSTR lpUniversalName;
};
DWORD WNetGetUniversalName(LPCWSTR localPath, DWORD infoLevel, LPVOID buffer, LPDWORD bufferSize);
DWORD GetLogicalDrives();
