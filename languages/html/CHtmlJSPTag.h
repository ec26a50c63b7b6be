// Java code of a JSP marker, scanned as script code.
#pragma once

#include "languages/html/CHtmlJavaScriptTag.h"

class CHtmlJSPTag : public CHtmlJavaScriptTag {
public:
    using CHtmlJavaScriptTag::CHtmlJavaScriptTag;
    CLangTag* CopyTextInRange(ITagView* view, CString& out, DWORD kinds, TextPosition from, TextPosition to) override;
};
