// An HTML comment "<!--" … "-->".
#pragma once

#include "languages/html/CHtmlCommentLikeTag.h"
#include "languages/tags/ScanText.h"

class CHtmlMultilineCommentTag : public CHtmlCommentLikeTag {
public:
    // Both 4s are the length of "<!--", once as the extent and once as the opener length; the JSP
    // comment passes 0 as its extent.
    CHtmlMultilineCommentTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 4, 4) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
    BOOL MatchesStart(ScanContext& context, int) override { return scan::Is(context, u"<!--"); }

protected:
    bool PassesAttributes() const override { return true; }
};
