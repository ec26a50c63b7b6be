// A directive line ("#..."), coloured as an attribute to its end.
#pragma once

#include "languages/tags/CLangTag.h"

class CJavaPreprocessorTag : public CLangTag {
public:
    CJavaPreprocessorTag(CLineData* line, int column) : CLangTag(line, column, TAG_UNFORMATTED, -1) {}
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    CSyntaxColorItem* GetBackgroundColor(LPCTSTR) override;
};
