/*
 * Keeps one process-wide map from string id to text and serves LoadString from it. Registration
 * takes the lock exclusively and lookups share it, so threads can read side by side. The map holds
 * views of the static texts, and a returned pointer stays usable after the lock is released.
 */
#include "platform/base/stringtable.h"

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

namespace vesk {
namespace {

struct StringTable {
    std::shared_mutex lock;
    std::unordered_map<UINT, std::u16string_view> strings;
};

// Constructed on first use: tables register from static initialisers in
// other translation units, in no particular order.
StringTable& Table()
{
    static StringTable* table = new StringTable; // never destroyed: lookups may run during exit
    return *table;
}

} // namespace

void RegisterStringTable(const StringTableEntry* entries, std::size_t count)
{
    if (!entries) return;
    StringTable& table = Table();
    std::unique_lock guard(table.lock);
    for (std::size_t i = 0; i < count; ++i) {
        // A null text is stored as an empty one. It replaces an earlier text of that id, and
        // lookups then report the id as not found.
        const char16_t* text = entries[i].text ? entries[i].text : u"";
        table.strings[entries[i].id] = std::u16string_view(text);
    }
}

const char16_t* FindStringResource(UINT id, int* length)
{
    StringTable& table = Table();
    std::shared_lock guard(table.lock);
    const auto it = table.strings.find(id);
    if (it == table.strings.end() || it->second.empty()) {
        if (length) *length = 0;
        return nullptr;
    }
    // The view was built from a pointer, so its length stops at the first NUL, and data() is
    // NUL-terminated.
    if (length) *length = static_cast<int>(it->second.size());
    return it->second.data();
}

} // namespace vesk

int LoadString(HINSTANCE, UINT id, LPWSTR buffer, int cchBufferMax)
{
    if (!buffer || cchBufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    int length = 0;
    const char16_t* text = vesk::FindStringResource(id, &length);
    if (cchBufferMax == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = text;
        if (!text) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return length;
    }
    if (!text) {
        buffer[0] = 0;
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // One place is kept for the NUL: a text of 10 units with room for 5 copies 4, and with room
    // for 1 copies none.
    const int n = length < cchBufferMax - 1 ? length : cchBufferMax - 1;
    std::memcpy(buffer, text, static_cast<std::size_t>(n) * sizeof(char16_t));
    buffer[n] = 0;
    return n;
}
