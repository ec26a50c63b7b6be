// A <PRE> element: the text after it is taken as it is up to "</PRE".
#pragma once

#include "languages/html/CHtmlTag.h"

class CHtmlPreTag : public CHtmlTag {
public:
    CHtmlPreTag(CLineData* line, int column, CMapStringToPtr* keywords);
    BOOL IsIndentKey(LPCTSTR, LPCTSTR, TCHAR) override { return TRUE; }
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
};
