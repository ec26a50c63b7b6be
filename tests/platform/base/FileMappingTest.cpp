/*
 * Checks shared memory made through the Win32 mapping calls: who sees it, how long it lives and
 * which requests are refused. Tests of named memory build a name with UniqueName, hand it to
 * Create and map a view through the handle that comes back. Two tests bring in a second process,
 * one through RunInChildProcesses and one by a plain fork. Part of each answer travels in
 * GetLastError, because a create that succeeds tells new memory from an existing name only there,
 * so it is read before the next mapping call can overwrite it.
 */
#include "platform/base/filemapping.h"

#include "platform/base/handle.h"
#include "platform/base/utf.h"
#include "tests/platform/base/ChildProcesses.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

// The process id keeps two runs of this program from meeting in one name, and what keeps the tests
// of one run apart: process 812 with "share" gives VeskMapTest_share_812. A forked child has to
// use the string its parent built, since calling this again would pick up the child's own id.
std::u16string UniqueName(const char* what)
{
    return vesk::Utf8ToUtf16(std::string("VeskMapTest_") + what + "_" + std::to_string(getpid()));
}

// INVALID_HANDLE_VALUE in place of a file asks for memory with no file behind it. The size fills
// just the low half, the high half being 0, so it stays below 4 GiB. A handle comes back for an
// existing name too; callers look for ERROR_ALREADY_EXISTS.
HANDLE Create(const std::u16string& name, DWORD size = 4096, DWORD protect = PAGE_READWRITE | SEC_COMMIT)
{
    return CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, protect, 0, size, name.c_str());
}

TEST(FileMapping, AnotherProcessSharesTheNamedMemory)
{
    const std::u16string name = UniqueName("share");
    // A non-zero code left here makes the later check mean something: ERROR_SUCCESS must then have
    // been set by the create call itself.
    SetLastError(ERROR_INVALID_FUNCTION);
    HANDLE h = Create(name);
    ASSERT_TRUE(h);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A byte count of 0 maps from the offset to the end of the memory, here all 4096 bytes.
    auto* mine = static_cast<uint32_t*>(MapViewOfFile(h, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_TRUE(mine);
    // 1024 values of four bytes cover the full 4096, so no part of new memory may hold anything
    // but zero.
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(mine[i], 0u) << i;
    mine[0] = 0xC0FFEE;

    // The other process opens the name (asking another size), reads ours
    // and leaves its own mark at the far end.
    EXPECT_TRUE(RunInChildProcesses(1, [&](int) {
        HANDLE other = Create(name, 65536);
        if (!other || GetLastError() != ERROR_ALREADY_EXISTS) return false;
        // The size asked for above does not resize existing memory, so the view names 4096 bytes,
        // the size its first creator chose.
        auto* p = static_cast<uint32_t*>(MapViewOfFile(other, FILE_MAP_WRITE, 0, 0, 4096));
        if (!p || p[0] != 0xC0FFEE) return false;
        // Index 1023 starts at byte 4092 and is the last value in the view.
        p[1023] = 0xBEEF;
        return UnmapViewOfFile(p) && CloseHandle(other);
    }));
    EXPECT_EQ(mine[1023], 0xBEEFu);

    // Within this process a second handle is the same memory too.
    HANDLE again = Create(name);
    ASSERT_TRUE(again);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    auto* view = static_cast<uint32_t*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(view);
    EXPECT_EQ(view[1023], 0xBEEFu);
    EXPECT_TRUE(UnmapViewOfFile(view + 10)); // any address within the view
    // A copy-on-write view reads the shared memory; what it writes stays its own.
    auto* copy = static_cast<uint32_t*>(MapViewOfFile(again, FILE_MAP_COPY, 0, 0, 0));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy[0], 0xC0FFEEu);
    copy[0] = 1;
    EXPECT_EQ(mine[0], 0xC0FFEEu);
    EXPECT_TRUE(UnmapViewOfFile(copy));
    EXPECT_TRUE(CloseHandle(again));
    EXPECT_TRUE(UnmapViewOfFile(mine));
    EXPECT_TRUE(CloseHandle(h));
}

TEST(FileMapping, TheMemoryLastsWhileAnyHandleOrViewDoes)
{
    const std::u16string name = UniqueName("life");
    HANDLE h = Create(name);
    ASSERT_TRUE(h);
    auto* view = static_cast<char*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_TRUE(view);
    std::strcpy(view, "kept");
    // The view alone keeps it: another open finds the content.
    EXPECT_TRUE(CloseHandle(h));
    HANDLE opened = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_TRUE(opened);
    auto* seen = static_cast<const char*>(MapViewOfFile(opened, FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(seen);
    EXPECT_STREQ(seen, "kept");
    EXPECT_TRUE(UnmapViewOfFile(seen));
    EXPECT_TRUE(CloseHandle(opened));
    // This is the last thing holding the memory. Closing it earlier would make the reopening above
    // fail instead of finding the text.
    EXPECT_TRUE(UnmapViewOfFile(view));

    // Everything closed: the name is gone, and made anew it is empty.
    SetLastError(0);
    EXPECT_FALSE(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    HANDLE fresh = Create(name);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    auto* p = static_cast<const char*>(MapViewOfFile(fresh, FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(p);
    // Memory that had survived under the name would still begin with the 'k' of "kept".
    EXPECT_EQ(p[0], 0);
    UnmapViewOfFile(p);
    CloseHandle(fresh);
}

TEST(FileMapping, AProcessThatDiedHoldingItLeavesNothingBehind)
{
    const std::u16string name = UniqueName("died");
    // The pipe is a handshake: the parent blocks in read until the child has stored its value, so
    // it cannot open the name too early.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        HANDLE h = Create(name);
        auto* p = h ? static_cast<uint32_t*>(MapViewOfFile(h, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
        if (p) p[5] = 77;
        // An assertion that failed in the child would not reach the parent's test result, so
        // success travels as one byte.
        const char c = p ? '1' : '0';
        [[maybe_unused]] ssize_t n = write(ready[1], &c, 1);
        pause(); // killed here, holding the mapping
        // _exit skips the exit handlers and the buffered output that fork copied from the test
        // program.
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, '1');
    // While it lives its memory is there to open...
    HANDLE seen = OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_TRUE(seen);
    auto* p = static_cast<const uint32_t*>(MapViewOfFile(seen, FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p[5], 77u);
    // The parent's own view and handle must go before the child dies, or they would keep the
    // memory alive and the name would still open.
    UnmapViewOfFile(p);
    CloseHandle(seen);
    // SIGKILL cannot be caught, so the child gets no chance to unmap or close. waitpid then makes
    // sure the process has really ended before the name is tried again.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    // ...once it is killed, the name starts afresh.
    EXPECT_FALSE(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()));
    HANDLE h = Create(name);
    ASSERT_TRUE(h);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    p = static_cast<const uint32_t*>(MapViewOfFile(h, FILE_MAP_READ, 0, 0, 0));
    ASSERT_TRUE(p);
    EXPECT_EQ(p[5], 0u);
    UnmapViewOfFile(p);
    CloseHandle(h);
}

TEST(FileMapping, ViewsBeyondTheMemoryOrItsRightsAreRefused)
{
    HANDLE h = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 3 * 65536, nullptr);
    ASSERT_TRUE(h);
    HANDLE ro = CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 4096, nullptr);
    ASSERT_TRUE(ro);
    struct Case {
        const char* what;
        HANDLE mapping;
        DWORD access;
        DWORD offset;
        SIZE_T bytes;
        DWORD error; // 0: the view is made
    };
    // Offsets count in granules of 65536 and h spans three, 196608 bytes. Offset 131072 plus 65536
    // ends exactly there and is allowed; one byte more is refused. An offset of 196608 with length
    // 0 leaves nothing to map, so it fails as well.
    const Case cases[] = {
        {"second granule to the end", h, FILE_MAP_WRITE, 65536, 0, 0},
        {"last granule exactly", h, FILE_MAP_READ, 2 * 65536, 65536, 0},
        {"offset not on a granule", h, FILE_MAP_READ, 4096, 16, ERROR_MAPPED_ALIGNMENT},
        {"one byte past the end", h, FILE_MAP_READ, 2 * 65536, 65537, ERROR_ACCESS_DENIED},
        {"offset at the end", h, FILE_MAP_READ, 3 * 65536, 0, ERROR_ACCESS_DENIED},
        {"writing a read-only mapping", ro, FILE_MAP_WRITE, 0, 0, ERROR_ACCESS_DENIED},
        {"reading a read-only mapping", ro, FILE_MAP_READ, 0, 0, 0},
        {"no mapping at all", reinterpret_cast<HANDLE>(0x4321), FILE_MAP_READ, 0, 0, ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        void* v = MapViewOfFile(c.mapping, c.access, 0, c.offset, c.bytes);
        if (c.error == 0) {
            EXPECT_TRUE(v) << c.what;
            if (v) {
                EXPECT_TRUE(UnmapViewOfFile(v)) << c.what;
            }
        } else {
            EXPECT_FALSE(v) << c.what;
            EXPECT_EQ(GetLastError(), c.error) << c.what;
        }
    }
    // The address of a stack variable is readable memory but was never returned by MapViewOfFile,
    // so unmapping it must fail.
    int local = 0;
    SetLastError(0);
    EXPECT_FALSE(UnmapViewOfFile(&local));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ADDRESS);
    EXPECT_FALSE(UnmapViewOfFile(nullptr));
    CloseHandle(h);
    CloseHandle(ro);
}

TEST(FileMapping, CreationRefusesWhatItCannotMake)
{
    const std::u16string name = UniqueName("bad");
    struct Case {
        const char* what;
        HANDLE file;
        DWORD protect;
        DWORD size;
        DWORD error;
    };
    // Each row has one unacceptable argument and keeps the others valid, so the expected error can
    // be traced to that argument.
    const Case cases[] = {
        {"no size", INVALID_HANDLE_VALUE, PAGE_READWRITE, 0, ERROR_INVALID_PARAMETER},
        {"executable protection", INVALID_HANDLE_VALUE, 0x40, 4096, ERROR_INVALID_PARAMETER},
        {"a real file", reinterpret_cast<HANDLE>(0x10), PAGE_READWRITE, 4096, ERROR_CALL_NOT_IMPLEMENTED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(CreateFileMapping(c.file, nullptr, c.protect, 0, c.size, name.c_str())) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // None of them left the name behind.
    EXPECT_FALSE(OpenFileMapping(FILE_MAP_READ, FALSE, name.c_str()));
    EXPECT_FALSE(OpenFileMapping(FILE_MAP_READ, FALSE, u""));
}

} // namespace
