// "#else".
#pragma once

#include "languages/velocity/CVelocityStatementTag.h"

class CVelocityElseStatementTag : public CVelocityStatementTag {
public:
    using CVelocityStatementTag::CVelocityStatementTag;
    // True when the text at `at` spells out the stored directive.
    BOOL IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR) override { return KeyStartsDirective(at); }
    int GetIndentWeight() override { return 1; }
    // Creates the closer right behind the word, so a following '(' is not read as arguments.
    void ScanArguments(ScanContext& context) override { CloseAtOnce(context); }
};
