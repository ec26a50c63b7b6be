/*
 * Scans a construct that is coloured as a comment and may span lines, asking the subclass's
 * MatchEnd at each position. A match colours through the end text and creates the closer; without
 * one the rest of the line is coloured and the construct stays open.
 */
#include "languages/html/CHtmlCommentLikeTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ScanText.h"

#include <algorithm>

CHtmlCommentLikeTag::CHtmlCommentLikeTag(CLineData* line, int column, DWORD type, int extent, int openLength)
    : CLangTag(line, column, type, extent), m_nOpenLength(openLength)
{
    m_bMultiLine = TRUE;
}

BOOL CHtmlCommentLikeTag::SetAttribute(ITagView* view, const CString& name, const CString& value)
{
    // The construct keeps no attributes itself; with no parent the answer is FALSE.
    CLangTag* parent = GetParent(FALSE);
    return parent ? parent->SetAttribute(view, name, value) : FALSE;
}

void CHtmlCommentLikeTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (scan::AtEnd(context)) return;
    LPCTSTR end = scan::End(context);
    LPCTSTR start = context.pPosition;
    // Skipping the opening text keeps it from matching as an end, and min stops at the line's end.
    // The colouring still begins at start, before the opening text.
    if (atOwnStart) context.pPosition = std::min(end, context.pPosition + m_nOpenLength);
    ITagView* view = scan::View(context);
    while (!scan::AtEnd(context)) {
        if (LPCTSTR after = MatchEnd(context)) {
            scan::ColorTo(context, start, after, Colors().comment);
            context.pPosition = after;
            CLangTag* closer = CreateCloser(context, FALSE);
            AfterScan(context, closer);
            return;
        }
        if (PassesAttributes() && *context.pPosition == '=') {
            CString name, value;
            const int column = scan::Col(context);
            GetAttributeName(view, context.pLine, column, u" \t", name, nullptr);
            GetAttributeValue(view, value, context.pLine, column, u" \t%");
            SetAttribute(view, name, value);
        }
        ++context.pPosition;
    }
    scan::ColorTo(context, start, end, Colors().comment);
    AfterScan(context, nullptr);
}
