// Identifiers: their hex keys, comparison and the sizes they take from the VM.
#include "java/jdwp/CJPDAIdentifier.h"
#include "java/jdwp/CJPDALocation.h"
#include "java/jdwp/JDWPPacketReader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Reads identifiers from raw bytes and checks their hex text, comparison, copying and wire form,
// alone and inside a CJPDALocation. An identifier takes its length from the static JDWPIDSizes
// when it is made, so a test sets the sizes first and builds its identifiers afterwards. The
// fixture puts the default sizes back after each test.
CJPDAIdentifier Of(JDWPIDKind kind, std::vector<std::uint8_t> bytes)
{
    CJPDAIdentifier id(kind);
    JDWPPacketReader reader(bytes.data(), bytes.size());
    EXPECT_TRUE(id.Read(reader));
    return id;
}

class Identifiers : public ::testing::Test {
protected:
    void TearDown() override { JDWPIDSizes::Reset(); }
};

TEST_F(Identifiers, HexTextPerFourByteGroup)
{
    struct Case {
        int size;
        std::vector<std::uint8_t> bytes;
        const char16_t* text;
    } cases[] = {
        {8, {0, 0, 0, 0, 0, 0, 1, 0x2A}, u"000000000000012A"},
        {8, {0xDE, 0xAD, 0xBE, 0xEF, 0, 1, 2, 3}, u"DEADBEEF00010203"},
        {4, {0, 0, 0x0A, 0xBC}, u"00000ABC"},
        {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, u"0102030405060708090A0B0C"},
        // A size that is no multiple of 4: the last group filled up.
        {6, {1, 2, 3, 4, 5, 6}, u"0102030405060000"},
    };
    for (const Case& c : cases) {
        // Set comes before Of, which needs as many bytes as the current object size; only that
        // size varies here.
        ASSERT_TRUE(JDWPIDSizes::Set(8, 8, c.size, 8, 8));
        EXPECT_EQ(Of(JDWPIDKind::Object, c.bytes).IDToHexText(), CString(c.text)) << c.size;
    }
}

TEST_F(Identifiers, CopiesCompareAndKeepTheirSize)
{
    CJPDAIdentifier a = Of(JDWPIDKind::Object, {1, 2, 3, 4, 5, 6, 7, 8});
    CJPDAIdentifier b(JDWPIDKind::Object);
    EXPECT_TRUE(b.IsNull());
    // A new identifier counts as null and differs from one that has been read.
    EXPECT_NE(a, b);
    b = a;
    EXPECT_EQ(a, b);
    EXPECT_FALSE(b.IsNull());
    b = b; // assigning itself changes nothing
    EXPECT_EQ(a, b);

    // An identifier made before the VM told its sizes keeps its 8 bytes.
    ASSERT_TRUE(JDWPIDSizes::Set(4, 4, 4, 4, 4));
    CJPDAIdentifier small(JDWPIDKind::Object);
    EXPECT_EQ(small.Size(), 4);
    EXPECT_EQ(a.Size(), 8);
    std::uint8_t out[16] = {};
    // Write returns the position behind its last byte, which lets callers chain fields. It moves
    // by the identifier's own 8 bytes, although the current object size is now 4.
    EXPECT_EQ(a.Write(out), out + 8);
    EXPECT_EQ(out[7], 8);
}

TEST_F(Identifiers, SizesOfTheVMAreChecked)
{
    // Sizes from 1 to 64 are accepted; 65 is the first value above. One bad size refuses the whole
    // call, and the method size stays at 8.
    for (int bad : {0, -4, 65}) {
        EXPECT_FALSE(JDWPIDSizes::Set(8, bad, 8, 8, 8)) << bad;
        EXPECT_EQ(JDWPIDSizes::Size(JDWPIDKind::Method), 8);
    }
    // Five different values show that each argument reaches its own kind.
    EXPECT_TRUE(JDWPIDSizes::Set(1, 2, 64, 4, 8));
    EXPECT_EQ(JDWPIDSizes::Size(JDWPIDKind::Field), 1);
    EXPECT_EQ(JDWPIDSizes::Size(JDWPIDKind::Method), 2);
    EXPECT_EQ(JDWPIDSizes::Size(JDWPIDKind::Object), 64);
    EXPECT_EQ(JDWPIDSizes::Size(JDWPIDKind::ReferenceType), 4);
    EXPECT_EQ(JDWPIDSizes::Size(JDWPIDKind::Frame), 8);
}

TEST_F(Identifiers, LocationOnTheWire)
{
    ASSERT_TRUE(JDWPIDSizes::Set(8, 4, 8, 8, 8));
    // 21 bytes: tag 1, class id 8, method id 4 and code index 8.
    std::vector<std::uint8_t> wire = {1, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0, 2};
    ASSERT_EQ(int(wire.size()), CJPDALocation::WireSize());
    CJPDALocation at;
    JDWPPacketReader reader(wire.data(), wire.size());
    ASSERT_TRUE(at.Read(reader));
    // The index is a high and a low 32 bit word: 1 and 2 give 4294967298.
    EXPECT_EQ(at.CodeIndex(), (std::int64_t(1) << 32) + 2);
    EXPECT_EQ(at.m_classId.IDToHexText(), CString(u"0000000000000007"));
    std::vector<std::uint8_t> out(wire.size());
    EXPECT_EQ(at.Write(out.data()), out.data() + out.size());
    EXPECT_EQ(out, wire);
    CJPDALocation copy = at;
    EXPECT_TRUE(copy == at);

    // One byte short, so the last field can't be read whole and Read has to report failure.
    JDWPPacketReader shortReader(wire.data(), wire.size() - 1);
    CJPDALocation cut;
    EXPECT_FALSE(cut.Read(shortReader));
}

} // namespace
