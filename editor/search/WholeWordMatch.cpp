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

} // namespace

bool IsWholeWordMatch(CSourceEdit* view, const char16_t* text, int length, int start, int end)
{
    if (!text || start < 0 || end < start || end > length) return false;
    if (start > 0 && !BreaksWords(view, text[start - 1])) return false;
    if (end < length && !BreaksWords(view, text[end])) return false;
    return true;
}

bool IsWholeWordMatch(CSourceEdit* view, const CLineData* line, int start, int end)
{
    if (!line) return false;
    return IsWholeWordMatch(view, line->m_pText, line->m_nLength, start, end);
}
