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
    int count = 0;
    DWORD startTime = 0;
    // Starts over now.
    void Restart()
    {
        count = 0;
        startTime = RegexSearchTicks();
    }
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
    DocCharIterator() : m_pos{-1, -1} {}
    DocCharIterator(const CSourceDoc* doc, TextPosition pos, CLineData* line, RegexSearchBudget* budget)
        : m_pos(pos), m_line(line), m_doc(doc), m_budget(budget)
    {
    }
    // At `pos` with the record fetched.
    DocCharIterator(const CSourceDoc* doc, TextPosition pos, RegexSearchBudget* budget)
        : DocCharIterator(doc, pos, FetchDocRecord(doc, pos.line, ByRow), budget)
    {
    }

    TextPosition Position() const { return m_pos; }
    // Jumps to `pos`, in the same search.
    void MoveTo(const CSourceDoc* doc, TextPosition pos)
    {
        m_doc = doc;
        m_pos = pos;
        m_line = FetchDocRecord(doc, pos.line, ByRow);
    }
    CLineData* Line() const { return m_line; }

    value_type operator*() const
    {
        if (!m_line) return 0;
        if (m_budget && ++m_budget->count % kRegexClockInterval == 0 &&
            DWORD(RegexSearchTicks() - m_budget->startTime) > kRegexSearchLimitMs)
            throw RegexSearchTimeout();
        const int i = m_pos.character;
        const int length = m_line->m_nLength;
        if (i >= length || i < 0) return 0x0A;
        const char16_t* text = m_line->m_pText;
        const char16_t c = text[i];
        if ((c & 0xFC00) == 0xD800 && i + 1 < length && (text[i + 1] & 0xFC00) == 0xDC00)
            return 0x10000 + ((value_type(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        return c;
    }

    DocCharIterator& operator++()
    {
        const int length = m_line ? m_line->m_nLength : 0;
        if (m_pos.character >= length) {
            ++m_pos.line;
            m_pos.character = 0;
            m_line = FetchDocRecord(m_doc, m_pos.line, ByRow);
        } else {
            const char16_t* text = m_line->m_pText;
            const int i = m_pos.character;
            m_pos.character += ((text[i] & 0xFC00) == 0xD800 && i + 1 < length && (text[i + 1] & 0xFC00) == 0xDC00) ? 2 : 1;
        }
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
        if (m_pos.character > 0) {
            int i = --m_pos.character;
            if (m_line && i > 0 && i < m_line->m_nLength) {
                const char16_t* text = m_line->m_pText;
                if ((text[i] & 0xFC00) == 0xDC00 && (text[i - 1] & 0xFC00) == 0xD800) --m_pos.character;
            }
        } else {
            --m_pos.line;
            m_line = FetchDocRecord(m_doc, m_pos.line, ByRow);
            m_pos.character = m_line ? m_line->m_nLength : 0;
        }
        return *this;
    }
    DocCharIterator operator--(int)
    {
        DocCharIterator old(*this);
        --*this;
        return old;
    }

    bool operator==(const DocCharIterator& other) const
    {
        return m_pos.line == other.m_pos.line && m_pos.character == other.m_pos.character;
    }
    bool operator!=(const DocCharIterator& other) const { return !(*this == other); }

private:
    TextPosition m_pos;
    CLineData* m_line = nullptr;
    const CSourceDoc* m_doc = nullptr;
    RegexSearchBudget* m_budget = nullptr;
};

using DocLineIterator = DocCharIterator<false>;
using DocRowIterator = DocCharIterator<true>;
