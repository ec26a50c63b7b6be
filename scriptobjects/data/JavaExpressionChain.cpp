/*
 * Reduces the Java text before a point to the names a type lookup needs. ExtractExpressionChain
 * turns the line and character range into offsets, backs up to the statement's start, peels outer
 * parentheses, has Tokens flatten the rest into a short token list, and then walks that list from
 * its end towards its start. The scans for statement, parenthesis and tokens share
 * SkipCommentOrLiteral, so a bracket or semicolon inside a string or comment counts for none of
 * them. Nothing is kept between calls.
 */
#include "scriptobjects/data/JavaExpressionChain.h"

#include <algorithm>
#include <cwctype>
#include <set>

namespace {

bool IsSpace(char16_t c) { return c <= u' ' || std::iswspace(static_cast<wint_t>(c)); }
// Any character above 0x7F passes as a name character, surrogate halves included, so a name with
// such letters stays in one piece. Tokens therefore tests IsSpace first.
bool IsNameStart(char16_t c) { return c == u'_' || c == u'$' || std::iswalpha(static_cast<wint_t>(c)) || c > 0x7F; }
bool IsNamePart(char16_t c) { return IsNameStart(c) || std::iswdigit(static_cast<wint_t>(c)); }

// The offset of a 0-based line and character; the text's end when beyond it.
size_t Offset(const std::u16string& text, int line, int character)
{
    size_t at = 0;
    for (int l = 0; l < line; ++l) {
        const size_t end = text.find(u'\n', at);
        if (end == std::u16string::npos) return text.size();
        at = end + 1;
    }
    size_t lineEnd = text.find(u'\n', at);
    if (lineEnd == std::u16string::npos) lineEnd = text.size();
    // The '\r' of a "\r\n" break is not part of the line, so a character index beyond the line's
    // end lands before the break: character 99 on line "ab" gives the offset just after b. A
    // negative character counts as 0.
    if (lineEnd > at && text[lineEnd - 1] == u'\r') --lineEnd;
    return std::min(at + static_cast<size_t>(std::max(character, 0)), lineEnd);
}

// Steps over a comment or literal at i; false when none begins there.
bool SkipCommentOrLiteral(const std::u16string& t, size_t& i)
{
    // Stops at the line break without consuming it; an unclosed block comment, by contrast, runs
    // to the end of the text.
    if (t[i] == u'/' && i + 1 < t.size() && t[i + 1] == u'/') {
        while (i < t.size() && t[i] != u'\n' && t[i] != u'\r') ++i;
        return true;
    }
    if (t[i] == u'/' && i + 1 < t.size() && t[i + 1] == u'*') {
        const size_t end = t.find(u"*/", i + 2);
        i = end == std::u16string::npos ? t.size() : end + 2;
        return true;
    }
    if (t[i] == u'"' || t[i] == u'\'') {
        // A backslash steps over two characters, so an escaped quote does not close the literal.
        // That step can overshoot a text ending in a backslash, hence the clamp below. A newline
        // also ends the literal, which keeps an unclosed quote from swallowing the following
        // lines.
        const char16_t quote = t[i++];
        while (i < t.size() && t[i] != quote && t[i] != u'\n') i += t[i] == u'\\' ? 2 : 1;
        if (i < t.size()) ++i;
        i = std::min(i, t.size());
        return true;
    }
    return false;
}

// Where the statement holding `end` begins: after the last '{' or ';'
// outside comments and literals, else at the start.
size_t StatementStart(const std::u16string& t, size_t end)
{
    // Scans from the start of the text, since only what comes before a brace tells whether it lies
    // in a comment or string. For "{ a; b.c" with the end at 8 the result is 4, just after the
    // semicolon.
    size_t start = 0;
    for (size_t i = 0; i < end;) {
        if (SkipCommentOrLiteral(t, i)) continue;
        if (t[i] == u'{' || t[i] == u';') start = i + 1;
        ++i;
    }
    return std::min(start, end);
}

void Trim(std::u16string& s)
{
    size_t a = 0, b = s.size();
    while (a < b && IsSpace(s[a])) ++a;
    while (b > a && IsSpace(s[b - 1])) --b;
    s = s.substr(a, b - a);
}

const std::set<std::u16string>& IgnoredKeywords()
{
    // Tokens drops these words without leaving a token, so "return a.b" reads as a, b. The words
    // "new", "this", "super", "assert" and "implements" must stay out of the set, because Tokens
    // handles them itself.
    static const std::set<std::u16string> words{
        u"abstract", u"boolean", u"break",    u"byte",      u"case",   u"catch",     u"char",       u"class",    u"const",    u"continue",
        u"default",  u"do",      u"double",   u"else",      u"enum",   u"extends",   u"final",      u"finally",  u"float",    u"for",
        u"goto",     u"if",      u"import",   u"int",       u"interface", u"long",   u"native",     u"package",  u"private",  u"protected",
        u"public",   u"return",  u"short",    u"static",    u"strictfp", u"switch",  u"synchronized", u"throw",  u"throws",   u"transient",
        u"try",      u"void",    u"volatile", u"while",     u"instanceof", u"true",  u"false",      u"null",     u"var",      u"yield"};
    return words;
}

// Whether the '<' at i opens a type-argument list: a matching '>' with only
// names, dots, commas, wildcards, array brackets and nested lists between.
size_t TypeArgumentsEnd(const std::u16string& t, size_t i)
{
    // Returns the index of the matching '>', or npos when the '<' has to be read as an operator.
    // In "List<Map<K,V>>" from index 4 the depth goes 1, 2, 1, 0 and the result is 13; in "i < n;"
    // the semicolon rules a list out.
    int depth = 0;
    for (size_t k = i; k < t.size(); ++k) {
        const char16_t c = t[k];
        if (c == u'<') ++depth;
        else if (c == u'>') {
            if (--depth == 0) return k;
        } else if (!(IsNamePart(c) || IsSpace(c) || c == u'.' || c == u',' || c == u'?' || c == u'[' || c == u']' || c == u'&'))
            return std::u16string::npos;
    }
    return std::u16string::npos;
}

std::vector<std::u16string> Tokens(const std::u16string& t)
{
    std::vector<std::u16string> list;
    // A name after a dot replaces the dot, so neighbouring names in the list are linked ones. A
    // name straight after another name or a closing bracket starts a new expression and clears the
    // list: "Foo x" leaves x, and so does the cast "(Foo) x". After an opening bracket or an
    // operator it is simply appended.
    auto addName = [&](const std::u16string& name) {
        if (!list.empty() && list.back() == u".")
            list.pop_back();
        else if (!list.empty() && list.back()[0] != u'(' && list.back()[0] != u'[' && list.back()[0] != u'*')
            list.clear();
        list.push_back(name);
    };
    bool afterName = false;
    for (size_t i = 0; i < t.size();) {
        const char16_t c = t[i];
        if (IsSpace(c)) {
            ++i;
            continue;
        }
        if (SkipCommentOrLiteral(t, i)) {
            afterName = false;
            continue;
        }
        if (IsNameStart(c)) {
            size_t end = i;
            while (end < t.size() && IsNamePart(t[end])) ++end;
            const std::u16string word = t.substr(i, end - i);
            i = end;
            afterName = true;
            // The added dot makes the type name that follows join "new" instead of clearing it
            // from the list.
            if (word == u"new") {
                list.push_back(u"new");
                list.push_back(u".");
            } else if (word == u"assert" || word == u"implements") {
                list.push_back(u"*");
            } else if (word == u"this" || word == u"super") {
                // Unlike a name, these words do not take the place of a dot before them:
                // "Outer.this" keeps its dot, and the backward walk ends there with "this" alone.
                list.push_back(word);
            } else if (!IgnoredKeywords().count(word)) {
                addName(word);
            } else {
                afterName = false;
            }
            continue;
        }
        // Takes the whole number, so "1.5f" leaves neither a dot nor a name f behind.
        if (std::iswdigit(static_cast<wint_t>(c))) {
            while (i < t.size() && (IsNamePart(t[i]) || t[i] == u'.')) ++i;
            afterName = false;
            continue;
        }
        // Type arguments follow a type's name, or the dot before a generic method's.
        if (c == u'<' && (afterName || (!list.empty() && list.back() == u"."))) {
            const size_t end = TypeArgumentsEnd(t, i);
            if (end != std::u16string::npos) {
                i = end + 1;
                continue;
            }
        }
        afterName = false;
        ++i;
        // "*" stands for every operator character listed, one token each, and stops the backward
        // walk. Other characters leave no token.
        if (c == u'(' || c == u')' || c == u'[' || c == u']') list.push_back(std::u16string(1, c));
        else if (c == u'.') list.push_back(u".");
        else if (std::u16string(u"*+-&%^!><,=:?|/~").find(c) != std::u16string::npos) list.push_back(u"*");
    }
    return list;
}

// The index of the bracket closing the one at `open`; npos when none.
size_t Matching(const std::vector<std::u16string>& list, size_t open)
{
    // Round and square brackets share one depth, without a check that the kinds pair up.
    int depth = 0;
    for (size_t k = open; k < list.size(); ++k) {
        if (list[k] == u"(" || list[k] == u"[") ++depth;
        else if ((list[k] == u")" || list[k] == u"]") && --depth == 0) return k;
    }
    return std::u16string::npos;
}

} // namespace

size_t FindClosingParen(const std::u16string& t)
{
    int count = 0;
    for (size_t i = 0; i < t.size();) {
        if (SkipCommentOrLiteral(t, i)) continue;
        if (t[i] == u'(') ++count;
        else if (t[i] == u')' && --count == 0) return i;
        ++i;
    }
    return std::u16string::npos;
}

std::vector<std::u16string> ExtractExpressionChain(const std::u16string& text, int startLine, int startChar, int endLine, int endChar)
{
    const size_t rangeStart = Offset(text, startLine, startChar);
    const size_t rangeEnd = std::max(rangeStart, Offset(text, endLine, endChar));
    // The statement is sought from the range's start, not its end, so a semicolon within the range
    // stays part of the expression.
    const size_t from = StatementStart(text, rangeStart);
    std::u16string expression = text.substr(from, rangeEnd - from);
    Trim(expression);
    // The walk stops at a dot token, so "a.b." must lose its last dot to give a, b.
    if (!expression.empty() && expression.back() == u'.') {
        expression.pop_back();
        Trim(expression);
    }
    // Only a pair around the whole expression goes: "((a.b))" becomes "a.b", but "(a)(b)" stays,
    // as its first parenthesis closes at 2 and not at 5. Left in place, an outer pair would hide
    // the names as if they were arguments.
    while (!expression.empty() && expression[0] == u'(' && FindClosingParen(expression) == expression.size() - 1) {
        expression = expression.substr(1, expression.size() - 2);
        Trim(expression);
    }
    std::vector<std::u16string> list = Tokens(expression);
    std::vector<std::u16string> chain;
    for (bool restart = true; restart;) {
        restart = false;
        chain.clear();
        int depth = 0;
        // For "a.b(x).c" the tokens are a, b, (, x, ), c. Walking back, c is taken, ")" raises the
        // depth so that x is skipped, "(" lowers it again, and b and a go in front: a, b, c.
        for (size_t k = list.size(); k-- > 0;) {
            const std::u16string& t = list[k];
            if (t == u")" || t == u"]") {
                ++depth;
                continue;
            }
            if (t == u"(" || t == u"[") {
                // "foo((a)" comes here: the closed "(a)" was skipped and no name is found yet.
                // Removing that pair leaves "foo(a", and the second walk gives a. Each restart
                // removes two tokens, so the loop ends.
                if (depth == 0 && chain.empty()) {
                    // An open call before the point: its first closed
                    // argument list goes and the walk starts again.
                    size_t open = k + 1;
                    while (open < list.size() && list[open] != u"(") ++open;
                    const size_t close = open < list.size() ? Matching(list, open) : std::u16string::npos;
                    if (close != std::u16string::npos) {
                        // The closing bracket goes first, so that the index of the opening one
                        // still holds.
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(close));
                        list.erase(list.begin() + static_cast<std::ptrdiff_t>(open));
                        restart = true;
                    }
                    break;
                }
                // An unmatched opening bracket after some names means the point lies inside it:
                // "f(a.b" gives a, b without f.
                if (--depth < 0) break;
                continue;
            }
            if (depth > 0) continue;
            if (t == u"*" || t == u".") break;
            chain.insert(chain.begin(), t);
            if (t == u"new") break;
        }
    }
    return chain;
}

std::vector<size_t> NamedLookupEnds(const std::u16string& text)
{
    std::vector<size_t> ends;
    // In "A { B { } }" the braces at 10 and 8 are collected, in that order, and the '{' at 6 ends
    // the walk. A comment after the last brace ends it at once, and the text's end is used.
    for (size_t i = text.size(); i-- > 0;) {
        if (text[i] == u'}') ends.push_back(i);
        else if (!IsSpace(text[i])) break;
    }
    if (ends.empty()) ends.push_back(text.size());
    return ends;
}
