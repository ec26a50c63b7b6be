// Reads the fields of one received packet, never past its end: a read that
// would run past it (a short packet, a count or string length larger than
// what follows) reads nothing, yields zero or empty, and marks the reader
// failed, so the caller can drop a packet that does not hold what it
// announces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class JDWPPacketReader {
public:
    JDWPPacketReader(const std::uint8_t* packet, std::size_t length) : m_pos(packet), m_end(packet + length) {}

    std::uint8_t ReadU8();
    std::int16_t ReadI16();
    std::int32_t ReadI32();
    std::int64_t ReadI64();
    // Copies `count` bytes as they lie (identifiers are never swapped).
    bool ReadBytes(std::uint8_t* target, std::size_t count);
    // A wire string: a 32-bit byte count and that many bytes.
    std::string ReadString();
    bool Skip(std::size_t count);

    bool Failed() const { return m_failed; }
    std::size_t Remaining() const { return std::size_t(m_end - m_pos); }
    const std::uint8_t* Position() const { return m_pos; }

private:
    bool Has(std::size_t count);

    const std::uint8_t* m_pos;
    const std::uint8_t* m_end;
    bool m_failed = false;
};
