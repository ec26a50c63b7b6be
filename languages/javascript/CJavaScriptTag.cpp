/*
 * Scans script text from the context's position up to the block's end text, colouring keywords and
 * making child tags for strings, comments, regular expressions and server markers. Each child is
 * linked under this tag and scans itself, after which the loop goes on from where the context then
 * stands. Once the loop ends, the closing tag is made if the end text was met, and the background
 * is painted. Indentation is either passed to the parent tag or computed by replaying lines over a
 * shared stack.
 */
#include "languages/javascript/CJavaScriptTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CEOLCommentTag.h"
#include "languages/tags/CMultilineCommentTag.h"
#include "languages/tags/CStringTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/ScanText.h"
#include "languages/html/HtmlMarkup.h"
#include "languages/javascript/JavaScriptIndent.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/tags/ScriptTagText.h"
#include "platform/base/wstring.h"

#include <algorithm>

using namespace scripttags;

// A null end text is stored as an empty one, which MatchEnd never finds; such a block runs to the
// end of what is scanned.
CJavaScriptTag::CJavaScriptTag(int column, LPCTSTR endText, CLineData* line, int extent, CMapStringToPtr* keywords, int indentMode, int indentOption, BOOL paintBackground, LPCTSTR wordChars)
    : CKeywordTag(line, column, TAG_JAVASCRIPT, extent), m_strWordChars(wordChars ? wordChars : u""), m_nIndentMode(indentMode), m_nIndentOption(indentOption), m_bPaintBackground(paintBackground)
{
    m_bMultiLine = TRUE;
    m_strText = endText ? endText : u"";
    // Scan casts this back to CMapStringToPtr*, so no other type may be stored here.
    m_pData = keywords;
}

// Only tests for the end text, ignoring case, and consumes nothing: Scan breaks on a match and
// leaves the position there for CreateCloser.
LPCTSTR CJavaScriptTag::MatchEnd(ScanContext& context)
{
    if (m_strText.IsEmpty()) return nullptr;
    return scan::IsNoCase(context, m_strText) ? context.pPosition : nullptr;
}

// Scan asks these two after quotes and line comments but before block comments. An override's mark
// must not begin with a letter or '@', because Scan takes those as words first.
BOOL CJavaScriptTag::IsCommentOpener(LPCTSTR, LPCTSTR, CString&) { return FALSE; }
BOOL CJavaScriptTag::IsCommentCloser(LPCTSTR, LPCTSTR, int*) { return FALSE; }

void CJavaScriptTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    // The end text's word ("SCRIPT" of "</SCRIPT>") and what precedes it.
    CString endWord, endPrefix;
    LPCTSTR endText = m_strText;
    for (int i = 0; i < m_strText.GetLength(); ++i) {
        if (scan::IsAlnum(endText[i])) {
            int j = i;
            while (j < m_strText.GetLength() && scan::IsAlnum(endText[j])) ++j;
            endWord = CString(endText + i, j - i);
            endPrefix = CString(endText, i);
            break;
        }
    }
    auto* keywords = static_cast<CMapStringToPtr*>(m_pData);
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        const TCHAR ch = *p;
        const int column = scan::Col(context);
        if (MatchEnd(context)) break;
        if (scan::IsAlpha(ch) || ch == '@') {
            LPCTSTR wordEnd = scan::SkipWord(ch == '@' ? p + 1 : p, end, m_strWordChars);
            const int length = static_cast<int>(wordEnd - p);
            bool plain = false;
            // The end text's own word is left uncoloured even where the whole end text does not
            // match. With a blank before the final ">", MatchEnd fails at "<", yet SCRIPT has the
            // right length and "</" stands just before it, so it is not looked up as a keyword.
            if (!endWord.IsEmpty() && length == endWord.GetLength() && scan::IsNoCase(p, wordEnd, endWord)) {
                const int n = endPrefix.GetLength();
                plain = p - n >= scan::Begin(context) && scan::IsNoCase(p - n, p, endPrefix);
            }
            if (!plain) {
                if (CSyntaxColorItem* e = scan::LookupKeyword(keywords, p, length)) scan::ColorTo(context, p, wordEnd, e);
            }
            context.pPosition = wordEnd;
            continue;
        }
        CLangTag* made = nullptr;
        CString opener;
        int closerLength = 0;
        if (ch == '"' || ch == '\'') {
            made = new CStringTag(column, context.pLine, ch, FALSE, nullptr, '\\');
        } else if (ch == '/' && scan::Peek(context, 1) == '/') {
            // When "-->" follows, the comment gets that as its closer instead of running to the
            // end of the line, so script after it can still be scanned.
            if (scan::Find(p, end, u"-->")) made = new CMultilineCommentTag(column, context.pLine, 2, u"//", u"-->", m_strText, FALSE);
            else made = new CEOLCommentTag(column, context.pLine, 2, u"//");
        } else if (IsCommentOpener(p, end, opener)) {
            made = new CEOLCommentTag(column, context.pLine, -1, opener);
        } else if (IsCommentCloser(p, end, &closerLength) && closerLength > 0) {
            // A lone closer has no opening tag to belong to, so it is coloured in place and no
            // child is made.
            scan::Color(context, column, closerLength, Colors().lineComment);
            context.pPosition = std::min(end, p + closerLength);
            continue;
        } else if (ch == '/' && scan::Peek(context, 1) == '*') {
            made = new CMultilineCommentTag(column, context.pLine, 2, u"/*", u"*/", m_strText, FALSE);
        } else if (ch == '<' && scan::Peek(context, 1) == '%') {
            ITagView* view = scan::View(context);
            if (view && view->GetServerLanguage() == 3) made = MakeHtmlJavaMarker(this, context);
            else made = MakeHtmlAspMarker(this, context, u"%>", HeadServerLanguage(context));
        } else if (ch == '<' && scan::Peek(context, 1) == '#' && IsDashScan(context)) {
            ScanTemplateDirective(context);
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        } else if (ch == '/') {
            // A slash starts a regular expression only if the nearest non-blank before it is "("
            // or "=". In "a = /x/" the walk back stops at "=", so a string tag is made; in "a / b"
            // it stops at "a" and the slash is passed over as an operator.
            LPCTSTR q = p - 1;
            while (q >= scan::Begin(context) && (*q == ' ' || *q == '\t')) --q;
            if (q >= scan::Begin(context) && (*q == '(' || *q == '=')) made = new CStringTag(column, context.pLine, '/', FALSE, nullptr, '\\');
        }
        if (made) {
            LinkAndScan(made, this, context);
            // Forces at least one character of progress if the child took nothing; otherwise the
            // loop would make the same child again without end.
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        }
        ++context.pPosition;
    }
    // Stays null when the loop ran out of text instead of meeting the end text.
    CLangTag* closer = nullptr;
    if (!scan::AtEnd(context) && MatchEnd(context)) closer = CreateCloser(context, FALSE);
    if (m_bPaintBackground && m_pLine) {
        CSyntaxColorItem* element = IsDashScan(context) ? Colors().backgroundScriptBlock : HeadBackground(context);
        FillBlockBackground(context, element, closer ? closer : nullptr, this);
    }
}

BOOL CJavaScriptTag::IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR)
{
    if (!at) return FALSE;
    if (!m_strText.IsEmpty()) {
        // Unlike MatchEnd this comparison heeds case, and the whole end text has to be there.
        int i = 0;
        while (m_strText[i] && at[i] == m_strText[i]) ++i;
        if (i == m_strText.GetLength()) return TRUE;
    }
    // The test of *at is needed because wcschr finds the terminator too, so an empty line would
    // count as a bracket.
    if (*at && wcschr(u"{()[]}", *at)) return TRUE;
    return StartsWithAny(at, {u"else", u"catch", u"finally", u"case", u"default"});
}

int CJavaScriptTag::ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR)
{
    CLangTag* parent = GetParent(FALSE);
    if (!m_strText.IsEmpty() && line && parent) {
        LPCTSTR first = scan::FirstNonBlank(line);
        // A line that begins with the end text belongs to the surrounding markup, so it lines up
        // by the parent's rules.
        if (scan::IsNoCase(first, line->m_pText + line->m_nLength, m_strText)) return parent->ComputeIndent(view, position, line, 0, 0);
    }
    (void)reserved;
    // A script tag directly inside another script tag leaves the work to the outer one.
    if (parent && (parent->GetType() & (TAG_JAVASCRIPT | TAG_VBSCRIPT | TAG_ASPSCRIPT | TAG_PHPSCRIPT))) return parent->ComputeIndent(view, position, line, 0, 0);
    // The stack outlives each call, and a base entry is pushed only when it is empty, so old
    // entries would otherwise set the level.
    ResetJavaScriptIndentStack();
    int counter = 1;
    return ComputeJavaScriptIndent(this, line ? line->m_nLineNumber : 0, line, view, m_nIndentMode, m_nIndentOption, &counter);
}
