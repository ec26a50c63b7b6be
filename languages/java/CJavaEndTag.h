// The closer of a Java statement or group, carrying its indentation drop.
#pragma once

#include "languages/tags/CLangTag.h"

class CJavaEndTag : public CLangTag {
public:
    CJavaEndTag(CLineData* line, int column, DWORD type);
    void Scan(ScanContext&, BOOL) override {}
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    int GetIndentWeight() override;
    BOOL AcceptsMask(DWORD mask) override { return (mask & 0x2000000) != 0; }
    int m_nIndentDrop = 0;
};
