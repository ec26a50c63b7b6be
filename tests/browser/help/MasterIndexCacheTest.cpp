// The cached keyword order: exactly 4 x (N + 2) bytes, used only when it
// names every keyword of the loaded files once between its header and
// closing words; written so that a failure leaves no half file.
#include "browser/help/MasterIndexCache.h"

#include "browser/help/HelpKeywords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Every test gets its own folder with one cache path in it. The file is made either by
// MasterIndexCache::Write or, for contents that must be refused, by WriteWords, which checks
// nothing. Read then gets the number of keywords of each loaded file: {2, 1} means two in file 1
// and one in file 2.
class MasterIndexCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vesk-master-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        path = (root / "MasterIndex.bin").string();
    }
    void TearDown() override
    {
        // One test takes away the write right on the folder; without it back, remove_all could not
        // delete the cache inside.
        fs::permissions(root, fs::perms::owner_all);
        fs::remove_all(root);
    }
    void WriteWords(const std::vector<uint32_t>& words)
    {
        std::ofstream out(path, std::ios::binary);
        // Low byte first whatever the machine's own order: 0xFFFF0002 is written as 02 00 FF FF.
        for (uint32_t w : words)
            for (int b = 0; b < 4; ++b) out.put(static_cast<char>(w >> (8 * b)));
    }
    fs::path root;
    std::string path;
};

TEST_F(MasterIndexCacheTest, WrittenOrderReadsBackByteExact)
{
    // File 2 stands before file 1 because entries follow the keyword order, not the file numbers;
    // Read must accept that.
    const std::vector<uint32_t> order = {help::kOrderHeader, help::MakeEntry(2, 0), help::MakeEntry(1, 0),
                                         help::MakeEntry(1, 1), 0};
    ASSERT_TRUE(MasterIndexCache::Write(path, order));
    EXPECT_EQ(fs::file_size(path), 4u * order.size());
    std::ifstream in(path, std::ios::binary);
    unsigned char first[4];
    in.read(reinterpret_cast<char*>(first), 4);
    EXPECT_EQ(first[0], 0x01);
    EXPECT_EQ(first[3], 0xFF);
    std::vector<uint32_t> read;
    ASSERT_TRUE(MasterIndexCache::Read(path, {2, 1}, read));
    EXPECT_EQ(read, order);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(MasterIndexCacheTest, DamagedCachesAreRefused)
{
    // With one file of two keywords a good cache has four words, such as header, a, b, 0. Each
    // case below breaks that form.
    const uint32_t a = help::MakeEntry(1, 0), b = help::MakeEntry(1, 1);
    // The fixed seed gives the same words on every run.
    std::mt19937 random(7);
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
    } cases[] = {
        {"truncated", {help::kOrderHeader, a, b}},
        {"one word too many", {help::kOrderHeader, a, b, 0, 0}},
        {"random words of the right size", {random(), random(), random(), random()}},
        {"wrong header", {0xFFFF0002u, a, b, 0}},
        {"no closing word", {help::kOrderHeader, a, b, 5}},
        {"a keyword twice", {help::kOrderHeader, a, a, 0}},
        {"an index past the file's keywords", {help::kOrderHeader, a, help::MakeEntry(1, 2), 0}},
        {"a file number past the files", {help::kOrderHeader, a, help::MakeEntry(2, 0), 0}},
    };
    for (const Case& c : cases) {
        WriteWords(c.words);
        // Filled beforehand, so that finding it empty shows that a refusal clears the result.
        std::vector<uint32_t> read{1, 2, 3};
        EXPECT_FALSE(MasterIndexCache::Read(path, {2}, read)) << c.what;
        EXPECT_TRUE(read.empty()) << c.what;
    }
    fs::remove(path);
    std::vector<uint32_t> read;
    EXPECT_FALSE(MasterIndexCache::Read(path, {2}, read)) << "missing";
}

TEST_F(MasterIndexCacheTest, UnwritableFolderFailsAndKeepsTheOldCache)
{
    const std::vector<uint32_t> order = {help::kOrderHeader, help::MakeEntry(1, 0), 0};
    ASSERT_TRUE(MasterIndexCache::Write(path, order));
    // Reading and entering stay allowed, so the old cache can still be opened while no new file
    // can be created beside it.
    fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
    // Such a user could write despite the mode, and the expected failure would not come.
    if (::access(root.c_str(), W_OK) == 0) GTEST_SKIP() << "running with rights that ignore the folder's mode";
    // These words differ from the stored order, so a cache that was replaced or cut short would
    // show in the comparison below.
    EXPECT_FALSE(MasterIndexCache::Write(path, {help::kOrderHeader, 0}));
    std::vector<uint32_t> read;
    EXPECT_TRUE(MasterIndexCache::Read(path, {1}, read));
    EXPECT_EQ(read, order);
}

TEST_F(MasterIndexCacheTest, EmptyCollectionIsEightBytes)
{
    ASSERT_TRUE(MasterIndexCache::Write(path, {help::kOrderHeader, 0}));
    EXPECT_EQ(fs::file_size(path), 8u);
    std::vector<uint32_t> read;
    // No files means no keywords, so a header followed directly by the closing word is a complete
    // order.
    EXPECT_TRUE(MasterIndexCache::Read(path, {}, read));
}

} // namespace
