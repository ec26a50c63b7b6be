// Files as the program stores them, written by the program checks and the
// benchmarks before the program starts.
#pragma once

#include <cstdint>
#include <string>

namespace progtest {

// A text as the program's archives store it: the UTF-16 marker, the length
// (one byte, or 0xFF and two more) and the characters (ASCII here).
inline std::string StoredText(const std::string& text)
{
    std::string out = "\xFF\xFE\xFF";
    if (text.size() < 255) {
        out.push_back(static_cast<char>(text.size()));
    } else {
        out.push_back('\xFF');
        out.push_back(static_cast<char>(text.size() & 0xFF));
        out.push_back(static_cast<char>(text.size() >> 8));
    }
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// Hotkeys.bin holding one hot key: the version, one record (script path, key
// text, modifier flags, virtual key, run-asynchronously off, two empty texts,
// three numbers) and the empty end record.
inline std::string HotkeysFileBytes(const std::string& scriptPath, const std::string& keys, int modifiers, int key)
{
    std::string out;
    auto integer = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    integer(1);
    out += StoredText(scriptPath);
    out += StoredText(keys);
    integer(static_cast<std::uint32_t>(modifiers));
    integer(static_cast<std::uint32_t>(key));
    integer(0);
    out += StoredText("");
    out += StoredText("");
    integer(0);
    integer(0);
    integer(0);
    return out;
}

} // namespace progtest
