/*
 * Turns Windows error codes and C run-time errno values into the small set of causes a
 * CFileException carries, throws the exception and words its message. A caller hands a code to one
 * of the two Throw functions, which maps it through the matching table and passes the cause, the
 * system error and the file name to the single place that allocates and throws. The mapping is
 * many to one, so the original Windows code is kept beside the cause for handlers that need the
 * detail. The message text is picked later from the cause alone.
 */
#include "platform/mfc/CFileException.h"

#include <cerrno>

IMPLEMENT_DYNAMIC(CFileException, CException)

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName)
{
}

// Pure lookup with no side effects, so it can also be used to classify a code without throwing.
// Codes that share a return are stacked case labels; a new code belongs in the stack of the cause
// it should give, and a code listed twice will not compile.
int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    // The cast makes the signed code match the unsigned form of Windows errors. A value of -1
    // becomes 0xFFFFFFFF, matches no case and ends as genericException.
    switch (static_cast<DWORD>(lOsError)) {
    case 0: return none;
    case 2: /* FILE_NOT_FOUND */
    case 6: /* INVALID_HANDLE */
    case 18: /* NO_MORE_FILES */
    case 107: /* DISK_CHANGE */ return fileNotFound;
    case 3: /* PATH_NOT_FOUND */
    case 15: /* INVALID_DRIVE */
    case 17: /* NOT_SAME_DEVICE */
    case 34: /* WRONG_DISK */
    case 52: /* DUP_NAME */
    case 53: /* BAD_NETPATH */
    case 55: /* DEV_NOT_EXIST */
    case 67: /* BAD_NET_NAME */
    case 70: /* SHARING_PAUSED */
    case 85: /* ALREADY_ASSIGNED */
    case 111: /* BUFFER_OVERFLOW */
    case 123: /* INVALID_NAME */
    case 124: /* INVALID_LEVEL */
    case 125: /* NO_VOLUME_LABEL */
    case 144: /* DIR_NOT_ROOT */
    case 154: /* LABEL_TOO_LONG */
    case 161: /* BAD_PATHNAME */
    case 206: /* FILENAME_EXCED_RANGE */
    case 208: /* META_EXPANSION_TOO_LONG */
    case 267: /* DIRECTORY */ return badPath;
    case 4: /* TOO_MANY_OPEN_FILES */
    case 36: /* SHARING_BUFFER_EXCEEDED */
    case 68: /* TOO_MANY_NAMES */
    case 113: /* NO_MORE_SEARCH_HANDLES */ return tooManyOpenFiles;
    case 5: /* ACCESS_DENIED */
    case 12: /* INVALID_ACCESS */
    case 19: /* WRITE_PROTECT */
    case 29: /* WRITE_FAULT */
    case 54: /* NETWORK_BUSY */
    case 58: /* BAD_NET_RESP */
    case 64: /* NETNAME_DELETED */
    case 65: /* NETWORK_ACCESS_DENIED */
    case 71: /* REQ_NOT_ACCEP */
    // A file that already exists (80 or 183) gives the same cause as a refused access (5). A
    // handler that must tell a failed create from a rights problem has to look at m_lOsError.
    case 80: /* FILE_EXISTS */
    case 82: /* CANNOT_MAKE */
    case 86: /* INVALID_PASSWORD */
    case 170: /* BUSY */
    case 183: /* ALREADY_EXISTS */
    case 999: /* SWAPERROR */ return accessDenied;
    case 11: /* BAD_FORMAT */
    case 26: /* NOT_DOS_DISK */
    case 60: /* BAD_REM_ADAP */
    case 66: /* BAD_DEV_TYPE */
    case 114: /* INVALID_TARGET_HANDLE */
    case 182: /* INVALID_ORDINAL */
    case 191: /* INVALID_EXE_SIGNATURE */
    case 193: /* BAD_EXE_FORMAT */ return invalidFile;
    case 16: /* CURRENT_DIRECTORY */
    case 145: /* DIR_NOT_EMPTY */ return removeCurrentDir;
    case 62: /* NO_SPOOL_SPACE */ return directoryFull;
    case 24: /* BAD_LENGTH */
    case 25: /* SEEK */
    case 27: /* SECTOR_NOT_FOUND */
    case 30: /* READ_FAULT */
    case 131: /* NEGATIVE_SEEK */
    case 132: /* SEEK_ON_DEVICE */ return badSeek;
    case 20: /* BAD_UNIT */
    case 21: /* NOT_READY */
    case 22: /* BAD_COMMAND */
    case 23: /* CRC */
    case 57: /* ADAP_HDW_ERR */
    case 59: /* UNEXP_NET_ERR */
    case 88: /* NET_WRITE_FAULT */
    case 117: /* INVALID_CATEGORY */
    case 995: /* OPERATION_ABORTED */
    case 996: /* IO_INCOMPLETE */
    // Pending and incomplete overlapped operations count as errors here, so code doing overlapped
    // I/O must deal with 997 itself before passing the code to ThrowOsError.
    case 997: /* IO_PENDING */ return hardIO;
    case 32: /* SHARING_VIOLATION */ return sharingViolation;
    case 33: /* LOCK_VIOLATION */
    case 108: /* DRIVE_LOCKED */
    case 167: /* LOCK_FAILED */ return lockViolation;
    case 39: /* HANDLE_DISK_FULL */
    case 112: /* DISK_FULL */ return diskFull;
    case 38: /* HANDLE_EOF */ return endOfFile;
    // Every code not listed, however unusual, still gives a valid cause, so the result can always
    // be used to choose a message.
    default: return genericException;
    }
}

// Has no case for 0: unlike the Windows table it answers genericException for it, so success must
// be filtered out first, as ThrowErrno does.
int PASCAL CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno) {
    case EPERM:
    case EACCES: return accessDenied;
    case EBADF: return invalidFile;
    case EDEADLK: return sharingViolation;
    case EMFILE: return tooManyOpenFiles;
    case ENOENT:
    case ENFILE: return fileNotFound;
    case ENOSPC: return diskFull;
    case EINVAL:
    case EIO: return hardIO;
    default: return genericException;
    }
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName)
{
    // The raw code travels with the cause: 2 is thrown as fileNotFound with m_lOsError 2. With 0
    // the function simply returns, so it can follow a call without a test of its own.
    if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName)
{
    // An errno is not a Windows error code, so it is not stored in m_lOsError, where it would be
    // misread; -1 goes there and only the mapped cause survives.
    if (nErrno != 0) AfxThrowFileException(ErrnoToException(nErrno), -1, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, UINT* pnHelpContext) const
{
    if (pnHelpContext) *pnHelpContext = 0;
    // Indexed by m_cause, so the order must follow the enum in the header exactly: entry 0 is
    // none, entry 2 fileNotFound, entry 14 endOfFile. A cause added to the enum needs its text at
    // the same position, or the later messages shift. The %1 marks where the file name belongs.
    static const char16_t* const kTexts[] = {
        u"No error occurred.",
        u"An unexpected error occurred while accessing %1.",
        u"%1 was not found.",
        u"%1 contains an invalid path.",
        u"%1 could not be opened because too many files are open.",
        u"Access to %1 was denied.",
        u"An invalid file handle was associated with %1.",
        u"%1 could not be removed because it is the current folder.",
        u"%1 could not be created because the folder is full.",
        u"Seeking failed on %1.",
        u"A hardware input/output error was reported while accessing %1.",
        u"A sharing violation occurred while accessing %1.",
        u"A locking violation occurred while accessing %1.",
        u"The disk was full while accessing %1.",
        u"An attempt was made to access %1 past its end.",
    };
    return vesk::CauseErrorText(kTexts, static_cast<int>(std::size(kTexts)), m_cause, m_strFileName, lpszError,
                                nMaxError);
}

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName)
{
    // Thrown as a pointer to a heap object: handlers must catch a pointer type, and the one that
    // ends the exception is responsible for releasing it.
    throw new CFileException(cause, lOsError, lpszFileName);
}
