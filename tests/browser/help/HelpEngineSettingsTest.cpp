// What the help views keep in HelpEngine.map: histories, the search method
// and the last result come back as written; values of the wrong kind and a
// damaged file read as nothing and are written anew.
#include "browser/help/HelpEngineSettings.h"

#include "app/shared/CXMapFile.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class HelpEngineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vesk-helpengine-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        saved = g_dataPath;
        g_dataPath = vesk::Utf8ToUtf16(root.string()).c_str();
    }
    void TearDown() override
    {
        FlushMapFiles();
        g_dataPath = saved;
        fs::remove_all(root);
    }
    fs::path root;
    CString saved;
};

TEST_F(HelpEngineSettingsTest, ValuesComeBackAfterTheFileIsReadAgain)
{
    help::SaveHistory(u"IndexHistoryList", {u"newest", u"older"});
    help::SaveNumber(u"SearchCurrentMethod", 2);
    help::SaveTargets(u"FavoritesList", {{u"String", u"/help/String.html#top"}, {u"List", u"/help/List.html"}});
    FlushMapFiles(); // written, and read from the file from now on
    EXPECT_EQ(help::LoadHistory(u"IndexHistoryList"), (std::vector<std::u16string>{u"newest", u"older"}));
    EXPECT_EQ(help::LoadNumber(u"SearchCurrentMethod", 0), 2);
    const auto targets = help::LoadTargets(u"FavoritesList");
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].label, u"String");
    EXPECT_EQ(targets[0].location, u"/help/String.html#top");
    // Missing values: the default, which is stored.
    EXPECT_EQ(help::LoadNumber(u"SearchVersion", 1), 1);
    EXPECT_TRUE(help::LoadHistory(u"SearchHistoryList").empty());
}

TEST_F(HelpEngineSettingsTest, WrongKindsAndADamagedFileReadAsNothing)
{
    help::SaveNumber(u"IndexHistoryList", 5); // a number where a list belongs
    help::SaveHistory(u"SearchCurrentMethod", {u"x"});
    EXPECT_TRUE(help::LoadHistory(u"IndexHistoryList").empty());
    EXPECT_EQ(help::LoadNumber(u"SearchCurrentMethod", 0), 0);
    EXPECT_TRUE(help::LoadTargets(u"IndexHistoryList").empty());
    FlushMapFiles();
    {
        std::ofstream damaged(root / "HelpEngine.map", std::ios::binary | std::ios::trunc);
        damaged << "\xff\xfe\xff\x05garbage that is no map file";
    }
    EXPECT_TRUE(help::LoadHistory(u"IndexHistoryList").empty());
    help::SaveHistory(u"IndexHistoryList", {u"fresh"});
    FlushMapFiles();
    EXPECT_EQ(help::LoadHistory(u"IndexHistoryList"), (std::vector<std::u16string>{u"fresh"}));
}

} // namespace
