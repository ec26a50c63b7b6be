// Tab expansion and compression and indentation levels, as tables.
#include "editor/lines/TabText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ExpandCase {
    const char16_t* text;
    int n;
    int width;
    int column;
    const char16_t* expected;
};

TEST(TabText, ExpandTabs)
{
    const ExpandCase cases[] = {
        {u"\tx", -1, 4, 0, u"    x"},
        {u"\tx", -1, 4, 5, u"   x"},           // from character index 5: to column 8
        {u"ab\tc", -1, 4, 0, u"ab  c"},
        {u"a\t\tb", -1, 8, 0, u"a               b"},
        {u"\t\t\t\t\t\t\t\t\t\t", -1, 8, 0, nullptr}, // 80 spaces: far beyond n + n/2 + w
        {u"\tabc", 2, 4, 0, u"    a"},         // at most n characters
        {u"ab\0cd", 5, 4, 0, u"ab"},           // stops at a 0
        {u"\tx", -1, 0, 0, u"\tx"},            // no tab stops: the tab stays
        {u"", -1, 4, 0, u""},
    };
    for (const ExpandCase& c : cases) {
        const std::u16string text(c.text);
        const int n = c.n < 0 ? static_cast<int>(text.size()) : c.n;
        CString result;
        const int length = ExpandTabs(c.text, n, c.width, c.column, result);
        const std::u16string expected = c.expected ? std::u16string(c.expected) : std::u16string(80, u' ');
        EXPECT_EQ(std::u16string(static_cast<LPCTSTR>(result)), expected) << "case " << &c - cases;
        EXPECT_EQ(length, static_cast<int>(expected.size())) << "case " << &c - cases;
    }
}

struct CompressCase {
    const char16_t* text;
    int width;
    bool entireLine;
    const char16_t* expected;
};

TEST(TabText, CompressTabs)
{
    const CompressCase cases[] = {
        {u"        x", 4, false, u"\t\tx"},
        {u"  \t    x", 4, false, u"  \t    x"},  // the four spaces start at counter 3
        {u"      x", 4, false, u"\t  x"},
        {u"x       y", 4, false, u"x       y"},  // only leading white space
        {u"abcd    e", 4, true, u"abcd\te"},
        {u"abcd    e", 4, false, u"abcd    e"},
        {u"    x    y", 4, true, u"\tx    y"},    // the later spaces start at counter 5
        {u"        x", 1, false, u"        x"},  // widths outside 2..8 copy
        {u"        x", 9, false, u"        x"},
        {u"  ", 2, false, u"\t"},
        {u"", 4, false, u""},
    };
    for (const CompressCase& c : cases) {
        g_bConvertEntireLine = c.entireLine;
        std::u16string buffer(c.text);
        buffer.push_back(0);
        TCHAR out[64];
        const int length = CompressTabs(out, buffer.c_str(), c.width);
        // In place gives the same.
        const int inPlace = CompressTabs(buffer.data(), buffer.c_str(), c.width);
        EXPECT_EQ(std::u16string(out, length), std::u16string(c.expected)) << "case " << &c - cases;
        EXPECT_EQ(out[length], 0);
        EXPECT_EQ(inPlace, length);
        EXPECT_EQ(std::u16string(buffer.c_str()), std::u16string(c.expected)) << "case " << &c - cases;
    }
    g_bConvertEntireLine = false;
}

struct IndentCase {
    const char16_t* text;
    int width;
    bool spaces;
    int level;
    bool onStop;
};

TEST(TabText, IndentLevel)
{
    const IndentCase cases[] = {
        {u"\t  x", 4, false, 2, false},  // 6 columns
        {u"\t\tx", 4, false, 2, true},
        {u"\t\tx", 4, true, 2, false},   // spaces mode wants 8 spaces
        {u"        x", 4, true, 2, true},
        {u"        x", 4, false, 2, false},
        {u"  \tx", 4, false, 2, false},  // a tab always counts the full width
        {u"x", 4, false, 0, true},
        {u"   ", 4, true, 1, false},
        {u"\tx", 0, false, 0, false},    // no width: no level
    };
    for (const IndentCase& c : cases) {
        bool onStop = !c.onStop;
        EXPECT_EQ(GetIndentLevel(c.text, c.width, c.spaces, &onStop), c.level) << "case " << &c - cases;
        EXPECT_EQ(onStop, c.onStop) << "case " << &c - cases;
    }
}

} // namespace
