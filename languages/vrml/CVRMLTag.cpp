/*
 * Colours VRML text and works out how deep a line is indented. The scan moves one shared position
 * forward and hands each double quote to a string tag, which carries that position on through the
 * string. Indentation uses none of the scan's tags: it reads the raw text of earlier lines
 * backwards to the nearest bracket still open.
 */
#include "languages/vrml/CVRMLTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/vrml/CVRMLStringTag.h"
#include "platform/base/collections.h"

#include <algorithm>

CVRMLTag::CVRMLTag(CMapStringToPtr* keywords) : CKeywordTag(nullptr, 0, TAG_VRML, 0)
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
            if (CSyntaxColorItem* e = scan::LookupKeyword(keywords, p, static_cast<int>(q - p))) scan::ColorTo(context, p, q, e);
            context.pPosition = q;
        } else if (ch == '"') {
            auto* string = new CVRMLStringTag(context.pLine, scan::Col(context));
            LinkTag(string, this, context);
            string->Scan(context, TRUE);
            // Forces progress: if the string tag left the position where it was, this loop would
            // never end.
            if (context.pPosition <= p) context.pPosition = p + 1;
        } else if (ch == '#') {
            scan::ColorTo(context, p, end, Colors().lineComment);
            context.pPosition = end;
        } else {
            ++context.pPosition;
        }
    }
}

BOOL VrmlFindOpenBracket(ITagView* view, TextPosition start, TextPosition* found)
{
    // Starts at one, as if a closing bracket had just been read. Going back over "a { b [ ]" gives
    // 2 at ']', 1 at '[' and 0 at '{', the answer.
    int counter = 1;
    for (int n = start.line; n >= 0; --n) {
        CLineData* line = view->GetLineData(n);
        if (!line) continue;
        LPCTSTR text = line->m_pText;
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
                // Finds the same quote character earlier on this line, passing over one that
                // follows a backslash. Without a partner the quote is ignored and the text before
                // it still counts.
                int j = i - 1;
                while (j >= 0 && !(text[j] == ch && !(j > 0 && text[j - 1] == '\\'))) --j;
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
    // Column 0 leaves nothing of the line itself to search, so only brackets on earlier lines
    // count.
    if (!VrmlFindOpenBracket(view, TextPosition{line->m_nLineNumber, 0}, &found)) {
        CLineData* sibling = line->m_pPrevSibling;
        return sibling ? sibling->GetIndentLevelOfText(nullptr, spaces, width) : -1;
    }
    if (found.line >= line->m_nLineNumber) return -1;
    CLineData* bracketLine = view->GetLineData(found.line);
    const int level = bracketLine ? bracketLine->GetIndentLevelOfText(nullptr, spaces, width) : 0;
    // Takes in the empty line: with length 0 and caret 0 the test is 0 >= 0, so it goes one level
    // inside the bracket.
    if (std::max(position.character - 1, 0) >= line->m_nLength) return level + 1;
    const TCHAR first = *scan::FirstNonBlank(line);
    const bool closing = scan::FirstNonBlank(line) < line->m_pText + line->m_nLength && (first == '}' || first == ']');
    return closing ? level : level + 1;
}
