// A "try" construct: holds its block and the catch parts after it.
#pragma once

#include "languages/java/CJavaIfElseStatementTag.h"

class CJavaTryCatchStatementTag : public CJavaIfElseStatementTag {
public:
    CJavaTryCatchStatementTag(CLineData* line, int column) : CJavaIfElseStatementTag(line, column, TAG_JAVATRYCATCH) {}
};
