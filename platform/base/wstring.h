// Wide (UTF-16) string functions over char16_t, with ICU for case mapping and
// character classes so that non-ASCII text behaves as on Windows.
#pragma once

#include "platform/base/windef.h"

#include <cstddef>
// The C library's wide functions first, so that the standard library's own
// references to them (std::wcstol in std::stol...) never see our overloads.
#include <cwchar>
#include <cwctype>

int lstrlen(LPCWSTR s);
int lstrcmp(LPCWSTR a, LPCWSTR b);
int lstrcmpi(LPCWSTR a, LPCWSTR b);
LPWSTR lstrcpy(LPWSTR dest, LPCWSTR src);
LPWSTR lstrcpyn(LPWSTR dest, LPCWSTR src, int maxChars);
LPWSTR lstrcat(LPWSTR dest, LPCWSTR src);

// In place; return the string (CharLower/CharUpper) or the count (…Buff).
// CharLower/CharUpper also convert one character passed as the pointer's
// value (high word zero), returned the same way.
LPWSTR CharLower(LPWSTR s);
LPWSTR CharUpper(LPWSTR s);
DWORD CharLowerBuff(LPWSTR s, DWORD length);
DWORD CharUpperBuff(LPWSTR s, DWORD length);

BOOL IsCharAlpha(WCHAR c);
BOOL IsCharAlphaNumeric(WCHAR c);
BOOL IsCharLower(WCHAR c);
BOOL IsCharUpper(WCHAR c);

// Moves over one user-perceived character: a surrogate pair and any
// combining marks that follow stay together.
LPWSTR CharNext(LPCWSTR s);
LPWSTR CharPrev(LPCWSTR start, LPCWSTR current);

// ---------------------------------------------------------------------------
// The wide C runtime over char16_t. These overload the wchar_t functions of
// the C library. A null string reads as empty; a null destination gives null.
std::size_t wcslen(const char16_t* s);
char16_t* wcscpy(char16_t* dest, const char16_t* src);
char16_t* wcsncpy(char16_t* dest, const char16_t* src, std::size_t count);
char16_t* wcscat(char16_t* dest, const char16_t* src);
char16_t* wcsncat(char16_t* dest, const char16_t* src, std::size_t count);
int wcscmp(const char16_t* a, const char16_t* b);
int wcsncmp(const char16_t* a, const char16_t* b, std::size_t count);
int _wcsicmp(const char16_t* a, const char16_t* b);
int _wcsnicmp(const char16_t* a, const char16_t* b, std::size_t count);
// Collation of the locale setlocale() chose for LC_COLLATE: <0, 0, >0. In
// the "C" locale that is the code-unit order, as in the Windows runtime.
int wcscoll(const char16_t* a, const char16_t* b);
int _wcsicoll(const char16_t* a, const char16_t* b);
const char16_t* wcschr(const char16_t* s, char16_t c);
char16_t* wcschr(char16_t* s, char16_t c);
const char16_t* wcsrchr(const char16_t* s, char16_t c);
char16_t* wcsrchr(char16_t* s, char16_t c);
const char16_t* wcsstr(const char16_t* s, const char16_t* find);
char16_t* wcsstr(char16_t* s, const char16_t* find);
const char16_t* wcspbrk(const char16_t* s, const char16_t* set);
char16_t* wcspbrk(char16_t* s, const char16_t* set);
std::size_t wcsspn(const char16_t* s, const char16_t* set);
std::size_t wcscspn(const char16_t* s, const char16_t* set);
char16_t* _wcslwr(char16_t* s);
char16_t* _wcsupr(char16_t* s);
// A malloc'ed copy (free() it); null for null.
char16_t* _wcsdup(const char16_t* s);

// LONG and ULONG are 32 bits as on Windows: out-of-range values clamp there
// (errno ERANGE), and wcstoul negates a leading '-' within 32 bits.
LONG wcstol(const char16_t* s, char16_t** end, int base);
ULONG wcstoul(const char16_t* s, char16_t** end, int base);
LONGLONG _wcstoi64(const char16_t* s, char16_t** end, int base);
ULONGLONG _wcstoui64(const char16_t* s, char16_t** end, int base);
double wcstod(const char16_t* s, char16_t** end);
int _wtoi(const char16_t* s);
LONG _wtol(const char16_t* s);
LONGLONG _wtoi64(const char16_t* s);
double _wtof(const char16_t* s);
// Digits in the radix (2-36, lower-case letters) into `buffer`; a negative
// value has a '-' only in radix 10.
char16_t* _itow(int value, char16_t* buffer, int radix);
char16_t* _ltow(LONG value, char16_t* buffer, int radix);
char16_t* _ultow(ULONG value, char16_t* buffer, int radix);
char16_t* _i64tow(LONGLONG value, char16_t* buffer, int radix);
char16_t* _ui64tow(ULONGLONG value, char16_t* buffer, int radix);

// strftime over char16_t in the runtime's own forms (vesk::FormatTime: '#'
// for the long %#c and %#x and for numbers without leading zeros). Returns
// the units written without the terminator, or 0 (and an empty string) when
// `size` is too small.
std::size_t wcsftime(char16_t* out, std::size_t size, const char16_t* format, const struct tm* time);

// Character classes and simple case mapping from Unicode data. iswdigit and
// iswxdigit accept the ASCII digits only, as the parsing functions do.
// The int forms take a character held in an int (as read with a cast or
// from a loop counter) without ambiguity against the wint_t C functions.
int iswalpha(char16_t c);
int iswalnum(char16_t c);
int iswdigit(char16_t c);
int iswxdigit(char16_t c);
int iswspace(char16_t c);
int iswupper(char16_t c);
int iswlower(char16_t c);
int iswpunct(char16_t c);
int iswcntrl(char16_t c);
int iswprint(char16_t c);
int iswgraph(char16_t c);
char16_t towlower(char16_t c);
char16_t towupper(char16_t c);
int iswalpha(int c);
int iswalnum(int c);
int iswdigit(int c);
int iswxdigit(int c);
int iswspace(int c);
int iswupper(int c);
int iswlower(int c);
int iswpunct(int c);
int iswcntrl(int c);
int iswprint(int c);
int iswgraph(int c);
int towlower(int c);
int towupper(int c);

namespace vesk {
// Simple (one unit to one unit) case mapping of a BMP character.
char16_t ToLower16(char16_t c);
char16_t ToUpper16(char16_t c);
// Case-insensitive comparison of counted strings: <0, 0, >0.
int CompareNoCase16(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb);
} // namespace vesk
