// An element start tag (and the base of the tags that open embedded blocks):
// its name, attributes and closing '>'.
#pragma once

#include "languages/tags/CKeywordTag.h"
#include "languages/html/HtmlTagFlags.h"

class CMapStringToPtr;
class CSyntaxColorItem;

class CHtmlTag : public CKeywordTag {
public:
    CHtmlTag(CLineData* line, int column, int extent, CMapStringToPtr* keywords, int serverLanguage, DWORD flags, LPCTSTR specialChars);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    BOOL SetAttribute(ITagView* view, const CString& name, const CString& value) override;
    int GetIndentWeight() override { return m_nWeight; }
    // Packs the weight and the presence of a name colour into one number: weight 1 with a colour
    // gives 0x102, weight 0 without one gives 1. Adding 1 maps a weight of -1 to 0.
    DWORD ScanState() const override { return static_cast<DWORD>(m_nWeight + 1) | (m_pNameColor ? 0x100 : 0); }
    BOOL IsElement() override { return TRUE; }
    BOOL IsMarked() override { return (m_nFlags & HTML_XML_RULES) != 0; }
    CString GetName() override { return m_strSpecialChars; }
    BOOL IsOutsideOwnText(CLineData*, int) const override { return FALSE; }

    // Scan sets this to 0 for unpaired and self-closed tags, which open no level.
    int m_nWeight = 1;
    CString m_strSpecialChars;
    // Stays null when an unknown name is met outside XML.
    CSyntaxColorItem* m_pNameColor = nullptr;
};
