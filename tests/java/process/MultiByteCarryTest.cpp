// A character cut between two reads reaches the output whole: the cut-off
// start is kept back for the next read, and bytes that can never become a
// character are not held back.
#include "java/process/MultiByteCarry.h"

#include "platform/base/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MultiByteCarryTest, AnIncompleteCharacterAtTheEndWaitsForTheNextRead)
{
    struct Case {
        UINT codePage;
        std::vector<std::string> reads;
        std::vector<std::string> taken; // what each read hands on
        std::string flushed;
    } cases[] = {
        // UTF-8: two, three and four byte characters cut after each byte.
        {CP_UTF8, {"a\xC3", "\xA9z"}, {"a", "\xC3\xA9z"}, ""},
        {CP_UTF8, {"\xE2", "\x82", "\xAC!"}, {"", "", "\xE2\x82\xAC!"}, ""},
        {CP_UTF8, {"\xF0\x9F", "\x98\x80"}, {"", "\xF0\x9F\x98\x80"}, ""},
        {CP_UTF8, {"\xF0\x9F\x98", "\x80"}, {"", "\xF0\x9F\x98\x80"}, ""},
        // Complete text goes on at once.
        {CP_UTF8, {"plain\r\n", "\xC3\xA9"}, {"plain\r\n", "\xC3\xA9"}, ""},
        // Bytes that begin no character, or a run of continuation bytes,
        // are invalid now and later: nothing is kept back.
        {CP_UTF8, {"x\xC0", "\xFF", "\x80\x80\x80\x80"}, {"x\xC0", "\xFF", "\x80\x80\x80\x80"}, ""},
        // A lead byte followed by something that continues nothing: handed on.
        {CP_UTF8, {"\xE2", "A"}, {"", "\xE2" "A"}, ""},
        // The output ends inside a character: the part is given up at the end.
        {CP_UTF8, {"ok\xE2\x82"}, {"ok"}, "\xE2\x82"},
        // Shift-JIS: lead and trail bytes counted from the start; a byte of
        // lead value in trail position completes its pair.
        {932, {"a\x82", "\xA0"}, {"a", "\x82\xA0"}, ""},
        {932, {"\x82\x82\x82", "\xA0"}, {"\x82\x82", "\x82\xA0"}, ""},
        // A single-byte code page never waits.
        {1252, {"\xE9\xC3"}, {"\xE9\xC3"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.reads));
        MultiByteCarry carry(c.codePage);
        ASSERT_EQ(c.reads.size(), c.taken.size());
        for (std::size_t i = 0; i < c.reads.size(); ++i)
            EXPECT_EQ(carry.Take(c.reads[i].data(), c.reads[i].size()), c.taken[i]) << "read " << i;
        EXPECT_EQ(carry.Flush(), c.flushed);
        EXPECT_FALSE(carry.HasCarry());
    }
}

} // namespace
