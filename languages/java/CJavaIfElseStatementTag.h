// An "if" construct: holds its statement and the else parts after it.
#pragma once

#include "languages/java/CJavaStatementTag.h"

class CJavaIfElseStatementTag : public CJavaStatementTag {
public:
    CJavaIfElseStatementTag(CLineData* line, int column, DWORD type = TAG_JAVAIFELSE);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int GetIndentWeight() override { return 0; }
};
