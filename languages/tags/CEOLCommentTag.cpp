/*
 * Colours a comment up to the end of its line and closes it there. When IsDashScan holds, a "<#"
 * directive inside the comment splits it: the part before gets its own closer, the directive is
 * scanned, and a second comment tag carries on behind it.
 */
#include "languages/tags/CEOLCommentTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/LanguageSettings.h"

#include <algorithm>

CEOLCommentTag::CEOLCommentTag(int column, CLineData* line, int openerLength, LPCTSTR opener)
    : CLangTag(line, column, TAG_EOLCOMMENT, openerLength), m_strOpener(opener)
{
}

void CEOLCommentTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR end = scan::End(context);
    LPCTSTR start = context.pPosition;
    // The opener is skipped before the search for "<#", and the step is held to the line's end.
    if (atOwnStart) context.pPosition = std::min(end, context.pPosition + m_strOpener.GetLength());
    if (IsDashScan(context)) {
        LPCTSTR directive = scan::Find(context.pPosition, end, u"<#");
        if (directive) {
            // CreateCloser takes its column from pPosition, so the position has to move to the
            // directive first.
            context.pPosition = directive;
            CreateCloser(context, FALSE);
            scan::ColorTo(context, start, directive, Colors().lineComment);
            ScanTemplateDirective(context);
            // Makes sure the scan gets past the "<#" even if the directive did not move it;
            // otherwise the next comment tag would find the same one again.
            if (context.pPosition <= directive) context.pPosition = directive + 2;
            if (context.pPosition < end) {
                auto* rest = new CEOLCommentTag(scan::Col(context), context.pLine, 0, u"");
                LinkTag(rest, this, context);
                rest->Scan(context, TRUE);
            }
            return;
        }
    }
    context.pPosition = end;
    scan::ColorTo(context, start, end, Colors().lineComment);
    CreateCloser(context, FALSE);
}
