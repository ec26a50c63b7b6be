// The header of a reply from the VM: length, the id of the command it
// answers, flags (0x80: a reply) and the error code, 0 for success.
#pragma once

#include <cstdint>

class JDWPPacketReader;

class CJPDAResultData {
public:
    virtual ~CJPDAResultData();
    // Reads the header (and a subclass its data); false when the packet is
    // too short for what it has to hold.
    virtual bool Read(JDWPPacketReader& reader);

    std::int32_t m_length = 0;
    std::int32_t m_packetId = 0;
    std::uint8_t m_flags = 0;
    int m_errorCode = -1;
};
