/*
 * Colours script code embedded in a page and computes its indentation. Scan walks the cursor
 * forward, colours words itself, and hands strings, comments and server markers to child tags that
 * are linked and scanned at once; at the end text it creates the closer, then fills the block
 * background. ComputeIndent works separately from the scan: it replays source lines, from the
 * nearest open bracket or the tag's own start to the target line, against an indent stack. That
 * stack is one global shared by the JavaScript and PHP tags, so it must be reset before each fresh
 * computation.
 */
#include "languages/views/ScriptTags.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/GenericTags.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/TagHandleList.h"
#include "languages/views/HtmlTags.h"
#include "languages/views/LanguageKeywords.h"
#include "platform/base/collections.h"
#include "platform/base/wstring.h"

#include <algorithm>
#include <vector>

CLangTag* MakeHtmlAspMarker(CLangTag* owner, ScanContext& context, LPCTSTR endText, int language);
CLangTag* MakeHtmlJavaMarker(CLangTag* owner, ScanContext& context);

namespace {

// Links before scanning, so the new tag is already in place when its Scan runs and creates
// children of its own.
void LinkAndScan(CLangTag* tag, CLangTag* hint, ScanContext& context)
{
    LinkTag(tag, hint, context);
    tag->Scan(context, TRUE);
}

// The window colour stands in when there is no view or no root tag; otherwise the root tag
// decides.
CSyntaxColorItem* HeadBackground(ScanContext& context)
{
    ITagView* view = scan::View(context);
    CLangTag* head = view ? view->GetRootTag() : nullptr;
    return head ? head->GetBackgroundColor(nullptr) : Colors().backgroundWindow;
}

// The server language of the document's head tag when it is a page tag.
int HeadServerLanguage(ScanContext& context)
{
    ITagView* view = scan::View(context);
    CLangTag* head = view ? view->GetRootTag() : nullptr;
    return head && head->GetType() == TAG_HTMLPAGE ? head->GetSubtype() : 1;
}

// A case-sensitive prefix test without a word boundary, so "cases" also matches "case". The text
// must be null-terminated: the comparison stops at the first difference, which the terminator
// supplies on short text.
bool StartsWithAny(LPCTSTR p, std::initializer_list<const char16_t*> words)
{
    for (const char16_t* w : words) {
        int i = 0;
        while (w[i] && p[i] == w[i]) ++i;
        if (!w[i]) return true;
    }
    return false;
}

} // namespace

// --- JavaScript code ---------------------------------------------------------------

CJavaScriptTag::CJavaScriptTag(int column, LPCTSTR endText, CLineData* line, int extent, CMapStringToPtr* keywords, int indentMode, int indentOption, BOOL paintBackground, LPCTSTR wordChars)
    : CLangTag(line, column, TAG_JAVASCRIPT, extent), m_strWordChars(wordChars ? wordChars : u""), m_nIndentMode(indentMode), m_nIndentOption(indentOption), m_bPaintBackground(paintBackground)
{
    m_bMultiLine = TRUE;
    m_strText = endText ? endText : u"";
    // Scan casts this untyped pointer back to CMapStringToPtr, so only a keyword map, or null if
    // the lookup accepts it, may be stored here.
    m_pData = keywords;
}

LPCTSTR CJavaScriptTag::MatchEnd(ScanContext& context)
{
    // Without an end text the block never closes by a match, and Scan runs until its text is used
    // up.
    if (m_strText.IsEmpty()) return nullptr;
    return scan::IsNoCase(context, m_strText) ? context.pPosition : nullptr;
}

BOOL CJavaScriptTag::IsCommentOpener(LPCTSTR, LPCTSTR, CString&) { return FALSE; }
BOOL CJavaScriptTag::IsCommentCloser(LPCTSTR, LPCTSTR, int*) { return FALSE; }

void CJavaScriptTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    // The end text's word ("SCRIPT" of "</SCRIPT>") and what precedes it.
    CString endWord, endPrefix;
    // Splits the end text once, before the loop: "</SCRIPT>" gives the word "SCRIPT" and the
    // prefix "</". An end text without letters or digits leaves both empty, which turns off the
    // plain-word test below.
    for (int i = 0; i < m_strText.GetLength(); ++i) {
        if (scan::IsAlnum(m_strText[i])) {
            int j = i;
            while (j < m_strText.GetLength() && scan::IsAlnum(m_strText[j])) ++j;
            endWord = m_strText.Mid(i, j - i);
            endPrefix = m_strText.Left(i);
            break;
        }
    }
    auto* keywords = static_cast<CMapStringToPtr*>(m_pData);
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        const TCHAR ch = *p;
        const int column = scan::Col(context);
        // Tested before anything else at each position, so the end text wins over the '<' and '/'
        // branches. The cursor stays in front of it for the closer made after the loop.
        if (MatchEnd(context)) break;
        if (scan::IsAlpha(ch) || ch == '@') {
            LPCTSTR wordEnd = scan::SkipWord(ch == '@' ? p + 1 : p, end, m_strWordChars);
            const int length = static_cast<int>(wordEnd - p);
            bool plain = false;
            if (!endWord.IsEmpty() && length == endWord.GetLength() && scan::IsNoCase(p, wordEnd, endWord)) {
                const int n = endPrefix.GetLength();
                // A word from an incomplete end text isn't coloured as a keyword: in "</script >"
                // the full match fails, but "script" preceded by "</" still counts as plain. The
                // bounds test keeps the look back inside the text.
                plain = p - n >= scan::Begin(context) && scan::IsNoCase(p - n, p, endPrefix);
            }
            if (!plain) {
                if (CSyntaxColorItem* e = scan::LookupKeyword(keywords, p, length)) scan::ColorTo(context, p, wordEnd, e);
            }
            context.pPosition = wordEnd;
            continue;
        }
        CLangTag* made = nullptr;
        CString opener;
        int closerLength = 0;
        if (ch == '"' || ch == '\'') {
            made = new CStringTag(column, context.pLine, ch, FALSE, nullptr, '\\');
        } else if (ch == '/' && scan::Peek(context, 1) == '/') {
            // A "//" comment normally takes the rest of the line, but with a "-->" further on it
            // is built with that as its closing text.
            if (scan::Find(p, end, u"-->")) made = new CMultilineCommentTag(column, context.pLine, 2, u"//", u"-->", m_strText, FALSE);
            else made = new CEOLCommentTag(column, context.pLine, 2, u"//");
        } else if (IsCommentOpener(p, end, opener)) {
            made = new CEOLCommentTag(column, context.pLine, -1, opener);
        } else if (IsCommentCloser(p, end, &closerLength) && closerLength > 0) {
            // A closer such as "-->" gets no tag of its own; it is just coloured as a comment and
            // skipped. The test for a positive length guarantees that the cursor moves.
            scan::Color(context, column, closerLength, Colors().lineComment);
            context.pPosition = std::min(end, p + closerLength);
            continue;
        } else if (ch == '/' && scan::Peek(context, 1) == '*') {
            made = new CMultilineCommentTag(column, context.pLine, 2, u"/*", u"*/", m_strText, FALSE);
        } else if (ch == '<' && scan::Peek(context, 1) == '%') {
            ITagView* view = scan::View(context);
            // The view's server language picks the marker: 3 gives the Java one, any other value
            // or a missing view the ASP one, ended by "%>".
            if (view && view->GetServerLanguage() == 3) made = MakeHtmlJavaMarker(this, context);
            else made = MakeHtmlAspMarker(this, context, u"%>", HeadServerLanguage(context));
            if (made && made->m_pData == &g_htmlKeywords && m_pData) {
                // The ASP marker of script code colours with this block's map.
            }
        } else if (ch == '<' && scan::Peek(context, 1) == '#' && IsDashScan(context)) {
            ScanTemplateDirective(context);
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        } else if (ch == '/') {
            // Tells a regular expression from a division by the last non-blank character before
            // the slash. In "x = /ab/" that is '=', so a string tag delimited by '/' is made; in
            // "a / b" it is 'a', and the slash is simply passed over.
            LPCTSTR q = p - 1;
            while (q >= scan::Begin(context) && (*q == ' ' || *q == '\t')) --q;
            if (q >= scan::Begin(context) && (*q == '(' || *q == '=')) made = new CStringTag(column, context.pLine, '/', FALSE, nullptr, '\\');
        }
        if (made) {
            LinkAndScan(made, this, context);
            // Forces at least one character of progress, because a child that leaves the cursor
            // where it was would otherwise make the loop run forever.
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        }
        ++context.pPosition;
    }
    CLangTag* closer = nullptr;
    // The loop also ends when the text runs out, so the match is tested again here; without one
    // the closer stays null and the background is filled with no closer.
    if (!scan::AtEnd(context) && MatchEnd(context)) closer = CreateCloser(context, FALSE);
    if (m_bPaintBackground && m_pLine) {
        CSyntaxColorItem* element = IsDashScan(context) ? Colors().backgroundScriptBlock : HeadBackground(context);
        FillBlockBackground(context, element, closer ? closer : nullptr, this);
    }
}

BOOL CJavaScriptTag::IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR)
{
    if (!at) return FALSE;
    if (!m_strText.IsEmpty()) {
        int i = 0;
        while (m_strText[i] && at[i] == m_strText[i]) ++i;
        if (i == m_strText.GetLength()) return TRUE;
    }
    // The test of *at is needed because wcschr also finds the terminating null, so an empty line
    // would otherwise count as a bracket.
    if (*at && wcschr(u"{()[]}", *at)) return TRUE;
    return StartsWithAny(at, {u"else", u"catch", u"finally", u"case", u"default"});
}

int CJavaScriptTag::ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int reserved, TCHAR)
{
    CLangTag* parent = GetParent(FALSE);
    // A line that starts with the end text takes the parent's indent, so the closing delimiter
    // lines up with the surrounding markup instead of with the code.
    if (!m_strText.IsEmpty() && line && parent) {
        LPCTSTR first = scan::FirstNonBlank(line);
        if (scan::IsNoCase(first, line->m_pText + line->m_nLength, m_strText)) return parent->ComputeIndent(view, position, line, 0, 0);
    }
    (void)reserved;
    // A script nested in another script leaves the answer to the outer one, so only the outermost
    // block runs the stack computation.
    if (parent && (parent->GetType() & (TAG_JAVASCRIPT | TAG_VBSCRIPT | TAG_ASPSCRIPT | TAG_PHPSCRIPT))) return parent->ComputeIndent(view, position, line, 0, 0);
    ResetJavaScriptIndentStack();
    int counter = 1;
    return ComputeJavaScriptIndent(this, line ? line->m_nLineNumber : 0, line, view, m_nIndentMode, m_nIndentOption, &counter);
}

// Makes two tags at the end text: the ordinary closer from the base class, then an end tag that is
// linked and scanned at the cursor position the base call left. The caller gets the ordinary
// closer, which Scan passes on for the background.
CLangTag* CHtmlJavaScriptTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    auto* end = new CHtmlSpecialEndTag(context.pLine, scan::Col(context), &g_htmlKeywords, m_strText);
    LinkAndScan(end, this, context);
    return closer;
}

BOOL CHtmlJavaScriptTag::IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener)
{
    for (const char16_t* o : {u"<!--", u"<#--", u"<![CDATA["}) {
        if (scan::Is(text, end, o)) {
            opener = o;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CHtmlJavaScriptTag::IsCommentCloser(LPCTSTR text, LPCTSTR end, int* length)
{
    for (const char16_t* c : {u"-->", u"]]>"}) {
        if (scan::Is(text, end, c)) {
            *length = lstrlen(c);
            return TRUE;
        }
    }
    return FALSE;
}

CLangTag* CHtmlJSPTag::CopyTextInRange(ITagView* view, CString& out, DWORD kinds, TextPosition from, TextPosition to)
{
    if (!(kinds & TAG_JAVA)) return CLangTag::CopyTextInRange(view, out, kinds, from, to);
    CLangTag* match = FindMatch();
    TextPosition a{GetLineNumber(), m_nColumn};
    TextPosition b = match ? TextPosition{match->GetLineNumber(), match->m_nColumn} : to;
    bool cut = !match || TextPosIsAfter(b, to);
    if (cut) b = to;
    if (TextPosIsBefore(a, from)) a = from;
    for (int n = a.line; view && n <= b.line && TextPosIsBefore(a, b); ++n) {
        CLineData* l = view->GetLineData(n);
        if (!l) break;
        const int s = n == a.line ? a.character : 0;
        const int e = n == b.line ? b.character : l->m_nLength;
        for (int i = s; i < e && i < l->m_nLength; ++i) out += l->m_pText[i];
        if (n != b.line) out += u"\r\n";
    }
    return cut ? nullptr : match;
}

// --- PHP code -------------------------------------------------------------------------

CPHPScriptTag::CPHPScriptTag(CLineData* line, LPCTSTR endText, int column, int indentMode)
    : CLangTag(line, column, TAG_PHPSCRIPT, 0), m_nIndentMode(indentMode)
{
    m_bMultiLine = TRUE;
    m_strText = endText ? endText : u"";
    m_pData = &g_phpKeywords;
}

LPCTSTR CPHPScriptTag::MatchEnd(ScanContext& context)
{
    if (m_strText.IsEmpty()) return nullptr;
    return scan::IsNoCase(context, m_strText) ? context.pPosition : nullptr;
}

// Follows the JavaScript scan, with differences: keywords go through the lower-case lookup, '#'
// starts a comment, and there is no handling of regular expressions, "<%" markers or a
// half-written end text.
void CPHPScriptTag::Scan(ScanContext& context, BOOL)
{
    LPCTSTR end = scan::End(context);
    while (!scan::AtEnd(context)) {
        LPCTSTR p = context.pPosition;
        const TCHAR ch = *p;
        const int column = scan::Col(context);
        // Comes first, so an end text that begins with a character handled below still closes the
        // block.
        if (MatchEnd(context)) break;
        CLangTag* made = nullptr;
        CString opener;
        int closerLength = 0;
        if (scan::IsAlpha(ch)) {
            LPCTSTR wordEnd = scan::SkipWord(p, end);
            if (CSyntaxColorItem* e = scan::LookupKeywordLower(static_cast<CMapStringToPtr*>(m_pData), p, static_cast<int>(wordEnd - p))) scan::ColorTo(context, p, wordEnd, e);
            context.pPosition = wordEnd;
            continue;
        }
        if (ch == '"' || ch == '\'') made = new CStringTag(column, context.pLine, ch, TRUE, nullptr, '\\');
        else if (ch == '#') made = new CEOLCommentTag(column, context.pLine, 1, u"#");
        else if (ch == '<' && scan::Peek(context, 1) == '#' && IsDashScan(context)) {
            ScanTemplateDirective(context);
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        } else if (ch == '/' && scan::Peek(context, 1) == '/') made = new CEOLCommentTag(column, context.pLine, 2, u"//");
        else if (IsCommentOpener(p, end, opener)) made = new CEOLCommentTag(column, context.pLine, -1, opener);
        else if (IsCommentCloser(p, end, &closerLength) && closerLength > 0) {
            scan::Color(context, column, closerLength, Colors().lineComment);
            context.pPosition = std::min(end, p + closerLength);
            continue;
        } else if (ch == '/' && scan::Peek(context, 1) == '*') made = new CMultilineCommentTag(column, context.pLine, 2, u"/*", u"*/", m_strText, FALSE);
        if (made) {
            LinkAndScan(made, this, context);
            if (context.pPosition <= p) context.pPosition = p + 1;
            continue;
        }
        ++context.pPosition;
    }
    CLangTag* closer = nullptr;
    if (!scan::AtEnd(context) && MatchEnd(context)) closer = CreateCloser(context, FALSE);
    if (m_pLine) FillBlockBackground(context, HeadBackground(context), closer, this);
}

BOOL CPHPScriptTag::IsIndentKey(LPCTSTR, LPCTSTR at, TCHAR)
{
    if (!at) return FALSE;
    if (*at && wcschr(u"{()[]}", *at)) return TRUE;
    return StartsWithAny(at, {u"else", u"catch", u"finally", u"case", u"default"});
}

// Unlike the JavaScript version, it never defers to an enclosing script tag, only to the parent
// for a line that starts with the end text. The fixed option 1 puts the code one level deeper than
// the line holding the tag.
int CPHPScriptTag::ComputeIndent(ITagView* view, TextPosition position, CLineData* line, int, TCHAR)
{
    CLangTag* parent = GetParent(FALSE);
    if (!m_strText.IsEmpty() && line && parent) {
        LPCTSTR first = scan::FirstNonBlank(line);
        if (scan::IsNoCase(first, line->m_pText + line->m_nLength, m_strText)) return parent->ComputeIndent(view, position, line, 0, 0);
    }
    ResetJavaScriptIndentStack();
    int counter = 1;
    return ComputeJavaScriptIndent(this, line ? line->m_nLineNumber : 0, line, view, m_nIndentMode, 1, &counter);
}

CLangTag* CHtmlPHPScriptTag::CreateCloser(ScanContext& context, BOOL atPrecedingCloser)
{
    CLangTag* closer = CLangTag::CreateCloser(context, atPrecedingCloser);
    auto* end = new CHtmlSpecialEndTag(context.pLine, scan::Col(context), &g_htmlKeywords, m_strText);
    LinkAndScan(end, this, context);
    return closer;
}

BOOL CHtmlPHPScriptTag::IsCommentOpener(LPCTSTR text, LPCTSTR end, CString& opener)
{
    for (const char16_t* o : {u"<!--", u"<![CDATA["}) {
        if (scan::Is(text, end, o)) {
            opener = o;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL CHtmlPHPScriptTag::IsCommentCloser(LPCTSTR text, LPCTSTR end, int* length)
{
    for (const char16_t* c : {u"-->", u"]]>"}) {
        if (scan::Is(text, end, c)) {
            *length = lstrlen(c);
            return TRUE;
        }
    }
    return FALSE;
}

// --- JavaScript smart indentation ----------------------------------------------------------

namespace {

// Values are single bits so that entries can be popped by mask. kKeywords is the sum of the six
// statement kinds: 8 + 16 + 32 + 64 + 128 + 256 = 504, or 0x1f8. A new statement kind must be
// added to that mask, or separators and braces won't remove it.
enum : int { kStart = 1, kIf = 8, kElse = 16, kFor = 32, kWhile = 64, kDo = 128, kSwitch = 256, kKeywords = 0x1f8, kBracket = 2048, kComment = 4096, kContinued = 8192, kTemplateComment = 0x4000 };

struct IndentEntry {
    int level;
    int kind;
};

// Each entry holds the level that lines get while it is on top. Entry 0 is the base level and
// isn't removed by any of the pops, so after the first push there is always a level to read.
struct IndentStack {
    IndentEntry entries[100];
    int top = -1;
    int forSemicolons = 0;

    const IndentEntry& Top() const { return entries[top < 0 ? 0 : top]; }
    void Push(int level, int kind)
    {
        // At 100 entries, further pushes are dropped, so very deep nesting stops gaining levels
        // rather than writing past the array.
        if (top >= 99) return;
        entries[++top] = IndentEntry{level, kind};
    }
    void Pop()
    {
        if (top > 0) --top;
    }
    void PopIf(int kindMask)
    {
        if (top > 0 && (entries[top].kind & kindMask)) --top;
    }
    void PopAll(int kindMask)
    {
        while (top > 0 && (entries[top].kind & kindMask)) --top;
    }
    // Pops down to and including the nearest bracket entry above the first;
    // every entry above the first when there is none. Answers its level or -1.
    int PopBracket()
    {
        // Entries above the bracket go with it, so an unfinished statement inside a block can't
        // outlive the block. With base, bracket and if on the stack, the result is the bracket's
        // level and only the base remains.
        for (int i = top; i > 0; --i) {
            if (entries[i].kind == kBracket) {
                const int level = entries[i].level;
                top = i - 1;
                return level;
            }
        }
        if (top > 0) top = 0;
        return -1;
    }
};

IndentStack g_indentStack;

// The code stack records whether the current text is script or something around it, such as markup
// between server markers. An empty stack counts as code, so a surplus closing marker does no more
// than return to that default.
struct LineWork {
    ITagView* view;
    const CString& endText;
    std::vector<bool>& code;
    bool InCode() const { return code.empty() || code.back(); }
    void PushCode(bool value) { code.push_back(value); }
    void PopCode()
    {
        if (!code.empty()) code.pop_back();
    }
};

bool HasVisible(LPCTSTR p, LPCTSTR end)
{
    for (; p < end; ++p)
        if (*p > ' ') return true;
    return false;
}

// One character handler in code; returns the position after what it took.
LPCTSTR HandleChar(LPCTSTR begin, LPCTSTR p, LPCTSTR end, IndentStack& s)
{
    const TCHAR ch = *p;
    const bool inComment = s.Top().kind == kComment;
    // Takes a word whole, so keywords inside a line have no effect here; LineRules looks only at
    // the first word. Characters from 128 up may start a word too.
    if (scan::IsAlpha(ch) || ch == '_' || ch >= 128) {
        ++p;
        while (p < end && (scan::IsWordChar(*p))) ++p;
        return p;
    }
    switch (ch) {
    case '"':
    case '\'': {
        ++p;
        while (p < end && *p != ch) p += (*p == '\\' && p + 1 < end) ? 2 : 1;
        // A string left open at the line end is treated as finished there, since nothing about it
        // is kept for the next line. The step of 2 passes over an escaped quote.
        return p < end ? p + 1 : end;
    }
    case '{':
    case '[':
    case '(':
        s.PopIf(kContinued);
        if (inComment) return p + 1;
        // The brace replaces the statements waiting for a body. For "if (x) {" at level 0 the if
        // entry of level 1 goes and the bracket gets 0 + 1 = 1; otherwise the body would land on
        // level 2.
        if (ch == '{') s.PopAll(kKeywords);
        s.Push(s.Top().level + 1, kBracket);
        return p + 1;
    case '}':
    case ']':
    case ')':
        if (!inComment) s.PopBracket();
        return p + 1;
    case ';':
    case ',':
    case ':':
        s.PopIf(kContinued);
        if (inComment) return p + 1;
        // The first two separators after a "for" belong to its header and are only counted off. A
        // later one ends the statement and, with it, all the keyword entries waiting on top, so
        // nested bodies without braces finish together.
        if (s.forSemicolons > 0) --s.forSemicolons;
        else s.PopAll(kKeywords);
        return p + 1;
    case '/':
        if (p + 1 < end && p[1] == '*') {
            // Pushed before the search for the end: if the comment doesn't close on this line, the
            // entry stays and marks the following lines as comment text.
            s.Push(s.Top().level, kComment);
            LPCTSTR close = scan::Find(p + 2, end, u"*/");
            if (!close) return end;
            s.Pop();
            return close + 2;
        }
        if (p + 1 < end && p[1] == '/') return end;
        {
            LPCTSTR q = p - 1;
            while (q >= begin && (*q == ' ' || *q == '\t')) --q;
            // The same look back as in the JavaScript scan, so brackets and quotes inside a
            // regular expression don't reach the stack.
            if (q >= begin && (*q == '(' || *q == '=')) {
                ++p;
                while (p < end && *p != '/') p += (*p == '\\' && p + 1 < end) ? 2 : 1;
                return p < end ? p + 1 : end;
            }
        }
        return p + 1;
    case '*':
        if (p + 1 < end && p[1] == '/') {
            s.Pop();
            return p + 2;
        }
        return p + 1;
    case '<': {
        const TCHAR a = p + 1 < end ? p[1] : 0;
        const TCHAR b = p + 2 < end ? p[2] : 0;
        if (a == '#' && (b == '#' || b == '@')) {
            s.Push(s.Top().level, kTemplateComment);
            LPCTSTR close = scan::Find(p + 3, end, b == '#' ? u"##>" : u"#>");
            if (!close) return end;
            s.Pop();
            return close + (b == '#' ? 3 : 2);
        }
        if ((a == '#' || a == '%' || a == '?') && b == '=') return p + 3;
        if (a == '#' || a == '%' || a == '?') return p + 2;
        return p + 1;
    }
    default:
        return p + 1;
    }
}

// The rest of a line after the rules at its start (step 9).
void ProcessRest(LPCTSTR begin, LPCTSTR p, LPCTSTR end, IndentStack& s, LineWork& w)
{
    while (p < end) {
        while (p < end && (*p == ' ' || *p == '\t')) ++p;
        if (p >= end) break;
        // The end text switches code off and the rest of the line is ignored. Later lines leave
        // the stack alone until an opening marker such as "<%" switches code on again.
        if (w.InCode() && !w.endText.IsEmpty() && scan::Is(p, end, w.endText)) {
            s.PopIf(kContinued);
            w.PushCode(false);
            return;
        }
        if (scan::Is(p, end, u"<%") || scan::Is(p, end, u"<?")) {
            w.PushCode(true);
            p += 2;
            continue;
        }
        if (scan::Is(p, end, u"%>") || scan::Is(p, end, u"?>")) {
            w.PopCode();
            p += 2;
            continue;
        }
        if (scan::Is(p, end, u"<#") && !(p + 2 < end && p[2] == '#')) {
            w.PushCode(false);
            p = std::min(end, p + 3);
            continue;
        }
        if (scan::Is(p, end, u"#>")) {
            w.PopCode();
            p += 2;
            continue;
        }
        if (scan::Is(p, end, u"##") && !(p + 2 < end && p[2] == '>')) {
            w.PopCode();
            p = std::min(end, p + 3);
            continue;
        }
        if (w.InCode()) p = HandleChar(begin, p, end, s);
        else ++p;
    }
}

// Returns the level for this line and updates the stack for the next one. The level has to be
// fixed before the rest of the line is processed, because brackets and separators further along
// must affect only later lines.
int LineRules(CLineData* line, int startColumn, IndentStack& s, LineWork& w)
{
    LPCTSTR begin = line->m_pText;
    LPCTSTR end = begin + line->m_nLength;
    LPCTSTR p = begin + std::min(startColumn, line->m_nLength);
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const TCHAR ch = p < end ? *p : 0;
    ITagView* view = w.view;
    if (w.InCode() && ch && wcschr(u"{[(", ch)) {
        s.PopIf(kContinued);
        if (ch == '{') s.PopIf(kKeywords);
        s.Push(s.Top().level + 1, kBracket);
        const int r = s.Top().level;
        ProcessRest(begin, p + 1, end, s, w);
        // The pushed level is that of the body, and the brace sits one lower unless the view
        // indents braces. After "if (x)" at level 0, a lone "{" pushes 1 and gets 1 or 0.
        return view->IndentOpenBrace() ? r : r - 1;
    }
    if (w.InCode() && ch && wcschr(u"}])", ch)) {
        int r = s.Top().level;
        // The bracket's own level replaces the top one, which may belong to an unfinished
        // statement inside it. With no bracket to close, the old top level is kept.
        const int level = s.PopBracket();
        if (level >= 0) r = level;
        if (ch == '}') s.PopIf(kKeywords);
        ProcessRest(begin, p + 1, end, s, w);
        return view->IndentCloseBrace() ? r : r - 1;
    }
    int r = s.Top().level;
    if (w.InCode() && (scan::Is(p, end, u"//") || scan::Is(p, end, u"/*"))) {
        ProcessRest(begin, p, end, s, w);
        return view->IndentComment() ? r : line->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetIndentSize());
    }
    if (scan::Is(p, end, u"<!--") || scan::Is(p, end, u"<![CDATA[") || scan::Is(p, end, u"<#")) {
        if (!w.endText.IsEmpty() && scan::Find(p, end, w.endText)) {
            s.PopIf(kContinued);
            w.PushCode(false);
        }
        return view->IndentComment() ? r : line->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetIndentSize());
    }
    LPCTSTR wordStart = p;
    LPCTSTR q = p < end && *p == '@' ? p + 1 : p;
    while (q < end && scan::IsWordChar(*q)) ++q;
    const std::u16string word(wordStart, q);
    if (w.InCode()) {
        const int top = s.Top().level;
        if (word == u"if") s.Push(top + 1, kIf);
        else if (word == u"else") s.Push(top + 1, kElse);
        else if (word == u"while") s.Push(top + 1, kWhile);
        else if (word == u"for") {
            s.Push(top + 1, kFor);
            // Accounts for the two semicolons in the header: in "for (i = 0; i < n; i++)" both are
            // used up before the ')', and the entry survives to indent the body.
            s.forSemicolons = 2;
        } else if (word == u"switch") s.Push(top + 1, kSwitch);
        else if (word == u"do") s.Push(top + 1, kDo);
        else if (word == u"until") s.PopIf(kDo);
        else if (word == u"case" || word == u"default") r -= 1;
    }
    p = q;
    for (;;) {
        LPCTSTR m = p;
        while (m < end && (*m == ' ' || *m == '\t')) ++m;
        if (scan::Is(m, end, u"<%") || scan::Is(m, end, u"<?")) w.PushCode(true), p = m + 2;
        else if (scan::Is(m, end, u"%>") || scan::Is(m, end, u"?>") || scan::Is(m, end, u"#>")) w.PopCode(), p = m + 2;
        else if (scan::Is(m, end, u"<##")) w.PushCode(false), p = m + 3;
        else if (scan::Is(m, end, u"<#")) w.PushCode(true), p = m + 2;
        else break;
    }
    // Assumes that the statement goes on to the next line until a separator or opening bracket
    // removes the entry. "x = 1;" pushes and pops it on the same line, while "x = a +" leaves it,
    // so the next line is one level deeper. A third line gets no further level, because an entry
    // on top isn't doubled.
    if (w.InCode() && s.Top().kind != kContinued && s.Top().kind != kComment && s.Top().kind != kTemplateComment && HasVisible(wordStart, end))
        s.Push(s.Top().level + 1, kContinued);
    ProcessRest(begin, p, end, s, w);
    return r;
}

} // namespace

// ComputeJavaScriptIndent pushes a base level only onto an empty stack, so without this call it
// would continue from the entries of an earlier computation.
void ResetJavaScriptIndentStack()
{
    g_indentStack.top = -1;
}

// Replays each line from the start position to the target and returns the level of the last one.
// With a base of 0 and the lines "if (x)", "foo();" and "bar();", the if entry gives foo level 1,
// its semicolon removes the entry, and bar gets 0.
int ComputeJavaScriptIndent(CLangTag* tag, int targetLine, CLineData* line, ITagView* view, int indentMode, int indentOption, int* bracketCounter)
{
    if (!view) return 0;
    IndentStack& s = g_indentStack;
    const bool spaces = view->IndentsWithSpaces();
    const int width = view->GetIndentSize();
    int level = 0;
    TextPosition start{0, 0};
    if (tag && tag->m_pLine) {
        // The base is the existing indentation of the line holding the tag, plus one level if the
        // option asks for it.
        level = tag->m_pLine->GetIndentLevelOfText(nullptr, spaces, width) + (indentOption ? 1 : 0);
        start = TextPosition{tag->GetLineNumber(), tag->m_nColumn};
    } else if (tag && indentOption) {
        level = 1;
    }
    TextPosition found;
    int counter = 1;
    // A bracket before the tag's start belongs to other code and is ignored. Otherwise the replay
    // can begin at the bracket's line, whose current indentation already reflects everything above
    // it.
    const bool opener = view->FindOpenBracket(u"{[(", u"}])", &found, TextPosition{targetLine, 0}, &counter)
        && !(tag && tag->m_pLine && TextPosIsBefore(found, start));
    if (opener) {
        CLineData* l = view->GetLineData(found.line);
        start = TextPosition{found.line, 0};
        level = l ? l->GetIndentLevelOfText(nullptr, spaces, width) : 0;
        // LineRules will add a level for this brace again, so it is taken off first: an indented
        // "{" at level 1 starts from 0 and gets 1 back, and so does its body.
        if (l && view->IndentOpenBrace() && *scan::FirstNonBlank(l) == '{' && level > 0) --level;
    }
    if (!opener && indentMode != 0 && tag && line) {
        CLineData* probe = line;
        while (probe && probe->m_nLength == 0) probe = probe->PrevInDocument();
        if (probe) {
            LPCTSTR f = scan::FirstNonBlank(probe);
            LPCTSTR e = probe->m_pText + probe->m_nLength;
            if (scan::Is(f, e, u"else") && f + 4 < e && scan::IsBlank(f[4])) {
                CLangTag* previous = FindListedTagBefore(view->GetScriptBlockList(), tag, tag->GetType());
                CLangTag* match = previous ? previous->FindMatch() : nullptr;
                if (previous && match && match->m_pLine) {
                    const int savedTop = s.top;
                    const int savedCounter = bracketCounter ? *bracketCounter : 0;
                    ComputeJavaScriptIndent(previous, match->GetLineNumber(), match->m_pLine, view, indentMode, indentOption, bracketCounter);
                    if (bracketCounter && *bracketCounter == savedCounter) s.top = savedTop;
                }
            }
        }
    }
    if (s.top < 0) s.Push(level, kStart);
    std::vector<bool> code{true};
    const CString endText = tag ? CString(tag->GetTextPtr()) : CString();
    LineWork w{view, endText, code};
    int result = 0;
    for (int n = start.line; n <= targetLine; ++n) {
        CLineData* l = view->GetLineData(n);
        if (!l) break;
        const int column = n == start.line ? start.character : 0;
        LPCTSTR begin = l->m_pText;
        LPCTSTR end = begin + l->m_nLength;
        int r;
        // Inside an open comment the line rules are skipped and the line takes the comment's
        // level. Processing resumes only where the end is found, so brackets in the comment text
        // have no effect.
        if (s.Top().kind == kComment) {
            r = s.Top().level;
            if (LPCTSTR c = scan::Find(begin + std::min(column, l->m_nLength), end, u"*/")) ProcessRest(begin, c, end, s, w);
        } else if (s.Top().kind == kTemplateComment) {
            r = s.Top().level;
            if (LPCTSTR c = scan::Find(begin + std::min(column, l->m_nLength), end, u"##>")) {
                s.Pop();
                ProcessRest(begin, c + 3, end, s, w);
            }
        } else {
            r = LineRules(l, column, s, w);
        }
        // A negative level, as from a case label when the stack is at level 0, leaves the previous
        // line's result in place.
        if (r >= 0) result = r;
    }
    return result < 1 ? 0 : result;
}
