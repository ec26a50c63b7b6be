// The framework's file class over the layer's file handles (CreateFile and
// the calls on a handle).
//
// Open maps the mode flags to CreateFile: modeRead/modeWrite/modeReadWrite
// to the access, shareExclusive (and shareCompat) / shareDenyWrite /
// shareDenyRead / shareDenyNone to the share mode, modeCreate to
// CREATE_ALWAYS (OPEN_ALWAYS with modeNoTruncate) and no modeCreate to
// OPEN_EXISTING; typeText/typeBinary matter only to CStdioFile. A failed
// Open returns FALSE and fills the caller's CFileException (cause from the
// system error, the error, the name as given); the constructor taking a
// name throws it instead. Read, Write, Seek, SetLength, Flush and Close
// throw CFileException on failure; a short write throws diskFull. The
// destructor closes the file without throwing (Abort), where the framework's
// Close could throw out of a destructor.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/CTime.h"

class CFileException;

struct CFileStatus {
    CTime m_ctime;         // creation (reads as the last write here)
    CTime m_mtime;         // last write
    CTime m_atime;         // last access
    ULONGLONG m_size = 0;  // bytes
    BYTE m_attribute = 0;  // CFile::Attribute bits
    BYTE m_padding = 0;
    TCHAR m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)

    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        typeUnicode = 0x0400,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
        osNoBuffer = 0x10000,
        osWriteThrough = 0x20000,
        osRandomAccess = 0x40000,
        osSequentialScan = 0x80000,
    };
    enum Attribute : BYTE {
        normal = 0x00,
        readOnly = 0x01,
        hidden = 0x02,
        system = 0x04,
        volume = 0x08,
        directory = 0x10,
        archive = 0x20,
    };
    enum SeekPosition : UINT { begin = 0x0, current = 0x1, end = 0x2 };

    static const HANDLE hFileNull;

    CFile();
    // Wraps an open handle; the file does not close it.
    explicit CFile(HANDLE hFile);
    // Opens the file or throws CFileException.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;

    operator HANDLE() const { return m_hFile; }

    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    virtual ULONGLONG GetPosition() const;
    virtual BOOL GetStatus(CFileStatus& rStatus) const;
    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual CString GetFilePath() const;
    virtual void SetFilePath(LPCTSTR lpszNewName);

    static void PASCAL Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName);
    static void PASCAL Remove(LPCTSTR lpszFileName);
    // FALSE when the file cannot be found.
    static BOOL PASCAL GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus);
    // Sets the times that are not 0 and the attributes.
    static void PASCAL SetStatus(LPCTSTR lpszFileName, const CFileStatus& status);

    ULONGLONG SeekToEnd();
    void SeekToBegin();

    virtual CFile* Duplicate() const;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual ULONGLONG GetLength() const;
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual void LockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    // Closes without throwing.
    virtual void Abort();
    virtual void Flush();
    virtual void Close();

    HANDLE m_hFile;

protected:
    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};

namespace vesk {
// The last component of a path ('/' or '\' separated), and that without its
// extension.
CString PathLeafName(const CString& path);
CString PathLeafTitle(const CString& path);
// The absolute form of a path as GetFullPathName gives it.
CString FullPathOf(LPCTSTR path);
} // namespace vesk
