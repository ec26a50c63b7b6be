// A command packet the debugger sends: the 11-byte header (length, packet
// id, flags, command set, command) and the data a subclass adds. A command
// builds one, lets it write itself into the channel's send buffer with
// Prepare and discards it; only the bytes stay.
#pragma once

#include <cstdint>

class CJDWChannel;
class JDWPPacketReader;

class CJPDACommandData {
public:
    CJPDACommandData(std::uint8_t commandSet, std::uint8_t command);
    virtual ~CJPDACommandData();

    virtual void SetHeader(int length, int packetId);
    // The whole packet's length, header included.
    virtual int GetLength() const;
    // Writes the header and the data; returns the position after them.
    virtual std::uint8_t* Write(std::uint8_t* p) const;
    // Reads the header of a received packet; false when it is shorter.
    virtual bool Read(JDWPPacketReader& reader);
    // Writes the whole packet with this id into the channel's send buffer.
    virtual void Prepare(CJDWChannel& channel, int packetId);

    std::int32_t m_length = 0;
    std::int32_t m_packetId = 0;
    std::uint8_t m_flags = 0;
    std::uint8_t m_commandSet;
    std::uint8_t m_command;

protected:
    // The bytes after the header and their count.
    virtual std::uint8_t* WriteData(std::uint8_t* p) const { return p; }
    virtual int DataLength() const { return 0; }
};
