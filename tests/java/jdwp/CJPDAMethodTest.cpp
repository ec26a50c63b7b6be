// Line lookups on a method's line table as the VM gives it (entries need
// not be in code order; a line may have several entries).
#include "java/jdwp/CJPDAMethod.h"

#include "java/jdwp/CJPDAClass.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks what CJPDAMethod works out without a VM: line and code index lookups, which methods have
// code, and variable slots derived from a signature. This helper fills the line table by hand and
// marks it as loaded, so the lookups use the given entries and need no class or connection. Each
// entry is a code index followed by its line.
std::unique_ptr<CJPDAMethod> MethodWith(std::vector<CJPDALineEntry> lines, std::int64_t end)
{
    auto method = std::make_unique<CJPDAMethod>(nullptr, CJPDAIdentifier(JDWPIDKind::Method));
    method->m_lines = std::move(lines);
    method->m_end = end;
    method->m_lineTableLoaded = true;
    return method;
}

TEST(CJPDAMethod, LineForCodeIndexTakesTheEntryAtOrBefore)
{
    // A loop: line 5's condition sits after its body in code.
    const auto owned = MethodWith({{0, 3}, {2, 4}, {10, 6}, {4, 5}, {14, 7}}, 20);
    CJPDAMethod& method = *owned;
    const struct {
        std::int64_t index;
        int line;
    } cases[] = {{0, 3}, {1, 3}, {2, 4}, {3, 4}, {4, 5}, {9, 5}, {10, 6}, {13, 6}, {14, 7}, {20, 7}, {21, -1}};
    for (const auto& k : cases) EXPECT_EQ(method.LineForCodeIndex(k.index), k.line) << k.index;

    EXPECT_EQ(MethodWith({}, 20)->LineForCodeIndex(0), -1);
    // Code before the first entry takes that entry's line, not -1.
    EXPECT_EQ(MethodWith({{4, 9}}, 20)->LineForCodeIndex(2), 9);
}

TEST(CJPDAMethod, CodeIndexForLineTakesTheFirstEntry)
{
    const auto owned = MethodWith({{0, 3}, {6, 4}, {9, 3}}, 20);
    CJPDAMethod& method = *owned;
    EXPECT_EQ(method.CodeIndexForLine(3), 0);
    EXPECT_EQ(method.CodeIndexForLine(4), 6);
    // An unknown line also gives 0, the same as a line that starts the method. Callers that must
    // tell the two apart use HasLine, which leaves its output untouched on failure.
    EXPECT_EQ(method.CodeIndexForLine(8), 0);
    std::int64_t index = -1;
    EXPECT_FALSE(method.HasLine(8, &index));
    EXPECT_EQ(index, -1);
}

TEST(CJPDAMethod, NativeAbstractAndInterfaceMethodsHaveNoCode)
{
    CJPDAMethod method(nullptr, CJPDAIdentifier(JDWPIDKind::Method));
    // The access flags for native, abstract and interface, each combined with public below.
    for (int modifiers : {0x100, 0x400, 0x200}) {
        method.m_modifiers = modifiers | 0x1;
        EXPECT_FALSE(method.HasCode()) << modifiers;
        // Nothing to load: no connection is asked.
        EXPECT_EQ(method.LineForCodeIndex(0), -1);
    }
    method.m_modifiers = 0x9;
    EXPECT_TRUE(method.HasCode());
}

TEST(CJPDAMethod, DefaultVariableSlotsFollowTheSignature)
{
    // Without local-variable information: "this" in an instance method,
    // then the parameters in their frame slots (long and double take two,
    // any array one).
    const struct {
        const char* signature;
        int modifiers;
        const char* expected;
    } cases[] = {
        {"(IJLjava/lang/String;)V", 0x1, "this:LMain;@0 param 1:I@1 param 2:J@2 param 3:Ljava/lang/String;@4 "},
        {"(IJLjava/lang/String;)V", 0x9, "param 0:I@0 param 1:J@1 param 2:Ljava/lang/String;@3 "},
        {"([J[DD)I", 0x9, "param 0:[J@0 param 1:[D@1 param 2:D@2 "},
        {"()V", 0x9, ""},
        {"([[Ljava/lang/Object;)V", 0x1, "this:LMain;@0 param 1:[[Ljava/lang/Object;@1 "},
    };
    CJPDAClass owner{CJPDAIdentifier(JDWPIDKind::ReferenceType)};
    // The type shown for "this" is taken from the owner's signature.
    owner.m_signature = "LMain;";
    for (const auto& k : cases) {
        CJPDAMethod method(&owner, CJPDAIdentifier(JDWPIDKind::Method));
        method.m_signature = k.signature;
        method.m_modifiers = k.modifiers;
        // For the first case "this" is in slot 0, the int in 1, the long in 2 and 3, and the
        // String in 4. Parameter numbers start at 1 in an instance method and at 0 in a static
        // one.
        method.MakeDefaultVariableSlots();
        std::string text;
        for (const CJPDAVariableSlot& v : method.m_variables) {
            text += v.name + ":" + v.signature + "@" + std::to_string(v.slot) + " ";
            // Nothing is known about ranges, so a made-up variable has to be in scope at any code
            // index.
            EXPECT_TRUE(v.InScope(0) && v.InScope(1 << 30)) << v.name;
        }
        EXPECT_EQ(text, k.expected) << k.signature << " " << k.modifiers;
        // Marked as loaded, the made-up slots stand in for the table the class doesn't have.
        EXPECT_TRUE(method.m_variableTableLoaded);
    }
}

TEST(CJPDAMethod, AVariableIsInScopeFromItsStartUpToItsEnd)
{
    CJPDAVariableSlot v;
    v.codeIndex = 4;
    v.length = 6;
    // Start 4 and length 6 cover the indexes 4 to 9.
    EXPECT_FALSE(v.InScope(3));
    EXPECT_TRUE(v.InScope(4));
    EXPECT_TRUE(v.InScope(9));
    EXPECT_FALSE(v.InScope(10)) << "the range ends before start + length";
}

} // namespace
