/*
 * Keeps one last-error value per thread and translates POSIX errno values to Windows codes, beside
 * a scaled division. A failing call passes errno to FailFromErrno, which maps it, stores it
 * through SetLastError and hands back FALSE; GetLastError then reads it on the same thread.
 */
#include "platform/base/windef.h"

#include <cerrno>

namespace {
thread_local DWORD t_lastError = ERROR_SUCCESS;
}

DWORD GetLastError() { return t_lastError; }

int MulDiv(int a, int b, int c)
{
    // -1 can also be a true quotient, so the return value alone does not prove failure.
    if (c == 0) return -1;
    long long p = static_cast<long long>(a) * b;
    // Division truncates toward zero. The rounding direction comes from p and c because q may be
    // 0: for -1 * 1 / 2, q = 0 and r = -1, giving -1.
    long long q = p / c, r = p % c;
    // Round half away from zero: compare twice the remainder with the divisor.
    if (2 * (r < 0 ? -r : r) >= (c < 0 ? -static_cast<long long>(c) : c)) q += ((p < 0) != (c < 0)) ? -1 : 1;
    if (q > 2147483647LL || q < -2147483648LL) return -1;
    return static_cast<int>(q);
}

void SetLastError(DWORD error) { t_lastError = error; }

DWORD ErrnoToWin32(int err)
{
    switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EBUSY: return ERROR_BUSY;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EIO: return ERROR_GEN_FAILURE;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    // An unlisted errno still has to read as a failure.
    default: return ERROR_GEN_FAILURE;
    }
}

BOOL FailFromErrno(int err)
{
    SetLastError(ErrnoToWin32(err));
    return FALSE;
}
