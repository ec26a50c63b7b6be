/*
 * Copies the Java code of a JSP marker, from this tag to its match and clipped to the requested
 * range, while requests without TAG_JAVA go to the base method.
 */
#include "languages/html/CHtmlJSPTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"

CLangTag* CHtmlJSPTag::CopyTextInRange(ITagView* view, CString& out, DWORD kinds, TextPosition from, TextPosition to)
{
    if (!(kinds & TAG_JAVA)) return CLangTag::CopyTextInRange(view, out, kinds, from, to);
    CLangTag* match = FindMatch();
    TextPosition a{GetLineNumber(), m_nColumn};
    TextPosition b = match ? TextPosition{match->GetLineNumber(), match->m_nColumn} : to;
    bool cut = !match || TextPosIsAfter(b, to);
    if (cut) b = to;
    if (TextPosIsBefore(a, from)) a = from;
    for (int n = a.line; view && n <= b.line && TextPosIsBefore(a, b); ++n) {
        CLineData* l = view->GetLineData(n);
        if (!l) break;
        const int s = n == a.line ? a.character : 0;
        const int e = n == b.line ? b.character : l->m_nLength;
        for (int i = s; i < e && i < l->m_nLength; ++i) out += l->m_pText[i];
        if (n != b.line) out += u"\r\n";
    }
    // Null tells the caller that the range ended before the match or that there is no match;
    // otherwise the tag where the copy stopped is returned.
    return cut ? nullptr : match;
}
