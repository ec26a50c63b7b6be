/*
 * Runs the Java scanner over short texts and compares token codes, positions and token names.
 * InitJavaLexer ties a lexer to a text and a JavaTokenInfo; each ScanJavaToken call then returns
 * one code, and zero or less ends the scan unless a sink supplies its own end token. The keyword
 * table is shared by all lexers: g_bJavaEnumKeyword decides whether enum is in it, and a change
 * takes effect through JavaKeywordsToTokens::LoadKeywords. Tests that change the flag therefore
 * set it back to false and refill the table before they end.
 */
#include "languages/java/JavaLexer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

std::vector<int> Tokens(const std::u16string& text)
{
    JavaLexer lexer;
    JavaTokenInfo info;
    InitJavaLexer(lexer, text.c_str(), &info);
    std::vector<int> out;
    // The cap makes a scanner that no longer advances fail the comparison instead of hanging the
    // test.
    for (int i = 0; i < 10000; ++i) {
        const int t = ScanJavaToken(lexer);
        if (t <= 0) break;
        out.push_back(t);
    }
    return out;
}

// Turns the option on or off for a scope. The destructor always goes back to false and not to the
// earlier value, so these objects must not be nested.
struct EnumOption {
    explicit EnumOption(bool on)
    {
        g_bJavaEnumKeyword = on;
        JavaKeywordsToTokens::LoadKeywords();
    }
    ~EnumOption()
    {
        g_bJavaEnumKeyword = false;
        JavaKeywordsToTokens::LoadKeywords();
    }
};

TEST(JavaLexer, TokenTable)
{
    struct Case {
        const char16_t* text;
        std::vector<int> tokens;
    };
    // Angle brackets depend on context: the >> that closes List<Map<String,Integer>> gives two
    // T_END_TEMLATE, while c >> d gives one T_OP_SHR. Decimal numbers, even 123 and 0, come back
    // as T_FLOAT_LITERAL; octal and hexadecimal ones are T_INTEGER_LITERAL. The plain numbers 272
    // and 282 are the codes for extends and int.
    const Case cases[] = {
        {u"123 0 1.5e-3f", {T_FLOAT_LITERAL, T_FLOAT_LITERAL, T_FLOAT_LITERAL}},
        {u"017 0x1Fl", {T_INTEGER_LITERAL, T_INTEGER_LITERAL}},
        {u"List<Map<String,Integer>> m;", {T_IDENTIFIER, T_START_TEMLATE, T_IDENTIFIER, T_START_TEMLATE, T_IDENTIFIER, ',', T_IDENTIFIER, T_END_TEMLATE, T_END_TEMLATE, T_IDENTIFIER, ';'}},
        {u"a < b && c > d", {T_IDENTIFIER, '<', T_IDENTIFIER, T_OP_LAND, T_IDENTIFIER, '>', T_IDENTIFIER}},
        {u"<T extends A & B> // x\n", {T_START_TEMLATE, T_IDENTIFIER, 272, T_IDENTIFIER, '&', T_IDENTIFIER, T_END_TEMLATE}},
        {u"Map<String, // note\n Integer> m", {T_IDENTIFIER, T_START_TEMLATE, T_IDENTIFIER, ',', T_IDENTIFIER, T_END_TEMLATE, T_IDENTIFIER}},
        {u"x.assert(); assert y;", {T_IDENTIFIER, '.', T_IDENTIFIER, '(', ')', ';', T_ASSERT, T_IDENTIFIER, ';'}},
        {u"#include x\n<## markup\n ##> <# m #> a", {T_IDENTIFIER}},
        {u"a >>>= b >>= c >> d >= e << f <<= g", {T_IDENTIFIER, T_ASS_SHRR, T_IDENTIFIER, T_ASS_SHR, T_IDENTIFIER, T_OP_SHR, T_IDENTIFIER, T_OP_GE, T_IDENTIFIER, T_OP_SHL, T_IDENTIFIER, T_ASS_SHL, T_IDENTIFIER}},
        {u"\"a\\\"b\" 'c' \\n \\u0041 f(int... a)", {T_STRING_LITERAL, T_CHAR_LITERAL, T_INTEGER_LITERAL, T_INTEGER_LITERAL, T_IDENTIFIER, '(', 282, T_VARARGS, T_IDENTIFIER, ')'}},
        {u"a \x1A b", {T_IDENTIFIER}},
        {u"x /* never closed", {T_IDENTIFIER}},
        {u"\"never closed", {T_STRING_LITERAL}},
        {u"true null void this strictfp", {T_BOOLEAN_LITERAL, T_NULL_LITERAL, T_VOID, T_THIS, T_STRICTFP}},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.text), c.tokens) << "case " << (&c - cases);
}

TEST(JavaLexer, PositionsCountLinesAndColumns)
{
    // Lines count from 1 and columns from 0. The pair \r\n is one line end, a line end inside a
    // comment counts too, and a tab is a single column, which puts d at column 1.
    const std::u16string text = u"a\r\n  bb /* x\n y */ c\n\td";
    JavaLexer lexer;
    JavaTokenInfo info;
    InitJavaLexer(lexer, text.c_str(), &info);
    std::vector<std::pair<int, int>> positions;
    while (ScanJavaToken(lexer) > 0) positions.emplace_back(info.Line, info.Column);
    EXPECT_EQ(positions, (std::vector<std::pair<int, int>>{{1, 0}, {2, 2}, {3, 6}, {4, 1}}));
}

class EndSink : public JavaLexerSink {
public:
    // Counts before comparing, so a stopAfter of 100 allows 99 calls, and 0 stops at the very next
    // call however many went before.
    bool ContinueScan(int, int) override { return ++calls < stopAfter; }
    int GetEndToken() override { return 999; }
    int calls = 0;
    int stopAfter = 100;
};

TEST(JavaLexer, SinkEndsAndStopsTheScan)
{
    EndSink sink;
    JavaLexer lexer;
    JavaTokenInfo info;
    const std::u16string text = u"a // only a comment after";
    InitJavaLexer(lexer, text.c_str(), &info, &sink);
    EXPECT_EQ(ScanJavaToken(lexer), T_IDENTIFIER);
    // Only a comment is left, so this scan reaches the end and returns the sink's 999 in place of
    // 0.
    EXPECT_EQ(ScanJavaToken(lexer), 999);
    sink.stopAfter = 0;
    // A stop by the sink is negative, which keeps it apart from an ordinary end.
    EXPECT_LT(ScanJavaToken(lexer), 0);
}

TEST(JavaLexer, EnumFollowsTheOption)
{
    EXPECT_EQ(Tokens(u"enum"), std::vector<int>{T_IDENTIFIER});
    {
        EnumOption on(true);
        EXPECT_EQ(Tokens(u"enum"), std::vector<int>{T_ENUM});
    }
    EXPECT_EQ(Tokens(u"enum"), std::vector<int>{T_IDENTIFIER});
}

// The map is refilled on one thread while another scans: a scan keeps a
// whole table (old or new) and never reads a half-filled one.
TEST(JavaLexer, RefillWhileAnotherThreadScans)
{
    std::atomic<bool> stop{false};
    std::atomic<long> bad{0};
    // The text has no enum in it, so both tables give the same tokens and any difference means
    // that a scan met an incomplete table.
    const std::u16string text = u"public class A { int x; while (true) { x++; } }";
    const std::vector<int> expected = Tokens(text);
    ASSERT_EQ(expected.size(), 17u);
    std::thread worker([&] {
        while (!stop) {
            if (Tokens(text) != expected) ++bad;
        }
    });
    for (int i = 0; i < 300; ++i) {
        g_bJavaEnumKeyword = (i % 2) != 0;
        JavaKeywordsToTokens::LoadKeywords();
    }
    // The flag must be set before the join, as the worker loops until it sees it.
    stop = true;
    worker.join();
    // The last pass, i = 299, leaves the option on, so it is put back once the worker has ended.
    g_bJavaEnumKeyword = false;
    JavaKeywordsToTokens::LoadKeywords();
    EXPECT_EQ(bad.load(), 0);
}

TEST(JavaLexer, TokenNamesAreStrings)
{
    EXPECT_EQ(JavaTokenName(0), CString(u"[end of file]"));
    EXPECT_EQ(JavaTokenName(257), CString(u"T_ABSTRACT"));
    EXPECT_EQ(JavaTokenName(271), CString(u"T_ELSE"));
    EXPECT_EQ(JavaTokenName(302), CString(u"T_WHILE"));
    EXPECT_EQ(JavaTokenName(332), CString(u"T_START_TEMLATE"));
    // Codes of characters are shown in quotes, a line feed as its escape, and a control character
    // such as 1 by its number.
    EXPECT_EQ(JavaTokenName(10), CString(u"'\\n'"));
    EXPECT_EQ(JavaTokenName(65), CString(u"'A'"));
    EXPECT_EQ(JavaTokenName(1), CString(u"char 1"));
    // Each answer is its own string: a later call leaves an earlier one intact.
    const CString a = JavaTokenName('x');
    const CString b = JavaTokenName('y');
    EXPECT_EQ(a, CString(u"'x'"));
    EXPECT_EQ(b, CString(u"'y'"));
    // Code 340 is answered in the quoted form, three characters long, and not with a T_ name.
    const CString strictfp = JavaTokenName(340);
    EXPECT_EQ(strictfp.GetLength(), 3);
    EXPECT_EQ(strictfp[0], u'\'');
}

} // namespace
