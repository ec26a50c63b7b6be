// Shadow locations of files under named folders.
#include "app/shared/NamedFolders.h"
#include "editor/document/ShadowCopy.h"
#include "platform/base/collections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>
#include <vector>

namespace {

std::map<std::u16string, std::vector<std::pair<std::u16string, std::u16string>>> g_maps;

// Stands in for the reader of stored maps. A name no test has filled gets an empty entry from
// operator[], so it reads as a map without pairs and still succeeds.
bool ReadTestMap(LPCTSTR name, CStringArray& keys, CStringArray& values)
{
    for (const auto& [key, value] : g_maps[name]) {
        keys.Add(CString(key.c_str()));
        values.Add(CString(value.c_str()));
    }
    return true;
}

class ShadowCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() / ("shadow_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "web");
        SetNamedDirectory(u"@MyProjects", CString(root.string().c_str()), 0);
        g_pfnReadMapFile = ReadTestMap;
        // Both tests use the same root, as it depends only on the process id, so a location cached
        // by one could otherwise answer for the other.
        ResetShadowDirectoryCache();
        g_maps.clear();
    }
    void TearDown() override
    {
        SetNamedDirectory(u"@MyProjects", u"", 0);
        g_pfnReadMapFile = nullptr;
        ResetShadowDirectoryCache();
        std::filesystem::remove_all(root);
    }
    // Only builds the path; no test creates the file, as the lookup works on names.
    CString File(const char* name) const { return CString((root / name).string().c_str()); }
    std::filesystem::path root;
};

} // namespace

TEST_F(ShadowCopyTest, PrefixesGiveTheShadowLocation)
{
    // The file under root/web is first written as @MyProjects/web/index.html. The @Other key does
    // not match; the second does, and its prefix gives way to /mirror/web, leaving
    // /mirror/web/index.html.
    g_maps[u"shadowCopyManager"] = {{u"@Other", u"/elsewhere"}, {u"@MyProjects/web", u"/mirror/web"}};
    EXPECT_EQ(GetShadowDirectory(File("web/index.html")), CString(u"/mirror/web/index.html"));
    EXPECT_EQ(ShadowCopyCheckText(File("web/index.html")), CString(u"@MyProjects/web/index.html"));
    // Outside every named folder there is none.
    EXPECT_EQ(GetShadowDirectory(u"/somewhere/else.txt"), CString());
    EXPECT_EQ(ShadowCopyCheckText(u"/somewhere/else.txt"), CString(u"No shadow directory exists for else"));
}

TEST_F(ShadowCopyTest, ExcludedPathsAndLetterCase)
{
    g_maps[u"shadowCopyManager"] = {{u"@myprojects/WEB", u"/mirror/web"}};
    // The key alone excludes the file, its value being empty, and this wins over the web prefix
    // that also matches.
    g_maps[u"noShadowCopy"] = {{u"@MyProjects/web/secret.html", u""}};
    EXPECT_EQ(GetShadowDirectory(File("web/secret.html")), CString());
    // A key that differs only in letter case still replaces the prefix.
    EXPECT_EQ(GetShadowDirectory(File("web/a.html")), CString(u"/mirror/web/a.html"));
    // Results are kept for the run.
    g_maps.clear();
    // With the maps empty, this answer can only come from the result kept by the call before.
    EXPECT_EQ(GetShadowDirectory(File("web/a.html")), CString(u"/mirror/web/a.html"));
}
