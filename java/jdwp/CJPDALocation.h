// A code location of the debug wire protocol: a type tag, the class and
// method identifiers and the code index within the method.
#pragma once

#include "java/jdwp/CJPDAIdentifier.h"

#include <cstdint>

class CJPDALocation {
public:
    CJPDALocation();
    CJPDALocation(const CJPDAIdentifier& classId, const CJPDAIdentifier& methodId, std::uint32_t indexLow,
                  std::uint32_t indexHigh);

    std::uint8_t m_typeTag;
    CJPDAIdentifier m_classId;  // reference type size
    CJPDAIdentifier m_methodId; // method size
    std::uint32_t m_indexHigh = 0;
    std::uint32_t m_indexLow = 0;

    std::int64_t CodeIndex() const { return std::int64_t(std::uint64_t(m_indexHigh) << 32 | m_indexLow); }
    // Bytes on the wire with the current sizes.
    static int WireSize();
    std::uint8_t* Write(std::uint8_t* p) const;
    bool Read(JDWPPacketReader& reader);
    bool operator==(const CJPDALocation& other) const;
};
