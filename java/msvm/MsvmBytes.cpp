/*
 * Writes numbers, identifiers, strings and code locations as big-endian bytes into one growing
 * buffer, and reads identifiers and locations back from a reply. Each writer returns the object,
 * so a request is chained in the order of its fields. Identifier widths come from JDWPIDSizes at
 * the moment of the call.
 */
#include "java/msvm/MsvmBytes.h"

#include "java/jdwp/JDWPPacketReader.h"

namespace {

void PutBig(std::vector<std::uint8_t>& data, std::uint64_t value, int width)
{
    // Highest byte first: 0x1234 at width 4 becomes 00 00 12 34. Bytes beyond the eighth are
    // written as zero, since shifting a 64-bit value that far is undefined.
    for (int i = width - 1; i >= 0; --i) data.push_back(i < 8 ? std::uint8_t(value >> (8 * i)) : 0);
}

} // namespace

MsvmBytes& MsvmBytes::U8(std::uint8_t value)
{
    m_data.push_back(value);
    return *this;
}

MsvmBytes& MsvmBytes::I32(std::int32_t value)
{
    PutBig(m_data, std::uint32_t(value), 4);
    return *this;
}

MsvmBytes& MsvmBytes::I64(std::int64_t value)
{
    PutBig(m_data, std::uint64_t(value), 8);
    return *this;
}

MsvmBytes& MsvmBytes::Id(JDWPIDKind kind, std::uint64_t value)
{
    PutBig(m_data, value, JDWPIDSizes::Size(kind));
    return *this;
}

MsvmBytes& MsvmBytes::String(const std::string& text)
{
    // The length is the number of bytes, not of characters.
    I32(std::int32_t(text.size()));
    m_data.insert(m_data.end(), text.begin(), text.end());
    return *this;
}

MsvmBytes& MsvmBytes::Location(const MsvmLocation& location)
{
    U8(location.typeTag);
    Id(JDWPIDKind::ReferenceType, location.classId);
    Id(JDWPIDKind::Method, location.methodId);
    return I64(std::int64_t(location.index));
}

std::uint64_t MsvmBytes::ReadId(JDWPPacketReader& reader, JDWPIDKind kind)
{
    const int width = JDWPIDSizes::Size(kind);
    std::uint8_t bytes[JDWPIDSizes::kMaxSize] = {};
    // A short reply gives 0, which is also the null identifier; callers tell the two apart with
    // reader.Failed().
    if (!reader.ReadBytes(bytes, std::size_t(width))) return 0;
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes[i];
    return value;
}

MsvmLocation MsvmBytes::ReadLocation(JDWPPacketReader& reader)
{
    MsvmLocation location;
    location.typeTag = reader.ReadU8();
    location.classId = ReadId(reader, JDWPIDKind::ReferenceType);
    location.methodId = ReadId(reader, JDWPIDKind::Method);
    location.index = std::uint64_t(reader.ReadI64());
    return location;
}
