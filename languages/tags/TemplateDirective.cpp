// "<#" directives of Dash types: a "<##" comment or a "#>"-terminated block.
#include "languages/tags/CLangTag.h"
#include "languages/tags/GenericTags.h"
#include "languages/tags/ScanText.h"

CLangTag* MakeHtmlAspMarker(CLangTag* owner, ScanContext& context, LPCTSTR endText, int language);

CLangTag* MakeTemplateDirective(CLangTag* owner, ScanContext& context)
{
    if (scan::Peek(context, 2) == '#') {
        auto* comment = new CMultilineCommentTag(scan::Col(context), context.pLine, 3, u"<##", u"##>", u"", FALSE);
        comment->m_strText = owner ? owner->m_strText : CString();
        return comment;
    }
    return MakeHtmlAspMarker(owner, context, u"#>", 0);
}
