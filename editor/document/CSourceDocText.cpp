// Text services of a source document over its lines: copies between
// positions, the content checksum, the colouring bookkeeping and line
// insertion and deletion that keep bookmarks and that bookkeeping in step.
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CLinesPromotedList.h"
#include "editor/lines/LineOutlineInfo.h"
#include "editor/seams/CTagHandle.h"

#include <array>
#include <cstring>

namespace {

// Above any real line number, so paired with a last of -1 the range has first greater than last,
// which is the test for empty used throughout.
constexpr int kEmptyFirst = 0x7ffffffe;

bool IsWhite(TCHAR ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\v' || ch == u'\f';
}

// Writes the pieces of a copy while they fit; counts them all.
class CopySink {
public:
    CopySink(TCHAR* buffer, int capacity, bool masked) : m_buffer(buffer), m_capacity(capacity), m_masked(masked) {}
    void Put(const TCHAR* text, int length)
    {
        if (length <= 0) return;
        // m_count goes on growing after the buffer is full, so it can exceed m_capacity; with a
        // null buffer nothing is written and the same calls only measure.
        if (m_buffer && m_count < m_capacity) {
            const int n = std::min(length, m_capacity - m_count);
            // Masking keeps white space and turns every other character into a blank, so offsets
            // and line breaks match those of the plain copy.
            if (m_masked) {
                for (int i = 0; i < n; ++i) m_buffer[m_count + i] = IsWhite(text[i]) ? text[i] : u' ';
            } else {
                std::memcpy(m_buffer + m_count, text, sizeof(TCHAR) * size_t(n));
            }
        }
        m_count += length;
    }
    // Characters of a line, read as they are held (a narrow line stays so).
    void Put(const LineTextField& text, int from, int length)
    {
        if (length <= 0) return;
        if (m_buffer && m_count < m_capacity) {
            const int n = std::min(length, m_capacity - m_count);
            if (m_masked) {
                for (int i = 0; i < n; ++i) {
                    const TCHAR ch = text.At(size_t(from + i));
                    m_buffer[m_count + i] = IsWhite(ch) ? ch : u' ';
                }
            } else {
                text.CopyTo(m_buffer + m_count, size_t(from), size_t(n));
            }
        }
        m_count += length;
    }
    int Finish()
    {
        // The terminator can land at index m_capacity, so the buffer needs one element more than
        // the capacity passed in. The return value is the full length, even when the copy was cut
        // short.
        if (m_buffer && m_capacity >= 0) m_buffer[std::min(m_count, m_capacity)] = 0;
        return m_count;
    }

private:
    TCHAR* m_buffer;
    int m_capacity;
    int m_count = 0;
    bool m_masked;
};

const std::array<DWORD, 256>& CrcTable()
{
    static const std::array<DWORD, 256> table = [] {
        std::array<DWORD, 256> t{};
        for (DWORD i = 0; i < 256; ++i) {
            DWORD c = i;
            // One step per bit of the reflected CRC-32 polynomial, lowest bit first.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table;
}

} // namespace

// Lines are joined by CR LF and the last one is cut at to.character. With lines "ab" and "cd",
// copying from {0,1} to {1,1} gives "b\r\nc" and returns 4. The outline gets an entry for each
// line whose break is copied, so a range within one line adds none. A missing first line or a
// reversed range gives an empty, terminated text.
int CSourceDoc::CopyRange(TCHAR* buffer, int capacity, TextPosition from, TextPosition to, LineOutlineInfo* outline,
                          bool masked) const
{
    CopySink sink(buffer, capacity, masked);
    CLineData* first = GetLine(from.line);
    if (!first || to.line < from.line) return sink.Finish();
    auto clamp = [](int value, int length) { return value < 0 ? 0 : value > length ? length : value; };
    if (from.line == to.line) {
        const int a = clamp(from.character, first->m_nLength), b = clamp(to.character, first->m_nLength);
        if (b > a) sink.Put(first->m_pText, a, b - a);
        return sink.Finish();
    }
    const int a = clamp(from.character, first->m_nLength);
    sink.Put(first->m_pText, a, first->m_nLength - a);
    sink.Put(u"\r\n", 2);
    if (outline) {
        // A first line entered in its middle carries no outline of its own.
        if (from.character > 0) outline->Append(1, 0);
        else outline->AppendLine(first->PrevInDocument(), first);
    }
    CLineData* previous = first;
    for (CLineData* line = first->NextInDocument(); line; line = line->NextInDocument()) {
        // When to.line lies past the end of the document this is never true, and the text ends
        // with the break after the last line.
        if (line->m_nLineNumber >= to.line) {
            sink.Put(line->m_pText, 0, clamp(to.character, line->m_nLength));
            break;
        }
        sink.Put(line->m_pText, 0, line->m_nLength);
        sink.Put(u"\r\n", 2);
        if (outline) outline->AppendLine(previous, line);
        previous = line;
    }
    return sink.Finish();
}

int CSourceDoc::CopyTextRange(TCHAR* buffer, int capacity, TextPosition from, TextPosition to,
                              LineOutlineInfo* outline) const
{
    return CopyRange(buffer, capacity, from, to, outline, false);
}

int CSourceDoc::CopyTextRangeMasked(TCHAR* buffer, int capacity, TextPosition from, TextPosition to) const
{
    return CopyRange(buffer, capacity, from, to, nullptr, true);
}

namespace {

// Measures a copy, allocates it and fills it; when the text grew between
// measuring and copying, once more at its new size.
template <class Copy> std::unique_ptr<TCHAR[]> AllocatedCopy(Copy&& copy)
{
    // The outline is filled in the second pass only; passing it in the measuring or the repeated
    // pass would append its entries twice.
    const int count = copy(nullptr, 0, false);
    std::unique_ptr<TCHAR[]> text(new TCHAR[size_t(count) + 1]);
    const int filled = copy(text.get(), count, true);
    if (filled > count) {
        text.reset(new TCHAR[size_t(filled) + 1]);
        copy(text.get(), filled, false);
    }
    return text;
}

} // namespace

std::unique_ptr<TCHAR[]> CSourceDoc::GetTextRange(TextPosition from, TextPosition to, LineOutlineInfo* outline) const
{
    return AllocatedCopy([&](TCHAR* buffer, int capacity, bool withOutline) {
        return CopyTextRange(buffer, capacity, from, to, withOutline ? outline : nullptr);
    });
}

int CSourceDoc::CopyRowRange(TCHAR* buffer, int capacity, TextPosition from, TextPosition to,
                             LineOutlineInfo* outline) const
{
    const CLineData* first = m_lines.GetAt(from.line);
    // Still goes through a sink, so that a given buffer is terminated.
    if (!first) return CopySink(buffer, capacity, false).Finish();
    // Rows become the lines they show; the lines folded under a row lie
    // between it and the next row in document order and are copied with it.
    const CLineData* last = m_lines.GetAt(to.line);
    const TextPosition start{first->m_nLineNumber, from.character};
    const TextPosition end = last ? TextPosition{last->m_nLineNumber, to.character}
                                  : TextPosition{m_lines.GetLastLineNumber() + 1, 0};
    return CopyRange(buffer, capacity, start, end, outline, false);
}

std::unique_ptr<TCHAR[]> CSourceDoc::CopyTextBetween(TextPosition from, TextPosition to,
                                                     LineOutlineInfo* outline) const
{
    return AllocatedCopy([&](TCHAR* buffer, int capacity, bool withOutline) {
        return CopyRowRange(buffer, capacity, from, to, withOutline ? outline : nullptr);
    });
}

// Lines run from fromLine up to but not including toLine, except that the first is appended even
// when toLine is not greater.
void CSourceDoc::CollectOutlineInfo(int fromLine, int toLine, LineOutlineInfo& outline) const
{
    CLineData* line = GetLine(fromLine);
    if (!line) return;
    CLineData* previous = line->PrevInDocument();
    do {
        outline.AppendLine(previous, line);
        previous = line;
        line = line->NextInDocument();
    } while (line && line->m_nLineNumber < toLine);
}

// Each line counts as one 0x0A followed by its characters, low byte first, so the kind of line
// break in the file has no effect but an added empty line does. There is no final inversion: the
// result is the complement of the usual CRC-32 of those bytes, and 0xFFFFFFFF for no lines.
DWORD CSourceDoc::ComputeContentCrc() const
{
    const auto& table = CrcTable();
    DWORD crc = 0xFFFFFFFFu;
    auto add = [&](BYTE byte) { crc = table[(crc ^ byte) & 0xFF] ^ (crc >> 8); };
    for (CLineData* line = GetLine(0); line; line = line->NextInDocument()) {
        add(0x0A);
        for (int i = 0; i < line->m_nLength; ++i) {
            const TCHAR ch = line->m_pText.At(size_t(i));
            add(BYTE(ch & 0xFF));
            add(BYTE(ch >> 8));
        }
    }
    return crc;
}

// --- Colouring bookkeeping ----------------------------------------------------------

void CSourceDoc::ClearPendingRecolor()
{
    m_nPendingFirst = kEmptyFirst;
    m_nPendingLast = -1;
}

// Lines have to be marked in ascending order, since everything before the marked line counts as
// done: with 5 to 9 pending, marking 5 leaves 6 to 9, and marking 7 leaves 8 to 9.
void CSourceDoc::MarkLineColored(int line)
{
    if (line > m_nHighestColored) {
        m_nHighestColored = line;
        return;
    }
    if (m_nPendingFirst <= m_nPendingLast && line >= m_nPendingFirst) {
        m_nPendingFirst = line + 1;
        if (m_nPendingFirst > m_nPendingLast) ClearPendingRecolor();
    }
}

void CSourceDoc::SetPendingFirst(int line)
{
    // Lines above the highest coloured one are pending anyway, so the range is kept at or below
    // it.
    if (line <= m_nHighestColored) m_nPendingFirst = line;
}

void CSourceDoc::SetPendingLast(int line)
{
    m_nPendingLast = line > m_nHighestColored ? m_nHighestColored : line;
}

void CSourceDoc::AddPendingRecolor(int line)
{
    if (line < 0 || line > m_nHighestColored) return;
    if (m_nPendingFirst > m_nPendingLast) {
        m_nPendingFirst = m_nPendingLast = line;
        return;
    }
    // There is a single range, so it stretches over the gap: 5 to 6 with 20 added becomes 5 to 20.
    if (line < m_nPendingFirst) m_nPendingFirst = line;
    if (line > m_nPendingLast) m_nPendingLast = line;
}

bool CSourceDoc::IsRecolorPending(int line) const
{
    return line > m_nHighestColored || (line >= m_nPendingFirst && line <= m_nPendingLast);
}

void CSourceDoc::UpdateMaxLineLength(int length)
{
    if (length > m_lines.m_nWidestLine) m_lines.m_nWidestLine = length;
}

CTag* CSourceDoc::GetHeadTag() const
{
    return m_lines.m_pHeadTag ? m_lines.m_pHeadTag->GetTag() : nullptr;
}

int CSourceDoc::GetBookmarkLine(const CBookmark* bookmark) const
{
    return const_cast<CSourceDoc*>(this)->BookmarkLineNumber(bookmark);
}

// --- Line insertion and deletion -------------------------------------------------------

void CSourceDoc::AfterLineInserted(const CLineData* record)
{
    // Must run after the insertion, because it reads the line number the record has received. A
    // line below the coloured part needs no entry.
    if (!record || record->m_nLineNumber > m_nHighestColored) return;
    ++m_nHighestColored;
    if (m_nPendingFirst > m_nPendingLast) {
        m_nPendingFirst = m_nPendingLast = record->m_nLineNumber;
        return;
    }
    // The lines after the new one moved down with it.
    if (m_nPendingFirst >= record->m_nLineNumber) ++m_nPendingFirst;
    if (m_nPendingLast >= record->m_nLineNumber) ++m_nPendingLast;
    // The shift comes first, so the new line joins a range already in new numbers: with 5 to 8
    // pending, an insertion at 3 gives 6 to 9 and then 3 to 9.
    AddPendingRecolor(record->m_nLineNumber);
}

void CSourceDoc::InsertLineAtRow(int row, CLineData* record)
{
    m_lines.InsertAtRow(record, row);
    AfterLineInserted(record);
}

void CSourceDoc::InsertLineAtNumber(int lineNumber, CLineData* record)
{
    m_lines.InsertLine(lineNumber, record);
    AfterLineInserted(record);
}

CLinesPromotedList* CSourceDoc::DeleteLines(int first, int last)
{
    // The range is cut to the lines that exist; null comes back when nothing is left of it.
    if (first < 0) first = 0;
    if (last > m_lines.GetLastLineNumber()) last = m_lines.GetLastLineNumber();
    if (first > last) return nullptr;
    // Done while the lines still exist and carry their old numbers.
    ForgetBookmarksOfLines(first, last);
    const int count = last - first + 1;
    // Carries a line number over the deletion. Deleting 4 to 6 turns a pending range of 8 to 9
    // into 5 to 6, while 4 to 6 itself becomes 4 to 3, which is empty and is cleared below.
    auto map = [&](int value) { return value < first ? value : value < last ? first : value - count; };
    if (m_nPendingFirst <= m_nPendingLast) {
        m_nPendingFirst = map(m_nPendingFirst);
        m_nPendingLast = map(m_nPendingLast);
        if (m_nPendingFirst > m_nPendingLast) ClearPendingRecolor();
    }
    m_nHighestColored = map(m_nHighestColored);
    return m_lines.DeleteLines(first, last, this);
}

void CSourceDoc::ClearForRewrite()
{
    if (m_bLoading || IsBusy()) return;
    // While this is set, ReloadFromDisk and a nested call of this method return without doing
    // anything.
    m_bLoading = TRUE;
    ForgetAllBookmarks();
    const int oldLast = m_lines.GetLastLineNumber();
    m_lines.ClearLines();
    m_pDecodedText.reset();
    m_pNarrowText.reset();
    m_lines.SetSize(0, oldLast > 100 ? oldLast : 100);
    m_foldingShape.Rewind();
    // With no recorded folds there is nothing to apply, so the end counts as reached from the
    // start.
    m_foldingShape.m_bEndReached = m_foldingShape.m_nCount == 0;
    // With -1 no line counts as coloured, so IsRecolorPending is true for every line that is
    // added.
    m_nHighestColored = -1;
    ClearPendingRecolor();
    AddInitialLine();
    m_bLoading = FALSE;
}
