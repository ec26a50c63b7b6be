// A parenthesis or brace group of Java text.
#pragma once

#include "languages/java/CJavaTag.h"

class CJavaGroupTag : public CJavaTag {
public:
    CJavaGroupTag(CLineData* line, int column, BOOL parenthesis);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsIndentKey(LPCTSTR lineText, LPCTSTR firstNonBlank, TCHAR key) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    int GetIndentWeight() override { return m_nIndentWeight; }
    // Empty on purpose of the chain: the end of a statement inside the group climbs no further
    // than here.
    void OnChildStatement(CLangTag*, ScanContext&, BOOL) override {}
    int m_bParenthesis;
    // CJavaStatementTag::ScanBody sets it to 1 for a switch brace when the view indents case
    // labels. It must be set before Scan, which copies it to the closer.
    int m_nIndentWeight = 0;
};
