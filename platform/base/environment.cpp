/*
 * Gives the program Windows-style access to the C library's environment, converting between its
 * UTF-8 entries and UTF-16 text. Lookups end in FindEntryLocked, which walks environ and returns a
 * pointer into it; ValueLocked copies the value out before the lock is dropped. The functions that
 * touch environ take the mutex themselves and use the Locked helpers while holding it. Lookup and
 * removal ignore case when no exact name exists.
 */
#include "platform/base/environment.h"

#include "platform/base/utf.h"
#include "platform/base/wstring.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

extern char** environ;

namespace {

// Not recursive: code that already holds it must use ValueLocked or FindEntryLocked, since calling
// GetEnv there would lock it twice.
std::mutex& EnvMutex()
{
    static std::mutex m;
    return m;
}

bool SameNameNoCase(std::u16string_view a, std::u16string_view b)
{
    return vesk::CompareNoCase16(a.data(), a.size(), b.data(), b.size()) == 0;
}

// Finds a variable by exact name, then without regard to case. Returns the
// "NAME=value" entry or null. Caller holds the lock.
const char* FindEntryLocked(const std::string& name)
{
    if (name.empty() || name.find('=') != std::string::npos) return nullptr;
    const std::u16string wide = vesk::Utf8ToUtf16(name);
    // First case-insensitive match, used only after the whole table has been searched for an exact
    // one. With Path=/a before PATH=/b, asking for PATH gives /b and asking for path gives /a.
    const char* loose = nullptr;
    for (char** e = environ; e && *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        const std::string_view entryName(*e, static_cast<std::size_t>(eq - *e));
        if (entryName == name) return *e;
        if (!loose && SameNameNoCase(vesk::Utf8ToUtf16(entryName), wide)) loose = *e;
    }
    return loose;
}

std::optional<std::string> ValueLocked(const std::string& name)
{
    const char* entry = FindEntryLocked(name);
    if (!entry) return std::nullopt;
    return std::string(std::strchr(entry, '=') + 1);
}

} // namespace

namespace vesk {

std::optional<std::string> GetEnv(const char* name)
{
    if (!name) return std::nullopt;
    std::lock_guard lock(EnvMutex());
    return ValueLocked(name);
}

std::vector<std::string> EnvironmentSnapshot()
{
    std::lock_guard lock(EnvMutex());
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
    return out;
}

// An empty stretch becomes ".", and start may equal the list's size so that a trailing colon still
// yields its entry: "/bin::/usr:" gives /bin, ., /usr and . while an empty list gives one dot.
std::vector<std::string> SplitSearchList(const std::string& list)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        out.push_back(end == start ? "." : list.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

} // namespace vesk

DWORD GetEnvironmentVariable(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::optional<std::string> value;
    {
        std::lock_guard lock(EnvMutex());
        value = ValueLocked(vesk::Utf16ToUtf8(name));
    }
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    const std::u16string wide = vesk::Utf8ToUtf16(*value);
    // The size counts the NUL: for the value abc a size of 3 returns 4 and writes nothing, a size
    // of 4 copies and returns 3.
    if (!buffer || wide.size() + 1 > size) return static_cast<DWORD>(wide.size() + 1);
    wide.copy(buffer, wide.size());
    buffer[wide.size()] = 0;
    // An empty value returns 0 too; a cleared last error tells it from a missing one.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(wide.size());
}

BOOL SetEnvironmentVariable(LPCWSTR name, LPCWSTR value)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string narrow = vesk::Utf16ToUtf8(name);
    // '=' may only begin a name (the hidden per-drive entries); a NUL cannot be stored.
    if (narrow.find('=', 1) != std::string::npos || narrow[0] == '=') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(EnvMutex());
    if (!value) {
        const char* entry = FindEntryLocked(narrow);
        if (entry) {
            // unsetenv matches case exactly, so the entry's own spelling is passed, copied because
            // entry points into the environment being changed.
            const std::string actual(entry, static_cast<std::size_t>(std::strchr(entry, '=') - entry));
            unsetenv(actual.c_str());
        }
        return TRUE;
    }
    if (setenv(narrow.c_str(), vesk::Utf16ToUtf8(value).c_str(), 1) != 0) return FailFromErrno(errno);
    return TRUE;
}

DWORD ExpandEnvironmentStrings(LPCWSTR source, LPWSTR destination, DWORD size)
{
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string_view src(source, vesk::StrLen16(source));
    std::u16string out;
    {
        std::lock_guard lock(EnvMutex());
        std::size_t i = 0;
        while (i < src.size()) {
            if (src[i] != u'%') {
                out += src[i++];
                continue;
            }
            const std::size_t close = src.find(u'%', i + 1);
            if (close == std::u16string_view::npos) {
                out.append(src.substr(i));
                break;
            }
            const std::u16string_view name = src.substr(i + 1, close - i - 1);
            std::optional<std::string> value;
            if (!name.empty()) value = ValueLocked(vesk::Utf16ToUtf8(name));
            if (value) out += vesk::Utf8ToUtf16(*value);
            else out.append(src.substr(i, close - i + 1));
            // Scanning resumes after the closing percent sign, which therefore does not open
            // another name: with x unknown, %x%HOME% stays as written whatever HOME holds.
            i = close + 1;
        }
    }
    const DWORD needed = static_cast<DWORD>(out.size() + 1);
    if (destination && size >= needed) {
        out.copy(destination, out.size());
        destination[out.size()] = 0;
    }
    return needed;
}

LPWCH GetEnvironmentStrings()
{
    std::u16string block;
    for (const std::string& entry : vesk::EnvironmentSnapshot()) {
        block += vesk::Utf8ToUtf16(entry);
        block += u'\0';
    }
    block += u'\0';
    // With no variables the block is still two NULs; with A=1 alone it is those three characters
    // and two NULs.
    if (block.size() == 1) block += u'\0';
    auto* out = new (std::nothrow) WCHAR[block.size()];
    if (!out) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    block.copy(out, block.size());
    return out;
}

// Takes only a block from GetEnvironmentStrings, as the array delete must match its new[]; null is
// accepted.
BOOL FreeEnvironmentStrings(LPWCH block)
{
    delete[] block;
    return TRUE;
}
