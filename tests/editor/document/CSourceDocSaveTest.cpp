// Saving is safe: a save that fails part of the way leaves the old file as
// it was and the document modified; a save keeps the file's mode and links.
#include "editor/document/CSafeSaveFile.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "tests/editor/SourceDocFixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::string_literals;

namespace {

std::string LargeText()
{
    std::string text;
    for (int i = 0; i < 4000; ++i) text += "line " + std::to_string(i) + " of the original file\n";
    return text;
}

} // namespace

TEST_F(SourceDocTest, SaveFailingOnAFullDiskKeepsTheOriginal)
{
    const std::string original = LargeText();
    WriteBytes(Path("big.txt"), original);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The temporary file hits the size limit half-way through.
        std::signal(SIGXFSZ, SIG_IGN);
        CSourceDoc doc;
        if (!doc.OpenFile(WidePath("big.txt"), true)) _exit(10);
        doc.SetModifiedFlag(TRUE);
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = original.size() / 2;
        setrlimit(RLIMIT_FSIZE, &limit);
        if (doc.OnSaveDocument(WidePath("big.txt"))) _exit(11);
        if (!doc.IsModified()) _exit(12);
        bool told = false;
        for (const CString& box : boxes) told = told || box.Find(u"Failed to save document") >= 0;
        _exit(told ? 0 : 13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(Path("big.txt")), original);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"big.txt"}) << "the temporary file is gone";
}

TEST_F(SourceDocTest, SaveIntoAReadOnlyFolderKeepsTheOriginal)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    WriteBytes(Path("f.txt"), "old\n");
    CSourceDoc doc;
    ASSERT_TRUE(doc.OpenFile(WidePath("f.txt"), true));
    doc.SetModifiedFlag(TRUE);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_FALSE(doc.OnSaveDocument(WidePath("f.txt")));
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadBytes(Path("f.txt")), "old\n");
    EXPECT_TRUE(SawBoxContaining(u"Failed to save document"));
}

TEST_F(SourceDocTest, ReadOnlyTargetIsRefused)
{
    WriteBytes(Path("ro.txt"), "old\n");
    CSourceDoc doc;
    ASSERT_TRUE(doc.OpenFile(WidePath("ro.txt"), true));
    doc.SetModifiedFlag(TRUE);
    chmod(Path("ro.txt").c_str(), 0444);
    EXPECT_FALSE(doc.OnSaveDocument(WidePath("ro.txt")));
    EXPECT_TRUE(SawBoxContaining(u"is a read-only file. You must save to a different file."));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadBytes(Path("ro.txt")), "old\n");
    EXPECT_EQ(FolderEntries().size(), 1u);
}

TEST_F(SourceDocTest, SaveKeepsModeAndFollowsLinks)
{
    WriteBytes(Path("real.txt"), "one\ntwo\n");
    chmod(Path("real.txt").c_str(), 0640);
    std::filesystem::create_symlink(Path("real.txt"), folder / "link.txt");
    CSourceDoc doc;
    ASSERT_TRUE(doc.OpenFile(WidePath("link.txt"), true));
    static TCHAR changed[] = u"ONE";
    doc.GetLine(0)->SetText(changed, 3, 4, nullptr, FALSE);
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("link.txt")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.txt"));
    EXPECT_EQ(ReadBytes(Path("real.txt")), "ONE\ntwo\n");
    struct stat st {};
    ASSERT_EQ(stat(Path("real.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(FolderEntries().size(), 2u);
}

TEST_F(SourceDocTest, SaveAsKeepsTheDocumentsEncoding)
{
    const std::string bytes = "\xFF\xFE" "a\0\r\0\n\0"s;
    WriteBytes(Path("u.txt"), bytes);
    CSourceDoc doc;
    ASSERT_TRUE(doc.OpenFile(WidePath("u.txt"), true));
    // A code page recorded for the new name from earlier does not take over.
    SetFileCodePage(1252, WidePath("new.txt"), false);
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("new.txt")));
    EXPECT_EQ(ReadBytes(Path("new.txt")), bytes);
    int recorded = 0;
    EXPECT_TRUE(GetFileCodePage(recorded, WidePath("new.txt")));
    EXPECT_EQ(recorded, 1200);
}

TEST_F(SourceDocTest, NewDocumentSavesWithoutFinalLineEnd)
{
    CSourceDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.m_lines.GetLineCount(), 1);
    ASSERT_TRUE(doc.OnSaveDocument(WidePath("empty.txt")));
    EXPECT_EQ(ReadBytes(Path("empty.txt")), "");
}

TEST_F(SourceDocTest, MoveFileWithFlagsReportsTheMove)
{
    WriteBytes(Path("a"), "A");
    WriteBytes(Path("b"), "B");
    EXPECT_TRUE(MoveFileWithFlags(WidePath("a"), WidePath("b"), 1));
    EXPECT_EQ(ReadBytes(Path("b")), "A");
    EXPECT_FALSE(MoveFileWithFlags(WidePath("a"), WidePath("b"), 1)) << "the source is gone";
    EXPECT_EQ(ReadBytes(Path("b")), "A");
}

TEST_F(SourceDocTest, TemporaryNamesAreFree)
{
    WriteBytes(Path("Zv0.tmp"), "");
    CString sibling;
    MakeSiblingTempFileName(WidePath("doc.txt"), sibling);
    EXPECT_EQ(sibling, WidePath("Zv1.tmp"));
    CString first, second;
    MakeUniqueTempFileName(WidePath("bk"), first);
    MakeUniqueTempFileName(WidePath("bk"), second);
    EXPECT_NE(first, second);
    CString name;
    EXPECT_TRUE(TakeFileName(u"c:\\dir/sub\\file.txt", name));
    EXPECT_EQ(name, CString(u"file.txt"));
    EXPECT_FALSE(TakeFileName(u"dir/", name));
}

// Files no editor expects: one very long line, a great many empty lines,
// narrow and wide characters on alternate lines. Each opens, takes an edit
// at its start and at its end, and saves as it was read with just those
// edits. (Zero bytes are not kept: an opened file shows them replaced, with
// a warning.)
TEST_F(SourceDocTest, OddFilesOpenTakeEditsAndSaveByteForByte)
{
    std::string longLine(6'000'000, 'a');
    for (size_t i = 0; i < longLine.size(); i += 9) longLine[i] = static_cast<char>('b' + i % 20);
    // A character of two UTF-16 units across the end of a saved piece of
    // 2^20 units, once the edit at the start has moved it by one.
    std::string pairAcross = longLine;
    pairAcross.insert((1u << 20) - 2, "\xF0\x9F\x98\x80");
    std::string mixed;
    for (int i = 0; i < 4000; ++i)
        mixed += i % 2 ? "plain ascii line " + std::to_string(i) + "\n"
                       : "wide \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80 line " + std::to_string(i) + "\n";
    struct Case {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"one long line", longLine + "\n"},
        {"a long line with a pair across a piece's end", pairAcross + "\n"},
        {"a million empty lines", std::string(1'000'000, '\n')},
        {"narrow and wide lines", mixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(Path("odd.txt"), c.bytes);
        CSourceDoc doc;
        ASSERT_TRUE(doc.OpenFile(WidePath("odd.txt"), true));
        CLineData* first = doc.m_lines.GetLine(0);
        ASSERT_NE(first, nullptr);
        first->InsertChar(u'<', 0, 4, nullptr);
        // The last line with text (a final line end leaves an empty line after it).
        int last = doc.m_lines.GetLineCount() - 1;
        while (last > 0 && doc.m_lines.GetLine(last)->m_nLength == 0) --last;
        CLineData* end = doc.m_lines.GetLine(last);
        end->InsertChar(u'>', end->m_nLength, 4, nullptr);
        doc.SetModifiedFlag(TRUE);
        ASSERT_TRUE(doc.OnSaveDocument(WidePath("odd.txt")));
        std::string expected = "<" + c.bytes;
        // '>' goes before the line end of the last line with text.
        size_t at = expected.size();
        while (at > 0 && expected[at - 1] == '\n') --at;
        expected.insert(at, ">");
        EXPECT_TRUE(ReadBytes(Path("odd.txt")) == expected) << "the saved file differs";
    }
}
