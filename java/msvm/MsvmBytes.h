// The data of a request to the debugged VM, written in the wire protocol's
// order (big-endian numbers, identifiers at the connection's widths), and
// the reading of identifiers from a reply.
#pragma once

#include "java/jdwp/JDWPIDSizes.h"

#include <cstdint>
#include <string>
#include <vector>

class JDWPPacketReader;

// A place in the code: the class, the method and the code index in it.
struct MsvmLocation {
    std::uint8_t typeTag = 1;
    std::uint64_t classId = 0;
    std::uint64_t methodId = 0;
    std::uint64_t index = 0;
    bool operator==(const MsvmLocation&) const = default;
};

class MsvmBytes {
public:
    MsvmBytes& U8(std::uint8_t value);
    MsvmBytes& I32(std::int32_t value);
    MsvmBytes& I64(std::int64_t value);
    MsvmBytes& Id(JDWPIDKind kind, std::uint64_t value);
    MsvmBytes& String(const std::string& text);
    MsvmBytes& Location(const MsvmLocation& location);

    const std::vector<std::uint8_t>& Data() const { return m_data; }

    // An identifier of the kind's width (the low bytes of a wider one kept).
    static std::uint64_t ReadId(JDWPPacketReader& reader, JDWPIDKind kind);
    static MsvmLocation ReadLocation(JDWPPacketReader& reader);

private:
    std::vector<std::uint8_t> m_data;
};
