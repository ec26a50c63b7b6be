// The stream index files are read through: it keeps its own idea of where
// the next read starts (short hops forward are read past, a byte can be
// given back), and that idea must stay the stream's real position whatever
// mix of moves comes, or cells are read from the wrong bytes.
#include "scriptobjects/data/IndexFileFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(IndexStream, EveryMoveLeavesTheKnownPositionWhereTheNextReadStarts)
{
    // 20,000 bytes, each the low byte of its position.
    const int size = 20000;
    FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < size; ++i) std::fputc(i & 0xFF, file);
    std::rewind(file);
    IndexStream in{file, size};

    const struct {
        const char* move;
        long long to; // a seek's target; ignored by the others
    } moves[] = {
        {"seek", 0},       {"read", 0},     {"unread", 0},   {"read", 0},      {"seek", 10},    {"read", 0},
        {"seek", 4107},    {"read", 0},     {"seek", 4108},  {"seek", 12000},  {"read", 0},     {"seek", 11990},
        {"read", 0},       {"unread", 0},   {"seek", 11991}, {"seek", 16087},  {"read", 0},     {"seek", 19999},
        {"read", 0},       {"seek", 3},     {"read", 0},
    };
    unsigned char last = 0;
    long long expected = 0;
    for (const auto& m : moves) {
        const std::string move = m.move;
        if (move == "seek") {
            ASSERT_TRUE(in.Seek(m.to)) << m.to;
            expected = m.to;
        } else if (move == "read") {
            ASSERT_TRUE(in.Read(&last, 1));
            EXPECT_EQ(last, expected & 0xFF) << "the byte at " << expected;
            ++expected;
        } else {
            ASSERT_TRUE(in.Unread(last));
            --expected;
        }
        EXPECT_EQ(in.Tell(), expected) << move << " " << m.to;
        EXPECT_EQ(ftello(file), expected) << move << " " << m.to;
        EXPECT_EQ(in.Remaining(), size - expected) << move << " " << m.to;
    }
    // A read past the end fails and leaves the position to be asked again.
    ASSERT_TRUE(in.Seek(size - 2));
    unsigned char four[4];
    EXPECT_FALSE(in.Read(four, 4));
    EXPECT_EQ(in.Tell(), ftello(file));
    std::fclose(file);
}

} // namespace
