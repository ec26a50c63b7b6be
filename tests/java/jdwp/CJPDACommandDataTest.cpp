// The command packets byte for byte, with the VM's identifier sizes at their
// start (8 bytes) and after a VM answered 4.
#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAClearEventCommandData.h"
#include "java/jdwp/CJPDAPrepareClassEventCommandData.h"
#include "java/jdwp/CJPDASetBreakpointCommandData.h"
#include "java/jdwp/CJPDASetStepEventCommandData.h"
#include "java/jdwp/CJPDASimpleCommandData.h"
#include "java/jdwp/CJPDAStackFramesCommandData.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPIDSizes.h"
#include "java/jdwp/JDWPPacketReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// An identifier of the kind's current size whose bytes count up from `first`.
CJPDAIdentifier Id(JDWPIDKind kind, std::uint8_t first)
{
    CJPDAIdentifier id(kind);
    // The buffer takes the identifier's own size, so the helper follows whatever JDWPIDSizes holds
    // at the time of the call.
    Bytes bytes(std::size_t(id.Size()));
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(first + i);
    JDWPPacketReader reader(bytes.data(), bytes.size());
    id.Read(reader);
    return id;
}

// Counts up from first with the same rule as Id, so Counting(s.type, 0x10) gives the bytes that
// Id(ReferenceType, 0x10) should put in a packet when both use the same size.
Bytes Counting(int count, std::uint8_t first)
{
    Bytes b;
    for (int i = 0; i < count; ++i) b.push_back(std::uint8_t(first + i));
    return b;
}

// Joins the fixed bytes and the fields of varying size into one expected packet, in the order
// given.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The 11 byte command header, big-endian: length, packet id, a zero flags byte, command set,
// command. The two upper length bytes are fixed at 0, so a length must stay below 65536. Packet id
// 1000003 is 0x000F4243 and becomes 00 0F 42 43.
Bytes Header(int length, int id, int set, int command)
{
    return {0, 0, std::uint8_t(length >> 8), std::uint8_t(length), std::uint8_t(id >> 24), std::uint8_t(id >> 16),
            std::uint8_t(id >> 8), std::uint8_t(id), 0, std::uint8_t(set), std::uint8_t(command)};
}

Bytes Prepared(CJPDACommandData& packet, int id)
{
    CJDWChannel channel;
    packet.Prepare(channel, id);
    // The channel's buffer may be longer than the packet, so m_bytesToSend decides how much of it
    // is compared.
    return Bytes(channel.m_send.begin(), channel.m_send.begin() + channel.m_bytesToSend);
}

struct Sizes {
    int field, method, object, type, frame;
};

class CommandPackets : public ::testing::TestWithParam<Sizes> {
protected:
    // Sizes must be set before any identifier is made, since an identifier takes its size on
    // construction. A refused set of sizes is a fatal failure here, and the test body is then not
    // run.
    void SetUp() override
    {
        const Sizes& s = GetParam();
        ASSERT_TRUE(JDWPIDSizes::Set(s.field, s.method, s.object, s.type, s.frame));
    }
    // The sizes are static and shared by the whole process; without the reset, later tests would
    // start with those of the last parameter.
    void TearDown() override { JDWPIDSizes::Reset(); }
};

TEST_P(CommandPackets, GoldenBytes)
{
    const Sizes& s = GetParam();
    const int id = 1000003;
    struct Case {
        const char* name;
        // A factory and not a packet, because the table is filled from an initializer list, which
        // copies its elements, and a unique_ptr can't be copied.
        std::function<std::unique_ptr<CJPDACommandData>()> make;
        Bytes expected;
    };
    // A location is one tag byte, the class id, the method id and an 8 byte code index. The index
    // is written high word first: 1 then 2.
    const Bytes location = Cat({{1}, Counting(s.type, 0x10), Counting(s.method, 0x20), {0, 0, 0, 1, 0, 0, 0, 2}});
    const Bytes thread = Counting(s.object, 0x30);
    const std::vector<Case> cases = {
        {"IDSizes", [] { return std::make_unique<CJPDASimpleCommandData>(1, 7); }, Header(11, id, 1, 7)},
        {"Version", [] { return std::make_unique<CJPDASimpleCommandData>(1, 1); }, Header(11, id, 1, 1)},
        {"Resume", [] { return std::make_unique<CJPDASimpleCommandData>(1, 9); }, Header(11, id, 1, 9)},
        {"Clear", [] { return std::make_unique<CJPDAClearEventCommandData>(2, 0x01020304); },
         Cat({Header(16, id, 15, 2), {2, 1, 2, 3, 4}})},
        {"ClassPrepare", [] { return std::make_unique<CJPDAPrepareClassEventCommandData>("Second"); },
         Cat({Header(28, id, 15, 1), {8, 2, 0, 0, 0, 1, 5, 0, 0, 0, 6, 'S', 'e', 'c', 'o', 'n', 'd'}})},
        {"Breakpoint",
         [] {
             // The constructor takes the low word of the code index before the high word: 2, 1
             // here goes out as 0, 0, 0, 1, 0, 0, 0, 2.
             CJPDALocation at(Id(JDWPIDKind::ReferenceType, 0x10), Id(JDWPIDKind::Method, 0x20), 2, 1);
             return std::make_unique<CJPDASetBreakpointCommandData>(at);
         },
         Cat({Header(27 + s.type + s.method, id, 15, 1), {2, 2, 0, 0, 0, 1, 7}, location})},
        {"Step", [] { return std::make_unique<CJPDASetStepEventCommandData>(Id(JDWPIDKind::Object, 0x30), 2); },
         Cat({Header(27 + 2 * s.object, id, 15, 1), {1, 2, 0, 0, 0, 2, 3}, thread, {10}, thread,
              {0, 0, 0, 1, 0, 0, 0, 2}})},
        {"Frames", [] { return std::make_unique<CJPDAStackFramesCommandData>(Id(JDWPIDKind::Object, 0x30)); },
         Cat({Header(19 + s.object, id, 11, 6), thread, {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}})},
    };
    for (const Case& c : cases) {
        auto packet = c.make();
        // GetLength must agree with the bytes Prepare really writes, header included. For the
        // breakpoint with 8 byte ids that is 11 + 7 + 1 + 8 + 8 + 8 = 43.
        EXPECT_EQ(packet->GetLength(), int(c.expected.size())) << c.name;
        EXPECT_EQ(Prepared(*packet, id), c.expected) << c.name;
    }
}

// The mixed third set tells the kinds apart: a packet that used the object size for a method id
// would pass with the first two sets and fail with this one.
INSTANTIATE_TEST_SUITE_P(IdSizes, CommandPackets,
                         ::testing::Values(Sizes{8, 8, 8, 8, 8}, Sizes{4, 4, 4, 4, 4}, Sizes{4, 8, 4, 8, 8}));

TEST(CommandPacketLengths, BreakpointAndStepFollowTheSizesOfTheVM)
{
    CJPDALocation at;
    // 27 fixed bytes plus an 8 byte class id and an 8 byte method id.
    EXPECT_EQ(CJPDASetBreakpointCommandData(at).GetLength(), 43);
    EXPECT_EQ(CJPDASetStepEventCommandData(CJPDAIdentifier(JDWPIDKind::Object), 1).GetLength(), 43);
    ASSERT_TRUE(JDWPIDSizes::Set(8, 8, 4, 8, 8));
    // The thread id occurs twice in a step request, so 4 byte object ids save 8 bytes: 27 + 2 * 4
    // = 35.
    EXPECT_EQ(CJPDASetStepEventCommandData(CJPDAIdentifier(JDWPIDKind::Object), 1).GetLength(), 35);
    JDWPIDSizes::Reset();
}

TEST(CommandPacketChannel, SendBufferGrowsForALargePacketAndIsNotShrunk)
{
    CJDWChannel channel;
    CJPDAPrepareClassEventCommandData big(std::string(6000, 'a'));
    big.Prepare(channel, 1000000);
    // 22 bytes stand before the class name: the header of 11, then 1 + 1 + 4 + 1 for the event and
    // its modifier and 4 for the name's length. With 6000 characters that makes 6022.
    EXPECT_EQ(channel.m_bytesToSend, 6022);
    EXPECT_EQ(channel.m_bytesSent, 0);
    EXPECT_EQ(channel.m_sendCapacity, 6022);
    // The buffer keeps at least one byte more than m_sendCapacity states.
    EXPECT_GE(channel.m_send.size(), 6023u);
    EXPECT_EQ(channel.m_send[6021], 'a');

    CJPDASimpleCommandData small(1, 1);
    small.Prepare(channel, 1000001);
    EXPECT_EQ(channel.m_bytesToSend, 11);
    // The capacity stays that of the large packet while m_bytesToSend drops to 11, so the bytes
    // behind the small packet are left over and must not be sent.
    EXPECT_EQ(channel.m_sendCapacity, 6022);
}

} // namespace
