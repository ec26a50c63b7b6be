// The script object "Zip": entries written out whole through a temporary
// file, and every damaged, empty or missing entry answered with false while
// the file that was there stays.
#include "scriptobjects/data/CXZip.h"

#include "platform/base/utf.h"
#include "tests/app/TestMainFrame.h"
#include "tests/languages/java/ZipBuilder.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace dispatch_calls;

namespace {

// Drives a CXZip object by name through IDispatch, against an archive that mixes sound entries
// with ones whose recorded size or checksum does not fit their data. SetUp builds the archive in a
// new temporary folder, every destination lies below that folder, and TearDown removes it all.
// Each extraction is judged twice, by the returned boolean and by what is on disk afterwards. The
// messages collected by the frame show which failures are reported to the user.
std::u16string U(const std::string& s) { return vesk::Utf8ToUtf16(s); }

// A file that cannot be opened reads as "", the same as an empty one, so the test asks fs::exists
// where no file is expected.
std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CXZipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
        char pattern[] = "/tmp/vesk-cxzip-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        archive = root + "/in.jar";
        big.assign(300000, 'x');
        // Every seventh byte gets a letter that depends on its position: 0 gives 'a', 7 gives 'h',
        // 28 gives 'c'. Misplaced blocks are then more likely to show than in a run of equal
        // bytes.
        for (size_t i = 0; i < big.size(); i += 7) big[i] = static_cast<char>('a' + i % 26);
        ZipBuilder zip(archive);
        // Each lying entry breaks one thing. "badcrc.txt" has the right size of 12 but one
        // checksum bit flipped, and "longer.txt" claims 5000 bytes for 5. "shorter.txt" claims 4
        // bytes for 17, with a checksum that fits those first 4, so the checksum alone would not
        // reveal it.
        zip.Add("com/vesk/deep/Main.class", big)
            .Add("empty.txt", "")
            .Add("folder/", "")
            .Add("plain.txt", "plain text")
            .AddLying("badcrc.txt", "twelve bytes", 12, ZipBuilder::Crc("twelve bytes") ^ 1)
            .AddLying("longer.txt", "short", 5000, ZipBuilder::Crc("short"))
            .AddLying("shorter.txt", "more than it says", 4, ZipBuilder::Crc("more"));
    }
    void TearDown() override { fs::remove_all(root); }
    std::string root, archive, big;
};

TEST_F(CXZipTest, ExtractWritesWholeEntriesAndLeavesTheDestinationAloneOnEveryFailure)
{
    TestMainFrame frame;
    IDispatch* zip = (new CXZip(U(archive).c_str()))->GetIDispatch(FALSE);
    EXPECT_EQ(Call(zip, u"type").Text(), u"Zip");
    EXPECT_EQ(Call(zip, u"path").Text(), U(archive));
    struct Case {
        std::string entry, destination;
        bool written;
        std::string content; // what the destination holds afterwards ("" none)
    } cases[] = {
        {"com/vesk/deep/Main.class", "/out/a/b/Main.class", true, big},
        {"com\\vesk\\deep\\Main.class", "/out/again.class", true, big},
        {"plain.txt", "/kept.txt", true, "plain text"},
        {"empty.txt", "/out/empty.txt", false, ""},
        {"folder/", "/out/folder", false, ""},
        {"missing.txt", "/out/missing.txt", false, ""},
        {"badcrc.txt", "/old.txt", false, "old content"},
        {"longer.txt", "/old.txt", false, "old content"},
        {"shorter.txt", "/old.txt", false, "old content"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The old file is written anew for each case, so damage done by one case cannot hide in
        // the next. The stream is a temporary and closes at the end of the statement, before
        // extract runs.
        std::ofstream(root + "/old.txt") << "old content";
        const Outcome done = Call(zip, u"extract", {Str(U(c.entry)), Str(U(root + c.destination))});
        EXPECT_EQ(done.Bool(), c.written);
        if (c.content.empty()) EXPECT_FALSE(fs::exists(root + c.destination));
        else EXPECT_EQ(Read(root + c.destination), c.content);
    }
    // No temporary file is left anywhere.
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
    // None of the failed entries above gives a message; false is the only sign.
    EXPECT_TRUE(frame.Texts().empty());

    // A destination whose folder cannot be made is reported.
    std::ofstream(root + "/afile") << "f";
    // "afile" is a regular file, so no folder can be made below it.
    EXPECT_FALSE(Call(zip, u"extract", {Str(u"plain.txt"), Str(U(root + "/afile/sub/x.txt"))}).Bool());
    ASSERT_EQ(frame.Texts().size(), 1u);
    EXPECT_EQ(frame.Texts()[0], "Cannot create directory " + root + "/afile/sub\n");

    // Without an archive nothing is extracted.
    Put(zip, u"path", Str(u""));
    EXPECT_FALSE(Call(zip, u"extract", {Str(u"plain.txt"), Str(U(root + "/none.txt"))}).Bool());
    Put(zip, u"path", Str(U(root + "/missing.zip")));
    EXPECT_FALSE(Call(zip, u"extract", {Str(u"plain.txt"), Str(U(root + "/none.txt"))}).Bool());
    EXPECT_FALSE(fs::exists(root + "/none.txt"));
    zip->Release();
}

} // namespace
