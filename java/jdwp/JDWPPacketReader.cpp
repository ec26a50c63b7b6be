/*
 * Decodes big-endian fields from a byte range by moving one position forward. The reads ask Has
 * for their bytes first, and the failed flag stays set, so a caller can do several reads and check
 * Failed once.
 */
#include "java/jdwp/JDWPPacketReader.h"

#include "java/jdwp/JDWPBigEndian.h"

#include <cstring>

bool JDWPPacketReader::Has(std::size_t count)
{
    // Comparing with what remains, rather than adding to the position, keeps a huge count from
    // overflowing the pointer.
    if (m_failed || count > Remaining()) {
        m_failed = true;
        return false;
    }
    return true;
}

std::uint8_t JDWPPacketReader::ReadU8()
{
    if (!Has(1)) return 0;
    return *m_pos++;
}

std::int16_t JDWPPacketReader::ReadI16()
{
    if (!Has(2)) return 0;
    std::int16_t v = std::int16_t(jdwp::GetU16(m_pos));
    m_pos += 2;
    return v;
}

std::int32_t JDWPPacketReader::ReadI32()
{
    if (!Has(4)) return 0;
    std::int32_t v = std::int32_t(jdwp::GetU32(m_pos));
    m_pos += 4;
    return v;
}

std::int64_t JDWPPacketReader::ReadI64()
{
    if (!Has(8)) return 0;
    std::uint64_t v = std::uint64_t(jdwp::GetU32(m_pos)) << 32 | jdwp::GetU32(m_pos + 4);
    m_pos += 8;
    return std::int64_t(v);
}

bool JDWPPacketReader::ReadBytes(std::uint8_t* target, std::size_t count)
{
    if (!Has(count)) return false;
    if (count) std::memcpy(target, m_pos, count);
    m_pos += count;
    return true;
}

std::string JDWPPacketReader::ReadString()
{
    const std::int32_t count = ReadI32();
    if (m_failed) return {};
    // On failure here the position stays behind the four count bytes, which ReadI32 has already
    // taken.
    if (count < 0 || !Has(std::size_t(count))) {
        m_failed = true;
        return {};
    }
    std::string text(reinterpret_cast<const char*>(m_pos), std::size_t(count));
    m_pos += count;
    return text;
}

bool JDWPPacketReader::Skip(std::size_t count)
{
    if (!Has(count)) return false;
    m_pos += count;
    return true;
}
