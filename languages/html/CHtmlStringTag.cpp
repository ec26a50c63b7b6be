/*
 * Scans a quoted attribute value that may hold server markers. ScanPlain walks to the closing
 * quote, colours the text between markers as string and lets each marker scan itself as a child
 * tag. If the text ends before the quote, no closer is made.
 */
#include "languages/html/CHtmlStringTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/HtmlMarkup.h"
#include "languages/html/HtmlTagText.h"

using namespace htmltags;

CHtmlStringTag::CHtmlStringTag(CLineData* line, int column, TCHAR quote, CLangTag* owner, int serverLanguage)
    : CStringTag(column, line, quote, TRUE, owner, 0), m_nServerLanguage(serverLanguage)
{
}

void CHtmlStringTag::ScanPlain(ScanContext& context, LPCTSTR start)
{
    LPCTSTR end = scan::End(context);
    ITagView* view = scan::View(context);
    while (context.pPosition < end && *context.pPosition != m_chQuote) {
        LPCTSTR p = context.pPosition;
        CLangTag* marker = nullptr;
        if (scan::Is(p, end, u"<%") && IsKeyword(u"<%")) {
            // Server language 3 is Java, the number the page stores for "java".
            marker = view && view->GetServerLanguage() == 3 ? MakeHtmlJavaMarker(this, context) : MakeHtmlAspMarker(this, context, u"%>", m_nServerLanguage);
        } else if (scan::Is(p, end, u"<#")) {
            marker = MakeHtmlAspMarker(this, context, u"#>", 0);
        } else if (scan::Is(p, end, u"<?") && IsKeyword(u"<?")) {
            marker = MakeHtmlPhpMarker(this, context);
        }
        if (marker) {
            // The text before the marker is coloured first, and start then moves behind the
            // marker, so that later string colouring does not cover it.
            scan::ColorTo(context, start, p, Colors().quotedString);
            LinkAndScan(marker, this, context);
            // If the marker's scan moved nothing, its two-character opener is skipped so that the
            // loop still advances.
            if (context.pPosition <= p) context.pPosition = p + 2;
            start = context.pPosition;
            continue;
        }
        ++context.pPosition;
    }
    if (context.pPosition < end) {
        CreateSymmetricCloser(context);
        ++context.pPosition;
    }
    scan::ColorTo(context, start, context.pPosition, Colors().quotedString);
}

int CHtmlStringTag::GetContinuationIndent(ITagView* view, int, CLineData* line)
{
    return line == m_pLine ? -1 : LineIndentLevel(view);
}
