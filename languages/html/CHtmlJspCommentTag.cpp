/*
 * Scans a JSP comment up to "--%>" and closes it with a separate end tag drawn in the comment
 * colour.
 */
#include "languages/html/CHtmlJspCommentTag.h"

#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlBlockEndTag.h"
#include "languages/tags/LanguageKeywords.h"

void CHtmlJspCommentTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    // Made by the JSP marker, the opener has been passed and coloured already.
    m_nOpenLength = atOwnStart && scan::Is(context, u"<%--") ? 4 : 0;
    CHtmlCommentLikeTag::Scan(context, atOwnStart);
}

LPCTSTR CHtmlJspCommentTag::MatchEnd(ScanContext& context)
{
    // Returns the start of "--%>", not the position after it, because CreateCloser makes an end
    // tag that covers these four characters itself.
    return scan::IsNoCase(context, u"--%>") ? context.pPosition : nullptr;
}

CLangTag* CHtmlJspCommentTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    auto* end = new CHtmlBlockEndTag(context.pLine, scan::Col(context), &g_htmlKeywords, u"--%>");
    LinkTag(end, this, context);
    end->ScanWithColor(context, TRUE, Colors().comment);
    return closer;
}
