/*
 * Passes the opener of an ASP marker and starts a VBScript or JavaScript tag that runs to the
 * marker's end text.
 */
#include "languages/html/CHtmlWrapperASPScriptTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlJavaScriptTag.h"
#include "languages/html/CHtmlVBScriptTag.h"
#include "languages/html/HtmlTagText.h"
#include "languages/tags/LanguageKeywords.h"

using namespace htmltags;

CHtmlWrapperASPScriptTag::CHtmlWrapperASPScriptTag(int extent, CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords, int serverLanguage)
    : CHtmlTag(line, column, extent, keywords, 0, 0, u""), m_nServerLanguage(serverLanguage)
{
    m_strText = endText;
}

void CHtmlWrapperASPScriptTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    // A resumed scan does nothing; otherwise a second script tag would be linked for the same
    // marker.
    if (!atOwnStart) return;
    PassMarkerOpener(this, context, u"<%");
    // Taken after the opener has been passed, so the script tag starts at the code and not at the
    // marker.
    const int column = scan::Col(context);
    CLangTag* script;
    // Language 0 gives JavaScript and any other number VBScript, so the "<#" markers, made with 0,
    // hold JavaScript.
    if (m_nServerLanguage != 0) script = new CHtmlVBScriptTag(context.pLine, m_strText, column, &g_vbScriptKeywords);
    else script = new CHtmlJavaScriptTag(column, m_strText, context.pLine, 0, &g_javaScriptKeywords, 1, 1, TRUE, u"");
    StartServerBlock(script, this, context);
}

int CHtmlWrapperASPScriptTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR) { return MarkerIndent(this, view, line); }
