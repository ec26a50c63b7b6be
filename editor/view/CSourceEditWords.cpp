// Word and delimiter tests of the view that language views refine, and the
// view's own access to its scroll bars.
#include "editor/view/CSourceEdit.h"

#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"

#include <cwctype>

int CSourceEdit::SetViewScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    // The bar is set before the rulers are refreshed, and the result returned is the one from the
    // bar. Vertical scrolling leaves the rulers alone.
    const int result = SetScrollInfo(bar, info, redraw);
    // Rulers
    if (bar == SB_HORZ) RefreshRulers();
    // Rulers end
    return result;
}

BOOL CSourceEdit::GetViewScrollInfo(int bar, LPSCROLLINFO info, UINT mask) { return GetScrollInfo(bar, info, mask); }

int CSourceEdit::SetViewScrollPos(int bar, int position, BOOL redraw)
{
    const int result = SetScrollPos(bar, position, redraw);
    // Rulers
    if (bar == SB_HORZ) RefreshRulers();
    // Rulers end
    return result;
}

int CSourceEdit::GetViewScrollPos(int bar) { return GetScrollPos(bar); }

int CSourceEdit::GetViewScrollLimit(int bar) { return GetScrollLimit(bar); }

LPCTSTR CSourceEdit::SkipCharacterEntity(LPCTSTR text)
{
    // Returns the closing semicolon, not the character after it, or the argument itself when there
    // is no entity. "&amp;" gives offset 4; "&amp x" stops at the space and gives offset 0.
    if (!text || *text != u'&') return text;
    LPCTSTR p = text + 1;
    if (*p == u'#') ++p;
    while (*p && std::iswalnum(static_cast<wint_t>(*p))) ++p;
    return *p == u';' ? p : text;
}

bool CSourceEdit::IsBlockDelimiter(TCHAR ch)
{
    // A null character is rejected first, so the end of a string does not count as a delimiter.
    return ch && (m_strBlockOpen.Find(ch) >= 0 || m_strBlockClose.Find(ch) >= 0);
}

// Returns the word's length and moves linePos to its start, or returns 0. The search does not look
// back: from index 3 in "foobar" it finds "bar", so callers should start at a word boundary.
int CSourceEdit::FindNextWord(TextPosition& linePos, CLineData** lineOut, int mode)
{
    CSourceDoc* doc = GetSourceDocument();
    CLineData* line = doc && linePos.line >= 0 ? doc->GetLine(linePos.line) : nullptr;
    if (lineOut) *lineOut = line;
    if (!line) return 0;
    int index = std::max(0, linePos.character);
    const int lineCount = doc->m_lines.GetLineCount();
    while (line) {
        const TCHAR* text = line->m_pText;
        const int length = line->m_nLength;
        while (index < length) {
            // Letters start a word; entities and everything else are passed.
            if (text[index] == u'&') {
                LPCTSTR end = SkipCharacterEntity(text + index);
                if (end != text + index) {
                    // Steps past the semicolon. In "&nbsp;cat" the entity ends at 5, the scan
                    // resumes at 6, and the word found is "cat" with length 3.
                    index = static_cast<int>(end - text) + 1;
                    continue;
                }
            }
            if (!std::iswalpha(static_cast<wint_t>(text[index]))) {
                ++index;
                continue;
            }
            int end = index + 1;
            while (end < length && !IsWordBreakChar(text[end])) ++end;
            // Mode 1 accepts the first word met; other modes pass over words that IsSpellCheckedAt
            // turns down.
            if (mode == 1 || IsSpellCheckedAt(text + index, line, index)) {
                linePos.character = index;
                if (lineOut) *lineOut = line;
                return end - index;
            }
            index = end;
        }
        // On to the next line in document order, folded ones included.
        if (++linePos.line >= lineCount) break;
        line = doc->GetLine(linePos.line);
        index = 0;
    }
    if (lineOut) *lineOut = nullptr;
    return 0;
}
