// A double-quoted VRML string; a script URL in it is JavaScript.
#pragma once

#include "languages/tags/CLangTag.h"

class CVRMLStringTag : public CLangTag {
public:
    CVRMLStringTag(CLineData* line, int column);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    LPCTSTR MatchEnd(ScanContext& context) override;
    TCHAR m_chQuote = '"';
};
