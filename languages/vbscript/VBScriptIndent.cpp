/*
 * Computes the indent level of a VBScript line from its own leading words and those of the line
 * before. A line rule is a pair: adjust shifts the line itself, next shifts the line after it.
 * ComputeVBScriptIndent adds the previous line's level, that line's next and the current line's
 * adjust, then corrects for statements continued with " _". Apart from the keyword map nothing is
 * kept between calls, so the result follows the present text and indentation of the earlier lines.
 */
#include "languages/vbscript/VBScriptIndent.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "languages/tags/CLangTag.h"
#include "languages/tags/ITagView.h"
#include "languages/tags/ScanText.h"

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// kOpen and kSelect indent what follows, kMiddle steps back and indents again, kEnd only steps
// back. kIf depends on the rest of the line, kCase on the view and the lines around, and kModifier
// passes the decision to the next word.
enum Rule { kNone, kOpen, kSelect, kMiddle, kEnd, kIf, kCase, kModifier };

// VBScriptStatementKeywords: a lower-case leading word and its rule.
const std::unordered_map<std::u16string, Rule>& StatementKeywords()
{
    // Built on the first call and reused afterwards. Keys must be lower case, since lookups use
    // the result of Lower.
    static const std::unordered_map<std::u16string, Rule> map = [] {
        std::unordered_map<std::u16string, Rule> m;
        for (const char16_t* w : {u"call", u"err", u"imports"}) m[w] = kNone;
        for (const char16_t* w : {u"do", u"for", u"function", u"sub", u"while", u"with", u"then", u"namespace", u"interface", u"class", u"property", u"set", u"get", u"module", u"try", u"synclock", u"structure", u"enum"})
            m[w] = kOpen;
        m[u"select"] = kSelect;
        for (const char16_t* w : {u"else", u"elseif", u"catch", u"finally"}) m[w] = kMiddle;
        for (const char16_t* w : {u"end", u"loop", u"next", u"wend"}) m[w] = kEnd;
        m[u"if"] = kIf;
        m[u"case"] = kCase;
        for (const char16_t* w : {u"explicit", u"option", u"private", u"public", u"static", u"shared", u"overloads", u"overridable", u"overrides", u"shadows", u"default", u"withevents", u"ansi", u"unicode", u"auto", u"lib", u"alias", u"readonly", u"writeonly", u"declare", u"notoverridable", u"mustoverride", u"delegate", u"assembly"})
            m[w] = kModifier;
        return m;
    }();
    return map;
}

// Folds A to Z only, which is enough to compare with the plain ASCII keys.
std::u16string Lower(LPCTSTR from, LPCTSTR to)
{
    std::u16string s;
    for (; from < to; ++from) s += (*from >= 'A' && *from <= 'Z') ? static_cast<char16_t>(*from + 32) : *from;
    return s;
}

LPCTSTR SkipVBWord(LPCTSTR p, LPCTSTR end)
{
    while (p < end && (scan::IsAlnum(*p) || *p == '_')) ++p;
    return p;
}

// Quoted text counts as well, so a "select" inside a string is not taken for a statement.
bool IsCommentElement(const CSyntaxColorItem* e)
{
    if (!e) return false;
    return e == Colors().comment || e == Colors().lineComment || e == Colors().quotedString;
}

// The colour element of a line at a column (its colour ranges).
const CSyntaxColorItem* ElementAt(CLineData* line, int column)
{
    int start = 0;
    ColorRange* r = line->FindColorRangeCovering(column, &start);
    return r ? r->pColor : nullptr;
}

// With indented labels the first Case stays one level below its Select and later ones step back
// from the body. Select at level 2 puts the first Case at 2 + 1 + 0 = 3 and its body at 4; the
// next Case gets 4 - 1 = 3. Without them, Case lines up with Select: 2 + 1 - 1 = 2.
VBLineRule CaseRule(ITagView* view, CLineData* line)
{
    if (!view || !view->IndentCaseLabel()) return {-1, 1};
    CLineData* select = nullptr;
    for (CLineData* p = line ? line->PrevInDocument() : nullptr; p && !select; p = p->PrevInDocument()) {
        LPCTSTR end = p->m_pText + p->m_nLength;
        LPCTSTR found = nullptr;
        // Keeps the last "select" of the line; its colour decides below whether the line counts.
        for (LPCTSTR q = p->m_pText; (q = scan::FindNoCase(q, end, u"select")); ++q) found = q;
        if (found && !IsCommentElement(ElementAt(p, static_cast<int>(found - p->m_pText)))) select = p;
    }
    if (!select) return {-1, 1};
    // Starts after the Select line, because "Select Case" holds the word "case" itself. The first
    // line found with that word is the first label.
    for (CLineData* p = select->NextInDocument(); p; p = p->NextInDocument()) {
        if (scan::FindNoCase(p->m_pText, p->m_pText + p->m_nLength, u"case")) return p == line ? VBLineRule{0, 1} : VBLineRule{-1, 1};
        if (p == line) break;
    }
    return {-1, 1};
}

// Declared ahead because RuleOfWords and ApplyRule call each other for chains of modifiers.
VBLineRule ApplyRule(Rule rule, LPCTSTR rest, LPCTSTR end, ITagView* view, CLineData* line);

// Finds the rule after a modifier: "Default Property" passes over "default" and gets the opening
// rule of "property". Each round consumes a word, so the recursion ends.
VBLineRule RuleOfWords(LPCTSTR p, LPCTSTR end, ITagView* view, CLineData* line)
{
    p = scan::SkipBlanks(p, end);
    LPCTSTR wordEnd = SkipVBWord(p, end);
    if (wordEnd == p) return {0, 0};
    const std::u16string word = Lower(p, wordEnd);
    auto it = StatementKeywords().find(word);
    if (it == StatementKeywords().end()) return {0, 0};
    return ApplyRule(it->second, wordEnd, end, view, line);
}

VBLineRule ApplyRule(Rule rule, LPCTSTR rest, LPCTSTR end, ITagView* view, CLineData* line)
{
    switch (rule) {
    case kNone: return {0, 0};
    case kOpen:
    case kSelect: return {0, 1};
    case kMiddle: return {-1, 1};
    case kEnd: {
        const bool select = scan::FindNoCase(rest, end, u"select") != nullptr;
        // With indented labels the body lies two levels below Select, so "End Select" goes from
        // level 4 back to 2; other ends go back one.
        return view && view->IndentCaseLabel() && select ? VBLineRule{-2, 0} : VBLineRule{-1, 0};
    }
    // Only a block If opens a level: "If x Then" or the same with a comment behind it gives next
    // 1, while "If x Then y = 1" is complete on its line and gives 0.
    case kIf: {
        LPCTSTR then = scan::FindNoCase(rest, end, u"then");
        if (!then) return {0, 0};
        LPCTSTR after = scan::SkipBlanks(then + 4, end);
        return after >= end || *after == '\'' ? VBLineRule{0, 1} : VBLineRule{0, 0};
    }
    case kCase: return CaseRule(view, line);
    case kModifier: return RuleOfWords(rest, end, view, line);
    }
    return {0, 0};
}

// Uses view unchecked; ComputeVBScriptIndent returns early when it is null.
int LevelOf(CLineData* line, ITagView* view)
{
    return line ? line->GetIndentLevelOfText(nullptr, view->IndentsWithSpaces(), view->GetIndentSize()) : 0;
}

// The underscore must be the last character with a space before it: "a _" continues, "a_" does
// not.
bool EndsWithContinuation(CLineData* line, int minLength)
{
    return line && line->m_nLength > minLength - 1 && line->m_nLength >= 2 && line->m_pText[line->m_nLength - 1] == '_' && line->m_pText[line->m_nLength - 2] == ' ';
}

} // namespace

VBLineRule VBScriptLineRule(LPCTSTR text, int length, ITagView* view, CLineData* line)
{
    LPCTSTR end = text + length;
    LPCTSTR p = scan::SkipBlanks(text, end);
    for (;;) {
        LPCTSTR wordEnd = SkipVBWord(p, end);
        if (wordEnd == p) return {0, 0};
        const std::u16string word = Lower(p, wordEnd);
        if (word == u"public" || word == u"protected" || word == u"shared" || word == u"private" || word == u"overrides") {
            p = scan::SkipBlanks(wordEnd, end);
            continue;
        }
        // "Set" opens a block only as an accessor, "Set(v)"; the assignment "Set x = y" leaves the
        // indent alone.
        if (word == u"set") {
            LPCTSTR after = scan::SkipBlanks(wordEnd, end);
            if (after >= end || *after != '(') return {0, 0};
        }
        auto it = StatementKeywords().find(word);
        if (it == StatementKeywords().end()) return {0, 0};
        return ApplyRule(it->second, wordEnd, end, view, line);
    }
}

int ComputeVBScriptIndent(CLangTag* tag, CLineData* line, int indentOption, ITagView* view)
{
    if (!view || !line) return 0;
    // The floor for the result: the level of the line the tag stands on, plus one if the option is
    // set.
    const int minimum = (tag && tag->m_pLine ? LevelOf(tag->m_pLine, view) : 0) + (indentOption ? 1 : 0);
    VBLineRule c = VBScriptLineRule(line->m_pText, line->m_nLength, view, line);
    CLineData* p = line->PrevInDocument();
    bool continues = false;
    // Inside a continued statement the base is its first line, so the walk goes back over all the
    // lines that end in a continuation.
    if (p && p->m_nLength > 2 && EndsWithContinuation(p, 3)) {
        continues = true;
        while (p->PrevInDocument() && p->PrevInDocument()->m_nLength >= 3 && EndsWithContinuation(p->PrevInDocument(), 3)) p = p->PrevInDocument();
    }
    if (!p) return minimum;
    if (!continues) {
        CLineData* before = p->PrevInDocument();
        // The previous line was the tail of a continued statement and sits one level too deep as a
        // base. With "x = a + _" at level 1 its tail is at 2, and the line after returns to 2 - 1
        // = 1. A tail ending in "Then" keeps the extra level, which serves as the indent of the If
        // body.
        if (before && before->m_nLength > 4 && EndsWithContinuation(before, 5)) {
            int n = p->m_nLength;
            while (n > 0 && scan::IsBlank(p->m_pText[n - 1])) --n;
            if (n < 4 || !scan::IsNoCase(p->m_pText + n - 4, p->m_pText + n, u"then")) c.adjust -= 1;
        }
    }
    VBLineRule n = VBScriptLineRule(p->m_pText, p->m_nLength, view, p);
    const int next = n.next + (continues ? 1 : 0);
    const int level = LevelOf(p, view) + c.adjust + next;
    return std::max(level, minimum);
}
