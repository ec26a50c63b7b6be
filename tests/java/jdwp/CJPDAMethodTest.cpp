// Line lookups on a method's line table as the VM gives it (entries need
// not be in code order; a line may have several entries).
#include "java/jdwp/CJPDAMethod.h"

#include <gtest/gtest.h>

namespace {

CJPDAMethod MethodWith(std::vector<CJPDALineEntry> lines, std::int64_t end)
{
    CJPDAMethod method(nullptr, CJPDAIdentifier(JDWPIDKind::Method));
    method.m_lines = std::move(lines);
    method.m_end = end;
    method.m_lineTableLoaded = true;
    return method;
}

TEST(CJPDAMethod, LineForCodeIndexTakesTheEntryAtOrBefore)
{
    // A loop: line 5's condition sits after its body in code.
    CJPDAMethod method = MethodWith({{0, 3}, {2, 4}, {10, 6}, {4, 5}, {14, 7}}, 20);
    const struct {
        std::int64_t index;
        int line;
    } cases[] = {{0, 3}, {1, 3}, {2, 4}, {3, 4}, {4, 5}, {9, 5}, {10, 6}, {13, 6}, {14, 7}, {20, 7}, {21, -1}};
    for (const auto& k : cases) EXPECT_EQ(method.LineForCodeIndex(k.index), k.line) << k.index;

    EXPECT_EQ(MethodWith({}, 20).LineForCodeIndex(0), -1);
    EXPECT_EQ(MethodWith({{4, 9}}, 20).LineForCodeIndex(2), 9);
}

TEST(CJPDAMethod, CodeIndexForLineTakesTheFirstEntry)
{
    CJPDAMethod method = MethodWith({{0, 3}, {6, 4}, {9, 3}}, 20);
    EXPECT_EQ(method.CodeIndexForLine(3), 0);
    EXPECT_EQ(method.CodeIndexForLine(4), 6);
    EXPECT_EQ(method.CodeIndexForLine(8), 0);
    std::int64_t index = -1;
    EXPECT_FALSE(method.HasLine(8, &index));
    EXPECT_EQ(index, -1);
}

TEST(CJPDAMethod, NativeAbstractAndInterfaceMethodsHaveNoCode)
{
    CJPDAMethod method(nullptr, CJPDAIdentifier(JDWPIDKind::Method));
    for (int modifiers : {0x100, 0x400, 0x200}) {
        method.m_modifiers = modifiers | 0x1;
        EXPECT_FALSE(method.HasCode()) << modifiers;
        // Nothing to load: no connection is asked.
        EXPECT_EQ(method.LineForCodeIndex(0), -1);
    }
    method.m_modifiers = 0x9;
    EXPECT_TRUE(method.HasCode());
}

} // namespace
