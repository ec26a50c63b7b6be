// PHP code.
#pragma once

#include "languages/tags/CKeywordTag.h"

class CPHPScriptTag : public CKeywordTag {
public:
    CPHPScriptTag(CLineData* line, LPCTSTR endText, int column, int indentMode);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR firstNonBlank, TCHAR key) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext& context) override;
    // Hooks for a subclass's own comment marks: an opener fills in its text, a closer its length,
    // and a length of 0 counts as no closer. The base class has none.
    virtual BOOL IsCommentOpener(LPCTSTR, LPCTSTR, CString&) { return FALSE; }
    virtual BOOL IsCommentCloser(LPCTSTR, LPCTSTR, int*) { return FALSE; }
    int m_nIndentMode;
};
