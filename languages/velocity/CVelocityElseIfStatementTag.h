// "#elseif(…)".
#pragma once

#include "languages/velocity/CVelocityStatementTag.h"

// Keeps the inherited ScanArguments, so the condition is scanned up to its balancing parenthesis.
class CVelocityElseIfStatementTag : public CVelocityStatementTag {
public:
    using CVelocityStatementTag::CVelocityStatementTag;
    BOOL IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR) override { return KeyStartsDirective(at); }
    int GetIndentWeight() override { return 1; }
};
