// The document type declaration "<!DOCTYPE" up to its '>' or '['.
#pragma once

#include "languages/html/CHtmlCommentLikeTag.h"

class CHtmlDocTypeTag : public CHtmlCommentLikeTag {
public:
    CHtmlDocTypeTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 4, 2) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
};
