#include "editor/document/CSourceDoc.h"

#include "app/AppServices.h"
#include "app/CodePages.h"
#include "editor/document/CSafeSaveFile.h"
#include "editor/document/DocumentHooks.h"
#include "editor/document/TextEncoding.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LinePools.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/synch.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

IMPLEMENT_DYNCREATE(CSourceDoc, CDocument)

namespace {

constexpr size_t kSaveChunk = 1 << 20;

CString Quoted(LPCTSTR path)
{
    CString text = u"\"";
    text += path;
    text += u"\"";
    return text;
}

CString SystemErrorText(int error)
{
    return CString(reinterpret_cast<LPCTSTR>(vesk::Utf8ToUtf16(std::strerror(error)).c_str()));
}

void WriteOutputLine(const CString& text)
{
    if (g_pfnWriteOutput) g_pfnWriteOutput(text);
}

// Reads a whole file and two zero bytes after it. False with a message for
// the user when the file cannot be read as a whole.
bool ReadWholeFile(LPCTSTR path, std::unique_ptr<BYTE[]>& bytes, size_t& size, CString& message)
{
    const std::string native = vesk::NativePath(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        message = u"Cannot open the file " + Quoted(path) + u":\n" + SystemErrorText(errno);
        return false;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        message = u"Cannot open " + Quoted(path) + u": it is not a file.";
        return false;
    }
    // The line store counts characters in int.
    if (st.st_size > off_t(INT_MAX) - 16) {
        ::close(fd);
        message = u"The file " + Quoted(path) + u" is too large to be opened (2 GB or more).";
        return false;
    }
    // Not cleared first: every byte is read over.
    bytes.reset(new (std::nothrow) BYTE[size_t(st.st_size) + 2]);
    if (!bytes) {
        ::close(fd);
        message = u"There is not enough memory to open the file " + Quoted(path) + u".";
        return false;
    }
    size_t got = 0;
    const size_t want = size_t(st.st_size);
    while (got < want) {
        const ssize_t n = ::read(fd, bytes.get() + got, want - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            message = u"Cannot read the file " + Quoted(path) + u":\n" + SystemErrorText(error);
            return false;
        }
        if (n == 0) break; // the file got shorter meanwhile: what is there is the file
        got += size_t(n);
    }
    ::close(fd);
    size = got;
    bytes[got] = bytes[got + 1] = 0;
    return true;
}

bool IsReplacedControl(TCHAR ch)
{
    if (ch == 0) return true;
    if (!g_bCheckControlCharacters) return false;
    const bool control = ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
    const bool white = ch == u'\t' || ch == u'\n' || ch == u'\v' || ch == u'\f' || ch == u'\r';
    return control && !white && ch != 0x1A;
}

const char16_t* LineEndText(int type, int* length)
{
    switch (type) {
    case LINE_END_LF: *length = 1; return u"\n";
    case LINE_END_CR: *length = 1; return u"\r";
    default: *length = 2; return u"\r\n";
    }
}

// Calls `sink` with pieces of the document's save text in order.
template <class Sink> bool ForEachSavePiece(const CSourceDoc& doc, Sink&& sink)
{
    int endLength = 0;
    const char16_t* end = LineEndText(doc.m_nLineEndType, &endLength);
    std::u16string piece;
    piece.reserve(kSaveChunk + 4096);
    CLineData* line = doc.GetLine(0);
    // A document of one empty line is an empty file.
    if (line && !line->NextInDocument() && line->m_nLength == 0 && !doc.m_bEndsWithLineEnd) line = nullptr;
    while (line) {
        CLineData* next = line->NextInDocument();
        piece.append(line->m_pText, size_t(line->m_nLength));
        if (next || doc.m_bEndsWithLineEnd) piece.append(end, size_t(endLength));
        if (piece.size() >= kSaveChunk) {
            if (!sink(piece, false)) return false;
        }
        line = next;
    }
    return sink(piece, true);
}

} // namespace

CSourceDoc::CSourceDoc() : m_nCodePage(g_defaultCodePage) {}

CSourceDoc::~CSourceDoc()
{
    m_lines.ClearLines();
}

void CSourceDoc::DeleteContents()
{
    m_lines.ClearLines();
    m_pDecodedText.reset();
    m_bTextDiffersFromFile = FALSE;
}

BOOL CSourceDoc::OnNewDocument()
{
    if (IsBusy()) return TRUE;
    if (!CDocument::OnNewDocument()) return FALSE;
    AddInitialLine();
    return TRUE;
}

BOOL CSourceDoc::OnOpenDocument(LPCTSTR lpszPathName)
{
    return OpenFile(lpszPathName, true);
}

CLineData* CSourceDoc::GetLine(int lineNumber) const
{
    return m_lines.GetLine(lineNumber);
}

CLineData* CSourceDoc::GetRowLine(int row) const
{
    return m_lines.GetAt(row);
}

void CSourceDoc::AddInitialLine()
{
    if (m_lines.GetLineCount() > 0) return;
    LineOutlineInfo outline;
    m_lines.AppendLine(AllocLineData(&outline));
}

BOOL CSourceDoc::OpenFile(LPCTSTR path, bool interactive)
{
    if (m_bLoading) return FALSE;
    std::unique_ptr<BYTE[]> bytes;
    size_t size = 0;
    CString message;
    if (!ReadWholeFile(path, bytes, size, message)) {
        AppServices::MessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    m_bLoading = TRUE;
    DecodedText decoded;
    const bool ok = DecodeFileText(path, bytes.get(), size, interactive, decoded);
    // The bytes are not needed past here; the decoded text is.
    bytes.reset();
    if (!ok) {
        m_bLoading = FALSE;
        return FALSE;
    }
    const BOOL differs = m_bTextDiffersFromFile;
    DeleteContents();
    m_bTextDiffersFromFile = differs;
    BuildLinesFromText(decoded.text.get(), decoded.length);
    m_pDecodedText = std::move(decoded.text);
    AddInitialLine();
    SetModifiedFlag(FALSE);
    const DWORD attributes = GetFileAttributes(path);
    m_bReadOnlyAttribute = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    RecordFileTime(path);
    // No outside-change check within the next second.
    m_dwLastChangeCheck = GetTickCount();
    m_bLoading = FALSE;
    return TRUE;
}

bool CSourceDoc::DecodeFileText(LPCTSTR path, const BYTE* bytes, size_t length, bool check, DecodedText& out)
{
    m_bTextDiffersFromFile = FALSE;
    m_strLoadWarning.Empty();
    int codePage = g_defaultCodePage;
    GetFileCodePage(codePage, path);
    m_nCodePage = codePage;

    int markLength = 0;
    const int marked = CodePageFromByteOrderMark(bytes, length, &markLength);
    if (marked < 0) {
        AppServices::MessageBox(u"UTF-32 files cannot be opened by this program", MB_OK);
        return false;
    }
    if (marked > 0) {
        m_nCodePage = marked;
        SetFileCodePage(marked, path, false);
    } else {
        if (GetDocTemplate() && g_pfnRunOnEventScript) {
            const size_t shown = length < 5120 ? length : 5120;
            const size_t upToZero = strnlen(reinterpret_cast<const char*>(bytes), shown);
            CString result;
            if (g_pfnRunOnEventScript(this, u"onSetCodepage.script",
                                      MultiByteToNewWide(reinterpret_cast<LPCSTR>(bytes), int(upToZero)), result)) {
                const std::string number = vesk::Utf16ToUtf8(static_cast<LPCTSTR>(result));
                char* stop = nullptr;
                const long value = std::strtol(number.c_str(), &stop, 10);
                if (!number.empty() && stop && *stop == 0 && value >= 0 && value <= 0xFFFF) {
                    m_nCodePage = int(value);
                    SetFileCodePage(m_nCodePage, path, false);
                }
            }
        }
        int sniffed = 0;
        if (m_nCodePage != CP_UTF16LE_NOBOM && m_nCodePage != CP_UTF16BE_NOBOM &&
            DetectUtf16(length, bytes, sniffed)) {
            CString question;
            question.Format(sniffed == CP_UTF16LE_NOBOM
                                ? u"The file %s looks like it is encoded as a UTF-16LE file. Do you want to open the file in that format?"
                                : u"The file %s looks like it is encoded as a UTF-16BE file. Do you want to open the file in that format?",
                            path);
            if (AppServices::MessageBox(WrapMessageText(question), MB_YESNO | MB_ICONQUESTION) == IDYES) {
                m_nCodePage = sniffed;
                SetFileCodePage(sniffed, path, false);
            }
        }
    }
    if (!DecodeBytes(m_nCodePage, bytes + markLength, length - size_t(markLength), out)) {
        CString message = u"The file " + Quoted(path);
        message += u" cannot be decoded in its code page or is too large for the memory available.";
        AppServices::MessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (out.lossy) {
        m_bTextDiffersFromFile = TRUE;
        CString warning;
        warning.Format(u"Warning: File: \"%s\"\r\ncontains bytes that are not valid in code page %d. They have been "
                       u"replaced with '\xFFFD' in memory.\r\n",
                       path, m_nCodePage);
        m_strLoadWarning = warning;
        WriteOutputLine(warning);
    }
    if (check) {
        // Every character is checked; none after the first zero is dropped.
        int replaced = 0;
        TCHAR* text = out.text.get();
        for (int i = 0; i < out.length; ++i) {
            if (IsReplacedControl(text[i])) {
                text[i] = g_chBadCharacter;
                ++replaced;
            }
        }
        if (replaced > 0) {
            m_bTextDiffersFromFile = TRUE;
            CString warning = u"Warning: File: \"";
            warning += path;
            warning += u"\"";
            warning += g_bCheckControlCharacters
                           ? u"\r\ncontains invalid characters. Invalid characters in memory version have been replaced with '"
                           : u"\ncontains null characters. Null characters in memory version have been replaced with '";
            warning += CString(g_chBadCharacter, 1);
            warning += u"'.\r\n";
            m_strLoadWarning += warning;
            WriteOutputLine(warning);
        }
    }
    return true;
}

void CSourceDoc::BuildLinesFromText(TCHAR* text, int length)
{
    int first = 0;
    while (first < length && text[first] != u'\r' && text[first] != u'\n') ++first;
    if (first < length) {
        if (text[first] == u'\n') m_nLineEndType = LINE_END_LF;
        else m_nLineEndType = first + 1 < length && text[first + 1] == u'\n' ? LINE_END_CRLF : LINE_END_CR;
    }
    m_bEndsWithLineEnd = FALSE;
    if (GetDocTemplate() && g_pfnRunOnNotifyScript)
        g_pfnRunOnNotifyScript(this, u"onConfigureEditor.script", CString(text, length < 128 ? length : 128));
    const int characters = length;
    m_lines.SetSize(0, characters / 25 > 100 ? characters / 25 : 100);
    CLineData* previous = nullptr;
    int start = 0;
    for (;;) {
        int end = start;
        while (end < length && text[end] != u'\r' && text[end] != u'\n') ++end;
        CLineData* line = AllocLineData(nullptr);
        m_lines.AppendLine(line, previous);
        previous = line;
        if (end == length) {
            line->SetText(text + start, end - start, 4, nullptr, FALSE);
            break;
        }
        int next = end + 1;
        if (next < length && text[next] != text[end] && (text[next] == u'\r' || text[next] == u'\n')) ++next;
        text[end] = 0;
        line->SetText(text + start, end - start, 4, nullptr, FALSE);
        if (next == length) {
            m_bEndsWithLineEnd = TRUE;
            break;
        }
        start = next;
    }
}

std::u16string CSourceDoc::GetSaveText() const
{
    std::u16string all;
    ForEachSavePiece(*this, [&all](std::u16string& piece, bool) {
        all += piece;
        piece.clear();
        return true;
    });
    return all;
}

bool CSourceDoc::WriteTo(const CString& path, int codePage, bool refuseUnrepresentable, bool& unrepresentable,
                         CString& error)
{
    unrepresentable = false;
    CSafeSaveFile file;
    if (!file.Open(path, error)) return false;
    std::string bytes;
    bool firstPiece = true;
    const bool ok = ForEachSavePiece(*this, [&](std::u16string& piece, bool last) {
        // A surrogate pair is never split between two pieces.
        char16_t held = 0;
        if (!last && !piece.empty() && piece.back() >= 0xD800 && piece.back() <= 0xDBFF) {
            held = piece.back();
            piece.pop_back();
        }
        bool lacking = false;
        if (!EncodeText(codePage, piece.data(), piece.size(), bytes, &lacking, firstPiece)) {
            error = u"The text of " + Quoted(path) + u" cannot be converted to its code page.";
            return false;
        }
        if (lacking) {
            unrepresentable = true;
            if (refuseUnrepresentable) return false;
        }
        firstPiece = false;
        piece.clear();
        if (held) piece.push_back(held);
        return file.Write(bytes.data(), bytes.size(), error);
    });
    if (!ok) {
        file.Abort();
        return false;
    }
    return file.Close(error);
}

BOOL CSourceDoc::OnSaveDocument(LPCTSTR lpszPathName)
{
    const CString path = lpszPathName;
    const DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        AppServices::MessageBox(u"The file " + Quoted(path) + u" is a read-only file. You must save to a different file.",
                                MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (m_bTextDiffersFromFile) {
        CString question = u"The file " + Quoted(GetPathName());
        question += u" was not read exactly as it is on disk: some of its characters were replaced when it was "
                    u"opened. Saving writes the replaced characters. Save anyway?";
        if (AppServices::MessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return FALSE;
    }
    // The document keeps its own code page, also under a new name; the user
    // changes it through the code-page command.
    const int codePage = m_nCodePage;
    m_bSaving = TRUE;
    CString error;
    bool unrepresentable = false;
    bool ok = WriteTo(path, codePage, true, unrepresentable, error);
    if (!ok && unrepresentable) {
        CString question;
        question.Format(u"Some characters of %s cannot be represented in code page %d and would be saved as its "
                        u"default character. Save anyway?",
                        static_cast<LPCTSTR>(Quoted(path)), codePage);
        if (AppServices::MessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
            error.Empty();
            ok = WriteTo(path, codePage, false, unrepresentable, error);
        }
        if (!ok && error.IsEmpty()) {
            m_bSaving = FALSE;
            return FALSE;
        }
    }
    m_bSaving = FALSE;
    if (!ok) {
        CString message = u"Failed to save document.\n";
        message += error;
        AppServices::MessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    SetFileCodePage(codePage, path, false);
    RecordFileTime(path);
    m_bTextDiffersFromFile = FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CSourceDoc::ChangeCodePage(const CString& codePageText)
{
    const int codePage = int(std::strtol(vesk::Utf16ToUtf8(static_cast<LPCTSTR>(codePageText)).c_str(), nullptr, 10));
    if (codePage == m_nCodePage) return;
    m_nCodePage = codePage;
    // Recorded before any reload, so that the reload reads in the new page.
    if (!GetPathName().IsEmpty()) SetFileCodePage(codePage, GetPathName(), false);
    if (AppServices::MessageBox(u"Do you want to reload this document to update the \ncode page change? Choose no if "
                                u"the page is currently \ncorrect. Choose yes if the page is not correct.",
                                MB_YESNO) == IDYES &&
        !GetPathName().IsEmpty()) {
        OpenFile(GetPathName(), true);
        m_nCodePage = codePage;
    }
    SetModifiedFlag(TRUE);
}
