// The head tag of VBScript documents and the scanner of VBScript code.
#pragma once

#include "languages/tags/CKeywordTag.h"

class CMapStringToPtr;

class CVBScriptTag : public CKeywordTag {
public:
    // A null endText counts as empty: the block then has no end text.
    CVBScriptTag(CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    // Any key may complete or change a leading statement word, so none is ruled out.
    BOOL IsIndentKey(LPCTSTR, LPCTSTR, TCHAR) override { return TRUE; }
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext& context) override;
    // Leaves opener untouched when nothing matches, so callers pass it in empty.
    virtual BOOL IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener);
    virtual BOOL IsCommentCloser(LPCTSTR text, LPCTSTR end, CString& closer);

protected:
    // Nonzero raises the minimum indent of the block's lines by one level.
    int m_nIndentOption = 0;
};
