/*
 * Scans VBScript code up to an optional end text and chooses the indent of its lines. Scan colours
 * keywords from the map in m_pData and links child tags for strings and comments, which scan
 * themselves and move the position in the shared context. When it stops at the end text it creates
 * a closer, and then fills the block background. ComputeIndent treats the line with the end text
 * itself and leaves other lines to the statement rules.
 */
#include "languages/vbscript/CVBScriptTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CEOLCommentTag.h"
#include "languages/tags/CStringTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/ScanText.h"
#include "languages/html/HtmlMarkup.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/vbscript/VBScriptIndent.h"
#include "platform/base/collections.h"

#include <algorithm>

CVBScriptTag::CVBScriptTag(CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords) : CKeywordTag(line, column, TAG_VBSCRIPT, 0)
{
    m_bMultiLine = TRUE;
    m_strText = endText ? endText : u"";
    m_pData = keywords;
}

LPCTSTR CVBScriptTag::MatchEnd(ScanContext& context)
{
    // Without an end text nothing ends the block, so Scan runs to the end of the context.
    if (m_strText.IsEmpty()) return nullptr;
    return scan::IsNoCase(context, m_strText) ? context.pPosition : nullptr;
}

BOOL CVBScriptTag::IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener)
{
    // The apostrophe is not in this list: Scan tests it itself and then finds the opener still
    // empty.
    LPCTSTR found = scan::OneOf(text, end, {u"<!--", u"<![CDATA[", u"REM", u"::"});
    if (found) opener = found;
    return found != nullptr;
}

BOOL CVBScriptTag::IsCommentCloser(LPCTSTR text, LPCTSTR end, CString& closer)
{
    LPCTSTR found = scan::OneOf(text, end, {u"<![CDATA[", u"]]>"});
    if (found) closer = found;
    return found != nullptr;
}

void CVBScriptTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    auto* keywords = static_cast<CMapStringToPtr*>(m_pData);
    while (!scan::AtEnd(context) && !MatchEnd(context)) {
        LPCTSTR p = context.pPosition;
        const TCHAR ch = *p;
        const int column = scan::Col(context);
        CString opener;
        // "REM" starts with a letter, so the comment test has to come before the word branch,
        // which would otherwise take it as a word.
        const bool comment = ch == '\'' || IsCommentOpener(p, end, opener);
        if (scan::IsAlpha(ch) && !comment) {
            LPCTSTR wordEnd = scan::SkipWord(p, end);
            if (CSyntaxColorItem* e = scan::LookupKeywordLower(keywords, p, static_cast<int>(wordEnd - p))) scan::ColorTo(context, p, wordEnd, e);
            // The whole word is passed even when it is no keyword, so a keyword inside a longer
            // name is not looked up by itself.
            context.pPosition = wordEnd;
            continue;
        }
        CLangTag* made = nullptr;
        // For the comment tag below, an empty opener stands for the apostrophe with extent 1;
        // other openers give their own length.
        if (ch == '"') made = new CStringTag(column, context.pLine, '"', FALSE, nullptr, 0);
        else if (comment) made = new CEOLCommentTag(column, context.pLine, opener.IsEmpty() ? 1 : opener.GetLength(), opener.IsEmpty() ? CString(u"'") : opener);
        else if (ch == '<' && scan::Peek(context, 1) == '#' && IsDashScan(context)) {
            ScanTemplateDirective(context);
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        }
        if (made) {
            LinkTag(made, this, context);
            made->Scan(context, TRUE);
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        }
        ++context.pPosition;
    }
    CLangTag* closer = nullptr;
    // The loop also stops at the end of the context, so the end text is tested again before a
    // closer is made.
    if (!scan::AtEnd(context) && MatchEnd(context)) closer = CreateCloser(context, FALSE);
    if (m_pLine) {
        ITagView* view = scan::View(context);
        // The background comes from the view's root tag, or from the window background when there
        // is no view or root.
        CLangTag* head = view ? view->GetRootTag() : nullptr;
        FillBlockBackground(context, head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow, closer, this);
    }
}

int CVBScriptTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    if (!m_strText.IsEmpty() && line) {
        LPCTSTR f = scan::FirstNonBlank(line);
        // A line that begins with the end text closes the block, so it takes this tag's level and
        // not that of the code inside.
        if (scan::IsNoCase(f, line->m_pText + line->m_nLength, m_strText)) return LineIndentLevel(view);
    }
    return ComputeVBScriptIndent(this, line, m_nIndentOption, view);
}
