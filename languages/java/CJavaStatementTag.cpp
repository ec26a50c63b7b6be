/*
 * Reads a statement after its first word: groups become child tags, and a semicolon, comma or
 * foreign closing character ends the scan. Ending a statement makes its closer and then tells the
 * parent, so one semicolon can close a whole chain of nested statements. The chain stops at a tag
 * whose OnChildStatement is empty, such as a group.
 */
#include "languages/java/CJavaStatementTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/java/CJavaGroupTag.h"
#include "languages/java/JavaIndent.h"
#include "languages/java/JavaTagText.h"

#include <algorithm>

using namespace javatags;

CJavaStatementTag::CJavaStatementTag(CLineData* line, int column, DWORD type) : CJavaTag(line, column, type) {}

void CJavaStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (atOwnStart) {
        LPCTSTR start = context.pPosition;
        context.pPosition = SkipJavaWord(start, scan::End(context));
        ColorWord(context, start, context.pPosition);
    }
    // A continued scan comes straight here, since its text does not begin with the statement's
    // first word.
    ScanBody(context);
}

void CJavaStatementTag::ScanBody(ScanContext& context)
{
    for (;;) {
        const int r = ScanCommon(context, FALSE);
        if (r == 2) return;
        if (r == 1) continue;
        const TCHAR ch = *context.pPosition;
        const int column = scan::Col(context);
        // At the nesting limit the character is passed over like plain text, which bounds the
        // recursion.
        if ((ch == '{' || ch == '(') && scan::TooDeep()) {
            ++context.pPosition;
        } else if (ch == '{' || ch == '(') {
            scan::NestedScan nested;
            auto* group = new CJavaGroupTag(context.pLine, column, ch == '(');
            // Set before the group's scan, because the closer made in that scan copies the weight.
            if (ch == '{' && (m_dwType & TAG_SWITCH) && scan::View(context) && scan::View(context)->IndentCaseLabel()) group->m_nIndentWeight = 1;
            LinkTag(group, this, context);
            group->Scan(context, TRUE);
        } else if (ch == ')' || ch == '}') {
            // The cursor stays on the character: it belongs to the enclosing group, which closes
            // this statement when it reads it.
            return;
        } else if (ch == ';') {
            OnSemicolon(context, 0);
            return;
        } else if (ch == ',') {
            OnComma(context, 0);
            return;
        } else {
            ++context.pPosition;
        }
    }
}

void CJavaStatementTag::CloseStatement(ScanContext& context)
{
    CLangTag* parent = GetParent(FALSE);
    CreateCloser(context, FALSE);
    if (parent) parent->OnChildStatement(this, context, FALSE);
}

// Closes the statement unless a brace has done so already. In "foo(a);" the last tag is ")", so
// the check moves to the tag before the matching "(", here the statement itself, and it is closed.
// In "while (a) { };" the last tag is "}" and no second closer is made.
void CJavaStatementTag::OnSemicolon(ScanContext& context, int)
{
    CLangTag* last = AsLangTag(context.pLine->FindTagAtOrBefore(scan::Col(context)));
    if (!last) last = this;
    if (CharAt(last) == ')') {
        CLangTag* opener = last->FindMatch();
        last = opener ? opener->Prev() : nullptr;
    }
    if (last && CharAt(last) != '}') CloseStatement(context);
    context.pPosition = scan::SkipBlanks(std::min(context.pPosition + 1, scan::End(context)), scan::End(context));
}

// Closes the statement when the last tag is an opener or a ")". In "RED, GREEN" the comma finds
// the open statement of RED and closes it, so GREEN can start its own.
void CJavaStatementTag::OnComma(ScanContext& context, int)
{
    CLangTag* last = AsLangTag(context.pLine->FindTagAtOrBefore(scan::Col(context)));
    if (!last) last = this;
    if (CharAt(last) != '}' && (last->IsOpener() || CharAt(last) == ')')) CloseStatement(context);
    context.pPosition = scan::SkipBlanks(std::min(context.pPosition + 1, scan::End(context)), scan::End(context));
}

// A finished child finishes this statement too. In "while (a) if (b) c;" the semicolon closes the
// inner statement, then its if wrapper, then the while.
void CJavaStatementTag::OnChildStatement(CLangTag*, ScanContext& context, BOOL flag)
{
    CLangTag* parent = GetParent(FALSE);
    CreateCloser(context, flag);
    if (parent) parent->OnChildStatement(this, context, FALSE);
}

int CJavaStatementTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    return ComputeJavaIndent(this, view, line);
}
