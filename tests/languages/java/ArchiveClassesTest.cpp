// Archives on a class path: the classes and packages of a package, entry
// tests by archive and by folder, archives read again when touched, long
// paths, and archives that are damaged or vanish while in use.
#include "languages/java/ArchiveClasses.h"

#include "languages/java/CClassFile.h"
#include "languages/java/CManageZipCache.h"
#include "languages/java/Zip.h"
#include "platform/base/utf.h"
#include "tests/languages/java/JavaFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

// The jar is made once for the suite and shared by its tests, so a test that touches or removes an
// archive works on a copy. The classes unpacked on the way to the jar stay below dir/image and
// serve as the folder cases.
class ArchiveClassesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir = JavaFixtures::MakeTempDir("archives");
        jar = JavaFixtures::RuntimeJar(dir);
    }
    static void TearDownTestSuite() { fs::remove_all(dir); }
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, so no test has to cope with an empty
        // jar path.
        if (jar.empty()) GTEST_SKIP() << "jimage or jar is not installed";
    }
    // Creates the parent folders first, because copy_file does not, and hands the path back so
    // that a call can stand where the path is needed.
    static std::string Copy(const std::string& to)
    {
        fs::create_directories(fs::path(to).parent_path());
        fs::copy_file(jar, to, fs::copy_options::overwrite_existing);
        return to;
    }
    static std::string dir, jar;
};
std::string ArchiveClassesTest::dir, ArchiveClassesTest::jar;

TEST_F(ArchiveClassesTest, ClassesAndPackagesOfAPackage)
{
    Zip* zip = CManageZipCache::GetArchive(U(jar).c_str());
    ASSERT_NE(zip, nullptr);
    std::map<std::u16string, int> listed;
    // With false as the last argument the text names a whole package and the keys are names
    // relative to it. The value tells the kind: 1 for a class, 0 for a package.
    GetMatchedClasses(*zip, u"java/util", listed, false);
    EXPECT_EQ(listed[u"ArrayList"], 1);
    // The count has to come before the value: listed[u"concurrent"] inserts a 0 when the key is
    // missing, which would pass for a package.
    EXPECT_EQ(listed.count(u"concurrent"), 1u);
    EXPECT_EQ(listed[u"concurrent"], 0);
    EXPECT_EQ(listed.count(u"Map$Entry"), 0u);
    EXPECT_EQ(listed.count(u"Map"), 1u);
    for (const auto& [name, kind] : listed) EXPECT_EQ(name.find(u'.'), std::u16string::npos) << vesk::Utf16ToUtf8(name);

    std::map<std::u16string, int> flat;
    // With true the last part is only the beginning of a name: java/lang/Str finds String and
    // StringBuffer, and the keys are full names with dots.
    GetMatchedClasses(*zip, u"java/lang/Str", flat, true);
    EXPECT_EQ(flat.count(u"java.lang.String"), 1u);
    EXPECT_EQ(flat[u"java.lang.StringBuffer"], 0);
    for (const auto& [name, kind] : flat) EXPECT_EQ(name.rfind(u"java.lang.Str", 0), 0u) << vesk::Utf16ToUtf8(name);

    std::map<std::u16string, int> none;
    // Both calls add to one map, so it stays empty only if neither an unknown package nor the path
    // of a class file matches anything.
    GetMatchedClasses(*zip, u"java/nothing", none, false);
    GetMatchedClasses(*zip, u"java/util/ArrayList.class", none, false);
    EXPECT_TRUE(none.empty());
}

TEST_F(ArchiveClassesTest, EntriesByArchiveAndByFolder)
{
    // A complete copy of the jar, so the miss expected below comes from the spelling of the
    // extension and not from the contents.
    const std::string upper = Copy(dir + "/upper/RUNTIME.JAR");
    struct Case {
        std::string path;
        const char16_t* entry;
        bool found;
    } cases[] = {
        {jar, u"java/lang/String.class", true},
        {jar, u"/java/lang/String.class", true},
        {jar, u"\\java/lang/String.class", true},
        {jar, u"java\\lang\\String.class", false}, // separators are not turned
        {jar, u"java/lang/Nothing.class", false},
        {upper, u"java/lang/String.class", false}, // ".JAR" is taken for a folder
        {dir + "/image/java.base", u"java/lang/String.class", true},
        {dir + "/image/java.base/", u"java/lang/String.class", true},
        {dir + "/image/java.base", u"java/lang/Nothing.class", false},
        {"", u"java/lang/String.class", false},
        {dir + "/missing.jar", u"java/lang/String.class", false},
    };
    for (const Case& c : cases) EXPECT_EQ(ArchiveContainsEntry(U(c.path).c_str(), c.entry), c.found) << c.path << " " << vesk::Utf16ToUtf8(c.entry);

    Zip* zip = CManageZipCache::GetArchive(U(jar).c_str());
    ASSERT_NE(zip, nullptr);
    EXPECT_FALSE(zip->ContainsEntry(u"java\\lang\\String.class"));
    CClassFile c;
    EXPECT_TRUE(c.LoadFromArchiveEntry(*zip, u"java\\lang\\String.class")) << "opening an entry turns the separators";
}

TEST_F(ArchiveClassesTest, ATouchedArchiveIsReadAgainAndLongPathsWork)
{
    const std::string path = Copy(dir + "/touched/lib.jar");
    Zip* first = CManageZipCache::GetArchive(U(path).c_str());
    ASSERT_NE(first, nullptr);
    // The time moves 100 seconds ahead because utime works in whole seconds here: a plain touch
    // within the second of the copy could leave the time unchanged.
    struct utimbuf later{time(nullptr) + 100, time(nullptr) + 100};
    ASSERT_EQ(utime(path.c_str(), &later), 0);
    Zip* second = CManageZipCache::GetArchive(U(path).c_str());
    ASSERT_NE(second, nullptr);
    // The older Zip must outlive the second call. Its entry count is read on the next line, and
    // different addresses prove two objects only while both exist.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetEntryCount(), first->GetEntryCount());

    // Each pass adds 41 characters until there are at least 390, and "/runtime.jar" adds 12 more,
    // so the path has 402 or more. Each folder name stays at 40, well inside the usual limit of
    // 255 for one name.
    std::string deep = dir + "/deep";
    while (deep.size() < 390) deep += "/" + std::string(40, 'd');
    const std::string longPath = Copy(deep + "/runtime.jar");
    ASSERT_GE(longPath.size(), 400u);
    EXPECT_TRUE(ArchiveContainsEntry(U(longPath).c_str(), u"java/util/ArrayList.class"));
}

TEST_F(ArchiveClassesTest, DamagedAndVanishingArchivesAreNotFound)
{
    const auto size = fs::file_size(jar);
    std::ifstream in(jar, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A zip keeps its directory at the end. The first half of the jar therefore loses it, while
    // the second half still has it but lacks the data of entries stored earlier.
    struct Damage {
        const char* name;
        std::string bytes;
    } damages[] = {
        {"half.jar", bytes.substr(0, size / 2)},
        {"tail.jar", bytes.substr(size / 2)},
        {"flipped.jar", [&] {
             std::string b = bytes;
             // Changes bytes 64, 4163, 8262 and so on, which spreads the damage over entry data
             // and directory alike. XOR with a value other than zero changes each byte it touches.
             for (size_t i = 64; i < b.size(); i += 4099) b[i] = static_cast<char>(b[i] ^ 0x5A);
             return b;
         }()},
        {"empty.jar", ""},
    };
    for (const Damage& d : damages) {
        const std::string path = dir + "/damaged/" + d.name;
        JavaFixtures::Write(path, d.bytes);
        Zip* zip = CManageZipCache::GetArchive(U(path).c_str());
        // Refusing the archive and opening it with what is left of its directory are both
        // accepted. The loads below are there to run over damaged data, so their results are not
        // compared.
        if (!zip) continue;
        // Whatever the directory still lists: entries load or are not found.
        for (const char16_t* entry : {u"java/lang/String.class", u"java/util/ArrayList.class", u"java/lang/Object.class"}) {
            CClassFile c;
            c.LoadFromArchiveEntry(*zip, entry);
        }
    }

    const std::string path = Copy(dir + "/vanishing/lib.jar");
    Zip* zip = CManageZipCache::GetArchive(U(path).c_str());
    ASSERT_NE(zip, nullptr);
    fs::remove(path);
    CClassFile c;
    // Either result is accepted from the Zip opened before the file went. The lookup by path must
    // say no, even though the cache has already opened this archive.
    c.LoadFromArchiveEntry(*zip, u"java/lang/String.class");
    EXPECT_FALSE(ArchiveContainsEntry(U(path).c_str(), u"java/lang/String.class"));
}

} // namespace
