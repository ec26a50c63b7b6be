/*
 * Pins down how the Win32 file operations behave on a POSIX file system: deleting, moving,
 * copying, attributes, path names, temporary names and volumes. The tests build a small tree
 * through TempTree, make calls that must be refused, often from a table, and read GetLastError
 * straight after each one. Several then compare the listing or the contents, to show that a
 * refusal changed nothing. The redirection hook, the current folder and TMPDIR belong to the whole
 * process, so a test that changes one affects the relative or redirected paths that follow it.
 */
#include "platform/base/fileops.h"

#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"
#include "tests/platform/base/TempTree.h"

#include <cstdlib>
#include <functional>
#include <utility>

#include <fcntl.h>

using namespace vesk;

namespace {

// Adds two helpers to the temporary tree: one opens a file to provoke sharing conflicts, the other
// flattens the buffer-filling path calls into a string that can be compared.
class FileOpsTest : public TempTree {
protected:
    // The hook is process-wide and would redirect paths for later tests. Clearing it here also
    // covers a test that a failed ASSERT ended early, and it happens before the base class takes
    // its own turn.
    void TearDown() override
    {
        SetPathRedirectionHook({});
        TempTree::TearDown();
    }
    // OPEN_EXISTING means a missing file gives INVALID_HANDLE_VALUE and is not created. The caller
    // closes the handle, and the share modes last until then.
    HANDLE Hold(const std::string& rel, DWORD access, DWORD share)
    {
        return CreateFile(P(rel).c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    // A result of 0 means failure and one of 1024 or more means the buffer was too small; both
    // become "<error>". On success the string is cut by the returned count, so a wrong count shows
    // up as a wrong string.
    std::u16string Call(DWORD (*fn)(LPCWSTR, LPWSTR, DWORD), const std::u16string& in)
    {
        WCHAR buf[1024];
        const DWORD n = fn(in.c_str(), buf, 1024);
        return n && n < 1024 ? std::u16string(buf, n) : std::u16string(u"<error>");
    }
};

TEST_F(FileOpsTest, DeleteFileRefusals)
{
    MakeFile("f.txt");
    MakeFile("ro.txt", "ro", 0444);
    MakeDir("dir");
    MakeFile("held.txt");
    HANDLE held = Hold("held.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    struct Case { const char* path; DWORD error; };
    const Case cases[] = {
        {"nosuch.txt", ERROR_FILE_NOT_FOUND},
        {"nosuch/f.txt", ERROR_PATH_NOT_FOUND},
        {"dir", ERROR_ACCESS_DENIED},
        {"ro.txt", ERROR_ACCESS_DENIED},       // Windows refuses; the kernel would not
        {"held.txt", ERROR_SHARING_VIOLATION}, // held open without FILE_SHARE_DELETE
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DeleteFile(P(c.path).c_str())) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    // The refused targets must still be there, so an error code returned after the deed would not
    // pass.
    EXPECT_TRUE(Exists("ro.txt") && Exists("held.txt") && Exists("dir"));
    CloseHandle(held);
    // The same file held open again, this time sharing deletion: now the delete succeeds while the
    // handle is still open. The upper-case name shows that lookup ignores case.
    held = Hold("held.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    EXPECT_TRUE(DeleteFile(P("HELD.TXT").c_str()));
    CloseHandle(held);
    EXPECT_TRUE(DeleteFile(P("F.txt").c_str()));
    EXPECT_EQ(Listing(), "dir ro.txt");
}

TEST_F(FileOpsTest, MoveFileRules)
{
    MakeFile("a.txt", "A");
    MakeFile("b.txt", "B");
    // B.TXT finds the existing b.txt despite its case, so the target counts as taken. Looking for
    // the exact spelling alone would have made a second file beside it.
    EXPECT_FALSE(MoveFile(P("a.txt").c_str(), P("B.TXT").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(Read("a.txt") + Read("b.txt"), "AB");

    EXPECT_FALSE(MoveFile(P("nosuch").c_str(), P("c.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFile(P("a.txt").c_str(), P("nosuch/c.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // On Windows a null target with this flag asks for deletion at the next start; here the
    // request is turned down as a bad parameter.
    EXPECT_FALSE(MoveFileEx(P("a.txt").c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // Moving takes the name away from the file, so like deleting it needs every open handle to
    // share deletion, and this one shares reading only.
    HANDLE held = Hold("a.txt", GENERIC_READ, FILE_SHARE_READ);
    EXPECT_FALSE(MoveFileEx(P("a.txt").c_str(), P("c.txt").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(held);

    MakeFile("ro.txt", "RO", 0444);
    // MOVEFILE_REPLACE_EXISTING permits replacing a file but does not override its read-only
    // state.
    EXPECT_FALSE(MoveFileEx(P("a.txt").c_str(), P("ro.txt").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Read("ro.txt"), "RO");

    ASSERT_TRUE(MoveFileEx(P("a.txt").c_str(), P("b.txt").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_EQ(Read("b.txt"), "A");
    EXPECT_EQ(Listing(), "b.txt ro.txt");

    // A change of case only is a rename to the case written.
    ASSERT_TRUE(MoveFile(P("b.txt").c_str(), P("B.Txt").c_str()));
    EXPECT_EQ(Listing(), "B.Txt ro.txt");
    MakeDir("Folder");
    ASSERT_TRUE(MoveFile(P("folder").c_str(), P("FOLDER").c_str()));
    EXPECT_EQ(Listing(), "B.Txt FOLDER ro.txt");
}

TEST_F(FileOpsTest, MoveAcrossFileSystemsCopiesOnlyWhenAllowed)
{
    struct stat here, shm;
    // A rename cannot cross file systems, so two different device numbers are needed to reach the
    // copying path. Where the tree already lies on the same device as /dev/shm there is nothing to
    // test.
    if (stat("/dev/shm", &shm) != 0 || stat(root().c_str(), &here) != 0 || here.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system at hand";
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char templ[] = "/dev/shm/vesk-move-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    const std::string other = templ;
    MakeFile("a.txt", "across", 0640);
    MakeDir("dir");
    const std::u16string target = Utf8ToUtf16(other + "/a.txt");
    // With flags of 0 the caller has not agreed to a copy, so the move fails. Plain MoveFile below
    // does accept one for a file, and the same pair of paths then succeeds.
    EXPECT_FALSE(MoveFileEx(P("a.txt").c_str(), target.c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    EXPECT_FALSE(MoveFile(P("dir").c_str(), Utf8ToUtf16(other + "/dir").c_str())); // folders never copy
    EXPECT_EQ(GetLastError(), ERROR_NOT_SAME_DEVICE);
    ASSERT_TRUE(MoveFile(P("a.txt").c_str(), target.c_str()));
    EXPECT_FALSE(Exists("a.txt"));
    struct stat st;
    // The move was really a copy followed by a delete, so the mode 0640 and the six bytes of
    // "across" had to be carried over explicitly.
    ASSERT_EQ(stat((other + "/a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(std::filesystem::file_size(other + "/a.txt"), 6u);
    // This folder lies outside root(), so the test removes it itself.
    std::filesystem::remove_all(other);
}

TEST_F(FileOpsTest, CopyFileKeepsTargetWholeOrUntouched)
{
    MakeFile("src.txt", "content", 0444);
    // The first entry is the access time and the second the modification time. A modification time
    // far in the past cannot be confused with the moment the copy is made.
    struct timespec times[2] = {{1000000000, 0}, {1200000000, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, N("src.txt").c_str(), times, 0), 0);
    MakeFile("dst.txt", "old");

    // TRUE asks for failure when the target exists, and DST.TXT counts as existing because dst.txt
    // is there.
    EXPECT_FALSE(CopyFile(P("src.txt").c_str(), P("DST.txt").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Read("dst.txt"), "old");

    ASSERT_TRUE(CopyFile(P("SRC.TXT").c_str(), P("dst.txt").c_str(), FALSE));
    EXPECT_EQ(Read("dst.txt"), "content");
    struct stat st;
    ASSERT_EQ(stat(N("dst.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);  // read-only travels with the copy
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);

    // Now the target is read-only: overwriting it is refused.
    EXPECT_FALSE(CopyFile(P("src.txt").c_str(), P("dst.txt").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    struct Case { std::u16string from, to; DWORD error; };
    MakeFile("held.txt", "held");
    MakeFile("w.txt", "w");
    HANDLE held = Hold("held.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    // The held file shares reading and writing but not deletion, and overwriting it is still
    // refused. /proc/self/mem opens normally and fails only once it is read, so it is the row that
    // could leave a half-made x.txt behind.
    const Case cases[] = {
        {P("nosuch"), P("x.txt"), ERROR_FILE_NOT_FOUND},
        {P("src.txt"), P("nosuch/x.txt"), ERROR_PATH_NOT_FOUND},
        {P(""), P("x.txt"), ERROR_ACCESS_DENIED},        // a folder is no file to copy
        {P("w.txt"), P("W.TXT"), ERROR_SHARING_VIOLATION}, // onto itself
        {P("src.txt"), P("held.txt"), ERROR_SHARING_VIOLATION},
        {u"/proc/self/mem", P("x.txt"), ERROR_GEN_FAILURE}, // fails while reading
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(CopyFile(c.from.c_str(), c.to.c_str(), FALSE)) << Utf16ToUtf8(c.from);
        EXPECT_EQ(GetLastError(), c.error) << Utf16ToUtf8(c.from) << " -> " << Utf16ToUtf8(c.to);
    }
    CloseHandle(held);
    EXPECT_EQ(Read("held.txt"), "held");
    // No partial target and no temporary file was left by any failure.
    EXPECT_EQ(Listing(), "dst.txt held.txt src.txt w.txt");
}

TEST_F(FileOpsTest, Directories)
{
    MakeFile("Full/f.txt");
    MakeFile("file.txt");
    ASSERT_TRUE(CreateDirectory(P("New").c_str(), nullptr));
    struct Case { BOOL (*fn)(LPCWSTR); const char* path; DWORD error; };
    // The table stores plain function pointers, so this wrapper, which drops the second parameter
    // of CreateDirectory, must stay free of captures to convert to one.
    auto create = [](LPCWSTR p) { return CreateDirectory(p, nullptr); };
    const Case cases[] = {
        {create, "New", ERROR_ALREADY_EXISTS},
        {create, "NEW", ERROR_ALREADY_EXISTS}, // the same folder in another case
        {create, "a/b", ERROR_PATH_NOT_FOUND},
        {RemoveDirectory, "Full", ERROR_DIR_NOT_EMPTY},
        {RemoveDirectory, "file.txt", ERROR_DIRECTORY},
        {RemoveDirectory, "nosuch", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.fn(P(c.path).c_str())) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    ASSERT_EQ(symlink(N("New").c_str(), N("link").c_str()), 0);
    // The link goes first so that the next line proves the folder outlived it: removing New can
    // succeed only if it still exists. That call also shows that other case and a trailing
    // backslash are accepted.
    EXPECT_TRUE(RemoveDirectory(P("link").c_str())); // the link goes, the folder stays
    EXPECT_TRUE(RemoveDirectory(P("new\\").c_str()));
    EXPECT_EQ(Listing(), "Full file.txt");
}

TEST_F(FileOpsTest, AttributesRoundTrip)
{
    MakeFile("f.txt", "12345");
    MakeFile(".hidden");
    MakeFile("ro.txt", "x", 0444);
    MakeDir("dir");
    struct Case { const char* path; DWORD attributes; DWORD error; };
    // Attributes are worked out from what the file system holds: a plain file reads as archive, a
    // leading dot adds hidden, mode 0444 adds read-only, and a folder reads as directory alone. A
    // path that runs through a file, f.txt/x, fails like one through a missing folder.
    const Case cases[] = {
        {"f.txt", FILE_ATTRIBUTE_ARCHIVE, 0},
        {".hidden", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN, 0},
        {"ro.txt", FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY, 0},
        {"DIR", FILE_ATTRIBUTE_DIRECTORY, 0},
        {"nosuch", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
        {"nosuch/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
        {"f.txt/x", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetFileAttributes(P(c.path).c_str()), c.attributes) << c.path;
        // The last error is compared on failing rows only; the table makes no claim about its
        // value after a success.
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error) << c.path;
        }
    }
    EXPECT_EQ(GetFileAttributes(nullptr), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetFileAttributes(u""), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(SetFileAttributes(P("f.txt").c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // Asking for hidden is accepted but does not read back, since hidden comes from a leading dot
    // in the name and f.txt has none. The read-only half took effect, so the delete that follows
    // is refused.
    EXPECT_EQ(GetFileAttributes(P("f.txt").c_str()), FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(DeleteFile(P("f.txt").c_str()));
    ASSERT_TRUE(SetFileAttributes(P("f.txt").c_str(), FILE_ATTRIBUTE_NORMAL));
    struct stat st;
    ASSERT_EQ(stat(N("f.txt").c_str(), &st), 0);
    // Clearing read-only gives write permission back to the owner alone, 0644, and not to group
    // and others.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_FALSE(SetFileAttributes(P("nosuch").c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesEx(P("F.TXT").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    // No separate creation time is reported; the last write time stands in for it.
    EXPECT_EQ(data.ftCreationTime.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
    EXPECT_FALSE(GetFileAttributesEx(P("f.txt").c_str(), GetFileExMaxInfoLevel, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileOpsTest, RedirectionHookReachesEveryCall)
{
    MakeFile("Tools/EventHandlers/x.js");
    const std::u16string tools = P("Tools");
    // Returning false leaves the path as it was, and returning true puts out in its place.
    // "@Tools" has six characters, so substr(6) keeps the rest, such as "\EventHandlers". The
    // folder is captured by value because the hook stays installed after this function's locals
    // are gone, until TearDown clears it.
    SetPathRedirectionHook([tools](const std::u16string& in, std::u16string& out) {
        if (in.rfind(u"@Tools", 0) != 0) return false;
        out = tools + in.substr(6);
        return true;
    });
    EXPECT_EQ(GetFileAttributes(u"@Tools\\EventHandlers"), FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(CreateDirectory(u"@Tools\\New", nullptr));
    EXPECT_TRUE(Exists("Tools/New"));
    WCHAR buf[512];
    // The prefix must be replaced before ".." is resolved, so "@Tools\x\..\y" ends as y inside the
    // real Tools folder.
    ASSERT_GT(GetFullPathName(u"@Tools\\x\\..\\y", 512, buf, nullptr), 0u);
    EXPECT_EQ(std::u16string(buf), P("Tools/y"));
}

TEST_F(FileOpsTest, FullPathName)
{
    // The relative rows are resolved against the current folder, so it has to be the root of the
    // tree.
    ASSERT_EQ(chdir(root().c_str()), 0);
    struct Case { std::u16string in; std::u16string out; const char16_t* part; };
    // "C:\Dir\.\f.txt" loses its drive, gets forward slashes and drops the dot, giving /Dir/f.txt.
    // A result that ends in a slash has no file part, and the pointer is then null.
    const Case cases[] = {
        {u"a\\b\\..\\c.txt", P("a/c.txt"), u"c.txt"},
        {u"./x", P("x"), u"x"},
        {u"dir\\", P("dir/"), nullptr},
        {u"C:\\Dir\\.\\f.txt", u"/Dir/f.txt", u"f.txt"},
        {u"/abs//y/..", u"/abs", u"abs"},
        {u"/", u"/", nullptr},
    };
    for (const auto& c : cases) {
        WCHAR buf[512];
        // A start value that is not null makes the nullptr check honest: a call that forgot to
        // write the pointer would fail it.
        LPWSTR part = reinterpret_cast<LPWSTR>(1);
        const DWORD n = GetFullPathName(c.in.c_str(), 512, buf, &part);
        ASSERT_EQ(n, c.out.size()) << Utf16ToUtf8(c.in);
        EXPECT_EQ(std::u16string(buf), c.out);
        if (c.part)
            EXPECT_EQ(std::u16string(part), c.part) << Utf16ToUtf8(c.in);
        else
            EXPECT_EQ(part, nullptr) << Utf16ToUtf8(c.in);
    }
    // The buffer contract: too small gives the size needed with the NUL.
    const std::u16string full = P("name.txt");
    // The 'z' is a marker that must survive, as a buffer too small for the path is not to be
    // written at all.
    WCHAR small[4] = {u'z', 0, 0, 0};
    EXPECT_EQ(GetFullPathName(u"name.txt", 4, small, nullptr), full.size() + 1);
    EXPECT_EQ(small[0], u'z');
    // The two counts differ by the NUL: a 20-character path returns 20 when it fits in 21 and
    // returns 21 when given just 20. A caller therefore knows it succeeded when the result is
    // below the buffer size.
    std::vector<WCHAR> exact(full.size() + 1);
    EXPECT_EQ(GetFullPathName(u"name.txt", DWORD(exact.size()), exact.data(), nullptr), full.size());
    EXPECT_EQ(GetFullPathName(u"name.txt", DWORD(full.size()), exact.data(), nullptr), full.size() + 1);
    EXPECT_EQ(GetFullPathName(nullptr, 4, small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetFullPathName(u"", 4, small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(FileOpsTest, LongPathNameGivesTheOnDiskCase)
{
    MakeFile("Src/Main.java");
    ASSERT_EQ(chdir(root().c_str()), 0);
    EXPECT_EQ(Call(GetLongPathName, P("SRC\\main.JAVA")), P("Src\\Main.java")); // separators stay as written
    // Only the case of each name is corrected. Unlike GetFullPathName, this neither resolves the
    // "." nor makes the path absolute.
    EXPECT_EQ(Call(GetLongPathName, u"src/./MAIN.java"), u"Src/./Main.java");
    // No shortened form is made up: the short name is simply the name as it stands on disk.
    EXPECT_EQ(Call(GetShortPathName, u"src"), u"Src");
    EXPECT_EQ(Call(GetLongPathName, u"src/nosuch.java"), u"<error>");
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Call(GetLongPathName, u"nosuch/Main.java"), u"<error>");
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    WCHAR small[3];
    // The result "Src/Main.java" has 13 characters, so a buffer of 3 is answered with 14, the size
    // including the NUL.
    EXPECT_EQ(GetLongPathName(u"src/main.java", small, 3), std::u16string(u"Src/Main.java").size() + 1);
}

TEST_F(FileOpsTest, CurrentAndTemporaryFolders)
{
    MakeDir("Work/Deep");
    MakeFile("file.txt");
    // The folder is entered through another case and a backslash, yet it is reported below with
    // its on-disk spelling.
    ASSERT_TRUE(SetCurrentDirectory(P("work\\deep").c_str()));
    WCHAR buf[512];
    ASSERT_EQ(GetCurrentDirectory(512, buf), P("Work/Deep").size());
    EXPECT_EQ(std::u16string(buf), P("Work/Deep"));
    EXPECT_EQ(GetCurrentDirectory(3, buf), P("Work/Deep").size() + 1);
    EXPECT_FALSE(SetCurrentDirectory(P("file.txt").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(SetCurrentDirectory(P("nosuch").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The value is copied into a string because the pointer from getenv may stop being valid once
    // setenv or unsetenv runs.
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", root().c_str(), 1);
    // The returned folder ends in a slash even though TMPDIR has none, hence the extra character
    // in the count.
    ASSERT_EQ(GetTempPath(512, buf), P("").size() + 1);
    EXPECT_EQ(std::u16string(buf), P("") + u"/");
    unsetenv("TMPDIR");
    ASSERT_GT(GetTempPath(512, buf), 0u);
    EXPECT_EQ(std::u16string(buf), u"/tmp/");
    if (!saved.empty()) setenv("TMPDIR", saved.c_str(), 1);
}

TEST_F(FileOpsTest, TempFileNames)
{
    WCHAR a[MAX_PATH], b[MAX_PATH];
    // A number of 0 tells the call to choose one and create the file. The second call must then
    // pick another name, because the first is already taken.
    const UINT ua = GetTempFileName(P("").c_str(), u"vesk", 0, a);
    const UINT ub = GetTempFileName(P("").c_str(), u"vesk", 0, b);
    ASSERT_NE(ua, 0u);
    ASSERT_NE(ub, 0u);
    EXPECT_NE(std::u16string(a), std::u16string(b));
    char expect[32];
    // Three characters of the prefix are used, so "vesk" becomes "ves", followed by the number in
    // upper-case hex. A result of 0x1A2B would give ves1A2B.tmp.
    std::snprintf(expect, sizeof expect, "ves%X.tmp", ua);
    EXPECT_EQ(std::u16string(a), P(expect));
    EXPECT_TRUE(Exists(expect)); // created, so the name is reserved

    // With a number of the caller's own the name is merely put together: it comes back unchanged
    // and no file is created to reserve it.
    EXPECT_EQ(GetTempFileName(P("").c_str(), u"x", 0x1234, a), 0x1234u);
    EXPECT_EQ(std::u16string(a), P("x1234.tmp"));
    EXPECT_FALSE(Exists("x1234.tmp"));

    EXPECT_EQ(GetTempFileName(P("nosuch").c_str(), u"x", 0, a), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    // 240 letters stay within the 255 allowed for one name, so the folder can be made, but the
    // root path and the file name push the whole beyond MAX_PATH.
    const std::string deep(240, 'd');
    MakeDir(deep);
    EXPECT_EQ(GetTempFileName(P(deep).c_str(), u"x", 0, a), 0u); // would not fit MAX_PATH
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
}

TEST_F(FileOpsTest, ModuleFileNameAndSearchPath)
{
    char exe[PATH_MAX];
    // readlink does not add a NUL, so the string is built from the returned length.
    const ssize_t len = readlink("/proc/self/exe", exe, sizeof exe);
    ASSERT_GT(len, 0);
    const std::u16string self = Utf8ToUtf16(std::string(exe, std::size_t(len)));
    WCHAR buf[PATH_MAX];
    EXPECT_EQ(GetModuleFileName(nullptr, buf, PATH_MAX), self.size());
    EXPECT_EQ(std::u16string(buf), self);
    SetLastError(0);
    // Five places hold four characters and the NUL. A result equal to the buffer size is the sign
    // of truncation, since a complete name returns less than the size.
    EXPECT_EQ(GetModuleFileName(nullptr, buf, 5), 5u); // truncated, still terminated
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::u16string(buf), self.substr(0, 4));

    MakeFile("one/x.txt");
    MakeFile("two/Tool.jar");
    const std::u16string list = P("one") + u";" + P("two");
    LPWSTR part = nullptr;
    // "tool" has no extension, so ".jar" is appended. The first folder has no match, the second
    // has Tool.jar, and the on-disk case is what comes back.
    ASSERT_EQ(SearchPath(list.c_str(), u"tool", u".jar", PATH_MAX, buf, &part), P("two/Tool.jar").size());
    EXPECT_EQ(std::u16string(buf), P("two/Tool.jar"));
    EXPECT_EQ(std::u16string(part), u"Tool.jar");
    // x.txt already has an extension, so the default one must not be added to it.
    EXPECT_EQ(SearchPath(list.c_str(), u"x.txt", u".jar", PATH_MAX, buf, nullptr), P("one/x.txt").size());
    EXPECT_EQ(SearchPath(list.c_str(), u"none", nullptr, PATH_MAX, buf, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A null list falls back to default places that include the current folder, so the test moves
    // there first.
    ASSERT_EQ(chdir(root().c_str()), 0);
    EXPECT_EQ(SearchPath(nullptr, u"ONE\\X.TXT", nullptr, PATH_MAX, buf, nullptr), P("one/x.txt").size());
    EXPECT_EQ(std::u16string(buf), P("one/x.txt"));
}

TEST_F(FileOpsTest, Volumes)
{
    MakeFile("f.txt");
    ULARGE_INTEGER avail, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceEx(P("").c_str(), &avail, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    EXPECT_LE(avail.QuadPart, total.QuadPart);

    DWORD serial = 0, maxComponent = 0, flags = 0;
    WCHAR name[64], fs[64];
    ASSERT_TRUE(GetVolumeInformation(P("").c_str(), name, 64, &serial, &maxComponent, &flags, fs, 64));
    EXPECT_EQ(std::u16string(name), u"");
    EXPECT_NE(std::u16string(fs), u"");
    EXPECT_EQ(maxComponent, 255u);
    EXPECT_TRUE(flags & FS_UNICODE_STORED_ON_DISK);
    HANDLE h = CreateFile(P("f.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    CloseHandle(h);
    // The serial number must agree whether it is asked of the folder or of an open file, or
    // callers could not match a file to its volume.
    EXPECT_EQ(serial, info.dwVolumeSerialNumber);
    // Two places leave room for one character and the NUL, too little for the file system name.
    // The outputs passed as null are skipped and cause no error.
    WCHAR tiny[2];
    EXPECT_FALSE(GetVolumeInformation(P("").c_str(), nullptr, 0, nullptr, nullptr, nullptr, tiny, 2));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_FALSE(GetVolumeInformation(P("nosuch").c_str(), nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    EXPECT_EQ(GetDriveType(P("nosuch").c_str()), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveType(P("f.txt").c_str()), DRIVE_NO_ROOT_DIR);
    const UINT type = GetDriveType(u"C:\\");
    // The kind of drive depends on the machine running the test, so several answers are accepted.
    EXPECT_TRUE(type == DRIVE_FIXED || type == DRIVE_REMOVABLE || type == DRIVE_RAMDISK || type == DRIVE_REMOTE);
    struct stat shm;
    // /dev/shm is usually tmpfs but need not be, so the RAM disk answer is demanded only when the
    // name says so.
    if (stat("/dev/shm", &shm) == 0 && GetVolumeInformation(u"/dev/shm", nullptr, 0, nullptr, nullptr, nullptr, fs, 64) &&
        std::u16string(fs) == u"tmpfs") {
        EXPECT_EQ(GetDriveType(u"/dev/shm"), DRIVE_RAMDISK);
    }
    // Bit 0 stands for A:, so 0x4 is bit 2: C: is the one drive reported, standing for the whole
    // tree.
    EXPECT_EQ(GetLogicalDrives(), 0x4u);
}

} // namespace

namespace {

TEST_F(FileOpsTest, NullAndOverlongPathsFailCleanly)
{
    // The path breaks two limits at once: its 300-letter part exceeds the 255 allowed for one
    // name, and the 5000 letters after it exceed the 4096 of PATH_MAX.
    const std::u16string longPath = P("") + u"/" + std::u16string(300, u'a') + u"/" + std::u16string(5000, u'b');
    WCHAR buf[64];
    WIN32_FILE_ATTRIBUTE_DATA data;
    using Call = std::function<bool(LPCWSTR)>; // true when the call reported failure
    // These calls signal failure in different ways, by FALSE, by 0, by INVALID_FILE_ATTRIBUTES or
    // by INVALID_HANDLE_VALUE, and each lambda turns its own sign into true. Rows with a target
    // use the existing f.txt as source, so the bad path is the sole reason to fail.
    const std::pair<const char*, Call> calls[] = {
        {"DeleteFile", [](LPCWSTR p) { return !DeleteFile(p); }},
        {"MoveFile from", [&](LPCWSTR p) { return !MoveFile(p, P("x").c_str()); }},
        {"MoveFile to", [&](LPCWSTR p) { return !MoveFile(P("f.txt").c_str(), p); }},
        {"CopyFile from", [&](LPCWSTR p) { return !CopyFile(p, P("x").c_str(), FALSE); }},
        {"CopyFile to", [&](LPCWSTR p) { return !CopyFile(P("f.txt").c_str(), p, FALSE); }},
        {"CreateDirectory", [](LPCWSTR p) { return !CreateDirectory(p, nullptr); }},
        {"RemoveDirectory", [](LPCWSTR p) { return !RemoveDirectory(p); }},
        {"GetFileAttributes", [](LPCWSTR p) { return GetFileAttributes(p) == INVALID_FILE_ATTRIBUTES; }},
        {"GetFileAttributesEx", [&](LPCWSTR p) { return !GetFileAttributesEx(p, GetFileExInfoStandard, &data); }},
        {"SetFileAttributes", [](LPCWSTR p) { return !SetFileAttributes(p, 0); }},
        {"GetLongPathName", [&](LPCWSTR p) { return GetLongPathName(p, buf, 64) == 0; }},
        {"SetCurrentDirectory", [](LPCWSTR p) { return !SetCurrentDirectory(p); }},
        {"GetTempFileName", [&](LPCWSTR p) { return GetTempFileName(p, u"x", 0, buf) == 0; }},
        {"SearchPath", [&](LPCWSTR p) { return SearchPath(nullptr, p, nullptr, 64, buf, nullptr) == 0; }},
        {"CreateFile", [](LPCWSTR p) {
             return CreateFile(p, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr) == INVALID_HANDLE_VALUE;
         }},
    };
    MakeFile("f.txt", "kept");
    for (const auto& [name, call] : calls) {
        SetLastError(0);
        EXPECT_TRUE(call(nullptr)) << name << " with a null path";
        // The codes differ from call to call, so the check asks only that one was set, after
        // clearing the last error.
        EXPECT_NE(GetLastError(), 0u) << name;
        SetLastError(0);
        EXPECT_TRUE(call(longPath.c_str())) << name << " with a long path";
        EXPECT_NE(GetLastError(), 0u) << name;
    }
    // f.txt was the source of the moves and copies with a bad target, so it shows that none of
    // them gave up the source before failing.
    EXPECT_EQ(Read("f.txt"), "kept");
    EXPECT_EQ(Listing(), "f.txt");
}

} // namespace
