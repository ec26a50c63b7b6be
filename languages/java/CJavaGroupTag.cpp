/*
 * Reads the text between a pair of parentheses or braces, making nested groups and, inside braces,
 * statements. At its own closing character it first ends a statement still open inside, then makes
 * its closer. A closing brace also tells the parent, which is how a block ends the statement that
 * owns it.
 */
#include "languages/java/CJavaGroupTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ScanText.h"
#include "languages/java/CJavaEndTag.h"
#include "languages/java/JavaIndent.h"

CJavaGroupTag::CJavaGroupTag(CLineData* line, int column, BOOL parenthesis) : CJavaTag(line, column, TAG_JAVAGROUP), m_bParenthesis(parenthesis) {}

void CJavaGroupTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    // Steps over the opening character; a continued scan has no such character before it.
    if (atOwnStart && !scan::AtEnd(context)) ++context.pPosition;
    const TCHAR closing = m_bParenthesis ? ')' : '}';
    for (;;) {
        // Words begin statements inside braces only; within parentheses an ordinary word is just
        // coloured.
        const int r = ScanCommon(context, !m_bParenthesis);
        if (r == 2) return;
        if (r == 1) continue;
        const TCHAR ch = *context.pPosition;
        if (ch == '{') {
            ScanOpenBrace(context);
        } else if (ch == '(') {
            // An empty pair is stepped over whole and gets no tags.
            if (scan::Peek(context, 1) == ')') {
                context.pPosition += 2;
            } else if (scan::TooDeep()) {
                ++context.pPosition;
            } else {
                scan::NestedScan nested;
                auto* group = new CJavaGroupTag(context.pLine, scan::Col(context), TRUE);
                LinkTag(group, this, context);
                group->Scan(context, TRUE);
            }
        } else if (ch == closing) {
            // In "{ return }" the statement scan stops at the brace without closing, so the
            // statement is still open here. Its OnChildStatement makes the missing closer before
            // the group gets its own.
            CLangTag* inner = FindOpenTagBefore(context.pLine, scan::Col(context), this);
            if (inner && inner != this && inner->IsOpener() && inner->GetLineNumber() >= 0) inner->OnChildStatement(this, context, FALSE);
            CLangTag* parent = GetParent(FALSE);
            auto* closer = static_cast<CJavaEndTag*>(CreateCloser(context, FALSE));
            if (closing == '}') {
                // The closer takes back what the opener added: a switch brace of weight 1 gets a
                // drop of 1, thus a weight of -1.
                closer->m_nIndentDrop = m_nIndentWeight;
                // Not done for ")", since in "while (a) b;" the statement goes on after the
                // parenthesis.
                if (parent) parent->OnChildStatement(this, context, FALSE);
            }
            ++context.pPosition;
            return;
        } else {
            ++context.pPosition;
        }
    }
}

BOOL CJavaGroupTag::IsIndentKey(LPCTSTR, LPCTSTR firstNonBlank, TCHAR)
{
    return firstNonBlank && (*firstNonBlank == '(' || *firstNonBlank == ')' || *firstNonBlank == '{' || *firstNonBlank == '}');
}

int CJavaGroupTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    return ComputeJavaIndent(this, view, line);
}
