/*
 * Scans a block comment line by line, colours it and finds its end, which is either its closer or
 * an optional stop text. Scan places the closing tag just past the closer text, and FindNextCloser
 * checks the characters before that tag, so an end forced by the stop text is not reported as a
 * closer. A line without an end gets no closing tag, which leaves the comment open for the next
 * line. Separately, AcceptIndentChange stores a shift in levels that ComputeIndent applies to
 * lines inside the comment.
 */
#include "languages/tags/CMultilineCommentTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/LanguageSettings.h"
#include "languages/tags/ScanText.h"

#include <algorithm>

CMultilineCommentTag::CMultilineCommentTag(int column, CLineData* line, int openerLength, LPCTSTR opener, LPCTSTR closer, LPCTSTR stopText, BOOL nested)
    : CLangTag(line, column, TAG_MULTILINECOMMENT, openerLength), m_strOpener(opener), m_strCloser(closer), m_bNested(nested)
{
    m_bMultiLine = TRUE;
    m_strText = stopText ? stopText : u"";
}

void CMultilineCommentTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR end = scan::End(context);
    LPCTSTR start = context.pPosition;
    if (atOwnStart) context.pPosition = std::min(end, context.pPosition + m_strOpener.GetLength());
    const bool directives = IsDashScan(context) && m_strOpener == u"<##";
    LPCTSTR found = nullptr; // start of the closer or stop text
    LPCTSTR after = nullptr;
    ITagView* view = scan::View(context);
    if (m_strText.IsEmpty() && !directives) {
        LPCTSTR from = context.pPosition;
        while (!m_strCloser.IsEmpty() && (found = scan::Find(from, end, m_strCloser))) {
            after = found + m_strCloser.GetLength();
            if (m_bNested && view) {
                TextPosition opener;
                if (view->FindMatchingOpener(m_strOpener, m_strCloser, &opener, TextPosition{context.pLine->m_nLineNumber, scan::Col(context, found)})
                    && IsBeforePos(opener.line, opener.character)) {
                    from = after;
                    found = nullptr;
                    continue;
                }
            }
            break;
        }
    } else {
        for (LPCTSTR p = context.pPosition; p < end; ++p) {
            if (!m_strCloser.IsEmpty() && scan::IsNoCase(p, end, m_strCloser)) {
                found = p;
                after = p + m_strCloser.GetLength();
                break;
            }
            if (!m_strText.IsEmpty() && scan::IsNoCase(p, end, m_strText)) {
                // The stop text is left unconsumed and uncoloured, because it belongs to the
                // embedding block, which still has to see it.
                found = after = p;
                break;
            }
            if (directives && scan::Is(p, end, u"<#")) {
                scan::ColorTo(context, start, p, Colors().comment);
                context.pPosition = p;
                ScanTemplateDirective(context);
                // Forces progress past "<#" when the directive scan did not move the cursor;
                // otherwise the same two characters would match forever. The loop's own increment
                // is offset by the minus one below.
                if (context.pPosition <= p) context.pPosition = p + 2;
                start = context.pPosition;
                p = context.pPosition - 1;
            }
        }
    }
    if (found) {
        scan::ColorTo(context, start, after, Colors().comment);
        context.pPosition = after;
        CLangTag* closer = CreateCloser(context, FALSE);
        closer->m_bMultiLine = TRUE;
        return;
    }
    scan::ColorTo(context, start, end, Colors().comment);
    context.pPosition = end;
}

LPCTSTR CMultilineCommentTag::MatchEnd(ScanContext& context)
{
    LPCTSTR end = scan::End(context);
    // Returns the cursor itself, not a position past the text, matching how Scan stops in front of
    // the stop text.
    if (!m_strText.IsEmpty() && scan::IsNoCase(context.pPosition, end, m_strText)) return context.pPosition;
    if (!m_strCloser.IsEmpty() && scan::Is(context.pPosition, end, m_strCloser)) return context.pPosition + m_strCloser.GetLength();
    return nullptr;
}

CLangTag* CMultilineCommentTag::FindNextCloser() const
{
    CLangTag* closer = CLangTag::FindNextCloser();
    if (!closer || !closer->m_pLine || m_strCloser.IsEmpty()) return nullptr;
    // A block-comment closer stands right after its closer text.
    CLineData* line = closer->m_pLine;
    const int n = m_strCloser.GetLength();
    const int at = closer->m_nColumn - n;
    if (at < 0 || closer->m_nColumn > line->m_nLength) return nullptr;
    // Read a character at a time: the closer's line may be held narrow, and
    // asking whether a comment ends there must not widen it.
    for (int i = 0; i < n; ++i)
        if (line->m_pText.At(size_t(at + i)) != m_strCloser[i]) return nullptr;
    return closer;
}

BOOL CMultilineCommentTag::AcceptIndentChange(int newLevel, int oldLevel, ITagView*)
{
    m_nIndentDelta = newLevel - oldLevel;
    return newLevel != oldLevel;
}

int CMultilineCommentTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR key)
{
    const bool spaces = view && view->IndentsWithSpaces();
    const int width = view ? view->GetTabSize() : 4;
    CLineData* previous = line ? line->PrevInDocument() : nullptr;
    const int previousLevel = previous ? previous->GetIndentLevelOfText(nullptr, spaces, width) : 0;
    // A line that contains the closer cancels the stored shift before it is used, so text after
    // the comment is not moved by it.
    if (line && !m_strCloser.IsEmpty() && scan::Find(line->m_pText, line->m_pText + line->m_nLength, m_strCloser)) m_nIndentDelta = 0;
    if (key == 10 && previousLevel > 0) return previousLevel;
    if (m_nIndentDelta == 0) return -1;
    // A change from level 1 to 3 stores 2, so a line now at level 1 is placed at 3. An empty line,
    // or a result of zero or less, falls back to the previous line's level, then to that of the
    // comment's first line.
    const int level = line ? line->GetIndentLevelOfText(nullptr, spaces, width) + m_nIndentDelta : 0;
    if (level > 0 && line && line->m_nLength > 0) return level;
    if (previousLevel > 0) return previousLevel;
    return LineIndentLevel(view);
}
