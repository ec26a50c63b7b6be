/*
 * Reads tagged values from reply packets and turns them into display text. ReadTagged takes the
 * tag and passes it to ReadUntagged, which fills m_objectId for references and m_bytes for
 * primitives; the tag decides later which form the formatters give. The bytes stay big-endian
 * until Wide assembles them, and array elements fall back to the row format for tags with no form
 * of their own.
 */
#include "java/jdwp/CJPDAValue.h"

#include "java/jdwp/JDWPBigEndian.h"
#include "java/jdwp/JDWPIDSizes.h"
#include "java/jdwp/JDWPPacketReader.h"

#include <cstdio>
#include <cstring>

namespace {

std::uint64_t Wide(const std::uint8_t* b, int size)
{
    // The first byte is the highest: 00 00 01 02 gives 258. The result is not sign-extended, so
    // signed types need a cast to their own width.
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v = v << 8 | b[i];
    return v;
}

} // namespace

bool IsObjectTag(std::uint8_t tag)
{
    return tag == 'L' || tag == 's' || tag == 't' || tag == 'g' || tag == 'l' || tag == 'c';
}

int CJPDAValue::ValueSize(std::uint8_t tag)
{
    switch (tag) {
    case 'B':
    case 'Z': return 1;
    case 'C':
    case 'S': return 2;
    case 'F':
    case 'I': return 4;
    case 'D':
    case 'J': return 8;
    case '[': return JDWPIDSizes::Size(JDWPIDKind::Object);
    // Void and unknown tags give 0, and ReadUntagged then succeeds without reading anything.
    default: return IsObjectTag(tag) ? JDWPIDSizes::Size(JDWPIDKind::Object) : 0;
    }
}

bool CJPDAValue::ReadUntagged(JDWPPacketReader& reader, std::uint8_t tag)
{
    m_tag = tag;
    // Clears what a longer value read earlier may have left behind.
    std::memset(m_bytes, 0, sizeof m_bytes);
    if (tag == '[' || IsObjectTag(tag)) return m_objectId.Read(reader);
    const int size = ValueSize(tag);
    return size == 0 || reader.ReadBytes(m_bytes, std::size_t(size));
}

bool CJPDAValue::ReadTagged(JDWPPacketReader& reader)
{
    const std::uint8_t tag = reader.ReadU8();
    return !reader.Failed() && ReadUntagged(reader, tag);
}

CString FormatValueText(const CJPDAValue& value)
{
    char text[64] = {};
    switch (value.m_tag) {
    case 'B': {
        const int b = static_cast<std::int8_t>(value.m_bytes[0]);
        const char shown = b >= 0x20 && b < 0x7F ? char(b) : '.';
        std::snprintf(text, sizeof text, "0x%x - %c", unsigned(b), shown);
        break;
    }
    case 'C': {
        const unsigned code = unsigned(Wide(value.m_bytes, 2));
        CString wide;
        wide.Format(u"0x%x - ", code);
        // A zero code becomes a space, so that no NUL goes into the text.
        return wide + CString(static_cast<char16_t>(code ? code : u' '));
    }
    case 'D': {
        const std::uint64_t bits = Wide(value.m_bytes, 8);
        double d;
        // Copies the bit pattern; a cast would convert the integer's value instead.
        std::memcpy(&d, &bits, sizeof d);
        std::snprintf(text, sizeof text, "%10.16g", d);
        break;
    }
    case 'F': {
        const std::uint32_t bits = std::uint32_t(Wide(value.m_bytes, 4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        std::snprintf(text, sizeof text, "%10.16g", double(f));
        break;
    }
    // The 32-bit cast restores the sign: FF FF FF FF is 4294967295 in Wide's result and -1 here.
    case 'I': std::snprintf(text, sizeof text, "%i", std::int32_t(Wide(value.m_bytes, 4))); break;
    case 'J': std::snprintf(text, sizeof text, "%lld", static_cast<long long>(Wide(value.m_bytes, 8))); break;
    case 'S': std::snprintf(text, sizeof text, "%i", int(std::int16_t(Wide(value.m_bytes, 2)))); break;
    case 'Z': return value.m_bytes[0] ? u"true" : u"false";
    case '[': return u"[...]";
    default:
        if (IsObjectTag(value.m_tag)) return u"{...}";
        return {};
    }
    return CString(text);
}

CString FormatArrayElementText(const CJPDAValue& value)
{
    char text[80] = {};
    switch (value.m_tag) {
    case 'B': {
        const int b = static_cast<std::int8_t>(value.m_bytes[0]);
        const char shown = b >= 0x20 && b < 0x7F ? char(b) : '.';
        std::snprintf(text, sizeof text, "0x%2x - %c", unsigned(b), shown);
        break;
    }
    case 'I': {
        const auto v = std::int32_t(Wide(value.m_bytes, 4));
        std::snprintf(text, sizeof text, "0x%8x - %i", unsigned(v), v);
        break;
    }
    case 'J': {
        const auto v = static_cast<long long>(Wide(value.m_bytes, 8));
        std::snprintf(text, sizeof text, "0x%016llx - %lld", static_cast<unsigned long long>(v), v);
        break;
    }
    case 'S': {
        const auto v = std::int16_t(Wide(value.m_bytes, 2));
        // Going through 16 bits unsigned keeps the sign from widening: -1 prints as 0xffff, not
        // 0xffffffff.
        std::snprintf(text, sizeof text, "0x%4x - %i", unsigned(std::uint16_t(v)), int(v));
        break;
    }
    case 'V': return u"void";
    default: return FormatValueText(value);
    }
    return CString(text);
}
