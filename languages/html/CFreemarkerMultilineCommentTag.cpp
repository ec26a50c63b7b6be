/*
 * Ends the comment at "--", optional blanks and the closing character on one line, so "-- >"
 * counts too.
 */
#include "languages/html/CFreemarkerMultilineCommentTag.h"

#include "languages/tags/ScanText.h"

LPCTSTR CFreemarkerMultilineCommentTag::MatchEnd(ScanContext& context)
{
    if (!scan::IsNoCase(context, u"--")) return nullptr;
    LPCTSTR p = context.pPosition + 2;
    LPCTSTR end = scan::End(context);
    while (p < end && scan::IsBlank(*p)) ++p;
    return p < end && *p == m_chClose ? p + 1 : nullptr;
}
