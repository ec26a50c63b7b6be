// A Freemarker comment "<#--" … "-->".
#pragma once

#include "languages/html/CHtmlCommentLikeTag.h"
#include "languages/tags/ScanText.h"

class CFreemarkerMultilineCommentTag : public CHtmlCommentLikeTag {
public:
    // The last 4 makes Scan skip "<#--", so its own dashes are never tested as an end; it must
    // match the length of m_strOpenText.
    CFreemarkerMultilineCommentTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 4, 4) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
    BOOL MatchesStart(ScanContext& context, int) override { return scan::Is(context, m_strOpenText); }
    CString m_strOpenText = u"<#--";
    TCHAR m_chClose = '>';
};
