/*
 * Closes an embedded script block and colours its end text. CloseBlock creates the block's closer
 * at the cursor, then links and scans a new end tag that carries the block's end text; that scan
 * colours the text and creates the tag's own closer.
 */
#include "languages/html/CHtmlBlockEndTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/HtmlTagText.h"
#include "languages/tags/LanguageKeywords.h"

#include <algorithm>

using namespace htmltags;

CHtmlBlockEndTag::CHtmlBlockEndTag(CLineData* line, int column, CMapStringToPtr* keywords, LPCTSTR endText) : CHtmlEndTag(line, column, keywords, 0)
{
    m_strText = endText;
    m_nExtent = 0;
}

void CHtmlBlockEndTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    ScanWithColor(context, atOwnStart, nullptr);
}

void CHtmlBlockEndTag::ScanWithColor(ScanContext& context, BOOL atOwnStart, CSyntaxColorItem* element)
{
    if (atOwnStart && scan::IsNoCase(context, m_strText)) {
        LPCTSTR s = context.pPosition;
        context.pPosition += m_strText.GetLength();
        CString text = Text(s, context.pPosition);
        text.MakeUpper();
        ITagView* view = scan::View(context);
        // GetIndentWeight returns this weight, so an unpaired end tag counts as zero there.
        if (view && view->IsUnpairedEndTag(text)) m_nWeight = 0;
        CSyntaxColorItem* color = element;
        // The caller's colour wins, then the tag's own, then the keyword's; the error colour is
        // the last resort.
        if (!color) color = m_pColor ? m_pColor : Lookup(static_cast<CMapStringToPtr*>(m_pData), text);
        if (!color) color = Colors().error;
        scan::ColorTo(context, s, context.pPosition, color);
    }
    CreateCloser(context, FALSE);
}

CLangTag* CHtmlBlockEndTag::FindNextCloser() const
{
    CLangTag* closer = CLangTag::FindNextCloser();
    if (!closer || !closer->m_pLine) return nullptr;
    CLineData* line = closer->m_pLine;
    // The clamp keeps the pointer inside the line: column 50 in a line of 30 characters becomes
    // 30.
    LPCTSTR from = line->m_pText + std::min(std::max(closer->m_nColumn, 0), line->m_nLength);
    // The closer counts only if the end text stands at or after its column on that line.
    return scan::Find(from, line->m_pText + line->m_nLength, m_strText) ? closer : nullptr;
}

CLangTag* CHtmlBlockEndTag::CloseBlock(CLangTag* block, ScanContext& context, BOOL atPrecedingCloser)
{
    // The qualified call skips any override of CreateCloser in the block's own class.
    CLangTag* closer = block->CLangTag::CreateCloser(context, atPrecedingCloser);
    auto* end = new CHtmlBlockEndTag(context.pLine, scan::Col(context), &g_htmlKeywords, block->GetTextPtr());
    LinkAndScan(end, block, context);
    return closer;
}
