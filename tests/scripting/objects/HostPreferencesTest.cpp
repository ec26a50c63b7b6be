// "Preferences.map": an empty file comes to list every key; old keys move to
// their new names and obsolete ones go; options follow the stored values and
// their changes reach the editors and the Java keywords once per change.
#include "scripting/objects/HostPreferences.h"
#include "scripting/objects/MapFileCache.h"
#include "scripting/objects/ScriptGlobals.h"
#include "scripting/objects/ScriptingLifecycle.h"

#include "app/shared/CXMapFile.h"
#include "app/shell/AppFolders.h"
#include "app/shell/AppSettings.h"
#include "languages/java/JavaKeywordsToTokens.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

// Each test works on its own Preferences.map in a temporary folder and counts the display steps
// that a load sets off, so it can tell a changed option from one that was merely read again.
class Preferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        // The process id and the test's name keep tests that run at the same time out of each
        // other's folders.
        dir = fs::temp_directory_path() / ("vesk_prefs_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "data");
        g_dataPath = CString(Utf8ToUtf16((dir / "data").string()).c_str());
        // TearDown restores these by index, so the order here and there must stay the same.
        kept = {g_bReloadWorkspace, g_bCodeFolding, g_bShowLineNumbers, g_bJavaEnumKeyword};
        // The steps capture this fixture, so TearDown must replace them with empty ones before it
        // is destroyed.
        SetPreferenceDisplaySteps({[this](bool on) { folding.push_back(on); }, [this] { ++layouts; },
                                   [this] { ++keywordRefills; }});
    }
    void TearDown() override
    {
        ReleasePreferences();
        // Saving writes files, so it has to come before the folder is removed.
        MapFileCache::SaveAndRelease();
        ReleaseScriptGlobals();
        SetPreferenceDisplaySteps({});
        g_bReloadWorkspace = kept[0];
        g_bCodeFolding = kept[1];
        g_bShowLineNumbers = kept[2];
        g_bJavaEnumKeyword = kept[3] != 0;
        fs::remove_all(dir);
        CoUninitialize();
    }
    CString MapPath() { return CString(Utf8ToUtf16((dir / "data" / "Preferences.map").string()).c_str()); }
    // What the file on disk holds, as text.
    std::map<std::string, std::string> OnDisk()
    {
        std::map<std::string, std::string> entries;
        // A map object of its own reads the file, apart from the cache, so that only what was
        // really saved is seen. If the path cannot be resolved the result is empty. The object is
        // given up with Release, not delete.
        auto* map = new CXMapFile;
        if (map->ResolvePath(MapPath())) {
            POSITION pos = map->GetStartPosition();
            CString key, text;
            while (pos && map->GetNextString(pos, key, text))
                entries[Utf16ToUtf8(key.GetString())] = Utf16ToUtf8(text.GetString());
        }
        map->Release();
        return entries;
    }
    // Writes the values to disk at once, as if the file had been edited between two loads. The
    // ASSERT leaves only this helper when it fails; the calling test goes on.
    void Store(const std::vector<std::pair<const char16_t*, bool>>& values)
    {
        CXMapFile* map = MapFileCache::Open(u"Preferences.map", true, false);
        ASSERT_NE(map, nullptr);
        for (const auto& [key, value] : values) map->SetBool(value, key);
        map->Save();
        map->Release();
    }
    fs::path dir;
    std::vector<int> kept;
    std::vector<bool> folding;
    int layouts = 0;
    int keywordRefills = 0;
};

TEST_F(Preferences, AnEmptyMapGetsEveryKey)
{
    LoadPreferences();
    const auto entries = OnDisk();
    EXPECT_EQ(static_cast<int>(entries.size()), PreferenceKeyCount());
    // The fixed number has to be changed together with the list whenever a key is added or
    // dropped.
    EXPECT_EQ(PreferenceKeyCount(), 59);
    // The keys no option reads are stored as true.
    for (const char* key : {"Install JDK menu", "Use the MyProjects directory as the default directory",
                            "Use the directory of the current project file as the default directory"}) {
        // Must stop the test here, because at() throws for a key that is absent.
        ASSERT_TRUE(entries.count(key)) << key;
        EXPECT_NE(entries.at(key), "0") << key;
    }
    // Options keep their values: the stored value is the option's.
    bool lineNumbers = false;
    ASSERT_TRUE(PreferenceValue(u"Show Line Numbers", lineNumbers));
    EXPECT_EQ(lineNumbers, g_bShowLineNumbers != 0);
    // Filling in the file changes no option, so no display step may run.
    EXPECT_TRUE(folding.empty());
    EXPECT_EQ(layouts, 0);
    EXPECT_EQ(keywordRefills, 0);
}

TEST_F(Preferences, OldKeysMoveAndObsoleteKeysGo)
{
    // Starts as the opposite of the value stored under the old key, so the final 0 can only come
    // from that value having moved to the new name and been read.
    g_bReloadWorkspace = 1;
    // The first three keys have new names and must carry their false over as "0"; the other four
    // are obsolete and must vanish even though they are true. "Auto Update Find What" and its
    // successor differ only in the case of one letter, so keys have to be compared exactly.
    Store({{u"Reload Workspace", false},
           {u"Use the working directory as the default directory", false},
           {u"Auto Update Find What", false},
           {u"Allow Java Scripts", true},
           {u"Optimize watched directories", true},
           {u"Use smart replace", true},
           {u"Convert tabs to spaces before printing", true}});
    LoadPreferences();
    const auto entries = OnDisk();
    const struct {
        const char* key;
        const char* value; // null: the key is gone
    } rows[] = {
        {"Reload Workspace", nullptr},
        {"Reload last project at startup", "0"},
        {"Use the working directory as the default directory", nullptr},
        {"Use the MyProjects directory as the default directory", "0"},
        {"Auto Update Find What", nullptr},
        {"Auto update Find What", "0"},
        {"Allow Java Scripts", nullptr},
        {"Optimize watched directories", nullptr},
        {"Use smart replace", nullptr},
        {"Convert tabs to spaces before printing", nullptr},
    };
    for (const auto& row : rows) {
        if (!row.value) {
            EXPECT_FALSE(entries.count(row.key)) << row.key;
            continue;
        }
        ASSERT_TRUE(entries.count(row.key)) << row.key;
        EXPECT_EQ(entries.at(row.key), row.value) << row.key;
    }
    EXPECT_EQ(g_bReloadWorkspace, 0);
    // An equal count shows that the missing keys were filled in and that no old one was left
    // behind.
    EXPECT_EQ(static_cast<int>(entries.size()), PreferenceKeyCount());
}

TEST_F(Preferences, ChangesReachTheEditorsAndTheJavaKeywordsOnce)
{
    // Both options start opposite to what is stored later. The first load takes them over into the
    // new map as they are, which is why it causes no refill.
    g_bJavaEnumKeyword = false;
    g_bCodeFolding = 1;
    LoadPreferences();
    EXPECT_EQ(keywordRefills, 0);
    Store({{u"Include 'enum' as a Java keyword", true}, {u"Code Folding Active", false}});
    LoadPreferences();
    EXPECT_TRUE(g_bJavaEnumKeyword);
    EXPECT_EQ(keywordRefills, 1);
    // The folding step receives the new value, while the layout step runs once for the whole load.
    EXPECT_EQ(folding, std::vector<bool>{false});
    EXPECT_EQ(layouts, 1);
    // The same values again change nothing.
    LoadPreferences();
    EXPECT_EQ(keywordRefills, 1);
    EXPECT_EQ(layouts, 1);
    // The line number option is stored as the reverse of its current value, so it counts as a
    // change whatever the setting was. Together the two changes add one refill and one layout;
    // folding was not touched, so its list stays at one entry.
    Store({{u"Include 'enum' as a Java keyword", false}, {u"Show Line Numbers", g_bShowLineNumbers == 0}});
    LoadPreferences();
    EXPECT_EQ(keywordRefills, 2);
    EXPECT_EQ(layouts, 2);
    EXPECT_EQ(folding.size(), 1u);
}

} // namespace
