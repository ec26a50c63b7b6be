// A server directive "<%@" … "%>", whose attributes the page takes over.
#pragma once

#include "languages/html/CHtmlCommentLikeTag.h"

class CHtmlMetaTag : public CHtmlCommentLikeTag {
public:
    CHtmlMetaTag(CLineData* line, int column, int extent, LPCTSTR openText);
    LPCTSTR MatchEnd(ScanContext& context) override;
    // MatchEnd compares with this text, so another closing mark has to be stored before the scan.
    CString m_strEndText = u"%>";
    // The constructor hands the length of this text to the base class; later changes here do not
    // alter that length.
    CString m_strOpenText;

protected:
    bool PassesAttributes() const override { return true; }
    void AfterScan(ScanContext& context, CLangTag* closer) override;
};
