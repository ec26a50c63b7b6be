// The Search tab's search over a collection written by the generator: each
// method's hits, the stop line past 500 targets, expressions that find
// nothing, and a search stopped early.
#include "browser/help/HelpSearch.h"

#include "app/shared/CXMapFile.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "tests/browser/help/HelpCollectionGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Each test writes a small index into a fresh temporary tree, points the two global folder paths
// at it, loads it into the collection and compares the labels a search returns. The globals
// outlive a test, so they are saved in SetUp and put back in TearDown. A collection has to be
// loaded before Search, which runs over its subset order.
class HelpSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char pattern[] = "/tmp/vesk-helpsearch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "docs");
        fs::create_directories(root / "data");
        savedDocs = g_docsPath;
        savedData = g_dataPath;
        g_docsPath = vesk::Utf8ToUtf16((root / "docs").string()).c_str();
        g_dataPath = vesk::Utf8ToUtf16((root / "data").string()).c_str();
    }
    void TearDown() override
    {
        // Runs while the folder paths still point into the temporary tree and the tree still
        // exists.
        FlushMapFiles();
        g_docsPath = savedDocs;
        g_dataPath = savedData;
        fs::remove_all(root);
    }
    void Load(std::initializer_list<const char16_t*> keywords)
    {
        helpgen::IndexSpec spec;
        spec.title = u"Words";
        spec.url = u"/help";
        spec.files = {u"page.html"};
        // The keyword doubles as the label of its only target, so a label in the results names the
        // keyword that matched.
        for (const char16_t* k : keywords) spec.keywords[k].push_back({k, 0L});
        ASSERT_TRUE(helpgen::WriteIndex(root / "docs" / "words.index", spec));
        HelpIndexCollection::LoadOptions options;
        options.indexFolder = g_docsPath;
        options.dataFolder = g_dataPath;
        collection.Load(options);
    }
    std::vector<std::string> Search(std::u16string_view expression, int method)
    {
        std::vector<std::string> labels;
        for (const auto& t : help::SearchKeywords(collection, collection.SubsetOrder(), expression, method))
            labels.push_back(vesk::Utf16ToUtf8(t.label));
        // Frees the tests from the order of the hits. Capitals sort before small letters, which is
        // why "str" is expected after "String" and "Strong".
        std::sort(labels.begin(), labels.end());
        return labels;
    }

    fs::path root;
    CString savedDocs, savedData;
    HelpIndexCollection collection;
};

using Labels = std::vector<std::string>;

TEST_F(HelpSearchTest, EachMethodFindsItsKeywords)
{
    // "xstr" holds "str" but does not start with it, so it must stay out of both the "STR*" and
    // the "^str" results. "Rubin" begins like "Robert" but has another Soundex key.
    Load({u"abab", u"ab", u"String", u"str", u"Strong", u"Robert", u"Rupert", u"Rubin", u"xstr"});
    EXPECT_EQ(Search(u"*ab", help::kWildCards), (Labels{"ab", "abab"}));
    EXPECT_EQ(Search(u"STR*", help::kWildCards), (Labels{"String", "Strong", "str"}));
    EXPECT_EQ(Search(u"Robert", help::kSoundex), (Labels{"Robert", "Rupert"}));
    EXPECT_EQ(Search(u"^str", help::kRegularExpression), (Labels{"String", "Strong", "str"}));
    EXPECT_EQ(Search(u"^str", help::kRegularExpressionCase), (Labels{"str"}));
    // Nothing for an expression that does not compile, an empty one, or a
    // Soundex query without a letter.
    EXPECT_EQ(Search(u"(str", help::kRegularExpression), Labels{});
    EXPECT_EQ(Search(u"", help::kWildCards), Labels{});
    EXPECT_EQ(Search(u"123", help::kSoundex), Labels{});
}

TEST_F(HelpSearchTest, MoreThan500TargetsStopWithTheStopLineFirst)
{
    helpgen::IndexSpec spec;
    spec.title = u"Many";
    spec.url = u"/help";
    spec.files = {u"page.html"};
    // Starting at 1000 gives 600 distinct keywords, key1000 to key1599, all matched by "key*".
    for (int i = 0; i < 600; ++i) {
        const std::string k = "key" + std::to_string(1000 + i);
        spec.keywords[std::u16string(k.begin(), k.end())].push_back({u"label", 0L});
    }
    ASSERT_TRUE(helpgen::WriteIndex(root / "docs" / "many.index", spec));
    HelpIndexCollection::LoadOptions options;
    options.indexFolder = g_docsPath;
    options.dataFolder = g_dataPath;
    collection.Load(options);
    const auto found = help::SearchKeywords(collection, collection.SubsetOrder(), u"key*", help::kWildCards);
    // The stop line plus 501 targets: the search ends once it has gone past 500, not on reaching
    // it.
    ASSERT_EQ(found.size(), 502u);
    EXPECT_EQ(found.front().label, help::kSearchStopLine);
    EXPECT_TRUE(found.front().location.empty());
    // A search told to stop ends at once.
    std::atomic<bool> stop{true};
    // The flag is set before the call, so not even the stop line comes back.
    EXPECT_TRUE(help::SearchKeywords(collection, collection.SubsetOrder(), u"key*", help::kWildCards, &stop).empty());
}

} // namespace
