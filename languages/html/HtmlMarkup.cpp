/*
 * Decides what a '<' in page text opens, and measures how deeply a tag is nested. The dispatcher
 * tests openers in a fixed order, makes a tag for the first match, then links and scans it under
 * the page. Server markers come from small makers that other code can call too. The nesting level
 * is summed afresh from the tags before on each call.
 */
#include "languages/html/HtmlMarkup.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/CFreemarkerMultilineCommentTag.h"
#include "languages/html/CHtmlDocTypeTag.h"
#include "languages/html/CHtmlEndTag.h"
#include "languages/html/CHtmlMetaTag.h"
#include "languages/html/CHtmlMultilineCommentTag.h"
#include "languages/html/CHtmlPageTag.h"
#include "languages/html/CHtmlPreTag.h"
#include "languages/html/CHtmlTag.h"
#include "languages/html/CHtmlWrapperASPScriptTag.h"
#include "languages/html/CHtmlWrapperJavaTag.h"
#include "languages/html/CHtmlWrapperPHPScriptTag.h"
#include "languages/html/CHtmlWrapperScriptTag.h"
#include "languages/html/CHtmlWrapperStyleTag.h"
#include "languages/html/CXMLCdataTag.h"
#include "languages/html/CXMLMetaTag.h"
#include "languages/html/HtmlTagText.h"
#include "languages/tags/LanguageKeywords.h"

#include <algorithm>

using namespace htmltags;

// Adds up the indent weights of the HTML and HTML end tags before this one and leaves out its own:
// weights of 1, 1 and -1 give 1. A null tag gives 0. The cost grows with the number of tags before
// it.
int GetNestingLevel(CLangTag* tag)
{
    // The caches of tags after an edit are not reset by the edit, so the
    // walk reads no cache; it stores the result for callers that ask again
    // within one operation.
    int sum = 0;
    for (CLangTag* t = tag ? tag->Prev() : nullptr; t; t = t->Prev()) {
        const DWORD type = t->GetType();
        if (type == TAG_HTML || type == TAG_HTMLEND) sum += t->GetIndentWeight();
    }
    // The cache gets no value below 0, but the returned sum can be negative: weights of 1, -1 and
    // -1 store 0 and return -1.
    if (tag) tag->SetCache(std::max(0, sum));
    return sum;
}

// --- Markup dispatch ---------------------------------------------------------------------

void ScanHtmlMarkup(CHtmlPageTag* page, ScanContext& context)
{
    // In a template "<#" is a directive that the page scans; elsewhere it opens a FreeMarker
    // comment or a tag made with HTML_KEEP_CASE.
    const bool t = IsTemplate(context);
    const DWORD flags = page->m_nFlags;
    CLineData* line = context.pLine;
    const int column = scan::Col(context);
    LPCTSTR special = page->m_strSpecialChars;
    // This may be null, so later uses check it; without a view a "<%" marker is taken as ASP.
    ITagView* view = scan::View(context);
    auto* keywords = static_cast<CMapStringToPtr*>(page->m_pData);
    CLangTag* tag = nullptr;
    bool element = false;
    bool doctype = false;
    // Longer openers must come before shorter ones they begin with: "<![CDATA[" before "<![",
    // "<%@" before "<%", "</#" before "</". An opener that fails its IsKeyword test falls through,
    // so "<?xml" can end up as an ordinary element.
    if (scan::Is(context, u"<!--")) tag = new CHtmlMultilineCommentTag(line, column);
    else if (scan::IsNoCase(context, u"<![CDATA[")) tag = new CXMLCdataTag(line, column);
    else if (scan::IsNoCase(context, u"<?IMPORT")) tag = new CHtmlTag(line, column, 1, keywords, page->m_nSubtype, flags, special);
    else if (scan::IsNoCase(context, u"<![")) tag = new CXMLMetaTag(line, column);
    else if (!t && scan::Is(context, u"<#--")) tag = new CFreemarkerMultilineCommentTag(line, column);
    else if (scan::Is(context, u"</#")) tag = new CHtmlEndTag(line, column, keywords, flags | HTML_KEEP_CASE);
    else if (!t && scan::Is(context, u"<#")) tag = new CHtmlTag(line, column, 0, keywords, page->m_nSubtype, flags | HTML_KEEP_CASE, special);
    else if (scan::Is(context, u"<@")) tag = new CHtmlTag(line, column, 0, keywords, page->m_nSubtype, flags | HTML_PREFIX_LOOKUP, special);
    else if (scan::Is(context, u"</@")) tag = new CHtmlEndTag(line, column, keywords, flags | HTML_PREFIX_LOOKUP);
    else if (t && scan::Is(context, u"<#")) {
        // No tag is made here, so the linking below must be skipped.
        page->ScanTemplateDirective(context);
        return;
    } else if (scan::Is(context, u"<%@")) tag = new CHtmlMetaTag(line, column, 3, u"<%@");
    else if (scan::Is(context, u"<% @")) tag = new CHtmlMetaTag(line, column, 4, u"<% @");
    else if (scan::Is(context, u"<%") && IsKeyword(u"<%")) {
        // 3 is the number ServerLanguageOfFilter gives for a "jsp" filter.
        tag = view && view->GetServerLanguage() == 3 ? MakeHtmlJavaMarker(page, context) : MakeHtmlAspMarker(page, context, u"%>", page->m_nSubtype);
    } else if (scan::Is(context, u"<?") && IsKeyword(u"<?")) tag = MakeHtmlPhpMarker(page, context);
    else if (scan::IsNoCase(context, u"<SCRIPT")) tag = new CHtmlWrapperScriptTag(keywords, 7, u"</SCRIPT>", line, column, flags);
    else if (scan::IsNoCase(context, u"<STYLE")) tag = new CHtmlWrapperStyleTag(keywords, line, column, flags);
    else if (scan::IsNoCase(context, u"<lxslt:script")) tag = new CHtmlWrapperScriptTag(keywords, 13, u"</lxslt:script", line, column, flags);
    else if (scan::IsNoCase(context, u"<msxsl:script")) tag = new CHtmlWrapperScriptTag(keywords, 13, u"</msxsl:script", line, column, flags);
    else if (scan::IsNoCase(context, u"<SERVER") && IsKeyword(u"<SERVER")) tag = new CHtmlWrapperScriptTag(keywords, 7, u"</SERVER>", line, column, flags);
    else if (scan::IsNoCase(context, u"<WEBACC") && IsKeyword(u"<WEBACCESS")) tag = new CHtmlWrapperScriptTag(keywords, 7, u"</WEBACCESS>", line, column, flags);
    else if (scan::IsNoCase(context, u"<PRE ") || (scan::IsNoCase(context, u"<PRE>") && IsKeyword(u"<PRE"))) tag = new CHtmlPreTag(line, column, keywords);
    else if (scan::IsNoCase(context, u"</")) tag = new CHtmlEndTag(line, column, keywords, flags);
    else if (!scan::Is(context, u"<!")) {
        tag = new CHtmlTag(line, column, 0, keywords, page->m_nSubtype, flags, special);
        // Only this general case is noted as an element; script, style, PRE and end tags are not.
        element = true;
    } else if (scan::IsNoCase(context, u"<!DOCTYPE")) {
        tag = new CHtmlDocTypeTag(line, column);
        doctype = true;
    } else {
        // Takes the remaining "<!" declarations, such as "<!ELEMENT".
        tag = new CHtmlTag(line, column, 1, keywords, page->m_nSubtype, flags, special);
    }
    if (!tag) return;
    LinkAndScan(tag, page, context);
    // Must follow the scan: the page is told only of an element still tied to the line it began
    // on.
    if (element && tag->m_pLine == line) page->NoteElement(tag);
    if (doctype && view) view->SetDocTypeTag(tag);
}

// --- Server markers ------------------------------------------------------------------------

CLangTag* MakeHtmlAspMarker(CLangTag*, ScanContext& context, LPCTSTR endText, int language)
{
    // An end text of "#>" belongs to the "<#" form and gives an extent of 3, while "%>" gives 2.
    const bool directive = endText && endText[0] == '#';
    return new CHtmlWrapperASPScriptTag(directive ? 3 : 2, context.pLine, endText, scan::Col(context), &g_htmlKeywords, language);
}

// Only builds the marker; linking and scanning it is left to the caller, as ScanHtmlMarkup does.
CLangTag* MakeHtmlJavaMarker(CLangTag*, ScanContext& context)
{
    return new CHtmlWrapperJavaTag(scan::Col(context), context.pLine);
}

CLangTag* MakeHtmlPhpMarker(CLangTag*, ScanContext& context)
{
    return new CHtmlWrapperPHPScriptTag(2, context.pLine, u"?>", scan::Col(context), &g_htmlKeywords, u"<?");
}
