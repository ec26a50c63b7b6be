// The text readers: decoding in every code page the program offers, INI
// files, and the VBScript parser.
#include "fuzz/FuzzEntries.h"

#include "app/shell/CEditorsCommandLineInfo.h"

#include "platform/base/codepage.h"
#include "platform/base/profile.h"
#include "platform/base/utf.h"
#include "platform/script/vbscript/VbsParser.h"

#include <array>
#include <climits>
#include <string>
#include <vector>

namespace vesk::fuzz {

namespace {

// The code pages a document can be opened in.
constexpr std::array<UINT, 14> kCodePages = {CP_ACP, CP_OEMCP, CP_UTF8, 1200, 1201, 1250, 1251, 1252,
                                            1253, 1254, 437, 850, 932, 936};

} // namespace

int CodePageText(const std::uint8_t* data, std::size_t size)
{
    // The first byte picks the code page; the rest is the text.
    if (size < 1 || size > INT_MAX) return 0;
    const UINT codePage = kCodePages[data[0] % kCodePages.size()];
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);
    if (codePage == 1200 || codePage == 1201) {
        IsTextUnicode(text, length, nullptr);
        return 0;
    }
    const int wide = MultiByteToWideChar(codePage, 0, text, length, nullptr, 0);
    if (wide <= 0) return 0;
    std::vector<WCHAR> out(static_cast<std::size_t>(wide));
    if (MultiByteToWideChar(codePage, 0, text, length, out.data(), wide) != wide) std::abort();
    // And back, as a save does.
    const int narrow = WideCharToMultiByte(codePage, 0, out.data(), wide, nullptr, 0, nullptr, nullptr);
    if (narrow > 0) {
        std::vector<char> again(static_cast<std::size_t>(narrow));
        if (WideCharToMultiByte(codePage, 0, out.data(), wide, again.data(), narrow, nullptr, nullptr) != narrow)
            std::abort();
    }
    return 0;
}

int IniFile(const std::uint8_t* data, std::size_t size)
{
    const std::u16string path = vesk::Utf8ToUtf16(WriteInput("settings.ini", data, size));
    std::vector<WCHAR> sections(4096);
    const DWORD n = GetPrivateProfileSectionNames(sections.data(), static_cast<DWORD>(sections.size()), path.c_str());
    // Every section's lines and every key's value, as the settings readers ask.
    for (DWORD at = 0; at < n && sections[at];) {
        const WCHAR* section = sections.data() + at;
        std::vector<WCHAR> lines(4096);
        GetPrivateProfileSection(section, lines.data(), static_cast<DWORD>(lines.size()), path.c_str());
        std::vector<WCHAR> keys(4096);
        const DWORD k = GetPrivateProfileString(section, nullptr, u"", keys.data(), static_cast<DWORD>(keys.size()),
                                                path.c_str());
        for (DWORD key = 0; key < k && keys[key];) {
            WCHAR value[256];
            GetPrivateProfileString(section, keys.data() + key, u"d", value, 256, path.c_str());
            GetPrivateProfileInt(section, keys.data() + key, 7, path.c_str());
            BYTE bytes[8];
            GetPrivateProfileStruct(section, keys.data() + key, bytes, sizeof bytes, path.c_str());
            while (key < k && keys[key]) ++key;
            ++key;
        }
        while (at < n && sections[at]) ++at;
        ++at;
    }
    return 0;
}

int VbsParser(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = vesk::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        vbs::Parse(text, false);
    } catch (const vbs::CompileError&) {
    }
    try {
        vbs::Parse(text, true);
    } catch (const vbs::CompileError&) {
    }
    return 0;
}

int CommandLine(const std::uint8_t* data, std::size_t size)
{
    // Words separated by NUL bytes, as the program's argv holds them; a word
    // starting with '-' is a switch.
    const std::u16string text = vesk::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size));
    CEditorsCommandLineInfo info;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(u'\0', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string word = text.substr(start, end - start);
        const bool last = end >= text.size();
        if (!word.empty() && word[0] == u'-') info.ParseParam(word.c_str() + 1, TRUE, last);
        else info.ParseParam(word.c_str(), FALSE, last);
        start = end + 1;
    }
    return 0;
}

} // namespace vesk::fuzz
