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

// Runs SHFileOperation on real files in a throwaway directory and checks the disk, the trash and
// the reported name mappings. For each test the fixture makes a temporary root with an empty work
// folder and points XDG_DATA_HOME below it, so trashed items stay out of the user's own trash.
// Delete and Run turn UTF-8 paths into the UTF-16 lists the call takes, and Read then shows what
// landed where. The second fixture inherits this setup for renaming, moving and copying. The
// variable belongs to the whole process, so these tests must not overlap within one process.
class ShellFileOperationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A writable array is needed because mkdtemp puts the finished name over the X characters
        // in place.
        char pattern[] = "/tmp/vesk-fileop-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        // Kept apart from the value, so that TearDown can tell a variable that was unset from one
        // that was set but empty.
        hadDataHome = old != nullptr;
        // Copied before setenv runs, because the pointer from getenv may not outlive a change to
        // the variable.
        if (old) oldDataHome = old;
        setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
        // The data folder is left unmade: the trash has to create it, and a test can take its
        // absence as proof that nothing was trashed.
        fs::create_directories(root + "/work");
    }
    void TearDown() override
    {
        if (hadDataHome) setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else unsetenv("XDG_DATA_HOME");
        fs::remove_all(root);
    }
    // The name may hold folders, as in "held/a.txt", but these must exist already, since opening a
    // stream creates none.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = root + "/work/" + name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path) << text;
        return path;
    }
    // A missing file reads as an empty string, so comparing with non-empty text also proves that
    // the file exists.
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
        // The paths "a" and "b" give a, NUL, b, NUL, and the line after the loop adds the closing
        // NUL.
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
    // The space and the percent sign must be escaped in the record, as %20 and %25, while the file
    // in the trash keeps its plain name.
    const std::string b = Write("odd name%.txt", "second");
    fs::create_directories(root + "/work/folder/inner");
    std::ofstream(root + "/work/folder/inner/x.txt") << "x";
    EXPECT_EQ(Delete({a, b, root + "/work/folder"}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT), 0);
    EXPECT_EQ(vesk::TrashFolder(), vesk::Utf8ToUtf16(root + "/data/Trash"));

    // For the folder, the trashed path goes down to a file inside it, which shows that the whole
    // tree moved along.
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
        // Each deleted item has one record, named after its top level: "folder/inner/x.txt" gives
        // "folder". Without a slash, find returns npos and the whole name is kept.
        const std::string top = c.trashed.substr(0, c.trashed.find('/'));
        const std::string record = Read(root + "/data/Trash/info/" + top + ".trashinfo");
        // Searching backwards from position 0 can match only at the start, so this compares a
        // prefix and leaves out the date, which differs on each run.
        EXPECT_EQ(record.rfind("[Trash Info]\nPath=" + c.escapedPath + "\nDeletionDate=", 0), 0u) << record;
        // The sample date only supplies its length. A date of the same 19-character form passes,
        // while one with a time zone or fractions of a second would make the record too long.
        EXPECT_EQ(record.size(), std::string("[Trash Info]\nPath=\nDeletionDate=2026-01-01T00:00:00\n").size() +
                                     c.escapedPath.size());
    }
}

// The two files come from different folders in separate calls. The number goes after the whole
// name, extension included, and the record takes the same name, so file and record still belong
// together.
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
    // Even an empty trash folder would fail here, as it is not to be created for a permanent
    // delete.
    EXPECT_FALSE(fs::exists(root + "/data/Trash"));
}

TEST_F(ShellFileOperationTest, AMissingItemFailsButTheOthersStillGo)
{
    const std::string kept = Write("real.txt", "r");
    // The missing item comes first, so the checks on the second one show that work goes on after a
    // failure, and that the later success does not hide the error code.
    EXPECT_EQ(Delete({root + "/work/missing.txt", kept}, FOF_ALLOWUNDO), static_cast<int>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_TRUE(fs::exists(root + "/data/Trash/files/real.txt"));
    // No record is left behind for the item that was not there.
    EXPECT_FALSE(fs::exists(root + "/data/Trash/info/missing.txt.trashinfo"));

    SHFILEOPSTRUCT copy{};
    // The explicit NUL ends the name, and the string's own terminator after it ends the list.
    const std::u16string from = vesk::Utf8ToUtf16(Write("c.txt", "c")) + u'\0';
    copy.wFunc = FO_COPY;
    copy.pFrom = from.c_str();
    // The target list is still null from the zero initialisation, so this copy has nowhere to go.
    EXPECT_NE(SHFileOperation(&copy), 0);
    EXPECT_NE(SHFileOperation(nullptr), 0);
}

} // namespace

namespace {

class ShellTransferTest : public ShellFileOperationTest {
protected:
    // Holds the mappings as UTF-8 pairs of old and new path, copied so that they outlast the
    // handle that Run frees.
    struct Result {
        int code = 0;
        std::vector<std::pair<std::string, std::string>> mappings;
    };
    static std::u16string List(std::initializer_list<std::string> paths)
    {
        std::u16string list;
        for (const std::string& path : paths) list += vesk::Utf8ToUtf16(path) + u'\0';
        return list + u'\0';
    }
    static Result Run(UINT function, std::initializer_list<std::string> from, std::initializer_list<std::string> to,
                      FILEOP_FLAGS flags)
    {
        const std::u16string source = List(from);
        const std::u16string target = List(to);
        SHFILEOPSTRUCT op{};
        op.wFunc = function;
        op.pFrom = source.c_str();
        op.pTo = target.c_str();
        // Mappings are requested in each run, so the cases without a collision also check that
        // none are reported.
        op.fFlags = flags | FOF_WANTMAPPINGHANDLE;
        op.hNameMappings = reinterpret_cast<LPVOID>(1); // must be overwritten
        Result result;
        result.code = SHFileOperation(&op);
        // Null means there was nothing to report. If the call left the planted 1 in place, this
        // would take it for a handle.
        if (auto* handle = static_cast<SHNAMEMAPPINGHANDLE*>(op.hNameMappings)) {
            for (UINT i = 0; i < handle->uNumberOfMappings; ++i) {
                const SHNAMEMAPPING& m = handle->lpSHNameMapping[i];
                // The reported length counts the characters without the terminating NUL.
                EXPECT_EQ(std::char_traits<char16_t>::length(m.pszNewPath), static_cast<size_t>(m.cchNewPath));
                result.mappings.emplace_back(vesk::Utf16ToUtf8(m.pszOldPath), vesk::Utf16ToUtf8(m.pszNewPath));
            }
            SHFreeNameMappings(handle);
        }
        return result;
    }
};

// The table rows that pass other flags leave out FOF_RENAMEONCOLLISION, to show what a collision
// does without it.
constexpr FILEOP_FLAGS kProgramFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_RENAMEONCOLLISION | FOF_SILENT;

TEST_F(ShellTransferTest, RenameMoveAndCopyTakeAFreeNameOnCollisionAndReportIt)
{
    const std::string w = root + "/work/";
    struct Case {
        const char* what;
        UINT function;
        std::string from, to;
        FILEOP_FLAGS flags;
        int code;
        std::string landed;  // where the source's text is afterwards ("" none)
        bool sourceStays;
        std::string mapped;  // the new path reported, "" for no mapping
    } cases[] = {
        {"plain rename", FO_RENAME, "a.txt", "b.txt", kProgramFlags, 0, "b.txt", false, ""},
        {"rename onto an existing name", FO_RENAME, "a.txt", "taken.txt", kProgramFlags, 0, "taken (2).txt", false,
         "taken (2).txt"},
        {"the next free number", FO_RENAME, "a.txt", "full.txt", kProgramFlags, 0, "full (3).txt", false,
         "full (3).txt"},
        {"collision without renaming replaces", FO_RENAME, "a.txt", "taken.txt", FOF_NOCONFIRMATION, 0, "taken.txt",
         false, ""},
        {"collision asking first fails", FO_RENAME, "a.txt", "taken.txt", 0, static_cast<int>(ERROR_ALREADY_EXISTS),
         "", true, ""},
        {"rename onto itself", FO_RENAME, "a.txt", "a.txt", kProgramFlags, 0, "a.txt", true, ""},
        {"a case change", FO_RENAME, "a.txt", "A.txt", kProgramFlags, 0, "A.txt", false, ""},
        {"missing source", FO_RENAME, "none.txt", "b.txt", kProgramFlags, static_cast<int>(ERROR_FILE_NOT_FOUND), "",
         false, ""},
        {"move into a folder", FO_MOVE, "a.txt", "dir", kProgramFlags, 0, "dir/a.txt", false, ""},
        {"move to a new path makes its folders", FO_MOVE, "a.txt", "new/deep/c.txt", kProgramFlags, 0,
         "new/deep/c.txt", false, ""},
        {"move into a folder holding the name", FO_MOVE, "a.txt", "held", kProgramFlags, 0, "held/a (2).txt", false,
         "held/a (2).txt"},
        {"copy keeps the source", FO_COPY, "a.txt", "copy.txt", kProgramFlags, 0, "copy.txt", true, ""},
        {"copy onto itself takes a new name", FO_COPY, "a.txt", "a.txt", kProgramFlags, 0, "a (2).txt", true,
         "a (2).txt"},
        {"backslashes in the target", FO_RENAME, "a.txt", "dir\\d.txt", kProgramFlags, 0, "dir/d.txt", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is rebuilt for each case, so a collision can come only from the files written
        // below and not from what an earlier case left.
        fs::remove_all(root + "/work");
        fs::create_directories(w + "dir");
        fs::create_directories(w + "held");
        Write("a.txt", "source");
        Write("taken.txt", "other");
        Write("full.txt", "f1");
        // With both "full.txt" and "full (2).txt" taken, the next free name is "full (3).txt".
        Write("full (2).txt", "f2");
        Write("held/a.txt", "h");
        const Result r = Run(c.function, {w + c.from}, {w + c.to}, c.flags);
        EXPECT_EQ(r.code, c.code);
        if (!c.landed.empty()) EXPECT_EQ(Read(w + c.landed), "source");
        // The missing-source case starts from another name and is skipped, since a.txt is not part
        // of it.
        if (c.from == "a.txt") EXPECT_EQ(fs::exists(w + "a.txt"), c.sourceStays);
        if (std::string(c.what) == "a case change") EXPECT_FALSE(fs::exists(w + "a.txt"));
        if (c.mapped.empty()) {
            EXPECT_TRUE(r.mappings.empty());
        } else {
            ASSERT_EQ(r.mappings.size(), 1u);
            // The old path is the source as given, not the name that was taken: renaming a.txt
            // onto taken.txt reports a.txt and "taken (2).txt".
            EXPECT_EQ(r.mappings[0].first, w + c.from);
            EXPECT_EQ(r.mappings[0].second, w + c.mapped);
        }
        // The file that stood in the way is untouched.
        if (c.flags & FOF_RENAMEONCOLLISION) EXPECT_EQ(Read(w + "taken.txt"), "other");
    }
}

TEST_F(ShellTransferTest, FoldersMoveAndCopyWholeAndSeveralItemsGoIntoOneFolder)
{
    const std::string w = root + "/work/";
    fs::create_directories(w + "tree/inner");
    Write("tree/inner/x.txt", "x");
    Write("one.txt", "1");
    Write("two.txt", "2");
    // The target does not exist yet, so the tree becomes "copied" itself and is not put inside it.
    // The copy has to precede the move, which uses up the source.
    EXPECT_EQ(Run(FO_COPY, {w + "tree"}, {w + "copied"}, kProgramFlags).code, 0);
    EXPECT_EQ(Read(w + "copied/inner/x.txt"), "x");
    EXPECT_EQ(Run(FO_MOVE, {w + "tree"}, {w + "moved"}, kProgramFlags).code, 0);
    EXPECT_EQ(Read(w + "moved/inner/x.txt"), "x");
    EXPECT_FALSE(fs::exists(w + "tree"));
    // With several sources, the missing target is taken as a folder to create, and each file keeps
    // its name in it.
    EXPECT_EQ(Run(FO_MOVE, {w + "one.txt", w + "two.txt"}, {w + "both"}, kProgramFlags).code, 0);
    EXPECT_EQ(Read(w + "both/one.txt"), "1");
    EXPECT_EQ(Read(w + "both/two.txt"), "2");
    // Renaming takes exactly one item; a missing target list is refused.
    EXPECT_EQ(Run(FO_RENAME, {w + "both/one.txt", w + "both/two.txt"}, {w + "z"}, kProgramFlags).code,
              static_cast<int>(ERROR_INVALID_PARAMETER));
    // The refusal has to come before the first item is touched.
    EXPECT_TRUE(fs::exists(w + "both/one.txt"));
}

} // namespace
