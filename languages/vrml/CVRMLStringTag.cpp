#include "languages/vrml/CVRMLStringTag.h"

#include "languages/tags/ScanText.h"
#include "languages/javascript/CJavaScriptTag.h"
#include "languages/tags/LanguageKeywords.h"

#include <algorithm>

CVRMLStringTag::CVRMLStringTag(CLineData* line, int column) : CLangTag(line, column, TAG_STRING, 1)
{
    // A string left open continues on the next line, so a quote added or
    // removed reaches the lines after it.
    m_bMultiLine = TRUE;
}

LPCTSTR CVRMLStringTag::MatchEnd(ScanContext& context)
{
    return scan::Peek(context) == m_chQuote ? context.pPosition + 1 : nullptr;
}

void CVRMLStringTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR end = scan::End(context);
    LPCTSTR start = atOwnStart ? context.pPosition : scan::Begin(context);
    if (atOwnStart && !scan::AtEnd(context)) {
        ++context.pPosition;
        // A script URL: the scheme must open the string.
        if (scan::Is(context, u"javascript:") || scan::Is(context, u"vrmlscript:")) {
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
            return;
        }
    }
    LPCTSTR p = context.pPosition;
    while (p < end && *p != m_chQuote) p += (*p == '\\' && p + 1 < end && (p[1] == m_chQuote || p[1] == '\\')) ? 2 : 1;
    context.pPosition = std::min(p, end);
    if (p < end) {
        CLangTag::CreateCloser(context, FALSE);
        ++context.pPosition;
    }
    scan::ColorTo(context, start, context.pPosition, Colors().quotedString);
}
