// Files as the program stores them, written by the program checks and the
// benchmarks before the program starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

// Sites.bin, the defined FTP sites, and the little-endian pieces it is
// made of (the FTP checks compose their own cases from them).
namespace sitesfile {

inline std::string U32(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)}; }
inline std::string U16(unsigned v) { return {char(v & 0xFF), char((v >> 8) & 0xFF)}; }
inline std::string Str(const std::string& ascii)
{
    std::string out = "\xFF\xFE\xFF";
    out += char(ascii.size());
    for (char c : ascii) out += U16(static_cast<unsigned char>(c));
    return out;
}

// One record of Sites.bin for the user bob in "/", its two-letter password
// ("pw" unless given) scrambled with the first and last entries of the
// program's table when it is saved.
struct SiteRecord {
    std::string name = "web";
    std::string address = "127.0.0.1";
    unsigned port = 21;
    bool passive = false;
    std::string postSaveScript;
    bool lastUsed = false;
    bool savePassword = true;
    std::string password = "pw";
    std::string localDirectory;

    std::string Bytes() const
    {
        const std::string scrambled =
            savePassword ? U32(2) + U16(char16_t(password[0]) ^ 0xCB50) + U16(char16_t(password[1]) ^ 0x3A71)
                         : std::string();
        return U32(2) + Str(name) + Str("/") + Str(address) + Str("bob") + Str("") + Str("") + U16(port) +
               U32(savePassword ? 1 : 0) + U32(passive ? 1 : 0) + U32(lastUsed ? 1 : 0) + scrambled +
               Str(localDirectory) + Str(postSaveScript);
    }
};

// Sites.bin: the file version, the records and the end record.
inline std::string SitesFileOf(const std::vector<SiteRecord>& sites)
{
    std::string all = U32(2);
    for (const SiteRecord& site : sites) all += site.Bytes();
    return all + U32(2) + Str("") + Str("") + Str("") + Str("") + Str("") + Str("") + U16(0) + U32(1) + U32(0) +
           U32(0) + U32(0) + Str("") + Str("");
}

// Sites.bin with the one site "web".
inline std::string SitesFile(unsigned port, bool passive, const std::string& postSaveScript = {}, bool lastUsed = false,
                      bool savePassword = true)
{
    SiteRecord web;
    web.port = port;
    web.passive = passive;
    web.postSaveScript = postSaveScript;
    web.lastUsed = lastUsed;
    web.savePassword = savePassword;
    return SitesFileOf({web});
}

} // namespace sitesfile

} // namespace progtest
