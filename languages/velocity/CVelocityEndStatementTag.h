// "#end": closes the innermost block.
#pragma once

#include "languages/velocity/CVelocityStatementTag.h"

class CVelocityEndStatementTag : public CVelocityStatementTag {
public:
    // The type differs from the TAG_HTML of block directives, so the two sides of a block can be
    // told apart.
    CVelocityEndStatementTag(int column, CLineData* line, int extent, LPCTSTR directive) : CVelocityStatementTag(column, line, extent, directive) { m_dwType = TAG_HTMLEND; }
    BOOL IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR) override { return KeyStartsDirective(at); }
    // Cancels the weight of 1 that a block directive adds.
    int GetIndentWeight() override { return -1; }
    void ScanArguments(ScanContext& context) override { CloseAtOnce(context); }
};
