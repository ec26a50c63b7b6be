/*
 * Keeps a file in one block of heap memory, tracked by a position, a length and a capacity. Seek,
 * SetLength and Write ask GrowFile for more capacity, and GrowFile goes through the virtual Alloc
 * and Realloc, so a derived class can supply its own memory. The length never exceeds the
 * capacity, but a seek can leave the position past the length. m_bAutoDelete decides whether Close
 * frees the block or only forgets it.
 */
#include "platform/mfc/CMemFile.h"

#include "platform/mfc/CException.h"
#include "platform/mfc/CFileException.h"

#include <cstdlib>
#include <cstring>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes) : m_nGrowBytes(nGrowBytes) {}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : m_nGrowBytes(nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    // Virtual calls made here reach this class's own Close and Free, since any derived part is
    // already gone.
    if (m_lpBuffer) Close();
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    // The old buffer is let go before the arguments are checked, so the throw below leaves the
    // file empty.
    if (m_lpBuffer) Close();
    if (!lpBuffer && nBufferSize != 0) AfxThrowInvalidArgException();
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_nBufferSize = nBufferSize;
    // A growable buffer starts empty, a fixed one holds its contents.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_lpBuffer = lpBuffer;
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* buffer = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nFileSize = m_nBufferSize = m_nPosition = 0;
    return buffer;
}

BYTE* CMemFile::Alloc(SIZE_T nBytes) { return static_cast<BYTE*>(std::malloc(nBytes)); }

BYTE* CMemFile::Realloc(BYTE* lpMem, SIZE_T nBytes)
{
    // What realloc does with size zero depends on the library, so that case is settled here.
    if (nBytes == 0) {
        Free(lpMem);
        return nullptr;
    }
    return static_cast<BYTE*>(std::realloc(lpMem, nBytes));
}

BYTE* CMemFile::Memcpy(BYTE* lpMemTarget, const BYTE* lpMemSource, SIZE_T nBytes)
{
    if (nBytes) std::memmove(lpMemTarget, lpMemSource, nBytes);
    return lpMemTarget;
}

void CMemFile::Free(BYTE* lpMem) { std::free(lpMem); }

void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    if (dwNewLen <= m_nBufferSize) return;
    // A fixed buffer stops here, which also keeps the division below from dividing by zero.
    if (m_nGrowBytes == 0) AfxThrowMemoryException();
    // Whole growth steps, checked so that a huge length cannot wrap.
    const SIZE_T steps = (dwNewLen - m_nBufferSize + m_nGrowBytes - 1) / m_nGrowBytes;
    if (steps > (SIZE_MAX - m_nBufferSize) / m_nGrowBytes) AfxThrowMemoryException();
    // With a step of 1024 and no buffer yet, a length of 1500 takes (1500 + 1023) / 1024 = 2
    // steps, so 2048 bytes.
    const SIZE_T newSize = m_nBufferSize + steps * m_nGrowBytes;
    // An attached growable buffer is reallocated (it came from malloc) and
    // stays the caller's: Detach hands it back.
    BYTE* grown = m_lpBuffer ? Realloc(m_lpBuffer, newSize) : Alloc(newSize);
    // The fields change only after success: a failed realloc leaves the old block valid, and the
    // file still points to it.
    if (!grown) AfxThrowMemoryException();
    m_lpBuffer = grown;
    m_nBufferSize = newSize;
}

ULONGLONG CMemFile::GetPosition() const { return m_nPosition; }

BOOL CMemFile::GetStatus(CFileStatus& rStatus) const
{
    rStatus = CFileStatus();
    rStatus.m_size = m_nFileSize;
    return TRUE;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG newPos = 0;
    switch (nFrom) {
    case begin: newPos = lOff; break;
    case current: newPos = static_cast<LONGLONG>(m_nPosition) + lOff; break;
    case end:
        if (lOff > 0) AfxThrowFileException(CFileException::badSeek);
        newPos = static_cast<LONGLONG>(m_nFileSize) + lOff;
        break;
    default: return m_nPosition;
    }
    if (newPos < 0) AfxThrowFileException(CFileException::badSeek);
    // Growing comes before the position is stored, so a throw leaves the position where it was.
    if (static_cast<ULONGLONG>(newPos) > m_nFileSize) GrowFile(static_cast<SIZE_T>(newPos));
    m_nPosition = static_cast<SIZE_T>(newPos);
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > SIZE_MAX) AfxThrowMemoryException();
    if (dwNewLen > m_nBufferSize) GrowFile(static_cast<SIZE_T>(dwNewLen));
    if (dwNewLen > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, static_cast<SIZE_T>(dwNewLen) - m_nFileSize);
    // Cutting 100 bytes down to 50 with the position at 80 moves the position to 50; the capacity
    // stays.
    if (dwNewLen < m_nPosition) m_nPosition = static_cast<SIZE_T>(dwNewLen);
    m_nFileSize = static_cast<SIZE_T>(dwNewLen);
}

ULONGLONG CMemFile::GetLength() const { return m_nFileSize; }

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0) return 0;
    if (!lpBuf) AfxThrowInvalidArgException();
    // The position can lie past the end, where the unsigned subtraction below would wrap.
    if (m_nPosition >= m_nFileSize) return 0;
    const SIZE_T available = m_nFileSize - m_nPosition;
    const UINT n = available < nCount ? static_cast<UINT>(available) : nCount;
    Memcpy(static_cast<BYTE*>(lpBuf), m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0) return;
    if (!lpBuf) AfxThrowInvalidArgException();
    if (nCount > SIZE_MAX - m_nPosition) AfxThrowMemoryException();
    if (m_nPosition + nCount > m_nBufferSize) GrowFile(m_nPosition + nCount);
    // Bytes skipped by a seek past the end read as zeros.
    if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    // With length 10 and position 15, writing 5 bytes has zeroed bytes 10 to 14 by now and ends
    // with length 20.
    Memcpy(m_lpBuffer + m_nPosition, static_cast<const BYTE*>(lpBuf), nCount);
    m_nPosition += nCount;
    if (m_nPosition > m_nFileSize) m_nFileSize = m_nPosition;
}

void CMemFile::LockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

void CMemFile::UnlockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

void CMemFile::Abort() { Close(); }

void CMemFile::Flush() {}

void CMemFile::Close()
{
    m_nPosition = m_nBufferSize = m_nFileSize = 0;
    if (m_lpBuffer && m_bAutoDelete) Free(m_lpBuffer);
    m_lpBuffer = nullptr;
    // A buffer that a later write allocates belongs to this object again.
    m_bAutoDelete = TRUE;
}

CFile* CMemFile::Duplicate() const { AfxThrowNotSupportedException(); }
