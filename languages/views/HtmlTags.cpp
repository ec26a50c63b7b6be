// Page, element, end and attribute-string tags, the markup dispatcher, the
// element nesting and the page's indentation.
#include "languages/views/HtmlTags.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/SyntaxColors.h"
#include "editor/seams/CTagHandle.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/views/LanguageKeywords.h"
#include "platform/base/collections.h"
#include "platform/base/wstring.h"

#include <algorithm>

// Turns page text into tags, colours them and derives indentation from them. CHtmlPageTag::Scan
// walks a line and passes each '<' to ScanHtmlMarkup, which picks a tag class by the opener, links
// the tag and scans it. Elements and attribute strings in turn create tags for server markers
// found inside them. The stages share one ScanContext whose position has to move forward, so the
// loops force a step when a nested scan has not moved it. Attributes travel up the parent chain to
// the page, which keeps the server language. Indentation comes from summing the weights of the
// tags before a position.
CLangTag* MakeHtmlAspMarker(CLangTag* owner, ScanContext& context, LPCTSTR endText, int language);
CLangTag* MakeHtmlJavaMarker(CLangTag* owner, ScanContext& context);
CLangTag* MakeHtmlPhpMarker(CLangTag* owner, ScanContext& context);

namespace {

// Links first, because the scan may link further tags with this one as their hint.
void LinkAndScan(CLangTag* tag, CLangTag* hint, ScanContext& context)
{
    LinkTag(tag, hint, context);
    tag->Scan(context, TRUE);
}

// Without a view the page counts as no template.
bool IsTemplate(const ScanContext& context)
{
    ITagView* view = scan::View(context);
    return view && view->IsTemplateView();
}

CSyntaxColorItem* XmlTagColor()
{
    if (CSyntaxColorItem* e = Colors().xmlTag) return e;
    return GetSyntaxColor(0x1, u"XML tag", u"XML tag");
}

// Copies the half-open range, so the character at the end pointer is left out and an empty range
// gives an empty string.
CString Text(LPCTSTR from, LPCTSTR to)
{
    CString s;
    for (; from < to; ++from) s += *from;
    return s;
}

// '<' plus the characters after it that are neither letters, digits nor blanks.
CString PrefixOf(LPCTSTR from, LPCTSTR to)
{
    // For example, "<@include" gives "<@" and "</@include" gives "</@".
    CString s;
    if (from >= to) return s;
    s += *from++;
    while (from < to && !scan::IsAlnum(*from) && !scan::IsBlank(*from)) s += *from++;
    return s;
}

// A null map, an empty map and a missing key all give null, which callers use to move on to their
// next fallback.
CSyntaxColorItem* Lookup(CMapStringToPtr* map, const CString& key)
{
    void* value = nullptr;
    if (map && !map->IsEmpty() && map->Lookup(key, value)) return static_cast<CSyntaxColorItem*>(value);
    return nullptr;
}

bool IsKeyword(LPCTSTR key) { return scan::HasKeyword(&g_htmlKeywords, key); }

void SkipBlanksAndControls(ScanContext& context)
{
    context.pPosition = scan::SkipBlanks(context.pPosition, scan::End(context));
}

} // namespace

// --- Page -----------------------------------------------------------------------------

CHtmlPageTag::CHtmlPageTag(BOOL singleQuoteStrings, BOOL doubleQuoteStrings, DWORD flags, LPCTSTR specialChars, int backgroundMode)
    : CLangTag(nullptr, 0, TAG_HTMLPAGE, 0), m_bSingleQuoteStrings(singleQuoteStrings), m_bDoubleQuoteStrings(doubleQuoteStrings),
      m_strSpecialChars(specialChars ? specialChars : u""), m_nBackgroundMode(backgroundMode)
{
    // ScanHtmlMarkup casts this pointer back to a keyword map and passes it to the tags it makes,
    // so it must keep pointing to one.
    m_pData = &g_htmlKeywords;
    // Value 1 is VBScript, which stays in force until SetAttribute names another server language.
    m_nSubtype = 1;
    m_nFlags = flags;
}

CHtmlPageTag::~CHtmlPageTag()
{
    ReleaseTagHandle(m_pFirstElementHandle);
}

void CHtmlPageTag::NoteElement(CLangTag* element)
{
    // A handle can be left without a tag; the next element offered then takes its place.
    CLangTag* held = m_pFirstElementHandle ? AsLangTag(m_pFirstElementHandle->GetTag()) : nullptr;
    if (held && !element->IsBeforePos(held->GetLineNumber(), held->m_nColumn)) return;
    ReleaseTagHandle(m_pFirstElementHandle);
    m_pFirstElementHandle = element->GetHandle();
}

// Handles text outside elements. Quotes start strings only if the page was created with the
// matching option.
void CHtmlPageTag::Scan(ScanContext& context, BOOL)
{
    const bool dash = IsTemplate(context);
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        const TCHAR ch = *p;
        const int column = scan::Col(context);
        if ((m_bDoubleQuoteStrings && ch == '"') || (m_bSingleQuoteStrings && ch == '\'')) {
            LinkAndScan(new CStringTag(column, context.pLine, ch, TRUE, nullptr, '\\'), this, context);
        } else if (ch == '<') {
            ScanHtmlMarkup(this, context);
        } else if (!m_strSpecialChars.IsEmpty() && m_strSpecialChars.Find(ch) >= 0) {
            ScanTemplateMarker(this, context);
        } else if ((dash && scan::Is(context, u"#>")) || scan::Is(context, u"%>") || scan::Is(context, u"?>")) {
            // A server end mark met here has no body scan left to consume it, so it gets an end
            // tag of its own.
            LinkAndScan(new CHtmlSpecialEndTag(context.pLine, column, &g_htmlKeywords, Text(p, p + 2)), this, context);
        } else if (ch == '>') {
            CreateCloser(context, FALSE);
            ++context.pPosition;
        } else {
            ++context.pPosition;
        }
        // Guarantees progress: a handler that leaves the position unchanged would otherwise repeat
        // forever.
        if (context.pPosition <= p) context.pPosition = p + 1;
    }
}

// Attributes of elements and directives arrive here through their parents. TRUE means that the
// name was recognised, even if the value was rejected.
BOOL CHtmlPageTag::SetAttribute(ITagView* view, const CString& name, const CString& value)
{
    if (name.CompareNoCase(u"aspdefaultlanguage") == 0 || name.CompareNoCase(u"language") == 0) {
        // An unlisted value leaves the previous language in place, and the view is still told the
        // current one.
        if (value.CompareNoCase(u"vbscript") == 0) m_nSubtype = 1;
        else if (value.CompareNoCase(u"c#") == 0 || value.CompareNoCase(u"javascript") == 0 || value.CompareNoCase(u"jscript") == 0) m_nSubtype = 0;
        else if (value.CompareNoCase(u"java") == 0) m_nSubtype = 3;
        if (view) view->SetServerLanguage(m_nSubtype);
        return TRUE;
    }
    if (name.CompareNoCase(u"tabwidth") == 0) {
        int width = 0;
        bool digits = !value.IsEmpty();
        // Stopping at 100 prevents overflow on long digit strings: "123456" stops at 123, which
        // the range check below rejects.
        for (int i = 0; i < value.GetLength() && width < 100; ++i) {
            if (value[i] < '0' || value[i] > '9') {
                digits = false;
                break;
            }
            width = width * 10 + (value[i] - '0');
        }
        // Accepts widths from 2 to 15; "8" is posted, while "1", "16" and "8x" are dropped.
        if (digits && width >= 2 && width <= 15 && view) view->PostTabWidth(width);
        return TRUE;
    }
    return FALSE;
}

// Modes up to 0 always give the window colour and mode 1 the script colour. Higher modes give the
// script colour only if the noted first element still exists and the language is absent or one of
// the four listed.
CSyntaxColorItem* CHtmlPageTag::GetBackgroundColor(LPCTSTR language)
{
    if (m_nBackgroundMode <= 0) return Colors().backgroundWindow;
    if (m_nBackgroundMode == 1) return Colors().backgroundScriptBlock;
    const bool first = m_pFirstElementHandle && m_pFirstElementHandle->GetTag();
    bool scriptLanguage = !language || !*language;
    for (const char16_t* l : {u"javascript", u"vbscript", u"c#", u"java"})
        if (language && lstrcmpi(language, l) == 0) scriptLanguage = true;
    return first && scriptLanguage ? Colors().backgroundScriptBlock : Colors().backgroundWindow;
}

// Matches a whole directive word by checking the character after it. With '#' as the special
// character, "#else" matches "else" but "#elseif" does not, because 'i' is not among the
// followers.
static bool DirectiveWordAt(LPCTSTR p, LPCTSTR end, TCHAR special, LPCTSTR word, LPCTSTR followers, bool endOk)
{
    if (p >= end || *p != special) return false;
    ++p;
    const int n = lstrlen(word);
    if (!scan::Is(p, end, word)) return false;
    p += n;
    if (p >= end) return endOk;
    return wcschr(followers, *p) != nullptr;
}

// Tells whether the text at the caret is one that should trigger indentation. Directive words are
// matched as prefixes here, without the follower check of DirectiveWordAt.
BOOL CHtmlPageTag::IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR)
{
    if (!at) return FALSE;
    LPCTSTR end = at + lstrlen(at);
    if (!m_strSpecialChars.IsEmpty() && *at == m_strSpecialChars[0]) {
        if (scan::Is(at + 1, end, u"end") || scan::Is(at + 1, end, u"elseif") || scan::Is(at + 1, end, u"else")) return TRUE;
        // Steps over the special character, so "</" is also recognised directly after it.
        ++at;
    }
    return scan::Is(at, end, u"</");
}

// Starts from the nesting level at the beginning of the line and corrects it by what the line
// itself begins with, since closers belong one level further out than their content.
int CHtmlPageTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    if (!line || !view) return 0;
    CLangTag* t = AsLangTag(line->FindTagAtOrBefore(0));
    // With no tag before the line, the page tag stands in for it.
    if (!t) t = this;
    const int level = GetNestingLevel(t);
    LPCTSTR f = scan::FirstNonBlank(line);
    LPCTSTR end = line->m_pText + line->m_nLength;
    if (scan::Is(f, end, u"?>") || scan::Is(f, end, u"%>")) return level - 1;
    if (scan::Is(f, end, u"<?") || scan::Is(f, end, u"<%")) return level;
    if (scan::IsNoCase(f, end, u"<pre")) return -1;
    if (scan::Is(f, end, u"</")) {
        // Under XML rules each end tag has a partner, so the view's list of unpaired tags is not
        // asked.
        if (m_nFlags & HTML_XML_RULES) return level - 1;
        LPCTSTR e = f;
        while (e < end && *e != '>' && *e != ' ') ++e;
        if (e < end && *e == '>') ++e;
        // Builds the end tag's text through its '>', for example "</BR>", the same form that
        // CHtmlEndTag::Scan passes to the view. An unpaired end tag closes nothing, so the line
        // keeps its level.
        CString text = Text(f, e);
        if (!(m_nFlags & HTML_KEEP_CASE)) text.MakeUpper();
        return view->IsUnpairedEndTag(text) ? level : level - 1;
    }
    if (!m_strSpecialChars.IsEmpty()) {
        const TCHAR d = m_strSpecialChars[0];
        const bool directive = DirectiveWordAt(f, end, d, u"end", u" \t", true) || DirectiveWordAt(f, end, d, u"elseif", u" \t(", true)
            || DirectiveWordAt(f, end, d, u"else", u" \t", true);
        if (directive) {
            // Walks back to the opener of this directive, starting at 1 for the directive itself.
            // An "end" adds one, while "if", "foreach" and "begin" take one off. For the last line
            // of #if, #foreach, #end, #end the counter goes 1, 2, 1, 0 and stops at the #if, whose
            // indentation is returned.
            int counter = 1;
            for (CLangTag* p = t->Prev(); p; p = p->Prev()) {
                if (!p->IsOpener() || !p->m_pLine) continue;
                LPCTSTR at = p->GetTextAt();
                if (*at != d) continue;
                LPCTSTR pe = p->m_pLine->m_pText + p->m_pLine->m_nLength;
                // The "else" words are passed over because they neither open nor close a block.
                if (scan::Is(at + 1, pe, u"end")) ++counter;
                else if (scan::Is(at + 1, pe, u"else")) {
                } else if (scan::Is(at + 1, pe, u"if") || scan::Is(at + 1, pe, u"foreach") || scan::Is(at + 1, pe, u"begin")) {
                    if (--counter == 0) return p->LineIndentLevel(view);
                }
            }
            // No matching opener was found, so the line just moves out by one level.
            return level - 1;
        }
    }
    return level;
}

int GetNestingLevel(CLangTag* tag)
{
    // The caches of tags after an edit are not reset by the edit, so the
    // walk reads no cache; it stores the result for callers that ask again
    // within one operation.
    int sum = 0;
    // Starts at the previous tag, so a tag's own weight never counts towards its own level. A null
    // tag gives 0.
    for (CLangTag* t = tag ? tag->Prev() : nullptr; t; t = t->Prev()) {
        const DWORD type = t->GetType();
        if (type == TAG_HTML || type == TAG_HTMLEND) sum += t->GetIndentWeight();
    }
    // The cached value is held at 0 or above, but the returned sum is not, so callers may receive
    // a negative level.
    if (tag) tag->SetCache(std::max(0, sum));
    return sum;
}

// --- Markup dispatch ---------------------------------------------------------------------

void ScanHtmlMarkup(CHtmlPageTag* page, ScanContext& context)
{
    const bool t = IsTemplate(context);
    const DWORD flags = page->m_nFlags;
    CLineData* line = context.pLine;
    const int column = scan::Col(context);
    LPCTSTR special = page->m_strSpecialChars;
    ITagView* view = scan::View(context);
    auto* keywords = static_cast<CMapStringToPtr*>(page->m_pData);
    CLangTag* tag = nullptr;
    bool element = false;
    bool doctype = false;
    // The order of these tests matters, as longer openers must come before their own beginnings:
    // "<![CDATA[" before "<![", "<#--" before "<#", and "<%@" before "<%".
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
        // The directive scan takes over entirely, so there is no tag to link here.
        page->ScanTemplateDirective(context);
        return;
    } else if (scan::Is(context, u"<%@")) tag = new CHtmlMetaTag(line, column, 3, u"<%@");
    else if (scan::Is(context, u"<% @")) tag = new CHtmlMetaTag(line, column, 4, u"<% @");
    else if (scan::Is(context, u"<%") && IsKeyword(u"<%")) {
        // Java is decided by the view's server language; otherwise the page's own setting chooses
        // between the ASP script languages.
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
        // Takes whatever no earlier test claimed, including "<%" or "<?" if the keyword table has
        // no entry for them.
        tag = new CHtmlTag(line, column, 0, keywords, page->m_nSubtype, flags, special);
        element = true;
    } else if (scan::IsNoCase(context, u"<!DOCTYPE")) {
        tag = new CHtmlDocTypeTag(line, column);
        doctype = true;
    } else {
        tag = new CHtmlTag(line, column, 1, keywords, page->m_nSubtype, flags, special);
    }
    if (!tag) return;
    LinkAndScan(tag, page, context);
    // Only ordinary elements count as the page's first element, which GetBackgroundColor depends
    // on. Comments, script elements and server markers do not.
    if (element && tag->m_pLine == line) page->NoteElement(tag);
    if (doctype && view) view->SetDocTypeTag(tag);
}

// --- Elements ---------------------------------------------------------------------------------

CHtmlTag::CHtmlTag(CLineData* line, int column, int extent, CMapStringToPtr* keywords, int serverLanguage, DWORD flags, LPCTSTR specialChars)
    : CLangTag(line, column, TAG_HTML, extent), m_strSpecialChars(specialChars ? specialChars : u"")
{
    m_bMultiLine = TRUE;
    m_pData = keywords;
    // Nested strings and ASP markers receive the server language from here.
    m_nSubtype = serverLanguage;
    m_nFlags = flags;
}

BOOL CHtmlTag::SetAttribute(ITagView* view, const CString& name, const CString& value)
{
    CLangTag* parent = GetParent(FALSE);
    return parent ? parent->SetAttribute(view, name, value) : FALSE;
}

// Colours the name at the element's own start, then reads attributes, strings and nested markers
// until the element closes. If the line ends first, no closer is made, and a later call with
// atOwnStart false goes straight to the attributes.
void CHtmlTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    const bool t = IsTemplate(context);
    ITagView* view = scan::View(context);
    LPCTSTR end = scan::End(context);
    auto* keywords = static_cast<CMapStringToPtr*>(m_pData);
    const bool xml = (m_nFlags & HTML_XML_RULES) != 0;
    if (atOwnStart && !scan::AtEnd(context) && (*context.pPosition == '<' || *context.pPosition == '#')) {
        LPCTSTR s = context.pPosition;
        // Punctuation does not end a name, so "<xsl:template match" yields "<xsl:template". A
        // blank, '>' or '/' does.
        LPCTSTR p = scan::SkipWord(s + 1, end);
        while (p < end && !scan::IsBlank(*p) && *p != '>' && *p != '/') p = scan::SkipWord(p + 1, end);
        context.pPosition = p;
        CString name = Text(s, p);
        // The view is asked with the name as typed, before it is uppercased. An unpaired element
        // gets weight 0 so that it does not indent what follows.
        if (view && view->IsUnpairedOpenTag(name)) m_nWeight = 0;
        CString prefix = PrefixOf(s, p);
        if (!(m_nFlags & HTML_KEEP_CASE)) name.MakeUpper();
        // Tries the full name, then the prefix if the flag allows it, then the XML colour. The
        // error colour is the last resort and is not stored in m_pNameColor.
        CSyntaxColorItem* color = Lookup(keywords, name);
        if (!color && (m_nFlags & HTML_PREFIX_LOOKUP)) color = Lookup(keywords, prefix);
        if (color) m_pNameColor = color;
        else if (xml) color = m_pNameColor = XmlTagColor();
        else color = Colors().error;
        scan::ColorTo(context, s, p, color);
    }
    // The stored name colour gives a '>' on a later line the same colour as the name. Unknown
    // names outside XML close in plain text.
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
            // An element that closes itself has no content to indent.
            m_nWeight = 0;
            scan::Color(context, column, 2, closeColor);
            CLangTag* closer = CreateCloser(context, FALSE);
            if (closer) closer->m_bMultiLine = TRUE;
            // CreateCloser can be overridden to scan a body and move the position, so the step is
            // taken only if it stayed put.
            if (context.pPosition == p) context.pPosition = std::min(end, p + 2);
            return;
        }
        if (ch == '"' || ch == '\'') {
            LinkAndScan(new CHtmlStringTag(context.pLine, column, ch, this, m_nSubtype), this, context);
        } else if (ch == '<') {
            CLangTag* made = nullptr;
            if (scan::Is(context, u"<%") && IsKeyword(u"<%")) {
                made = view && view->GetServerLanguage() == 3 ? MakeHtmlJavaMarker(this, context) : MakeHtmlAspMarker(this, context, u"%>", m_nSubtype);
            } else if (scan::Is(context, u"<?") && IsKeyword(u"<?")) {
                made = MakeHtmlPhpMarker(this, context);
            } else if (t) {
                // In a template view "<#" opens a server block that ends with "#>"; elsewhere it
                // starts a nested tag that keeps its case.
                if (scan::Is(context, u"<#")) made = MakeHtmlAspMarker(this, context, u"#>", 0);
            } else if (scan::Is(context, u"</#")) {
                made = new CHtmlEndTag(context.pLine, column, keywords, m_nFlags | HTML_KEEP_CASE);
            } else if (scan::Is(context, u"<#")) {
                made = new CHtmlTag(context.pLine, column, 0, keywords, m_nSubtype, m_nFlags | HTML_KEEP_CASE, m_strSpecialChars);
            }
            // Nested markers recurse through Scan, so depth is limited. The marker is not linked
            // yet and can be deleted here; its '<' is then passed like any other character.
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
                    // The name may begin on an earlier line, while the context can colour only the
                    // current one. With the name at column 5 and '=' at column 10, five characters
                    // are coloured.
                    if (start.line == context.pLine->m_nLineNumber) scan::Color(context, start.character, column - start.character, e);
                }
            }
            GetAttributeValue(view, value, context.pLine, column, u" \t/>");
            SetAttribute(view, name, value);
            // Steps over the '=' alone, so a quoted value is still met by this loop and gets its
            // own string tag.
            ++context.pPosition;
        } else if (ch == '>') {
            scan::Color(context, column, 1, closeColor);
            CLangTag* closer = CreateCloser(context, FALSE);
            if (closer) closer->m_bMultiLine = TRUE;
            // Script, style and PRE elements have already passed the '>' in their CreateCloser; a
            // second step would swallow a character.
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

// Further lines of an unfinished opening tag go one level deeper than the element, unless they
// begin with a closing mark.
int CHtmlTag::ComputeIndent(ITagView*, TextPosition, CLineData* line, int, TCHAR)
{
    const int level = GetNestingLevel(this);
    if (!line || line == m_pLine) return level;
    LPCTSTR f = scan::FirstNonBlank(line);
    LPCTSTR end = line->m_pText + line->m_nLength;
    if (scan::Is(f, end, u"</") || scan::Is(f, end, u"?>") || scan::Is(f, end, u"%>")) return level;
    return level + 1;
}

// --- End tags ----------------------------------------------------------------------------------

CHtmlEndTag::CHtmlEndTag(CLineData* line, int column, CMapStringToPtr* keywords, DWORD flags) : CLangTag(line, column, TAG_HTMLEND, -1)
{
    m_bMultiLine = TRUE;
    m_pData = keywords;
    m_nFlags = flags;
}

void CHtmlEndTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    LPCTSTR end = scan::End(context);
    ITagView* view = scan::View(context);
    // Resumes an end tag whose '>' was not on its first line. Lines without one are skipped whole.
    if (!atOwnStart) {
        LPCTSTR close = scan::Find(context.pPosition, end, u">");
        if (!close) {
            context.pPosition = end;
            return;
        }
        context.pPosition = close;
        CreateCloser(context, FALSE);
        ++context.pPosition;
        return;
    }
    LPCTSTR s = context.pPosition;
    if (scan::Peek(context) == '<') ++context.pPosition;
    if (scan::Peek(context) == '/') ++context.pPosition;
    LPCTSTR close = scan::Find(context.pPosition, end, u">");
    if (close) {
        // The closer has to be made on the '>', and the step after it brings the '>' into the text
        // used for the lookups below.
        context.pPosition = close;
        CreateCloser(context, FALSE);
        ++context.pPosition;
    } else {
        context.pPosition = end;
    }
    CString text = Text(s, context.pPosition);
    CString prefix = PrefixOf(s, context.pPosition);
    if (!(m_nFlags & HTML_KEEP_CASE)) text.MakeUpper();
    const bool xml = (m_nFlags & HTML_XML_RULES) != 0;
    // An end tag without a partner must not reduce the level. XML pages skip the question, in line
    // with CHtmlPageTag::ComputeIndent.
    if (!xml && view && view->IsUnpairedEndTag(text)) m_nWeight = 0;
    auto* keywords = static_cast<CMapStringToPtr*>(m_pData);
    CSyntaxColorItem* color = Lookup(keywords, text);
    if (!color && (m_nFlags & HTML_PREFIX_LOOKUP)) color = Lookup(keywords, prefix);
    // In XML an unknown end tag takes the tag's own colour or the general XML one; in HTML it is
    // shown as an error.
    if (!color) color = xml ? (m_pColor ? m_pColor : XmlTagColor()) : Colors().error;
    scan::ColorTo(context, s, context.pPosition, color);
}

int CHtmlEndTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    const int level = LineIndentLevel(view);
    return line == m_pLine ? level : level + 1;
}

CHtmlSpecialEndTag::CHtmlSpecialEndTag(CLineData* line, int column, CMapStringToPtr* keywords, LPCTSTR endText) : CHtmlEndTag(line, column, keywords, 0)
{
    m_strText = endText;
    // Replaces the -1 that the base constructor passes for ordinary end tags.
    m_nExtent = 0;
}

void CHtmlSpecialEndTag::Scan(ScanContext& context, BOOL atOwnStart)
{
    ScanWithColor(context, atOwnStart, nullptr);
}

// A colour passed in wins over the tag's own colour, then the keyword table, then the error
// colour. The closer is made even if the end text does not stand at the position, in which case
// nothing is consumed.
void CHtmlSpecialEndTag::ScanWithColor(ScanContext& context, BOOL atOwnStart, CSyntaxColorItem* element)
{
    if (atOwnStart && scan::IsNoCase(context, m_strText)) {
        LPCTSTR s = context.pPosition;
        context.pPosition += m_strText.GetLength();
        CString text = Text(s, context.pPosition);
        text.MakeUpper();
        ITagView* view = scan::View(context);
        if (view && view->IsUnpairedEndTag(text)) m_nWeight = 0;
        CSyntaxColorItem* color = element;
        if (!color) color = m_pColor ? m_pColor : Lookup(static_cast<CMapStringToPtr*>(m_pData), text);
        if (!color) color = Colors().error;
        scan::ColorTo(context, s, context.pPosition, color);
    }
    CreateCloser(context, FALSE);
}

// Accepts the inherited result only if the end text occurs at or after the closer's column on that
// line; otherwise the answer is null.
CLangTag* CHtmlSpecialEndTag::FindNextCloser() const
{
    CLangTag* closer = CLangTag::FindNextCloser();
    if (!closer || !closer->m_pLine) return nullptr;
    CLineData* line = closer->m_pLine;
    // The column is forced into the line: with length 20, column 25 becomes 20, which leaves
    // nothing to search.
    LPCTSTR from = line->m_pText + std::min(std::max(closer->m_nColumn, 0), line->m_nLength);
    return scan::Find(from, line->m_pText + line->m_nLength, m_strText) ? closer : nullptr;
}

// --- Attribute strings ----------------------------------------------------------------------------

CHtmlStringTag::CHtmlStringTag(CLineData* line, int column, TCHAR quote, CLangTag* owner, int serverLanguage)
    : CStringTag(column, line, quote, TRUE, owner, 0), m_nServerLanguage(serverLanguage)
{
    // Shares the owning element's keyword table.
    m_pData = owner ? owner->m_pData : nullptr;
}

// Scans up to the closing quote, handing server markers inside the value to their own tags. The
// start pointer marks the beginning of the text not yet coloured.
void CHtmlStringTag::ScanPlain(ScanContext& context, LPCTSTR start)
{
    LPCTSTR end = scan::End(context);
    ITagView* view = scan::View(context);
    while (context.pPosition < end && *context.pPosition != m_chQuote) {
        LPCTSTR p = context.pPosition;
        CLangTag* marker = nullptr;
        if (scan::Is(p, end, u"<%") && IsKeyword(u"<%")) {
            marker = view && view->GetServerLanguage() == 3 ? MakeHtmlJavaMarker(this, context) : MakeHtmlAspMarker(this, context, u"%>", m_nServerLanguage);
        } else if (scan::Is(p, end, u"<#")) {
            // Unlike in CHtmlTag::Scan, "<#" counts as a marker here without asking for a template
            // view.
            marker = MakeHtmlAspMarker(this, context, u"#>", 0);
        } else if (scan::Is(p, end, u"<?") && IsKeyword(u"<?")) {
            marker = MakeHtmlPhpMarker(this, context);
        }
        if (marker) {
            // Colours the text before the marker now, because start moves past the marker below.
            // That keeps the string colour from overwriting the marker's colours, and quotes
            // consumed by the marker do not end the string.
            scan::ColorTo(context, start, p, Colors().quotedString);
            LinkAndScan(marker, this, context);
            if (context.pPosition <= p) context.pPosition = p + 2;
            start = context.pPosition;
            continue;
        }
        ++context.pPosition;
    }
    // The closer is made on the quote, and the step after it includes the quote in the final
    // colouring. If the line ends first, the string stays open.
    if (context.pPosition < end) {
        CreateSymmetricCloser(context);
        ++context.pPosition;
    }
    scan::ColorTo(context, start, context.pPosition, Colors().quotedString);
}

// Gives -1 on the line where the string starts and that line's own level on the lines after it.
int CHtmlStringTag::GetContinuationIndent(ITagView* view, int, CLineData* line)
{
    return line == m_pLine ? -1 : LineIndentLevel(view);
}
