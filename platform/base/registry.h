// The registry, kept in one text file of the user: <config folder>/registry.txt
// (see vesk::ProgramConfigFolder). HKEY_CURRENT_USER, HKEY_CLASSES_ROOT,
// HKEY_LOCAL_MACHINE and HKEY_USERS are separate trees of that file; writes
// to any of them are kept there.
//
// The file is read at first use and again whenever another process replaced
// it; every change rewrites it atomically. A file that cannot be parsed is
// moved aside as registry.txt.bad, reported on stderr, and the registry
// starts empty. Key and value names compare without regard to case and keep
// the case they were created with. Subkeys enumerate in name order, values
// in the order they were first set. Calls return their error (ERROR_*)
// rather than setting the last error. All calls are thread-safe.
//
// An open key names its path: a key deleted while open answers
// ERROR_KEY_DELETED to later calls through that handle.
#pragma once

#include "platform/base/windef.h"

using REGSAM = DWORD;
using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000000))))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000001))))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000002))))
#define HKEY_USERS (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(0x80000003))))

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

LSTATUS RegOpenKeyEx(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LSTATUS RegOpenKey(HKEY key, LPCWSTR subKey, PHKEY result);
LSTATUS RegCreateKeyEx(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options,
                       REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition);
LSTATUS RegCreateKey(HKEY key, LPCWSTR subKey, PHKEY result);
LSTATUS RegCloseKey(HKEY key);
LSTATUS RegFlushKey(HKEY key);

// Null data returns the size; a buffer too small gives ERROR_MORE_DATA with
// the size needed. Sizes are in bytes; strings count their stored NUL.
LSTATUS RegQueryValueEx(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                        LPDWORD dataSize);
LSTATUS RegSetValueEx(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                      DWORD dataSize);
LSTATUS RegDeleteValue(HKEY key, LPCWSTR valueName);
// Fails with ERROR_ACCESS_DENIED while the key has subkeys.
LSTATUS RegDeleteKey(HKEY key, LPCWSTR subKey);
// Removes a subkey with everything below it; a null subKey empties the key itself.
LSTATUS RegDeleteTree(HKEY key, LPCWSTR subKey);

// Name sizes are in characters: in, the buffer including the NUL; out, the
// name without it.
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved,
                     LPWSTR keyClass, LPDWORD classSize, FILETIME* lastWriteTime);
LSTATUS RegEnumKey(HKEY key, DWORD index, LPWSTR name, DWORD nameSize);
LSTATUS RegEnumValue(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved,
                     LPDWORD type, LPBYTE data, LPDWORD dataSize);
LSTATUS RegQueryInfoKey(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                        LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values,
                        LPDWORD maxValueNameLength, LPDWORD maxValueLength, LPDWORD securityDescriptorSize,
                        FILETIME* lastWriteTime);

// The default (unnamed) value of a subkey as a string; sizes in bytes. An
// unset default reads as an empty string.
LSTATUS RegQueryValue(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG dataSize);
// Sets the default value of a subkey (created when missing); type must be REG_SZ.
LSTATUS RegSetValue(HKEY key, LPCWSTR subKey, DWORD type, LPCWSTR data, DWORD dataSize);

namespace vesk {
// Drops the in-memory registry, as a restart of the program would: the next
// call reads the file again (from the configuration folder then in force).
void ResetRegistryForTests();
} // namespace vesk
