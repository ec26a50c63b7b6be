// Hostile C# text through every sink: binary characters, constructs left
// open at the end, a 10 MB line, deep nesting. Each parse ends (accepted or
// abandoned) in bounded time, with the sinks' results intact.
#include "languages/csharp/CSharpParseClassData.h"
#include "languages/csharp/CSharpParseForMembers.h"
#include "languages/csharp/CSharpParseForVariable.h"

#include "platform/base/utf.h"
#include "tests/languages/java/MemoryTokenTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

// Runs ParseCSharpSource over malformed, truncated and oversized text and checks that it comes
// back with a known result within a time limit. Each text goes through three kinds of sink in
// turn, with a new sink for each parse, so nothing carries over from one to the next. Where a sink
// fills a MemoryTokenTree, the tree is declared before it and so outlives it. A second test pins
// what remains of a parameter list that is longer than the pool.
struct Hostile {
    const char* name;
    std::u16string text;
};

std::vector<Hostile> Texts()
{
    // This counts char16_t units: 10,485,760 of them take about 20 MB, and the returned vector
    // holds all the big texts at once.
    const size_t big = 10u << 20;
    std::u16string controls = u"class A { int a\x01; }";
    for (char16_t c = 1; c < 32; ++c) controls += std::u16string(u"class B") + c + u" { }\x7f";
    std::u16string surrogates = u"class C { int ";
    surrogates += char16_t(0xd800);
    surrogates += u"x; string s = \"";
    surrogates += char16_t(0xdfff);
    surrogates += u"\"; }";
    return {
        {"control characters", controls},
        {"lone surrogates", surrogates},
        {"unterminated string", u"class A { string s = \"abc"},
        {"unterminated verbatim string", u"class A { string s = @\"abc\n\n"},
        {"unterminated character", u"class A { char c = 'abc\n"},
        {"unterminated comment", u"class A { /* int x;\n"},
        {"unterminated markup", u"class A { <# int x;\n"},
        {"unterminated double markup", u"class A { <## #> int x;\n"},
        {"lone at sign", u"class A { int @"},
        {"stars and brackets at the end", u"class A { int[ , ,"},
        {"10 MB identifier", u"class A { int " + std::u16string(big, u'x') + u"; }"},
        {"10 MB string", u"class A { string s = \"" + std::u16string(big, u'x') + u"\"; }"},
        {"10 MB comment", u"class A { // " + std::u16string(big, u'x') + u"\n int y; }"},
        {"10 MB rank specifier", u"class A { int[" + std::u16string(big, u',') + u"] m; }"},
        {"10 MB of stars", u"class A { int" + std::u16string(big, u'*') + u" p; }"},
        // Every token of it reduces: a megabyte keeps the test short.
        {"1 MB expression", [] {
             std::u16string t = u"class A { void M() { x = 1";
             // Each round adds four characters, so 262,144 rounds make 1,048,576.
             for (size_t i = 0; i < (1u << 20) / 4; ++i) t += u" + 1";
             return t + u"; } }";
         }()},
        {"50,000 nested braces", u"class A { void M() " + std::u16string(50000, u'{') + std::u16string(50000, u'}') + u" }"},
        {"50,000 nested parentheses", u"class A { int x = " + std::u16string(50000, u'(') + u"1" + std::u16string(50000, u')') + u"; }"},
        {"50,000 nested classes", [] {
             // No class is ever closed, so the text ends with all 50,000 still open.
             std::u16string t;
             for (int i = 0; i < 50000; ++i) t += u"class N {";
             return t;
         }()},
        {"50,000 parameters", [] {
             // The later parameters share the name "a"; what matters is their number, far beyond
             // the 1000 records of the pool.
             std::u16string t = u"class A { void M(int a0";
             for (int i = 1; i < 50000; ++i) t += u", int a";
             return t + u") { } }";
         }()},
    };
}

TEST(CSharpBadInputTest, EverySinkFinishes)
{
    for (const Hostile& h : Texts()) {
        SCOPED_TRACE(h.name);
        // The clock starts after the text has been built, and the limit below covers all three
        // parses of that text together.
        const auto start = std::chrono::steady_clock::now();
        {
            MemoryTokenTree tree;
            CSharpParseClassData sink(u"", tree, h.text, 0, 1);
            const int result = ParseCSharpSource(sink);
            // Either result is right, depending on the text: 0 is accepted and 1 abandoned. The
            // 50,000 nested braces, for one, pass the stack limit and give 1, as CSharpParserTest
            // pins.
            EXPECT_TRUE(result == 0 || result == 1);
            // Even an abandoned parse has to leave a root that prints to something.
            EXPECT_FALSE(MemoryTokenTree::Print(static_cast<MemoryTokenTree::Node*>(sink.Root)).empty());
        }
        {
            CSharpParseForVariable sink(u"", 1 << 30, 0, h.text, u"x");
            ParseCSharpSource(sink);
            int asMember = 0, notFound = 0;
            // The answer is not checked, since many texts declare no x; the call only has to
            // return, also after an abandoned parse.
            sink.GetResolvedType(asMember, notFound);
        }
        {
            MemoryTokenTree tree;
            // The list token comes from the same tree that the sink is given, and the members
            // found end up as its children.
            MemoryTokenTree::Token list = tree.MakeToken(u"", 0, 0, u"list");
            CSharpParseForMembers sink(h.text, -1, 0, 1, 1, 1, 1, 1, 0, tree, list, u"A");
            ParseCSharpSource(sink);
        }
        // Linear work: a sanitized debug build does each in well under this.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

TEST(CSharpBadInputTest, ParametersBeyondThePoolAreDropped)
{
    // The pool holds 1000 records: a longer list keeps the first ones, in
    // order, and the next method gets its own parameters again.
    std::u16string text = u"class A { void M(int p0";
    // The names run from p0 to p2999, so the ones that were kept can be told by number.
    for (int i = 1; i < 3000; ++i) text += u", int p" + vesk::Utf8ToUtf16(std::to_string(i));
    text += u") { } void N(int q) { } }";
    MemoryTokenTree tree;
    MemoryTokenTree::Token list = tree.MakeToken(u"", 0, 0, u"list");
    CSharpParseForMembers sink(text, -1, 0, 1, 1, 1, 0, 1, 0, tree, list, u"A");
    // Dropping parameters is not a syntax error, so the parse is still accepted.
    EXPECT_EQ(ParseCSharpSource(sink), 0);
    const auto& members = static_cast<MemoryTokenTree::Node*>(list)->children;
    ASSERT_EQ(members.size(), 2u);
    const std::string& m = members[0]->string;
    EXPECT_EQ(m.substr(0, 12), "M(p0,p1,p2,p");
    // The 1000 parameters kept, p0 to p999, are joined by 999 commas.
    EXPECT_EQ(std::count(m.begin(), m.end(), ','), 999) << m.size();
    EXPECT_EQ(members[1]->string, "N(q) : void");
}

} // namespace
