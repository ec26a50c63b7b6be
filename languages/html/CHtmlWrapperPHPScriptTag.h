// A PHP marker "<?": PHP code to "?>".
#pragma once

#include "languages/html/CHtmlTag.h"

class CHtmlWrapperPHPScriptTag : public CHtmlTag {
public:
    // endText is kept in the inherited m_strText and openText in m_strOpenText; Scan uses its own
    // "<?" and "?>" literals.
    CHtmlWrapperPHPScriptTag(int extent, CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords, LPCTSTR openText);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    CString m_strOpenText;
};
