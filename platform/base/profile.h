// INI ("profile") files: the private-profile functions and the per-user
// profile (a "win.ini" in the program's configuration folder).
//
// A write changes only what the call asks for: comments, blank lines, lines
// the reader does not understand, key order, line endings and the case of
// names stay as they were. Lines beginning with ';' or '#' are comments;
// lines without '=' and headers without ']' are kept and ignored; keys
// before the first section belong to no section. When a section name occurs
// more than once, its parts are read as one section.
//
// A file is read as UTF-16LE when it begins with that byte-order mark, as
// UTF-8 (with or without a mark) when it is valid UTF-8, and otherwise byte by
// byte as Latin-1, so that settings written in an 8-bit code page are neither
// lost nor altered. It is written back in the encoding it was read in (a new
// file is UTF-8 without a mark and CR LF line ends); a Latin-1 file that
// receives a character beyond U+00FF becomes UTF-8.
//
// A file name without a folder names a file in the program's configuration
// folder (where the system folder would hold it). Names, keys and values
// containing a line break (and keys containing '=', sections containing ']')
// are refused with ERROR_INVALID_PARAMETER: written as they are, they would
// corrupt the file. Writes replace the file atomically. Reads notice writes
// by other processes. All calls are thread-safe.
#pragma once

#include "platform/base/windef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

// The value of a key (quotes around it removed, blanks trimmed), the default
// when it is missing, all section names (null section) or all keys of a
// section (null key) as a list of NUL-terminated names ended by one more
// NUL. Returns the characters copied without the final NUL; a truncated value
// returns size - 1, a truncated list size - 2.
DWORD GetPrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer,
                              DWORD size, LPCWSTR fileName);
// The decimal integer at the start of the value (an optional '-' and digits;
// no hexadecimal prefix is interpreted, so "0x10" reads as 0); the default
// when the key is missing; 0 when the value has no leading digits. Negative
// values come back as their two's complement, as callers cast them to int.
UINT GetPrivateProfileInt(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// The "key=value" lines of a section, as a list (see above).
DWORD GetPrivateProfileSection(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName);
DWORD GetPrivateProfileSectionNames(LPWSTR buffer, DWORD size, LPCWSTR fileName);
// Binary data stored as hexadecimal bytes followed by a checksum byte (the
// sum of the bytes modulo 256). Reading fails with ERROR_BAD_LENGTH when the
// stored size differs and ERROR_INVALID_DATA when the checksum does not match.
BOOL GetPrivateProfileStruct(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR fileName);
BOOL WritePrivateProfileStruct(LPCWSTR section, LPCWSTR key, LPCVOID data, UINT size, LPCWSTR fileName);
// Null key: removes the section. Null value: removes the key. Otherwise sets
// the value, appending the key at the end of its section (before the
// section's trailing blank and comment lines) or a new section at the end
// of the file.
// All three null: nothing to flush, TRUE.
BOOL WritePrivateProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
// Replaces the keys of a section by a list of "key=value" strings (ended by
// an empty string); a null list removes the section.
BOOL WritePrivateProfileSection(LPCWSTR section, LPCWSTR keysAndValues, LPCWSTR fileName);

DWORD GetProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size);
UINT GetProfileInt(LPCWSTR section, LPCWSTR key, INT defaultValue);
BOOL WriteProfileString(LPCWSTR section, LPCWSTR key, LPCWSTR value);


namespace vesk {
// Replaces a file's contents safely: writes a temporary file beside it,
// flushes it to disk and renames it over the target, so a crash or a full
// disk never leaves a half-written file. A symbolic link is followed and its
// target replaced; an existing file keeps its permissions, and one without
// write permission is refused with ERROR_ACCESS_DENIED. Returns
// ERROR_SUCCESS or the Windows error code.
DWORD ReplaceFileContents(const std::string& nativePath, const std::string& bytes);
// Holds an advisory lock on the folder of a file while it lives, so that the
// read-modify-write cycles of several processes on the files of one folder
// do not interleave and lose each other's changes. Where the folder cannot
// be opened it holds nothing (the write itself stays atomic).
class FolderLockGuard {
public:
    explicit FolderLockGuard(const std::string& nativeFile);
    ~FolderLockGuard();
    FolderLockGuard(const FolderLockGuard&) = delete;
    FolderLockGuard& operator=(const FolderLockGuard&) = delete;

private:
    int fd_ = -1;
};
// Forgets the cached contents of all INI files (tests use it to make sure
// the next call reads the disk).
void ForgetProfileCache();
// What tells one version of a file from another: a replaced file has a new
// inode, an edited one a new size or time.
struct FileStamp {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};
// The stamp of a file, or nothing (with errno in *err when given).
std::optional<FileStamp> StampOfFile(const std::string& nativePath, int* err = nullptr);
} // namespace vesk
