/*
 * Splits Java text into tokens, one per ScanJavaToken call. Each call skips white space, takes one
 * character and lets Dispatch choose a helper, which moves the cursor past the rest of the token
 * and returns its code. A helper's -1 means a comment or other skipped text, and the loop goes on.
 * All state sits in the JavaLexer; line ends go through PassLineEnd, which keeps Line and
 * LineStart in step. InitJavaLexer must run first, and the text must outlive the lexer and its
 * tokens, which point into it.
 */
#include "languages/java/JavaLexer.h"

#include <cwctype>

namespace {

// Indexed by code minus T_OP_INC, so the order must follow the constants: T_IDENTIFIER is entry
// 325 - 303 = 22.
constexpr const char* kNames[] = {
    "T_OP_INC", "T_OP_DEC", "T_OP_SHL", "T_OP_SHR", "T_OP_SHRR", "T_OP_GE", "T_OP_LE", "T_OP_EQ", "T_OP_NE", "T_OP_LAND", "T_OP_LOR",
    "T_ASS_MUL", "T_ASS_DIV", "T_ASS_MOD", "T_ASS_ADD", "T_ASS_SUB", "T_ASS_SHL", "T_ASS_SHR", "T_ASS_SHRR", "T_ASS_AND", "T_ASS_XOR",
    "T_ASS_OR", "T_IDENTIFIER", "T_INTEGER_LITERAL", "T_FLOAT_LITERAL", "T_STRING_LITERAL", "T_CHAR_LITERAL", "T_BOOLEAN_LITERAL",
    "T_NULL_LITERAL", "T_START_TEMLATE", "T_END_TEMLATE", "T_VOID", "T_SUPER", "T_THIS", "T_ASSERT", "T_VARARGS", "T_ENUM",
};

bool IsSpace(TCHAR ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f' || (ch >= 0x80 && std::iswspace(ch)); }
bool IsDigit(TCHAR ch) { return ch >= '0' && ch <= '9'; }
bool IsHex(TCHAR ch) { return IsDigit(ch) || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }
bool IsIdentChar(TCHAR ch) { return ch == '_' || ch == '$' || (ch & 0x80) || (ch < 0x80 && std::iswalnum(ch)) || (ch >= 0x80 && std::iswalnum(ch)); }

void NewLine(JavaLexer& lx, LPCTSTR after)
{
    ++lx.Line;
    lx.LineStart = after;
}

// Passes one line end at the cursor (CR LF counts once).
bool PassLineEnd(JavaLexer& lx)
{
    const TCHAR ch = *lx.Current;
    if (ch == '\r') {
        ++lx.Current;
        if (*lx.Current == '\n') ++lx.Current;
    } else if (ch == '\n') {
        ++lx.Current;
    } else {
        // The cursor has not moved, so a caller in a loop must step over the character itself or
        // it would never advance.
        return false;
    }
    NewLine(lx, lx.Current);
    return true;
}

void SkipWhitespace(JavaLexer& lx)
{
    while (*lx.Current && IsSpace(*lx.Current))
        if (!PassLineEnd(lx)) ++lx.Current;
}

// Skips to just past `close`, counting line ends; to the end of the text when absent.
void SkipPast(JavaLexer& lx, const char16_t* close)
{
    for (;;) {
        if (!*lx.Current) return;
        int i = 0;
        while (close[i] && lx.Current[i] == close[i]) ++i;
        // The terminator of close is reached only when all of it matched. The end of the text
        // matches none of its characters, so the comparison cannot run past it.
        if (!close[i]) {
            lx.Current += i;
            return;
        }
        if (!PassLineEnd(lx)) ++lx.Current;
    }
}

int Suffix(JavaLexer& lx, int code)
{
    // One type letter becomes part of the token but does not change the code the caller chose.
    const TCHAR ch = *lx.Current;
    if (ch == 'd' || ch == 'D' || ch == 'f' || ch == 'F' || ch == 'l' || ch == 'L') ++lx.Current;
    return code;
}

int Number(JavaLexer& lx, TCHAR first)
{
    if (first == '0' && IsDigit(*lx.Current)) {
        while (IsDigit(*lx.Current)) ++lx.Current;
        return Suffix(lx, T_INTEGER_LITERAL);
    }
    if (first == '0' && (*lx.Current == 'x' || *lx.Current == 'X')) {
        ++lx.Current;
        while (IsHex(*lx.Current)) ++lx.Current;
        // The loop above has taken F and D as hex digits, so in 0xFFL only the L is left for
        // Suffix.
        return Suffix(lx, T_INTEGER_LITERAL);
    }
    // first is a digit, or the point of a number such as .5, which Dispatch passes only when a
    // digit follows. An exponent is read only after at least one digit. Numbers that get this far,
    // 42 as well as 1.5e3, return T_FLOAT_LITERAL.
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
    return Suffix(lx, T_FLOAT_LITERAL);
}

int Identifier(JavaLexer& lx)
{
    while (*lx.Current && IsIdentChar(*lx.Current)) ++lx.Current;
    const int length = static_cast<int>(lx.Current - lx.TokenStart);
    // Every keyword is lower case and at most 12 characters long: other
    // identifiers skip the lookup (and the string it builds).
    const TCHAR first = *lx.TokenStart;
    if (length <= 12 && first >= 'a' && first <= 'z' && lx.Keywords) {
        auto it = lx.Keywords->find(std::u16string(lx.TokenStart, lx.Current));
        if (it != lx.Keywords->end()) {
            // Right after a dot, assert is taken as a member name, as in x.assert. Other keywords
            // keep their codes there.
            if (it->second == T_ASSERT && lx.AfterDot) return T_IDENTIFIER;
            return it->second;
        }
    }
    return T_IDENTIFIER;
}

// Looks ahead from just after a '<' to tell type arguments from a less-than, without moving the
// lexer's cursor. It counts nested brackets until they balance, and gives up at the end of the
// text or at a character that points to an expression. Map<K, List<V>> goes to depth 2 and back to
// 0, so the answer is true; i < n; meets the ';' and is false.
bool IsTypeArgumentList(LPCTSTR p)
{
    int depth = 1;
    bool extends = false;
    for (;;) {
        while (*p && *p <= ' ') ++p;
        if (!*p) return false;
        if (p[0] == '/' && p[1] == '*') {
            p += 2;
            while (*p && !(p[0] == '*' && p[1] == '/')) ++p;
            if (!*p) return false;
            p += 2;
            continue;
        }
        if (p[0] == '/' && p[1] == '/') {
            while (*p && *p != '\r' && *p != '\n') ++p;
            continue;
        }
        const TCHAR ch = *p;
        for (const char16_t* no = u"()|+=-!~^*\"';"; *no; ++no)
            if (ch == *no) return false;
        // A single '&' joins bounds, as in T extends A & B, so it is accepted only once extends
        // was seen. A double one is the logical operator and rules the list out.
        if (ch == '&') {
            if (!extends || p[1] == '&') return false;
        } else if (ch == '<') {
            ++depth;
        } else if (ch == '>') {
            if (--depth == 0) return true;
        } else if (ch == 'e' && std::u16string_view(p, 7) == u"extends" && IsSpace(p[7])) {
            extends = true;
            p += 7;
            continue;
        }
        ++p;
    }
}

bool Next(JavaLexer& lx, TCHAR ch)
{
    if (*lx.Current != ch) return false;
    ++lx.Current;
    return true;
}

// ch is already consumed, so the tests look at what follows it. Longer operators must be tried
// before their prefixes: with << tested first, <<= would come out as T_OP_SHL and '='.
int Operator(JavaLexer& lx, TCHAR ch)
{
    switch (ch) {
    case '!': return Next(lx, '=') ? T_OP_NE : '!';
    case '%': return Next(lx, '=') ? T_ASS_MOD : '%';
    case '&': return Next(lx, '&') ? T_OP_LAND : Next(lx, '=') ? T_ASS_AND : '&';
    case '*': return Next(lx, '=') ? T_ASS_MUL : '*';
    case '+': return Next(lx, '+') ? T_OP_INC : Next(lx, '=') ? T_ASS_ADD : '+';
    case '-': return Next(lx, '-') ? T_OP_DEC : Next(lx, '=') ? T_ASS_SUB : '-';
    case '=': return Next(lx, '=') ? T_OP_EQ : '=';
    case '^': return Next(lx, '=') ? T_ASS_XOR : '^';
    case '|': return Next(lx, '|') ? T_OP_LOR : Next(lx, '=') ? T_ASS_OR : '|';
    case '/':
        if (Next(lx, '*')) {
            SkipPast(lx, u"*/");
            return -1;
        }
        if (Next(lx, '/')) {
            while (*lx.Current && *lx.Current != '\r' && *lx.Current != '\n') ++lx.Current;
            return -1;
        }
        return Next(lx, '=') ? T_ASS_DIV : '/';
    case '<':
        if (lx.Current[0] == '<' && lx.Current[1] == '=') {
            lx.Current += 2;
            return T_ASS_SHL;
        }
        if (Next(lx, '<')) return T_OP_SHL;
        if (Next(lx, '=')) return T_OP_LE;
        // Text from <# to #>, or from <## to ##>, is skipped like a comment. The doubled form can
        // therefore hold a plain #> inside.
        if (Next(lx, '#')) {
            SkipPast(lx, Next(lx, '#') ? u"##>" : u"#>");
            return -1;
        }
        if (IsTypeArgumentList(lx.Current)) {
            ++lx.TypeArgumentDepth;
            return T_START_TEMLATE;
        }
        return '<';
    case '>':
        // While a type argument list is open, each '>' closes one level. The >> that ends Map<K,
        // List<V>> thus becomes two T_END_TEMLATE tokens, taking the depth from 2 to 0, and not a
        // shift.
        if (lx.TypeArgumentDepth > 0) {
            --lx.TypeArgumentDepth;
            return T_END_TEMLATE;
        }
        if (lx.Current[0] == '>' && lx.Current[1] == '>' && lx.Current[2] == '=') {
            lx.Current += 3;
            return T_ASS_SHRR;
        }
        if (lx.Current[0] == '>' && lx.Current[1] == '>') {
            lx.Current += 2;
            return T_OP_SHRR;
        }
        if (lx.Current[0] == '>' && lx.Current[1] == '=') {
            lx.Current += 2;
            return T_ASS_SHR;
        }
        if (Next(lx, '>')) return T_OP_SHR;
        return Next(lx, '=') ? T_OP_GE : '>';
    }
    return ch;
}

int Dispatch(JavaLexer& lx, TCHAR ch)
{
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || ch == '$' || ch == '_') return Identifier(lx);
    if (IsDigit(ch)) return Number(lx, ch);
    switch (ch) {
    case '(': case ')': case ',': case ':': case ';': case '?': case '[': case ']': case '`': case '{': case '}': case '~': case '@':
        return ch;
    case ' ':
        return -1;
    case '\n':
    case '\r':
        // PassLineEnd looks at the character under the cursor, so the consumed one is put back
        // first. That also lets it count CR LF as one line.
        --lx.Current;
        PassLineEnd(lx);
        return -1;
    case '.':
        // A point directly before a digit starts a number, so .5 is one token.
        if (IsDigit(*lx.Current)) return Number(lx, ch);
        if (lx.Current[0] == '.' && lx.Current[1] == '.') {
            lx.Current += 2;
            return T_VARARGS;
        }
        return '.';
    case '"':
        for (;;) {
            const TCHAR c = *lx.Current;
            if (!c) break;
            if (c == '"') {
                ++lx.Current;
                break;
            }
            // Only an escaped quote or backslash has to be taken as a pair. In "a\\" the pair uses
            // up both backslashes, so the quote after them closes the string.
            if (c == '\\' && (lx.Current[1] == '"' || lx.Current[1] == '\\')) {
                lx.Current += 2;
                continue;
            }
            // A line end, or a control character other than backspace, tab and form feed, ends an
            // unclosed string. One missing quote therefore cannot swallow the lines below.
            if (c < 0x20 && c != '\b' && c != '\t' && c != '\f') {
                if (!PassLineEnd(lx)) ++lx.Current;
                break;
            }
            ++lx.Current;
        }
        return T_STRING_LITERAL;
    case '\'':
        // Unlike a string, an open apostrophe runs on over line ends, counting them, up to the
        // next unescaped apostrophe or the end of the text.
        for (;;) {
            const TCHAR c = *lx.Current;
            if (!c) break;
            if (c == '\'') {
                ++lx.Current;
                break;
            }
            if (c == '\\' && (lx.Current[1] == '\'' || lx.Current[1] == '\\')) {
                lx.Current += 2;
                continue;
            }
            if (!PassLineEnd(lx)) ++lx.Current;
        }
        return T_CHAR_LITERAL;
    case '\\': {
        const TCHAR c = *lx.Current;
        if (c && std::u16string_view(u"btnfr\"'\\").find(c) != std::u16string_view::npos) {
            ++lx.Current;
            return T_INTEGER_LITERAL;
        }
        if (c == 'u') {
            ++lx.Current;
            while (IsHex(*lx.Current)) ++lx.Current;
            return T_INTEGER_LITERAL;
        }
        return '\\';
    }
    case '#':
        while (*lx.Current && *lx.Current != '\r' && *lx.Current != '\n') ++lx.Current;
        return -1;
    case '!': case '%': case '&': case '*': case '+': case '-': case '/': case '<': case '=': case '>': case '^': case '|':
        return Operator(lx, ch);
    }
    // Other control characters end the stream as the end of the text does.
    --lx.Current;
    // The cursor stays on the character, so a further scan stops here again.
    return 0;
}

} // namespace

void InitJavaLexer(JavaLexer& lexer, LPCTSTR text, JavaTokenInfo* token, JavaLexerSink* sink)
{
    lexer = JavaLexer{};
    lexer.Sink = sink;
    // A null text is scanned as an empty one.
    lexer.Current = lexer.TokenStart = lexer.LineStart = text ? text : u"";
    lexer.Token = token;
    // One table serves the whole scan, even if LoadKeywords publishes another in the meantime.
    lexer.Keywords = JavaKeywordsToTokens::Current();
}

int ScanJavaToken(JavaLexer& lx)
{
    // The sink is asked once per call, before anything is read. A refusal returns before the token
    // record is reset, so the record still describes the previous token.
    if (lx.Sink && !lx.Sink->ContinueScan(lx.Line, static_cast<int>(lx.Current - lx.LineStart))) return -1;
    if (lx.Token) {
        lx.Token->Text = nullptr;
        lx.Token->Length = 0;
        lx.Token->ParserField = 0;
    }
    int result;
    do {
        SkipWhitespace(lx);
        lx.TokenStart = lx.Current;
        if (!*lx.Current) {
            result = 0;
            break;
        }
        const TCHAR ch = *lx.Current++;
        // Characters from 128 up that are not white space start an identifier without a further
        // test. The first character is consumed before the helper runs, and helpers such as
        // Operator rely on that.
        result = ch < 128 ? Dispatch(lx, ch) : Identifier(lx);
    } while (result == -1);
    if (lx.Token) {
        lx.Token->Text = lx.TokenStart;
        lx.Token->Length = static_cast<int>(lx.Current - lx.TokenStart);
        lx.Token->Reserved = 0;
        // Filled in after the loop, so comments skipped on the way are already counted. Lines
        // start at 1, columns at 0.
        lx.Token->Line = lx.Line;
        lx.Token->Column = static_cast<int>(lx.TokenStart - lx.LineStart);
    }
    // Set only from a finished token, so a comment between the dot and the next word does not
    // disturb it.
    lx.AfterDot = result == '.';
    // At the end of the text the sink's answer replaces the 0, which lets it deliver a token of
    // its own choice.
    if (result == 0 && lx.Sink) result = lx.Sink->GetEndToken();
    return result;
}

CString JavaTokenName(int code)
{
    switch (code) {
    case 0: return u"[end of file]";
    case 7: return u"'\\a'";
    case 8: return u"'\\b'";
    case 9: return u"'\\t'";
    case 10: return u"'\\n'";
    case 11: return u"'\\v'";
    case 12: return u"'\\f'";
    case 13: return u"'\\r'";
    case 256: return u"[error]";
    }
    if (code >= T_ABSTRACT && code <= T_WHILE) {
        CString name(u"T_");
        // Keywords are lower-case ASCII, so subtracting 32 gives capitals: code 302 is "while" and
        // becomes T_WHILE.
        for (const char16_t* p = JavaKeywordsToTokens::KeywordText(code); *p; ++p) name += static_cast<TCHAR>(*p - 32);
        return name;
    }
    if (code >= T_OP_INC && code <= T_ENUM) {
        CString name;
        for (const char* p = kNames[code - T_OP_INC]; *p; ++p) name += static_cast<TCHAR>(*p);
        return name;
    }
    CString name;
    // Control characters and surrogate halves cannot be shown by themselves and are spelled as
    // numbers. Code 59 gives ';' in apostrophes, code 130 gives "char 130".
    if (code >= 0x20 && code < 0x10000 && code != 0x7f && !(code >= 0x80 && code < 0xa0) && !(code >= 0xd800 && code < 0xe000)) {
        name += u'\'';
        name += static_cast<TCHAR>(code);
        name += u'\'';
        return name;
    }
    std::string digits = "char " + std::to_string(code);
    for (char c : digits) name += static_cast<TCHAR>(c);
    return name;
}
