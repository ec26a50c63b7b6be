/*
 * Exercises the Global and Local memory calls on both kinds of block. A fixed block's handle is
 * its address and it keeps no lock count, while a moveable block has a separate handle that must
 * be locked to reach the bytes and that survives resizing and discarding. Several calls return
 * FALSE or null without having failed, so the tests set the last error beforehand and read it
 * afterwards to tell the cases apart.
 */
#include "platform/base/globalmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

TEST(GlobalMem, FixedBlockIsItsOwnAddress)
{
    HGLOBAL h = GlobalAlloc(GPTR, 10);
    ASSERT_NE(h, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(h);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(bytes[i], 0);
    EXPECT_EQ(GlobalLock(h), h);
    EXPECT_EQ(GlobalSize(h), 10u);
    EXPECT_EQ(GlobalHandle(h), h);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    // A non-zero start value proves that the unlock itself writes NO_ERROR; its FALSE only means
    // that no lock remains.
    SetLastError(1);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), NO_ERROR);
    EXPECT_EQ(GlobalFree(h), nullptr);

    HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);  // still an address of its own
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    EXPECT_EQ(GlobalFree(empty), nullptr);
}

TEST(GlobalMem, MoveableBlockCountsLocks)
{
    // Five bytes hold "abcd" and its terminator.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, 5);
    ASSERT_NE(h, nullptr);
    auto* p = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    EXPECT_NE(static_cast<void*>(p), h);
    std::memcpy(p, "abcd", 5);
    // A second lock gives the same address and raises the count to 2, so two unlocks are needed
    // below.
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_EQ(GlobalHandle(p), h);

    // TRUE means still locked: the count goes from 2 to 1 here, and the next unlock takes it to 0
    // and returns FALSE.
    EXPECT_TRUE(GlobalUnlock(h));
    SetLastError(1);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), NO_ERROR);  // unlocked now, which is no error
    SetLastError(0);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GetLastError(), ERROR_NOT_LOCKED);  // it was not locked

    EXPECT_EQ(GlobalSize(h), 5u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMem, ReAllocKeepsContents)
{
    HGLOBAL h = GlobalAlloc(GHND, 4);
    ASSERT_NE(h, nullptr);
    // Copies the terminator too, so the text can be read back as a string after the block grows.
    std::memcpy(GlobalLock(h), "xyz", 4);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), h);  // a moveable handle stays the same
    EXPECT_EQ(GlobalSize(h), size_t(1) << 20);
    const auto* p = static_cast<const char*>(GlobalLock(h));
    EXPECT_STREQ(p, "xyz");
    // The last byte of the new megabyte lies in the added part, which GMEM_ZEROINIT must clear.
    EXPECT_EQ(p[(1 << 20) - 1], 0);
    // Drops the count to 0, which the discard below depends on.
    GlobalUnlock(h);

    // Shrunk to nothing while unlocked: discarded, yet the handle lives on.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDED);
    EXPECT_EQ(GlobalLock(h), nullptr);
    // A non-zero size gives the discarded handle memory again, so it can be locked once more.
    EXPECT_EQ(GlobalReAlloc(h, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_NE(GlobalLock(h), nullptr);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);

    // A fixed block may move only when the caller allows it.
    HGLOBAL f = GlobalAlloc(GMEM_FIXED, 16);
    std::memcpy(f, "fixed", 6);
    SetLastError(0);
    // Flags of 0 forbid a move, and 16 bytes cannot become a megabyte in place, so the call fails.
    EXPECT_EQ(GlobalReAlloc(f, 1 << 20, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(GlobalSize(f), 16u);  // the failed call left it alone
    HGLOBAL g = GlobalReAlloc(f, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(static_cast<const char*>(g), "fixed");
    EXPECT_EQ(GlobalSize(g), size_t(1) << 20);
    // The block may have grown where it was; only after a move is f a dead address.
    if (g != f) {
        EXPECT_EQ(GlobalSize(f), 0u);  // the old address is no block any more
    }
    EXPECT_EQ(GlobalFree(g), nullptr);
}

TEST(GlobalMem, BogusHandlesFail)
{
    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 4);
    GlobalFree(freed);
    int onStack = 0;
    // A freed handle, an arbitrary number and a stack address: none names a live block, and the
    // calls must fail without touching what it points to.
    HGLOBAL bogus[] = {freed, reinterpret_cast<HGLOBAL>(0x1234), &onStack};
    for (HGLOBAL h : bogus) {
        SetLastError(0);
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(GlobalUnlock(h));
        EXPECT_EQ(GlobalSize(h), 0u);
        EXPECT_EQ(GlobalFlags(h), GMEM_INVALID_HANDLE);
        EXPECT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GlobalHandle(h), nullptr);
        SetLastError(0);
        EXPECT_EQ(GlobalFree(h), h);  // failure hands the handle back
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    // Freeing null succeeds, and null is also the success result.
    EXPECT_EQ(GlobalFree(nullptr), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(0x80000000u, 4), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(GlobalMem, LocalBlocksAndThreads)
{
    HLOCAL l = LocalAlloc(LHND, 3);
    ASSERT_NE(l, nullptr);
    EXPECT_NE(LocalLock(l), nullptr);
    EXPECT_EQ(LocalFlags(l) & LMEM_LOCKCOUNT, 1u);
    // The only lock is released, so FALSE is the normal answer here.
    EXPECT_FALSE(LocalUnlock(l));
    EXPECT_EQ(LocalSize(l), 3u);
    EXPECT_EQ(LocalFree(l), nullptr);

    // Blocks made and freed on many threads at once stay distinct.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, because the loop changes it while the threads run.
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) {
                HGLOBAL h = GlobalAlloc(i % 2 ? GMEM_MOVEABLE : GMEM_FIXED, 8);
                auto* p = static_cast<int*>(GlobalLock(h));
                // Eight bytes hold two ints. If another thread were given the same memory, its
                // stamp could replace t before the check below.
                p[0] = t;
                p[1] = i;
                EXPECT_EQ(GlobalHandle(p), h);
                EXPECT_EQ(p[0], t);
                GlobalUnlock(h);
                EXPECT_EQ(GlobalFree(h), nullptr);
            }
        });
    }
    // A thread object destroyed before it is joined would end the program.
    for (auto& th : threads) th.join();
}
