/*
 * Appends identifiers and big-endian numbers to one byte list in call order and copies it into the
 * packet.
 */
#include "java/jdwp/CJPDABytesCommandData.h"

#include "java/jdwp/JDWPBigEndian.h"

#include <cstring>

CJPDABytesCommandData& CJPDABytesCommandData::Add(const CJPDAIdentifier& id)
{
    m_data.insert(m_data.end(), id.Bytes(), id.Bytes() + id.Size());
    return *this;
}

CJPDABytesCommandData& CJPDABytesCommandData::AddI32(std::int32_t value)
{
    std::uint8_t bytes[4];
    jdwp::PutI32(bytes, value);
    m_data.insert(m_data.end(), bytes, bytes + 4);
    return *this;
}

std::uint8_t* CJPDABytesCommandData::WriteData(std::uint8_t* p) const
{
    // An empty vector may give a null pointer, which memcpy must not get even for 0 bytes.
    if (!m_data.empty()) std::memcpy(p, m_data.data(), m_data.size());
    return p + m_data.size();
}
