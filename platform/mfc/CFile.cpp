/*
 * Wraps a system file handle in an object that knows its full path and whether it must close the
 * handle. Open translates the mode flags, stores the handle and takes ownership; the calls on an
 * open file then pass m_hFile to the system and turn a failure into a CFileException carrying the
 * last error and the path. Close and Abort both return the object to the unopened state, but only
 * Close reports a failure. The static functions work on a path without an object, and the path
 * helpers in vesk serve both kinds.
 */
#include "platform/mfc/CFile.h"

#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/filetime.h"
#include "platform/base/findfile.h"
#include "platform/base/handle.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFileException.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace vesk {

CString PathLeafName(const CString& path)
{
    const std::u16string_view v = path.View();
    const std::size_t slash = v.find_last_of(u"/\\");
    // With no separator the whole path is the leaf; with one at the very end, as in "a/b/", the
    // leaf is empty.
    return CString(slash == std::u16string_view::npos ? v : v.substr(slash + 1));
}

CString PathLeafTitle(const CString& path)
{
    const CString leaf = PathLeafName(path);
    const int dot = leaf.ReverseFind(u'.');
    // A dot in first place does not start an extension: ".profile" stays whole, while "a.tar.gz"
    // gives "a.tar".
    return dot > 0 ? leaf.Left(dot) : leaf;
}

CString FullPathOf(LPCTSTR path)
{
    if (!path || !*path) return CString();
    // The first call only asks for the size, the second fills the buffer. When either fails, or
    // the result has outgrown the size asked for, the path is returned as given, so a caller gets
    // an empty string only for a null or empty path.
    const DWORD needed = GetFullPathName(path, 0, nullptr, nullptr);
    if (needed == 0) return CString(path);
    std::vector<TCHAR> buffer(needed + 1);
    const DWORD n = GetFullPathName(path, needed + 1, buffer.data(), nullptr);
    return n == 0 || n > needed ? CString(path) : CString(buffer.data(), static_cast<int>(n));
}

} // namespace vesk

namespace {

// Reads the thread's last error, so it has to follow the failed call before another system call
// can replace that value.
[[noreturn]] void ThrowLastError(const CString& name)
{
    const DWORD error = GetLastError();
    AfxThrowFileException(CFileException::OsErrorToException(static_cast<LONG>(error)),
                          static_cast<LONG>(error), name);
}

CTime TimeOf(const FILETIME& ft)
{
    // Time 0 stands for "unknown" throughout: a zero or invalid FILETIME becomes CTime(0), which
    // FillStatus and SetStatus test for.
    if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) return CTime(0);
    return CTime::IsValidFILETIME(ft) ? CTime(ft) : CTime(0);
}

FILETIME FileTimeOf(const CTime& t) { return vesk::FileTimeFromUnix(t.GetTime(), 0); }

// Fills a status from what the file system tells of the file.
void FillStatus(CFileStatus& status, const CString& fullName, DWORD attributes, DWORD sizeHigh, DWORD sizeLow,
                const FILETIME& created, const FILETIME& accessed, const FILETIME& written)
{
    // The name is cut to MAX_PATH - 1 characters, leaving room for the NUL in the fixed array.
    const int n = std::min(fullName.GetLength(), MAX_PATH - 1);
    std::copy_n(fullName.GetString(), n, status.m_szFullName);
    status.m_szFullName[n] = 0;
    // Widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1 and low 5
    // give 4294967301 bytes.
    status.m_size = (static_cast<ULONGLONG>(sizeHigh) << 32) | sizeLow;
    // Only the low byte fits the field. FILE_ATTRIBUTE_NORMAL is dropped because CFile::normal is
    // 0, so a plain file reads as 0.
    status.m_attribute = static_cast<BYTE>(attributes & 0xFF & ~FILE_ATTRIBUTE_NORMAL);
    status.m_mtime = TimeOf(written);
    status.m_ctime = TimeOf(created);
    status.m_atime = TimeOf(accessed);
    // A file system may not supply these two times; the last write then stands in for them.
    if (status.m_ctime.GetTime() == 0) status.m_ctime = status.m_mtime;
    if (status.m_atime.GetTime() == 0) status.m_atime = status.m_mtime;
}

} // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    // The exception is filled on the stack and its contents handed to AfxThrowFileException, since
    // a pointer to this local would dangle once the constructor is left.
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CFile::~CFile()
{
    // A handle wrapped by CFile(HANDLE) stays open, as its m_bCloseOnDelete is FALSE. In a
    // destructor this call reaches CFile::Abort, not an override in a derived class.
    if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    m_bCloseOnDelete = FALSE;
    m_hFile = hFileNull;
    m_strFileName.Empty();
    if (!lpszFileName || !*lpszFileName) {
        if (pError) {
            pError->m_cause = CFileException::badPath;
            pError->m_lOsError = ERROR_INVALID_NAME;
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    // The object keeps the absolute path, so later errors and GetFilePath do not depend on the
    // current directory. CreateFile and the caller's error get the name as it was given.
    m_strFileName = vesk::FullPathOf(lpszFileName);

    DWORD access = 0;
    // The access and share modes are fields of several bits, not single flags, so they are masked
    // and compared. For example, 0x1021 is modeCreate, shareDenyWrite and modeWrite:
    // GENERIC_WRITE, FILE_SHARE_READ and CREATE_ALWAYS.
    switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    default: access = GENERIC_READ | GENERIC_WRITE; break;
    }
    DWORD share = 0;
    switch (nOpenFlags & 0x70) {
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break; // compatibility and exclusive
    }
    DWORD disposition = OPEN_EXISTING;
    // modeNoTruncate counts only together with modeCreate; alone it leaves OPEN_EXISTING, which
    // does not truncate either.
    if (nOpenFlags & modeCreate) disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osNoBuffer) flags |= FILE_FLAG_NO_BUFFERING;
    if (nOpenFlags & osWriteThrough) flags |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & osRandomAccess) flags |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & osSequentialScan) flags |= FILE_FLAG_SEQUENTIAL_SCAN;

    HANDLE file = CreateFile(lpszFileName, access, share, nullptr, disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        if (pError) {
            // The error is taken first, before the conversion and the string work can disturb it.
            pError->m_lOsError = static_cast<LONG>(GetLastError());
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
            pError->m_strFileName = lpszFileName;
        }
        m_strFileName.Empty();
        return FALSE;
    }
    m_hFile = file;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero{}, pos{};
    if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT)) ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    // Reset first, so a failed call leaves a blank status rather than old values. A wrapped handle
    // has no path unless SetFilePath gave it one, and its m_szFullName is then empty.
    rStatus = CFileStatus();
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(m_hFile, &info)) return FALSE;
    FillStatus(rStatus, m_strFileName, info.dwFileAttributes, info.nFileSizeHigh, info.nFileSizeLow,
               info.ftCreationTime, info.ftLastAccessTime, info.ftLastWriteTime);
    return TRUE;
}

CString CFile::GetFileName() const { return vesk::PathLeafName(m_strFileName); }

CString CFile::GetFileTitle() const { return vesk::PathLeafTitle(m_strFileName); }

CString CFile::GetFilePath() const { return m_strFileName; }

void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName)
{
    if (!MoveFile(lpszOldName, lpszNewName)) ThrowLastError(lpszOldName);
}

void PASCAL CFile::Remove(LPCTSTR lpszFileName)
{
    if (!DeleteFile(lpszFileName)) ThrowLastError(lpszFileName);
}

BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    if (!lpszFileName || !*lpszFileName) return FALSE;
    const CString full = vesk::FullPathOf(lpszFileName);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesEx(lpszFileName, GetFileExInfoStandard, &data)) return FALSE;
    FillStatus(rStatus, full, data.dwFileAttributes, data.nFileSizeHigh, data.nFileSizeLow, data.ftCreationTime,
               data.ftLastAccessTime, data.ftLastWriteTime);
    return TRUE;
}

void PASCAL CFile::SetStatus(LPCTSTR lpszFileName, const CFileStatus& status)
{
    const DWORD attributes = GetFileAttributes(lpszFileName);
    if (attributes == INVALID_FILE_ATTRIBUTES) ThrowLastError(lpszFileName);
    const DWORD wanted = status.m_attribute;
    // A read-only file must become writable before its times can change.
    if (wanted != (attributes & 0xFF) && (attributes & FILE_ATTRIBUTE_READONLY)) {
        if (!SetFileAttributes(lpszFileName, wanted)) ThrowLastError(lpszFileName);
    }
    if (status.m_mtime.GetTime() != 0) {
        const FILETIME lastWrite = FileTimeOf(status.m_mtime);
        // An unknown access time falls back to the write time. The creation time in the status is
        // not applied; SetFileTime gets a null pointer for it.
        const FILETIME lastAccess = FileTimeOf(status.m_atime.GetTime() != 0 ? status.m_atime : status.m_mtime);
        HANDLE file = CreateFile(lpszFileName, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) ThrowLastError(lpszFileName);
        const BOOL ok = SetFileTime(file, nullptr, &lastAccess, &lastWrite);
        // CloseHandle may change the last error, so the one from SetFileTime is saved here and put
        // back for ThrowLastError.
        const DWORD error = GetLastError();
        CloseHandle(file);
        if (!ok) {
            SetLastError(error);
            ThrowLastError(lpszFileName);
        }
    }
    // A file that was writable gets its attributes last. Going from 0x20 to 0x21 any earlier would
    // make it read-only and the open for writing above would fail.
    if (wanted != (attributes & 0xFF) && !(attributes & FILE_ATTRIBUTE_READONLY)) {
        if (!SetFileAttributes(lpszFileName, wanted)) ThrowLastError(lpszFileName);
    }
}

ULONGLONG CFile::SeekToEnd() { return Seek(0, end); }

void CFile::SeekToBegin() { Seek(0, begin); }

CFile* CFile::Duplicate() const
{
    if (m_hFile == hFileNull) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    // The new handle refers to the same open file, so both objects share one file position. The
    // copy owns its handle, and the caller owns the returned object.
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), m_hFile, GetCurrentProcess(), &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
        ThrowLastError(m_strFileName);
    auto* file = new CFile(copy);
    file->m_bCloseOnDelete = TRUE;
    file->m_strFileName = m_strFileName;
    return file;
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (nFrom > end) AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    LARGE_INTEGER distance{}, pos{};
    distance.QuadPart = lOff;
    // The SeekPosition values 0, 1 and 2 equal FILE_BEGIN, FILE_CURRENT and FILE_END, so nFrom
    // passes through unchanged.
    if (!SetFilePointerEx(m_hFile, distance, &pos, nFrom)) ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(pos.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    // SetEndOfFile cuts or extends at the current position, so the position moves first and stays
    // at the new end afterwards.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!SetEndOfFile(m_hFile)) ThrowLastError(m_strFileName);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(m_hFile, &size)) ThrowLastError(m_strFileName);
    return static_cast<ULONGLONG>(size.QuadPart);
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    // A count of 0 returns before the pointer check, so a null buffer is accepted with it. At the
    // end of the file the result is less than nCount, down to 0, without an exception.
    if (nCount == 0) return 0;
    if (!lpBuf) AfxThrowInvalidArgException();
    DWORD read = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) ThrowLastError(m_strFileName);
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0) return;
    if (!lpBuf) AfxThrowInvalidArgException();
    DWORD written = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &written, nullptr)) ThrowLastError(m_strFileName);
    if (written != nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    // The system takes each 64-bit number as two halves: position 0x100000010 goes in as low 0x10
    // and high 1. UnlockRange splits its numbers the same way.
    if (!LockFile(m_hFile, static_cast<DWORD>(dwPos), static_cast<DWORD>(dwPos >> 32), static_cast<DWORD>(dwCount),
                  static_cast<DWORD>(dwCount >> 32)))
        ThrowLastError(m_strFileName);
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!UnlockFile(m_hFile, static_cast<DWORD>(dwPos), static_cast<DWORD>(dwPos >> 32), static_cast<DWORD>(dwCount),
                    static_cast<DWORD>(dwCount >> 32)))
        ThrowLastError(m_strFileName);
}

void CFile::Abort()
{
    // Closes a wrapped handle too; m_bCloseOnDelete restrains only the destructor.
    if (m_hFile != hFileNull) {
        CloseHandle(m_hFile);
        m_hFile = hFileNull;
    }
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

void CFile::Flush()
{
    if (m_hFile == hFileNull) return;
    if (!FlushFileBuffers(m_hFile)) ThrowLastError(m_strFileName);
}

void CFile::Close()
{
    BOOL ok = TRUE;
    if (m_hFile != hFileNull) ok = CloseHandle(m_hFile);
    // The state is cleared before a possible throw, so after a failed close neither a second Close
    // nor the destructor touches the handle again.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    const CString name = m_strFileName;
    m_strFileName.Empty();
    if (!ok) ThrowLastError(name);
}
