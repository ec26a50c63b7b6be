/*
 * Chooses the tag for a directive by its third character: '#' makes a comment tag that takes over
 * the owner's text, anything else a block marker.
 */
#include "languages/tags/TemplateDirective.h"

#include "languages/tags/CMultilineCommentTag.h"
#include "languages/tags/ScanText.h"
#include "languages/html/HtmlMarkup.h"

CLangTag* MakeTemplateDirective(CLangTag* owner, ScanContext& context)
{
    if (scan::Peek(context, 2) == '#') {
        auto* comment = new CMultilineCommentTag(scan::Col(context), context.pLine, 3, u"<##", u"##>", u"", FALSE);
        if (owner) comment->m_strText = owner->GetTextPtr();
        return comment;
    }
    return MakeHtmlAspMarker(owner, context, u"#>", 0);
}
