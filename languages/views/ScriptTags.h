// The scanners of script code: JavaScript (whole documents, script elements,
// server blocks, style sheets, scripts inside VRML strings and script files)
// and PHP, with their HTML variants that close with a special end tag; and
// the JavaScript smart indentation, which re-reads the text.
#pragma once

#include "languages/tags/CLangTag.h"

class CMapStringToPtr;

class CJavaScriptTag : public CLangTag {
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

// Script code inside an HTML page: closes with a special end tag.
class CHtmlJavaScriptTag : public CJavaScriptTag {
public:
    using CJavaScriptTag::CJavaScriptTag;
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    BOOL IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener) override;
    BOOL IsCommentCloser(LPCTSTR text, LPCTSTR end, int* length) override;
};

class CHtmlJSPTag : public CHtmlJavaScriptTag {
public:
    using CHtmlJavaScriptTag::CHtmlJavaScriptTag;
    CLangTag* CopyTextInRange(ITagView* view, CString& out, DWORD kinds, TextPosition from, TextPosition to) override;
};

class CPHPScriptTag : public CLangTag {
public:
    CPHPScriptTag(CLineData* line, LPCTSTR endText, int column, int indentMode);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR firstNonBlank, TCHAR key) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    LPCTSTR MatchEnd(ScanContext& context) override;
    virtual BOOL IsCommentOpener(LPCTSTR, LPCTSTR, CString&) { return FALSE; }
    virtual BOOL IsCommentCloser(LPCTSTR, LPCTSTR, int*) { return FALSE; }
    int m_nIndentMode;
};

class CHtmlPHPScriptTag : public CPHPScriptTag {
public:
    using CPHPScriptTag::CPHPScriptTag;
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    BOOL IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener) override;
    BOOL IsCommentCloser(LPCTSTR text, LPCTSTR end, int* length) override;
};

// The level of a line of script code (never below 0).
int ComputeJavaScriptIndent(CLangTag* tag, int targetLine, CLineData* line, ITagView* view, int indentMode, int indentOption, int* bracketCounter);
// Empties the global indent stack before a computation.
void ResetJavaScriptIndentStack();
