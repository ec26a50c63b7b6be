// Embedded script and style blocks and the server-script markers of pages.
#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/TagHandleList.h"
#include "languages/views/HtmlTags.h"
#include "languages/views/LanguageKeywords.h"
#include "languages/views/ScriptTags.h"
#include "languages/views/VBScriptTags.h"
#include "platform/base/collections.h"

namespace {

// Handles code embedded in a page: script and style elements, plus the server markers for ASP, PHP
// and Java. A wrapper tag covers the opener, and a second tag made after it covers the body. The
// shared scan context ties the two together: the wrapper moves the position past its opener, calls
// CreateCloser, and only then makes the body tag, whose column is taken from that position. Script
// and style elements do this inside CreateCloser, server markers inside Scan. The marker factories
// only construct; their callers link and scan the result.
void LinkAndScan(CLangTag* tag, CLangTag* hint, ScanContext& context)
{
    LinkTag(tag, hint, context);
    tag->Scan(context, TRUE);
}

// Yields null both for an empty keyword table and for a missing key, so callers supply their own
// fallback colour.
CSyntaxColorItem* KeywordColor(LPCTSTR key)
{
    void* value = nullptr;
    if (!g_htmlKeywords.IsEmpty() && g_htmlKeywords.Lookup(key, value)) return static_cast<CSyntaxColorItem*>(value);
    return nullptr;
}

// Without a view there is no script block list, and the tag is simply not recorded.
void ListBlock(ScanContext& context, CLangTag* tag)
{
    if (ITagView* view = scan::View(context)) InsertTagHandleSorted(view->GetScriptBlockList(), tag);
}

// The marker's own line keeps the marker's level and other lines go one deeper: at level 2, the
// code below the marker is placed at level 3.
int MarkerIndent(CLangTag* marker, ITagView* view, CLineData* line)
{
    const int level = marker->LineIndentLevel(view);
    return line == marker->m_pLine ? level : level + 1;
}

} // namespace

// The end text tells the two openers apart: "#>" gives extent 3, while "%>" or a null end text
// gives 2. The tag is returned unlinked, because CHtmlTag::Scan may still delete it when nesting
// is too deep.
CLangTag* MakeHtmlAspMarker(CLangTag*, ScanContext& context, LPCTSTR endText, int language)
{
    const bool directive = endText && endText[0] == '#';
    return new CHtmlWrapperASPScriptTag(directive ? 3 : 2, context.pLine, endText, scan::Col(context), &g_htmlKeywords, language);
}

CLangTag* MakeHtmlJavaMarker(CLangTag*, ScanContext& context)
{
    return new CHtmlWrapperJavaTag(scan::Col(context), context.pLine);
}

CLangTag* MakeHtmlPhpMarker(CLangTag*, ScanContext& context)
{
    return new CHtmlWrapperPHPScriptTag(2, context.pLine, u"?>", scan::Col(context), &g_htmlKeywords, u"<?");
}

// --- Script and style elements ------------------------------------------------------------

CHtmlWrapperScriptTag::CHtmlWrapperScriptTag(CMapStringToPtr* keywords, int extent, LPCTSTR endText, CLineData* line, int column, DWORD flags)
    : CHtmlTag(line, column, extent, keywords, 0, flags, u""), m_strEndText(endText)
{
}

// The result means "the language changed", not "the attribute was recognised". Values other than
// vbscript and php select 0, the JavaScript body, so setting php on a fresh script returns TRUE
// once and FALSE when repeated.
BOOL CHtmlWrapperScriptTag::SetAttribute(ITagView*, const CString& name, const CString& value)
{
    if (name.CompareNoCase(u"language") != 0 && name.CompareNoCase(u"lang") != 0) return FALSE;
    int language = 0;
    if (value.CompareNoCase(u"vbscript") == 0) language = 1;
    else if (value.CompareNoCase(u"php") == 0) language = 2;
    const bool changed = language != m_nScriptLanguage;
    m_nScriptLanguage = language;
    return changed;
}

// Reads the attribute back from the line text once its value has a tag, and recolours the script
// if the language changed.
void CHtmlWrapperScriptTag::OnAttributeValue(ITagView* view, CLangTag* valueTag)
{
    // Column 0 is refused because the next test reads the character before the value.
    if (!valueTag || !valueTag->m_pLine || valueTag->m_nColumn <= 0) return;
    CLineData* line = valueTag->m_pLine;
    // The '=' must touch the value; with a blank between them the attribute is ignored here.
    if (line->m_pText[valueTag->m_nColumn - 1] != '=') return;
    CString name, value;
    GetAttributeName(view, line, valueTag->m_nColumn - 1, u" \t<", name, nullptr);
    GetAttributeValue(view, value, line, valueTag->m_nColumn - 1, u" \t/>");
    if (!SetAttribute(view, name, value) || !view) return;
    int last = view->GetLastLineNumber();
    CLangTag* element = valueTag->GetParent(FALSE);
    CLangTag* closer = element ? element->FindMatch() : nullptr;
    CLangTag* script = closer ? closer->Next() : nullptr;
    CLangTag* end = script ? script->FindMatch() : nullptr;
    if (end) last = end->GetLineNumber();
    view->RecolorLines(line->m_nLineNumber + 1, last);
}

// CHtmlTag::Scan calls this on the '>' of the opening tag. The body is scanned before this
// returns, so the position may be far beyond the '>' afterwards, and the caller checks for that
// before stepping on.
CLangTag* CHtmlWrapperScriptTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    // Steps over the '>' first, so that the body's column is the first character of the script.
    if (!scan::AtEnd(context)) ++context.pPosition;
    const int column = scan::Col(context);
    CLangTag* script;
    if (m_nScriptLanguage == 1) script = new CHtmlVBScriptTag(context.pLine, m_strEndText, column, &g_vbScriptKeywords);
    else if (m_nScriptLanguage == 2) script = new CHtmlPHPScriptTag(context.pLine, m_strEndText, column, 0);
    else script = new CHtmlJavaScriptTag(column, m_strEndText, context.pLine, 0, &g_javaScriptKeywords, 0, 1, TRUE, u"");
    LinkAndScan(script, this, context);
    // The element's own closer is returned, not the body tag, since the caller goes on to set a
    // flag on it.
    return closer;
}

CHtmlWrapperStyleTag::CHtmlWrapperStyleTag(CMapStringToPtr* keywords, CLineData* line, int column, DWORD flags)
    : CHtmlTag(line, column, 7, keywords, 0, flags, u""), m_strEndText(u"</STYLE>")
{
}

CLangTag* CHtmlWrapperStyleTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    if (!scan::AtEnd(context)) ++context.pPosition;
    // Style text reuses the JavaScript tag class; the CSS keyword table and the last two arguments
    // set it apart from a script body.
    auto* style = new CHtmlJavaScriptTag(scan::Col(context), m_strEndText, context.pLine, 0, &g_cssKeywords, 0, 1, FALSE, u"-");
    LinkAndScan(style, this, context);
    return closer;
}

// --- Server markers ---------------------------------------------------------------------------

CHtmlWrapperASPScriptTag::CHtmlWrapperASPScriptTag(int extent, CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords, int serverLanguage)
    : CHtmlTag(line, column, extent, keywords, 0, 0, u""), m_nServerLanguage(serverLanguage)
{
    m_strText = endText;
}

// Works only at the marker itself, since later lines belong to the body tag. The "<%" colour is
// also used for a "<#" opener.
void CHtmlWrapperASPScriptTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (!atOwnStart) return;
    CSyntaxColorItem* color = KeywordColor(u"<%");
    scan::Color(context, scan::Col(context), 2, color ? color : Colors().plainText);
    // The clamp keeps the position inside the line.
    context.pPosition = std::min(scan::End(context), context.pPosition + 2);
    CreateCloser(context, FALSE);
    const int column = scan::Col(context);
    CLangTag* script;
    // Server language 0 selects JavaScript and other values select VBScript.
    if (m_nServerLanguage != 0) script = new CHtmlVBScriptTag(context.pLine, m_strText, column, &g_vbScriptKeywords);
    else script = new CHtmlJavaScriptTag(column, m_strText, context.pLine, 0, &g_javaScriptKeywords, 1, 1, TRUE, u"");
    // Linking and scanning are separate here because the block is listed between the two.
    LinkTag(script, this, context);
    ListBlock(context, script);
    script->Scan(context, TRUE);
}

int CHtmlWrapperASPScriptTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR) { return MarkerIndent(this, view, line); }

CHtmlWrapperPHPScriptTag::CHtmlWrapperPHPScriptTag(int extent, CLineData* line, LPCTSTR endText, int column, CMapStringToPtr* keywords, LPCTSTR openText)
    : CHtmlTag(line, column, extent, keywords, 0, 0, u""), m_strOpenText(openText)
{
    m_strText = endText;
}

// Only the two characters of "<?" belong to the marker. For "<?php" at column 4, columns 4 and 5
// are coloured and the body starts at column 6, on the "php".
void CHtmlWrapperPHPScriptTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (!atOwnStart) return;
    CSyntaxColorItem* color = KeywordColor(u"<?");
    scan::Color(context, scan::Col(context), 2, color ? color : Colors().plainText);
    context.pPosition = std::min(scan::End(context), context.pPosition + 2);
    CreateCloser(context, FALSE);
    auto* script = new CHtmlPHPScriptTag(context.pLine, u"?>", scan::Col(context), 1);
    LinkTag(script, this, context);
    ListBlock(context, script);
    script->Scan(context, TRUE);
}

int CHtmlWrapperPHPScriptTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR) { return MarkerIndent(this, view, line); }

CHtmlWrapperJavaTag::CHtmlWrapperJavaTag(int column, CLineData* line) : CHtmlTag(line, column, 2, &g_javaKeywords, 0, 0, u"")
{
    m_strText = u"%>";
}

// Tells three openers apart after the "<%": a "--" comment, a one-character form with '!', '=' or
// '@', and plain code.
void CHtmlWrapperJavaTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    if (!atOwnStart) return;
    CSyntaxColorItem* c = KeywordColor(u"<%");
    if (!c) c = Colors().plainText;
    // Kept because the colouring happens after the position has moved, once the opener's full
    // length is known.
    const int start = scan::Col(context);
    LPCTSTR end = scan::End(context);
    context.pPosition = std::min(end, context.pPosition + 2);
    if (scan::Is(context, u"--")) {
        CSyntaxColorItem* color = KeywordColor(u"<%--");
        // The "--" is passed before the comment tag is made, so that tag finds no "<%--" at its
        // start and skips nothing.
        context.pPosition += 2;
        scan::Color(context, start, 4, color ? color : Colors().comment);
        CreateCloser(context, FALSE);
        auto* comment = new CHtmlJspCommentTag(context.pLine, scan::Col(context));
        LinkTag(comment, this, context);
        ListBlock(context, comment);
        comment->Scan(context, TRUE);
        return;
    }
    const TCHAR ch = scan::Peek(context);
    // On page level "<%@" is claimed earlier by ScanHtmlMarkup, so '@' arrives here from markers
    // inside elements or strings.
    if (ch == '!' || ch == '=' || ch == '@') {
        ++context.pPosition;
        // Builds a terminated key such as "<%=". If the table lacks it, the colour of the plain
        // "<%" is used.
        const TCHAR key[] = {'<', '%', ch, 0};
        CSyntaxColorItem* color = KeywordColor(key);
        scan::Color(context, start, 3, color ? color : c);
        CreateCloser(context, FALSE);
        auto* code = new CHtmlJSPTag(scan::Col(context), u"%>", context.pLine, 0, &g_javaKeywords, 0, 1, TRUE, u"");
        // These short forms are not entered in the script block list, unlike comments and plain
        // code blocks.
        LinkAndScan(code, this, context);
        return;
    }
    scan::Color(context, start, 2, c);
    CreateCloser(context, FALSE);
    auto* code = new CHtmlJSPTag(scan::Col(context), u"%>", context.pLine, 0, &g_javaKeywords, 1, 1, TRUE, u"");
    LinkTag(code, this, context);
    ListBlock(context, code);
    code->Scan(context, TRUE);
}

int CHtmlWrapperJavaTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR) { return MarkerIndent(this, view, line); }
