// The text readers: decoding in every code page the program offers, INI
// files, the registry file, the VBScript parser, the command line and the
// requests a second start hands to the running program.
#include "fuzz/FuzzEntries.h"

#include "app/shell/CEditorsCommandLineInfo.h"
#include "app/shell/ShellRequest.h"
#include "app/shell/SingleInstance.h"

#include "platform/base/codepage.h"
#include "platform/base/profile.h"
#include "platform/base/registry.h"
#include "platform/base/shellfolders.h"
#include "platform/base/utf.h"
#include "platform/script/vbscript/VbsParser.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <fstream>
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

namespace {

// Every subkey and value below a key, as the settings readers walk them.
void WalkKey(HKEY key, int depth, int& budget)
{
    if (depth > 16) return;
    DWORD subKeys = 0, values = 0, longestName = 0, longestValueName = 0, longestValue = 0;
    if (RegQueryInfoKey(key, nullptr, nullptr, nullptr, &subKeys, &longestName, nullptr, &values, &longestValueName,
                        &longestValue, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    for (DWORD i = 0; i < values && --budget > 0; ++i) {
        std::vector<WCHAR> name(longestValueName + 1);
        std::vector<BYTE> data(longestValue + 2);
        DWORD nameSize = static_cast<DWORD>(name.size()), dataSize = static_cast<DWORD>(data.size()), type = 0;
        if (RegEnumValue(key, i, name.data(), &nameSize, nullptr, &type, data.data(), &dataSize) != ERROR_SUCCESS)
            std::abort();  // the sizes the key gave are enough
        if (std::char_traits<char16_t>::length(name.data()) != nameSize) continue;  // a zero inside the name
        DWORD again = 0;
        if (RegQueryValueEx(key, name.data(), nullptr, &type, nullptr, &again) != ERROR_SUCCESS || again != dataSize)
            std::abort();
    }
    for (DWORD i = 0; i < subKeys && --budget > 0; ++i) {
        std::vector<WCHAR> name(longestName + 1);
        DWORD nameSize = static_cast<DWORD>(name.size());
        if (RegEnumKeyEx(key, i, name.data(), &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            std::abort();
        if (std::char_traits<char16_t>::length(name.data()) != nameSize) continue;
        HKEY child = nullptr;
        if (RegOpenKeyEx(key, name.data(), 0, KEY_READ, &child) != ERROR_SUCCESS) std::abort();
        WalkKey(child, depth + 1, budget);
        RegCloseKey(child);
    }
}

} // namespace

int RegistryFile(const std::uint8_t* data, std::size_t size)
{
    // The registry file as another run of the program left it, read afresh.
    SetUpOnce();
    const std::string folder = vesk::ProgramConfigFolder();
    vesk::CreateFolderTree(folder);
    {
        std::ofstream out(folder + "/registry.txt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vesk::ResetRegistryForTests();
    int budget = 4096;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS}) WalkKey(root, 0, budget);
    // A change is written back and reads again.
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, u"Software\\Fuzz", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
        const DWORD one = 1;
        RegSetValueEx(key, u"Seen", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        RegCloseKey(key);
    }
    vesk::ResetRegistryForTests();
    budget = 4096;
    WalkKey(HKEY_CURRENT_USER, 0, budget);
    vesk::ResetRegistryForTests();
    return 0;
}

int HandOver(const std::uint8_t* data, std::size_t size)
{
    // A record as another start of the program sends it: the first byte is
    // the record's number, the rest its bytes.
    if (size < 1) return 0;
    COPYDATASTRUCT record {};
    record.dwData = data[0];
    record.cbData = static_cast<DWORD>(size - 1);
    std::vector<BYTE> bytes(data + 1, data + size);
    record.lpData = bytes.empty() ? nullptr : bytes.data();
    CString text;
    if (!ReadHandOverRequest(&record, text)) return 0;
    CEditorsCommandLineInfo info;
    const ShellRequestKind kind = ParseShellRequest(text, info);
    // A request the program accepts can be made again from what it read.
    CString again;
    if (kind == ShellRequestKind::open && BuildOpenRequest(info, again)) {
        CEditorsCommandLineInfo reread;
        ParseShellRequest(again, reread);
    } else if (kind == ShellRequestKind::exec && BuildExecRequest(info, again)) {
        CEditorsCommandLineInfo reread;
        ParseShellRequest(again, reread);
    }
    return 0;
}

} // namespace vesk::fuzz
