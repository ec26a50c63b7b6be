#include "editor/lines/LineOutlineInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

std::vector<BYTE> Block(int32_t declared, std::vector<BYTE> values)
{
    std::vector<BYTE> out(4);
    std::memcpy(out.data(), &declared, 4);
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

TEST(LineOutlineInfo, ABlockIsTakenOnlyWhenItsCountMatchesItsSize)
{
    struct Case {
        const char* what;
        std::vector<BYTE> block;
        int values; // -1: refused
    } cases[] = {
        {"two values", Block(4, {1, 0, 2, 0}), 2},
        {"no values", Block(0, {}), 0},
        // Counts near the top of an int must not wrap into a match.
        {"nearly 2 GB declared in 4 bytes", Block(0x7FFFFFFE, {}), -1},
        {"nearly 2 GB declared with values", Block(0x7FFFFFFC, {1, 0, 2, 0}), -1},
        {"the largest count", Block(0x7FFFFFFF, {}), -1},
        {"more declared than held", Block(6, {1, 0, 2, 0}), -1},
        {"a split value", Block(3, {1, 0, 2}), -1},
    };
    for (const Case& c : cases) {
        LineOutlineInfo shape;
        shape.Append(1, 0); // something a refused block must not leave behind
        shape.FromBlock(c.block.data(), static_cast<int>(c.block.size()));
        EXPECT_EQ(shape.m_nCount, c.values < 0 ? 0 : c.values) << c.what;
        if (c.values > 0) {
            std::vector<BYTE> again(static_cast<size_t>(shape.BlockSize()));
            shape.ToBlock(again.data());
            EXPECT_EQ(again, c.block) << c.what;
        }
    }
}

// A shape kept for long gives back its spare room, keeps its values and can
// still be written to.
TEST(LineOutlineInfo, AShrunkShapeKeepsItsValuesAndGrowsAgain)
{
    for (int lines : {0, 1, 3}) {
        LineOutlineInfo shape;
        for (int i = 0; i < lines; ++i) shape.Append(i % 2, i == 1 ? 1 : 0);
        shape.ShrinkToFit();
        EXPECT_LE(shape.m_nCapacity, std::max(2 * lines, 1)) << lines;
        ASSERT_NE(shape.m_pData, nullptr) << lines;
        // Written to again, it grows as a new one does.
        shape.Append(1, 0);
        EXPECT_EQ(shape.m_nCount, 2 * lines + 2);
        for (int i = 0; i < lines; ++i) {
            EXPECT_EQ(shape.m_pData[2 * i], i % 2);
            EXPECT_EQ(shape.m_pData[2 * i + 1], i == 1 ? 1 : 0);
        }
    }
}

} // namespace
