/*
 * Tests the wide-character environment functions against the real process environment, along with
 * the splitting of colon-separated search lists. A fixture prepares a fixed set of variables for
 * each environment test, covering plain, mixed-case, empty and absent ones. The tests then read,
 * set, expand and enumerate them, checking return values, buffer contents and the last error, and
 * one test does so from several threads at once.
 */
#include "platform/base/environment.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include "tests/platform/base/ScopedTestState.h"

#include <cstdlib>
#include <atomic>
#include <thread>
#include <vector>

namespace {

// Google Test builds a new fixture for each test, so these members are set up again every time. A
// null value means the variable is absent, while "" means it exists and is empty, a difference the
// functions must report.
struct EnvironmentTest : ::testing::Test {
    ScopedEnv one_{"VESK_T_ONE", "1"};
    ScopedEnv mixed_{"Vesk_T_Mixed", "mixed"};
    ScopedEnv empty_{"VESK_T_EMPTY", ""};
    ScopedEnv none_{"VESK_T_NONE", nullptr};
    ScopedEnv new_{"VESK_T_NEW", nullptr};
    ScopedEnv thread_{"VESK_T_THREAD", nullptr};
};

} // namespace

TEST_F(EnvironmentTest, GetBufferContract)
{
    char16_t buf[8];
    EXPECT_EQ(GetEnvironmentVariable(u"VESK_T_ONE", buf, 8), 1u);
    EXPECT_EQ(std::u16string(buf), u"1");
    EXPECT_EQ(GetEnvironmentVariable(u"VESK_T_MIXED", buf, 8), 5u); // names ignore case when not exact
    // On success the result excludes the NUL, but when the buffer is too small it includes it:
    // "mixed" needs 5 + 1 = 6, so a buffer of 5 fails.
    EXPECT_EQ(GetEnvironmentVariable(u"Vesk_T_Mixed", buf, 5), 6u);  // too small: size needed with the NUL
    EXPECT_EQ(GetEnvironmentVariable(u"Vesk_T_Mixed", nullptr, 0), 6u);
    // Zero is returned both for an empty and for a missing variable, so only the last error tells
    // them apart. The stale 123 proves that the call resets it.
    SetLastError(123);
    EXPECT_EQ(GetEnvironmentVariable(u"VESK_T_EMPTY", buf, 8), 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS); // present but empty
    EXPECT_EQ(GetEnvironmentVariable(u"VESK_T_NONE", buf, 8), 0u);
    EXPECT_EQ(GetLastError(), ERROR_ENVVAR_NOT_FOUND);
}

TEST_F(EnvironmentTest, SetAndDelete)
{
    ASSERT_TRUE(SetEnvironmentVariable(u"VESK_T_NEW", u"caf\u00e9"));
    // getenv sees the change, with the single UTF-16 unit U+00E9 stored as two UTF-8 bytes.
    EXPECT_STREQ(std::getenv("VESK_T_NEW"), "caf\xC3\xA9");
    ASSERT_TRUE(SetEnvironmentVariable(u"VESK_T_NEW", nullptr));
    EXPECT_EQ(std::getenv("VESK_T_NEW"), nullptr);
    EXPECT_TRUE(SetEnvironmentVariable(u"VESK_T_NEW", nullptr)); // already gone
    // An equals sign separates name from value in the environment, so a name cannot contain one.
    EXPECT_FALSE(SetEnvironmentVariable(u"A=B", u"x"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetEnvironmentVariable(u"", u"x"));
}

TEST_F(EnvironmentTest, Expand)
{
    struct Case { const char16_t* in; std::u16string out; };
    // An unknown name is copied along with both its percent signs. In the fourth case the second
    // sign is thus used up, and VESK_T_ONE after it stays plain text.
    const Case cases[] = {
        {u"a%VESK_T_ONE%b", u"a1b"},
        {u"%vesk_t_mixed%", u"mixed"},
        {u"%VESK_T_NONE%", u"%VESK_T_NONE%"},
        {u"%VESK_T_NONE%VESK_T_ONE%", u"%VESK_T_NONE%VESK_T_ONE%"},
        {u"100%", u"100%"},
        {u"%%", u"%%"},
        {u"%VESK_T_EMPTY%x", u"x"},
        {u"%VESK_T_ONE%%VESK_T_ONE%", u"11"},
        {u"", u""},
    };
    for (const auto& c : cases) {
        char16_t buf[64];
        const DWORD n = ExpandEnvironmentStrings(c.in, buf, 64);
        // The count includes the NUL: "a1b" gives 4 and an empty input gives 1.
        EXPECT_EQ(n, c.out.size() + 1) << vesk::Utf16ToUtf8(c.in);
        EXPECT_EQ(std::u16string(buf), c.out) << vesk::Utf16ToUtf8(c.in);
    }
    char16_t small[3] = {u'#', u'#', u'#'};
    EXPECT_EQ(ExpandEnvironmentStrings(u"%Vesk_T_Mixed%", small, 3), 6u);
    EXPECT_EQ(small[0], u'#'); // nothing written when it does not fit
}

TEST_F(EnvironmentTest, StringsBlock)
{
    LPWCH block = GetEnvironmentStrings();
    ASSERT_NE(block, nullptr);
    bool found = false;
    // Entries lie back to back, each with its own NUL, and an empty entry ends the block; the + 1
    // steps over the NUL.
    for (const char16_t* p = block; *p; p += vesk::StrLen16(p) + 1) found = found || std::u16string(p) == u"VESK_T_ONE=1";
    EXPECT_TRUE(found);
    EXPECT_TRUE(FreeEnvironmentStrings(block));
}

TEST_F(EnvironmentTest, ConcurrentSettersAndReaders)
{
    // Readers only ever see the whole value or no variable, never a torn one.
    std::atomic<int> torn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &torn] {
            char16_t buf[32];
            for (int i = 0; i < 200; ++i) {
                // Odd threads write and even threads read. Every third round, starting with round
                // 0, deletes the variable, so readers meet both states.
                if (t % 2) SetEnvironmentVariable(u"VESK_T_THREAD", i % 3 ? u"value" : nullptr);
                else {
                    const DWORD n = GetEnvironmentVariable(u"VESK_T_THREAD", buf, 32);
                    // A zero result means the variable was absent at that moment, so the buffer is
                    // not examined.
                    if (n != 0 && std::u16string(buf) != u"value") ++torn;
                    ExpandEnvironmentStrings(u"%VESK_T_THREAD%", buf, 32);
                    const std::u16string expanded(buf);
                    // If the variable is deleted, expansion leaves the reference as it was, so
                    // that text is also valid.
                    if (expanded != u"value" && expanded != u"%VESK_T_THREAD%") ++torn;
                    FreeEnvironmentStrings(GetEnvironmentStrings());
                }
            }
        });
    // The threads hold a reference to torn, so all must finish before it is read and goes out of
    // scope.
    for (auto& th : threads) th.join();
    EXPECT_EQ(torn.load(), 0);
}

TEST(SplitSearchList, EmptyEntriesAreTheCurrentFolder)
{
    struct Case { std::string list; std::vector<std::string> dirs; };
    const Case cases[] = {
        {"/usr/bin:/bin", {"/usr/bin", "/bin"}},
        {"/a::/b:", {"/a", ".", "/b", "."}},
        {"", {"."}},
    };
    // Each colon separates two entries, so "/a::/b:" with three colons yields four, and an empty
    // list still yields one.
    for (const auto& c : cases) EXPECT_EQ(vesk::SplitSearchList(c.list), c.dirs) << c.list;
}
