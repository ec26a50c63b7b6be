/*
 * Carries out file operations on a COM stream and turns failed seeks, transfers and size calls
 * into exceptions. Attach takes a reference, Detach hands it over and Abort releases it; Close and
 * the destructor both go through Abort. With no stream attached, positioning and sizing throw
 * fileNotFound, while Flush and Abort do nothing.
 */
#include "platform/mfc/COleStreamFile.h"

#include "platform/com/objidl.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFileException.h"

IMPLEMENT_DYNAMIC(COleStreamFile, CFile)

COleStreamFile::COleStreamFile(IStream* stream) { Attach(stream); }

COleStreamFile::~COleStreamFile() { Abort(); }

void COleStreamFile::Attach(IStream* stream)
{
    // The new stream is referenced before the old one is released, so attaching the stream already
    // held cannot drop its last reference in between.
    if (stream) stream->AddRef();
    if (m_pStream) m_pStream->Release();
    m_pStream = stream;
}

IStream* COleStreamFile::Detach()
{
    IStream* stream = m_pStream;
    m_pStream = nullptr;
    return stream;
}

ULONGLONG COleStreamFile::GetPosition() const
{
    if (!m_pStream) AfxThrowFileException(CFileException::fileNotFound);
    // Moving by 0 from the current place changes nothing and reports the position.
    LARGE_INTEGER none{};
    ULARGE_INTEGER at{};
    if (FAILED(m_pStream->Seek(none, STREAM_SEEK_CUR, &at))) AfxThrowFileException(CFileException::badSeek);
    return at.QuadPart;
}

ULONGLONG COleStreamFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (!m_pStream) AfxThrowFileException(CFileException::fileNotFound);
    // An nFrom other than begin or end counts from the current position.
    const DWORD origin = nFrom == CFile::begin ? STREAM_SEEK_SET : nFrom == CFile::end ? STREAM_SEEK_END : STREAM_SEEK_CUR;
    LARGE_INTEGER move{};
    move.QuadPart = lOff;
    ULARGE_INTEGER at{};
    if (FAILED(m_pStream->Seek(move, origin, &at))) AfxThrowFileException(CFileException::badSeek);
    return at.QuadPart;
}

void COleStreamFile::SetLength(ULONGLONG dwNewLen)
{
    if (!m_pStream) AfxThrowFileException(CFileException::fileNotFound);
    ULARGE_INTEGER size{};
    size.QuadPart = dwNewLen;
    if (FAILED(m_pStream->SetSize(size))) AfxThrowFileException(CFileException::diskFull);
}

ULONGLONG COleStreamFile::GetLength() const
{
    if (!m_pStream) AfxThrowFileException(CFileException::fileNotFound);
    STATSTG stat{};
    // STATFLAG_NONAME leaves out the stream's name, which would otherwise have to be freed here.
    if (FAILED(m_pStream->Stat(&stat, STATFLAG_NONAME))) AfxThrowFileException(CFileException::genericException);
    return stat.cbSize.QuadPart;
}

UINT COleStreamFile::Read(void* lpBuf, UINT nCount)
{
    // A count of 0 returns before the checks, so a null buffer or an absent stream is no error
    // then.
    if (nCount == 0) return 0;
    if (!lpBuf) AfxThrowInvalidArgException();
    if (!m_pStream) AfxThrowFileException(CFileException::fileNotFound);
    ULONG read = 0;
    if (FAILED(m_pStream->Read(lpBuf, nCount, &read))) AfxThrowFileException(CFileException::genericException);
    return read;
}

void COleStreamFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0) return;
    if (!lpBuf) AfxThrowInvalidArgException();
    if (!m_pStream) AfxThrowFileException(CFileException::fileNotFound);
    ULONG written = 0;
    // A short write fails too: 60 of 100 bytes taken throws diskFull.
    if (FAILED(m_pStream->Write(lpBuf, nCount, &written)) || written != nCount)
        AfxThrowFileException(CFileException::diskFull);
}

void COleStreamFile::Abort()
{
    if (m_pStream) m_pStream->Release();
    m_pStream = nullptr;
}

void COleStreamFile::Flush()
{
    if (m_pStream) m_pStream->Commit(0);
}

void COleStreamFile::Close() { Abort(); }

CFile* COleStreamFile::Duplicate() const { AfxThrowNotSupportedException(); }
