/*
 * Finds the end of an HTML comment, allowing blanks before the '>', so "--  >" closes it too.
 */
#include "languages/html/CHtmlMultilineCommentTag.h"

#include "languages/tags/ScanText.h"

LPCTSTR CHtmlMultilineCommentTag::MatchEnd(ScanContext& context)
{
    if (!scan::Is(context, u"--")) return nullptr;
    LPCTSTR p = context.pPosition + 2;
    LPCTSTR end = scan::End(context);
    while (p < end && scan::IsBlank(*p)) ++p;
    return p < end && *p == '>' ? p + 1 : nullptr;
}
