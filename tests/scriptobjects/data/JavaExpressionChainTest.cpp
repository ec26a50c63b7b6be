// The names of the expression before the caret that the type lookup of
// completion walks: calls, indexes and type arguments are stepped over,
// statements, operators and open brackets end the expression.
#include "scriptobjects/data/JavaExpressionChain.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

namespace {

// The chain for a caret marked '|' in the text (an empty range there).
std::string ChainAt(const std::string& marked)
{
    const size_t at = marked.find('|');
    std::string text = marked;
    text.erase(at, 1);
    int line = 0;
    size_t lineStart = 0;
    for (size_t i = 0; i < at; ++i)
        if (text[i] == '\n') ++line, lineStart = i + 1;
    const int column = static_cast<int>(at - lineStart);
    std::string out;
    for (const auto& name : ExtractExpressionChain(vesk::Utf8ToUtf16(text), line, column, line, column))
        out += (out.empty() ? "" : " ") + vesk::Utf16ToUtf8(name);
    return out;
}

TEST(JavaExpressionChainTest, TheNamesBeforeTheCaret)
{
    struct Case {
        const char* text;
        const char* chain;
    } cases[] = {
        {"int x = a.b.|", "a b"},
        {"  foo.bar().baz(1, 2).|", "foo bar baz"},
        {"items[i + 1].name.|", "items name"},
        {"x = new Tool().|", "new Tool"},
        {"return this.count.|", "this count"},
        {"super.|", "super"},
        {"Map<String, List<Integer>> m = map.|", "map"},
        {"java.util.Collections.<String>emptyList().|", "java util Collections emptyList"},
        {"call(first, second.|", "second"},
        {"if (a > b && list.|", "list"},
        {"((Tool) thing).|", "thing"},
        {"{ a.b; c.|", "c"},
        {"a; /* b; */ c.d.|", "c d"},
        {"s = \"x; y\" + t.|", "t"},
        {"String name|", "name"},
        {"foo(|", ""},
        {"|", ""},
        // A line end inside the expression: the names run on.
        {"builder\n    .append(x)\n    .|", "builder append"},
    };
    for (const Case& c : cases) EXPECT_EQ(ChainAt(c.text), c.chain) << c.text;
}

TEST(JavaExpressionChainTest, ClosingParenthesisSkipsCommentsAndLiterals)
{
    struct Case {
        const char* text;
        size_t at;
    } cases[] = {
        {"(a)", 2},
        {"(a(b)c)d", 6},
        {"(\")\" /* ) */ ')' // )\n)", 22},
        {"(never", std::string::npos},
    };
    for (const Case& c : cases) EXPECT_EQ(FindClosingParen(vesk::Utf8ToUtf16(c.text)), c.at) << c.text;
}

TEST(JavaExpressionChainTest, ANameWithoutAPositionIsLookedUpInsideTheLastType)
{
    using Ends = std::vector<size_t>;
    EXPECT_EQ(NamedLookupEnds(u"class A { int x; }\n"), (Ends{17}));
    EXPECT_EQ(NamedLookupEnds(u"namespace N { class A { int x; } }\n"), (Ends{33, 31}));
    EXPECT_EQ(NamedLookupEnds(u"class A { void f() { } int y; }"), (Ends{30}));
    EXPECT_EQ(NamedLookupEnds(u"int x;"), (Ends{6}));
}

} // namespace
