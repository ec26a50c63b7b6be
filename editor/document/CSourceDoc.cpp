#include "editor/document/CSourceDoc.h"

#include "app/shared/AppServices.h"
#include "app/shared/CodePages.h"
#include "app/shared/EventScripts.h"
#include "editor/document/AuxInfo.h"
#include "editor/document/CLoadProgress.h"
#include "editor/document/CSafeSaveFile.h"
#include "editor/document/DocumentHooks.h"
#include "editor/document/TextEncoding.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/LinePools.h"
#include "editor/lines/TabText.h"
#include "editor/seams/MainWindowMessages.h"
#include "editor/view/CSourceEdit.h"
#include "platform/mfc/CDocTemplate.h"
#include "platform/mfc/CFile.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/base/synch.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

IMPLEMENT_DYNCREATE(CSourceDoc, CEditorsDoc)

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

// The size of the pieces a file is read in: small enough to stay in the
// cache between reading and decoding, large enough for few system calls.
constexpr size_t kReadChunk = 1 << 20;

} // namespace

// A file opened for reading, its size when opened and its bytes in pieces.
class FileReader {
public:
    ~FileReader()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Open(LPCTSTR path, CString& message)
    {
        m_path = path;
        const std::string native = vesk::NativePath(path);
        m_fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            message = u"Cannot open the file " + Quoted(path) + u":\n" + SystemErrorText(errno);
            return false;
        }
        struct stat st {};
        if (fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            message = u"Cannot open " + Quoted(path) + u": it is not a file.";
            return false;
        }
        // The line store counts characters in int.
        if (st.st_size > off_t(INT_MAX) - 16) {
            message = u"The file " + Quoted(path) + u" is too large to be opened (2 GB or more).";
            return false;
        }
        m_size = size_t(st.st_size);
        return true;
    }
    // Fills `buffer` with up to `want` bytes, fewer only at the end of the
    // file; never reads past the size the file had when opened (what was
    // appended since is not part of this reading).
    bool Read(BYTE* buffer, size_t want, size_t& got, CString& message)
    {
        got = 0;
        if (want > m_size - m_read) want = m_size - m_read;
        while (got < want) {
            const ssize_t n = ::read(m_fd, buffer + got, want - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                message = u"Cannot read the file " + Quoted(m_path) + u":\n" + SystemErrorText(errno);
                return false;
            }
            if (n == 0) {
                // The file got shorter meanwhile: what is there is the file.
                m_size = m_read + got;
                break;
            }
            got += size_t(n);
        }
        m_read += got;
        return true;
    }
    size_t Size() const { return m_size; }
    size_t ReadSoFar() const { return m_read; }
    bool AtEnd() const { return m_read >= m_size; }
    const CString& Path() const { return m_path; }

private:
    int m_fd = -1;
    size_t m_size = 0;
    size_t m_read = 0;
    CString m_path;
};

namespace {

bool IsReplacedControl(TCHAR ch)
{
    if (ch == 0) return true;
    if (!g_bCheckControlCharacters) return false;
    const bool control = ch < 0x20 || (ch >= 0x7F && ch <= 0x9F);
    const bool white = ch == u'\t' || ch == u'\n' || ch == u'\v' || ch == u'\f' || ch == u'\r';
    return control && !white && ch != 0x1A;
}

// Calls `sink` with pieces of the document's save text in order; the sink
// empties the piece it is handed (it may keep a character back in it). Every
// line ends as it was read unless the document's line ends were converted.
template <class Sink> bool ForEachSavePiece(const CSourceDoc& doc, Sink&& sink)
{
    std::u16string piece;
    piece.reserve(kSaveChunk + 4096);
    // Read as the line holds its text: saving never widens a narrow line.
    auto put = [&piece](const CLineData* line, size_t from, size_t n) {
        const size_t at = piece.size();
        piece.resize(at + n);
        line->m_pText.CopyTo(piece.data() + at, from, n);
    };
    CLineData* line = doc.GetLine(0);
    // A document of one empty line is an empty file.
    if (line && !line->NextInDocument() && line->m_nLength == 0 && !doc.m_bEndsWithLineEnd) line = nullptr;
    while (line) {
        CLineData* next = line->NextInDocument();
        // A long line goes a piece at a time, never copied whole.
        size_t at = 0;
        const size_t length = size_t(line->m_nLength);
        for (; length - at > kSaveChunk; at += kSaveChunk) {
            put(line, at, kSaveChunk);
            if (!sink(piece, false)) return false;
        }
        put(line, at, length - at);
        if (next || doc.m_bEndsWithLineEnd) {
            int endLength = 0;
            const char16_t* end = LineEndChars(line->m_nLineEnd, doc.m_nLineEndType, &endLength);
            piece.append(end, size_t(endLength));
        }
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
    ForgetAllBookmarks();
    m_nHighestColored = -1;
    ClearPendingRecolor();
    m_lines.ClearLines();
    m_pDecodedText.reset();
    m_pNarrowText.reset();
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
    BeginOpen(lpszPathName);
    // A document disabled for editing still takes the state of a fresh load.
    const BOOL editable = m_bEditable;
    m_bEditable = TRUE;
    const BOOL opened = OpenFile(lpszPathName, true);
    m_bEditable = editable;
    if (!opened) return FALSE;
    m_strPathName = AfxFullPath(lpszPathName);
    // A save killed half-way in an earlier run left its temporary file here.
    CSafeSaveFile::RemoveStaleTempFilesOnce(m_strPathName);
    MakeBackup();
    // With "Lock open files" the file stays open against other writers.
    if (g_bLockOpenFiles && m_bEditable) LockFile();
    ShowLineEndMode(true);
    return TRUE;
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
    // A reload replaces text the user has: once its new text is decoded it
    // runs to the end, so that a stop never leaves a document emptied.
    const bool reloading = m_lines.GetLineCount() > 0;
    CLoadProgress progress(path);
    CString message;
    FileReader file;
    std::unique_ptr<BYTE[]> chunk(new (std::nothrow) BYTE[kReadChunk + 8]);
    size_t got = 0;
    if (!chunk) message = u"There is not enough memory to open the file " + Quoted(path) + u".";
    if (!chunk || !file.Open(path, message) || !file.Read(chunk.get(), kReadChunk, got, message)) {
        AppServices::MessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    chunk[got] = chunk[got + 1] = 0;
    m_bLoading = TRUE;
    m_pLoadProgress = &progress;
    DecodedText decoded;
    const bool ok = ReadFileText(file, chunk.get(), got, decoded);
    chunk.reset();
    if (!ok) {
        m_pLoadProgress = nullptr;
        m_bLoading = FALSE;
        return FALSE;
    }
    if (reloading) progress.EndCancelling();
    DeleteContents();
    m_bTextDiffersFromFile = decoded.lossy;
    // The folding shape and the properties kept for the file come in while
    // loading, the bookmarks once the lines are there.
    ReadLinesFile(this, path);
    int replaced = 0;
    bool outOfMemory = false;
    // A narrow text stays so unless a line might have to hold a wide
    // character as it is built: a wide replacement for a bad character, or
    // tabs made of spaces.
    if (decoded.narrow && (g_chBadCharacter >= 0x100 || g_bOpenConversion) && !WidenDecodedText(decoded)) {
        decoded = DecodedText();
        outOfMemory = true;
    }
    try {
        if (outOfMemory) {
        } else if (decoded.narrow) {
            replaced = BuildLinesFromText(decoded.narrow.get(), decoded.length, interactive);
        } else {
            replaced = BuildLinesFromText(decoded.text.get(), decoded.length, interactive);
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    m_pLoadProgress = nullptr;
    if (outOfMemory || progress.Cancelled()) {
        // More lines than the memory holds, or the user stopped the load:
        // the lines built so far go, and the document is left as an empty
        // one, the file untouched.
        m_lines.ClearLines();
        m_foldingShape.Reset();
        AddInitialLine();
        m_bTextDiffersFromFile = FALSE;
        m_bLoading = FALSE;
        if (outOfMemory)
            AppServices::MessageBox(u"There is not enough memory to open the file " + Quoted(path) + u".",
                                    MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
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
    m_pDecodedText = std::move(decoded.text);
    m_pNarrowText = std::move(decoded.narrow);
    AddInitialLine();
    ReadPropFile(this, path);
    ReadMarksFile(this, path);
    SetModifiedFlag(FALSE);
    const DWORD attributes = GetFileAttributes(path);
    m_bReadOnlyAttribute = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    RecordFileTime(path);
    // No outside-change check within the next second.
    m_dwLastChangeCheck = GetTickCount();
    m_bLoading = FALSE;
    return TRUE;
}

bool CSourceDoc::ChooseCodePage(LPCTSTR path, const BYTE* head, size_t headLength, int* markLength)
{
    m_strLoadWarning.Empty();
    int codePage = g_defaultCodePage;
    GetFileCodePage(codePage, path);
    m_nCodePage = codePage;

    const int marked = CodePageFromByteOrderMark(head, headLength, markLength);
    if (marked < 0) {
        AppServices::MessageBox(u"UTF-32 files cannot be opened by this program", MB_OK);
        return false;
    }
    if (marked > 0) {
        m_nCodePage = marked;
        SetFileCodePage(marked, path, false);
        return true;
    }
    if (GetDocTemplate() && g_pfnRunOnEventScript) {
        const size_t shown = headLength < 5120 ? headLength : 5120;
        const size_t upToZero = strnlen(reinterpret_cast<const char*>(head), shown);
        CString result;
        if (g_pfnRunOnEventScript(this, u"onSetCodepage.script",
                                  MultiByteToNewWide(reinterpret_cast<LPCSTR>(head), int(upToZero)), result)) {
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
    if (m_nCodePage != CP_UTF16LE_NOBOM && m_nCodePage != CP_UTF16BE_NOBOM && DetectUtf16(headLength, head, sniffed)) {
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
    return true;
}

bool CSourceDoc::ReadFileText(FileReader& file, BYTE* chunk, size_t got, DecodedText& out)
{
    const CString path = file.Path();
    int markLength = 0;
    if (!ChooseCodePage(path, chunk, got, &markLength)) return false;
    CString message;
    bool decoded = false;
    bool readFailed = false;
    if (StreamDecoder::Handles(m_nCodePage)) {
        // Each piece is decoded while it is in the cache; the bytes of the
        // file are never held whole.
        StreamDecoder decoder;
        if (decoder.Begin(m_nCodePage, file.Size() - size_t(markLength), out, true)) {
            const BYTE* data = chunk + markLength;
            size_t have = got - size_t(markLength);
            for (;;) {
                const bool last = file.AtEnd();
                const size_t used = decoder.Feed(data, have, last);
                if (last) break;
                const size_t carried = have - used;
                std::memmove(chunk, data + used, carried);
                size_t more = 0;
                if (!file.Read(chunk + carried, kReadChunk, more, message)) {
                    readFailed = true;
                    break;
                }
                data = chunk;
                have = carried + more;
                // Reading and decoding is the first half of a load.
                if (m_pLoadProgress && !m_pLoadProgress->Step(int(file.ReadSoFar() * 50 / (file.Size() + 1)))) break;
            }
            decoder.Finish();
            decoded = !readFailed && !decoder.Failed();
        }
    } else {
        // A converter decodes the whole text in one call.
        const size_t size = file.Size();
        std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[size + 2]);
        if (bytes) {
            std::memcpy(bytes.get(), chunk, got);
            size_t total = got, more = 0;
            while (!file.AtEnd() && !readFailed) {
                const size_t piece = size - total < kReadChunk ? size - total : kReadChunk;
                if (!file.Read(bytes.get() + total, piece, more, message)) readFailed = true;
                total += more;
                if (m_pLoadProgress && !m_pLoadProgress->Step(int(total * 40 / (size + 1)))) break;
            }
            bytes[total] = bytes[total + 1] = 0;
            const bool stopped = m_pLoadProgress && m_pLoadProgress->Cancelled();
            decoded = !readFailed && !stopped && DecodeBytes(m_nCodePage, bytes.get() + markLength, total - size_t(markLength), out);
        }
    }
    if (m_pLoadProgress && m_pLoadProgress->Cancelled()) {
        out = DecodedText();
        return false;
    }
    if (!decoded) {
        out = DecodedText();
        if (!readFailed) {
            message = u"The file " + Quoted(path);
            message += u" cannot be decoded in its code page or is too large for the memory available.";
        }
        AppServices::MessageBox(message, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    if (out.lossy) {
        CString warning;
        warning.Format(u"Warning: File: \"%s\"\r\ncontains bytes that are not valid in code page %d. They have been "
                       u"replaced with '\xFFFD' in memory.\r\n",
                       static_cast<LPCTSTR>(path), m_nCodePage);
        m_strLoadWarning = warning;
        WriteOutputLine(warning);
    }
    return true;
}

namespace {

#if defined(__SSE2__)
// The vector operations on characters of two bytes and of one.
template <class Char> struct Lanes;
template <> struct Lanes<TCHAR> {
    static constexpr int kCount = 8;
    static __m128i Set(int v) { return _mm_set1_epi16(short(v)); }
    static __m128i Equal(__m128i a, __m128i b) { return _mm_cmpeq_epi16(a, b); }
    static __m128i SubtractSaturated(__m128i a, __m128i b) { return _mm_subs_epu16(a, b); }
    static __m128i Subtract(__m128i a, __m128i b) { return _mm_sub_epi16(a, b); }
};
template <> struct Lanes<unsigned char> {
    static constexpr int kCount = 16;
    static __m128i Set(int v) { return _mm_set1_epi8(char(v)); }
    static __m128i Equal(__m128i a, __m128i b) { return _mm_cmpeq_epi8(a, b); }
    static __m128i SubtractSaturated(__m128i a, __m128i b) { return _mm_subs_epu8(a, b); }
    static __m128i Subtract(__m128i a, __m128i b) { return _mm_sub_epi8(a, b); }
};
#endif

// The first character at or after `p` that ends a line or may be replaced by
// the character check (a superset: the caller looks at each closely); `end`
// when there is none. With `zeros`, zero characters on the way are replaced
// by `bad` (counted in `replaced`), so that a file of zero bytes is checked
// as fast as text.
template <class Char> Char* SkipPlainText(Char* p, const Char* end, bool controls, bool zeros, TCHAR bad, int& replaced)
{
#if defined(__SSE2__)
    using L = Lanes<Char>;
    const __m128i zero = _mm_setzero_si128();
    const __m128i below = L::Set(0x1F);
    const __m128i c1Start = L::Set(0x7F);
    const __m128i c1Span = L::Set(0x20);
    const __m128i replacement = L::Set(bad);
    while (end - p >= L::kCount) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if (zeros) {
            const __m128i isZero = L::Equal(v, zero);
            if (const int zeroMask = _mm_movemask_epi8(isZero)) {
                v = _mm_or_si128(_mm_andnot_si128(isZero, v), _mm_and_si128(isZero, replacement));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
                replaced += __builtin_popcount(unsigned(zeroMask)) / int(sizeof(Char));
            }
        }
        // Unsigned v <= k exactly when the saturated difference is zero.
        __m128i hit = L::Equal(L::SubtractSaturated(v, below), zero);
        if (controls) hit = _mm_or_si128(hit, L::Equal(L::SubtractSaturated(L::Subtract(v, c1Start), c1Span), zero));
        const int mask = _mm_movemask_epi8(hit);
        if (mask) return p + __builtin_ctz(unsigned(mask)) / int(sizeof(Char));
        p += L::kCount;
    }
#else
    (void)zeros;
    (void)bad;
    (void)replaced;
#endif
    while (p < end && *p >= 0x20 && !(controls && *p >= 0x7F && *p <= 0x9F)) ++p;
    return p;
}

void SetLineText(CLineData* line, TCHAR* text, int length) { line->SetText(text, length, 4, nullptr, FALSE); }
void SetLineText(CLineData* line, unsigned char* text, int length) { line->SetNarrowText(text, length); }

template <class Char> unsigned char KeptLineEnd(const Char* text, int end, int next)
{
    if (next - end == 2) return text[end] == u'\r' ? LINE_END_KEPT_CRLF : LINE_END_KEPT_LFCR;
    return text[end] == u'\n' ? LINE_END_KEPT_LF : LINE_END_KEPT_CR;
}

} // namespace

int CSourceDoc::BuildLinesFromText(TCHAR* text, int length, bool check)
{
    return BuildLines(text, length, check);
}

int CSourceDoc::BuildLinesFromText(unsigned char* text, int length, bool check)
{
    return BuildLines(text, length, check);
}

template <class Char> int CSourceDoc::BuildLines(Char* text, int length, bool check)
{
    int first = 0;
    while (first < length && text[first] != u'\r' && text[first] != u'\n') ++first;
    if (first < length) {
        if (text[first] == u'\n') m_nLineEndType = LINE_END_LF;
        else m_nLineEndType = first + 1 < length && text[first + 1] == u'\n' ? LINE_END_CRLF : LINE_END_CR;
    }
    m_bEndsWithLineEnd = FALSE;
    // The characters a script is shown are checked before it sees them.
    const int shown = length < 128 ? length : 128;
    int replaced = 0;
    if (check) {
        for (int i = 0; i < shown; ++i) {
            if (IsReplacedControl(text[i])) {
                text[i] = Char(g_chBadCharacter);
                ++replaced;
            }
        }
    }
    if (GetDocTemplate() && g_pfnRunOnNotifyScript)
        g_pfnRunOnNotifyScript(this, u"onConfigureEditor.script",
                               CString(std::u16string(text, text + shown).c_str(), shown));
    // Zero characters are replaced by the check, control characters only
    // when they are looked for; an unchecked text keeps both.
    const bool controls = check && g_bCheckControlCharacters;
    // Room for the lines of usual text at once; a file of longer or more
    // lines grows the store as it goes.
    m_lines.SetSize(0, std::min(length / 40, 1 << 22) + 100);
    LineOutlineInfo* shape = m_foldingShape.m_nCount > 0 ? &m_foldingShape : nullptr;
    if (shape) shape->Rewind();
    const Char* const stop = text + length;
    CLineData* previous = nullptr;
    int start = 0;
    unsigned built = 0;
    for (;;) {
        int end = start;
        for (;;) {
            end = int(SkipPlainText(text + end, stop, controls, check, g_chBadCharacter, replaced) -
                      text);
            if (end >= length) break;
            const TCHAR ch = text[end];
            if (ch == u'\r' || ch == u'\n') break;
            if (check && end >= shown && IsReplacedControl(ch)) {
                text[end] = Char(g_chBadCharacter);
                ++replaced;
            }
            ++end;
        }
        // Building the lines is the second half of a load; a stopped load
        // leaves the lines built so far to its caller.
        if ((++built & 0xFFF) == 0 && m_pLoadProgress &&
            !m_pLoadProgress->Step(50 + int(static_cast<long long>(start) * 50 / (length + 1))))
            break;
        CLineData* line = AllocLineData(shape);
        m_lines.AppendLine(line, previous);
        previous = line;
        if (end >= length) {
            SetLineText(line, text + start, length - start);
            UpdateMaxLineLength(line->m_nLength);
            break;
        }
        int next = end + 1;
        if (next < length && text[next] != text[end] && (text[next] == u'\r' || text[next] == u'\n')) ++next;
        line->m_nLineEnd = KeptLineEnd(text, end, next);
        text[end] = 0;
        SetLineText(line, text + start, end - start);
        // Loading passes no view, so the horizontal range is widened here.
        UpdateMaxLineLength(line->m_nLength);
        if (next == length) {
            m_bEndsWithLineEnd = TRUE;
            break;
        }
        start = next;
    }
    // The shape has been applied; it is read again only from the file.
    if (shape) m_foldingShape.Reset();
    return replaced;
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
    // A locked file is let go while it is replaced and locked again after,
    // the lock then holding the file as saved.
    const bool locked = m_pKeptFile && m_pKeptFile->m_hFile != CFile::hFileNull;
    // The save handlers are told about a document the user sees, and whether
    // the save is an automatic one.
    IDispatch* editor = FirstViewScriptObject(true);
    const BOOL automatic = m_bAutoSaving;
    if (locked) UnlockFile();
    const BOOL saved = WriteDocument(lpszPathName, editor);
    if (locked) LockFile();
    if (saved && editor) RunFileSavedScript(automatic, editor, this);
    if (editor) editor->Release();
    return saved;
}

BOOL CSourceDoc::WriteDocument(LPCTSTR lpszPathName, IDispatch* editor)
{
    const CString path = lpszPathName;
    const DWORD attributes = GetFileAttributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        AppServices::MessageBox(u"The file " + Quoted(path) + u" is a read-only file. You must save to a different file.",
                                MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (ChangedOnDiskSinceRead(path)) {
        // Someone else wrote the file after the document read or saved it:
        // an automatic save never writes over that, a user's save asks.
        if (m_bAutoSaving) return FALSE;
        CString question = u"The file " + Quoted(path);
        question += u" has been changed outside of the IDE since it was opened or saved. Save the document over "
                    u"it and lose the changes made outside?";
        if (AppServices::MessageBox(question, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return FALSE;
    }
    if (m_bTextDiffersFromFile) {
        CString question = u"The file " + Quoted(GetPathName());
        question += u" was not read exactly as it is on disk: some of its characters were replaced when it was "
                    u"opened. Saving writes the replaced characters. Save anyway?";
        if (AppServices::MessageBox(question, MB_YESNO | MB_ICONEXCLAMATION) != IDYES) return FALSE;
    }
    if (editor) RunSaveFileScript(m_bAutoSaving, editor, this);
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
    WritePropFile(this, path);
    m_bTextDiffersFromFile = FALSE;
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CSourceDoc::SetModifiedFlag(BOOL modified)
{
    CEditorsDoc::SetModifiedFlag(modified);
    if (!modified) CSourceEdit::NoteTextSaved(this);
}

void CSourceDoc::OnCloseDocument()
{
    if (!IsIdle()) return;
    const CString path = GetPathName();
    if (!path.IsEmpty() && GetAuxInfoMap()) {
        WriteLinesFile(this, path);
        WriteMarksFile(this);
    }
    const bool autoDelete = m_bAutoDelete;
    m_bAutoDelete = FALSE;
    CEditorsDoc::OnCloseDocument();
    // The status panes are cleared once no editor is active.
    CWnd* main = AfxGetMainWnd();
    if (main && ::IsWindow(main->m_hWnd) && !(g_pfnIsActiveEditorDocument && g_pfnIsActiveEditorDocument(nullptr))) {
        ::SendMessage(main->m_hWnd, UM_SET_DOCUMENT_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(u""));
        ::SendMessage(main->m_hWnd, UM_SET_ENCODING_PANE, WPARAM(-1), 0);
    }
    if (autoDelete) delete this;
}

// --- Line ends and status ---------------------------------------------------------

void CSourceDoc::SetLineEndType(int type)
{
    m_nLineEndType = type;
    if (g_pfnIsActiveEditorDocument && g_pfnIsActiveEditorDocument(this)) ShowLineEndMode(false);
}

void CSourceDoc::ChooseLineEndType(int type)
{
    // Choosing the type a mixed file was read with still converts the lines
    // that ended otherwise.
    if (type == m_nLineEndType && !HasKeptLineEnds()) return;
    for (CLineData* line = GetLine(0); line; line = line->NextInDocument()) line->m_nLineEnd = LINE_END_KEPT_NONE;
    SetLineEndType(type);
    SetModifiedFlag(TRUE);
}

CString CSourceDoc::LineEndStatusText() const
{
    switch (m_nLineEndType) {
    case LINE_END_CRLF: return u"WIN";
    case LINE_END_LF: return u"UNIX";
    case LINE_END_CR: return u"MAC";
    default: return CString();
    }
}

void CSourceDoc::ShowLineEndMode(bool onlyIfActive)
{
    if (onlyIfActive && !(g_pfnIsActiveEditorDocument && g_pfnIsActiveEditorDocument(this))) return;
    CWnd* main = AfxGetMainWnd();
    if (!main || !::IsWindow(main->m_hWnd)) return;
    const CString text = LineEndStatusText();
    ::SendMessage(main->m_hWnd, UM_SET_DOCUMENT_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
}

void CSourceDoc::UpdateStatusOnActivate()
{
    CWnd* main = AfxGetMainWnd();
    if (!main || !::IsWindow(main->m_hWnd)) return;
    ::SendMessage(main->m_hWnd, UM_SET_READONLY_STATE, WPARAM(m_bReadOnlyAttribute), reinterpret_cast<LPARAM>(this));
    const CString text = LineEndStatusText();
    ::SendMessage(main->m_hWnd, UM_SET_DOCUMENT_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
    ::SendMessage(main->m_hWnd, UM_SET_ENCODING_PANE, WPARAM(m_nCodePage), 0);
}

bool CSourceDoc::HasKeptLineEnds() const
{
    const int kept = m_nLineEndType + 1;
    for (CLineData* line = GetLine(0); line; line = line->NextInDocument())
        if (line->m_nLineEnd != LINE_END_KEPT_NONE && line->m_nLineEnd != kept) return true;
    return false;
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
