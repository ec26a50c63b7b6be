// A block comment from its opener to its closer (or a stop text), optionally
// nested.
#pragma once

#include "languages/tags/CLangTag.h"
#include "languages/tags/SharedText.h"

class CMultilineCommentTag : public CLangTag {
public:
    CMultilineCommentTag(int column, CLineData* line, int openerLength, LPCTSTR opener, LPCTSTR closer, LPCTSTR stopText, BOOL nested);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext& context) override;
    CLangTag* FindNextCloser() const override;
    BOOL AcceptIndentChange(int newLevel, int oldLevel, ITagView* view) override;
    DWORD ScanState() const override { return m_strCloser.GetLength() ? m_strCloser[0] | (m_bNested << 16) : 0; }
    LPCTSTR GetTextPtr() const override { return m_strText; }
    SharedText m_strOpener, m_strCloser;
    // A text that ends the comment early (the end of an embedding block).
    SharedText m_strText;
    BOOL m_bNested;
    int m_nIndentDelta = 0;
};
