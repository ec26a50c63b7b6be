/*
 * Reads the 11-byte reply header (4 + 4 + 1 + 2); m_errorCode keeps its old value when the header
 * is cut short.
 */
#include "java/jdwp/CJPDAResultData.h"

#include "java/jdwp/JDWPPacketReader.h"

CJPDAResultData::~CJPDAResultData() = default;

bool CJPDAResultData::Read(JDWPPacketReader& reader)
{
    m_length = reader.ReadI32();
    m_packetId = reader.ReadI32();
    m_flags = reader.ReadU8();
    const std::int16_t code = reader.ReadI16();
    if (reader.Failed()) return false;
    m_errorCode = code;
    return true;
}
