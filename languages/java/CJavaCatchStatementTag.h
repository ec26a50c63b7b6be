// A "catch" or "finally" statement (and "finally try").
#pragma once

#include "languages/java/CJavaStatementTag.h"

class CJavaCatchStatementTag : public CJavaStatementTag {
public:
    CJavaCatchStatementTag(CLineData* line, int column) : CJavaStatementTag(line, column) {}
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int m_bFollowWord = 1;
};
