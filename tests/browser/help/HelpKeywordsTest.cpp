// The keyword comparison every reader of the help order shares, the search's
// wild cards and Soundex keys, and the typed-text histories.
#include "browser/help/HelpKeywords.h"

#include <gtest/gtest.h>

namespace {

TEST(HelpKeywordsTest, ComparisonFoldsOnlyAsciiCapitalsAndPutsPrefixesFirst)
{
    struct Case {
        std::u16string a, b;
        int sign;
    } cases[] = {
        {u"String", u"string", 0},
        {u"abc", u"ABD", -1},
        {u"ab", u"abc", -1},       // a prefix first
        {u"_x", u"ax", -1},        // '_' (0x5F) sorts before 'a' (0x61) once 'A'-'Z' are folded
        {u"[", u"a", -1},          // '[' (0x5B) after 'Z' but before 'a'
        {u"\u00c4", u"\u00e4", -1}, // no folding outside A-Z
        {u"\uffff", u"a", 1},      // code units compare unsigned
        {u"", u"", 0},
    };
    for (const Case& c : cases) {
        const int r = help::CompareKeywords(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << std::string(c.a.begin(), c.a.end());
        const int back = help::CompareKeywords(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }
}

TEST(HelpKeywordsTest, EntryWordsPackFileNumberAndIndex)
{
    const uint32_t entry = help::MakeEntry(3, 0x123456);
    EXPECT_EQ(help::EntryFile(entry), 3u);
    EXPECT_EQ(help::EntryIndex(entry), 0x123456u);
    EXPECT_TRUE(help::EntryWordIsPlausible(entry, 3));
    EXPECT_FALSE(help::EntryWordIsPlausible(entry, 2));           // file number past the loaded files
    EXPECT_FALSE(help::EntryWordIsPlausible(0, 3));               // the closing word
    EXPECT_FALSE(help::EntryWordIsPlausible(help::kOrderHeader, 255)); // the header word
    EXPECT_FALSE(help::EntryWordIsPlausible(0x00000005u, 3));     // file number 0
    EXPECT_FALSE(help::EntryWordIsPlausible(0xFFFF0000u, 255));
    EXPECT_TRUE(help::EntryWordIsPlausible(help::MakeEntry(255, 0xFFFFFF) - 0x10000, 255));
}

TEST(HelpKeywordsTest, WildCardsMatchAsUsersExpect)
{
    struct Case {
        const char16_t *keyword, *pattern;
        bool match;
    } cases[] = {
        {u"ABC", u"a?c", true},   {u"abbc", u"a?c", false}, {u"ab", u"ab*", true},    {u"abxyz", u"ab*", true},
        {u"xab", u"ab*", false},  {u"anything", u"*", true}, {u"", u"*", true},       {u"abab", u"*ab", true},
        {u"ab", u"*b", true},     {u"a", u"*?", true},       {u"", u"*?", false},     {u"String", u"stri*", true},
        {u"abc", u"abc", true},   {u"abc", u"abcd", false},  {u"abcd", u"abc", false}, {u"aXbXc", u"a*b*c", true},
        {u"acb", u"a*b*c", false}, {u"mississippi", u"m*iss*ppi", true}, {u"", u"", true}, {u"a", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(help::WildcardMatch(c.keyword, c.pattern), c.match)
            << std::string(c.keyword, c.keyword + std::char_traits<char16_t>::length(c.keyword)) << " / "
            << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
}

TEST(HelpKeywordsTest, SoundexKeys)
{
    struct Case {
        const char16_t *text, *key;
    } cases[] = {
        {u"Robert", u"R163"},  {u"Rupert", u"R163"}, {u"Tymczak", u"T52"}, {u"Pfister", u"P123"},
        {u"  lee", u"L"},       {u"123", u""},         {u"", u""},           {u"Ashcraft", u"A261"},
        {u"o'Hara", u"O6"},
        {u"b\u00e9b\u00e9", u"B1"}, // letters outside A-Z have no code
    };
    for (const Case& c : cases) EXPECT_EQ(help::SoundexKey(c.text), std::u16string(c.key));
}

TEST(HelpKeywordsTest, HistoryKeepsNewestFirstWithinItsLimit)
{
    for (size_t limit : {size_t(20), size_t(30)}) {
        std::vector<std::u16string> history;
        for (size_t i = 0; i <= limit; ++i) help::MoveToHistoryFront(history, u"item" + std::u16string(1, char16_t(u'A' + i)), limit);
        ASSERT_EQ(history.size(), limit);
        EXPECT_EQ(history.front(), u"item" + std::u16string(1, char16_t(u'A' + limit)));
        EXPECT_EQ(history.back(), u"itemB"); // the oldest, itemA, went
        // Re-entering an item in another letter case moves it to the top once.
        help::MoveToHistoryFront(history, u"ITEMC", limit);
        EXPECT_EQ(history.size(), limit);
        EXPECT_EQ(history.front(), u"ITEMC");
        EXPECT_EQ(std::count_if(history.begin(), history.end(),
                                [](const std::u16string& s) { return help::SameTextNoCase(s, u"itemc"); }),
                  1);
    }
}

} // namespace
