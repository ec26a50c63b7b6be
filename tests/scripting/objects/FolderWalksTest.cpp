// The folder walks of the Host members on small temporary trees: exact
// traces of what each walk yields, in order.
#include "scripting/objects/FolderWalks.h"

#include "app/shell/AppSettings.h"
#include "app/shared/OutputLines.h"
#include "tests/platform/base/TempTree.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

class FolderWalks : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        //  A.java  b.txt  c.JAVA  .hidden/x.java  sub/d.java  sub/deeper/e.java  sub/up -> root
        MakeFile("A.java");
        MakeFile("b.txt");
        MakeFile("c.JAVA");
        MakeFile(".hidden/x.java");
        MakeFile("sub/d.java");
        MakeFile("sub/deeper/e.java");
        std::filesystem::create_directory_symlink(N(""), N("sub/up"));
        savedHidden_ = g_bIgnoreHiddenFolders;
        g_bIgnoreHiddenFolders = 1;
    }
    void TearDown() override
    {
        g_bIgnoreHiddenFolders = savedHidden_;
        TempTree::TearDown();
    }

    // The paths relative to the root, in the walk's order.
    std::vector<std::string> Rel(const std::vector<CString>& paths) const
    {
        std::vector<std::string> out;
        for (const CString& p : paths) {
            std::string s = vesk::Utf16ToUtf8(p.View());
            out.push_back(s.rfind(N("") + "/", 0) == 0 ? s.substr(N("").size() + 1) : s);
        }
        return out;
    }
    std::vector<std::string> Collect(const char16_t* masks, bool recurse, long maximum = 0)
    {
        std::vector<CString> paths;
        CollectMatchingFiles(CString(P("").c_str()), CString(masks), paths, recurse, maximum);
        return Rel(paths);
    }

    int savedHidden_ = 1;
};

using V = std::vector<std::string>;

TEST_F(FolderWalks, CollectTraces)
{
    struct Case {
        const char16_t* masks;
        bool recurse;
        long maximum;
        V expected;
    } cases[] = {
        // Each mask a file matches adds it once more.
        {u"*.java;*.*", false, 0, {"A.java", "A.java", "b.txt", "c.JAVA", "c.JAVA"}},
        // Depth first where a folder is met; the link back to the root is
        // not walked again, the hidden folder not at all.
        {u"*.java", true, 0, {"A.java", "c.JAVA", "sub/d.java", "sub/deeper/e.java"}},
        // Checked before each entry: a file matching twice overshoots.
        {u"*.java;*.*", false, 1, {"A.java", "A.java"}},
        {u"*.txt", true, 1, {"b.txt"}},
        // One leading ';' is passed over; an empty mask matches nothing.
        {u";*.txt", false, 0, {"b.txt"}},
        {u"*.txt;;", false, 0, {"b.txt"}},
        {u"", true, 0, {}},
        {u";", true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(vesk::Utf16ToUtf8(c.masks) + (c.recurse ? " recurse" : "") + " max " + std::to_string(c.maximum));
        EXPECT_EQ(Collect(c.masks, c.recurse, c.maximum), c.expected);
    }
}

TEST_F(FolderWalks, HiddenFoldersFollowThePreference)
{
    g_bIgnoreHiddenFolders = 0;
    EXPECT_EQ(Collect(u"x.java", true), V{".hidden/x.java"});
    EXPECT_EQ(Rel(ListSubfolders(CString(P("").c_str()), false)), (V{".hidden", "sub"}));
    g_bIgnoreHiddenFolders = 1;
    EXPECT_EQ(Rel(ListSubfolders(CString(P("").c_str()), false)), (V{"sub"}));
    EXPECT_EQ(Rel(ListSubfolders(CString(P("").c_str()), true)), (V{".hidden", "sub"}));
    // A link to a folder is a subfolder like any other.
    EXPECT_EQ(Rel(ListSubfolders(CString(P("sub").c_str()), false)), (V{"sub/deeper", "sub/up"}));
}

// A link loop two levels deep, and a walk started inside the loop: every
// folder is entered once.
TEST_F(FolderWalks, LinkLoopsEndWithEachFolderOnce)
{
    std::filesystem::create_directory_symlink(N("sub"), N("sub/deeper/back"));
    EXPECT_EQ(Collect(u"*.java", true), (V{"A.java", "c.JAVA", "sub/d.java", "sub/deeper/e.java"}));
    std::vector<CString> paths;
    CollectMatchingFiles(CString(P("sub/up").c_str()), u"e.java", paths, true, 0);
    EXPECT_EQ(Rel(paths), V{"sub/up/sub/deeper/e.java"});
}

TEST_F(FolderWalks, BadFoldersGiveNothing)
{
    MakeDir("locked");
    MakeFile("locked/in.java");
    chmod(N("locked").c_str(), 0);
    const bool canRead = access(N("locked").c_str(), R_OK) == 0; // root reads anyway
    std::u16string withNul = P("") + u'\0' + u"/sub";
    struct Case {
        std::u16string folder;
    } cases[] = {{P("locked")}, {P("missing")}, {P("b.txt")}, {u""}, {withNul}, {std::u16string(5 << 20, u'x')}};
    for (const Case& c : cases) {
        if (c.folder == P("locked") && canRead) continue;
        SCOPED_TRACE(c.folder.size());
        std::vector<CString> paths;
        CollectMatchingFiles(CString(c.folder.data(), int(c.folder.size())), u"*.*", paths, true, 0);
        EXPECT_TRUE(paths.empty());
        EXPECT_TRUE(ListSubfolders(CString(c.folder.data(), int(c.folder.size())), true).empty());
        FolderSearch search;
        EXPECT_FALSE(search.First(CString(c.folder.data(), int(c.folder.size())), u"*.*", true));
    }
    chmod(N("locked").c_str(), 0755);
    // An unreadable folder inside a walk is passed over; the rest is walked.
    chmod(N("sub/deeper").c_str(), 0);
    if (access(N("sub/deeper").c_str(), R_OK) != 0) EXPECT_EQ(Collect(u"*.java", true), (V{"A.java", "c.JAVA", "locked/in.java", "sub/d.java"}));
    chmod(N("sub/deeper").c_str(), 0755);
}

TEST_F(FolderWalks, SearchYieldsQualifyingEntriesOneByOne)
{
    struct Case {
        const char* folder;
        const char16_t* mask;
        bool foldersToo;
        V expected;
    } cases[] = {
        {"", u"*.java", false, {"A.java", "c.JAVA"}},
        {"", u"*.java", true, {"A.java", "c.JAVA", "sub"}},
        {"sub/", u"*.none", true, {"deeper", "up"}},
        {"sub", u"*.none", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + vesk::Utf16ToUtf8(c.mask));
        FolderSearch search;
        V names;
        for (bool found = search.First(CString(P(c.folder).c_str()), c.mask, c.foldersToo); found; found = search.Next())
            names.push_back(vesk::Utf16ToUtf8(search.data.cFileName));
        EXPECT_EQ(names, c.expected);
        EXPECT_TRUE(search.started);
        EXPECT_FALSE(search.Next());
    }
}

TEST_F(FolderWalks, SearchTraceTexts)
{
    FolderSearch search;
    const CString root(P("").c_str());
    ASSERT_TRUE(search.First(root + u"/", u"*.txt", false));
    EXPECT_EQ(FindFirstTraceText(search, true), u"findFirstFile(\"" + root + u"\", \"*.txt\") - Found: b.txt");
    EXPECT_FALSE(search.Next());
    EXPECT_EQ(FindNextTraceText(search, false), CString(u"findNextFile(...) - Not found"));
    EXPECT_FALSE(search.First(root + u"/missing", u"*.txt", false));
    EXPECT_EQ(FindFirstTraceText(search, false), u"findFirstFile(\"" + root + u"/missing\", \"*.txt\") - Not found");
    // Started, but nothing qualified: no entry is named.
    EXPECT_FALSE(search.First(root, u"*.none", false));
    EXPECT_EQ(FindFirstTraceText(search, false), u"findFirstFile(\"" + root + u"\", \"*.none\") - Not found");
}

} // namespace
