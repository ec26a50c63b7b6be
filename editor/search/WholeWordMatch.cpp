/*
 * Decides whether a found range stands as a whole word by testing the characters just outside it.
 * Both entry points hand their own character reader to one shared test, so lines and plain text
 * follow the same rule.
 */
#include "editor/search/WholeWordMatch.h"

#include "editor/lines/CLineData.h"
#include "editor/view/CSourceEdit.h"
#include "platform/base/wstring.h"

namespace {

bool BreaksWords(CSourceEdit* view, char16_t ch)
{
    if (view) return view->IsWordBreakChar(ch);
    if (ch == u'_' || ch == u'$') return false;
    return !::IsCharAlphaNumeric(ch);
}

// `charAt(i)` reads the text's character i.
template <class CharAt> bool BreaksAround(CSourceEdit* view, CharAt charAt, int length, int start, int end)
{
    // Checked before a character is read, so indexes stay within the text. In "a cat" the range 2
    // to 5 reads only the space at 1, as 5 is the length.
    if (start < 0 || end < start || end > length) return false;
    if (start > 0 && !BreaksWords(view, charAt(start - 1))) return false;
    if (end < length && !BreaksWords(view, charAt(end))) return false;
    return true;
}

} // namespace

bool IsWholeWordMatch(CSourceEdit* view, const char16_t* text, int length, int start, int end)
{
    return text && BreaksAround(view, [text](int i) { return text[i]; }, length, start, end);
}

bool IsWholeWordMatch(CSourceEdit* view, const CLineData* line, int start, int end)
{
    // Read as the line holds its text: a search never widens a line.
    return line && BreaksAround(view, [line](int i) { return line->m_pText.At(size_t(i)); }, line->m_nLength, start,
                                end);
}
