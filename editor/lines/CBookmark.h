// A named mark on a line at an optional column: bookmarks, breakpoints, the
// execution line, the ends of marked blocks and hidden anchors.
#pragma once

#include "platform/base/CString.h"

class CArchive;
class ILineDocument;

class CBookmark {
public:
    static constexpr int kOrdinary = -1;
    static constexpr int kHiddenAnchor = -256;
    static constexpr int kBreakpoint = 0;
    static constexpr int kDisabledBreakpoint = 2;
    static constexpr int kExecutionLine = 4;
    static constexpr int kBlockStart = 6;
    static constexpr int kBlockEnd = 8;

    CBookmark() = default;
    CBookmark(LPCTSTR name, int line, int kind) : m_strName(name), m_nKind(kind), m_nLine(line) {}
    CBookmark(LPCTSTR name, LPCTSTR partner, int line, int column, int kind)
        : m_strName(name), m_strPartner(partner), m_nKind(kind), m_nLine(line), m_nColumn(column)
    {
    }
    CBookmark(const CBookmark&) = default;
    CBookmark& operator=(const CBookmark&) = default;
    virtual ~CBookmark() = default;

    // The record of a .marks file: name, partner name, line, column, use
    // count, kind.
    void Serialize(CArchive& ar);

    // Ordinary bookmarks and block ends are kept in the .marks file.
    bool IsPersistent() const { return m_nKind < 0 || m_nKind == kBlockStart || m_nKind == kBlockEnd; }

    CString m_strName;
    CString m_strPartner;
    int m_nKind = kOrdinary;
    int m_nLine = -1;
    int m_nColumn = -1;
    int m_nUseCount = 1;
};

struct BookmarkPosition {
    int line;
    int column;
};

// The bookmark's line as the document knows it now (stored in the bookmark
// when known) and its column.
BookmarkPosition GetBookmarkPosition(const ILineDocument* document, CBookmark* bookmark);
