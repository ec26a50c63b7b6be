/*
 * Leaves the content of the element to an unformatted-text tag that is scanned right after the
 * start tag closes.
 */
#include "languages/html/CHtmlPreTag.h"

#include "languages/tags/CUnformattedTextTag.h"
#include "languages/tags/ScanText.h"

CHtmlPreTag::CHtmlPreTag(CLineData* line, int column, CMapStringToPtr* keywords) : CHtmlTag(line, column, 4, keywords, 0, 0, u"")
{
    m_strText = u"</PRE";
}

CLangTag* CHtmlPreTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    auto* text = new CUnformattedTextTag(context.pLine, scan::Col(context), u"</PRE");
    LinkTag(text, this, context);
    // Passes the '>' of the start tag; CHtmlTag::Scan then sees that the position has moved and
    // does not step again.
    if (!scan::AtEnd(context)) ++context.pPosition;
    text->Scan(context, TRUE);
    return closer;
}
