// A directive that opens a block ("#if", "#foreach", "#macro").
#pragma once

#include "languages/velocity/CVelocityStatementTag.h"

class CVelocityBlockStatementTag : public CVelocityStatementTag {
public:
    CVelocityBlockStatementTag(int column, CLineData* line, int extent, LPCTSTR directive) : CVelocityStatementTag(column, line, extent, directive) { m_dwType = TAG_HTML; }
    int GetIndentWeight() override { return 1; }
};
