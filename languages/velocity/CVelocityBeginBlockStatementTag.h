// "#begin": opens a block and takes no arguments.
#pragma once

#include "languages/velocity/CVelocityBlockStatementTag.h"

class CVelocityBeginBlockStatementTag : public CVelocityBlockStatementTag {
public:
    using CVelocityBlockStatementTag::CVelocityBlockStatementTag;
    void ScanArguments(ScanContext& context) override { CloseAtOnce(context); }
};
