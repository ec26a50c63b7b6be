// An "else" (or "else if") statement.
#pragma once

#include "languages/java/CJavaStatementTag.h"

class CJavaElseStatementTag : public CJavaStatementTag {
public:
    CJavaElseStatementTag(CLineData* line, int column) : CJavaStatementTag(line, column) {}
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    // A member and not a local, so its value lasts from one Scan call on this tag to the next.
    int m_bFollowWord = 1;
};
