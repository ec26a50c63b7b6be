/*
 * Walks the files matching a pattern while staying one match ahead of the caller, which is how a
 * step can report whether another one follows. FindFile opens the search and puts the first match
 * in the look-ahead record; each FindNextFile makes that record the current one and reads the next
 * into the other buffer. The getters and attribute tests read the current record through Found, so
 * they have nothing to report until FindNextFile has been called once. Close ends the search and
 * drops both records.
 */
#include "platform/mfc/CFileFind.h"

#include "platform/base/file.h"
#include "platform/base/findfile.h"
#include "platform/mfc/CFile.h"

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind() = default;

CFileFind::~CFileFind() { Close(); }

// Can be called repeatedly and without a search, as FindFile and the destructor do. The root is
// left as it was, so GetRoot still answers after the search has ended.
void CFileFind::Close()
{
    m_pFoundInfo.reset();
    m_pNextInfo.reset();
    // A failed FindFirstFile leaves INVALID_HANDLE_VALUE, which is not a handle to close.
    if (m_hContext && m_hContext != INVALID_HANDLE_VALUE) ::FindClose(m_hContext);
    m_hContext = nullptr;
}

BOOL CFileFind::FindFile(LPCTSTR pstrName, DWORD)
{
    // One object can run several searches in turn; the previous handle must be released before it
    // is overwritten.
    Close();
    if (!pstrName) pstrName = u"*.*";
    m_pNextInfo = std::make_unique<WIN32_FIND_DATA>();
    m_hContext = ::FindFirstFile(pstrName, m_pNextInfo.get());
    if (m_hContext == INVALID_HANDLE_VALUE) {
        // The error is read before Close and set again after it, because the cleanup may change
        // the thread's last error and the caller needs the reason for the failed search.
        const DWORD error = GetLastError();
        Close();
        SetLastError(error);
        return FALSE;
    }
    // The root is the pattern's folder, absolute, without a trailing
    // separator (but "/" for the root folder itself).
    const CString full = vesk::FullPathOf(pstrName);
    const std::u16string_view v = full.View();
    const std::size_t slash = v.find_last_of(u"/\\");
    if (slash == std::u16string_view::npos) m_strRoot = full;
    else m_strRoot = CString(v.substr(0, slash == 0 ? 1 : slash));
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_hContext) return FALSE;
    // Needed on the first step only: the swap hands this buffer to m_pNextInfo, which must not be
    // null when the system writes the following match into it.
    if (!m_pFoundInfo) m_pFoundInfo = std::make_unique<WIN32_FIND_DATA>();
    std::swap(m_pFoundInfo, m_pNextInfo);
    // The result speaks of the look-ahead, not of the current match: with a single matching file
    // the first call returns FALSE while the getters already describe that file.
    return ::FindNextFile(m_hContext, m_pNextInfo.get());
}

const WIN32_FIND_DATA* CFileFind::Found() const { return m_hContext ? m_pFoundInfo.get() : nullptr; }

ULONGLONG CFileFind::GetLength() const
{
    const WIN32_FIND_DATA* f = Found();
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 5 give 4294967301.
    return f ? (static_cast<ULONGLONG>(f->nFileSizeHigh) << 32) | f->nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const
{
    const WIN32_FIND_DATA* f = Found();
    return f ? CString(f->cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    CString path = m_strRoot;
    // Avoids a doubled separator: the root "/" gives "/a.txt", while "/data" gets one added and
    // gives "/data/a.txt".
    if (path.IsEmpty() || (path[path.GetLength() - 1] != u'/' && path[path.GetLength() - 1] != u'\\'))
        path += m_chDirSeparator;
    path += GetFileName();
    return path;
}

CString CFileFind::GetFileTitle() const { return vesk::PathLeafTitle(GetFileName()); }

CString CFileFind::GetFileURL() const { return CString(u"file://") + GetFilePath(); }

CString CFileFind::GetRoot() const { return m_strRoot; }

BOOL CFileFind::GetLastWriteTime(FILETIME* pTimeStamp) const
{
    const WIN32_FIND_DATA* f = Found();
    if (!f || !pTimeStamp) return FALSE;
    *pTimeStamp = f->ftLastWriteTime;
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(FILETIME* pTimeStamp) const
{
    const WIN32_FIND_DATA* f = Found();
    if (!f || !pTimeStamp) return FALSE;
    *pTimeStamp = f->ftLastAccessTime;
    return TRUE;
}

BOOL CFileFind::GetCreationTime(FILETIME* pTimeStamp) const
{
    const WIN32_FIND_DATA* f = Found();
    if (!f || !pTimeStamp) return FALSE;
    *pTimeStamp = f->ftCreationTime;
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(CTime& refTime) const
{
    FILETIME ft{};
    // Goes through the virtual FILETIME overload, so an override of that one also serves this one.
    // On failure refTime keeps its old value.
    if (!GetLastWriteTime(&ft)) return FALSE;
    refTime = CTime(ft);
    return TRUE;
}

BOOL CFileFind::GetLastAccessTime(CTime& refTime) const
{
    FILETIME ft{};
    if (!GetLastAccessTime(&ft)) return FALSE;
    refTime = CTime(ft);
    return TRUE;
}

BOOL CFileFind::GetCreationTime(CTime& refTime) const
{
    FILETIME ft{};
    if (!GetCreationTime(&ft)) return FALSE;
    refTime = CTime(ft);
    return TRUE;
}

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    const WIN32_FIND_DATA* f = Found();
    // One common bit is enough; a mask of several attributes does not ask for all of them.
    return f && (f->dwFileAttributes & dwMask) ? TRUE : FALSE;
}

BOOL CFileFind::IsDots() const
{
    // A plain file is ruled out before its name is fetched and compared.
    if (!IsDirectory()) return FALSE;
    const CString name = GetFileName();
    return name == u"." || name == u".." ? TRUE : FALSE;
}

BOOL CFileFind::IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
BOOL CFileFind::IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
BOOL CFileFind::IsCompressed() const { return MatchesMask(0x800); }
BOOL CFileFind::IsSystem() const { return MatchesMask(FILE_ATTRIBUTE_SYSTEM); }
BOOL CFileFind::IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
BOOL CFileFind::IsTemporary() const { return MatchesMask(FILE_ATTRIBUTE_TEMPORARY); }
// Tests the attribute bit itself; it is not worked out from the absence of the other attributes.
BOOL CFileFind::IsNormal() const { return MatchesMask(FILE_ATTRIBUTE_NORMAL); }
BOOL CFileFind::IsArchived() const { return MatchesMask(FILE_ATTRIBUTE_ARCHIVE); }
