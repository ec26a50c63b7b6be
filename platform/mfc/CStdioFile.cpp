/*
 * Puts a buffered C stream over a file opened by CFile. Open lets CFile do the opening, then hands
 * a duplicate of its descriptor to fdopen, so Close and Abort have both a stream and a CFile
 * handle to release. In text mode a CR LF in the file reads as LF and an LF is written as CR LF;
 * in binary mode the string calls move raw 16-bit units. Positions and lengths count bytes in the
 * file, not translated characters.
 */
#include "platform/mfc/CStdioFile.h"

#include "platform/base/utf.h"
#include "platform/base/file.h"
#include "platform/base/format.h"
#include "platform/base/handle.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFileException.h"

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

namespace {

// Wide text in the process code page: the inverse of vesk::AnsiToWide.
std::string NarrowText(std::u16string_view wide) { return vesk::Utf16ToUtf8(wide); }

} // namespace

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

CStdioFile::CStdioFile(FILE* pOpenStream) : m_pStream(pOpenStream) {}

CStdioFile::CStdioFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_pStream(nullptr)
{
    // A throw from a constructor skips the destructor, so Open has to release everything itself
    // when it fails.
    CFileException error;
    if (!Open(lpszFileName, nOpenFlags, &error))
        AfxThrowFileException(error.m_cause, error.m_lOsError, error.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    if (m_pStream && m_bCloseOnDelete) Abort();
}

BOOL CStdioFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError)
{
    m_pStream = nullptr;
    if (!CFile::Open(lpszFileName, nOpenFlags & ~static_cast<UINT>(typeText), pError)) return FALSE;

    std::string mode;
    // Examples: modeCreate with modeWrite gives "w", modeCreate with modeReadWrite gives "w+", and
    // modeReadWrite alone gives "r+". fdopen never truncates, so emptying the file is left to
    // CFile::Open.
    if (nOpenFlags & modeCreate) mode = (nOpenFlags & modeNoTruncate) ? "a" : "w";
    else if (nOpenFlags & modeWrite) mode = "a";
    else mode = "r";
    if ((mode[0] == 'r' && (nOpenFlags & modeReadWrite)) || (mode[0] != 'r' && !(nOpenFlags & modeWrite)))
        mode += '+';
    m_bText = !(nOpenFlags & typeBinary);

    const int fd = vesk::FileDescriptorOf(m_hFile);
    // The stream gets a descriptor of its own, because fclose closes the one it holds and CFile
    // closes the other. The close-on-exec flag keeps the copy from leaking into programs started
    // later.
    const int copy = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 0) : -1;
    m_pStream = copy >= 0 ? fdopen(copy, mode.c_str()) : nullptr;
    if (!m_pStream) {
        // Saved before close can overwrite it. When fdopen fails the copy belongs to no stream and
        // has to be closed here.
        const int error = errno;
        if (copy >= 0) close(copy);
        if (pError) {
            pError->m_lOsError = error;
            pError->m_cause = CFileException::ErrnoToException(error);
            pError->m_strFileName = lpszFileName;
        }
        CFile::Abort();
        return FALSE;
    }
    return TRUE;
}

void CStdioFile::ThrowStreamError(int cause) const
{
    // errno is read before any other call. The stream's error flag is cleared so that later ferror
    // tests do not report this failure again.
    const int error = errno;
    if (m_pStream) clearerr(m_pStream);
    AfxThrowFileException(cause, error, m_strFileName);
}

// A CR not followed by LF is returned as it is and the byte after it is pushed back. One byte of
// pushback is all that ungetc guarantees, and no more is needed.
int CStdioFile::GetChar()
{
    int c = getc(m_pStream);
    if (c == '\r' && m_bText) {
        const int next = getc(m_pStream);
        if (next == '\n') return '\n';
        if (next != EOF) ungetc(next, m_pStream);
    }
    return c;
}

// Keeps the LF in the line, so a blank line is told apart from the end of the file, where the line
// is empty and the result false. translatedCrLf tells the caller that the file gave one byte more
// than the line holds.
bool CStdioFile::ReadLineBytes(std::string& line, bool& translatedCrLf)
{
    line.clear();
    translatedCrLf = false;
    for (;;) {
        int c = getc(m_pStream);
        if (c == EOF) break;
        if (c == '\r' && m_bText) {
            const int next = getc(m_pStream);
            if (next == '\n') {
                translatedCrLf = true;
                c = '\n';
            } else if (next != EOF) {
                ungetc(next, m_pStream);
            }
        }
        line += static_cast<char>(c);
        if (c == '\n') break;
    }
    if (ferror(m_pStream)) ThrowStreamError(CFileException::genericException);
    return !line.empty();
}

BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    std::u16string line;
    if (m_bText) {
        std::string bytes;
        bool crlf = false;
        if (!ReadLineBytes(bytes, crlf)) return FALSE;
        line = vesk::AnsiToWide(bytes);
    } else {
        for (;;) {
            char16_t unit = 0;
            const std::size_t n = fread(&unit, 1, sizeof unit, m_pStream);
            // A single odd byte at the end of the file is not a full unit and is dropped.
            if (n < sizeof unit) break;
            line += unit;
            if (unit == u'\n') break;
        }
        if (ferror(m_pStream)) ThrowStreamError(CFileException::genericException);
        if (line.empty()) return FALSE;
    }
    // The newline goes only after the test for an empty read, so a blank line returns TRUE with an
    // empty string and FALSE means the end of the file.
    if (!line.empty() && line.back() == u'\n') line.pop_back();
    rString = CString(std::u16string_view(line));
    return TRUE;
}

// nMax includes the terminator. Unlike the CString form, this one keeps the newline, which shows
// the caller whether the line was complete.
LPTSTR CStdioFile::ReadString(LPTSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0) AfxThrowInvalidArgException();
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    const std::size_t room = nMax - 1;
    std::u16string line;
    if (m_bText) {
        std::string bytes;
        bool crlf = false;
        if (!ReadLineBytes(bytes, crlf)) return nullptr;
        line = vesk::AnsiToWide(bytes);
        if (line.size() > room) {
            // Give back what does not fit, for the next call.
            const std::string rest = NarrowText(std::u16string_view(line).substr(room));
            // Example: nMax 4 on "abcdef" CR LF. The line is "abcdef" and LF, room is 3 and the
            // rest, "def" and LF, is 4 bytes; with the dropped CR the stream goes back 5 of 8
            // bytes and the next call starts at "d". This relies on NarrowText giving back as many
            // bytes as AnsiToWide took in.
            const long back = static_cast<long>(rest.size()) + (crlf ? 1 : 0);
            line.resize(room);
            if (fseek(m_pStream, -back, SEEK_CUR) != 0) ThrowStreamError(CFileException::badSeek);
        }
    } else {
        while (line.size() < room) {
            char16_t unit = 0;
            if (fread(&unit, 1, sizeof unit, m_pStream) < sizeof unit) break;
            line += unit;
            if (unit == u'\n') break;
        }
        if (ferror(m_pStream)) ThrowStreamError(CFileException::genericException);
        if (line.empty()) return nullptr;
    }
    std::copy(line.begin(), line.end(), lpsz);
    lpsz[line.size()] = 0;
    return lpsz;
}

void CStdioFile::WriteString(LPCTSTR lpsz)
{
    if (!lpsz) AfxThrowInvalidArgException();
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    std::u16string_view text(lpsz);
    bool ok = true;
    if (m_bText) {
        std::string bytes = NarrowText(text);
        std::string out;
        out.reserve(bytes.size());
        // Each LF gets a CR in front, so "a", LF, "b" becomes 4 bytes. Callers pass LF alone as
        // the line end; none is added here.
        for (char c : bytes) {
            if (c == '\n') out += '\r';
            out += c;
        }
        ok = fwrite(out.data(), 1, out.size(), m_pStream) == out.size();
    } else {
        ok = fwrite(text.data(), sizeof(char16_t), text.size(), m_pStream) == text.size();
    }
    if (!ok) ThrowStreamError(CFileException::diskFull);
}

ULONGLONG CStdioFile::GetPosition() const
{
    const long pos = m_pStream ? ftell(m_pStream) : -1;
    if (pos < 0) AfxThrowFileException(CFileException::invalidFile, errno, m_strFileName);
    return static_cast<ULONGLONG>(pos);
}

ULONGLONG CStdioFile::GetLength() const
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    // The position is remembered and restored, so asking for the length does not disturb reading
    // or writing.
    const long current = ftell(m_pStream);
    if (current < 0 || fseek(m_pStream, 0, SEEK_END) != 0)
        AfxThrowFileException(CFileException::invalidFile, errno, m_strFileName);
    const long length = ftell(m_pStream);
    if (length < 0 || fseek(m_pStream, current, SEEK_SET) != 0)
        AfxThrowFileException(CFileException::invalidFile, errno, m_strFileName);
    return static_cast<ULONGLONG>(length);
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    // An unknown nFrom becomes -1 and is thrown as badSeek, like a seek that fails.
    const int origin = nFrom == begin ? SEEK_SET : nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : -1;
    if (origin < 0 || fseek(m_pStream, static_cast<long>(lOff), origin) != 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_strFileName);
    return GetPosition();
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0) return 0;
    if (!lpBuf) AfxThrowInvalidArgException();
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    UINT n = 0;
    // nCount limits the bytes after translation, so the file position can move further than the
    // returned count. Fewer than nCount means the end of the file was reached.
    if (m_bText) {
        BYTE* out = static_cast<BYTE*>(lpBuf);
        for (int c; n < nCount && (c = GetChar()) != EOF;) out[n++] = static_cast<BYTE>(c);
    } else {
        n = static_cast<UINT>(fread(lpBuf, 1, nCount, m_pStream));
    }
    if (ferror(m_pStream)) ThrowStreamError(CFileException::genericException);
    return n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0) return;
    if (!lpBuf) AfxThrowInvalidArgException();
    if (!m_pStream) AfxThrowFileException(CFileException::invalidFile, -1, m_strFileName);
    bool ok = true;
    if (m_bText) {
        const BYTE* in = static_cast<const BYTE*>(lpBuf);
        // The added CRs are not part of nCount, and the loop stops at the first byte that fails.
        for (UINT i = 0; i < nCount && ok; ++i) {
            if (in[i] == '\n') ok = putc('\r', m_pStream) != EOF;
            if (ok) ok = putc(in[i], m_pStream) != EOF;
        }
    } else {
        ok = fwrite(lpBuf, 1, nCount, m_pStream) == nCount;
    }
    if (!ok) ThrowStreamError(CFileException::genericException);
}

void CStdioFile::LockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

void CStdioFile::UnlockRange(ULONGLONG, ULONGLONG) { AfxThrowNotSupportedException(); }

// Closes without reporting a failure. A stream that is not to be closed on delete is only let go
// and stays open for its owner.
void CStdioFile::Abort()
{
    if (m_pStream && m_bCloseOnDelete) fclose(m_pStream);
    m_pStream = nullptr;
    CFile::Abort();
}

void CStdioFile::Flush()
{
    if (m_pStream && fflush(m_pStream) != 0) ThrowStreamError(CFileException::diskFull);
}

void CStdioFile::Close()
{
    int result = 0;
    if (m_pStream && m_bCloseOnDelete) result = fclose(m_pStream);
    // errno and the file name are saved before CFile::Abort can change them. The exception comes
    // last, so a failed final flush still leaves the object closed.
    const int error = errno;
    m_pStream = nullptr;
    const CString name = m_strFileName;
    CFile::Abort();
    if (result != 0) AfxThrowFileException(CFileException::diskFull, error, name);
}

CFile* CStdioFile::Duplicate() const { AfxThrowNotSupportedException(); }
