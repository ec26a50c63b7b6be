// A "case" or "default" label up to its colon.
#pragma once

#include "languages/java/CJavaStatementTag.h"

class CJavaCaseStatementTag : public CJavaStatementTag {
public:
    CJavaCaseStatementTag(CLineData* line, int column);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    int ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR key) override;
    BOOL DefersIndentToParent() override { return FALSE; }
    int GetIndentWeight() override { return 0; }
    // Does nothing, so a statement ending below the label neither closes the label nor passes the
    // end on to its parent.
    void OnChildStatement(CLangTag*, ScanContext&, BOOL) override {}
    DWORD ScanState() const override { return static_cast<DWORD>(m_bLabelEnded); }
    // 1 once the colon was read; ScanState reports it.
    int m_bLabelEnded = 0;
};
