/*
 * Scans a page in a loop that hands strings, markup from '<', template markers and end marks to
 * child tags and steps over the rest. Attributes that start tags pass to their parent arrive in
 * SetAttribute, which takes the server language and the tab width from them. NoteElement keeps a
 * handle on the earliest element, and GetBackgroundColor reads it. ComputeIndent works from the
 * tags already linked, so its result depends on an earlier scan.
 */
#include "languages/html/CHtmlPageTag.h"

#include "editor/lines/CLineData.h"
#include "editor/seams/CTagHandle.h"
#include "languages/tags/CStringTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/html/CHtmlBlockEndTag.h"
#include "languages/html/HtmlMarkup.h"
#include "languages/html/HtmlTagText.h"
#include "languages/tags/LanguageKeywords.h"
#include "languages/velocity/TemplateMarker.h"
#include "platform/base/wstring.h"

using namespace htmltags;

CHtmlPageTag::CHtmlPageTag(BOOL singleQuoteStrings, BOOL doubleQuoteStrings, DWORD flags, LPCTSTR specialChars, int backgroundMode)
    : CKeywordTag(nullptr, 0, TAG_HTMLPAGE, 0), m_bSingleQuoteStrings(singleQuoteStrings), m_bDoubleQuoteStrings(doubleQuoteStrings),
      m_strSpecialChars(specialChars ? specialChars : u""), m_nBackgroundMode(backgroundMode)
{
    m_pData = &g_htmlKeywords;
    // Server language 1, VBScript, holds until SetAttribute sees another; 0 stands for JavaScript
    // and C#, 3 for Java.
    m_nSubtype = 1;
    m_nFlags = flags;
}

CHtmlPageTag::~CHtmlPageTag()
{
    ReleaseTagHandle(m_pFirstElementHandle);
}

void CHtmlPageTag::NoteElement(CLangTag* element)
{
    CLangTag* held = m_pFirstElementHandle ? AsLangTag(m_pFirstElementHandle->GetTag()) : nullptr;
    // The held element stays unless the new one stands before it, so noting the same element again
    // changes nothing.
    if (held && !element->IsBeforePos(held->GetLineNumber(), held->m_nColumn)) return;
    ReleaseTagHandle(m_pFirstElementHandle);
    m_pFirstElementHandle = element->GetHandle();
}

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
            // Tested before the end marks below, so with '#' among the special characters a "#>"
            // goes to the template scanner.
            ScanTemplateMarker(this, context);
        } else if ((dash && scan::Is(context, u"#>")) || scan::Is(context, u"%>") || scan::Is(context, u"?>")) {
            LinkAndScan(new CHtmlBlockEndTag(context.pLine, column, &g_htmlKeywords, Text(p, p + 2)), this, context);
        } else if (ch == '>') {
            CreateCloser(context, FALSE);
            ++context.pPosition;
        } else {
            ++context.pPosition;
        }
        // Forces progress when a child scan has consumed nothing; otherwise the loop could stay on
        // one character forever.
        if (context.pPosition <= p) context.pPosition = p + 1;
    }
}

BOOL CHtmlPageTag::SetAttribute(ITagView* view, const CString& name, const CString& value)
{
    if (name.CompareNoCase(u"aspdefaultlanguage") == 0 || name.CompareNoCase(u"language") == 0) {
        if (value.CompareNoCase(u"vbscript") == 0) m_nSubtype = 1;
        else if (value.CompareNoCase(u"c#") == 0 || value.CompareNoCase(u"javascript") == 0 || value.CompareNoCase(u"jscript") == 0) m_nSubtype = 0;
        else if (value.CompareNoCase(u"java") == 0) m_nSubtype = 3;
        // An unknown language name leaves m_nSubtype as it was, yet the view is told again and the
        // attribute counts as handled.
        if (view) view->SetServerLanguage(m_nSubtype);
        return TRUE;
    }
    if (name.CompareNoCase(u"tabwidth") == 0) {
        int width = 0;
        bool digits = !value.IsEmpty();
        // Stopping once width reaches 100 prevents overflow: "1000" ends at 100 and fails the
        // range test, "4x" clears digits, and "8" is posted as 8.
        for (int i = 0; i < value.GetLength() && width < 100; ++i) {
            if (value[i] < '0' || value[i] > '9') {
                digits = false;
                break;
            }
            width = width * 10 + (value[i] - '0');
        }
        if (digits && width >= 2 && width <= 15 && view) view->PostTabWidth(width);
        return TRUE;
    }
    return FALSE;
}

CSyntaxColorItem* CHtmlPageTag::GetBackgroundColor(LPCTSTR language)
{
    if (m_nBackgroundMode <= 0) return Colors().backgroundWindow;
    if (m_nBackgroundMode == 1) return Colors().backgroundScriptBlock;
    const bool first = m_pFirstElementHandle && m_pFirstElementHandle->GetTag();
    // A null or empty language counts as a script language. In this mode the script background
    // also needs a noted element whose handle still has its tag.
    bool scriptLanguage = !language || !*language;
    for (const char16_t* l : {u"javascript", u"vbscript", u"c#", u"java"})
        if (language && lstrcmpi(language, l) == 0) scriptLanguage = true;
    return first && scriptLanguage ? Colors().backgroundScriptBlock : Colors().backgroundWindow;
}

// Matches the special character and the word as a whole: with '#', "#end" before a blank matches,
// but "#endless" does not, as 'l' is not in followers. At the end of the text endOk decides.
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

BOOL CHtmlPageTag::IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR)
{
    if (!at) return FALSE;
    LPCTSTR end = at + lstrlen(at);
    if (!m_strSpecialChars.IsEmpty() && *at == m_strSpecialChars[0]) {
        if (scan::Is(at + 1, end, u"end") || scan::Is(at + 1, end, u"elseif") || scan::Is(at + 1, end, u"else")) return TRUE;
        ++at;
    }
    return scan::Is(at, end, u"</");
}

int CHtmlPageTag::ComputeIndent(ITagView* view, TextPosition, CLineData* line, int, TCHAR)
{
    if (!line || !view) return 0;
    CLangTag* t = AsLangTag(line->FindTagAtOrBefore(0));
    if (!t) t = this;
    const int level = GetNestingLevel(t);
    LPCTSTR f = scan::FirstNonBlank(line);
    LPCTSTR end = line->m_pText + line->m_nLength;
    if (scan::Is(f, end, u"?>") || scan::Is(f, end, u"%>")) return level - 1;
    if (scan::Is(f, end, u"<?") || scan::Is(f, end, u"<%")) return level;
    if (scan::IsNoCase(f, end, u"<pre")) return -1;
    if (scan::Is(f, end, u"</")) {
        if (m_nFlags & HTML_XML_RULES) return level - 1;
        LPCTSTR e = f;
        while (e < end && *e != '>' && *e != ' ') ++e;
        // The '>' is part of the text the view is asked about, so "</p>" becomes "</P>" unless
        // case is kept. An unpaired end tag closes no level and keeps the current one.
        if (e < end && *e == '>') ++e;
        CString text = Text(f, e);
        if (!(m_nFlags & HTML_KEEP_CASE)) text.MakeUpper();
        return view->IsUnpairedEndTag(text) ? level : level - 1;
    }
    if (!m_strSpecialChars.IsEmpty()) {
        const TCHAR d = m_strSpecialChars[0];
        const bool directive = DirectiveWordAt(f, end, d, u"end", u" \t", true) || DirectiveWordAt(f, end, d, u"elseif", u" \t(", true)
            || DirectiveWordAt(f, end, d, u"else", u" \t", true);
        if (directive) {
            // Walks back to the opener this directive belongs to: each "end" adds one, each "if",
            // "foreach" or "begin" takes one away. After #if, #if, #end, a second #end runs the
            // counter through 1, 2, 1, 0 and takes the indent of the outer #if's line.
            int counter = 1;
            for (CLangTag* p = t->Prev(); p; p = p->Prev()) {
                if (!p->IsOpener() || !p->m_pLine) continue;
                LPCTSTR at = p->GetTextAt();
                if (*at != d) continue;
                LPCTSTR pe = p->m_pLine->m_pText + p->m_pLine->m_nLength;
                if (scan::Is(at + 1, pe, u"end")) ++counter;
                else if (scan::Is(at + 1, pe, u"else")) {
                } else if (scan::Is(at + 1, pe, u"if") || scan::Is(at + 1, pe, u"foreach") || scan::Is(at + 1, pe, u"begin")) {
                    if (--counter == 0) return p->LineIndentLevel(view);
                }
            }
            return level - 1;
        }
    }
    return level;
}
