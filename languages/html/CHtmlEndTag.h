// An element end tag "</…>".
#pragma once

#include "languages/tags/CKeywordTag.h"
#include "languages/html/HtmlTagFlags.h"

class CMapStringToPtr;
class CSyntaxColorItem;

class CHtmlEndTag : public CKeywordTag {
public:
    CHtmlEndTag(CLineData* line, int column, CMapStringToPtr* keywords, DWORD flags);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    int GetIndentWeight() override { return m_nWeight; }
    BOOL IsEndElement() override { return TRUE; }
    BOOL IsMarked() override { return (m_nFlags & HTML_XML_RULES) != 0; }
    virtual void SetIndentWeight(int weight) { m_nWeight = weight; }

    // An end tag starts at -1 and so cancels the +1 that CHtmlTag carries by default.
    // SetIndentWeight can replace the value, and GetIndentWeight reports whatever was stored last.
    int m_nWeight = -1;
    CSyntaxColorItem* m_pColor = nullptr;
};
