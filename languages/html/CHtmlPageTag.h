// The head tag of HTML pages and every type edited as HTML (XML, JSP, ASP,
// PHP, Velocity and Freemarker templates): page text, strings, markup.
#pragma once

#include "languages/tags/CKeywordTag.h"
#include "languages/html/HtmlTagFlags.h"

class CSyntaxColorItem;

class CHtmlPageTag : public CKeywordTag {
public:
    CHtmlPageTag(BOOL singleQuoteStrings, BOOL doubleQuoteStrings, DWORD flags, LPCTSTR specialChars, int backgroundMode);
    ~CHtmlPageTag() override;
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR at, TCHAR key) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    BOOL SetAttribute(ITagView* view, const CString& name, const CString& value) override;
    BOOL IsMarked() override { return (m_nFlags & HTML_XML_RULES) != 0; }
    CString GetName() override { return m_strSpecialChars; }
    BOOL IsOutsideOwnText(CLineData*, int) const override { return FALSE; }
    CSyntaxColorItem* GetBackgroundColor(LPCTSTR language) override;
    // Records an element start tag scanned at page level.
    void NoteElement(CLangTag* element);

    BOOL m_bSingleQuoteStrings;
    BOOL m_bDoubleQuoteStrings;
    CString m_strSpecialChars;
    int m_nBackgroundMode;
    CTagHandle* m_pFirstElementHandle = nullptr;
};
