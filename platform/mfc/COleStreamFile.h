// A file over a COM stream: reads, writes and seeks go straight to the
// stream, so an archive on it takes from the stream only what it reads
// (and, when it closes, gives back what it read ahead). The file holds one
// reference to the stream from Attach until Detach, Close or Abort.
#pragma once

#include "platform/mfc/CFile.h"

struct IStream;

class COleStreamFile : public CFile {
    DECLARE_DYNAMIC(COleStreamFile)
public:
    explicit COleStreamFile(IStream* stream = nullptr);
    ~COleStreamFile() override;

    void Attach(IStream* stream);
    // The stream, with the file's reference passed to the caller.
    IStream* Detach();
    IStream* GetStream() const { return m_pStream; }

    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    void SetLength(ULONGLONG dwNewLen) override;
    ULONGLONG GetLength() const override;
    // Fewer bytes than asked only at the stream's end; a failing stream
    // throws CFileException.
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void LockRange(ULONGLONG, ULONGLONG) override {}
    void UnlockRange(ULONGLONG, ULONGLONG) override {}
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile* Duplicate() const override;

private:
    IStream* m_pStream = nullptr;
};
