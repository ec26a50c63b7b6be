// A JSP marker "<%": Java code, a JSP comment or a directive to "%>".
#pragma once

#include "languages/html/CHtmlTag.h"

class CHtmlWrapperJavaTag : public CHtmlTag {
public:
    CHtmlWrapperJavaTag(int column, CLineData* line);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
};
