// Reply headers and the Version reply, whole, failed and cut short.
#include "java/jdwp/CJPDAGetVersionVMResultData.h"
#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPPacketReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a reply packet. The length field counts the 11 header bytes as well as the data, and the
// error code goes out high byte first. Passing empty data gives a bare header.
Bytes Reply(int id, int code, const Bytes& data)
{
    Bytes b(11);
    jdwp::PutU32(b.data(), std::uint32_t(11 + data.size()));
    jdwp::PutU32(b.data() + 4, std::uint32_t(id));
    // Marks the packet as a reply; a command has 0 in this byte.
    b[8] = 0x80;
    b[9] = std::uint8_t(code >> 8);
    b[10] = std::uint8_t(code);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// A JDWP string is a 4 byte count of bytes followed by the characters, with no terminator.
void PutString(Bytes& b, const std::string& s)
{
    std::uint8_t count[4];
    jdwp::PutU32(count, std::uint32_t(s.size()));
    b.insert(b.end(), count, count + 4);
    b.insert(b.end(), s.begin(), s.end());
}

void PutInt(Bytes& b, std::int32_t v)
{
    std::uint8_t w[4];
    jdwp::PutI32(w, v);
    b.insert(b.end(), w, w + 4);
}

// The order is that of the Version reply: description, major, minor, VM version, VM name. The name
// comes last, so a cut packet always damages it.
Bytes VersionData()
{
    Bytes d;
    PutString(d, "Java Debug Wire Protocol (Reference Implementation) version 17.0");
    PutInt(d, 17);
    PutInt(d, 0);
    PutString(d, "17.0.9");
    PutString(d, "OpenJDK 64-Bit Server VM");
    return d;
}

TEST(ReplyHeader, FieldsAndSignedErrorCode)
{
    struct Case {
        int code;
        int read;
    } cases[] = {{0, 0}, {101, 101}, {0xFFFF, -1}, {0x8000, -32768}};
    // The code is read as a signed 16 bit value: 0xFFFF becomes -1 and 0x8000 becomes -32768.
    for (const Case& c : cases) {
        Bytes packet = Reply(1000042, c.code, {});
        CJPDAResultData reply;
        JDWPPacketReader reader(packet.data(), packet.size());
        ASSERT_TRUE(reply.Read(reader));
        EXPECT_EQ(reply.m_length, 11);
        EXPECT_EQ(reply.m_packetId, 1000042);
        EXPECT_EQ(reply.m_flags, 0x80);
        EXPECT_EQ(reply.m_errorCode, c.read) << c.code;
    }
    Bytes packet = Reply(7, 0, {});
    CJPDAResultData shortReply;
    JDWPPacketReader cut(packet.data(), 10);
    EXPECT_FALSE(shortReply.Read(cut));
    // A header that is cut short leaves -1, not 0, so it doesn't look like success. As 0xFFFF on
    // the wire also reads as -1, the result of Read has to be checked too.
    EXPECT_EQ(shortReply.m_errorCode, -1);
}

TEST(VersionReply, ReadWhenSuccessfulOnlyAndNeverPastTheEnd)
{
    Bytes whole = Reply(1000001, 0, VersionData());
    CJPDAGetVersionVMResultData version;
    JDWPPacketReader reader(whole.data(), whole.size());
    ASSERT_TRUE(version.Read(reader));
    EXPECT_EQ(version.m_major, 17);
    EXPECT_EQ(version.m_minor, 0);
    EXPECT_EQ(version.m_vmVersion, "17.0.9");
    EXPECT_EQ(version.m_vmName, "OpenJDK 64-Bit Server VM");
    // The whole data part is consumed, which shows that no field is skipped or read twice.
    EXPECT_EQ(reader.Remaining(), 0u);

    // An error reply carries no data: nothing is read.
    Bytes failed = Reply(1000001, 112, {});
    CJPDAGetVersionVMResultData none;
    JDWPPacketReader failedReader(failed.data(), failed.size());
    // Read succeeds here although the command failed in the VM: true means the packet was well
    // formed. Callers look at m_errorCode before they use the fields, which keep their initial
    // values.
    EXPECT_TRUE(none.Read(failedReader));
    EXPECT_EQ(none.m_errorCode, 112);
    EXPECT_EQ(none.m_major, -1);

    // Cut anywhere inside the data, or with a string count past the end:
    // refused, and nothing half read is kept.
    for (std::size_t cut = 12; cut < whole.size(); cut += 7) {
        // A fresh object for each cut, so that values left from an earlier round can't hide a
        // partial read.
        CJPDAGetVersionVMResultData partial;
        JDWPPacketReader partialReader(whole.data(), cut);
        EXPECT_FALSE(partial.Read(partialReader)) << cut;
        EXPECT_EQ(partial.m_major, -1);
        EXPECT_TRUE(partial.m_vmName.empty());
    }
    Bytes lying = whole;
    // Offset 11 is the count of the first string, right behind the header. The count is positive
    // but far larger than the packet.
    jdwp::PutU32(lying.data() + 11, 0x7FFFFFF0);
    CJPDAGetVersionVMResultData overrun;
    JDWPPacketReader lyingReader(lying.data(), lying.size());
    EXPECT_FALSE(overrun.Read(lyingReader));
    jdwp::PutU32(lying.data() + 11, 0xFFFFFFFF); // negative count
    JDWPPacketReader negativeReader(lying.data(), lying.size());
    // A signed comparison with the remaining bytes alone would let -1 through, so a negative count
    // needs its own refusal.
    EXPECT_FALSE(overrun.Read(negativeReader));
}

} // namespace
