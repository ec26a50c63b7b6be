// A directive without arguments or block ("#stop").
#pragma once

#include "languages/velocity/CVelocityStatementTag.h"

class CVelocitySimpleStatementTag : public CVelocityStatementTag {
public:
    using CVelocityStatementTag::CVelocityStatementTag;
    int GetIndentWeight() override { return 0; }
    void ScanArguments(ScanContext& context) override { CloseAtOnce(context); }
};
