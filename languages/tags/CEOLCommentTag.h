// A comment from its opener to the end of the line.
#pragma once

#include "languages/tags/CLangTag.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/SharedText.h"

class CEOLCommentTag : public CLangTag {
public:
    CEOLCommentTag(int column, CLineData* line, int openerLength, LPCTSTR opener);
    void Scan(ScanContext& context, BOOL atOwnStart) override;
    LPCTSTR MatchEnd(ScanContext& context) override { return scan::End(context); }
    SharedText m_strOpener;
};
