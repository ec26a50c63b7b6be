// Building archive bytes by hand, as the documented layouts give them.
#pragma once

#include <initializer_list>
#include <string>

namespace archive_bytes {

using Bytes = std::string;

inline Bytes S(std::initializer_list<int> bytes)
{
    Bytes out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}

inline Bytes I32(int v) { return Bytes(reinterpret_cast<const char*>(&v), 4); }

// An archive string in the wide form (FF FE FF, length, UTF-16LE).
inline Bytes WStr(const std::u16string& text)
{
    Bytes out = S({0xFF, 0xFE, 0xFF});
    if (text.size() < 255) {
        out.push_back(static_cast<char>(text.size()));
    } else {
        out += S({0xFF});
        const auto n = static_cast<unsigned short>(text.size());
        out += Bytes(reinterpret_cast<const char*>(&n), 2);
    }
    return out + Bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// A VARIANT record of a 4-byte integer, and of a string of ASCII text.
inline Bytes I4Value(int v) { return S({0x03, 0x00}) + I32(v); }
inline Bytes BStrValue(const std::string& text)
{
    Bytes out = S({0x08, 0x00}) + I32(static_cast<int>(text.size() * 2));
    for (char c : text) {
        out.push_back(c);
        out.push_back(0);
    }
    return out;
}

inline const Bytes kEnd = S({0xFF, 0xFE, 0xFF, 0x00});

} // namespace archive_bytes
