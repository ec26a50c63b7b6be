// What saves killed half-way leave beside their documents: removed by the
// next save into the folder, while every file that may be someone else's,
// or a save still running, stays.
#include "editor/document/CSafeSaveFile.h"
#include "tests/editor/SourceDocFixture.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

class SafeSaveTest : public SourceDocTest {
protected:
    // A file as a killed save of an earlier run leaves it: written before
    // this process started.
    void WriteOld(const std::string& name, const std::string& bytes = "partial")
    {
        WriteBytes(Path(name), bytes);
        MakeOld(Path(name));
    }
    static void MakeOld(const std::string& path)
    {
        timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    bool Exists(const std::string& name) const
    {
        std::error_code ignored;
        return std::filesystem::symlink_status(folder / name, ignored).type() != std::filesystem::file_type::not_found;
    }
};

} // namespace

TEST_F(SafeSaveTest, OnlyStaleTemporaryFilesOfKilledSavesAreRemoved)
{
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"MFCa1B2c3", true},      // a killed save's file
        {"MFC0zZ9yY", true},      // another
        {"MFCnew123", false},     // written after this run started
        {"MFCabc", false},        // too short for the pattern
        {"MFCa1B2c3d", false},    // too long
        {"MFCa1B2c3.txt", false}, // a user's file with an extension
        {"MFC-1B2c3", false},     // not letters and digits
        {"mfca1B2c3", false},     // another prefix
        {"MFClocked", false},     // a save still writing it holds its lock
        {"MFClinked", false},     // a second name: somebody keeps it
        {"MFCsymlnk", false},     // a link is never followed or removed
        {"MFCfolder", false},     // a folder
    };
    for (const Case& c : cases) {
        const std::string name = c.name;
        if (name == "MFCnew123") {
            WriteBytes(Path(name), "fresh");
            // The file system keeps coarser times than the clock: written
            // just after the start, a file may carry a time just before it.
            timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) + 60, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, Path(name).c_str(), times, 0), 0);
        }
        else if (name == "MFCsymlnk") {
            WriteOld("target.txt", "the user's");
            std::filesystem::create_symlink(Path("target.txt"), folder / name);
            MakeOld(Path(name));
        } else if (name == "MFCfolder") {
            std::filesystem::create_directory(folder / name);
            MakeOld(Path(name));
        } else {
            WriteOld(name);
        }
    }
    std::filesystem::create_hard_link(folder / "MFClinked", folder / "kept-copy");
    const int held = ::open(Path("MFClocked").c_str(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    const int removed = CSafeSaveFile::RemoveStaleTempFiles(folder.string());
    ::close(held);
    int expected = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Exists(c.name), !c.removed) << c.name;
        expected += c.removed ? 1 : 0;
    }
    EXPECT_EQ(removed, expected);
    EXPECT_EQ(ReadBytes(Path("target.txt")), "the user's");
    EXPECT_EQ(CSafeSaveFile::RemoveStaleTempFiles((folder / "missing").string()), 0);
}

TEST_F(SafeSaveTest, ASaveClearsWhatAKilledSaveLeftAndLeavesNothingOfItsOwn)
{
    WriteBytes(Path("doc.txt"), "old\n");
    WriteOld("MFCk1LLed", std::string(4096, 'x'));
    CSafeSaveFile file;
    CString error;
    ASSERT_TRUE(file.Open(WidePath("doc.txt"), error));
    EXPECT_FALSE(Exists("MFCk1LLed"));
    // The save's own file is not taken for a stale one while it is written,
    // though a look from another run would find it, say, an hour old.
    const std::string own = file.GetTempPath();
    ASSERT_FALSE(own.empty());
    MakeOld(own);
    EXPECT_EQ(CSafeSaveFile::RemoveStaleTempFiles(folder.string()), 0);
    ASSERT_TRUE(file.Write("new\n", 4, error));
    ASSERT_TRUE(file.Close(error));
    EXPECT_EQ(ReadBytes(Path("doc.txt")), "new\n");
    std::vector<std::string> names = FolderEntries();
    EXPECT_EQ(names, std::vector<std::string>{"doc.txt"});
}
