// Deleting through the shell file operation: into the trash with
// FOF_ALLOWUNDO (restorable: the record names the original path), for good
// without it.
#include "platform/win/shellapi.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ShellFileOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vesk-fileop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        hadDataHome = old != nullptr;
        if (old) oldDataHome = old;
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        fs::create_directories(root + "/work");
    }
    void TearDown() override
    {
        if (hadDataHome) setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = root + "/work/" + name;
        std::ofstream(path) << text;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Runs FO_DELETE over the paths (a list of names ended by an empty one).
    static int Delete(std::initializer_list<std::string> paths, FILEOP_FLAGS flags)
    {
        std::u16string list;
        for (const std::string& path : paths) list += vesk::Utf8ToUtf16(path) + u'\0';
        list += u'\0';
        SHFILEOPSTRUCT op{};
        op.wFunc = FO_DELETE;
        op.pFrom = list.c_str();
        op.fFlags = flags;
        return SHFileOperation(&op);
    }
    std::string root, oldDataHome;
    bool hadDataHome = false;
};

TEST_F(ShellFileOperationTest, AllowUndoMovesEachItemToTheTrashWithARecordOfItsPath)
{
    const std::string a = Write("notes.txt", "first");
    const std::string b = Write("odd name%.txt", "second");
    fs::create_directories(root + "/work/folder/inner");
    std::ofstream(root + "/work/folder/inner/x.txt") << "x";
    EXPECT_EQ(Delete({a, b, root + "/work/folder"}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT), 0);
    EXPECT_EQ(vesk::TrashFolder(), vesk::Utf8ToUtf16(root + "/data/Trash"));

    struct Case {
        std::string original, trashed, content, escapedPath;
    } cases[] = {
        {a, "notes.txt", "first", root + "/work/notes.txt"},
        {b, "odd name%.txt", "second", root + "/work/odd%20name%25.txt"},
        {root + "/work/folder", "folder/inner/x.txt", "x", root + "/work/folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trashed);
        EXPECT_FALSE(fs::exists(c.original));
        EXPECT_EQ(Read(root + "/data/Trash/files/" + c.trashed), c.content);
        const std::string top = c.trashed.substr(0, c.trashed.find('/'));
        const std::string record = Read(root + "/data/Trash/info/" + top + ".trashinfo");
        EXPECT_EQ(record.rfind("[Trash Info]\nPath=" + c.escapedPath + "\nDeletionDate=", 0), 0u) << record;
        EXPECT_EQ(record.size(), std::string("[Trash Info]\nPath=\nDeletionDate=2026-01-01T00:00:00\n").size() +
                                     c.escapedPath.size());
    }
}

TEST_F(ShellFileOperationTest, ASecondItemOfTheSameNameKeepsTheFirstInTheTrash)
{
    fs::create_directories(root + "/work/other");
    const std::string first = Write("same.txt", "one");
    ASSERT_EQ(Delete({first}, FOF_ALLOWUNDO), 0);
    const std::string second = root + "/work/other/same.txt";
    std::ofstream(second) << "two";
    ASSERT_EQ(Delete({second}, FOF_ALLOWUNDO), 0);
    EXPECT_EQ(Read(root + "/data/Trash/files/same.txt"), "one");
    EXPECT_EQ(Read(root + "/data/Trash/files/same.txt.2"), "two");
    EXPECT_NE(Read(root + "/data/Trash/info/same.txt.2.trashinfo").find("Path=" + second + "\n"), std::string::npos);
}

TEST_F(ShellFileOperationTest, WithoutAllowUndoItemsAreGoneAndNothingReachesTheTrash)
{
    const std::string a = Write("gone.txt", "x");
    fs::create_directories(root + "/work/tree/deep");
    std::ofstream(root + "/work/tree/deep/y") << "y";
    EXPECT_EQ(Delete({a, root + "/work/tree"}, FOF_NOCONFIRMATION | FOF_SILENT), 0);
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(root + "/work/tree"));
    EXPECT_FALSE(fs::exists(root + "/data/Trash"));
}

TEST_F(ShellFileOperationTest, AMissingItemFailsButTheOthersStillGo)
{
    const std::string kept = Write("real.txt", "r");
    EXPECT_EQ(Delete({root + "/work/missing.txt", kept}, FOF_ALLOWUNDO), static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(root + "/data/Trash/files/real.txt"));
    // No record is left behind for the item that was not there.
    EXPECT_FALSE(fs::exists(root + "/data/Trash/info/missing.txt.trashinfo"));

    SHFILEOPSTRUCT copy{};
    const std::u16string from = vesk::Utf8ToUtf16(Write("c.txt", "c")) + u'\0';
    copy.wFunc = FO_COPY;
    copy.pFrom = from.c_str();
    EXPECT_NE(SHFileOperation(&copy), 0);
    EXPECT_NE(SHFileOperation(nullptr), 0);
}

} // namespace
