/*
 * Scans a directive word and then its arguments. Scan colours the word when called at the tag's
 * own start and hands over to the virtual ScanArguments, whose base version counts parentheses
 * until they balance. The counts live in the tag, so a call with atOwnStart false carries on with
 * arguments left open earlier.
 */
#include "languages/velocity/CVelocityStatementTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CStringTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"

#include <algorithm>

CVelocityStatementTag::CVelocityStatementTag(int column, CLineData* line, int extent, LPCTSTR directive)
    : CLangTag(line, column, TAG_MULTILINECOMMENT, extent), m_strDirective(directive)
{
}

void CVelocityStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (atOwnStart) {
        // A rescan from the start must not add to the counts of the previous one.
        m_nOpenParens = m_nCloseParens = 0;
        const int n = std::min(m_strDirective.GetLength(), scan::Left(context));
        if (Colors().velocityKeywords) scan::Color(context, scan::Col(context), n, Colors().velocityKeywords);
        context.pPosition += n;
    }
    ScanArguments(context);
}

void CVelocityStatementTag::ScanArguments(ScanContext& context)
{
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        const TCHAR ch = *p;
        if (ch == '(') {
            ++m_nOpenParens;
        } else if (ch == ')') {
            ++m_nCloseParens;
            // In "((a) b)" the first ')' makes it 2 opened and 1 closed, the second 2 and 2, which
            // ends the arguments. A ')' before any '(' does not end them.
            if (m_nOpenParens > 0 && m_nOpenParens == m_nCloseParens) {
                CLangTag* closer = CreateCloser(context, FALSE);
                closer->m_bMultiLine = TRUE;
                ++context.pPosition;
                return;
            }
        } else if (ch == '"' || ch == '\'') {
            // Quoted text goes to a tag of its own, so a parenthesis inside it is not counted.
            auto* string = new CStringTag(scan::Col(context), context.pLine, ch, TRUE, this, '\\');
            LinkTag(string, this, context);
            string->Scan(context, TRUE);
            // Forces progress if the string tag consumed nothing.
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        }
        ++context.pPosition;
    }
}

void CVelocityStatementTag::CloseAtOnce(ScanContext& context)
{
    CLangTag* closer = CreateCloser(context, FALSE);
    closer->m_bMultiLine = FALSE;
}

BOOL CVelocityStatementTag::KeyStartsDirective(LPCTSTR at) const
{
    if (!at) return FALSE;
    // The comparison is case-sensitive, and a terminating zero in `at` is a mismatch, so it does
    // not read past a shorter text.
    for (int i = 0; i < m_strDirective.GetLength(); ++i)
        if (at[i] != m_strDirective[i]) return FALSE;
    return TRUE;
}

int CVelocityStatementTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    if (view && line && line->m_nLength > 0) {
        // An indent already present is kept; an empty line or one at level 0 takes the tag's own
        // level.
        const int level = line->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetIndentSize());
        if (level != 0) return level;
    }
    return LineIndentLevel(view);
}
