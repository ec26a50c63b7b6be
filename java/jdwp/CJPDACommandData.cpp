/*
 * Writes and reads the command header, while subclasses supply the data through WriteData and
 * DataLength. Prepare measures the packet, reserves that much of the send buffer, fills in the
 * length and id, and writes.
 */
#include "java/jdwp/CJPDACommandData.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPConstants.h"
#include "java/jdwp/JDWPPacketReader.h"

CJPDACommandData::CJPDACommandData(std::uint8_t commandSet, std::uint8_t command)
    : m_commandSet(commandSet), m_command(command)
{
}

CJPDACommandData::~CJPDACommandData() = default;

void CJPDACommandData::SetHeader(int length, int packetId)
{
    m_length = length;
    m_packetId = packetId;
}

int CJPDACommandData::GetLength() const { return jdwp::HEADER_LENGTH + DataLength(); }

std::uint8_t* CJPDACommandData::Write(std::uint8_t* p) const
{
    // The header takes 4 + 4 + 1 + 1 + 1 = 11 bytes, so a body of 5 gives a length of 16.
    p = jdwp::PutI32(p, m_length);
    p = jdwp::PutI32(p, m_packetId);
    p = jdwp::PutU8(p, m_flags);
    p = jdwp::PutU8(p, m_commandSet);
    p = jdwp::PutU8(p, m_command);
    return WriteData(p);
}

bool CJPDACommandData::Read(JDWPPacketReader& reader)
{
    m_length = reader.ReadI32();
    m_packetId = reader.ReadI32();
    m_flags = reader.ReadU8();
    m_commandSet = reader.ReadU8();
    m_command = reader.ReadU8();
    return !reader.Failed();
}

void CJPDACommandData::Prepare(CJDWChannel& channel, int packetId)
{
    const int length = GetLength();
    // The buffer is requested for exactly this length, so WriteData must write as many bytes as
    // DataLength answers.
    std::uint8_t* buffer = channel.StartSend(length);
    SetHeader(length, packetId);
    Write(buffer);
}
