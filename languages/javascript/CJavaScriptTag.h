// Script code scanned as JavaScript: whole documents, script elements,
// server blocks, style sheets, scripts inside VRML strings and script files.
#pragma once

#include "languages/tags/CKeywordTag.h"

class CMapStringToPtr;

class CJavaScriptTag : public CKeywordTag {
public:
    CJavaScriptTag(int column, LPCTSTR endText, CLineData* line, int extent, CMapStringToPtr* keywords, int indentMode, int indentOption, BOOL paintBackground, LPCTSTR wordChars);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR firstNonBlank, TCHAR key) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext& context) override;
    virtual BOOL IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener);
    virtual BOOL IsCommentCloser(LPCTSTR text, LPCTSTR end, int* length);

    CString m_strWordChars;
    int m_nIndentMode;
    int m_nIndentOption;
    BOOL m_bPaintBackground;
};
