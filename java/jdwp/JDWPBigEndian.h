// Integers in the debug wire protocol's byte order (big-endian), written
// into and read from packet bytes. Each Put returns the position after what
// it wrote.
#pragma once

#include <cstdint>

namespace jdwp {

inline std::uint8_t* PutU8(std::uint8_t* p, std::uint8_t v)
{
    *p = v;
    return p + 1;
}

inline std::uint8_t* PutU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
    return p + 4;
}

inline std::uint8_t* PutI32(std::uint8_t* p, std::int32_t v) { return PutU32(p, std::uint32_t(v)); }

inline std::uint32_t GetU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | std::uint32_t(p[3]);
}

inline std::uint16_t GetU16(const std::uint8_t* p) { return std::uint16_t(p[0] << 8 | p[1]); }

} // namespace jdwp

#include <cstring>
#include <string>

namespace jdwp {

// A wire string: the byte count, then the bytes, no terminator.
inline std::uint8_t* PutString(std::uint8_t* p, const std::string& text)
{
    p = PutU32(p, std::uint32_t(text.size()));
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    return p + text.size();
}

} // namespace jdwp
