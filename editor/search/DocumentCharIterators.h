// Character iterators over a document's line store, for the matching library:
// they read the line records in place and report every line end as one line
// feed (U+000A), so a search never copies the document. DocLineIterator
// walks document lines (folded lines too), DocRowIterator display rows.
//
// A surrogate pair reads as one character (the matcher sees code points);
// positions stay UTF-16 indexes. Every dereference counts against the budget
// of the search the iterator belongs to, shared by all its copies: the
// matching library backtracks by going back to older copies, and a count of
// each copy's own would start over each time, so that a runaway pattern would
// never be stopped. Once per kRegexClockInterval dereferences the clock is
// read; when more than kRegexSearchLimitMs have passed since the search
// began, RegexSearchTimeout is thrown.
#pragma once

#include "editor/lines/CLineData.h"
#include "editor/lines/TextPosition.h"
#include "editor/search/RegexSearchClock.h"

#include <cstddef>
#include <cstdint>
#include <iterator>

class CSourceDoc;

// Thrown out of the matching library when a search ran out of time.
struct RegexSearchTimeout {
    const char16_t* text = u"timeout";
};

// What one search has spent: characters read and when it began.
struct RegexSearchBudget {
    // Dereferences left before the clock is read again. A type of its own
    // width, so that the compiler need not assume that counting changes the
    // iterators' int positions.
    int64_t untilCheck = kRegexClockInterval;
    DWORD startTime = 0;
    // Starts over now.
    void Restart()
    {
        untilCheck = kRegexClockInterval;
        startTime = RegexSearchTicks();
    }
    // Reads the clock; throws RegexSearchTimeout when the time is up.
    void Check();
};

// The record of line (or row) `index`, null when there is none.
CLineData* FetchDocRecord(const CSourceDoc* doc, int index, bool byRow);
// The last line number (or row) of the document, -1 when it has none.
int LastDocIndex(const CSourceDoc* doc, bool byRow);

template <bool ByRow>
class DocCharIterator {
public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = int32_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const value_type*;
    using reference = value_type;

    // Position (-1, -1), no record, no budget.
    DocCharIterator() : m_at(Pack(-1, -1)) {}
    DocCharIterator(const CSourceDoc* doc, TextPosition pos, CLineData* line, RegexSearchBudget* budget)
        : m_at(Pack(pos.line, pos.character)), m_line(line), m_doc(doc), m_budget(budget)
    {
    }
    // At `pos` with the record fetched.
    DocCharIterator(const CSourceDoc* doc, TextPosition pos, RegexSearchBudget* budget)
        : DocCharIterator(doc, pos, FetchDocRecord(doc, pos.line, ByRow), budget)
    {
    }

    TextPosition Position() const { return {LineOf(m_at), CharOf(m_at)}; }
    // Jumps to `pos`, in the same search.
    void MoveTo(const CSourceDoc* doc, TextPosition pos)
    {
        m_doc = doc;
        m_at = Pack(pos.line, pos.character);
        m_line = FetchDocRecord(doc, pos.line, ByRow);
    }
    CLineData* Line() const { return m_line; }

    [[gnu::always_inline]] value_type operator*() const
    {
        if (!m_line) return 0;
        if (m_budget && --m_budget->untilCheck == 0) m_budget->Check();
        const int i = CharOf(m_at);
        const int length = m_line->m_nLength;
        if (i >= length || i < 0) return 0x0A;
        // Read as the line holds its text: a search never widens a line.
        const LineTextField& text = m_line->m_pText;
        const char16_t c = text.At(size_t(i));
        if ((c & 0xFC00) == 0xD800 && i + 1 < length && (text.At(size_t(i) + 1) & 0xFC00) == 0xDC00)
            return 0x10000 + ((value_type(c) - 0xD800) << 10) + (text.At(size_t(i) + 1) - 0xDC00);
        return c;
    }

    // Kept inline in the library's scanning loops; the rare cases are not.
    [[gnu::always_inline]] DocCharIterator& operator++()
    {
        const int i = CharOf(m_at);
        // Inside a line on a character that is not a pair's first half.
        if (m_line && i < m_line->m_nLength && (m_line->m_pText.At(size_t(i)) & 0xFC00) != 0xD800) {
            ++m_at;
            return *this;
        }
        StepForward();
        return *this;
    }
    DocCharIterator operator++(int)
    {
        DocCharIterator old(*this);
        ++*this;
        return old;
    }
    DocCharIterator& operator--()
    {
        const int i = CharOf(m_at);
        if (i > 0) {
            --m_at;
            const int j = i - 1;
            if (m_line && j > 0 && j < m_line->m_nLength) {
                const LineTextField& text = m_line->m_pText;
                if ((text.At(size_t(j)) & 0xFC00) == 0xDC00 && (text.At(size_t(j) - 1) & 0xFC00) == 0xD800) --m_at;
            }
        } else {
            const int line = LineOf(m_at) - 1;
            m_line = FetchDocRecord(m_doc, line, ByRow);
            m_at = Pack(line, m_line ? m_line->m_nLength : 0);
        }
        return *this;
    }
    DocCharIterator operator--(int)
    {
        DocCharIterator old(*this);
        --*this;
        return old;
    }

    bool operator==(const DocCharIterator& other) const { return m_at == other.m_at; }
    bool operator!=(const DocCharIterator& other) const { return m_at != other.m_at; }

private:
    // The position as one 64-bit value, the line above the character: it is
    // compared with the end of the range at every step, and a comparison that
    // read two halves written apart would wait for both writes.
    static int64_t Pack(int line, int character)
    {
        return int64_t((uint64_t(uint32_t(line)) << 32) | uint32_t(character));
    }
    static int LineOf(int64_t at) { return int(uint32_t(uint64_t(at) >> 32)); }
    static int CharOf(int64_t at) { return int(uint32_t(uint64_t(at))); }

    // The rare cases of increment: a line end, a surrogate, no record.
    [[gnu::noinline]] void StepForward()
    {
        const int length = m_line ? m_line->m_nLength : 0;
        const int i = CharOf(m_at);
        if (i >= length) {
            const int line = LineOf(m_at) + 1;
            m_at = Pack(line, 0);
            m_line = FetchDocRecord(m_doc, line, ByRow);
            return;
        }
        m_at += (i + 1 < length && (m_line->m_pText.At(size_t(i) + 1) & 0xFC00) == 0xDC00) ? 2 : 1;
    }

    int64_t m_at;
    CLineData* m_line = nullptr;
    const CSourceDoc* m_doc = nullptr;
    RegexSearchBudget* m_budget = nullptr;
};

using DocLineIterator = DocCharIterator<false>;
using DocRowIterator = DocCharIterator<true>;
