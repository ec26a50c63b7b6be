/*
 * Reads a start tag from its name to the closing mark, setting the indent weight and colours on
 * the way. Quoted values, server markers and template markers become child tags, and each
 * attribute found at an '=' is passed up to the parent. A scan may run out of text and resume with
 * atOwnStart false; m_nWeight and m_pNameColor then carry what the name gave. ComputeIndent places
 * the lines that belong to the element.
 */
#include "languages/html/CHtmlTag.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlEndTag.h"
#include "languages/html/CHtmlStringTag.h"
#include "languages/html/HtmlMarkup.h"
#include "languages/html/HtmlTagText.h"
#include "languages/velocity/TemplateMarker.h"
#include "platform/base/collections.h"

#include <algorithm>

using namespace htmltags;

CHtmlTag::CHtmlTag(CLineData* line, int column, int extent, CMapStringToPtr* keywords, int serverLanguage, DWORD flags, LPCTSTR specialChars)
    : CKeywordTag(line, column, TAG_HTML, extent), m_strSpecialChars(specialChars ? specialChars : u"")
{
    m_bMultiLine = TRUE;
    m_pData = keywords;
    m_nSubtype = serverLanguage;
    m_nFlags = flags;
}

BOOL CHtmlTag::SetAttribute(ITagView* view, const CString& name, const CString& value)
{
    CLangTag* parent = GetParent(FALSE);
    return parent ? parent->SetAttribute(view, name, value) : FALSE;
}

void CHtmlTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    const bool t = IsTemplate(context);
    ITagView* view = scan::View(context);
    LPCTSTR end = scan::End(context);
    auto* keywords = static_cast<CMapStringToPtr*>(m_pData);
    const bool xml = (m_nFlags & HTML_XML_RULES) != 0;
    if (atOwnStart && !scan::AtEnd(context) && (*context.pPosition == '<' || *context.pPosition == '#')) {
        LPCTSTR s = context.pPosition;
        // SkipWord is started again after each character that stops it, so "<asp:button" is read
        // whole, up to a blank, '>' or '/'.
        LPCTSTR p = scan::SkipWord(s + 1, end);
        while (p < end && !scan::IsBlank(*p) && *p != '>' && *p != '/') p = scan::SkipWord(p + 1, end);
        context.pPosition = p;
        CString name = Text(s, p);
        if (view && view->IsUnpairedOpenTag(name)) m_nWeight = 0;
        CString prefix = PrefixOf(s, p);
        if (!(m_nFlags & HTML_KEEP_CASE)) name.MakeUpper();
        CSyntaxColorItem* color = Lookup(keywords, name);
        if (!color && (m_nFlags & HTML_PREFIX_LOOKUP)) color = Lookup(keywords, prefix);
        // Only a found colour or the XML one is stored. Any other name is drawn as an error, and
        // its closing '>' falls back to plain text.
        if (color) m_pNameColor = color;
        else if (xml) color = m_pNameColor = XmlTagColor();
        else color = Colors().error;
        scan::ColorTo(context, s, p, color);
    }
    CSyntaxColorItem* closeColor = m_pNameColor ? m_pNameColor : xml ? XmlTagColor() : Colors().plainText;
    SkipBlanksAndControls(context);
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        const TCHAR ch = *p;
        const int column = scan::Col(context);
        LPCTSTR endText = nullptr;
        if (scan::Is(context, u"/>")) endText = u"/>";
        else if (t && scan::Is(context, u"#>")) {
            endText = u"#>";
            closeColor = m_pNameColor ? m_pNameColor : Colors().plainText;
        }
        if (endText) {
            // A self-closed tag opens no nesting level, so its weight drops to 0.
            m_nWeight = 0;
            scan::Color(context, column, 2, closeColor);
            CLangTag* closer = CreateCloser(context, FALSE);
            if (closer) closer->m_bMultiLine = TRUE;
            // An overridden CreateCloser may scan further, as in CHtmlPreTag, so the mark is
            // stepped over only if the position has not moved.
            if (context.pPosition == p) context.pPosition = std::min(end, p + 2);
            return;
        }
        if (ch == '"' || ch == '\'') {
            LinkAndScan(new CHtmlStringTag(context.pLine, column, ch, this, m_nSubtype), this, context);
        } else if (ch == '<') {
            CLangTag* made = nullptr;
            if (scan::Is(context, u"<%") && IsKeyword(u"<%")) {
                // The page's language picks the kind of marker, while the tag's own m_nSubtype
                // tells an ASP marker which script to make.
                made = view && view->GetServerLanguage() == 3 ? MakeHtmlJavaMarker(this, context) : MakeHtmlAspMarker(this, context, u"%>", m_nSubtype);
            } else if (scan::Is(context, u"<?") && IsKeyword(u"<?")) {
                made = MakeHtmlPhpMarker(this, context);
            } else if (t) {
                if (scan::Is(context, u"<#")) made = MakeHtmlAspMarker(this, context, u"#>", 0);
            } else if (scan::Is(context, u"</#")) {
                made = new CHtmlEndTag(context.pLine, column, keywords, m_nFlags | HTML_KEEP_CASE);
            } else if (scan::Is(context, u"<#")) {
                made = new CHtmlTag(context.pLine, column, 0, keywords, m_nSubtype, m_nFlags | HTML_KEEP_CASE, m_strSpecialChars);
            }
            // The new tag is not linked yet, so it has to be deleted here; its '<' is then passed
            // like a plain character.
            if (made && scan::TooDeep()) {
                delete made;
                made = nullptr;
            }
            if (made) {
                scan::NestedScan nested;
                LinkAndScan(made, this, context);
            } else {
                ++context.pPosition;
            }
        } else if (ch == '=') {
            CString name, value;
            TextPosition start{0, 0};
            if (GetAttributeName(view, context.pLine, column, u" \t<'", name, &start)) {
                if (!(m_nFlags & HTML_KEEP_CASE)) name.MakeUpper();
                if (CSyntaxColorItem* e = Lookup(keywords, name)) {
                    // The name may stand on an earlier line than its '='; it is coloured only on
                    // the current line, because the columns given to scan::Color belong to that
                    // line.
                    if (start.line == context.pLine->m_nLineNumber) scan::Color(context, start.character, column - start.character, e);
                }
            }
            // The value is only read ahead. Just the '=' is passed below, so a quoted value is met
            // again by the loop and becomes a string tag.
            GetAttributeValue(view, value, context.pLine, column, u" \t/>");
            SetAttribute(view, name, value);
            ++context.pPosition;
        } else if (ch == '>') {
            scan::Color(context, column, 1, closeColor);
            CLangTag* closer = CreateCloser(context, FALSE);
            if (closer) closer->m_bMultiLine = TRUE;
            if (context.pPosition == p) ++context.pPosition;
            return;
        } else if (!m_strSpecialChars.IsEmpty() && m_strSpecialChars.Find(ch) >= 0) {
            ScanTemplateMarker(this, context);
        } else {
            ++context.pPosition;
        }
        if (context.pPosition <= p) context.pPosition = p + 1;
        SkipBlanksAndControls(context);
    }
}

int CHtmlTag::ComputeIndent(ITagView*, TextPosition, CLineData* line, int, TCHAR)
{
    const int level = GetNestingLevel(this);
    if (!line || line == m_pLine) return level;
    LPCTSTR f = scan::FirstNonBlank(line);
    LPCTSTR end = line->m_pText + line->m_nLength;
    // With the element at level 2, a line that starts with one of these end marks gets 2, and
    // other lines after the first get 3.
    if (scan::Is(f, end, u"</") || scan::Is(f, end, u"?>") || scan::Is(f, end, u"%>")) return level;
    return level + 1;
}
