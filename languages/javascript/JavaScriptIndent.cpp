/*
 * Computes a line's indent level by replaying the script from a starting point down to that line
 * over a stack of open constructs. ComputeJavaScriptIndent picks the start, either the tag or an
 * open bracket nearer to the line, and runs LineRules on each line. LineRules settles the line's
 * own level from its first characters, then ProcessRest walks the remainder, handing characters in
 * code to HandleChar, which pushes and pops entries for the lines below. The stack is a global
 * that callers reset first; a second stack tells whether the text is code.
 */
#include "languages/javascript/JavaScriptIndent.h"

#include "editor/lines/CLineData.h"
#include "languages/tags/CLangTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"
#include "languages/tags/TagHandleList.h"
#include "platform/base/wstring.h"

#include <algorithm>
#include <vector>

namespace {

// Kinds are single bits so that the pop methods can take masks; kKeywords is the sum of kIf to
// kSwitch, 8+16+32+64+128+256 = 504.
enum : int { kStart = 1, kIf = 8, kElse = 16, kFor = 32, kWhile = 64, kDo = 128, kSwitch = 256, kKeywords = 0x1f8, kBracket = 2048, kComment = 4096, kContinued = 8192, kTemplateComment = 0x4000 };

struct IndentEntry {
    int level;
    int kind;
};

// Entry 0 is the base level: the pop methods never remove it, so Top stays valid after the first
// Push. A push onto a full stack of 100 entries is dropped.
struct IndentStack {
    IndentEntry entries[100];
    int top = -1;
    // Separators still to pass in the head of a for. While it is above zero, a separator lowers it
    // instead of ending the keyword entries.
    int forSemicolons = 0;

    const IndentEntry& Top() const { return entries[top < 0 ? 0 : top]; }
    void Push(int level, int kind)
    {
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

// Shared by all computations, so two must not run at the same time on different threads.
IndentStack g_indentStack;

// What the line walkers share. The vector records, per nested region, whether its text is code;
// the innermost decides, and an empty vector counts as code. It is held by reference, so a region
// opened on one line is still open on the next.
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
    // Everything up to the space character, tabs and control characters included, counts as blank.
    for (; p < end; ++p)
        if (*p > ' ') return true;
    return false;
}

// One character handler in code; returns the position after what it took.
LPCTSTR HandleChar(LPCTSTR begin, LPCTSTR p, LPCTSTR end, IndentStack& s)
{
    const TCHAR ch = *p;
    // Read before any entry changes: brackets and separators inside a comment must leave the
    // stack's levels alone.
    const bool inComment = s.Top().kind == kComment;
    // Words are skipped whole, so a keyword in the middle of a line pushes nothing; LineRules
    // looks for keywords at the start of a line only.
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
        return p < end ? p + 1 : end;
    }
    case '{':
    case '[':
    case '(':
        // The bracket replaces the continuation entry instead of adding to it. For "foo(" at level
        // 0, the continuation at 1 is popped and a bracket at 1 is pushed, so the arguments below
        // stand one level in, not two.
        s.PopIf(kContinued);
        if (inComment) return p + 1;
        // The brace takes over from the keyword: "if (a) {" at level 0 drops the if entry at 1 and
        // pushes a bracket at 1.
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
        // In "for (i = 0; i < n; i++)" the two semicolons lower the count from 2 to 0 and the for
        // entry stays, so the next line is one deeper. The semicolon ending that line then pops
        // the entry.
        if (s.forSemicolons > 0) --s.forSemicolons;
        else s.PopAll(kKeywords);
        return p + 1;
    case '/':
        if (p + 1 < end && p[1] == '*') {
            // Pushed before the close is looked for: if the line has none, the entry stays and
            // tells ComputeJavaScriptIndent that the next line begins inside a comment.
            s.Push(s.Top().level, kComment);
            LPCTSTR close = scan::Find(p + 2, end, u"*/");
            if (!close) return end;
            s.Pop();
            return close + 2;
        }
        if (p + 1 < end && p[1] == '/') return end;
        {
            // The same test for a regular expression as in CJavaScriptTag::Scan. Its text is
            // skipped so that brackets in it do not reach the stack.
            LPCTSTR q = p - 1;
            while (q >= begin && (*q == ' ' || *q == '\t')) --q;
            if (q >= begin && (*q == '(' || *q == '=')) {
                ++p;
                while (p < end && *p != '/') p += (*p == '\\' && p + 1 < end) ? 2 : 1;
                return p < end ? p + 1 : end;
            }
        }
        return p + 1;
    case '*':
        // Reached when ProcessRest resumes at the close of a comment begun on an earlier line; the
        // pop removes that comment's entry.
        if (p + 1 < end && p[1] == '/') {
            s.Pop();
            return p + 2;
        }
        return p + 1;
    case '<': {
        const TCHAR a = p + 1 < end ? p[1] : 0;
        const TCHAR b = p + 2 < end ? p[2] : 0;
        if (a == '#' && (b == '#' || b == '@')) {
            // Stays on the stack when the line has no close, so the lines below are held as
            // comment until one is found.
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
        // After the end text the remaining characters are no longer script, so the line is left
        // here and later lines start outside code.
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
        // Outside code only the markers tested above matter, so brackets there leave the stack
        // untouched.
        if (w.InCode()) p = HandleChar(begin, p, end, s);
        else ++p;
    }
}

// Returns this line's own level and leaves the stack ready for the next line. The level is
// therefore read before the line's remaining characters are processed, as they may push or pop
// entries.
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
        // A brace on its own line under "if (a)" replaces the if entry: with the if at level 0,
        // the entry at 1 goes and a bracket at 1 comes. The line gets 1 if the view indents
        // opening braces, else 0, and the body gets 1 either way.
        if (ch == '{') s.PopIf(kKeywords);
        s.Push(s.Top().level + 1, kBracket);
        const int r = s.Top().level;
        ProcessRest(begin, p + 1, end, s, w);
        return view->IndentOpenBrace() ? r : r - 1;
    }
    if (w.InCode() && ch && wcschr(u"}])", ch)) {
        // Kept as the answer when no bracket is open and PopBracket returns -1.
        int r = s.Top().level;
        const int level = s.PopBracket();
        if (level >= 0) r = level;
        if (ch == '}') s.PopIf(kKeywords);
        ProcessRest(begin, p + 1, end, s, w);
        return view->IndentCloseBrace() ? r : r - 1;
    }
    int r = s.Top().level;
    if (w.InCode() && (scan::Is(p, end, u"//") || scan::Is(p, end, u"/*"))) {
        ProcessRest(begin, p, end, s, w);
        // If the view does not indent comments, the line keeps the indentation it already has.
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
        // Keyword entries make the next line one deeper. After "if (a)" at level 0 the stack holds
        // kIf at 1, so "b = 1;" gets 1, and its semicolon pops the entry, taking the following
        // line back to 0.
        const int top = s.Top().level;
        if (word == u"if") s.Push(top + 1, kIf);
        else if (word == u"else") s.Push(top + 1, kElse);
        else if (word == u"while") s.Push(top + 1, kWhile);
        else if (word == u"for") {
            s.Push(top + 1, kFor);
            s.forSemicolons = 2;
        } else if (word == u"switch") s.Push(top + 1, kSwitch);
        else if (word == u"do") s.Push(top + 1, kDo);
        else if (word == u"until") s.PopIf(kDo);
        else if (word == u"case" || word == u"default") r -= 1;
    }
    p = q;
    // Markers right after the first word are read before the continuation test below, which
    // depends on whether the text is now code.
    for (;;) {
        LPCTSTR m = p;
        while (m < end && (*m == ' ' || *m == '\t')) ++m;
        if (scan::Is(m, end, u"<%") || scan::Is(m, end, u"<?")) w.PushCode(true), p = m + 2;
        else if (scan::Is(m, end, u"%>") || scan::Is(m, end, u"?>") || scan::Is(m, end, u"#>")) w.PopCode(), p = m + 2;
        else if (scan::Is(m, end, u"<##")) w.PushCode(false), p = m + 3;
        else if (scan::Is(m, end, u"<#")) w.PushCode(true), p = m + 2;
        else break;
    }
    // Assumes the statement goes on until a separator or bracket pops the entry. "a = b +" at
    // level 0 leaves a continuation at 1, so the next line gets 1; as the top is then already a
    // continuation, further lines go no deeper.
    if (w.InCode() && s.Top().kind != kContinued && s.Top().kind != kComment && s.Top().kind != kTemplateComment && HasVisible(wordStart, end))
        s.Push(s.Top().level + 1, kContinued);
    ProcessRest(begin, p, end, s, w);
    return r;
}

} // namespace

void ResetJavaScriptIndentStack()
{
    g_indentStack.top = -1;
}

int ComputeJavaScriptIndent(CLangTag* tag, int targetLine, CLineData* line, ITagView* view, int indentMode, int indentOption, int* bracketCounter)
{
    if (!view) return 0;
    IndentStack& s = g_indentStack;
    const bool spaces = view->IndentsWithSpaces();
    const int width = view->GetIndentSize();
    int level = 0;
    TextPosition start{0, 0};
    if (tag && tag->m_pLine) {
        // The block's base is the indentation of the line its tag stands on, one deeper if the
        // option is set.
        level = tag->m_pLine->GetIndentLevelOfText(nullptr, spaces, width) + (indentOption ? 1 : 0);
        start = TextPosition{tag->GetLineNumber(), tag->m_nColumn};
    } else if (tag && indentOption) {
        level = 1;
    }
    TextPosition found;
    int counter = 1;
    // A bracket found before the tag's start lies outside this script and is ignored.
    const bool opener = view->FindOpenBracket(u"{[(", u"}])", &found, TextPosition{targetLine, 0}, &counter)
        && !(tag && tag->m_pLine && TextPosIsBefore(found, start));
    if (opener) {
        CLineData* l = view->GetLineData(found.line);
        // Replay starts at column 0 so that the line holding the bracket goes through LineRules
        // and pushes its entry again.
        start = TextPosition{found.line, 0};
        level = l ? l->GetIndentLevelOfText(nullptr, spaces, width) : 0;
        // LineRules will add the brace's level again, so it is taken off here. A brace line
        // indented to 2 gives a base of 1, and the replay pushes a bracket at 2.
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
    // The base entry must exist before the replay, since each level pushed is reckoned from the
    // top one.
    if (s.top < 0) s.Push(level, kStart);
    std::vector<bool> code{true};
    const CString endText = tag ? CString(tag->GetTextPtr()) : CString();
    LineWork w{view, endText, code};
    int result = 0;
    for (int n = start.line; n <= targetLine; ++n) {
        CLineData* l = view->GetLineData(n);
        if (!l) break;
        // Only the first line can begin part way, at the tag's column; text before it is not
        // script.
        const int column = n == start.line ? start.character : 0;
        LPCTSTR begin = l->m_pText;
        LPCTSTR end = begin + l->m_nLength;
        int r;
        if (s.Top().kind == kComment) {
            r = s.Top().level;
            // Resumes at the comment's close, not after it, because HandleChar must see it to pop
            // the entry.
            if (LPCTSTR c = scan::Find(begin + std::min(column, l->m_nLength), end, u"*/")) ProcessRest(begin, c, end, s, w);
        } else if (s.Top().kind == kTemplateComment) {
            r = s.Top().level;
            if (LPCTSTR c = scan::Find(begin + std::min(column, l->m_nLength), end, u"##>")) {
                // Here the entry is popped at once and the walk resumes past the three characters
                // of the close.
                s.Pop();
                ProcessRest(begin, c + 3, end, s, w);
            }
        } else {
            r = LineRules(l, column, s, w);
        }
        // A negative level, such as a case label at base level 0 gives, leaves the previous line's
        // result standing.
        if (r >= 0) result = r;
    }
    return result < 1 ? 0 : result;
}
