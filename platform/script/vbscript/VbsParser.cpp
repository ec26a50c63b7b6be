// Lexer and recursive-descent parser for VBScript.
#include "platform/script/vbscript/VbsParser.h"

#include "platform/com/comutil.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vbs {

namespace {

// Token kinds. Newline stands for both a line break and ':', so one test ends a statement in
// either form. The order matters: MemberName treats every kind from KAnd onward as a word, so
// punctuation must stay above KAnd and new keywords below it.
enum class T {
    End, Newline, Ident, Number, String, Date,
    LParen, RParen, Comma, Dot, Eq, Ne, Lt, Gt, Le, Ge,
    Plus, Minus, Star, Slash, Backslash, Caret, Amp,
    // keywords
    KAnd, KByRef, KByVal, KCall, KCase, KClass, KConst, KDefault, KDim, KDo, KEach, KElse, KElseIf, KEmpty,
    KEnd, KEqv, KErase, KError, KExit, KExplicit, KFalse, KFor, KFunction, KGet, KGoto, KIf, KImp, KIn, KIs,
    KLet, KLoop, KMe, KMod, KNew, KNext, KNot, KNothing, KNull, KOn, KOption, KOr, KPreserve, KPrivate,
    KProperty, KPublic, KRandomize, KReDim, KRem, KResume, KSelect, KSet, KStep, KSub, KThen, KTo, KTrue,
    KUntil, KWend, KWhile, KWith, KXor,
};

// Looks up folded words, so keywords match in whatever case the script writes them. The keys here
// must stay in the lower-case form that FoldName yields, or the lookup in Next would miss them.
const std::unordered_map<std::u16string, T>& Keywords()
{
    static const std::unordered_map<std::u16string, T> map = {
        {u"and", T::KAnd}, {u"byref", T::KByRef}, {u"byval", T::KByVal}, {u"call", T::KCall},
        {u"case", T::KCase}, {u"class", T::KClass}, {u"const", T::KConst}, {u"default", T::KDefault},
        {u"dim", T::KDim}, {u"do", T::KDo}, {u"each", T::KEach}, {u"else", T::KElse}, {u"elseif", T::KElseIf},
        {u"empty", T::KEmpty}, {u"end", T::KEnd}, {u"eqv", T::KEqv}, {u"erase", T::KErase},
        {u"error", T::KError}, {u"exit", T::KExit}, {u"explicit", T::KExplicit}, {u"false", T::KFalse},
        {u"for", T::KFor}, {u"function", T::KFunction}, {u"get", T::KGet}, {u"goto", T::KGoto}, {u"if", T::KIf},
        {u"imp", T::KImp}, {u"in", T::KIn}, {u"is", T::KIs}, {u"let", T::KLet}, {u"loop", T::KLoop},
        {u"me", T::KMe}, {u"mod", T::KMod}, {u"new", T::KNew}, {u"next", T::KNext}, {u"not", T::KNot},
        {u"nothing", T::KNothing}, {u"null", T::KNull}, {u"on", T::KOn}, {u"option", T::KOption},
        {u"or", T::KOr}, {u"preserve", T::KPreserve}, {u"private", T::KPrivate}, {u"property", T::KProperty},
        {u"public", T::KPublic}, {u"randomize", T::KRandomize}, {u"redim", T::KReDim}, {u"rem", T::KRem},
        {u"resume", T::KResume}, {u"select", T::KSelect}, {u"set", T::KSet}, {u"step", T::KStep},
        {u"sub", T::KSub}, {u"then", T::KThen}, {u"to", T::KTo}, {u"true", T::KTrue}, {u"until", T::KUntil},
        {u"wend", T::KWend}, {u"while", T::KWhile}, {u"with", T::KWith}, {u"xor", T::KXor},
    };
    return map;
}

// Words that are keywords but may still name things (members, variables).
bool IsSoftKeyword(T t)
{
    // These words have a meaning only in a fixed place, such as Default after Public or Explicit
    // after Option. Elsewhere IsNameToken lets them name variables and procedures, so "error = 1"
    // is an assignment. A word added here must not be one that StatementBody already switches on,
    // or its statement form would win.
    switch (t) {
    case T::KDefault: case T::KError: case T::KExplicit: case T::KGet: case T::KPreserve: case T::KResume:
        return true;
    default:
        return false;
    }
}

// One lexical unit. Keywords also carry their spelling in text, because after a dot they serve as
// member names; punctuation leaves text empty.
struct Token {
    T type = T::End;
    Pos pos;
    std::u16string text;  // identifier as written, string contents
    Value value;          // numbers, dates
    bool spaceBefore = false;  // ".b" after a blank starts a With member, not a member of what precedes
};

// Code units above 0x7F count as letters, so names in other scripts work without a character
// table. Next skips IsSpace characters first, which keeps the no-break space 0xA0 from starting a
// name.
bool IsIdentStart(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 0x7F; }
bool IsIdentChar(char16_t c) { return IsIdentStart(c) || (c >= u'0' && c <= u'9') || c == u'_'; }
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0 || c == 0x0B || c == 0x0C; }

// Turns the whole text into tokens in one forward pass. i_ is the read position; line_ and
// lineStart_ turn it into zero-based line and column pairs. The first bad character throws a
// CompileError, so no partial token list comes out.
class Lexer {
public:
    explicit Lexer(std::u16string_view text) : s_(text) {}

    std::vector<Token> Run()
    {
        // The result ends with exactly one End token, even for empty text. Parser::Peek and
        // Parser::Advance count on that: they clamp to the last token and have no other bounds
        // check.
        std::vector<Token> out;
        while (true) {
            Token t = Next();
            const bool end = t.type == T::End;
            // Leading and repeated Newline tokens are dropped, so blank lines cost nothing. The
            // first of a run is the one kept: in "a :" followed by a line break the ':' token
            // survives, and its next token lies on another line, which is how IsColon tells it
            // from a ':' between two statements.
            if (t.type == T::Newline && (out.empty() || out.back().type == T::Newline)) {
                if (!end) continue;
            }
            out.push_back(std::move(t));
            if (end) break;
        }
        return out;
    }

private:
    [[noreturn]] void Fail(int number, Pos pos) { throw CompileError{number, pos}; }
    Pos Here() const { return Pos{line_, static_cast<int>(i_ - lineStart_)}; }
    // Returns 0 past the end, so looking one or two characters ahead needs no length check. The 0
    // matches no digit, letter or delimiter, and scans that use At stop there.
    char16_t At(std::size_t k) const { return k < s_.size() ? s_[k] : 0; }

    // Call this only after i_ has moved past the line break, since i_ becomes column 0 of the new
    // line. Parse splits the text by the same rules, so line_ also indexes Program::lines.
    void NewLine()
    {
        ++line_;
        lineStart_ = i_;
    }

    // Stops in front of the line break and leaves it unread, so a comment at the end of a line
    // still yields the Newline that ends the statement.
    void SkipToLineEnd()
    {
        while (i_ < s_.size() && s_[i_] != u'\n' && s_[i_] != u'\r') ++i_;
    }

    // Reads one token. Blanks, continuations and comments are skipped first; then the tests run in
    // an order that matters, with the With dot, numbers and &H or &O tried before the
    // single-character operators that share their first character.
    Token Next()
    {
        // Loops because a skipped continuation or comment may be followed by more blanks, another
        // continuation or another comment.
        for (;;) {
            while (i_ < s_.size() && IsSpace(s_[i_])) ++i_;
            if (i_ >= s_.size()) return Make(T::End, Here());
            const char16_t c = s_[i_];
            if (c == u'_') {
                // A continuation: '_' then only blanks to the end of the line.
                std::size_t k = i_ + 1;
                while (k < s_.size() && IsSpace(s_[k])) ++k;
                // The line break after '_' is consumed here without a token, so the statement goes
                // on, while NewLine still counts the line to keep later positions right. A '_'
                // that directly follows a name never gets here: it is a name character, so a
                // continuation needs a blank in front of it.
                if (k >= s_.size() || s_[k] == u'\r' || s_[k] == u'\n') {
                    i_ = k;
                    if (i_ < s_.size() && s_[i_] == u'\r') ++i_;
                    if (i_ < s_.size() && s_[i_] == u'\n') ++i_;
                    NewLine();
                    continue;
                }
                // An underscore with anything else after it is an invalid character, which also
                // means that no unbracketed name can begin with one.
                Fail(1032, Here());
            }
            if (c == u'\'') {
                SkipToLineEnd();
                continue;
            }
            break;
        }
        const Pos pos = Here();
        const char16_t c = s_[i_];
        // Tells "Foo .Bar", a call of Foo with a With member as its argument, from "Foo.Bar", a
        // member access. The character before the dot decides, and Postfix reads the result from
        // spaceBefore. A dot with a digit after it is left for Number, so "Foo .5" passes 0.5.
        if (c == u'.' && !(At(i_ + 1) >= u'0' && At(i_ + 1) <= u'9') && i_ > 0 && (IsSpace(s_[i_ - 1]) || s_[i_ - 1] == u'(' || s_[i_ - 1] == u',')) {
            ++i_;
            Token t = Make(T::Dot, pos);
            t.spaceBefore = true;
            return t;
        }
        if (c == u'\r' || c == u'\n') {
            // CR LF, a lone CR and a lone LF each count as one line break.
            if (c == u'\r' && At(i_ + 1) == u'\n') ++i_;
            ++i_;
            NewLine();
            return Make(T::Newline, pos);
        }
        // A ':' gives a Newline token but does not call NewLine, so the tokens on both sides keep
        // the same line number. IsColon depends on that.
        if (c == u':') {
            ++i_;
            return Make(T::Newline, pos);
        }
        if (IsIdentStart(c)) {
            std::size_t start = i_;
            while (i_ < s_.size() && IsIdentChar(s_[i_])) ++i_;
            // The limit is on the name as written: 255 characters pass and 256 fail. Bracketed
            // names take another path and are not measured.
            if (i_ - start > 255) Fail(1030, pos);
            std::u16string word(s_.substr(start, i_ - start));
            const std::u16string folded = vesk::com::FoldName(word);
            auto it = Keywords().find(folded);
            if (it != Keywords().end()) {
                // Rem is a comment only as a whole word, so "remark" stays a name. The recursion
                // is one level deep, because after the skip only a line break or the end of the
                // text can follow.
                if (it->second == T::KRem) {
                    SkipToLineEnd();
                    return Next();
                }
                Token t = Make(it->second, pos);
                t.text = std::move(word);
                return t;
            }
            Token t = Make(T::Ident, pos);
            t.text = std::move(word);
            return t;
        }
        // A name in brackets is always an Ident, with no keyword lookup, so [end] or [my name] can
        // name a variable or member. The brackets are not part of the text, and the closing one
        // must be on the same line.
        if (c == u'[') {
            std::size_t start = ++i_;
            while (i_ < s_.size() && s_[i_] != u']' && s_[i_] != u'\n' && s_[i_] != u'\r') ++i_;
            if (At(i_) != u']') Fail(1032, pos);
            Token t = Make(T::Ident, pos);
            t.text = std::u16string(s_.substr(start, i_ - start));
            ++i_;
            return t;
        }
        if ((c >= u'0' && c <= u'9') || (c == u'.' && At(i_ + 1) >= u'0' && At(i_ + 1) <= u'9')) return Number(pos);
        // Must come before the switch, which would otherwise return Amp for the '&' and leave
        // "HFF" to be read as a name.
        if (c == u'&' && (At(i_ + 1) == u'H' || At(i_ + 1) == u'h' || At(i_ + 1) == u'O' || At(i_ + 1) == u'o'))
            return Radix(pos);
        if (c == u'"') return String(pos);
        if (c == u'#') return DateLiteral(pos);
        // From here i_ is already past c, so the two-character operators below look at At(i_), not
        // At(i_ + 1).
        ++i_;
        switch (c) {
        case u'(': return Make(T::LParen, pos);
        case u')': return Make(T::RParen, pos);
        case u',': return Make(T::Comma, pos);
        case u'.': return Make(T::Dot, pos);
        case u'=': return Make(T::Eq, pos);
        case u'+': return Make(T::Plus, pos);
        case u'-': return Make(T::Minus, pos);
        case u'*': return Make(T::Star, pos);
        case u'/': return Make(T::Slash, pos);
        case u'\\': return Make(T::Backslash, pos);
        case u'^': return Make(T::Caret, pos);
        case u'&': return Make(T::Amp, pos);
        case u'<':
            if (At(i_) == u'>') { ++i_; return Make(T::Ne, pos); }
            if (At(i_) == u'=') { ++i_; return Make(T::Le, pos); }
            return Make(T::Lt, pos);
        case u'>':
            if (At(i_) == u'=') { ++i_; return Make(T::Ge, pos); }
            return Make(T::Gt, pos);
        default:
            Fail(1032, pos);
        }
    }

    Token Make(T type, Pos pos)
    {
        Token t;
        t.type = type;
        t.pos = pos;
        return t;
    }

    // Collects the literal as plain ASCII for strtod, then picks the narrowest type for its value.
    // real records a fraction or an exponent, either of which forces a Double even when the value
    // is whole.
    Token Number(Pos pos)
    {
        std::string digits;
        bool real = false;
        while (At(i_) >= u'0' && At(i_) <= u'9') digits += static_cast<char>(s_[i_++]);
        if (At(i_) == u'.' && At(i_ + 1) >= u'0' && At(i_ + 1) <= u'9') {
            real = true;
            digits += static_cast<char>(s_[i_++]);
            while (At(i_) >= u'0' && At(i_) <= u'9') digits += static_cast<char>(s_[i_++]);
        } else if (At(i_) == u'.' && !IsIdentStart(At(i_ + 1))) {
            // "1." with no digit after the dot is a Double. When a letter follows, the dot is left
            // unread for the next token.
            real = true;
            ++i_;
        }
        // The 'e' belongs to the number only if a digit, or a sign and a digit, comes after it.
        // Otherwise it stays unread and the test for a following name character rejects it, so
        // "1e" fails with 1025.
        if ((At(i_) == u'e' || At(i_) == u'E') &&
            ((At(i_ + 1) >= u'0' && At(i_ + 1) <= u'9') ||
             ((At(i_ + 1) == u'+' || At(i_ + 1) == u'-') && At(i_ + 2) >= u'0' && At(i_ + 2) <= u'9'))) {
            real = true;
            digits += 'e';
            ++i_;
            if (s_[i_] == u'+' || s_[i_] == u'-') digits += static_cast<char>(s_[i_++]);
            int n = 0;
            while (At(i_) >= u'0' && At(i_) <= u'9') {
                digits += static_cast<char>(s_[i_++]);
                // Counts digits and not size, so a seventh exponent digit fails even in 1e0000001.
                // Shorter exponents that are still too large, such as 1e999, become infinite in
                // strtod and fail the isfinite test.
                if (++n > 6) Fail(1031, pos);
            }
        }
        if (At(i_) == u'&' && !real) ++i_;  // a Long type suffix
        if (IsIdentChar(At(i_))) Fail(1025, Here());
        Token t = Make(T::Number, pos);
        const double d = std::strtod(digits.c_str(), nullptr);
        if (!std::isfinite(d)) Fail(1031, pos);
        // 32767 becomes an Integer, 32768 a Long and 2147483648 a Double; 1.0 is a Double because
        // real is set. A minus sign is not part of the literal but a unary operator, so -32768 is
        // the negation of a Long.
        if (!real && d <= 32767) t.value = Value::I2(static_cast<SHORT>(d));
        else if (!real && d <= 2147483647.0) t.value = Value::I4(static_cast<LONG>(d));
        else t.value = Value::R8(d);
        return t;
    }

    // Reads &H and &O literals as bit patterns, so large values turn negative. At least one digit
    // must follow the prefix.
    Token Radix(Pos pos)
    {
        const bool hex = s_[i_ + 1] == u'H' || s_[i_ + 1] == u'h';
        i_ += 2;
        unsigned long long v = 0;
        int n = 0;
        for (;; ++i_, ++n) {
            const char16_t c = At(i_);
            int d;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
            else break;
            // An 8 or 9 in an octal literal is an error and does not end the number.
            if (!hex && d > 7) Fail(1031, pos);
            v = v * (hex ? 16 : 8) + static_cast<unsigned>(d);
            // Checked after each digit, so v is at most 0xFFFFFFFF before the next multiplication
            // and cannot wrap in 64 bits, however many digits follow.
            if (v > 0xFFFFFFFFULL) Fail(1031, pos);
        }
        if (n == 0) Fail(1031, pos);
        bool isLong = false;
        if (At(i_) == u'&') {
            ++i_;
            isLong = true;
        }
        Token t = Make(T::Number, pos);
        // Up to 16 bits the pattern is read as an Integer: &HFFFF is -1 and &H8000 is -32768. The
        // trailing '&' keeps it a Long, so &HFFFF& is 65535. Wider values are Longs as well, and
        // &HFFFFFFFF is -1.
        if (!isLong && v <= 0xFFFF) t.value = Value::I2(static_cast<SHORT>(static_cast<unsigned short>(v)));
        else t.value = Value::I4(static_cast<LONG>(static_cast<unsigned>(v)));
        return t;
    }

    Token String(Pos pos)
    {
        ++i_;
        std::u16string text;
        for (;;) {
            // A string cannot span lines, and '_' inside one is ordinary text. The error is placed
            // at the opening quote, not where the line ends.
            if (i_ >= s_.size() || s_[i_] == u'\n' || s_[i_] == u'\r') Fail(1033, pos);
            if (s_[i_] == u'"') {
                // Two quotes inside a string stand for one: the source "a""b" gives a"b. A quote
                // followed by anything else closes the string.
                if (At(i_ + 1) == u'"') {
                    text += u'"';
                    i_ += 2;
                    continue;
                }
                ++i_;
                break;
            }
            text += s_[i_++];
        }
        Token t = Make(T::String, pos);
        t.text = std::move(text);
        return t;
    }

    // Takes the text between two '#' on one line and converts it while lexing, so an impossible
    // date is a compile error and not a run-time one. The fixed US English locale makes a script
    // mean the same date on every machine.
    Token DateLiteral(Pos pos)
    {
        const std::size_t start = ++i_;
        while (i_ < s_.size() && s_[i_] != u'#' && s_[i_] != u'\n' && s_[i_] != u'\r') ++i_;
        if (At(i_) != u'#') Fail(1034, pos);
        std::u16string text(s_.substr(start, i_ - start));
        ++i_;
        DATE d = 0;
        // Date literals are always written month/day/year.
        if (FAILED(VarDateFromStr(text.c_str(), 0x0409, 0, &d))) Fail(1045, pos);
        Token t = Make(T::Date, pos);
        t.value = Value::Date(d);
        return t;
    }

    // A view, not a copy: the text must outlive the Lexer. Tokens copy their text and do not
    // depend on it.
    std::u16string_view s_;
    std::size_t i_ = 0;
    std::size_t lineStart_ = 0;
    int line_ = 0;
};

// Limits how far the parser recurses, so deeply nested text ends in error 28 and not in a stack
// overflow. Blocks, statements, expressions and postfix chains each count one, so a parenthesis
// costs two: in a top-level "x = ((1))" up to 98 nested pairs fit.
constexpr int kMaxDepth = 200;
// Evaluating and freeing a tree recurse along its height: long operator
// chains (a + b + c ...) are limited as nesting is.
constexpr int kMaxHeight = 1000;

// Recursive descent over the finished token list. Program drives TopLevel, which sends procedures
// and classes to their own lists and everything else through Statement; Expression starts a chain
// of methods, one per precedence level. The first error throws a CompileError and the parser is
// then done. References from Peek and Advance stay valid because t_ is never changed after
// construction.
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    // An expression program is one Assign statement with a value and no target, and nothing but
    // line breaks may surround the expression. Otherwise the text is parsed as a full script.
    ProgramP Program(bool expression)
    {
        auto prog = std::make_shared<vbs::Program>();
        prog_ = prog.get();
        if (expression) {
            SkipNewlines();
            auto s = MakeStmt(StmtKind::Assign, Peek().pos);
            s->value = Expression();
            SkipNewlines();
            if (Peek().type != T::End) Fail(1025);
            prog->body.push_back(std::move(s));
            return prog;
        }
        SkipNewlines();
        // Option Explicit is accepted only here, ahead of the first statement. Later on, the
        // Option token cannot start a statement and fails with 1024.
        if (Peek().type == T::KOption) {
            Advance();
            Expect(T::KExplicit, 1002);
            prog->optionExplicit = true;
            EndOfStatement();
        }
        while (Peek().type != T::End) {
            if (Peek().type == T::Newline) {
                Advance();
                continue;
            }
            TopLevel(prog->body);
        }
        return prog;
    }

private:
    // Reports the current token's position, so whether a caller has already advanced decides where
    // the error is shown. Use FailAt to point at something already read.
    [[noreturn]] void Fail(int number) { throw CompileError{number, Peek().pos}; }
    [[noreturn]] void FailAt(int number, Pos pos) { throw CompileError{number, pos}; }
    const Token& Peek(std::size_t k = 0) const { return t_[std::min(p_ + k, t_.size() - 1)]; }
    // Returns the token it steps over. On the End token it stays put, so repeated calls at the end
    // of the text are harmless and keep returning End.
    const Token& Advance()
    {
        const Token& t = t_[p_];
        if (p_ + 1 < t_.size()) ++p_;
        return t;
    }
    bool Accept(T type)
    {
        if (Peek().type != type) return false;
        Advance();
        return true;
    }
    void Expect(T type, int number)
    {
        if (!Accept(type)) Fail(number);
    }
    void SkipNewlines()
    {
        while (Peek().type == T::Newline) Advance();
    }
    // The end of the text closes a statement too, but End is not consumed: enclosing blocks must
    // still see it to report their missing terminator.
    void EndOfStatement()
    {
        if (Peek().type == T::End) return;
        if (Peek().type != T::Newline) Fail(1025);
        Advance();
    }
    bool AtStatementEnd() const
    {
        const T k = Peek().type;
        // Else and End If count only while lineIf_ is above zero. Without that, "If a Then Foo
        // Else Bar" would try to read Else as the first argument of Foo.
        if (k == T::Newline || k == T::End) return true;
        // Inside a single-line If, Else and End If end a statement too.
        return lineIf_ > 0 && (k == T::KElse || (k == T::KEnd && Peek(1).type == T::KIf));
    }

    // Scope guard for depth_: each recursive method holds one while it runs, so the count drops
    // again on every way out. When the constructor throws, its destructor does not run and the
    // count stays raised, which is harmless because the exception ends the parse.
    struct Depth {
        explicit Depth(Parser& p) : p(p)
        {
            if (++p.depth_ > kMaxDepth) p.Fail(28);
        }
        ~Depth() { --p.depth_; }
        Parser& p;
    };

    StmtP MakeStmt(StmtKind kind, Pos pos)
    {
        auto s = std::make_unique<Stmt>();
        s->kind = kind;
        s->pos = pos;
        return s;
    }
    ExprP MakeExpr(ExprKind kind, Pos pos)
    {
        auto e = std::make_unique<Expr>();
        e->kind = kind;
        e->pos = pos;
        return e;
    }

    // A name: an identifier, or a keyword that may name things.
    bool IsNameToken(const Token& t) const { return t.type == T::Ident || IsSoftKeyword(t.type); }
    std::u16string Name(int number = 1010)
    {
        if (!IsNameToken(Peek())) Fail(number);
        return Advance().text;
    }
    // After a dot any word is a member name.
    std::u16string MemberName()
    {
        const Token& t = Peek();
        // Keywords pass because the lexer kept their spelling, so obj.End and obj.Next work.
        // Punctuation sorts before KAnd and is refused.
        if (t.type == T::Ident || (t.type >= T::KAnd && !t.text.empty())) return Advance().text;
        Fail(1010);
    }

    // ---------------------------------------------------------------
    // Declarations at the top level: procedures and classes are hoisted.
    void TopLevel(Block& body)
    {
        const Token& t = Peek();
        bool isPublic = true;
        if (t.type == T::KPublic || t.type == T::KPrivate) {
            isPublic = t.type == T::KPublic;
            const T next = Peek(1).type;
            // Looks one token ahead before consuming Public or Private, because Procedure expects
            // to start at Sub or Function while a variable list starts at the name.
            if (next == T::KSub || next == T::KFunction || next == T::KDefault) {
                Advance();
                Accept(T::KDefault);
                prog_->procs.push_back(Procedure(isPublic));
                return;
            }
            // Property procedures need a class around them; the error points at the word Property
            // and not at the access word before it.
            if (next == T::KProperty) FailAt(1048, Peek(1).pos);
            // Public/Private variable declarations.
            const Pos pos = Advance().pos;
            if (Peek().type == T::KConst) {
                Advance();
                body.push_back(ConstStmt(pos));
                EndOfStatement();
                return;
            }
            auto s = MakeStmt(StmtKind::Dim, pos);
            DimList(*s);
            body.push_back(std::move(s));
            EndOfStatement();
            return;
        }
        if (t.type == T::KSub || t.type == T::KFunction) {
            prog_->procs.push_back(Procedure(true));
            return;
        }
        if (t.type == T::KProperty) Fail(1048);
        if (t.type == T::KClass) {
            prog_->classes.push_back(Class());
            return;
        }
        body.push_back(Statement());
    }

    // Parses a Sub, Function or Property from its keyword through the End line. The access word
    // and Default must already be consumed; Class sets isDefault afterwards.
    ProcP Procedure(bool isPublic)
    {
        auto proc = std::make_shared<Proc>();
        proc->isPublic = isPublic;
        proc->pos = Peek().pos;
        ExitKind exitKind;
        T endWord;
        if (Accept(T::KSub)) {
            proc->kind = ProcKind::Sub;
            exitKind = ExitKind::Sub;
            endWord = T::KSub;
        } else if (Accept(T::KFunction)) {
            proc->kind = ProcKind::Function;
            exitKind = ExitKind::Function;
            endWord = T::KFunction;
        } else {
            Expect(T::KProperty, 1050);
            if (Accept(T::KGet)) proc->kind = ProcKind::PropertyGet;
            else if (Accept(T::KLet)) proc->kind = ProcKind::PropertyLet;
            else if (Accept(T::KSet)) proc->kind = ProcKind::PropertySet;
            else Fail(1049);
            exitKind = ExitKind::Property;
            endWord = T::KProperty;
        }
        proc->rawName = Name();
        proc->name = vesk::com::FoldName(proc->rawName);
        if (Accept(T::LParen)) {
            if (!Accept(T::RParen)) {
                // ByRef is the default, so the word is accepted and leaves no mark. Names are
                // compared folded, so (a, A) fails with 1041. Empty parentheses after a name only
                // flag the parameter as an array.
                do {
                    Param prm;
                    if (Accept(T::KByVal)) prm.byVal = true;
                    else Accept(T::KByRef);
                    prm.rawName = Name();
                    prm.name = vesk::com::FoldName(prm.rawName);
                    if (Accept(T::LParen)) {
                        Expect(T::RParen, 1006);
                        prm.isArray = true;
                    }
                    for (const auto& other : proc->params)
                        if (other.name == prm.name) Fail(1041);
                    proc->params.push_back(std::move(prm));
                } while (Accept(T::Comma));
                Expect(T::RParen, 1006);
            }
        }
        // A Let or Set receives the assigned value as a parameter, so an empty list could not take
        // it.
        if ((proc->kind == ProcKind::PropertyLet || proc->kind == ProcKind::PropertySet) && proc->params.empty())
            Fail(1054);
        EndOfStatement();
        // StatementBody compares Exit Sub, Exit Function and Exit Property with the top of this
        // stack. The loop counters need no such saving: BlockUntil refuses procedures inside
        // blocks, so both are zero whenever a body starts.
        exitKinds_.push_back(exitKind);
        // Only the matching End word stops the body. "End Function" inside a Sub goes on to
        // Statement and fails there with 1024, while reaching the end of the text gives 1014.
        BlockUntil(proc->body, [&] { return Peek().type == T::KEnd && Peek(1).type == endWord; }, 1014);
        exitKinds_.pop_back();
        // BlockUntil leaves its terminator unread, and the stop test has proved that End and the
        // matching word are the next two tokens.
        Advance();
        Advance();
        EndOfStatement();
        return proc;
    }

    // Reads members until End Class. Only procedures and field declarations may appear; any other
    // statement fails with 1024.
    ClassP Class()
    {
        auto cls = std::make_shared<ClassDef>();
        cls->pos = Advance().pos;
        cls->rawName = Name();
        cls->name = vesk::com::FoldName(cls->rawName);
        EndOfStatement();
        bool haveDefault = false;
        for (;;) {
            SkipNewlines();
            const Token& t = Peek();
            if (t.type == T::End) Fail(1047);
            if (t.type == T::KEnd) {
                Advance();
                Expect(T::KClass, 1047);
                EndOfStatement();
                break;
            }
            bool isPublic = true;
            bool isDefault = false;
            bool hadAccess = false;
            if (t.type == T::KPublic || t.type == T::KPrivate) {
                isPublic = t.type == T::KPublic;
                hadAccess = true;
                Advance();
                // Default is looked for only after an access word, and Private Default is refused
                // with 1057.
                if (Peek().type == T::KDefault) {
                    if (!isPublic) Fail(1057);
                    Advance();
                    isDefault = true;
                }
            }
            const T k = Peek().type;
            if (k == T::KSub || k == T::KFunction || k == T::KProperty) {
                ProcP proc = Procedure(isPublic);
                proc->isDefault = isDefault;
                // A class has at most one default member, and a Property Let or Set cannot be it.
                // The position reported is that of the Sub, Function or Property keyword.
                if (isDefault) {
                    if (proc->kind != ProcKind::PropertyGet && proc->kind != ProcKind::Function &&
                        proc->kind != ProcKind::Sub)
                        FailAt(1058, proc->pos);
                    if (haveDefault) FailAt(1052, proc->pos);
                    haveDefault = true;
                }
                if ((proc->name == u"class_initialize" || proc->name == u"class_terminate") && !proc->params.empty())
                    FailAt(1053, proc->pos);
                cls->procs.push_back(std::move(proc));
                continue;
            }
            if (isDefault) Fail(1058);
            // Fields come from Dim, Public or Private lists. Plain Dim makes public fields, since
            // isPublic starts out true. The temporary statement only lets DimList be reused; its
            // items are moved out.
            if (k == T::KDim || hadAccess) {
                if (k == T::KDim) Advance();
                Stmt tmp;
                DimList(tmp);
                for (auto& item : tmp.items) cls->fields.push_back(ClassField{std::move(item), isPublic});
                EndOfStatement();
                continue;
            }
            Fail(1024);
        }
        return cls;
    }

    // Statements until `stop` holds; failNumber when the text ends first.
    template <class Stop>
    void BlockUntil(Block& block, Stop stop, int failNumber)
    {
        // Blocks recurse through Statement, so both hold a Depth and each nested block uses up two
        // levels.
        Depth d(*this);
        for (;;) {
            SkipNewlines();
            // Tested before stop, so no terminator test has to handle End, and an unclosed block
            // always reports the number its caller chose.
            if (Peek().type == T::End) Fail(failNumber);
            if (stop()) return;
            const T k = Peek().type;
            // A declaration that belongs outside the block most likely means the terminator was
            // forgotten, so the caller's "Expected ..." number is reported here. Public Const and
            // Private Const are let through to Statement.
            if (k == T::KSub || k == T::KFunction || k == T::KClass || k == T::KProperty ||
                ((k == T::KPublic || k == T::KPrivate) && Peek(1).type != T::KConst))
                Fail(failNumber);
            block.push_back(Statement());
        }
    }

    // One statement with its terminator.
    StmtP Statement()
    {
        Depth d(*this);
        StmtP s = StatementBody();
        EndOfStatement();
        return s;
    }

    // Parses a statement but leaves its terminator alone. LineStatements needs this split, because
    // inside a single-line If a statement may end at Else, which EndOfStatement would refuse.
    StmtP StatementBody()
    {
        const Token& t = Peek();
        const Pos pos = t.pos;
        switch (t.type) {
        case T::KDim: {
            Advance();
            auto s = MakeStmt(StmtKind::Dim, pos);
            DimList(*s);
            return s;
        }
        case T::KPublic: case T::KPrivate:
            Advance();
            if (Accept(T::KConst)) return ConstStmt(pos);
            Fail(1024);
        case T::KReDim: {
            Advance();
            auto s = MakeStmt(StmtKind::ReDim, pos);
            s->preserve = Accept(T::KPreserve);
            // Unlike Dim, each array needs a bounds list, and the bounds are full expressions, as
            // in ReDim a(n + 1), b(2, k).
            do {
                DimItem item = NamedItem();
                Expect(T::LParen, 1005);
                do item.bounds.push_back(Expression());
                while (Accept(T::Comma));
                Expect(T::RParen, 1006);
                s->items.push_back(std::move(item));
            } while (Accept(T::Comma));
            return s;
        }
        case T::KConst:
            Advance();
            return ConstStmt(pos);
        case T::KErase: {
            Advance();
            auto s = MakeStmt(StmtKind::Erase, pos);
            do {
                DimItem item = NamedItem();
                s->items.push_back(std::move(item));
            } while (Accept(T::Comma));
            return s;
        }
        case T::KIf: return IfStmt();
        case T::KSelect: return SelectStmt();
        case T::KFor: return ForStmt();
        case T::KDo: return DoStmt();
        case T::KWhile: {
            Advance();
            auto s = MakeStmt(StmtKind::While, pos);
            s->value = Expression();
            EndOfStatement();
            ++loopDepth_;
            BlockUntil(s->body, [&] { return Peek().type == T::KWend; }, 1018);
            --loopDepth_;
            Advance();
            return s;
        }
        case T::KExit: {
            Advance();
            auto s = MakeStmt(StmtKind::Exit, pos);
            const T k = Peek().type;
            if (k == T::KDo) s->exit = ExitKind::Do;
            else if (k == T::KFor) s->exit = ExitKind::For;
            else if (k == T::KSub) s->exit = ExitKind::Sub;
            else if (k == T::KFunction) s->exit = ExitKind::Function;
            else if (k == T::KProperty) s->exit = ExitKind::Property;
            else Fail(1039);
            // Exit Do and Exit For need a matching loop somewhere around them, not necessarily the
            // innermost, so Exit For works from a Do inside a For. While ... Wend does not count
            // as a Do.
            if (s->exit == ExitKind::Do && doDepth_ == 0) Fail(1039);
            if (s->exit == ExitKind::For && forDepth_ == 0) Fail(1039);
            // The comparison needs ExitKind to list the loop kinds before Sub, Function and
            // Property. At the top level exitKinds_ is empty, so Exit Sub is refused there.
            if (s->exit >= ExitKind::Sub && (exitKinds_.empty() || exitKinds_.back() != s->exit)) Fail(1039);
            Advance();
            return s;
        }
        case T::KOn: {
            Advance();
            Expect(T::KError, 1002);
            if (Accept(T::KResume)) {
                Expect(T::KNext, 1002);
                return MakeStmt(StmtKind::OnErrorResumeNext, pos);
            }
            Expect(T::KGoto, 1002);
            // Only a zero of Integer type passes; 0.0 is a Double and fails, as does a line label.
            if (Peek().type != T::Number || Peek().value.vt != VT_I2 || Peek().value.iVal != 0) Fail(1002);
            Advance();
            return MakeStmt(StmtKind::OnErrorGoto0, pos);
        }
        case T::KWith: {
            Advance();
            auto s = MakeStmt(StmtKind::With, pos);
            s->value = Expression();
            EndOfStatement();
            BlockUntil(s->body, [&] { return Peek().type == T::KEnd && Peek(1).type == T::KWith; }, 1029);
            Advance();
            Advance();
            return s;
        }
        case T::KRandomize: {
            Advance();
            auto s = MakeStmt(StmtKind::Randomize, pos);
            if (!AtStatementEnd()) s->value = Expression();
            return s;
        }
        case T::KSet: case T::KLet: {
            // Let gives the same statement kind as a plain assignment; only Set is told apart.
            // Postfix stops in front of '=', so the sign is still there for Expect.
            auto s = MakeStmt(Advance().type == T::KSet ? StmtKind::Set : StmtKind::Assign, pos);
            s->target = Postfix();
            Expect(T::Eq, 1011);
            s->value = Expression();
            return s;
        }
        case T::KCall: {
            Advance();
            auto s = MakeStmt(StmtKind::Call, pos);
            s->explicitCall = true;
            // With Call the argument list must be in parentheses, so Postfix reads it as part of
            // the target and several arguments are fine. Anything left over fails in
            // EndOfStatement.
            s->target = Postfix();
            return s;
        }
        // Closing words arrive here only when the block around them did not want them, as with
        // Loop inside a For. Fail does not return, so these cases cannot run into the next.
        case T::KLoop: Fail(1038);
        case T::KNext: Fail(1055);
        case T::KWend: Fail(1024);
        case T::KEnd: Fail(1024);
        case T::KElse: case T::KElseIf: case T::KCase: Fail(1024);
        default:
            break;
        }
        if (!IsNameToken(t) && t.type != T::Dot && t.type != T::KMe) Fail(1024);
        return AssignOrCall();
    }

    // A declared name with its position.
    DimItem NamedItem()
    {
        DimItem item;
        item.pos = Peek().pos;
        item.rawName = Name();
        item.name = vesk::com::FoldName(item.rawName);
        return item;
    }

    // Call with Const already consumed; pos is the statement's first word, which may be Public or
    // Private. The value travels in bounds as its single element, so a Const item must not be read
    // as an array.
    StmtP ConstStmt(Pos pos)
    {
        auto s = MakeStmt(StmtKind::Const, pos);
        do {
            DimItem item = NamedItem();
            Expect(T::Eq, 1011);
            item.bounds.push_back(Expression());
            s->items.push_back(std::move(item));
        } while (Accept(T::Comma));
        return s;
    }

    // "Dim a()" sets isArray with no bounds, while "Dim a(2, 3)" stores two literals. Sizes must
    // be number tokens, so a name, a sign or a sum fails with 1026; ReDim is the form for computed
    // sizes.
    void DimList(Stmt& s)
    {
        do {
            DimItem item = NamedItem();
            if (Accept(T::LParen)) {
                item.isArray = true;
                if (!Accept(T::RParen)) {
                    do {
                        if (Peek().type != T::Number) Fail(1026);
                        auto e = MakeExpr(ExprKind::Literal, Peek().pos);
                        e->value = Advance().value;
                        item.bounds.push_back(std::move(e));
                    } while (Accept(T::Comma));
                    Expect(T::RParen, 1006);
                }
            }
            s.items.push_back(std::move(item));
        } while (Accept(T::Comma));
    }

    // Handles statements that begin with a name, a dot or Me. Postfix reads as far as it can, then
    // the next token decides: '=' makes an assignment, the end of the statement a call without
    // further arguments, anything else an argument list without parentheses. In "x = y = 5" the
    // first '=' assigns and the second compares.
    StmtP AssignOrCall()
    {
        const Pos pos = Peek().pos;
        std::size_t lastParen = 0;
        ExprP target = Postfix(&lastParen);
        if (Accept(T::Eq)) {
            auto s = MakeStmt(StmtKind::Assign, pos);
            s->target = std::move(target);
            s->value = Expression();
            return s;
        }
        auto s = MakeStmt(StmtKind::Call, pos);
        if (AtStatementEnd()) {
            // "Foo(1, 2)" as a statement is refused, while "Call Foo(1, 2)" takes another path and
            // "x.Foo(1).Bar" ends in a Member and passes. Zero serves as "no parenthesis" in
            // lastParen because a name, dot or Me comes first, so an opening one never has index
            // 0.
            if (target->kind == ExprKind::Call && target->args.size() > 1 && lastParen) FailAt(1044, pos);
            // "Sub (x)" passes x by value: the parentheses belong to the argument.
            if (target->kind == ExprKind::Call && target->args.size() == 1 && lastParen)
                target->args[0]->parenthesized = true;
            s->target = std::move(target);
            return s;
        }
        // Arguments without parentheses. When the chain ended in a
        // parenthesized list that is really the start of the first argument
        // ("Foo (1) + 2, 3"), read the arguments again from that parenthesis.
        if (target->kind == ExprKind::Call && lastParen) {
            // For "Foo (1) + 2, 3" Postfix returned Foo(1). Its callee Foo is kept, the call node
            // is dropped, and p_ goes back to the '(' so that the arguments become (1) + 2 and 3.
            // In "a(1)(2), 3" only the last list is taken back and a(1) is the callee.
            p_ = lastParen;
            ExprP callee = std::move(target->a);
            target = std::move(callee);
        }
        auto call = MakeExpr(ExprKind::Call, target->pos);
        call->a = std::move(target);
        ArgumentsWithoutParens(call->args);
        s->target = std::move(call);
        return s;
    }

    void ArgumentsWithoutParens(std::vector<ExprP>& args)
    {
        for (;;) {
            // A comma where an argument should start means an omitted one, so "Foo 1, , 3" passes
            // three arguments with a Missing node in the middle. Positions are kept for the
            // callee.
            if (Peek().type == T::Comma) args.push_back(MakeExpr(ExprKind::Missing, Peek().pos));
            else args.push_back(Expression());
            if (!Accept(T::Comma)) break;
            if (AtStatementEnd()) args.push_back(MakeExpr(ExprKind::Missing, Peek().pos));
        }
        if (!AtStatementEnd()) Fail(1025);
    }

    // conds and blocks run in parallel: blocks[i] belongs to conds[i], and with hasElse there is
    // one more block at the end. Each ElseIf must therefore add exactly one to both lists.
    StmtP IfStmt()
    {
        auto s = MakeStmt(StmtKind::If, Advance().pos);
        s->conds.push_back(Expression());
        Expect(T::KThen, 1017);
        // Text after Then on the same line chooses the single-line form; a line break or comment
        // there chooses the block form.
        if (!AtStatementEnd()) {
            // The single-line form: If c Then a : b Else c : d
            s->blocks.emplace_back();
            LineStatements(s->blocks.back(), true);
            // An If nested on the same line reaches this first, so in "If a Then If b Then x Else
            // y" the Else belongs to the inner If.
            if (Accept(T::KElse)) {
                s->hasElse = true;
                s->blocks.emplace_back();
                LineStatements(s->blocks.back(), false);
            }
            // End If is optional in the single-line form and is consumed when present.
            if (Peek().type == T::KEnd && Peek(1).type == T::KIf) {
                Advance();
                Advance();
            }
            return s;
        }
        EndOfStatement();
        s->blocks.emplace_back();
        auto stopper = [&] {
            const T k = Peek().type;
            return k == T::KElseIf || k == T::KElse || (k == T::KEnd && Peek(1).type == T::KIf);
        };
        BlockUntil(s->blocks.back(), stopper, 1014);
        for (;;) {
            if (Accept(T::KElseIf)) {
                s->conds.push_back(Expression());
                Expect(T::KThen, 1017);
                if (!AtStatementEnd()) {
                    // ElseIf c Then stmt on one line inside a block If.
                    s->blocks.emplace_back();
                    // Statements on the ElseIf line and those on the lines below go into the same
                    // block: BlockUntil appends to what LineStatements began.
                    LineStatements(s->blocks.back(), true);
                    EndOfStatement();
                } else {
                    EndOfStatement();
                    s->blocks.emplace_back();
                }
                BlockUntil(s->blocks.back(), stopper, 1014);
                continue;
            }
            if (Accept(T::KElse)) {
                s->hasElse = true;
                s->blocks.emplace_back();
                if (!AtStatementEnd()) LineStatements(s->blocks.back(), false);
                BlockUntil(s->blocks.back(), [&] { return Peek().type == T::KEnd && Peek(1).type == T::KIf; },
                           1014);
            }
            break;
        }
        Advance();
        Expect(T::KIf, 1012);
        return s;
    }

    // Statements separated by ':' up to the end of the line (or Else).
    void LineStatements(Block& block, bool stopAtElse)
    {
        // Counted, not a flag, because single-line Ifs can nest. The guard lowers it on each of
        // the returns below.
        ++lineIf_;
        struct Leave {
            int& n;
            ~Leave() { --n; }
        } leave{lineIf_};
        for (;;) {
            if (stopAtElse && Peek().type == T::KElse) return;
            if (Peek().type == T::KEnd && Peek(1).type == T::KIf) return;
            Depth d(*this);
            block.push_back(StatementBody());
            // Goes on only over a ':' with something after it on the same line. A line break ends
            // the list and stays unread for the caller. After "b :" an Else or End If also ends
            // it, which makes "If a Then b : Else c" work.
            if (Peek().type == T::Newline && IsColon()) {
                Advance();
                if (AtStatementEnd()) return;
                continue;
            }
            return;
        }
    }
    // A Newline token made by ':' sits on the same line as what follows it.
    bool IsColon() const { return Peek(1).type != T::End && Peek(1).pos.line == Peek().pos.line; }

    StmtP SelectStmt()
    {
        auto s = MakeStmt(StmtKind::Select, Advance().pos);
        Expect(T::KCase, 1021);
        s->value = Expression();
        EndOfStatement();
        SkipNewlines();
        // Stops at the first token that is not Case, which must then be End Select. Case Else
        // leaves the loop at once, so it has to come last: another Case after it fails with 1022.
        while (Accept(T::KCase)) {
            CaseClause clause;
            if (Accept(T::KElse)) {
                clause.isElse = true;
            } else {
                do {
                    CaseClause::Test test;
                    // Three forms of test: "Is > 5" sets isIs and op, "1 To 5" fills both a and b,
                    // and a plain value fills only a. One clause may mix them, separated by
                    // commas.
                    if (Accept(T::KIs)) {
                        test.isIs = true;
                        switch (Advance().type) {
                        case T::Eq: test.op = Op::Eq; break;
                        case T::Ne: test.op = Op::Ne; break;
                        case T::Lt: test.op = Op::Lt; break;
                        case T::Gt: test.op = Op::Gt; break;
                        case T::Le: test.op = Op::Le; break;
                        case T::Ge: test.op = Op::Ge; break;
                        default: Fail(1002);
                        }
                        test.a = Expression();
                    } else {
                        test.a = Expression();
                        if (Accept(T::KTo)) test.b = Expression();
                    }
                    clause.tests.push_back(std::move(test));
                } while (Accept(T::Comma));
            }
            // Optional, so the body may follow the tests directly, after a ':' or on the next
            // line.
            if (Peek().type == T::Newline) Advance();
            BlockUntil(clause.body,
                       [&] { return Peek().type == T::KCase || (Peek().type == T::KEnd && Peek(1).type == T::KSelect); },
                       1022);
            const bool wasElse = clause.isElse;
            s->cases.push_back(std::move(clause));
            if (wasElse) break;
        }
        SkipNewlines();
        Expect(T::KEnd, 1022);
        Expect(T::KSelect, 1022);
        return s;
    }

    StmtP ForStmt()
    {
        const Pos pos = Advance().pos;
        if (Accept(T::KEach)) {
            auto s = MakeStmt(StmtKind::ForEach, pos);
            s->target = MakeExpr(ExprKind::Ident, Peek().pos);
            // The loop variable is a plain name; a member or array element is not accepted, and a
            // missing name fails with 1040.
            s->target->rawName = Name(1040);
            s->target->name = vesk::com::FoldName(s->target->rawName);
            Expect(T::KIn, 1046);
            s->value = Expression();
            EndOfStatement();
            ++forDepth_;
            BlockUntil(s->body, [&] { return Peek().type == T::KNext; }, 1020);
            --forDepth_;
            Advance();
            // A name after Next is read and dropped; it is not compared with the loop variable.
            if (IsNameToken(Peek())) Advance();
            return s;
        }
        auto s = MakeStmt(StmtKind::For, pos);
        s->target = MakeExpr(ExprKind::Ident, Peek().pos);
        s->target->rawName = Name(1040);
        s->target->name = vesk::com::FoldName(s->target->rawName);
        Expect(T::Eq, 1011);
        s->value = Expression();
        Expect(T::KTo, 1013);
        s->to = Expression();
        if (Accept(T::KStep)) s->step = Expression();
        EndOfStatement();
        ++forDepth_;
        BlockUntil(s->body, [&] { return Peek().type == T::KNext; }, 1020);
        --forDepth_;
        Advance();
        if (IsNameToken(Peek())) Advance();
        return s;
    }

    StmtP DoStmt()
    {
        auto s = MakeStmt(StmtKind::Do, Advance().pos);
        if (Peek().type == T::KWhile || Peek().type == T::KUntil) {
            // until is shared by both places a condition can stand, with condAtTop telling which.
            // A plain Do ... Loop leaves value null and has no condition to test.
            s->until = Advance().type == T::KUntil;
            s->value = Expression();
        }
        if (!AtStatementEnd()) Fail(1028);
        EndOfStatement();
        ++doDepth_;
        BlockUntil(s->body, [&] { return Peek().type == T::KLoop; }, 1019);
        --doDepth_;
        Advance();
        if (Peek().type == T::KWhile || Peek().type == T::KUntil) {
            // A condition is allowed after Do or after Loop, not both.
            if (s->value) Fail(1025);
            s->condAtTop = false;
            s->until = Advance().type == T::KUntil;
            s->value = Expression();
        }
        return s;
    }

    // ---------------------------------------------------------------
    // Expressions, loosest first.
    ExprP Expression()
    {
        Depth d(*this);
        return Imp();
    }

    // The height of a node over its children; too tall a tree is an error.
    void Grow(Expr& e, const Expr* a, const Expr* b = nullptr)
    {
        // Call this before the tree is used further: checking at each new node means that no tree
        // taller than the limit by more than this one node ever exists, so freeing it after the
        // throw stays within bounds too.
        e.height = 1 + std::max(a ? a->height : 0, b ? b->height : 0);
        if (e.height > kMaxHeight) FailAt(28, e.pos);
    }

    ExprP Binary(Op op, ExprP a, ExprP b, Pos pos)
    {
        auto e = MakeExpr(ExprKind::Binary, pos);
        // The heights have to be read before a and b are moved into the node.
        Grow(*e, a.get(), b.get());
        e->op = op;
        e->a = std::move(a);
        e->b = std::move(b);
        return e;
    }

    // Parses one precedence level: an operand from the next tighter level, then each listed
    // operator with another operand. The growing left side becomes the first child, so 10 - 3 - 2
    // is (10 - 3) - 2 = 5. Long chains are loops here, not recursion, which is why depth_ does not
    // limit them and height must.
    template <class Next>
    ExprP LeftAssoc(Next next, std::initializer_list<std::pair<T, Op>> ops)
    {
        ExprP left = (this->*next)();
        for (;;) {
            bool matched = false;
            for (auto [tok, op] : ops) {
                if (Peek().type == tok) {
                    const Pos pos = Advance().pos;
                    left = Binary(op, std::move(left), (this->*next)(), pos);
                    matched = true;
                    break;
                }
            }
            if (!matched) return left;
        }
    }

    // From here down each level binds tighter than the one before. Moving a line changes the
    // meaning of scripts: & is looser than +, so "a" & 1 + 2 joins "a" and 3.
    ExprP Imp() { return LeftAssoc(&Parser::Eqv, {{T::KImp, Op::Imp}}); }
    ExprP Eqv() { return LeftAssoc(&Parser::Xor, {{T::KEqv, Op::Eqv}}); }
    ExprP Xor() { return LeftAssoc(&Parser::Or, {{T::KXor, Op::Xor}}); }
    ExprP Or() { return LeftAssoc(&Parser::And, {{T::KOr, Op::Or}}); }
    ExprP And() { return LeftAssoc(&Parser::Not, {{T::KAnd, Op::And}}); }
    // Not is looser than the comparisons, so Not a = b means Not (a = b), and tighter than And.
    ExprP Not()
    {
        if (Peek().type == T::KNot) {
            Depth d(*this);
            auto e = MakeExpr(ExprKind::Unary, Advance().pos);
            e->op = Op::Not;
            e->a = Not();
            Grow(*e, e->a.get());
            return e;
        }
        return Compare();
    }
    ExprP Compare()
    {
        return LeftAssoc(&Parser::Concat, {{T::Eq, Op::Eq}, {T::Ne, Op::Ne}, {T::Lt, Op::Lt}, {T::Gt, Op::Gt},
                                           {T::Le, Op::Le}, {T::Ge, Op::Ge}, {T::KIs, Op::Is}});
    }
    ExprP Concat() { return LeftAssoc(&Parser::Additive, {{T::Amp, Op::Cat}}); }
    ExprP Additive() { return LeftAssoc(&Parser::Modulo, {{T::Plus, Op::Add}, {T::Minus, Op::Sub}}); }
    ExprP Modulo() { return LeftAssoc(&Parser::IntDiv, {{T::KMod, Op::Mod}}); }
    ExprP IntDiv() { return LeftAssoc(&Parser::Multiplicative, {{T::Backslash, Op::IntDiv}}); }
    ExprP Multiplicative() { return LeftAssoc(&Parser::Unary, {{T::Star, Op::Mul}, {T::Slash, Op::Div}}); }
    // A sign is looser than ^, so -2 ^ 2 is -(2 ^ 2) = -4.
    ExprP Unary()
    {
        if (Peek().type == T::Minus || Peek().type == T::Plus) {
            Depth d(*this);
            auto e = MakeExpr(ExprKind::Unary, Peek().pos);
            e->op = Advance().type == T::Minus ? Op::Neg : Op::Plus;
            e->a = Unary();
            Grow(*e, e->a.get());
            return e;
        }
        return Power();
    }
    ExprP Power()
    {
        ExprP left = Postfix();
        // Powers group from the left: 2 ^ 3 ^ 2 is (2 ^ 3) ^ 2 = 64.
        while (Peek().type == T::Caret) {
            const Pos pos = Advance().pos;
            ExprP right;
            if (Peek().type == T::Minus || Peek().type == T::Plus) {
                Depth d(*this);
                auto e = MakeExpr(ExprKind::Unary, Peek().pos);
                e->op = Advance().type == T::Minus ? Op::Neg : Op::Plus;
                // A signed exponent takes the whole power after it, so 2 ^ -3 ^ 2 is 2 ^ (-(3 ^
                // 2)). The separate branch is needed because Postfix cannot read a sign.
                e->a = Power();
                Grow(*e, e->a.get());
                right = std::move(e);
            } else {
                right = Postfix();
            }
            left = Binary(Op::Pow, std::move(left), std::move(right), pos);
        }
        return left;
    }

    // A primary with its member accesses and argument lists. lastParen
    // receives the token index of the last '(' opening an argument list.
    ExprP Postfix(std::size_t* lastParen = nullptr)
    {
        Depth d(*this);
        ExprP e = Primary();
        for (;;) {
            // A dot after a blank is left alone, since it starts a With member that may be the
            // first argument of a call.
            if (Peek().type == T::Dot && !Peek().spaceBefore) {
                Advance();
                auto m = MakeExpr(ExprKind::Member, Peek().pos);
                m->rawName = MemberName();
                m->name = vesk::com::FoldName(m->rawName);
                Grow(*m, e.get());
                m->a = std::move(e);
                e = std::move(m);
                // lastParen speaks only of a list that ends the chain. After a member access it
                // must go back to 0, or AssignOrCall would rewind into the middle of "a(1).b 2".
                if (lastParen) *lastParen = 0;
                continue;
            }
            // Literals, New and anything in parentheses cannot take an argument list, so in
            // "(a)(1)" the chain ends after (a).
            if (Peek().type == T::LParen && e->kind != ExprKind::Literal && !e->parenthesized &&
                e->kind != ExprKind::New) {
                const std::size_t at = p_;
                auto c = MakeExpr(ExprKind::Call, Peek().pos);
                Advance();
                if (!Accept(T::RParen)) {
                    for (;;) {
                        // Finding a comma or ')' where an argument should start gives a Missing
                        // node: f(, 2) and f(1, ) both have two arguments, while f() has none.
                        if (Peek().type == T::Comma || Peek().type == T::RParen)
                            c->args.push_back(MakeExpr(ExprKind::Missing, Peek().pos));
                        else
                            c->args.push_back(Expression());
                        if (Accept(T::Comma)) continue;
                        Expect(T::RParen, 1006);
                        break;
                    }
                }
                int argHeight = 0;
                for (const auto& arg : c->args) argHeight = std::max(argHeight, arg->height);
                Grow(*c, e.get());
                // Grow covers only the callee, so the tallest argument is added here and the limit
                // is tested again. Without it, calls nested in arguments would escape the height
                // limit.
                c->height = std::max(c->height, argHeight + 1);
                if (c->height > kMaxHeight) FailAt(28, c->pos);
                c->a = std::move(e);
                e = std::move(c);
                if (lastParen) *lastParen = at;
                continue;
            }
            return e;
        }
    }

    ExprP Primary()
    {
        const Token& t = Peek();
        switch (t.type) {
        case T::Number: case T::Date: {
            auto e = MakeExpr(ExprKind::Literal, t.pos);
            e->value = Advance().value;
            return e;
        }
        case T::String: {
            auto e = MakeExpr(ExprKind::Literal, t.pos);
            e->value = Value::Str(Advance().text);
            return e;
        }
        case T::KTrue: case T::KFalse: {
            auto e = MakeExpr(ExprKind::Literal, t.pos);
            e->value = Value::Bool(Advance().type == T::KTrue);
            return e;
        }
        case T::KEmpty: {
            auto e = MakeExpr(ExprKind::Literal, t.pos);
            // The value is left as constructed, which serves as Empty.
            Advance();
            return e;
        }
        case T::KNull: {
            auto e = MakeExpr(ExprKind::Literal, t.pos);
            e->value = Value::Null();
            Advance();
            return e;
        }
        case T::KNothing: {
            auto e = MakeExpr(ExprKind::Literal, t.pos);
            // Nothing is an object value with a null pointer, which keeps it distinct from Empty
            // and Null.
            e->value.vt = VT_DISPATCH;
            e->value.pdispVal = nullptr;
            Advance();
            return e;
        }
        case T::KMe: {
            auto e = MakeExpr(ExprKind::Me, t.pos);
            Advance();
            return e;
        }
        case T::KNew: {
            auto e = MakeExpr(ExprKind::New, Advance().pos);
            e->rawName = Name();
            e->name = vesk::com::FoldName(e->rawName);
            return e;
        }
        case T::LParen: {
            Advance();
            ExprP e = Expression();
            Expect(T::RParen, 1006);
            // The mark outlives the parentheses themselves: Postfix uses it to refuse a following
            // argument list.
            e->parenthesized = true;
            return e;
        }
        case T::Dot: {
            // .name inside With
            auto m = MakeExpr(ExprKind::Member, Advance().pos);
            m->rawName = MemberName();
            m->name = vesk::com::FoldName(m->rawName);
            // Returned with a left null, which is what tells a With member from an ordinary one.
            // Whether a With surrounds it is not checked here.
            return m;
        }
        default:
            if (IsNameToken(t)) {
                auto e = MakeExpr(ExprKind::Ident, t.pos);
                e->rawName = Advance().text;
                e->name = vesk::com::FoldName(e->rawName);
                return e;
            }
            // A missing operand, as in "x =" at the end of a line, gives 1023; a token that cannot
            // start an operand, as in "x = * 2", gives 1002.
            Fail(AtStatementEnd() ? 1023 : 1002);
        }
    }

    std::vector<Token> t_;
    std::size_t p_ = 0;
    int depth_ = 0;
    int forDepth_ = 0;
    int doDepth_ = 0;
    int loopDepth_ = 0;
    int lineIf_ = 0;
    std::vector<ExitKind> exitKinds_;
    // Borrowed from the shared pointer in Program, which keeps it alive for the length of the
    // parse.
    vbs::Program* prog_ = nullptr;
};

}  // namespace

// Lexing finishes before parsing starts, so a bad character near the end of the text is reported
// ahead of a syntax error near the top. Both kinds of error leave as a CompileError, and the
// caller then gets no program.
ProgramP Parse(std::u16string_view text, bool expression)
{
    Lexer lexer(text);
    Parser parser(lexer.Run());
    ProgramP prog = parser.Program(expression);
    // Lines for error reports.
    std::size_t start = 0;
    // Splits by the lexer's rules, with CR LF, CR and LF each ending one line, so Pos::line
    // indexes the result directly. Running i up to text.size() adds the last line even without a
    // break after it; empty text gives one empty line.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
            prog->lines.emplace_back(text.substr(start, i - start));
            if (i < text.size() && text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            start = i + 1;
        }
    }
    return prog;
}

// Serves compile errors and run-time errors alike. A number without an entry gives an empty
// string, so callers must be ready for a missing description.
std::u16string ErrorDescription(int number)
{
    static const std::unordered_map<int, const char16_t*> texts = {
        {5, u"Invalid procedure call or argument"}, {6, u"Overflow"}, {7, u"Out of memory"},
        {9, u"Subscript out of range"}, {10, u"This array is fixed or temporarily locked"},
        {11, u"Division by zero"}, {13, u"Type mismatch"}, {14, u"Out of string space"},
        {28, u"Out of stack space"}, {35, u"Sub or Function not defined"}, {48, u"Error in loading DLL"},
        {51, u"Internal error"}, {91, u"Object variable not set"}, {92, u"For loop not initialized"},
        {94, u"Invalid use of Null"}, {424, u"Object required"},
        {429, u"ActiveX component can't create object"}, {430, u"Class doesn't support Automation"},
        {438, u"Object doesn't support this property or method"},
        {445, u"Object doesn't support this action"}, {449, u"Argument not optional"},
        {450, u"Wrong number of arguments or invalid property assignment"},
        {451, u"Object not a collection"}, {457, u"This key is already associated with an element of this collection"},
        {500, u"Variable is undefined"}, {501, u"Illegal assignment"},
        {505, u"Invalid or unqualified reference"}, {1001, u"Out of memory"}, {1002, u"Syntax error"},
        {1003, u"Expected ':'"}, {1005, u"Expected '('"}, {1006, u"Expected ')'"},
        {1010, u"Expected identifier"}, {1011, u"Expected '='"}, {1012, u"Expected 'If'"},
        {1013, u"Expected 'To'"}, {1014, u"Expected 'End'"}, {1015, u"Expected 'Function'"},
        {1016, u"Expected 'Sub'"}, {1017, u"Expected 'Then'"}, {1018, u"Expected 'Wend'"},
        {1019, u"Expected 'Loop'"}, {1020, u"Expected 'Next'"}, {1021, u"Expected 'Case'"},
        {1022, u"Expected 'Select'"}, {1023, u"Expected expression"}, {1024, u"Expected statement"},
        {1025, u"Expected end of statement"}, {1026, u"Expected integer constant"},
        {1027, u"Expected 'While' or 'Until'"}, {1028, u"Expected 'While', 'Until' or end of statement"},
        {1029, u"Expected 'With'"}, {1030, u"Identifier too long"}, {1031, u"Invalid number"},
        {1032, u"Invalid character"}, {1033, u"Unterminated string constant"},
        {1034, u"Unterminated comment"}, {1037, u"Invalid use of 'Me' keyword"},
        {1038, u"'loop' without 'do'"}, {1039, u"Invalid 'exit' statement"},
        {1040, u"Invalid 'for' loop control variable"}, {1041, u"Name redefined"},
        {1042, u"Must be first statement on the line"}, {1044, u"Cannot use parentheses when calling a Sub"},
        {1045, u"Expected literal constant"}, {1046, u"Expected 'In'"}, {1047, u"Expected 'Class'"},
        {1048, u"Must be defined inside a Class"}, {1049, u"Expected Let or Set or Get in property declaration"},
        {1050, u"Expected 'Property'"}, {1052, u"Cannot have multiple default property/method in a Class"},
        {1053, u"Class initialize or terminate do not have arguments"},
        {1054, u"Property set or let must have at least one argument"}, {1055, u"Unexpected 'Next'"},
        {1057, u"'Default' must go together with 'Public'"},
        {1058, u"'Default' is allowed only on Property Get"},
        {5017, u"Syntax error in regular expression"}, {5018, u"Unexpected quantifier"},
        {5019, u"Expected ']' in regular expression"}, {5020, u"Expected ')' in regular expression"},
        {5021, u"Invalid range in character set"}, {32811, u"Element not found"},
    };
    auto it = texts.find(number);
    return it == texts.end() ? std::u16string() : std::u16string(it->second);
}

}  // namespace vbs
