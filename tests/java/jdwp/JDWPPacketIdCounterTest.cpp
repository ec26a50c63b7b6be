/*
 * Checks that packet ids start at 1000000, stay distinct when several threads take them at once,
 * and start over after a reset. The counter is shared by the whole process, so the test resets it
 * before its first id.
 */
#include "java/jdwp/JDWPPacketIdCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

TEST(JDWPPacketIdCounter, DistinctAcrossThreadsAndResetToTheStart)
{
    JDWPPacketIdCounter::Reset();
    EXPECT_EQ(JDWPPacketIdCounter::Next(), 1000000);
    std::vector<std::vector<int>> taken(4);
    std::vector<std::thread> threads;
    for (auto& list : taken)
        threads.emplace_back([&list] {
            for (int i = 0; i < 1000; ++i) list.push_back(JDWPPacketIdCounter::Next());
        });
    for (auto& t : threads) t.join();
    std::set<int> all;
    for (const auto& list : taken) all.insert(list.begin(), list.end());
    // Four threads take 1000 ids each; a set of 4000 running from 1000001 to 1004000 means none
    // was repeated or skipped.
    EXPECT_EQ(all.size(), 4000u);
    EXPECT_EQ(*all.begin(), 1000001);
    EXPECT_EQ(*all.rbegin(), 1004000);
    JDWPPacketIdCounter::Reset();
    EXPECT_EQ(JDWPPacketIdCounter::Next(), 1000000);
}
