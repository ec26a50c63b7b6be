// A file in memory. Its buffer grows in steps of the growth size (1024 by
// default); a buffer attached with a growth size of 0 cannot grow, and
// writing past it throws CMemoryException. Seeking past the end grows the
// buffer but not the length. The buffer comes from malloc: Detach hands it
// (and its ownership) to the caller, who frees it with free(). An attached
// buffer with a growth size must come from malloc too: growing reallocates
// it, and it stays the caller's (Close does not free it; Detach returns it).
#pragma once

#include "platform/mfc/CFile.h"

class CMemFile : public CFile {
    DECLARE_DYNAMIC(CMemFile)

    explicit CMemFile(UINT nGrowBytes = 1024);
    // Works on the caller's buffer (which it never frees); nBufferSize
    // bytes of it are the file's contents. nGrowBytes 0 keeps it fixed.
    CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    ~CMemFile() override;

    void Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes = 0);
    // The buffer; the file is empty afterwards.
    BYTE* Detach();

    ULONGLONG GetPosition() const override;
    BOOL GetStatus(CFileStatus& rStatus) const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetLength() const override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile* Duplicate() const override;

protected:
    virtual BYTE* Alloc(SIZE_T nBytes);
    virtual BYTE* Realloc(BYTE* lpMem, SIZE_T nBytes);
    virtual BYTE* Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes);
    virtual void Free(BYTE* lpMem);
    virtual void GrowFile(SIZE_T dwNewLen);

    SIZE_T m_nGrowBytes;
    SIZE_T m_nPosition = 0;
    SIZE_T m_nBufferSize = 0;
    SIZE_T m_nFileSize = 0;
    BYTE* m_lpBuffer = nullptr;
    BOOL m_bAutoDelete = TRUE;
};
