// A <SCRIPT> element (and its XSLT and server variants): the script block
// after it is JavaScript, VBScript or PHP by its language attribute.
#pragma once

#include "languages/html/CHtmlTag.h"

class CHtmlWrapperScriptTag : public CHtmlTag {
public:
    CHtmlWrapperScriptTag(CMapStringToPtr* keywords, int extent, LPCTSTR endText, CLineData* line, int column, DWORD flags);
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    void OnAttributeValue(ITagView* view, CLangTag* valueTag) override;
    BOOL SetAttribute(ITagView* view, const CString& name, const CString& value) override;
    CString m_strEndText;
    int m_nScriptLanguage = 0;
};
