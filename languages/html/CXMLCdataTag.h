// A CDATA section "<![CDATA[" … "]]>".
#pragma once

#include "languages/html/CHtmlCommentLikeTag.h"

class CXMLCdataTag : public CHtmlCommentLikeTag {
public:
    // The opener "<![CDATA[" is 9 characters long. A lone "]>" inside the section does not end it.
    CXMLCdataTag(CLineData* line, int column) : CHtmlCommentLikeTag(line, column, TAG_MULTILINECOMMENT, 9, 9) {}
    LPCTSTR MatchEnd(ScanContext& context) override;
    int ComputeIndent(ITagView*, TextPosition, CLineData*, int, TCHAR) override { return -1; }
};
