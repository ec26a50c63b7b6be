// A marked section "<![" … "]>".
#pragma once

#include "languages/html/CHtmlCommentLikeTag.h"

class CXMLMetaTag : public CHtmlCommentLikeTag {
public:
    // The opener "<![" is 3 characters long; ScanHtmlMarkup picks out CDATA sections first, by
    // their longer opener.
    CXMLMetaTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 3, 3) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
};
