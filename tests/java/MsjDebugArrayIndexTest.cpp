// The array index the panel's up-down control moves: odometer steps through
// two dimensions, the ends that hold, the wrap of a long jump, and the index
// text and item label.
#include "java/MsjDebugArrayIndex.h"

#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

MsjDebugArrayIndex Index(std::vector<int> sizes)
{
    MsjDebugArrayIndex index;
    for (int size : sizes) index.Dimensions().push_back({0, size});
    return index;
}

std::string Text(const MsjDebugArrayIndex& index) { return vesk::Utf16ToUtf8(index.Text(2)); }

TEST(MsjDebugArrayIndexTest, TwoDimensionsStepLikeAnOdometer)
{
    MsjDebugArrayIndex index = Index({2, 3});
    std::vector<std::string> seen{Text(index)};
    while (index.Step(1)) seen.push_back(Text(index));
    EXPECT_EQ(seen, (std::vector<std::string>{"0,0", "0,1", "0,2", "1,0", "1,1", "1,2"}));
    EXPECT_EQ(index.Flat(), 5);
    // Past the last element the index stays.
    EXPECT_FALSE(index.CanStep(1));
    EXPECT_EQ(Text(index), "1,2");
    // Back down, the inner dimension starts from its end.
    std::vector<std::string> back;
    while (index.Step(-1)) back.push_back(Text(index));
    EXPECT_EQ(back, (std::vector<std::string>{"1,1", "1,0", "0,2", "0,1", "0,0"}));
    EXPECT_EQ(index.Flat(), 0);
}

TEST(MsjDebugArrayIndexTest, OneDimensionHoldsAtBothEnds)
{
    MsjDebugArrayIndex index = Index({5});
    EXPECT_FALSE(index.Step(-1));
    ASSERT_TRUE(index.Step(2));
    EXPECT_EQ(vesk::Utf16ToUtf8(index.Text(1)), "2");
    EXPECT_TRUE(index.Step(2));
    EXPECT_FALSE(index.Step(1));
    EXPECT_EQ(vesk::Utf16ToUtf8(index.Text(1)), "4");
    // An empty array never moves.
    MsjDebugArrayIndex empty = Index({0});
    EXPECT_FALSE(empty.CanStep(1));
    EXPECT_FALSE(empty.CanStep(-1));
}

TEST(MsjDebugArrayIndexTest, AJumpPastTheEndWrapsToTheStart)
{
    // At the last of 2 x 2 x 2 elements, with the outer index set back (as
    // when the array's shape changed between stops), the outer dimension
    // can move by one, but the flat index would pass the end: it starts over.
    MsjDebugArrayIndex index = Index({2, 2, 2});
    while (index.Step(1)) {
    }
    EXPECT_EQ(vesk::Utf16ToUtf8(index.Text(3)), "1,1,1");
    EXPECT_EQ(index.Flat(), 7);
    index.Dimensions()[0].index = 0;
    ASSERT_TRUE(index.Step(1));
    EXPECT_EQ(index.Flat(), 0);
    EXPECT_EQ(vesk::Utf16ToUtf8(index.Text(3)), "0,0,0");
}

TEST(MsjDebugArrayIndexTest, TextAndLabel)
{
    EXPECT_EQ(vesk::Utf16ToUtf8(MsjDebugArrayIndex().Text(2)), "0,0");
    EXPECT_EQ(vesk::Utf16ToUtf8(MsjDebugArrayIndex().Text(1)), "0");
    const struct {
        const char16_t* item;
        const char* label;
    } cases[] = {{u"a", "a @1,2"}, {u"a @0,0", "a @1,2"}, {u"grid@x@3", "grid@x@1,2"}};
    for (const auto& c : cases)
        EXPECT_EQ(vesk::Utf16ToUtf8(MsjDebugArrayIndex::Label(c.item, u"1,2")), c.label);
}

} // namespace
