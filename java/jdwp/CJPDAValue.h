// One value of the debugged VM as a reply carries it: its tag, the object
// it refers to for reference tags, or the bytes of a primitive in the
// packet's byte order.
#pragma once

#include "java/jdwp/CJPDAIdentifier.h"

#include "platform/base/CString.h"

#include <cstdint>

class JDWPPacketReader;

class CJPDAValue {
public:
    CJPDAValue() : m_objectId(JDWPIDKind::Object) {}

    // The bytes a value of the tag takes on the wire, without its tag.
    static int ValueSize(std::uint8_t tag);
    // Reads a value of a known tag; false when the packet ends first.
    bool ReadUntagged(JDWPPacketReader& reader, std::uint8_t tag);
    // Reads the tag byte, then the value.
    bool ReadTagged(JDWPPacketReader& reader);

    std::uint8_t m_tag = 0;
    CJPDAIdentifier m_objectId;
    std::uint8_t m_bytes[8] = {};
};

// Tags of values that refer to an object other than an array.
bool IsObjectTag(std::uint8_t tag);
// The text a value row shows: numbers, characters and truth values as
// they are, "{...}" for an object and "[...]" for an array.
CString FormatValueText(const CJPDAValue& value);
// The text of one primitive array element: numbers with their hexadecimal
// form ("0x       7 - 7"), characters, truth values.
CString FormatArrayElementText(const CJPDAValue& value);
