// A Velocity reference ("$x.y", "${x}", "$!{x}") up to its end.
#pragma once

#include "languages/tags/CLangTag.h"
#include "editor/lines/TextPosition.h"

class CSimpleDataTag : public CLangTag {
public:
    CSimpleDataTag(int column, CLineData* line, TextPosition end);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    BOOL IsOutsideOwnText(CLineData*, int) const override { return FALSE; }
    DWORD ScanState() const override { return static_cast<DWORD>(m_nEndLine) * 131u + static_cast<DWORD>(m_nEndColumn); }
    // The end as the constructor got it; Scan does not update it.
    int m_nEndLine = -1;
    int m_nEndColumn = -1;
};
