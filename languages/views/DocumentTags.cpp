/*
 * Colours the lines of TeX sources, script files and VRML worlds, and works out VRML indentation.
 * The head tags' Scan methods take context.pPosition to the end of the line, colouring stretches
 * themselves or linking a child tag below them. A comment or string child scans on from the same
 * context, so the parent resumes wherever the child left the position. Indentation does not use
 * the tags: CVRMLTag::ComputeIndent has VrmlFindOpenBracket read the text backwards for the
 * enclosing bracket and takes its level from that bracket's line.
 */
#include "languages/views/DocumentTags.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/GenericTags.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/views/LanguageKeywords.h"
#include "languages/views/ScriptTags.h"
#include "platform/base/collections.h"

#include <algorithm>

// --- TeX ------------------------------------------------------------------------------

CTexTag::CTexTag(CMapStringToPtr* keywords) : CLangTag(nullptr, 0, TAG_JAVA, 0)
{
    m_pData = keywords;
}

void CTexTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        if (*p == '\\' && p + 1 < end && scan::IsAlpha(p[1])) {
            LPCTSTR q = p + 1;
            while (q < end && scan::IsAlpha(*q)) ++q;
            // The backslash is coloured with its letters, and the first non-letter ends the word:
            // in "\alpha2" the 2 stays plain.
            scan::ColorTo(context, p, q, Colors().attribute);
            context.pPosition = q;
        } else if (*p == '\\') {
            // A control symbol: the character after the backslash is escaped
            // ("\%" is a percent sign, not a comment).
            context.pPosition = std::min(end, p + 2);
        } else if (*p == '%') {
            auto* comment = new CEOLCommentTag(scan::Col(context), context.pLine, 2, u"%");
            LinkTag(comment, this, context);
            comment->Scan(context, TRUE);
            // The loop ends only if the position grows, so a child that did not move it is stepped
            // over by one character.
            if (context.pPosition <= p) context.pPosition = p + 1;
        } else {
            ++context.pPosition;
        }
    }
}

// --- Script files -----------------------------------------------------------------------

CScriptTag::CScriptTag() : CLangTag(nullptr, 0, TAG_VRML, 0)
{
    m_bMultiLine = TRUE;
}

void CScriptTag::Scan(ScanContext& context, BOOL)
{
    if (scan::AtEnd(context)) return;
    if (scan::IsNoCase(context, u"!!Script")) {
        // The marker "!!Script" is 8 characters long, so the block's column lies just behind it.
        // The block is linked but not scanned here; the marker's own line is coloured as comment
        // to its end.
        auto* block = new CJavaScriptTag(scan::Col(context) + 8, u"!!/Script", context.pLine, 8, &g_scriptFileJavaScriptKeywords, 0, 0, TRUE, u"");
        LinkTag(block, this, context);
    }
    scan::ColorTo(context, context.pPosition, scan::End(context), Colors().comment);
    context.pPosition = scan::End(context);
}

// --- VRML -----------------------------------------------------------------------------

CVRMLTag::CVRMLTag(CMapStringToPtr* keywords) : CLangTag(nullptr, 0, TAG_VRML, 0)
{
    m_pData = keywords;
}

void CVRMLTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    auto* keywords = static_cast<CMapStringToPtr*>(m_pData);
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        const TCHAR ch = *p;
        if (scan::IsAlpha(ch) || ch == '_') {
            LPCTSTR q = scan::SkipWord(p, end);
            // A word missing from the map keeps its colour but is still skipped whole, so its tail
            // is never looked up as a keyword.
            if (CSyntaxColorItem* e = scan::LookupKeyword(keywords, p, static_cast<int>(q - p))) scan::ColorTo(context, p, q, e);
            context.pPosition = q;
        } else if (ch == '"') {
            auto* string = new CVRMLStringTag(context.pLine, scan::Col(context));
            LinkTag(string, this, context);
            string->Scan(context, TRUE);
            if (context.pPosition <= p) context.pPosition = p + 1;
        } else if (ch == '#') {
            // A '#' inside a string does not get here, because the string tag has already moved
            // the position past it.
            scan::ColorTo(context, p, end, Colors().lineComment);
            context.pPosition = end;
        } else {
            ++context.pPosition;
        }
    }
}

BOOL VrmlFindOpenBracket(ITagView* view, TextPosition start, TextPosition* found)
{
    // The count starts at 1 for the bracket whose opener is wanted, and both kinds share it. Going
    // back over "Group { children [ ]", the ']' makes it 2, the '[' 1 and the '{' 0, which is the
    // match.
    int counter = 1;
    for (int n = start.line; n >= 0; --n) {
        CLineData* line = view->GetLineData(n);
        if (!line) continue;
        LPCTSTR text = line->m_pText;
        // The start character itself is not examined; a start at column 0 begins the search on the
        // line above.
        int limit = n == start.line ? std::min(start.character, line->m_nLength) : line->m_nLength;
        // Text after the first '#' is comment (a '#' inside a string too, as
        // the view's line-comment rule has it).
        for (int i = 0; i < limit; ++i)
            if (text[i] == '#') {
                limit = i;
                break;
            }
        for (int i = limit - 1; i >= 0; --i) {
            const TCHAR ch = text[i];
            if (ch == '"' || ch == '\'') {
                int j = i - 1;
                while (j >= 0 && !(text[j] == ch && !(j > 0 && text[j - 1] == '\\'))) --j;
                // Jumps to the opening quote so that brackets between the two are not counted. A
                // quote without a partner on its line is passed over like any other character.
                if (j >= 0) {
                    i = j;
                    continue;
                }
            } else if (ch == ']' || ch == '}') {
                ++counter;
            } else if ((ch == '[' || ch == '{') && --counter == 0) {
                *found = TextPosition{n, i};
                return TRUE;
            }
        }
    }
    return FALSE;
}

int CVRMLTag::ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int, TCHAR)
{
    if (!view || !line) return -1;
    const bool spaces = view->IndentsWithSpaces();
    const int width = view->GetIndentSize();
    TextPosition found;
    // Column 0 leaves the line's own brackets out, so the bracket found is one that is open before
    // the line begins.
    if (!VrmlFindOpenBracket(view, TextPosition{line->m_nLineNumber, 0}, &found)) {
        CLineData* sibling = line->m_pPrevSibling;
        return sibling ? sibling->GetIndentLevelOfText(nullptr, spaces, width) : -1;
    }
    if (found.line >= line->m_nLineNumber) return -1;
    CLineData* bracketLine = view->GetLineData(found.line);
    const int level = bracketLine ? bracketLine->GetIndentLevelOfText(nullptr, spaces, width) : 0;
    // A position more than one past the text, or an empty line, leaves no first character to
    // judge, so the line goes one level inside the bracket.
    if (std::max(position.character - 1, 0) >= line->m_nLength) return level + 1;
    const TCHAR first = *scan::FirstNonBlank(line);
    // The bound test keeps a blank line from counting as a closer. Below a bracket line at level
    // 2, a line starting with '}' gets 2 and other text gets 3.
    const bool closing = scan::FirstNonBlank(line) < line->m_pText + line->m_nLength && (first == '}' || first == ']');
    return closing ? level : level + 1;
}

CVRMLStringTag::CVRMLStringTag(CLineData* line, int column) : CLangTag(line, column, TAG_STRING, 1)
{
    // A string left open continues on the next line, so a quote added or
    // removed reaches the lines after it.
    m_bMultiLine = TRUE;
}

LPCTSTR CVRMLStringTag::MatchEnd(ScanContext& context)
{
    // Looks at the current character only; stepping over escaped quotes is left to Scan.
    return scan::Peek(context) == m_chQuote ? context.pPosition + 1 : nullptr;
}

void CVRMLStringTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR end = scan::End(context);
    // On the string's first line the position is at the opening quote; on a continued line the
    // colouring runs from the line's beginning.
    LPCTSTR start = atOwnStart ? context.pPosition : scan::Begin(context);
    if (atOwnStart && !scan::AtEnd(context)) {
        ++context.pPosition;
        // A script URL: the scheme must open the string.
        if (scan::Is(context, u"javascript:") || scan::Is(context, u"vrmlscript:")) {
            // The 11 characters are the quote and the ten letters of either scheme name, so the
            // script tag starts at the colon.
            scan::Color(context, scan::Col(context, start), 11, Colors().quotedString);
            context.pPosition = std::min(end, start + 11);
            auto* script = new CJavaScriptTag(scan::Col(context), u"\"", context.pLine, 0, &g_vrmlScriptKeywords, 1, 1, TRUE, u"");
            LinkTag(script, this, context);
            script->Scan(context, TRUE);
            // The script block ends before the closing quote; the quote closes
            // this string, so the text after it is not string text.
            if (!scan::AtEnd(context) && *context.pPosition == m_chQuote) {
                scan::Color(context, scan::Col(context), 1, Colors().quotedString);
                CLangTag::CreateCloser(context, FALSE);
                ++context.pPosition;
            }
            // Leaves before the colouring at the end, which would paint the script as string text.
            return;
        }
    }
    // A backslash takes the next character with it only if that is a quote or another backslash:
    // in "a\"b" the middle quote does not close, in "a\\" the last one does. One at the line's end
    // moves a single step, so p cannot pass the end.
    LPCTSTR p = context.pPosition;
    while (p < end && *p != m_chQuote) p += (*p == '\\' && p + 1 < end && (p[1] == m_chQuote || p[1] == '\\')) ? 2 : 1;
    context.pPosition = std::min(p, end);
    if (p < end) {
        // The closer is made while the position is still on the quote; stepping past it afterwards
        // lets the colouring below include it. Without a quote no closer is made and the string
        // stays open.
        CLangTag::CreateCloser(context, FALSE);
        ++context.pPosition;
    }
    scan::ColorTo(context, start, context.pPosition, Colors().quotedString);
}
