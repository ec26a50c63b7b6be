/*
 * Checks the expressions that colour text in the editor, from a single pattern up to the script
 * call that adds one. CTemplatePattern compiles and matches an expression. CColorExpressionList
 * keeps the valid ones and makes the syntax colour elements they name in a table shared by the
 * whole program. AddScriptColorExpression sits on top, turns colour texts into values and reports
 * a bad expression to the output sink. Because table and sink are global, the fixture resets them
 * around its tests.
 */
#include "app/templates/CTemplatePattern.h"
#include "app/templates/CColorExpressionList.h"
#include "app/shared/OutputLines.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/SyntaxColors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int LengthOf(LPCTSTR text) { return static_cast<int>(std::char_traits<char16_t>::length(text)); }

// A length of 0 is a match of nothing, as "a?" gives on "b", and must not be confused with -1 for
// no match.
struct MatchCase {
    const char16_t* pattern;
    const char16_t* text;
    int at;
    int expected; // match length at `at`, -1 for none
};

TEST(TemplatePattern, MatchesTheEditorSyntaxAtOnePosition)
{
    // The strings pass through the C++ compiler first, so "\\t" reaches the pattern as a backslash
    // and a t. In the "[\\d]+" case the set holds a backslash and a d, so the match covers three
    // characters and stops at the 9. "(foo|bar)+" takes bar and then foo, six characters, and
    // leaves the x.
    const MatchCase cases[] = {
        {u"TODO", u"// TODO: x", 3, 4},
        {u"TODO", u"// TODO: x", 2, -1},
        {u"a+b", u"aaab", 0, 4},
        {u"ab*", u"abbbc", 0, 4},
        {u"colou?r", u"color", 0, 5},
        {u"(foo|bar)+", u"barfoox", 0, 6},
        {u"[a-c]+", u"abcd", 0, 3},
        {u"[^0-9]+", u"ab1", 0, 2},
        {u"[]x]+", u"]x]y", 0, 3},   // ']' first in a set is a member
        {u"[a-]+", u"a-a-b", 0, 4},  // '-' before ']' is a member
        {u"[\\d]+", u"\\d\\9", 0, 3}, // no escapes inside a set
        {u"\\.\\*", u".*", 0, 2},
        {u"a.c", u"a\tc", 0, 3},
        {u"\\t", u"\t", 0, 1},       // "\t" is a tab
        {u"a\\:xb", u"ab", 0, 2},    // "\:x" is dropped
        {u"\\d", u"d", 0, 1},        // other escapes are the character itself
        {u"^#", u"#x#", 0, 1},
        {u"^#", u"#x#", 2, -1},      // '^' only at the text's start
        {u"x$", u"xx", 1, 1},
        {u"x$", u"xx", 0, -1},
        {u"x$", u"x\n", 0, -1},
        {u"Case", u"case", 0, -1},   // case always matters
        {u"a?", u"b", 0, 0},
    };
    for (const MatchCase& c : cases) {
        CTemplatePattern pattern(u"name", c.pattern, 0, u"");
        // An invalid pattern also answers -1, so without this check the cases that expect no match
        // could pass for the wrong reason.
        ASSERT_TRUE(pattern.IsValid()) << std::string(c.pattern, c.pattern + LengthOf(c.pattern)).c_str();
        EXPECT_EQ(pattern.MatchAt(c.text, LengthOf(c.text), c.at), c.expected)
            << std::string(c.pattern, c.pattern + LengthOf(c.pattern)).c_str() << " at " << c.at;
    }
}

TEST(TemplatePattern, FindsTheLeftmostMatchAndStaysInsideTheText)
{
    // The end is the position after the match: "12" is reported as 3 to 5. Searching again from 5
    // skips the blank and gives "345" as 6 to 9.
    CTemplatePattern pattern(u"n", u"[0-9]+", 0, u"");
    const char16_t text[] = u"ab 12 345";
    int start = -1, end = -1;
    ASSERT_TRUE(pattern.Find(text, 9, 0, start, end));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 5);
    ASSERT_TRUE(pattern.Find(text, 9, 5, start, end));
    EXPECT_EQ(start, 6);
    EXPECT_EQ(end, 9);
    // With a length of 2 the text is just "ab", although digits follow in memory.
    EXPECT_FALSE(pattern.Find(text, 2, 0, start, end)); // the length bounds the text
    EXPECT_FALSE(pattern.Find(text, 9, 10, start, end));
    EXPECT_EQ(pattern.MatchAt(text, 9, -1), -1);
    EXPECT_EQ(pattern.MatchAt(nullptr, 0, 0), -1);
}

TEST(TemplatePattern, RefusesWhatTheEditorCompilerRefuses)
{
    // Among the refused are repeats with nothing to repeat, doubled repeats, and repeats of a
    // group that can match nothing, such as "(a*)*". The last one has ten groups, one more than
    // allowed.
    const char16_t* bad[] = {
        u"(",          u"a)",  u"[abc", u"[z-a]", u"a**", u"a+?", u"*a", u"|+", u"(a*)*", u"(^)+",
        u"abc\\",      u"(a|)*", u"((((((((((a))))))))))",
    };
    for (const char16_t* p : bad) {
        CTemplatePattern pattern(u"n", p, 0, u"");
        EXPECT_FALSE(pattern.IsValid()) << std::string(p, p + LengthOf(p)).c_str();
        // Matching with a refused pattern is allowed and finds nothing.
        EXPECT_EQ(pattern.MatchAt(u"abc", 3, 0), -1);
    }
    // A null expression is refused, while an empty one is valid.
    CTemplatePattern nullPattern(u"n", nullptr, 0, u"");
    EXPECT_FALSE(nullPattern.IsValid());
    // Nine groups and an empty pattern are fine.
    EXPECT_TRUE(CTemplatePattern(u"n", u"(((((((((a)))))))))", 0, u"").IsValid());
    EXPECT_TRUE(CTemplatePattern(u"n", u"", 0, u"").IsValid());
}

class ColorExpressionsTest : public ::testing::Test {
protected:
    void SetUp() override { ClearSyntaxColors(); }
    void TearDown() override
    {
        // The script test installs a sink that refers to a local vector. It has to be removed
        // before a later test writes output, as the vector is gone by then.
        SetOutputSink({});
        ClearSyntaxColors();
    }
};

TEST_F(ColorExpressionsTest, MissingElementsAreMadeWithTheGivenColoursExistingOnesKeepTheirs)
{
    auto* existing = new CSyntaxColorItem(u"keeper", u"Keeper", RGB(1, 2, 3), 4);
    SetSyntaxColor(existing, u"keeper");

    CColorExpressionList list;
    // The empty second name means there is no second element, so the answer is the item made for
    // the first.
    CSyntaxColorItem* made = list.AddSyntaxColorExpression(u"My Element", u"x+", 1, RGB(10, 20, 30), u"", 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(FindSyntaxColor(u"my element"), made); // stored under the lower-cased name
    EXPECT_EQ(made->m_color, RGB(10, 20, 30));
    EXPECT_EQ(made->m_dwTypeBits, 1u);
    EXPECT_EQ(made->m_nRegistered, 1);
    EXPECT_EQ(made->m_logFont.lfFaceName[0], 0);

    // The answer is the second element when there is one; the first exists.
    CSyntaxColorItem* second = list.AddSyntaxColorExpression(u"KEEPER", u"y", 0, RGB(9, 9, 9), u"Other", RGB(7, 8, 9));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second, FindSyntaxColor(u"other"));
    // The new element takes the second colour, not the 9, 9, 9 meant for the first.
    EXPECT_EQ(second->m_color, RGB(7, 8, 9));
    EXPECT_EQ(FindSyntaxColor(u"keeper"), existing);
    EXPECT_EQ(existing->m_color, RGB(1, 2, 3));

    // Adding to the same element again finds it rather than replacing it.
    EXPECT_EQ(list.AddSyntaxColorExpression(u"my element", u"z", 0, RGB(0, 0, 0), u"", 0), made);
    EXPECT_EQ(made->m_color, RGB(10, 20, 30));

    // The list counts expressions, not elements: the third addition found an existing element but
    // is still an entry of its own.
    ASSERT_EQ(list.GetCount(), 3);
    // The entry keeps the name as it was given, while the colour table looks it up in lower case.
    EXPECT_EQ(list.GetAt(0).m_strName, CString(u"My Element"));
    EXPECT_EQ(list.GetAt(0).m_nKind, 1);
    EXPECT_EQ(list.GetAt(1).m_strSecondName, CString(u"Other"));
    EXPECT_EQ(list.GetAt(1).MatchAt(u"y", 1, 0), 1);
}

TEST_F(ColorExpressionsTest, AnInvalidExpressionAddsNothing)
{
    CColorExpressionList list;
    // The expression has to be checked before either element is made, or a refused call would
    // leave "fresh" in the shared table.
    EXPECT_EQ(list.AddSyntaxColorExpression(u"fresh", u"[", 0, RGB(1, 1, 1), u"fresh2", RGB(2, 2, 2)), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(FindSyntaxColor(u"fresh"), nullptr);
    EXPECT_EQ(FindSyntaxColor(u"fresh2"), nullptr);
}

TEST(ColorExpressionScript, ColourTextsAreHashAndSixHexDigitsElseBlack)
{
    // A COLORREF holds red in its lowest byte, the reverse of the text's order. "#123456" has
    // three different bytes, so a mix-up of red and blue would show.
    const struct {
        const char16_t* text;
        COLORREF expected;
    } cases[] = {
        {u"#ff0000", RGB(255, 0, 0)}, {u"#00FF00", RGB(0, 255, 0)}, {u"#0000ff", RGB(0, 0, 255)},
        {u"#123456", RGB(0x12, 0x34, 0x56)}, {u"red", 0}, {u"#12345", 0}, {u"#1234567", 0},
        {u"#12345g", 0}, {u"", 0}, {nullptr, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseScriptColor(c.text), c.expected);
}

TEST_F(ColorExpressionsTest, TheScriptFormReportsAnInvalidExpressionInTheOutputPanel)
{
    std::vector<OutputRequest> written;
    // Collects what would go to the output panel, so the test can count the messages as well as
    // read them.
    SetOutputSink([&](const OutputRequest& r, WPARAM) { written.push_back(r); });

    CColorExpressionList list;
    EXPECT_FALSE(AddScriptColorExpression(list, u"broken", u"(", u"#ffffff", 1, u"", u""));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].text,
              CString(u"Error: The expression \"(\" is not valid in call to DocumentTemplate.addSyntaxColorExpression\r\n"));
    EXPECT_EQ(written[0].kind, -1);
    EXPECT_EQ(FindSyntaxColor(u"broken"), nullptr);

    // A colour word gives a black element; the kind is passed on as value > 0.
    EXPECT_TRUE(AddScriptColorExpression(list, u"worded", u"w", u"blue", 5, u"", u"#ffffff"));
    ASSERT_NE(FindSyntaxColor(u"worded"), nullptr);
    EXPECT_EQ(FindSyntaxColor(u"worded")->m_color, 0u);
    // The script passed 5, which is stored as 1. The -3 of the next call is stored as 0.
    EXPECT_EQ(list.GetAt(0).m_nKind, 1);
    EXPECT_TRUE(AddScriptColorExpression(list, u"second", u"s", u"#010203", -3, u"Pair", u"#040506"));
    EXPECT_EQ(FindSyntaxColor(u"pair")->m_color, RGB(4, 5, 6));
    EXPECT_EQ(list.GetAt(1).m_nKind, 0);
    // Still the one message from the broken expression: additions that succeed write nothing, even
    // when the colour text was not understood.
    EXPECT_EQ(written.size(), 1u);
}

} // namespace
