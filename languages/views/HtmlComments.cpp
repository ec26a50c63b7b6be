// Comments, CDATA and meta sections, the document type declaration, server
// directives and preformatted text of HTML pages.
#include "editor/lines/CLineData.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/views/HtmlTags.h"
#include "languages/views/LanguageKeywords.h"
#include "platform/base/wstring.h"

#include <algorithm>

// Scans page parts that run as one coloured stretch up to an end mark, such as comments, CDATA and
// directives. The shared Scan walks the line and asks the subclass's MatchEnd at each character; a
// match makes the closer, and AfterScan runs with that closer or with null if the line ended
// first. A scan with atOwnStart false carries on without skipping an opener. JSP comments and
// preformatted text extend CreateCloser to link and scan a further tag.
CHtmlCommentLikeTag::CHtmlCommentLikeTag(CLineData* line, int column, DWORD type, int extent, int openLength)
    : CLangTag(line, column, type, extent), m_nOpenLength(openLength)
{
    m_bMultiLine = TRUE;
}

// Hands the attribute up the parent chain, where the page tag can take settings such as language
// or tabwidth.
BOOL CHtmlCommentLikeTag::SetAttribute(ITagView* view, const CString& name, const CString& value)
{
    CLangTag* parent = GetParent(FALSE);
    return parent ? parent->SetAttribute(view, name, value) : FALSE;
}

void CHtmlCommentLikeTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    // On an empty remainder AfterScan is not called either.
    if (scan::AtEnd(context)) return;
    LPCTSTR end = scan::End(context);
    LPCTSTR start = context.pPosition;
    // Skipping the opener keeps its own characters from being tested as an end mark; the clamp
    // covers a line shorter than the opener.
    if (atOwnStart) context.pPosition = std::min(end, context.pPosition + m_nOpenLength);
    ITagView* view = scan::View(context);
    while (!scan::AtEnd(context)) {
        // MatchEnd returns the position where colouring stops and the closer is made, or null if
        // no end stands here.
        if (LPCTSTR after = MatchEnd(context)) {
            scan::ColorTo(context, start, after, Colors().comment);
            context.pPosition = after;
            CLangTag* closer = CreateCloser(context, FALSE);
            AfterScan(context, closer);
            return;
        }
        // Directives carry settings, so each '=' is read as an attribute with the name before it
        // and the value after it.
        if (PassesAttributes() && *context.pPosition == '=') {
            CString name, value;
            const int column = scan::Col(context);
            GetAttributeName(view, context.pLine, column, u" \t", name, nullptr);
            GetAttributeValue(view, value, context.pLine, column, u" \t%");
            SetAttribute(view, name, value);
        }
        ++context.pPosition;
    }
    scan::ColorTo(context, start, end, Colors().comment);
    AfterScan(context, nullptr);
}

// Blanks may stand between "--" and '>', so "-- >" at column 10 ends at column 14. In "--->" the
// first dash fails and the second one matches.
LPCTSTR CHtmlMultilineCommentTag::MatchEnd(ScanContext& context)
{
    if (!scan::Is(context, u"--")) return nullptr;
    LPCTSTR p = context.pPosition + 2;
    LPCTSTR end = scan::End(context);
    while (p < end && scan::IsBlank(*p)) ++p;
    return p < end && *p == '>' ? p + 1 : nullptr;
}

LPCTSTR CXMLCdataTag::MatchEnd(ScanContext& context)
{
    return scan::IsNoCase(context, u"]]>") ? context.pPosition + 3 : nullptr;
}

LPCTSTR CXMLMetaTag::MatchEnd(ScanContext& context)
{
    return scan::IsNoCase(context, u"]>") ? context.pPosition + 2 : nullptr;
}

// An opening '[' ends the declaration too, so what follows it is scanned as ordinary page markup.
LPCTSTR CHtmlDocTypeTag::MatchEnd(ScanContext& context)
{
    const TCHAR ch = scan::Peek(context);
    return ch == '>' || ch == '[' ? context.pPosition + 1 : nullptr;
}

// Same rule as for HTML comments, except that the final character is the tag's own m_chClose.
LPCTSTR CFreemarkerMultilineCommentTag::MatchEnd(ScanContext& context)
{
    if (!scan::IsNoCase(context, u"--")) return nullptr;
    LPCTSTR p = context.pPosition + 2;
    LPCTSTR end = scan::End(context);
    while (p < end && scan::IsBlank(*p)) ++p;
    return p < end && *p == m_chClose ? p + 1 : nullptr;
}

void CHtmlJspCommentTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    // Made by the JSP marker, the opener has been passed and coloured already.
    m_nOpenLength = atOwnStart && scan::Is(context, u"<%--") ? 4 : 0;
    CHtmlCommentLikeTag::Scan(context, atOwnStart);
}

// Returns the start of "--%>" rather than its end. The end mark must still be ahead when
// CreateCloser runs, because a tag of its own consumes it.
LPCTSTR CHtmlJspCommentTag::MatchEnd(ScanContext& context)
{
    return scan::IsNoCase(context, u"--%>") ? context.pPosition : nullptr;
}

CLangTag* CHtmlJspCommentTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    auto* end = new CHtmlSpecialEndTag(context.pLine, scan::Col(context), &g_htmlKeywords, u"--%>");
    LinkTag(end, this, context);
    // The colour is passed in, so the end mark looks like the comment even if the keyword table
    // has no entry for it.
    end->ScanWithColor(context, TRUE, Colors().comment);
    return closer;
}

// The skip length follows from the opener text: 3 for "<%@" and 4 for "<% @".
CHtmlMetaTag::CHtmlMetaTag(CLineData* line, int column, int extent, LPCTSTR openText)
    : CHtmlCommentLikeTag(line, column, TAG_HTML, extent, lstrlen(openText)), m_strOpenText(openText)
{
    // Undoes the TRUE set by the base constructor.
    m_bMultiLine = FALSE;
}

LPCTSTR CHtmlMetaTag::MatchEnd(ScanContext& context)
{
    return scan::IsNoCase(context, m_strEndText) ? context.pPosition + m_strEndText.GetLength() : nullptr;
}

// Runs with a null closer as well, when the directive does not end on this line. The background
// comes from the root tag, or is the window colour without a view or root.
void CHtmlMetaTag::AfterScan(ScanContext& context, CLangTag* closer)
{
    ITagView* view = scan::View(context);
    CLangTag* head = view ? view->GetRootTag() : nullptr;
    FillBlockBackground(context, head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow, closer, this);
}

CHtmlPreTag::CHtmlPreTag(CLineData* line, int column, CMapStringToPtr* keywords) : CHtmlTag(line, column, 4, keywords, 0, 0, u"")
{
    m_strText = u"</PRE";
}

// The text tag takes its column from the '>' itself, and the position steps over it only
// afterwards, in contrast to script and style bodies. The caller sees the moved position and does
// not step again.
CLangTag* CHtmlPreTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    auto* text = new CUnformattedTextTag(context.pLine, scan::Col(context), u"</PRE");
    LinkTag(text, this, context);
    if (!scan::AtEnd(context)) ++context.pPosition;
    text->Scan(context, TRUE);
    return closer;
}
