// A <STYLE> element: the style sheet after it.
#pragma once

#include "languages/html/CHtmlTag.h"

class CHtmlWrapperStyleTag : public CHtmlTag {
public:
    CHtmlWrapperStyleTag(CMapStringToPtr* keywords, CLineData* line, int column, DWORD flags);
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
    // Attribute values choose nothing here, so this hook is empty and SetAttribute reports with
    // FALSE that nothing changed.
    void OnAttributeValue(ITagView*, CLangTag*) override {}
    BOOL SetAttribute(ITagView*, const CString&, const CString&) override { return FALSE; }
    CString m_strEndText;
};
