// A bare brace block standing as a statement of its own.
#pragma once

#include "languages/java/CJavaStatementTag.h"

class CJavaEmptyStatementTag : public CJavaStatementTag {
public:
    using CJavaStatementTag::CJavaStatementTag;
    BOOL DefersIndentToParent() override { return FALSE; }
    BOOL AcceptsMask(DWORD mask) override { return (mask & 0x4000000) != 0; }
};
