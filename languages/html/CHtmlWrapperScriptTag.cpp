/*
 * Puts off the choice of script language until the start tag is complete. Attribute values set
 * m_nScriptLanguage, and making the closer reads it to start a VBScript, PHP or JavaScript block
 * that gets the end text. The attribute must therefore be taken in before the closer is made; a
 * later change recolors the lines below.
 */
#include "languages/html/CHtmlWrapperScriptTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlJavaScriptTag.h"
#include "languages/html/CHtmlPHPScriptTag.h"
#include "languages/html/CHtmlVBScriptTag.h"
#include "languages/html/HtmlTagText.h"
#include "languages/tags/LanguageKeywords.h"

using namespace htmltags;

CHtmlWrapperScriptTag::CHtmlWrapperScriptTag(CMapStringToPtr* keywords, int extent, LPCTSTR endText, CLineData* line, int column, DWORD flags)
    : CHtmlTag(line, column, extent, keywords, 0, flags, u""), m_strEndText(endText)
{
}

BOOL CHtmlWrapperScriptTag::SetAttribute(ITagView*, const CString& name, const CString& value)
{
    if (name.CompareNoCase(u"language") != 0 && name.CompareNoCase(u"lang") != 0) return FALSE;
    // Any other value counts as JavaScript: going from "php" to "foo" turns 2 into 0 and returns
    // TRUE, while "javascript" on a new tag leaves 0 and returns FALSE.
    int language = 0;
    if (value.CompareNoCase(u"vbscript") == 0) language = 1;
    else if (value.CompareNoCase(u"php") == 0) language = 2;
    const bool changed = language != m_nScriptLanguage;
    m_nScriptLanguage = language;
    return changed;
}

void CHtmlWrapperScriptTag::OnAttributeValue(ITagView* view, CLangTag* valueTag)
{
    // The column must be above 0 because the next test reads the character before the value.
    if (!valueTag || !valueTag->m_pLine || valueTag->m_nColumn <= 0) return;
    CLineData* line = valueTag->m_pLine;
    if (line->m_pText[valueTag->m_nColumn - 1] != '=') return;
    CString name, value;
    GetAttributeName(view, line, valueTag->m_nColumn - 1, u" \t<", name, nullptr);
    GetAttributeValue(view, value, line, valueTag->m_nColumn - 1, u" \t/>");
    if (!SetAttribute(view, name, value) || !view) return;
    int last = view->GetLastLineNumber();
    // Walks from the value to its element, the element's closer, the script block and that block's
    // end; if a link is absent, recoloring runs to the view's last line.
    CLangTag* element = valueTag->GetParent(FALSE);
    CLangTag* closer = element ? element->FindMatch() : nullptr;
    CLangTag* script = closer ? closer->Next() : nullptr;
    CLangTag* end = script ? script->FindMatch() : nullptr;
    if (end) last = end->GetLineNumber();
    view->RecolorLines(line->m_nLineNumber + 1, last);
}

CLangTag* CHtmlWrapperScriptTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    // Steps over one character so that the script starts after the closer.
    if (!scan::AtEnd(context)) ++context.pPosition;
    const int column = scan::Col(context);
    CLangTag* script;
    if (m_nScriptLanguage == 1) script = new CHtmlVBScriptTag(context.pLine, m_strEndText, column, &g_vbScriptKeywords);
    else if (m_nScriptLanguage == 2) script = new CHtmlPHPScriptTag(context.pLine, m_strEndText, column, 0);
    else script = new CHtmlJavaScriptTag(column, m_strEndText, context.pLine, 0, &g_javaScriptKeywords, 0, 1, TRUE, u"");
    LinkAndScan(script, this, context);
    return closer;
}
