/*
 * Exercises anonymous pipes and the standard handles through the Windows-style handle layer. Bytes
 * written at one end are read or peeked at the other, and closing an end shows up as a broken pipe
 * at the one left open. The helpers go through the handle lookup directly, and a small owner
 * closes whatever a test has not closed itself.
 */
#include "platform/base/pipe.h"

#include "platform/base/handle.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// ReadFile/WriteFile reach a pipe through these.
BOOL Write(HANDLE h, const std::string& s, DWORD* done = nullptr)
{
    DWORD n = 0;
    BOOL ok = vesk::LookupHandle(h)->Write(s.data(), static_cast<DWORD>(s.size()), &n);
    if (done) *done = n;
    return ok;
}

// Sizes the string to max as the buffer, then cuts it to the count received, so a short read
// leaves no padding and a failed one that reports no bytes leaves it empty.
BOOL Read(HANDLE h, std::string& out, DWORD max)
{
    out.assign(max, '\0');
    DWORD n = 0;
    BOOL ok = vesk::LookupHandle(h)->Read(out.data(), max, &n);
    out.resize(n);
    return ok;
}

struct Pipe {
    HANDLE r = nullptr, w = nullptr;
    Pipe() { EXPECT_TRUE(CreatePipe(&r, &w, nullptr, 0)); }
    ~Pipe()
    {
        // Ends closed early were set to null, which keeps them from being closed twice.
        if (r) CloseHandle(r);
        if (w) CloseHandle(w);
    }
    void CloseWrite()
    {
        CloseHandle(w);
        w = nullptr;
    }
    void CloseRead()
    {
        CloseHandle(r);
        r = nullptr;
    }
};

} // namespace

TEST(Pipe, CarriesBytesAndEndsWithBrokenPipe)
{
    Pipe p;
    DWORD done = 0;
    EXPECT_TRUE(Write(p.w, "hello", &done));
    EXPECT_EQ(done, 5u);
    std::string got;
    EXPECT_TRUE(Read(p.r, got, 3));
    EXPECT_EQ(got, "hel");
    p.CloseWrite();
    EXPECT_TRUE(Read(p.r, got, 100));
    EXPECT_EQ(got, "lo") << "what was written before the close still arrives";
    SetLastError(0);
    EXPECT_FALSE(Read(p.r, got, 100));
    EXPECT_EQ(got, "");
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
}

// On POSIX systems writing to a pipe without a reader raises SIGPIPE, which ends the process by
// default. Merely reaching the checks shows that it does not get through.
TEST(Pipe, WriteWithNoReaderFailsWithoutASignal)
{
    Pipe p;
    p.CloseRead();
    SetLastError(0);
    EXPECT_FALSE(Write(p.w, "lost"));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
}

TEST(Pipe, LargeWriteCompletesWhileTheReaderDrains)
{
    Pipe p;
    // One mebibyte is more than a pipe holds by default on Linux (64 KiB), so the write can finish
    // only while the other thread reads.
    const std::string big(1 << 20, 'x');
    std::string all;
    std::thread reader([&] {
        std::string chunk;
        while (Read(p.r, chunk, 65536)) all += chunk;
    });
    DWORD done = 0;
    EXPECT_TRUE(Write(p.w, big, &done));
    EXPECT_EQ(done, big.size());
    // Must come before the join: the reader's loop ends when Read fails, which needs the write end
    // closed.
    p.CloseWrite();
    reader.join();
    EXPECT_EQ(all.size(), big.size());
}

TEST(Pipe, PeekShowsDataWithoutTakingIt)
{
    Pipe p;
    DWORD read = 9, avail = 9, left = 9;
    EXPECT_TRUE(PeekNamedPipe(p.r, nullptr, 0, &read, &avail, &left));
    EXPECT_EQ(avail, 0u) << "an empty pipe does not block";
    Write(p.w, "abcdef");
    char buf[4] = {};
    EXPECT_TRUE(PeekNamedPipe(p.r, buf, 4, &read, &avail, &left));
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(avail, 6u);
    EXPECT_EQ(std::string(buf, 4), "abcd");
    std::string got;
    EXPECT_TRUE(Read(p.r, got, 10));
    EXPECT_EQ(got, "abcdef");

    // The data was drained above, so with the writer gone peeking reports a broken pipe instead of
    // zero bytes available.
    p.CloseWrite();
    EXPECT_FALSE(PeekNamedPipe(p.r, nullptr, 0, nullptr, &avail, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_BROKEN_PIPE);
    EXPECT_FALSE(PeekNamedPipe(nullptr, nullptr, 0, nullptr, &avail, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Pipe, InheritFlag)
{
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE r, w;
    ASSERT_TRUE(CreatePipe(&r, &w, &sa, 0));
    DWORD flags = 0;
    EXPECT_TRUE(GetHandleInformation(r, &flags));
    EXPECT_EQ(flags, HANDLE_FLAG_INHERIT);
    // The second argument selects which flags change and the third gives their values, so this
    // clears inheritance on the read end. The write end keeps it.
    EXPECT_TRUE(SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0));
    EXPECT_TRUE(GetHandleInformation(r, &flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_TRUE(GetHandleInformation(w, &flags));
    EXPECT_EQ(flags, HANDLE_FLAG_INHERIT);
    CloseHandle(r);
    EXPECT_FALSE(SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(CreatePipe(nullptr, &w, nullptr, 0), FALSE);
    CloseHandle(w);
}

TEST(StdHandle, DefaultsToTheProcessStreamsAndCanBeReplaced)
{
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), out);
    EXPECT_EQ(vesk::HandleDescriptor(out), 1);
    EXPECT_EQ(vesk::HandleDescriptor(GetStdHandle(STD_ERROR_HANDLE)), 2);
    EXPECT_EQ(GetStdHandle(12345), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    Pipe p;
    EXPECT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, p.w));
    EXPECT_EQ(GetStdHandle(STD_OUTPUT_HANDLE), p.w);
    // The original handle goes back before p is destroyed, or standard output would be left naming
    // a closed pipe.
    EXPECT_TRUE(SetStdHandle(STD_OUTPUT_HANDLE, out));
    EXPECT_FALSE(SetStdHandle(0, out));
}
