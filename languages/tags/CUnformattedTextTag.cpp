/*
 * Steps through the text until the stored end text matches at the current position and creates the
 * closer there; without a match the position stops at the scan's end and no closer is made.
 */
#include "languages/tags/CUnformattedTextTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ScanText.h"

CUnformattedTextTag::CUnformattedTextTag(CLineData* line, int column, LPCTSTR endText)
    : CLangTag(line, column, TAG_UNFORMATTED, 0), m_strEndText(endText)
{
}

void CUnformattedTextTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    for (; context.pPosition < end; ++context.pPosition) {
        if (MatchEnd(context)) {
            CreateCloser(context, FALSE);
            return;
        }
    }
}

LPCTSTR CUnformattedTextTag::MatchEnd(ScanContext& context)
{
    return scan::IsNoCase(context, m_strEndText) ? context.pPosition : nullptr;
}
