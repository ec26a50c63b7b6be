#pragma once

#include "languages/tags/CLangTag.h"

// Script files: comment outside "!!Script" … "!!/Script" blocks, JavaScript inside.
class CScriptTag : public CLangTag {
public:
    CScriptTag();
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    LPCTSTR MatchEnd(ScanContext&) override { return nullptr; }
};
