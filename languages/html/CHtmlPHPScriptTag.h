// PHP code inside an HTML page: closes with a special end tag.
#pragma once

#include "languages/html/CPHPScriptTag.h"

class CHtmlPHPScriptTag : public CPHPScriptTag {
public:
    using CPHPScriptTag::CPHPScriptTag;
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    BOOL IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener) override;
    BOOL IsCommentCloser(LPCTSTR text, LPCTSTR end, int* length) override;
};
