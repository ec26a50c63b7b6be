/*
 * Reads a label from its first word to the colon, colouring words and making string and comment
 * tags on the way. The colon gets the closer and sets m_bLabelEnded, which ends the scan. Until
 * then the label stays open, and a call with atOwnStart FALSE goes on from the cursor.
 */
#include "languages/java/CJavaCaseStatementTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CEOLCommentTag.h"
#include "languages/tags/CMultilineCommentTag.h"
#include "languages/tags/CStringTag.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/ScanText.h"
#include "languages/java/JavaIndent.h"
#include "languages/java/JavaTagText.h"

using namespace javatags;

CJavaCaseStatementTag::CJavaCaseStatementTag(CLineData* line, int column) : CJavaStatementTag(line, column, TAG_JAVACASE)
{
    m_nExtent = -1;
}

void CJavaCaseStatementTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    // Only a fresh start resets the flag; a continued call keeps it and so reads nothing once the
    // colon was found.
    if (atOwnStart) m_bLabelEnded = 0;
    LPCTSTR end = scan::End(context);
    while (!m_bLabelEnded && !scan::AtEnd(context) && !MatchEnd(context)) {
        const TCHAR ch = *context.pPosition;
        const int column = scan::Col(context);
        CLangTag* made = nullptr;
        if (ch == ':') {
            // The closer is made before the cursor moves, so it takes the column of the colon
            // itself.
            CreateCloser(context, FALSE);
            ++context.pPosition;
            m_bLabelEnded = 1;
            return;
        }
        if (IsJavaWordStart(ch)) {
            LPCTSTR start = context.pPosition;
            context.pPosition = SkipJavaWord(start, end);
            ColorWord(context, start, context.pPosition);
            continue;
        }
        if (ch == '"' || ch == '\'') made = new CStringTag(column, context.pLine, ch, FALSE, nullptr, '\\');
        else if (ch == '/' && scan::Peek(context, 1) == '/') made = new CEOLCommentTag(column, context.pLine, 2, u"//");
        else if (ch == '/' && scan::Peek(context, 1) == '*') made = new CMultilineCommentTag(column, context.pLine, 2, u"/*", u"*/", nullptr, FALSE);
        else if (ch == '<' && scan::Peek(context, 1) == '#' && IsDashScan(context)) {
            ScanTemplateDirective(context);
            continue;
        }
        if (made) {
            LinkTag(made, this, context);
            made->Scan(context, TRUE);
            continue;
        }
        LPCTSTR wordEnd = SkipJavaWord(context.pPosition, end);
        // SkipJavaWord may leave the cursor where it is; the step of one character then keeps the
        // loop from running forever.
        context.pPosition = wordEnd > context.pPosition ? wordEnd : context.pPosition + 1;
    }
}

int CJavaCaseStatementTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    // A label stands one level left of the computed one, so 2 becomes 1.
    return ComputeJavaIndent(this, view, line) - 1;
}
