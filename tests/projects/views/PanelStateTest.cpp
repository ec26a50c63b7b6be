// The state files that remember a tree's expanded folders: their names per
// root, and reading back what was written, whatever the file holds.
#include "projects/views/PanelState.h"

#include "app/shell/AppFolders.h"

#include "tests/platform/base/TempTree.h"

#include "platform/base/utf.h"

#include <string>

TEST(PanelStateName, FollowsTheRootPath)
{
    struct Case {
        const char16_t* root;
        const char16_t* name;
    } const cases[] = {
        {u"c:\\Work\\src", u"c_work_src"},
        {u"/home/u/Work/src", u"_home_u_work_src"},
        {u"C:/Work//src", u"c_work_src"}, // "__" folds, once
        {u"@tools/x", u"tools_x"},         // a named form loses its '@'
        {u"/abcdefghij/klmnopqrst/uvwxyz123", u"_abcdefghij_klmnopqrst_uvwxyz123"}, // 32: kept
    };
    for (const auto& c : cases) EXPECT_EQ(PanelStateName(c.root), CString(c.name)) << vesk::Utf16ToUtf8(c.root);

    // Past 32 characters the name is a digest: 32 upper-case hex digits, the
    // same for the same root whatever its case, different for another root.
    const CString longName = PanelStateName(u"/home/someone/projects/a-long-root/src");
    ASSERT_EQ(longName.GetLength(), 32);
    for (int i = 0; i < 32; ++i) EXPECT_TRUE(std::u16string(u"0123456789ABCDEF").find(longName[i]) != std::u16string::npos);
    EXPECT_EQ(PanelStateName(u"/HOME/someone/projects/a-long-root/src"), longName);
    EXPECT_NE(PanelStateName(u"/home/someone/projects/a-long-root/sr2"), longName);
    // The digest of "_home_someone_projects_a-long-root_src" (md5sum).
    EXPECT_EQ(longName, CString(u"B83C58DEFAB7AB111F1858EBB286C2F2"));
}

class PanelStateFile : public TempTree {};

TEST_F(PanelStateFile, ReadsWhatWasWrittenAndTrimsLines)
{
    const std::string longPath = "/" + std::string(10000, 'x');
    MakeFile("state.txt", "  /a/b  \r\n\r\n\t/c d\r\n" + longPath + "\n/no-end");
    ExpandedSet set;
    ReadPanelState(P("state.txt").c_str(), set);
    EXPECT_EQ(set.size(), 4u);
    EXPECT_TRUE(set.count(CString(u"/a/b")));
    EXPECT_TRUE(set.count(CString(u"/c d")));
    EXPECT_TRUE(set.count(CString(vesk::Utf8ToUtf16(longPath)))) << "a long line is one path, not pieces";
    EXPECT_TRUE(set.count(CString(u"/no-end")));

    ASSERT_TRUE(WritePanelState(P("again.txt").c_str(), set));
    ExpandedSet back;
    ReadPanelState(P("again.txt").c_str(), back);
    EXPECT_EQ(back, set);
    EXPECT_NE(Read("again.txt").find("/a/b\r\n"), std::string::npos);
}

TEST_F(PanelStateFile, BadOrMissingFilesAddNothingHarmful)
{
    ExpandedSet set;
    ReadPanelState(P("missing.txt").c_str(), set);
    EXPECT_TRUE(set.empty());
    MakeFile("binary.txt", std::string("\0\xff\xfe/ok\r\n\x80\x81\n", 12));
    ReadPanelState(P("binary.txt").c_str(), set);
    // A line holding NUL names no path; bytes that are no UTF-8 stay an
    // entry that matches nothing.
    EXPECT_EQ(set.size(), 1u);
    for (const CString& path : set) EXPECT_EQ(path.View().find(u'\0'), std::u16string_view::npos);
    EXPECT_FALSE(WritePanelState(P("no/such/folder/x.txt").c_str(), set));
}

TEST_F(PanelStateFile, FileNameLiesInTheDataFolder)
{
    const CString saved = g_dataPath;
    g_dataPath = CString(P("data"));
    const CString file = PanelStateFileName(u"/home/u/Work/src");
    g_dataPath = saved;
    EXPECT_EQ(file, CString(P("data/PanelStates/_home_u_work_src.txt")));
    EXPECT_TRUE(Exists("data/PanelStates"));
}
