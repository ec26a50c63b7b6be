// Text taken as it is up to an end text (preformatted HTML).
#pragma once

#include "languages/tags/CLangTag.h"
#include "languages/tags/SharedText.h"

class CUnformattedTextTag : public CLangTag {
public:
    CUnformattedTextTag(CLineData* line, int column, LPCTSTR endText);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    LPCTSTR MatchEnd(ScanContext& context) override;
    SharedText m_strEndText;
};
