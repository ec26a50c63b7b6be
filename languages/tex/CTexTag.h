#pragma once

#include "languages/tags/CKeywordTag.h"

class CMapStringToPtr;

// TeX: control words and '%' comments; lines indent at level 0.
class CTexTag : public CKeywordTag {
public:
    explicit CTexTag(CMapStringToPtr* keywords);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return 0; }
    LPCTSTR MatchEnd(ScanContext&) override { return nullptr; }
};
