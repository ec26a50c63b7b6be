/*
 * Starts a style sheet block as soon as the start tag gets its closer. The block reuses the
 * JavaScript tag class with the CSS keywords and is given "</STYLE>" as its end text. Unlike in
 * the script element, attributes have no say in which block is made.
 */
#include "languages/html/CHtmlWrapperStyleTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlJavaScriptTag.h"
#include "languages/html/HtmlTagText.h"
#include "languages/tags/LanguageKeywords.h"

using namespace htmltags;

CHtmlWrapperStyleTag::CHtmlWrapperStyleTag(CMapStringToPtr* keywords, CLineData* line, int column, DWORD flags)
    : CHtmlTag(line, column, 7, keywords, 0, flags, u""), m_strEndText(u"</STYLE>")
{
}

CLangTag* CHtmlWrapperStyleTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    // At the end of the text there is no character to step over.
    if (!scan::AtEnd(context)) ++context.pPosition;
    auto* style = new CHtmlJavaScriptTag(scan::Col(context), m_strEndText, context.pLine, 0, &g_cssKeywords, 0, 1, FALSE, u"-");
    LinkAndScan(style, this, context);
    return closer;
}
