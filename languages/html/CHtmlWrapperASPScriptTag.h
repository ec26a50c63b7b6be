// An ASP marker "<%" (or a Dash "<#"): VBScript or JavaScript code to its end text.
#pragma once

#include "languages/html/CHtmlTag.h"

class CHtmlWrapperASPScriptTag : public CHtmlTag {
public:
    CHtmlWrapperASPScriptTag(int extent, CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords, int serverLanguage);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    int m_nServerLanguage;
    CMapStringToPtr* m_pCodeKeywords = nullptr;
};
