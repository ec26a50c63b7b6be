// Finding files with the framework's class, over FindFirstFile/FindNextFile.
//
// FindFile starts a search (default "*.*" in the current folder) and
// returns whether anything matches; each FindNextFile then moves to the
// next match and returns FALSE when the match it moved to is the last one,
// so the loop is: found = FindFile(...); while (found) { found =
// FindNextFile(); ...use the match... }. The folder part of the pattern,
// made absolute, is the root; GetFilePath is root + '/' + name.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/CTime.h"

#include <memory>

struct WIN32_FIND_DATA;

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)

    CFileFind();
    ~CFileFind() override;

    ULONGLONG GetLength() const;
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetFileTitle() const;
    virtual CString GetFileURL() const;
    virtual CString GetRoot() const;

    virtual BOOL GetLastWriteTime(FILETIME* pTimeStamp) const;
    virtual BOOL GetLastAccessTime(FILETIME* pTimeStamp) const;
    virtual BOOL GetCreationTime(FILETIME* pTimeStamp) const;
    virtual BOOL GetLastWriteTime(CTime& refTime) const;
    virtual BOOL GetLastAccessTime(CTime& refTime) const;
    virtual BOOL GetCreationTime(CTime& refTime) const;

    // Whether the match has any of the FILE_ATTRIBUTE_* bits of dwMask.
    virtual BOOL MatchesMask(DWORD dwMask) const;
    // "." or ".." (folders).
    virtual BOOL IsDots() const;
    BOOL IsReadOnly() const;
    BOOL IsDirectory() const;
    BOOL IsCompressed() const;
    BOOL IsSystem() const;
    BOOL IsHidden() const;
    BOOL IsTemporary() const;
    BOOL IsNormal() const;
    BOOL IsArchived() const;

    void Close();
    virtual BOOL FindFile(LPCTSTR pstrName = nullptr, DWORD dwUnused = 0);
    virtual BOOL FindNextFile();

protected:
    const WIN32_FIND_DATA* Found() const;

    std::unique_ptr<WIN32_FIND_DATA> m_pFoundInfo;
    std::unique_ptr<WIN32_FIND_DATA> m_pNextInfo;
    HANDLE m_hContext = nullptr;
    CString m_strRoot;
    TCHAR m_chDirSeparator = u'/';
};
