/*
 * Ends a directive at its end text and then fills the block background in the colour of the root
 * tag.
 */
#include "languages/html/CHtmlMetaTag.h"

#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "platform/base/wstring.h"

CHtmlMetaTag::CHtmlMetaTag(CLineData* line, int column, int extent, LPCTSTR openText)
    : CHtmlCommentLikeTag(line, column, TAG_HTML, extent, lstrlen(openText)), m_strOpenText(openText)
{
    m_bMultiLine = FALSE;
}

LPCTSTR CHtmlMetaTag::MatchEnd(ScanContext& context)
{
    // The result points past the end text: a "%>" at column 10 gives column 12.
    return scan::IsNoCase(context, m_strEndText) ? context.pPosition + m_strEndText.GetLength() : nullptr;
}

void CHtmlMetaTag::AfterScan(ScanContext& context, CLangTag* closer)
{
    ITagView* view = scan::View(context);
    CLangTag* head = view ? view->GetRootTag() : nullptr;
    FillBlockBackground(context, head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow, closer, this);
}
