/*
 * Colors PHP code and works out its indent. Scan moves through the context's text, coloring
 * keywords itself and handing strings and comments to child tags, until it meets the end text or
 * runs out. Meeting the end text yields a closer; otherwise the block stays open. Indenting uses
 * the JavaScript routine, except that a line beginning with the end text follows the parent.
 */
#include "languages/html/CPHPScriptTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CEOLCommentTag.h"
#include "languages/tags/CMultilineCommentTag.h"
#include "languages/tags/CStringTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/ScanText.h"
#include "languages/javascript/JavaScriptIndent.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/tags/ScriptTagText.h"
#include "platform/base/collections.h"
#include "platform/base/wstring.h"

#include <algorithm>

using namespace scripttags;

CPHPScriptTag::CPHPScriptTag(CLineData* line, LPCTSTR endText, int column, int indentMode)
    : CKeywordTag(line, column, TAG_PHPSCRIPT, 0), m_nIndentMode(indentMode)
{
    m_bMultiLine = TRUE;
    m_strText = endText ? endText : u"";
    m_pData = &g_phpKeywords;
}

LPCTSTR CPHPScriptTag::MatchEnd(ScanContext& context)
{
    // With no end text the block never finds an end of its own.
    if (m_strText.IsEmpty()) return nullptr;
    // The result is where the end text starts, not the position after it, and the context is not
    // moved.
    return scan::IsNoCase(context, m_strText) ? context.pPosition : nullptr;
}

void CPHPScriptTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        const TCHAR ch = *p;
        const int column = scan::Col(context);
        // Tested before anything else at each position, so the end text wins over any code that
        // could start there.
        if (MatchEnd(context)) break;
        CLangTag* made = nullptr;
        CString opener;
        int closerLength = 0;
        if (scan::IsAlpha(ch)) {
            LPCTSTR wordEnd = scan::SkipWord(p, end);
            if (CSyntaxColorItem* e = scan::LookupKeywordLower(static_cast<CMapStringToPtr*>(m_pData), p, static_cast<int>(wordEnd - p))) scan::ColorTo(context, p, wordEnd, e);
            // Skips the whole word even when it is no keyword, so the "if" inside "notif" is never
            // looked up.
            context.pPosition = wordEnd;
            continue;
        }
        if (ch == '"' || ch == '\'') made = new CStringTag(column, context.pLine, ch, TRUE, nullptr, '\\');
        else if (ch == '#') made = new CEOLCommentTag(column, context.pLine, 1, u"#");
        else if (ch == '<' && scan::Peek(context, 1) == '#' && IsDashScan(context)) {
            ScanTemplateDirective(context);
            // Guarantees progress: a directive that consumed nothing would otherwise be scanned at
            // this position forever.
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        } else if (ch == '/' && scan::Peek(context, 1) == '/') made = new CEOLCommentTag(column, context.pLine, 2, u"//");
        else if (IsCommentOpener(p, end, opener)) made = new CEOLCommentTag(column, context.pLine, -1, opener);
        else if (IsCommentCloser(p, end, &closerLength) && closerLength > 0) {
            scan::Color(context, column, closerLength, Colors().lineComment);
            context.pPosition = std::min(end, p + closerLength);
            continue;
        } else if (ch == '/' && scan::Peek(context, 1) == '*') made = new CMultilineCommentTag(column, context.pLine, 2, u"/*", u"*/", m_strText, FALSE);
        if (made) {
            LinkAndScan(made, this, context);
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        }
        ++context.pPosition;
    }
    // Stays null when the text runs out first; the background is then filled without a closer.
    CLangTag* closer = nullptr;
    if (!scan::AtEnd(context) && MatchEnd(context)) closer = CreateCloser(context, FALSE);
    if (m_pLine) FillBlockBackground(context, HeadBackground(context), closer, this);
}

BOOL CPHPScriptTag::IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR)
{
    if (!at) return FALSE;
    // The test of *at keeps out the terminating null, which wcschr also finds; without it an empty
    // line would count as an indent key.
    if (*at && wcschr(u"{()[]}", *at)) return TRUE;
    return StartsWithAny(at, {u"else", u"catch", u"finally", u"case", u"default"});
}

int CPHPScriptTag::ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int, TCHAR)
{
    CLangTag* parent = GetParent(FALSE);
    if (!m_strText.IsEmpty() && line && parent) {
        LPCTSTR first = scan::FirstNonBlank(line);
        if (scan::IsNoCase(first, line->m_pText + line->m_nLength, m_strText)) return parent->ComputeIndent(view, position, line, 0, 0);
    }
    ResetJavaScriptIndentStack();
    int counter = 1;
    return ComputeJavaScriptIndent(this, line ? line->m_nLineNumber : 0, line, view, m_nIndentMode, 1, &counter);
}
