// VBScript code inside an HTML page: closes with a special end tag.
#pragma once

#include "languages/vbscript/CVBScriptTag.h"

class CHtmlVBScriptTag : public CVBScriptTag {
public:
    CHtmlVBScriptTag(CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords);
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    BOOL IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener) override;
};
