/*
 * Exercises the wide-character C file functions on a temporary tree: opening, status, renaming,
 * removing and the current folder. They must behave as on Windows although the files lie on a
 * Linux system, so names match in any letter case, read-only files refuse writing and renaming
 * never replaces a file. Most failures are checked twice, by the return value and by errno, which
 * is set to 0 beforehand so that an old error cannot pass for a new one.
 */
#include "platform/base/stdiofile.h"

#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "tests/platform/base/TempTree.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>

namespace {

class StdioFileTest : public TempTree {};

TEST_F(StdioFileTest, OpenModesRoundTrip)
{
    FILE* f = _wfopen(P("Out.bin").c_str(), u"wb");
    ASSERT_NE(f, nullptr);
    std::fputs("one\n", f);
    std::fclose(f);
    f = _wfopen(P("out.BIN").c_str(), u"ab+"); // appends to the same file, whatever the case
    ASSERT_NE(f, nullptr);
    std::fputs("two\n", f);
    // An update stream needs a repositioning call between writing and reading; this one also goes
    // back to the first line.
    std::rewind(f);
    char line[16];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "one\n");
    std::fclose(f);
    EXPECT_EQ(Read("Out.bin"), "one\ntwo\n");
    // A single entry under its first spelling proves that the second open did not create another
    // file.
    EXPECT_EQ(Listing(), "Out.bin");

    f = _wfopen(P("out.bin").c_str(), u"rt, ccs=");
    EXPECT_EQ(f, nullptr); // an encoding would need translation that does not happen here
    EXPECT_EQ(errno, EINVAL);
    FILE* g = nullptr;
    ASSERT_EQ(_wfopen_s(&g, P("out.bin").c_str(), u"rbN"), 0);
    std::fclose(g);
}

TEST_F(StdioFileTest, OpenRefusals)
{
    MakeFile("ro.txt", "keep", 0444);
    MakeFile("held.txt", "held");
    MakeDir("dir");
    // Share mode 0 denies every other open until the handle is closed, which the held.txt case
    // relies on.
    HANDLE held = CreateFile(P("held.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    struct Case { std::u16string path; const char16_t* mode; int error; };
    const Case cases[] = {
        {P("nosuch.txt"), u"r", ENOENT},
        {P("nosuch/x.txt"), u"w", ENOENT},
        {P("ro.txt"), u"w", EACCES},    // even for a privileged user
        {P("ro.txt"), u"r+", EACCES},
        {P("held.txt"), u"r", EACCES},  // held without sharing by a handle of ours
        {P("dir"), u"r", EACCES},
        {P("x.txt"), u"q", EINVAL},
        {P("x.txt"), u"", EINVAL},
    };
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_EQ(_wfopen(c.path.c_str(), c.mode), nullptr) << vesk::Utf16ToUtf8(c.path);
        EXPECT_EQ(errno, c.error) << vesk::Utf16ToUtf8(c.path);
    }
    CloseHandle(held);
    // The refused "w" must fail before it empties the file.
    EXPECT_EQ(Read("ro.txt"), "keep");
    EXPECT_EQ(_wfopen(nullptr, u"r"), nullptr);
    EXPECT_EQ(_wfopen(P("ro.txt").c_str(), nullptr), nullptr);
    EXPECT_EQ(_wfopen_s(nullptr, P("ro.txt").c_str(), u"r"), EINVAL);
    // Starts as a non-null dummy, so the check below proves that a failed open sets it to null.
    FILE* f = reinterpret_cast<FILE*>(1);
    EXPECT_EQ(_wfopen_s(&f, P("nosuch").c_str(), u"r"), ENOENT);
    EXPECT_EQ(f, nullptr);
}

TEST_F(StdioFileTest, Stat)
{
    MakeFile("f.txt", "12345", 0644);
    MakeFile("ro.txt", "x", 0444);
    MakeDir("dir");
    // The first entry is the access time, the second the modification time that st_mtime must
    // return.
    struct timespec times[2] = {{1000000000, 0}, {1300000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, N("f.txt").c_str(), times, 0), 0);

    struct _stat st;
    ASSERT_EQ(_wstat(P("F.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & _S_IFMT, _S_IFREG);
    // The file has mode 0644; the owner's 6 is repeated for group and others, giving 0666.
    EXPECT_EQ(st.st_mode & 0777, 0666); // owner read and write, repeated for all
    EXPECT_EQ(st.st_size, 5);
    EXPECT_EQ(st.st_mtime, 1300000000);
    ASSERT_EQ(_wstat(P("ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & _S_IWRITE, 0);
    struct _stat64 st64;
    ASSERT_EQ(_wstat64(P("dir").c_str(), &st64), 0);
    EXPECT_EQ(st64.st_mode & _S_IFMT, _S_IFDIR);
    errno = 0;
    EXPECT_EQ(_wstat(P("nosuch").c_str(), &st), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(_wstat(nullptr, &st), -1);

    // A size beyond 32 bits is refused by _wstat, not cut, and told by _wstat64.
    ASSERT_EQ(truncate(N("f.txt").c_str(), 3LL << 30), 0);
    errno = 0;
    EXPECT_EQ(_wstat(P("f.txt").c_str(), &st), -1);
    EXPECT_EQ(errno, EOVERFLOW);
    ASSERT_EQ(_wstat64(P("f.txt").c_str(), &st64), 0);
    EXPECT_EQ(st64.st_size, 3LL << 30);
}

TEST_F(StdioFileTest, NameOperations)
{
    MakeFile("a.txt", "A");
    MakeFile("b.txt", "B");
    MakeFile("ro.txt", "R", 0444);
    MakeFile("full/x");
    errno = 0;
    EXPECT_EQ(_wrename(P("a.txt").c_str(), P("b.txt").c_str()), -1); // the new name exists
    EXPECT_EQ(errno, EACCES);
    errno = 0;
    EXPECT_EQ(_wrename(P("nosuch").c_str(), P("c.txt").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
    // Neither refused rename may have touched the contents.
    EXPECT_EQ(Read("a.txt") + Read("b.txt"), "AB");

    // The mode is a sum of 4 for reading and 2 for writing, so 6 asks for both.
    EXPECT_EQ(_waccess(P("A.TXT").c_str(), 6), 0);
    EXPECT_EQ(_waccess(P("ro.txt").c_str(), 4), 0);
    EXPECT_EQ(_wrename(P("a.txt").c_str(), P("c.txt").c_str()), 0);
    EXPECT_EQ(_wremove(P("c.txt").c_str()), 0);
    EXPECT_EQ(_wmkdir(P("new").c_str()), 0);
    EXPECT_EQ(_wrmdir(P("new").c_str()), 0);
    EXPECT_EQ(Listing(), "b.txt full ro.txt");
}

TEST_F(StdioFileTest, ErrnoOfEachNameOperation)
{
    MakeFile("a.txt");
    MakeFile("ro.txt", "R", 0444);
    MakeFile("full/x");
    struct Case { int (*call)(const std::u16string&); const char* path; int error; };
    // Lambdas without captures convert to plain function pointers, which gives calls with
    // different parameters one common form. Note the Windows results: removing a file as a folder
    // gives ENOTEMPTY, FULL collides with full, and access mode 1 is invalid.
    const Case cases[] = {
        {[](const std::u16string& p) { return _wremove(p.c_str()); }, "ro.txt", EACCES},
        {[](const std::u16string& p) { return _wunlink(p.c_str()); }, "nosuch", ENOENT},
        {[](const std::u16string& p) { return _wmkdir(p.c_str()); }, "FULL", EEXIST},
        {[](const std::u16string& p) { return _wmkdir(p.c_str()); }, "no/such", ENOENT},
        {[](const std::u16string& p) { return _wrmdir(p.c_str()); }, "full", ENOTEMPTY},
        {[](const std::u16string& p) { return _wrmdir(p.c_str()); }, "a.txt", ENOTEMPTY},
        {[](const std::u16string& p) { return _waccess(p.c_str(), 2); }, "ro.txt", EACCES},
        {[](const std::u16string& p) { return _waccess(p.c_str(), 0); }, "nosuch", ENOENT},
        {[](const std::u16string& p) { return _waccess(p.c_str(), 1); }, "a.txt", EINVAL},
        {[](const std::u16string& p) { return _wchdir(p.c_str()); }, "nosuch", ENOENT},
    };
    for (const auto& c : cases) {
        errno = 0;
        EXPECT_EQ(c.call(P(c.path)), -1) << c.path;
        EXPECT_EQ(errno, c.error) << c.path;
    }
}

TEST_F(StdioFileTest, CurrentFolder)
{
    MakeDir("Work");
    // Entered in lower case, but the current folder must be reported with the spelling on disk.
    ASSERT_EQ(_wchdir(P("work").c_str()), 0);
    WCHAR buf[512];
    ASSERT_EQ(_wgetcwd(buf, 512), buf);
    EXPECT_EQ(std::u16string(buf), P("Work"));
    errno = 0;
    EXPECT_EQ(_wgetcwd(buf, 3), nullptr);
    EXPECT_EQ(errno, ERANGE);
    // With a null buffer the function allocates the result, and the caller has to free it.
    WCHAR* owned = _wgetcwd(nullptr, 0);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(std::u16string(owned), P("Work"));
    std::free(owned);
}

} // namespace
