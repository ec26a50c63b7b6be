/*
 * Checks that a file's identity follows the file itself and not the spelling of its path, using
 * real files and links in a temporary tree. Identities are cached by path, so the tests also pin
 * down when a lookup reads the disk again: after a failed lookup, or once the path is forgotten.
 */
#include "app/documents/FileIdentity.h"
#include "app/shared/NamedFolders.h"

#include "tests/platform/base/TempTree.h"

#include <regex>

#include <unistd.h>

namespace {

class FileIdentityTest : public TempTree {
protected:
    // Every lookup made through here also checks that the return value agrees with the string:
    // true with an identity, false with an empty one.
    std::string Id(const std::u16string& path)
    {
        CString identity;
        const bool has = GetFileIdentity(path.c_str(), identity);
        EXPECT_EQ(has, !identity.IsEmpty());
        return vesk::Utf16ToUtf8(identity.GetString());
    }
    std::u16string Backslashed(std::u16string path)
    {
        for (auto& c : path)
            if (c == u'/') c = u'\\';
        return path;
    }
};

TEST_F(FileIdentityTest, EverySpellingOfOneFileGivesOneIdentity)
{
    MakeFile("Src/Main.java");
    MakeFile("Src/Other.java");
    ASSERT_EQ(symlink(N("Src/Main.java").c_str(), N("link.java").c_str()), 0);
    ASSERT_EQ(link(N("Src/Main.java").c_str(), N("hard.java").c_str()), 0);
    SetNamedDirectory(u"IdTest", P("Src").c_str(), 0);

    const std::string id = Id(P("Src/Main.java"));
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{16}"))) << id;
    const std::u16string spellings[] = {
        P("src/main.JAVA"),                // letter case
        Backslashed(P("Src/Main.java")),   // '\' separators
        Backslashed(P("SRC/main.java")),
        P("Src/./Main.java"),
        P("link.java"),                    // a symbolic link
        P("hard.java"),                    // a second name of the same inode
        u"@IdTest/Main.java",              // a named folder
    };
    for (const auto& s : spellings) EXPECT_EQ(Id(s), id) << vesk::Utf16ToUtf8(s);
    EXPECT_NE(Id(P("Src/Other.java")), id);
    // Named folders are not part of the fixture, so the entry is emptied here rather than left
    // pointing into this test's tree.
    SetNamedDirectory(u"IdTest", u"", 0);
}

TEST_F(FileIdentityTest, NamesWithoutAFileHaveNoIdentity)
{
    EXPECT_EQ(Id(u""), "");
    EXPECT_EQ(Id(u".java"), ""); // a bare extension
    EXPECT_EQ(Id(P("missing.txt")), "");
    // Starts non-empty to prove that a failed call clears the old value.
    CString identity(u"stale");
    EXPECT_FALSE(GetFileIdentity(nullptr, identity));
    EXPECT_TRUE(identity.IsEmpty());
    // A missing file is not remembered as missing.
    MakeFile("missing.txt");
    EXPECT_NE(Id(P("missing.txt")), "");
    // Nor is an unreadable file without an identity.
    MakeFile("locked.txt", "x", 0);
    // Mode 0 denies reading the content, yet the identity must still be found.
    EXPECT_NE(Id(P("locked.txt")), "");
}

TEST_F(FileIdentityTest, AReplacedFileKeepsItsIdentityUntilForgotten)
{
    MakeFile("a.txt");
    const std::string before = Id(P("a.txt"));
    ASSERT_EQ(rename(N("a.txt").c_str(), N("old.txt").c_str()), 0);
    MakeFile("a.txt", "new");
    // A rename keeps the inode, so the first file's identity moves along to "old.txt".
    const std::string now = Id(P("old.txt"));
    EXPECT_EQ(now, before);
    EXPECT_EQ(Id(P("a.txt")), before); // cached
    ForgetFileIdentity(P("A.TXT").c_str()); // any letter case forgets
    // "old.txt" still holds the first inode, so the new file cannot have been given the same one
    // and the identities must differ.
    EXPECT_NE(Id(P("a.txt")), before);
    ForgetFileIdentity(u".x");
    ForgetFileIdentity(nullptr);
}

} // namespace
