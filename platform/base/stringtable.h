// The program's string table. Resources are C++ tables in res/ that register
// themselves during static initialisation; LoadString finds a string by id
// in every registered table (all modules share one table, so the instance
// handle is not consulted).
#pragma once

#include "platform/base/windef.h"

#include <cstddef>

namespace vesk {

struct StringTableEntry {
    UINT id;
    const char16_t* text;
};

// Registers `count` entries. The entries and their texts must live as long
// as the program (static tables): the table keeps pointers to them. A later
// registration of an id replaces the earlier text.
void RegisterStringTable(const StringTableEntry* entries, std::size_t count);

// The text registered for `id` and its length, or NULL when there is none.
// An empty text counts as none, as an empty string resource does.
const char16_t* FindStringResource(UINT id, int* length);

} // namespace vesk

// Copies the string `id` into `buffer` (at most cchBufferMax - 1 characters
// and a terminating NUL) and returns the number of characters copied without
// the NUL. With cchBufferMax == 0, `buffer` is taken as an LPCWSTR* and
// receives a read-only pointer to the text itself (NUL-terminated here);
// the return value is then its full length. An unknown id returns 0 with
// ERROR_RESOURCE_NAME_NOT_FOUND (and an empty buffer when one was given);
// a NULL buffer or a negative size returns 0 with ERROR_INVALID_PARAMETER.
int LoadString(HINSTANCE instance, UINT id, LPWSTR buffer, int cchBufferMax);
