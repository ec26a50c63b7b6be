// The C# lexer: the tokens that tell casts from parenthesised expressions,
// whole rank specifiers and pointer-star runs, literals, numbers, and the
// text it drops (comments, directive lines, template markup), with line
// bookkeeping across all of them.
#include "languages/csharp/CSharpClassData.h"
#include "languages/csharp/CSharpKeywordsToTokens.h"
#include "languages/csharp/CSharpLexer.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "code 'text' line:column" for every token up to the end (0 or negative).
std::vector<std::string> Scan(const std::u16string& text, bool positions = false)
{
    // The lexer is given the address of this one record and each scanned token overwrites it, so
    // its text has to be copied out before the next call. With a null sink nobody stops the scan
    // or names an end token.
    CSharpParseValue token;
    CSharpLexer lexer;
    InitCSharpLexer(lexer, text.c_str(), &token, nullptr);
    std::vector<std::string> out;
    // The guard bounds a lexer that does not reach its end. Such a stream yields 200 entries
    // without an end code, which matches no expected list.
    for (int guard = 0; guard < 200; ++guard) {
        const int code = ScanCSharpToken(lexer);
        std::string s = std::to_string(code);
        // The token text is taken by its length, not up to a null character. An end code gets no
        // text, because the record may still hold the previous token.
        if (code > 0) s += " '" + vesk::Utf16ToUtf8(std::u16string(token.Text, static_cast<size_t>(token.Length))) + "'";
        // Lines count from 1 and columns from 0, so the first character of a text is at 1:0.
        if (positions && code > 0) s += " " + std::to_string(token.Line) + ":" + std::to_string(token.Column);
        out.push_back(s);
        // The end code is stored before the loop stops, so each expected list has to close with
        // "0" or "-1".
        if (code <= 0) break;
    }
    return out;
}

// Builds an expected entry in the same format that Scan produces without positions.
std::string T(int code, const char* text) { return std::to_string(code) + " '" + text + "'"; }
// A single-character token has the character itself as its code: C('(') gives "40 '('".
std::string C(char ch) { return T(ch, std::string(1, ch).c_str()); }
// The end is 0 after an ordinary token and -1 when dropped text, such as a comment or a directive
// line, runs up to it.
const std::string kEnd = "0";

// What follows a closing parenthesis decides its code: in "(int) x" an operand follows and it
// becomes t_paren_no_operator, in "(a) + b" it stays plain. "(T) isValid" checks that "is" counts
// only as a whole word. In "while ((int) x) y" the inner one closes a cast, while the outer one
// closes the head and stays plain although y follows.
TEST(CSharpLexerTest, EdgeTable)
{
    const int id = t_identifier;
    // A run of stars is taken whole, together with the parenthesis, only when that closes it:
    // "(int***) p" gives one "***)" token. Elsewhere two stars pair up, so "a***b" gives "**" and
    // then "*".
    struct Case {
        // The literal codes do not follow the usual idea of a number: "123" and "10L" come as
        // t_real_literal, while "0x1F" and "017" are t_integer_literal, as is a stray "\n" escape
        // outside a string. The type names int and void are plain identifiers.
        const char16_t* text;
        // Markup opened with "<##" ends only at "##>", so in the last markup row the "#>" after d
        // closes nothing and e is dropped too.
        std::vector<std::string> tokens;
    } cases[] = {
        // Casts: the ")" before an operand closes a cast...
        {u"(int) x", {C('('), T(id, "int"), T(t_paren_no_operator, ")"), T(id, "x"), kEnd}},
        {u"(Foo.Bar) y", {C('('), T(id, "Foo"), C('.'), T(id, "Bar"), T(t_paren_no_operator, ")"), T(id, "y"), kEnd}},
        // ...not before an operator, "as" or "is"...
        {u"(a) + b", {C('('), T(id, "a"), C(')'), C('+'), T(id, "b"), kEnd}},
        {u"(a) as B", {C('('), T(id, "a"), C(')'), T(t_as, "as"), T(id, "B"), kEnd}},
        {u"(a) is B", {C('('), T(id, "a"), C(')'), T(t_is, "is"), T(id, "B"), kEnd}},
        {u"(T) isValid", {C('('), T(id, "T"), T(t_paren_no_operator, ")"), T(id, "isValid"), kEnd}},
        // ...nor one that closes a statement's head, however nested.
        {u"if (ok) Run();", {T(t_if, "if"), C('('), T(id, "ok"), C(')'), T(id, "Run"), C('('), C(')'), C(';'), kEnd}},
        {u"while ((int) x) y",
         {T(t_while, "while"), C('('), C('('), T(id, "int"), T(t_paren_no_operator, ")"), T(id, "x"), C(')'), T(id, "y"), kEnd}},
        // Rank specifiers and pointer stars.
        {u"int[ , ] m;", {T(id, "int"), T(t_rank_specifier, "[ , ]"), T(id, "m"), C(';'), kEnd}},
        {u"a[] b[i]", {T(id, "a"), T(t_rank_specifier, "[]"), T(id, "b"), C('['), T(id, "i"), C(']'), kEnd}},
        {u"(byte*) p", {C('('), T(id, "byte"), T(t_starparen, "*)"), T(id, "p"), kEnd}},
        {u"(byte * *) p", {C('('), T(id, "byte"), T(t_starparen, "* *)"), T(id, "p"), kEnd}},
        {u"int** q", {T(id, "int"), T(t_starstar, "**"), T(id, "q"), kEnd}},
        {u"(int***) p", {C('('), T(id, "int"), T(t_starparen, "***)"), T(id, "p"), kEnd}},
        {u"(int**)*p", {C('('), T(id, "int"), T(t_starparen, "**)"), C('*'), T(id, "p"), kEnd}},
        {u"a***b", {T(id, "a"), T(t_starstar, "**"), C('*'), T(id, "b"), kEnd}},
        {u"a * b *= c *", {T(id, "a"), C('*'), T(id, "b"), T(t_op_assignstar, "*="), T(id, "c"), C('*'), kEnd}},
        // Operators.
        {u"x <<= 2", {T(id, "x"), T(t_op_assignshiftleft, "<<="), T(t_real_literal, "2"), kEnd}},
        {u"p->x", {T(id, "p"), T(t_op_ptr, "->"), T(id, "x"), kEnd}},
        {u"a >>= b >> c >= d <= e << f",
         {T(id, "a"), T(t_op_assignshiftright, ">>="), T(id, "b"), T(t_op_shiftright, ">>"), T(id, "c"), T(t_op_ge, ">="), T(id, "d"),
          T(t_op_le, "<="), T(id, "e"), T(t_op_shiftleft, "<<"), T(id, "f"), kEnd}},
        {u"a != b && c || d ^= e -- f",
         {T(id, "a"), T(t_op_ne, "!="), T(id, "b"), T(t_op_land, "&&"), T(id, "c"), T(t_op_lor, "||"), T(id, "d"), T(t_op_assignoreor, "^="),
          T(id, "e"), T(t_op_dec, "--"), T(id, "f"), kEnd}},
        // Strings and characters.
        {u"@\"a\"\"b\" c", {T(t_string_literal, "@\"a\"\"b\""), T(id, "c"), kEnd}},
        {u"\"a\\\"b\" c", {T(t_string_literal, "\"a\\\"b\""), T(id, "c"), kEnd}},
        {u"'\\'' c", {T(t_character_literal, "'\\''"), T(id, "c"), kEnd}},
        // Identifiers: a keyword after an at sign, a Unicode escape.
        {u"@class", {T(id, "class"), kEnd}},
        {u"\\u0041bc \\n", {T(id, "\\u0041bc"), T(t_integer_literal, "\\n"), kEnd}},
        {u"volatile int void", {T(id, "volatile"), T(id, "int"), T(id, "void"), kEnd}},
        // Numbers.
        {u"123 1.5e3 0 .5", {T(t_real_literal, "123"), T(t_real_literal, "1.5e3"), T(t_real_literal, "0"), T(t_real_literal, ".5"), kEnd}},
        {u"0x1F 017 10L 2m", {T(t_integer_literal, "0x1F"), T(t_integer_literal, "017"), T(t_real_literal, "10L"), T(t_real_literal, "2m"), kEnd}},
        // Dropped text: comments, directives (both branches kept), markup.
        {u"// note", {"-1"}},
        {u"a /* b */", {T(id, "a"), "-1"}},
        {u"#if DEBUG\nint\n#else\nlong\n#endif\n", {T(id, "int"), T(id, "long"), "-1"}},
        {u"a <# b #> c <## d #> e ##> f", {T(id, "a"), T(id, "c"), T(id, "f"), kEnd}},
        // Other control characters end the stream.
        {u"a \x01 b", {T(id, "a"), kEnd}},
        {u"a \x7f b", {T(id, "a"), kEnd}},
    };
    for (const Case& c : cases) EXPECT_EQ(Scan(c.text), c.tokens) << vesk::Utf16ToUtf8(c.text);
}

TEST(CSharpLexerTest, LinesAndColumnsSurviveMultiLineTokens)
{
    struct Case {
        // A token that spans lines has the position of its first character: the rank specifier in
        // the second row is at 1:3, and the m after it, counted from the last line break, at 3:2.
        const char16_t* text;
        // The codes are written as numbers here (343 is t_identifier, 347 t_string_literal), so
        // renumbering the tokens means changing these rows by hand.
        std::vector<std::string> tokens;
    } cases[] = {
        {u"a /* 1\r\n2\r3 */ b", {"343 'a' 1:0", "343 'b' 3:5", kEnd}},
        {u"int[\n,\n] m", {"343 'int' 1:0", "321 '[\n,\n]' 1:3", "343 'm' 3:2", kEnd}},
        {u"(p *\n) q", {"40 '(' 1:0", "343 'p' 1:1", "328 '*\n)' 1:3", "343 'q' 2:2", kEnd}},
        {u"int *\n* q", {"343 'int' 1:0", "329 '*\n*' 1:4", "343 'q' 2:2", kEnd}},
        {u"@\"a\nb\" c", {"347 '@\"a\nb\"' 1:0", "343 'c' 2:3", kEnd}},
        // An unterminated string ends at its line end.
        {u"\"abc\nx", {"347 '\"abc\n' 1:0", "343 'x' 2:0", kEnd}},
        {u"<# a\n#> b", {"343 'b' 2:3", kEnd}},
    };
    for (const Case& c : cases) EXPECT_EQ(Scan(c.text, true), c.tokens) << vesk::Utf16ToUtf8(c.text);
}

TEST(CSharpLexerTest, KeywordsAreExactAndShort)
{
    // Adding or removing a keyword has to change this count as well.
    EXPECT_EQ(CSharpKeywordsToTokens::Map().size(), 61u);
    struct Case {
        // "Class" checks that case matters. The names int, volatile and void are absent from the
        // map, which is why the scanner returns them as identifiers.
        const char16_t* text;
        int code; // 0: not a keyword
    } cases[] = {
        {u"abstract", t_abstract}, {u"__arglist", t_arglist}, {u"lock", t_lock},   {u"operator", t_operator}, {u"readonly", t_readonly},
        {u"while", t_while},       {u"Class", 0},            {u"int", 0},         {u"volatile", 0},          {u"void", 0},
    };
    for (const Case& c : cases) {
        int code = 0;
        const std::u16string text(c.text);
        EXPECT_EQ(LookupCSharpKeyword(text.c_str(), static_cast<int>(text.size()), &code), c.code != 0) << vesk::Utf16ToUtf8(text);
        // The code is compared only on a hit; a miss is judged by the return value alone.
        if (c.code) {
            EXPECT_EQ(code, c.code);
        }
    }
    // Only identifiers shorter than 32 characters are looked up.
    const std::u16string padded = u"class" + std::u16string(27, u'\0');
    EXPECT_TRUE(LookupCSharpKeyword(padded.c_str(), 5, nullptr));
    EXPECT_FALSE(LookupCSharpKeyword(padded.c_str(), 32, nullptr));
}

// A sink that stops the scan after a number of tokens, and says what the
// end of the text delivers.
class CountingSink : public CSharpClassData {
public:
    void OnSyntaxError(CSharpLexer&, int) override {}
    // The count also rises on a refusal: with allowed at 2, the first two calls answer true, the
    // third false, and asked is then 3.
    int ContinueScan() override { return asked++ < allowed; }
    // No test here runs the parser over this sink, so the declaration callbacks answer a fixed 1
    // and record nothing.
    int EndClass(const CSharpParseValue&) override { return 1; }
    int EndInterface(const CSharpParseValue&) override { return 1; }
    int EndMethod(const CSharpParseValue&) override { return 1; }
    int EndConstructor(const CSharpParseValue&) override { return 1; }
    int EndStruct(const CSharpParseValue&) override { return 1; }
    int BeginClass(const CSharpParseValue&, int, CSharpValueList&, int, int) override { return 1; }
    int BeginInterface(const CSharpParseValue&, int, CSharpValueList&, int, int) override { return 1; }
    int BeginStruct(const CSharpParseValue&, int, CSharpValueList&, int, int) override { return 1; }
    int AddConstructor(int, const CSharpParseValue&, const CSharpParseValue*, int, int) override { return 1; }
    int AddMethod(int, const CSharpParseValue&, const CSharpParseValue&, const CSharpParseValue*, int, int) override { return 1; }
    int AddField(const CSharpParseValue&, const CSharpParseValue&, int) override { return 1; }
    int AddLocalVariable(const CSharpParseValue&, const CSharpParseValue&, int) override { return 1; }
    int GetEndToken() override { return endToken; }
    int asked = 0, allowed = 1000, endToken = 0;
};

TEST(CSharpLexerTest, TheSinkStopsTheStreamAndNamesItsEnd)
{
    const std::u16string text = u"a b c";
    CSharpParseValue token;
    CSharpLexer lexer;
    CountingSink sink;
    sink.allowed = 2;
    // The end token is a positive code on purpose: a stopped scan has to give a negative code
    // instead, which tells it apart from the real end of the text.
    sink.endToken = t_identifier;
    InitCSharpLexer(lexer, text.c_str(), &token, &sink);
    EXPECT_EQ(ScanCSharpToken(lexer), t_identifier);
    EXPECT_EQ(ScanCSharpToken(lexer), t_identifier);
    // Stopped: the end of input, the record left as it was.
    EXPECT_LT(ScanCSharpToken(lexer), 0);
    EXPECT_EQ(std::u16string(token.Text, static_cast<size_t>(token.Length)), u"b");

    // At the real end the sink's end token comes, but not after dropped text.
    for (const char16_t* source : {u"", u"a // tail"}) {
        // The same lexer, record and sink are used again, so the count left over from the earlier
        // scans has to be cleared before the next token is asked for.
        InitCSharpLexer(lexer, source, &token, &sink);
        sink.asked = 0;
        sink.allowed = 100;
        int code;
        // Here t_identifier stands both for a real token and for the end, and only the length
        // tells them apart: the end token is empty. For "a // tail" the loop passes a and stops at
        // -1; for the empty text it stops at the first call.
        while ((code = ScanCSharpToken(lexer)) == t_identifier && token.Length > 0) {}
        // The empty text, whose first character is the null, expects the sink's end token; the
        // text that ends in a comment expects -1.
        EXPECT_EQ(code, *source ? -1 : t_identifier) << vesk::Utf16ToUtf8(source);
    }
}

} // namespace
