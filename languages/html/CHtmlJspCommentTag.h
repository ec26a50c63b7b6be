// A JSP comment "<%--" … "--%>".
#pragma once

#include "languages/html/CHtmlCommentLikeTag.h"

class CHtmlJspCommentTag : public CHtmlCommentLikeTag {
public:
    // The last argument is the length of "<%--"; Scan sets m_nOpenLength anew on each call, to 4
    // or 0.
    CHtmlJspCommentTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 0, 4) {}
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    LPCTSTR MatchEnd(ScanContext& context) override;
    CLangTag* CreateCloser(ScanContext& context, BOOL atPrecedingCloser) override;
};
