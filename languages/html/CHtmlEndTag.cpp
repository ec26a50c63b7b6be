/*
 * Scans an end tag such as "</b>". On the tag's own line it creates the closer at the '>' and
 * picks a colour from the keywords; on a later line it only looks for the '>' that is still due.
 */
#include "languages/html/CHtmlEndTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/HtmlTagText.h"

using namespace htmltags;

CHtmlEndTag::CHtmlEndTag(CLineData* line, int column, CMapStringToPtr* keywords, DWORD flags) : CKeywordTag(line, column, TAG_HTMLEND, -1)
{
    m_bMultiLine = TRUE;
    m_pData = keywords;
    m_nFlags = flags;
}

void CHtmlEndTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR end = scan::End(context);
    ITagView* view = scan::View(context);
    if (!atOwnStart) {
        LPCTSTR close = scan::Find(context.pPosition, end, u">");
        if (!close) {
            // No '>' on this line: the rest is consumed and no closer is made.
            context.pPosition = end;
            return;
        }
        context.pPosition = close;
        CreateCloser(context, FALSE);
        ++context.pPosition;
        return;
    }
    LPCTSTR s = context.pPosition;
    if (scan::Peek(context) == '<') ++context.pPosition;
    if (scan::Peek(context) == '/') ++context.pPosition;
    LPCTSTR close = scan::Find(context.pPosition, end, u">");
    if (close) {
        context.pPosition = close;
        // Created while the position is on the '>', so the step past it must come after.
        CreateCloser(context, FALSE);
        ++context.pPosition;
    } else {
        context.pPosition = end;
    }
    CString text = Text(s, context.pPosition);
    CString prefix = PrefixOf(s, context.pPosition);
    // Upper case must be set before the unpaired test and the keyword lookup, which both use this
    // text.
    if (!(m_nFlags & HTML_KEEP_CASE)) text.MakeUpper();
    const bool xml = (m_nFlags & HTML_XML_RULES) != 0;
    if (!xml && view && view->IsUnpairedEndTag(text)) m_nWeight = 0;
    auto* keywords = static_cast<CMapStringToPtr*>(m_pData);
    CSyntaxColorItem* color = Lookup(keywords, text);
    if (!color && (m_nFlags & HTML_PREFIX_LOOKUP)) color = Lookup(keywords, prefix);
    // An unknown name is an error in HTML, but XML lets documents choose their own names.
    if (!color) color = xml ? (m_pColor ? m_pColor : XmlTagColor()) : Colors().error;
    scan::ColorTo(context, s, context.pPosition, color);
}

int CHtmlEndTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    // Lines other than the tag's own go one level deeper: level 2 gives 3.
    const int level = LineIndentLevel(view);
    return line == m_pLine ? level : level + 1;
}
