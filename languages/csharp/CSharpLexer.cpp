/*
 * Cuts C# text into tokens, one per call of ScanCSharpToken. The scan skips whitespace, consumes
 * one character and picks a handler by it from a table of 128 entries; characters beyond the table
 * go to Identifier. A handler therefore starts with Current already past its character, moves it
 * to the end of the token and returns the token code, or -1 when it has produced nothing and the
 * scan should go round again. The lexer carries state from token to token, such as the pending
 * keyword and the verbatim flag. Code that passes a line end has to update Line and LineStart
 * together, because the columns are computed from them.
 */
#include "languages/csharp/CSharpLexer.h"

#include "languages/csharp/CSharpClassData.h"
#include "languages/csharp/CSharpKeywordsToTokens.h"

#include <cwctype>

namespace {

using Handler = int (*)(CSharpLexer&, TCHAR);

bool IsSpace(TCHAR ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f' || (ch >= 0x80 && std::iswspace(ch)); }
bool IsDigit(TCHAR ch) { return ch >= '0' && ch <= '9'; }
bool IsHex(TCHAR ch) { return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }
bool IsAlnum(TCHAR ch) { return ch < 0x80 ? (IsDigit(ch) || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) : std::iswalnum(ch) != 0; }

// Passes one line end at p (CR LF counts once); false when there is none.
bool PassLineEnd(CSharpLexer& lx, LPCTSTR& p)
{
    if (*p == '\r') {
        ++p;
        if (*p == '\n') ++p;
    } else if (*p == '\n') {
        ++p;
    } else {
        return false;
    }
    ++lx.Line;
    // The column of a token is its distance from this pointer, so it moves together with the line
    // number.
    lx.LineStart = p;
    return true;
}

// One character on, counting a line end.
void Step(CSharpLexer& lx)
{
    if (!PassLineEnd(lx, lx.Current)) ++lx.Current;
}

void SkipWhitespace(CSharpLexer& lx)
{
    while (*lx.Current && IsSpace(*lx.Current)) Step(lx);
}

// Skips to just past `close`, counting line ends; to the end of the text when absent.
void SkipPast(CSharpLexer& lx, const char16_t* close)
{
    while (*lx.Current) {
        // The comparison cannot run past the text: its terminating NUL differs from every
        // character of close and stops the loop.
        int i = 0;
        while (close[i] && lx.Current[i] == close[i]) ++i;
        if (!close[i]) {
            lx.Current += i;
            return;
        }
        Step(lx);
    }
}

bool Next(CSharpLexer& lx, TCHAR ch)
{
    // Consumes the character only on a match, so callers can try several continuations in a row.
    if (*lx.Current != ch) return false;
    ++lx.Current;
    return true;
}

int Own(CSharpLexer&, TCHAR ch) { return ch; }
int Skip(CSharpLexer&, TCHAR) { return -1; }
// Other control characters end the stream as the end of the text does.
int EndOfStream(CSharpLexer& lx, TCHAR)
{
    // Steps back onto the character, so that a further scan meets it again and ends at the same
    // place.
    --lx.Current;
    return 0;
}

int LineEnd(CSharpLexer& lx, TCHAR)
{
    --lx.Current;
    PassLineEnd(lx, lx.Current);
    SkipWhitespace(lx);
    return -1;
}

int Identifier(CSharpLexer& lx, TCHAR)
{
    for (;;) {
        const TCHAR ch = *lx.Current;
        if (ch == '_' || ch >= 0x80 || IsAlnum(ch)) {
            ++lx.Current;
        } else if (ch == '\\' && (lx.Current[1] == 'u' || lx.Current[1] == 'U')) {
            // Only the backslash and the u are passed here; the hex digits after them are taken by
            // the loop as ordinary letters and digits. The escape stays undecoded in the token's
            // text.
            lx.Current += 2;
        } else {
            break;
        }
    }
    int code = 0;
    if (!LookupCSharpKeyword(lx.TokenStart, static_cast<int>(lx.Current - lx.TokenStart), &code)) return t_identifier;
    switch (code) {
    case t_do: case t_fixed: case t_for: case t_foreach: case t_if: case t_lock: case t_sizeof: case t_using: case t_while:
        // The next "(" takes this keyword over, so that its ")" is known to close a statement
        // head: in "if (a) b" the ")" before b is no cast.
        lx.PendingKeyword = code;
        break;
    }
    return code;
}

int At(CSharpLexer& lx, TCHAR)
{
    if (*lx.Current == '"') {
        // The quote is left for the next round of the scan loop, where String sees the flag and
        // takes the at sign back into the token.
        lx.Verbatim = true;
        return -1;
    }
    // A keyword written as an identifier: the at sign is not part of the name.
    lx.TokenStart = lx.Current;
    while (*lx.Current == '_' || *lx.Current == '$' || (*lx.Current & 0x80) || IsAlnum(*lx.Current)) ++lx.Current;
    // There is no keyword lookup on this path, so "@class" becomes an identifier with the text
    // "class".
    return t_identifier;
}

int Suffix(CSharpLexer& lx, int code)
{
    const TCHAR ch = *lx.Current;
    if (ch && std::u16string_view(u"dDfFlLuUmM").find(ch) != std::u16string_view::npos) ++lx.Current;
    return code;
}

int Number(CSharpLexer& lx, TCHAR first)
{
    if (first == '0' && IsDigit(*lx.Current)) {
        while (IsDigit(*lx.Current)) ++lx.Current;
        return Suffix(lx, t_integer_literal);
    }
    if (first == '0' && (*lx.Current == 'x' || *lx.Current == 'X')) {
        ++lx.Current;
        while (IsHex(*lx.Current)) ++lx.Current;
        return Suffix(lx, t_integer_literal);
    }
    // When Dot calls, first is "." and digit starts out false. For ".5e3" the integer part is
    // passed over, the loop below reads the 5 and sets digit, and only that admits the exponent.
    bool digit = IsDigit(first);
    if (digit) {
        while (IsDigit(*lx.Current)) ++lx.Current;
        if (*lx.Current == '.') ++lx.Current;
    }
    while (IsDigit(*lx.Current)) {
        ++lx.Current;
        digit = true;
    }
    if (digit && (*lx.Current == 'e' || *lx.Current == 'E')) {
        ++lx.Current;
        if (*lx.Current == '+' || *lx.Current == '-') ++lx.Current;
        while (IsDigit(*lx.Current)) ++lx.Current;
    }
    return Suffix(lx, t_real_literal);
}

int Dot(CSharpLexer& lx, TCHAR ch) { return IsDigit(*lx.Current) ? Number(lx, ch) : '.'; }

int OpenParen(CSharpLexer& lx, TCHAR)
{
    // A 0 goes in as well, marking a parenthesis without a statement keyword. Since the pending
    // keyword is then cleared, the inner parenthesis of "if ((int)x)" can still be a cast while
    // the outer one cannot.
    lx.ParenKeywords.push_back(lx.PendingKeyword);
    lx.PendingKeyword = 0;
    return '(';
}

// A ")" before an operand closes a cast; one that closed the head of a
// statement ("if (...)") or comes before an operator does not.
int CloseParen(CSharpLexer& lx, TCHAR)
{
    // A ")" without an open partner finds the list empty and is judged by the text after it alone.
    if (!lx.ParenKeywords.empty()) {
        const int keyword = lx.ParenKeywords.back();
        lx.ParenKeywords.pop_back();
        if (keyword) return ')';
    }
    // Looks ahead with a pointer of its own, so the whitespace stays unread and the next scan
    // counts its line ends. "(int)x" gives t_paren_no_operator, "(a) + b" a plain ")".
    LPCTSTR p = lx.Current;
    while (*p && IsSpace(*p)) ++p;
    if (!*p || !IsAlnum(*p)) return ')';
    // "as" and "is" are operators although they begin with a letter. The whitespace after them is
    // required, so a name such as "island" still counts as an operand.
    if (((p[0] == 'a' && p[1] == 's') || (p[0] == 'i' && p[1] == 's')) && p[2] && IsSpace(p[2])) return ')';
    return t_paren_no_operator;
}

int OpenBracket(CSharpLexer& lx, TCHAR)
{
    if (Next(lx, ']')) return t_rank_specifier;
    // Tries for a whole "[,]" or "[ , ]" without touching the lexer. Position and line count are
    // committed only once the "]" is found; otherwise just the "[" is consumed.
    LPCTSTR p = lx.Current;
    int lines = 0;
    LPCTSTR lineStart = nullptr;
    while (*p && (IsSpace(*p) || *p == ',')) {
        if (*p == '\r' || *p == '\n') {
            // Moves onto the LF of a CR LF pair, so the pair counts as one line and p + 1 is the
            // first character of the next.
            if (p[0] == '\r' && p[1] == '\n') ++p;
            ++lines;
            lineStart = p + 1;
        }
        ++p;
    }
    if (*p != ']') return '[';
    lx.Current = p + 1;
    if (lines) {
        lx.Line += lines;
        lx.LineStart = lineStart;
    }
    return t_rank_specifier;
}

// Whitespace from p on, counting line ends into lines and lineStart.
LPCTSTR PassSpace(LPCTSTR p, int& lines, LPCTSTR& lineStart)
{
    while (*p && IsSpace(*p)) {
        if (*p == '\r' || *p == '\n') {
            if (p[0] == '\r' && p[1] == '\n') ++p;
            ++lines;
            lineStart = p + 1;
        }
        ++p;
    }
    return p;
}

int Star(CSharpLexer& lx, TCHAR)
{
    if (Next(lx, '=')) return t_op_assignstar;
    if (!*lx.Current) return '*';
    int lines = 0;
    LPCTSTR lineStart = nullptr;
    LPCTSTR p = PassSpace(lx.Current, lines, lineStart);
    // Line ends passed inside the token count; the line starts where it really does.
    auto finish = [&](LPCTSTR end, int code) {
        lx.Current = end;
        if (lines) {
            lx.Line += lines;
            lx.LineStart = lineStart;
        }
        return code;
    };
    // In "(int* )" the star, the blank and the ")" become one token.
    if (*p == ')') return finish(p + 1, t_starparen);
    // Nothing is committed here: the lexer still stands right after the star, and line ends that
    // PassSpace went over are counted by the next scan.
    if (*p != '*') return '*';
    // Further stars belong to the cast when a ")" closes the run ("(int***)").
    LPCTSTR afterSecond = p + 1;
    // In "a****b" the first token reads the stars up to b and notes the range; for the second
    // token afterSecond lies at its end, so the noted end is used again. Otherwise a long run
    // would be read anew for each pair of stars.
    if (!(lx.StarRunFrom && afterSecond >= lx.StarRunFrom && afterSecond <= lx.StarRunEnd)) {
        p = afterSecond;
        while (*p == '*') ++p;
        lx.StarRunFrom = afterSecond;
        lx.StarRunEnd = p;
    }
    p = lx.StarRunEnd;
    if (*p == ')') return finish(p + 1, t_starparen);
    // Only two stars are taken when no ")" closes the run; the rest are left for further tokens.
    return finish(afterSecond, t_starstar);
}

int Operator(CSharpLexer& lx, TCHAR ch)
{
    switch (ch) {
    case '=': return Next(lx, '=') ? t_op_eq : '=';
    case '!': return Next(lx, '=') ? t_op_ne : '!';
    case '&': return Next(lx, '&') ? t_op_land : Next(lx, '=') ? t_op_assignand : '&';
    case '|': return Next(lx, '|') ? t_op_lor : Next(lx, '=') ? t_op_assignor : '|';
    case '+': return Next(lx, '+') ? t_op_inc : Next(lx, '=') ? t_op_assignplus : '+';
    case '-': return Next(lx, '-') ? t_op_dec : Next(lx, '=') ? t_op_assignminus : Next(lx, '>') ? t_op_ptr : '-';
    case '^': return Next(lx, '=') ? t_op_assignoreor : '^';
    case '%': return Next(lx, '=') ? t_op_assignmod : '%';
    case '/':
        if (Next(lx, '*')) {
            SkipPast(lx, u"*/");
            return -1;
        }
        if (Next(lx, '/')) {
            while (*lx.Current && *lx.Current != '\r' && *lx.Current != '\n') ++lx.Current;
            // The line end is left unread for the whitespace skip, which counts it.
            return -1;
        }
        return Next(lx, '=') ? t_op_assigndivide : '/';
    case '<':
        if (Next(lx, '#')) {
            // Template markup: "<## ... ##>" or "<# ... #>".
            SkipPast(lx, Next(lx, '#') ? u"##>" : u"#>");
            return -1;
        }
        if (Next(lx, '=')) return t_op_le;
        // Both characters are tested before either is consumed, because in "a << b" the second "<"
        // must still be there for the shift test below.
        if (lx.Current[0] == '<' && lx.Current[1] == '=') {
            lx.Current += 2;
            return t_op_assignshiftleft;
        }
        return Next(lx, '<') ? t_op_shiftleft : '<';
    case '>':
        if (Next(lx, '=')) return t_op_ge;
        if (lx.Current[0] == '>' && lx.Current[1] == '=') {
            lx.Current += 2;
            return t_op_assignshiftright;
        }
        return Next(lx, '>') ? t_op_shiftright : '>';
    }
    return ch;
}

int String(CSharpLexer& lx, TCHAR)
{
    if (lx.Verbatim) {
        // The at sign before the quote belongs to the literal.
        if (lx.TokenStart > lx.LineStart && lx.TokenStart[-1] == '@') --lx.TokenStart;
        while (*lx.Current) {
            if (*lx.Current == '"') {
                // A doubled quote belongs to the contents: @"a""b" is a single token of seven
                // characters.
                if (lx.Current[1] == '"') {
                    lx.Current += 2;
                    continue;
                }
                ++lx.Current;
                lx.Verbatim = false;
                break;
            }
            // A verbatim string may span lines, so its line ends have to be counted on the way.
            Step(lx);
        }
        return t_string_literal;
    }
    while (const TCHAR c = *lx.Current) {
        if (c == '"') {
            ++lx.Current;
            break;
        }
        // The pair is passed as a whole. Otherwise the second backslash in "a\\" would seem to
        // escape the closing quote, and the string would run on.
        if (c == '\\' && (lx.Current[1] == '"' || lx.Current[1] == '\\')) {
            lx.Current += 2;
            continue;
        }
        if (c < 0x20 && c != '\b' && c != '\t' && c != '\f') {
            // A line end (or other control character) ends an unterminated string.
            Step(lx);
            break;
        }
        ++lx.Current;
    }
    return t_string_literal;
}

int Character(CSharpLexer& lx, TCHAR)
{
    while (const TCHAR c = *lx.Current) {
        if (c == '\'') {
            ++lx.Current;
            break;
        }
        if (c == '\\' && (lx.Current[1] == '\'' || lx.Current[1] == '\\')) {
            lx.Current += 2;
            continue;
        }
        // Unlike in String, a line end does not stop the literal, so it must be counted here.
        Step(lx);
    }
    return t_character_literal;
}

int Backslash(CSharpLexer& lx, TCHAR ch)
{
    const TCHAR c = *lx.Current;
    if (c && std::u16string_view(u"btnfr\"'\\").find(c) != std::u16string_view::npos) {
        ++lx.Current;
        return t_integer_literal;
    }
    // An identifier may begin with a Unicode escape. Identifier goes on from the u, which it
    // accepts as a letter.
    if (c == 'u' || c == 'U') return Identifier(lx, ch);
    return '\\';
}

int Directive(CSharpLexer& lx, TCHAR)
{
    // Preprocessing is not evaluated: the lines of every branch are parsed.
    while (*lx.Current && *lx.Current != '\r' && *lx.Current != '\n') ++lx.Current;
    return -1;
}

struct HandlerTable {
    Handler at[128];
    HandlerTable()
    {
        // Each slot gets a handler before the lines below replace some of them, so no lookup can
        // find an empty one.
        for (int c = 0; c < 128; ++c) at[c] = EndOfStream;
        for (int c = 'a'; c <= 'z'; ++c) at[c] = Identifier;
        for (int c = 'A'; c <= 'Z'; ++c) at[c] = Identifier;
        at['$'] = at['_'] = Identifier;
        for (int c = '0'; c <= '9'; ++c) at[c] = Number;
        for (char c : std::string_view(",:;?]`{}~")) at[static_cast<int>(c)] = Own;
        for (char c : std::string_view("!%&+-/<=>^|")) at[static_cast<int>(c)] = Operator;
        at['('] = OpenParen;
        at[')'] = CloseParen;
        at['['] = OpenBracket;
        at['*'] = Star;
        at['.'] = Dot;
        at['"'] = String;
        at['\''] = Character;
        at['\\'] = Backslash;
        at['#'] = Directive;
        at['@'] = At;
        at[' '] = Skip;
        at['\n'] = at['\r'] = LineEnd;
    }
};

const HandlerTable kHandlers;

} // namespace

void InitCSharpLexer(CSharpLexer& lexer, LPCTSTR text, CSharpParseValue* token, CSharpClassData* sink)
{
    lexer.Sink = sink;
    // A null text is read as an empty one. The lexer and its tokens point into the text and do not
    // copy it, so it must outlive them.
    lexer.Current = lexer.TokenStart = lexer.LineStart = text ? text : u"";
    lexer.Line = 1;
    lexer.Token = token;
    // Clears what one token leaves for the next, so a lexer that stopped midway through one text
    // can start on another.
    lexer.PendingKeyword = 0;
    lexer.ParenKeywords.clear();
    lexer.Verbatim = false;
    lexer.StarRunFrom = lexer.StarRunEnd = nullptr;
}

int ScanCSharpToken(CSharpLexer& lx)
{
    // A sink that stops the scan ends the stream as the end of the text would.
    if (lx.Sink && !lx.Sink->ContinueScan()) return -1;
    if (lx.Token) {
        lx.Token->Text = nullptr;
        lx.Token->Length = 0;
        lx.Token->ClearName();
    }
    int result = 0;
    // A token that runs over line ends (a verbatim string, a rank
    // specifier) is placed where it starts.
    int line = lx.Line;
    LPCTSTR lineStart = lx.LineStart;
    for (;;) {
        SkipWhitespace(lx);
        lx.TokenStart = lx.Current;
        line = lx.Line;
        lineStart = lx.LineStart;
        // Leaves result as the last round set it: 0 if the text ended at once, -1 if a comment or
        // directive came just before.
        if (!*lx.Current) break;
        const TCHAR ch = *lx.Current++;
        result = ch < 128 ? kHandlers.at[ch](lx, ch) : Identifier(lx, ch);
        if (result != -1) break;
    }
    if (lx.Token) {
        // The start is read only now because handlers may move it: At moves it past the at sign,
        // String back onto it.
        lx.Token->Text = lx.TokenStart;
        lx.Token->Length = static_cast<int>(lx.Current - lx.TokenStart);
        lx.Token->NameLength = 0;
        lx.Token->Line = line;
        lx.Token->Column = static_cast<int>(lx.TokenStart - lineStart);
    }
    // Only a plain 0 is replaced by the sink's end token; a -1 goes out unchanged.
    if (result == 0 && lx.Sink) result = lx.Sink->GetEndToken();
    return result;
}
