// The C run-time file functions over UTF-16 paths. Each takes the path road
// (redirection hook, both separators, case-insensitive lookup) and fails as
// the run time does on Windows: -1 or null with errno set.
//
// _wfopen modes are "r", "w", "a" with '+', 'b', 't' (text and binary are the
// same here) and the commit/no-inherit/hint letters, which are accepted; an
// encoding ("ccs=") is refused with EINVAL, as no translation takes place. A
// write mode on a read-only file fails with EACCES; so does an open that a
// handle of the process holding the file without sharing refuses.
#pragma once

#include "platform/base/windef.h"

#include <cstdio>
#include <ctime>

#include <sys/stat.h>

using errno_t = int;

constexpr unsigned short _S_IFMT = 0xF000;
constexpr unsigned short _S_IFDIR = 0x4000;
constexpr unsigned short _S_IFCHR = 0x2000;
constexpr unsigned short _S_IFREG = 0x8000;
constexpr unsigned short _S_IREAD = 0x0100;
constexpr unsigned short _S_IWRITE = 0x0080;
constexpr unsigned short _S_IEXEC = 0x0040;

// st_mode carries _S_IFDIR or _S_IFREG and the owner's read, write and
// execute bits repeated for group and others. st_dev is drive C (2). The
// times are seconds since 1970. _stat has a 32-bit size and refuses a larger
// file with EOVERFLOW rather than cut it; _stat64 holds any size.
// The C library defines st_atime and its siblings as macros naming fields of
// a timespec, so the times are kept in that shape and read the same way.
struct _stat64 {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    std::int64_t st_size;
#ifdef st_mtime
    struct timespec st_atim, st_mtim, st_ctim;
#else
    std::time_t st_atime, st_mtime, st_ctime;
#endif
};
struct _stat {
    unsigned int st_dev;
    unsigned short st_ino;
    unsigned short st_mode;
    short st_nlink;
    short st_uid;
    short st_gid;
    unsigned int st_rdev;
    std::int32_t st_size;
#ifdef st_mtime
    struct timespec st_atim, st_mtim, st_ctim;
#else
    std::time_t st_atime, st_mtime, st_ctime;
#endif
};

FILE* _wfopen(const WCHAR* fileName, const WCHAR* mode);
errno_t _wfopen_s(FILE** file, const WCHAR* fileName, const WCHAR* mode);
int _wstat(const WCHAR* path, struct _stat* buffer);
int _wstat64(const WCHAR* path, struct _stat64* buffer);
int _wremove(const WCHAR* path);
int _wunlink(const WCHAR* path);
// Fails with EACCES when the new name exists, as on Windows.
int _wrename(const WCHAR* oldName, const WCHAR* newName);
int _wmkdir(const WCHAR* path);
int _wrmdir(const WCHAR* path);
// Mode 0 asks for existence, 2 for write, 4 for read, 6 for both.
int _waccess(const WCHAR* path, int mode);
int _wchdir(const WCHAR* path);
// With a null buffer, allocates one (at least maxLength units) that the
// caller frees with free().
WCHAR* _wgetcwd(WCHAR* buffer, int maxLength);
