#pragma once

#include "languages/javascript/CJavaScriptTag.h"

// Script code inside an HTML page: closes with a special end tag.
class CHtmlJavaScriptTag : public CJavaScriptTag {
public:
    using CJavaScriptTag::CJavaScriptTag;
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    BOOL IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener) override;
    BOOL IsCommentCloser(LPCTSTR text, LPCTSTR end, int* length) override;
};
