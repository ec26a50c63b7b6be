// The archive readers: entries found by name with either separator, one
// reader per archive that is made anew when the archive is written again,
// and files that are no archives.
#include "languages/java/CManageZipCache.h"
#include "languages/java/Zip.h"

#include "platform/base/utf.h"
#include "tests/languages/java/ZipBuilder.h"

#include <minizip/unzip.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// Each test gets a new folder under /tmp, removed with all it holds in TearDown, so tests can
// reuse archive names.
class ZipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it chose.
        char pattern[] = "/tmp/vesk-zip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    static CString C(const std::string& s) { return CString(vesk::Utf8ToUtf16(s).c_str()); }
    // The bytes of the entry the handle stands on.
    static std::string ReadEntry(ZipEntryHandle& handle)
    {
        auto* file = static_cast<unzFile>(handle.File());
        EXPECT_EQ(unzOpenCurrentFile(file), UNZ_OK);
        // Reads at most 4096 bytes, which is ample for the short entries used here; a longer entry
        // would come back cut.
        std::string text(4096, '\0');
        const int n = unzReadCurrentFile(file, text.data(), static_cast<unsigned>(text.size()));
        unzCloseCurrentFile(file);
        // A negative count is a read error and gives an empty string, so it fails the comparison
        // with the expected content.
        text.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return text;
    }
    std::string root;
};

TEST_F(ZipTest, EntriesAreFoundByNameWithEitherSeparator)
{
    const std::string path = root + "/lib.jar";
    {
        // The inner scope matters: the builder's destructor closes the archive, and the file is
        // complete only then.
        ZipBuilder zip(path);
        zip.Add("META-INF/", "").Add("a/b/C.class", "class bytes").Add("top.txt", "top");
    }
    std::unique_ptr<Zip> zip = Zip::Open(C(path));
    ASSERT_NE(zip, nullptr);
    // The folder entry "META-INF/" counts too, which makes three.
    EXPECT_EQ(zip->GetEntryCount(), 3);
    // The misses show that case matters and that "a/b", a mere prefix of an entry's path, is not
    // an entry.
    struct Case {
        const char16_t* name;
        const char* content; // null: not found
    } cases[] = {
        {u"a/b/C.class", "class bytes"}, {u"a\\b\\C.class", "class bytes"}, {u"top.txt", "top"},
        {u"A/B/C.class", nullptr},       {u"a/b", nullptr},                 {u"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.name));
        std::unique_ptr<ZipEntryHandle> handle = zip->OpenEntry(c.name);
        // Fatal, so that a wrong hit or miss stops here.
        ASSERT_EQ(handle != nullptr, c.content != nullptr);
        if (handle) EXPECT_EQ(ReadEntry(*handle), c.content);
    }
    EXPECT_EQ(zip->OpenEntry(nullptr), nullptr);
}

TEST_F(ZipTest, TheCacheKeepsOneReaderPerArchiveUntilTheArchiveIsWrittenAgain)
{
    const std::string path = root + "/lib.zip";
    {
        ZipBuilder zip(path);
        zip.Add("x.txt", "first");
    }
    Zip* first = CManageZipCache::GetArchive(C(path));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CManageZipCache::GetArchive(C(path)), first);
    // Written again, with a write time of its own.
    {
        ZipBuilder zip(path);
        zip.Add("x.txt", "second").Add("y.txt", "new");
    }
    // Both writes can fall within the same second, so the write time is moved ten seconds ahead to
    // make it differ for certain.
    struct utimbuf later{time(nullptr) + 10, time(nullptr) + 10};
    ASSERT_EQ(utime(path.c_str(), &later), 0);
    Zip* second = CManageZipCache::GetArchive(C(path));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetEntryCount(), 2);
    auto handle = second->OpenEntry(u"x.txt");
    ASSERT_NE(handle, nullptr);
    // The content shows that the new reader reads the rewritten file and not what the first one
    // had found.
    EXPECT_EQ(ReadEntry(*handle), "second");
    handle.reset();
    // The reader it replaced is still there for whoever holds it.
    EXPECT_EQ(first->GetEntryCount(), 1);

    // None of these is an archive: plain text, a missing file, a folder, a file name of 304
    // characters, beyond the usual limit of 255, and an empty path. Each must give null.
    std::ofstream(root + "/plain.zip") << "not an archive at all";
    EXPECT_EQ(CManageZipCache::GetArchive(C(root + "/plain.zip")), nullptr);
    EXPECT_EQ(CManageZipCache::GetArchive(C(root + "/missing.zip")), nullptr);
    EXPECT_EQ(CManageZipCache::GetArchive(C(root)), nullptr);
    EXPECT_EQ(CManageZipCache::GetArchive(C(root + "/" + std::string(300, 'z') + ".zip")), nullptr);
    EXPECT_EQ(CManageZipCache::GetArchive(CString()), nullptr);
}

} // namespace
