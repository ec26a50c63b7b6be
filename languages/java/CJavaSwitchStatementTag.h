// A "switch" statement: its brace group may indent the case labels.
#pragma once

#include "languages/java/CJavaStatementTag.h"

class CJavaSwitchStatementTag : public CJavaStatementTag {
public:
    CJavaSwitchStatementTag(CLineData* line, int column) : CJavaStatementTag(line, column, TAG_JAVA | TAG_SWITCH) {}
};
