// A file read and written through a C run-time stream (m_pStream), with the
// framework's text mode: unless the open flags say typeBinary, CR LF reads
// as LF and LF is written as CR LF, and strings are 8-bit text in the
// process code page. In binary mode strings are UTF-16LE units, as the
// wide stream functions write them, and nothing is translated.
//
// Open opens the file as CFile does (so share modes hold) and puts a stream
// on it in the run time's mode for the flags: modeCreate "w" (or "a" with
// modeNoTruncate), modeWrite without modeCreate "a" (writes go to the end),
// modeRead "r"; '+' when reading and writing are both asked for.
//
// ReadString(CString&) reads one line without its line end and returns
// FALSE only at the end of the file (an empty line is TRUE). The LPTSTR
// form stores at most nMax - 1 characters including the LF, as fgetws does.
// Failures throw CFileException (genericException for reading, diskFull
// for writing, badSeek for seeking).
#pragma once

#include "platform/mfc/CFile.h"

#include <cstdio>

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)

    CStdioFile();
    // Wraps an open stream (text mode); the file does not close it.
    explicit CStdioFile(FILE* pOpenStream);
    // Opens the file or throws CFileException.
    CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;

    virtual void WriteString(LPCTSTR lpsz);
    virtual LPTSTR ReadString(LPTSTR lpsz, UINT nMax);
    virtual BOOL ReadString(CString& rString);

    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile* Duplicate() const override;

    FILE* m_pStream;

protected:
    // The next character with CR LF read as LF in text mode; EOF at the end.
    int GetChar();
    // The next line's bytes (text mode) with its LF; false at the end.
    bool ReadLineBytes(std::string& line, bool& translatedCrLf);
    [[noreturn]] void ThrowStreamError(int cause) const;

    bool m_bText = true;
};
