// Wide (UTF-16) string functions over char16_t, with ICU for case mapping and
// character classes so that non-ASCII text behaves as on Windows.
#pragma once

#include "platform/base/windef.h"

int lstrlen(LPCWSTR s);
int lstrcmp(LPCWSTR a, LPCWSTR b);
int lstrcmpi(LPCWSTR a, LPCWSTR b);
LPWSTR lstrcpy(LPWSTR dest, LPCWSTR src);
LPWSTR lstrcpyn(LPWSTR dest, LPCWSTR src, int maxChars);
LPWSTR lstrcat(LPWSTR dest, LPCWSTR src);

// In place; return the string (CharLower/CharUpper) or the count (…Buff).
LPWSTR CharLower(LPWSTR s);
LPWSTR CharUpper(LPWSTR s);
DWORD CharLowerBuff(LPWSTR s, DWORD length);
DWORD CharUpperBuff(LPWSTR s, DWORD length);

BOOL IsCharAlpha(WCHAR c);
BOOL IsCharAlphaNumeric(WCHAR c);
BOOL IsCharLower(WCHAR c);
BOOL IsCharUpper(WCHAR c);

namespace vesk {
// Simple (one unit to one unit) case mapping of a BMP character.
char16_t ToLower16(char16_t c);
char16_t ToUpper16(char16_t c);
// Case-insensitive comparison of counted strings: <0, 0, >0.
int CompareNoCase16(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb);
} // namespace vesk
