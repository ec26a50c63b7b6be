#include "platform/base/AdaptiveRecursiveMutex.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using vesk::AdaptiveRecursiveMutex;

namespace {

bool TryFromAnotherThread(AdaptiveRecursiveMutex& m)
{
    bool got = false;
    std::thread([&] {
        got = m.try_lock();
        if (got) m.unlock();
    }).join();
    return got;
}

} // namespace

// The holder may take it again; it is free for others only once every
// taking is undone.
TEST(AdaptiveRecursiveMutex, IsFreeForOthersOnlyWhenTheHolderUndidEveryTaking)
{
    AdaptiveRecursiveMutex m;
    m.lock();
    m.lock();
    EXPECT_TRUE(m.try_lock());
    EXPECT_FALSE(TryFromAnotherThread(m));
    m.unlock();
    m.unlock();
    EXPECT_FALSE(TryFromAnotherThread(m));
    m.unlock();
    EXPECT_TRUE(TryFromAnotherThread(m));

    // Another thread's holding is not ours to take again.
    std::atomic<int> step{0};
    std::thread holder([&] {
        std::lock_guard g(m);
        step = 1;
        while (step != 2) std::this_thread::yield();
    });
    while (step != 1) std::this_thread::yield();
    EXPECT_FALSE(m.try_lock());
    step = 2;
    holder.join();
    EXPECT_TRUE(m.try_lock());
    m.unlock();
}

// Threads taking it in turn, some nested, never hold it together.
TEST(AdaptiveRecursiveMutex, ThreadsContendingNeverHoldItTogether)
{
    AdaptiveRecursiveMutex m;
    constexpr int kThreads = 6, kTurns = 20000;
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    long counter = 0; // guarded by m only
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kTurns; ++i) {
                std::lock_guard outer(m);
                if (inside.fetch_add(1) != 0) overlap = true;
                if ((i + t) % 3 == 0) {
                    std::lock_guard inner(m);
                    ++counter;
                } else {
                    ++counter;
                }
                inside.fetch_sub(1);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(counter, static_cast<long>(kThreads) * kTurns);
}
