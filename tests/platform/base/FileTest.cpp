/*
 * Tests file handles opened through CreateFile: sharing between handles, creation rules, access
 * rights, positions, times, locks and deletion on close. Tests work on files in the TempTree
 * folder, mostly through Open, and follow a handle until CloseHandle, because the share modes stay
 * in force that long. A conflict is produced by keeping one handle open while a second open or
 * lock is tried. GetLastError is checked after some successful calls as well, since a few of them
 * report their outcome through it.
 */
#include "platform/base/file.h"

#include "platform/base/handle.h"
#include "tests/platform/base/TempTree.h"

#include <cstring>

#include <fcntl.h>

namespace {

// Open leaves closing to the test, and a handle left open would keep its share modes in force
// against later opens of the same file.
class FileTest : public TempTree {
protected:
    HANDLE Open(const std::string& rel, DWORD access, DWORD share, DWORD disposition = OPEN_EXISTING,
                DWORD flags = FILE_ATTRIBUTE_NORMAL)
    {
        return CreateFile(P(rel).c_str(), access, share, nullptr, disposition, flags, nullptr);
    }
    // Makes one read of at most 256 bytes from the current position and moves the position on, so
    // a second call continues where the first stopped. The name holds for the short files used
    // here.
    std::string ReadAll(HANDLE h)
    {
        char buf[256];
        DWORD n = 0;
        EXPECT_TRUE(ReadFile(h, buf, sizeof buf, &n, nullptr));
        return std::string(buf, n);
    }
    void Write(HANDLE h, const std::string& s)
    {
        DWORD n = 0;
        EXPECT_TRUE(WriteFile(h, s.data(), DWORD(s.size()), &n, nullptr));
        EXPECT_EQ(n, s.size());
    }
};

// Short names that let each row of the sharing table read as two opens side by side.
constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE;
constexpr DWORD SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE, SD = FILE_SHARE_DELETE;

TEST_F(FileTest, ShareModesAreDecidedFromBothSides)
{
    MakeFile("f.txt", "keep me");
    struct Case { DWORD access1, share1, access2, share2; bool allowed; };
    // Two opens can coexist when each one's access is covered by what the other shares. In the
    // second row the newcomer shares reading, which suits the first handle, but it wants to write
    // while the first shares reading only, so it is refused.
    const Case cases[] = {
        {R, SR, R, SR, true},
        {R, SR, W, SR | SW, false},          // the first does not share writing
        {R, SR | SW, W, SR | SW, true},
        {W, SR | SW, R, SR, false},          // the second does not share the first's writing
        {W, SR, R, SR | SW, true},
        {R | W, 0, R, SR | SW | SD, false},
        {0, 0, R | W, 0, true},              // attribute-only opens take part in no sharing
        {R, SR | SW | SD, DELETE, SR | SW | SD, true},
        {R, SR, DELETE, SR | SW | SD, false},
        {W, SW, W, SW, true},
    };
    for (const auto& c : cases) {
        HANDLE a = Open("f.txt", c.access1, c.share1);
        ASSERT_NE(a, INVALID_HANDLE_VALUE);
        HANDLE b = Open("f.txt", c.access2, c.share2);
        if (c.allowed) {
            EXPECT_NE(b, INVALID_HANDLE_VALUE) << std::hex << c.access1 << "/" << c.share1 << " then " << c.access2
                                               << "/" << c.share2;
            CloseHandle(b);
        } else {
            EXPECT_EQ(b, INVALID_HANDLE_VALUE) << std::hex << c.access1 << "/" << c.share1 << " then "
                                               << c.access2 << "/" << c.share2;
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        }
        // Both handles are gone before the next row, so each pair is judged on its own.
        CloseHandle(a);
    }
    // Every refusal left the file and the table as they were.
    EXPECT_EQ(Read("f.txt"), "keep me");
    // An open that shares nothing succeeds only if no entry from the rows above is still counted
    // against the file.
    HANDLE x = Open("f.txt", R | W, 0);
    EXPECT_NE(x, INVALID_HANDLE_VALUE);
    CloseHandle(x);
}

TEST_F(FileTest, RefusedOpenNeitherTruncatesNorDeletes)
{
    MakeFile("f.txt", "precious");
    HANDLE a = Open("f.txt", R, SR);
    ASSERT_NE(a, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS would empty the file, so sharing has to be decided before anything is
    // truncated.
    EXPECT_EQ(Open("f.txt", W, SR | SW, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Both sides read and share reading, so the one conflict left is the deletion this flag
    // implies, which the first handle does not share.
    EXPECT_EQ(Open("f.txt", R, SR, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(a);
    EXPECT_EQ(Read("f.txt"), "precious");
}

TEST_F(FileTest, DuplicatedHandleHoldsTheShareUntilTheLastClose)
{
    MakeFile("f.txt");
    HANDLE a = Open("f.txt", R | W, 0);
    HANDLE dup = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), a, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
    CloseHandle(a);
    // The share modes belong to the opened file and not to a single handle value, so the duplicate
    // keeps the exclusive open in force after the original is closed.
    EXPECT_EQ(Open("f.txt", R, SR | SW), INVALID_HANDLE_VALUE);
    CloseHandle(dup);
    HANDLE b = Open("f.txt", R, SR | SW);
    EXPECT_NE(b, INVALID_HANDLE_VALUE);
    CloseHandle(b);
}

TEST_F(FileTest, CreationDispositions)
{
    struct Case {
        DWORD disposition;
        bool exists;
        bool ok;
        // Checked on success too: CREATE_ALWAYS and OPEN_ALWAYS work on an existing file and still
        // report ERROR_ALREADY_EXISTS, which is how a caller learns that the file was there.
        DWORD error;
        const char* content; // after the open (and close)
    };
    const Case cases[] = {
        {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
        {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
        {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
        {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
        {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
        {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
        {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
        {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
        {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
    };
    for (const auto& c : cases) {
        // Each row starts from a known state, whatever the previous one left; removing a file that
        // is not there does no harm.
        std::filesystem::remove(N("f.txt"));
        if (c.exists) MakeFile("f.txt", "old");
        // An odd value left beforehand shows that a successful open really resets the last error
        // to ERROR_SUCCESS.
        SetLastError(12345);
        HANDLE h = Open("f.txt", R | W, 0, c.disposition);
        EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.ok) << c.disposition << " exists=" << c.exists;
        EXPECT_EQ(GetLastError(), c.error) << c.disposition << " exists=" << c.exists;
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        if (c.content)
            EXPECT_EQ(Read("f.txt"), c.content) << c.disposition;
        else
            EXPECT_FALSE(Exists("f.txt"));
    }
}

TEST_F(FileTest, OpenErrors)
{
    MakeDir("dir");
    struct Case { const char* path; DWORD access; DWORD disposition; DWORD flags; DWORD error; };
    // f.txt is never created in this test, so the parameter errors on it prove that the arguments
    // are judged before the file is looked up; otherwise ERROR_FILE_NOT_FOUND would appear.
    // Dispositions 0 and 6 lie just outside the valid range of 1 to 5.
    const Case cases[] = {
        {"nosuch/f.txt", R, OPEN_EXISTING, 0, ERROR_PATH_NOT_FOUND},
        {"nosuch/f.txt", W, CREATE_ALWAYS, 0, ERROR_PATH_NOT_FOUND},
        {"nosuch/f.txt", W, CREATE_NEW, 0, ERROR_PATH_NOT_FOUND},
        {"f.txt", R, 0, 0, ERROR_INVALID_PARAMETER},
        {"f.txt", R, 6, 0, ERROR_INVALID_PARAMETER},
        {"f.txt", R, TRUNCATE_EXISTING, 0, ERROR_INVALID_PARAMETER}, // truncating needs write access
        {"dir", R, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},           // a folder needs backup semantics
        {"dir", W, OPEN_EXISTING, 0, ERROR_ACCESS_DENIED},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateFile(P(c.path).c_str(), c.access, 0, nullptr, c.disposition, c.flags, nullptr),
                  INVALID_HANDLE_VALUE)
            << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path << " " << c.disposition;
    }
    EXPECT_EQ(CreateFile(nullptr, R, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(Open("f.txt", R, 0x8), INVALID_HANDLE_VALUE); // an unknown share bit
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(FileTest, FolderHandleWithBackupSemantics)
{
    MakeDir("dir");
    HANDLE h = Open("DIR", R | W, SR | SW, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    char buf[4];
    // Starting at 1 shows that a failed read still sets the count to 0.
    DWORD n = 1;
    EXPECT_FALSE(ReadFile(h, buf, sizeof buf, &n, nullptr));
    EXPECT_EQ(n, 0u);
    BY_HANDLE_FILE_INFORMATION info;
    ASSERT_TRUE(GetFileInformationByHandle(h, &info));
    EXPECT_TRUE(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
}

TEST_F(FileTest, ReadOnlyFilesRefuseChangeEvenToAPrivilegedUser)
{
    // The attribute is given to the new file, not to the handle that creates it, so this handle
    // keeps its write access while later opens for writing are refused.
    HANDLE h = Open("ro.txt", R | W, 0, CREATE_NEW, FILE_ATTRIBUTE_READONLY);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    Write(h, "abc"); // the creating handle may still write
    CloseHandle(h);
    struct stat st;
    ASSERT_EQ(stat(N("ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    // The kernel lets root write to a file of mode 0444, so the refusal cannot be left to it and
    // must come from the open call. None of the four dispositions gets round it, including those
    // that would empty the file.
    for (DWORD disposition : {OPEN_EXISTING, OPEN_ALWAYS, CREATE_ALWAYS, TRUNCATE_EXISTING}) {
        EXPECT_EQ(Open("ro.txt", W, 0, disposition), INVALID_HANDLE_VALUE) << disposition;
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    // Opening for reading is allowed, but deletion on close would remove a read-only file, so the
    // combination is refused.
    EXPECT_EQ(Open("ro.txt", R, SR, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    h = Open("ro.txt", R, SR);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadAll(h), "abc");
    CloseHandle(h);
}

TEST_F(FileTest, AccessIsCheckedPerHandle)
{
    MakeFile("f.txt", "abc");
    HANDLE r = Open("f.txt", R, SR | SW);
    HANDLE w = Open("f.txt", W, SR | SW);
    char buf[4];
    // The 7 must be replaced by 0 even though the write is refused, so a caller never takes an old
    // count for bytes written.
    DWORD n = 7;
    EXPECT_FALSE(WriteFile(r, "x", 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(ReadFile(w, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Flushing and moving the end count as changes to the file, so both need a handle with write
    // access.
    EXPECT_FALSE(FlushFileBuffers(r));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(FlushFileBuffers(w));
    EXPECT_FALSE(SetEndOfFile(r));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(r);
    CloseHandle(w);
    // No handle has been opened since the two were closed, so the value of r cannot have been
    // given out again and must be recognised as dead.
    EXPECT_FALSE(ReadFile(r, buf, 1, &n, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(r));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetFileSize(INVALID_HANDLE_VALUE, nullptr), INVALID_FILE_SIZE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileTest, SeekSizeAndSetEnd)
{
    HANDLE h = Open("f.bin", R | W, 0, CREATE_NEW);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    Write(h, "0123456789");
    EXPECT_EQ(SetFilePointer(h, 4, nullptr, FILE_BEGIN), 4u);
    EXPECT_EQ(ReadAll(h), "456789");
    EXPECT_EQ(ReadAll(h), ""); // at the end a read succeeds with nothing
    // Ten bytes were written: three back from the end is 7, and two back from there is 5. Setting
    // the end at 5 then cuts the file to "01234".
    EXPECT_EQ(SetFilePointer(h, -3, nullptr, FILE_END), 7u);
    EXPECT_EQ(SetFilePointer(h, -2, nullptr, FILE_CURRENT), 5u);
    ASSERT_TRUE(SetEndOfFile(h));
    EXPECT_EQ(GetFileSize(h, nullptr), 5u);

    // A negative position fails and leaves the pointer where it was.
    EXPECT_EQ(SetFilePointer(h, -6, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 5u);
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, 3), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // The high part: a position past 4 GiB, and one whose low part looks like the error value.
    LONG high = 1;
    // The two halves form 4294967296 + 16, and each half comes back through its own channel.
    EXPECT_EQ(SetFilePointer(h, 16, &high, FILE_BEGIN), 16u);
    EXPECT_EQ(high, 1);
    high = 0;
    SetLastError(99);
    // With a high part given, the low part is taken as unsigned, so this is position 4294967295
    // and not -1. The result equals the error value, and NO_ERROR in the last error is the sole
    // proof of success, which is why 99 was stored first.
    EXPECT_EQ(SetFilePointer(h, LONG(0xFFFFFFFF), &high, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_EQ(high, 0);
    // Without a high part the result must fit 32 bits.
    EXPECT_EQ(SetFilePointer(h, 0x7FFFFFFF, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // A sparse 5 GiB file reports both halves of its size.
    LARGE_INTEGER to;
    to.QuadPart = 5LL << 30;
    LARGE_INTEGER pos;
    ASSERT_TRUE(SetFilePointerEx(h, to, &pos, FILE_BEGIN));
    EXPECT_EQ(pos.QuadPart, 5LL << 30);
    // Setting the end beyond the old size extends the file without writing data. 5 GiB is
    // 5368709120, that is 1 in the high half and 1073741824 in the low half.
    ASSERT_TRUE(SetEndOfFile(h));
    DWORD sizeHigh = 0;
    EXPECT_EQ(GetFileSize(h, &sizeHigh), DWORD((5LL << 30) & 0xFFFFFFFF));
    EXPECT_EQ(sizeHigh, 1u);
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(h, &size));
    EXPECT_EQ(size.QuadPart, 5LL << 30);
    EXPECT_EQ(GetFileType(h), FILE_TYPE_DISK);
    CloseHandle(h);
}

TEST_F(FileTest, OverlappedOffsetStartsTheTransfer)
{
    MakeFile("f.txt", "abcdef");
    HANDLE h = Open("f.txt", R | W, 0);
    OVERLAPPED ov {};
    ov.u.s.Offset = 3;
    char buf[8];
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(h, buf, 2, &n, &ov));
    EXPECT_EQ(std::string(buf, n), "de");
    ov.u.s.Offset = 1;
    ASSERT_TRUE(WriteFile(h, "XY", 2, &n, &ov));
    // The offset in the structure overrides the handle's own position, and the transfer then moves
    // that position to its end. The read at 3 left it at 5; writing two bytes at 1 brings it to 3.
    EXPECT_EQ(SetFilePointer(h, 0, nullptr, FILE_CURRENT), 3u);
    CloseHandle(h);
    EXPECT_EQ(Read("f.txt"), "aXYdef");
}

TEST_F(FileTest, DeleteOnCloseWaitsForTheLastHandle)
{
    HANDLE h = Open("tmp.txt", R | W, SR | SW | SD, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    HANDLE other = Open("tmp.txt", R, SR | SW | SD);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    // Others must share deletion with it.
    EXPECT_EQ(Open("tmp.txt", R, SR | SW), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    HANDLE dup = nullptr;
    // The duplicate refers to the same opening as h, so closing h alone must not delete the file.
    // A separate opening does not hold deletion back: the name disappears when dup is closed,
    // while other is still open.
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
    CloseHandle(h);
    EXPECT_TRUE(Exists("tmp.txt"));
    CloseHandle(dup);
    EXPECT_FALSE(Exists("tmp.txt"));
    CloseHandle(other);
}

TEST_F(FileTest, IdentityIsTheSameForEverySpelling)
{
    MakeFile("Dir/File.txt", "x");
    ASSERT_EQ(symlink(N("Dir/File.txt").c_str(), N("link.txt").c_str()), 0);
    BY_HANDLE_FILE_INFORMATION ref;
    HANDLE h = Open("Dir/File.txt", R, SR);
    ASSERT_TRUE(GetFileInformationByHandle(h, &ref));
    CloseHandle(h);
    EXPECT_EQ(ref.nFileSizeLow, 1u);
    // The symbolic link made above does not count, because only hard links add to this number.
    EXPECT_EQ(ref.nNumberOfLinks, 1u);
    EXPECT_EQ(ref.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(ref.ftCreationTime.dwLowDateTime, ref.ftLastWriteTime.dwLowDateTime);
    EXPECT_EQ(ref.ftCreationTime.dwHighDateTime, ref.ftLastWriteTime.dwHighDateTime);
    // Volume serial and file index together identify a file. They must agree for other case, for
    // backslashes, through a link and through "..", so that callers can tell that two paths mean
    // one file.
    for (const char* spelling : {"dir/file.TXT", "DIR\\FILE.txt", "link.txt", "Dir/../Dir//File.txt"}) {
        HANDLE s = Open(spelling, R, SR);
        ASSERT_NE(s, INVALID_HANDLE_VALUE) << spelling;
        BY_HANDLE_FILE_INFORMATION info;
        ASSERT_TRUE(GetFileInformationByHandle(s, &info));
        EXPECT_EQ(info.dwVolumeSerialNumber, ref.dwVolumeSerialNumber) << spelling;
        EXPECT_EQ(info.nFileIndexHigh, ref.nFileIndexHigh) << spelling;
        EXPECT_EQ(info.nFileIndexLow, ref.nFileIndexLow) << spelling;
        CloseHandle(s);
    }
}

TEST_F(FileTest, FileTimesRoundTripAndNullLeavesATime)
{
    MakeFile("f.txt");
    HANDLE h = Open("f.txt", R | W, 0);
    // A FILETIME counts steps of 100 nanoseconds, which a nanosecond time stamp can hold exactly,
    // so the values must come back without rounding.
    const FILETIME write {0x12345600, 0x01D00000};
    const FILETIME access {0x00ABCD00, 0x01C00000};
    ASSERT_TRUE(SetFileTime(h, nullptr, &access, &write));
    FILETIME c, a, w;
    ASSERT_TRUE(GetFileTime(h, &c, &a, &w));
    EXPECT_EQ(w.dwHighDateTime, write.dwHighDateTime);
    EXPECT_EQ(w.dwLowDateTime, write.dwLowDateTime);
    EXPECT_EQ(a.dwLowDateTime, access.dwLowDateTime);
    EXPECT_EQ(c.dwLowDateTime, write.dwLowDateTime); // creation reads as the last write

    const FILETIME later {0, 0x01D10000};
    const FILETIME zero {0, 0};
    ASSERT_TRUE(SetFileTime(h, &later, &zero, nullptr)); // creation ignored, zero and null leave times alone
    ASSERT_TRUE(GetFileTime(h, nullptr, &a, &w));
    EXPECT_EQ(w.dwHighDateTime, write.dwHighDateTime);
    EXPECT_EQ(a.dwHighDateTime, access.dwHighDateTime);
    CloseHandle(h);

    h = Open("f.txt", R, SR);
    // Changing times needs write access, and this handle was opened for reading only.
    EXPECT_FALSE(SetFileTime(h, nullptr, nullptr, &later));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(h);
}

TEST_F(FileTest, ByteRangeLocksAreExclusive)
{
    MakeFile("f.txt", "0123456789");
    HANDLE a = Open("f.txt", R | W, SR | SW);
    HANDLE b = Open("f.txt", R | W, SR | SW);
    // The arguments are offset low and high, then length low and high, so this covers bytes 0 to
    // 9. The attempt through b covers 5 to 14 and overlaps it on 5 to 9.
    ASSERT_TRUE(LockFile(a, 0, 0, 10, 0));
    EXPECT_FALSE(LockFile(b, 5, 0, 10, 0));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_FALSE(LockFile(a, 9, 0, 1, 0)); // not even the same handle stacks a lock
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    EXPECT_TRUE(LockFile(b, 10, 0, 5, 0));  // adjacent is fine
    // A high offset of 1 places this range at 4294967296. Were the high half dropped, it would
    // fall on bytes 0 to 4 and collide with the lock of a.
    EXPECT_TRUE(LockFile(b, 0, 1, 5, 0));   // beyond 4 GiB
    EXPECT_FALSE(UnlockFile(a, 0, 0, 5, 0)); // only a whole range unlocks
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);
    ASSERT_TRUE(UnlockFile(a, 0, 0, 10, 0));
    // Bytes 5 to 9 are free once the first lock has gone, and they end right beside b's own lock,
    // which starts at 10.
    EXPECT_TRUE(LockFile(b, 5, 0, 5, 0));
    CloseHandle(a);
    CloseHandle(b);
}

TEST_F(FileTest, CharacterDevicesAndDescriptors)
{
    HANDLE h = CreateFile(u"/dev/null", GENERIC_WRITE, SR | SW, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(h), FILE_TYPE_CHAR);
    EXPECT_GE(vesk::FileDescriptorOf(h), 0);
    // Close-on-exec keeps the descriptor from leaking into programs that the process starts.
    EXPECT_TRUE(fcntl(vesk::FileDescriptorOf(h), F_GETFD) & FD_CLOEXEC);
    CloseHandle(h);
    EXPECT_EQ(vesk::FileDescriptorOf(h), -1);
}

} // namespace

namespace {

TEST_F(FileTest, FinalPathFollowsLinksAndMeasuresItsBuffer)
{
    MakeFile("real/Target.txt");
    ASSERT_EQ(symlink(N("real/Target.txt").c_str(), N("link.lnk").c_str()), 0);
    char real[PATH_MAX];
    // The folder of the tree may itself be reached through links, so the expected path is resolved
    // in the same way and not put together from its parts.
    ASSERT_NE(realpath(N("real/Target.txt").c_str(), real), nullptr);
    const std::u16string expected = vesk::Utf8ToUtf16(real);

    HANDLE h = Open("link.lnk", R, SR);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    // Too small a buffer asks for the size with the NUL and is left alone.
    WCHAR small[4] = {u'x', 0, 0, 0};
    EXPECT_EQ(GetFinalPathNameByHandle(h, small, 4, FILE_NAME_NORMALIZED), expected.size() + 1);
    EXPECT_EQ(small[0], u'x');
    WCHAR buf[MAX_PATH * 4];
    EXPECT_EQ(GetFinalPathNameByHandle(h, buf, MAX_PATH * 4, FILE_NAME_NORMALIZED), expected.size());
    EXPECT_EQ(std::u16string(buf), expected);

    // A file removed while open has no name any more.
    ASSERT_EQ(unlink(real), 0);
    SetLastError(0);
    EXPECT_EQ(GetFinalPathNameByHandle(h, buf, MAX_PATH * 4, FILE_NAME_NORMALIZED), 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    CloseHandle(h);

    SetLastError(0);
    EXPECT_EQ(GetFinalPathNameByHandle(nullptr, buf, MAX_PATH * 4, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

} // namespace
