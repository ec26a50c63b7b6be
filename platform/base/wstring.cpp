#include "platform/base/wstring.h"

#include "platform/base/utf.h"

#include <unicode/uchar.h>

namespace vesk {

char16_t ToLower16(char16_t c)
{
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const UChar32 r = u_tolower(c);
    return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

char16_t ToUpper16(char16_t c)
{
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const UChar32 r = u_toupper(c);
    return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

int CompareNoCase16(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb)
{
    const std::size_t n = na < nb ? na : nb;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ca = ToLower16(a[i]);
        const char16_t cb = ToLower16(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

} // namespace vesk

int lstrlen(LPCWSTR s) { return static_cast<int>(vesk::StrLen16(s)); }

int lstrcmp(LPCWSTR a, LPCWSTR b)
{
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) { ++a; ++b; }
    return *a == *b ? 0 : (*a < *b ? -1 : 1);
}

int lstrcmpi(LPCWSTR a, LPCWSTR b)
{
    if (!a) a = u"";
    if (!b) b = u"";
    return vesk::CompareNoCase16(a, vesk::StrLen16(a), b, vesk::StrLen16(b));
}

LPWSTR lstrcpy(LPWSTR dest, LPCWSTR src)
{
    if (!dest) return nullptr;
    if (!src) src = u"";
    LPWSTR d = dest;
    while ((*d++ = *src++)) {}
    return dest;
}

LPWSTR lstrcpyn(LPWSTR dest, LPCWSTR src, int maxChars)
{
    if (!dest || maxChars <= 0) return dest;
    if (!src) src = u"";
    int i = 0;
    for (; i < maxChars - 1 && src[i]; ++i) dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

LPWSTR lstrcat(LPWSTR dest, LPCWSTR src)
{
    if (!dest) return nullptr;
    lstrcpy(dest + vesk::StrLen16(dest), src);
    return dest;
}

DWORD CharLowerBuff(LPWSTR s, DWORD length)
{
    if (!s) return 0;
    for (DWORD i = 0; i < length; ++i) s[i] = vesk::ToLower16(s[i]);
    return length;
}

DWORD CharUpperBuff(LPWSTR s, DWORD length)
{
    if (!s) return 0;
    for (DWORD i = 0; i < length; ++i) s[i] = vesk::ToUpper16(s[i]);
    return length;
}

LPWSTR CharLower(LPWSTR s)
{
    CharLowerBuff(s, static_cast<DWORD>(vesk::StrLen16(s)));
    return s;
}

LPWSTR CharUpper(LPWSTR s)
{
    CharUpperBuff(s, static_cast<DWORD>(vesk::StrLen16(s)));
    return s;
}

BOOL IsCharAlpha(WCHAR c) { return u_isalpha(c) ? TRUE : FALSE; }
BOOL IsCharAlphaNumeric(WCHAR c) { return u_isalnum(c) ? TRUE : FALSE; }
BOOL IsCharLower(WCHAR c) { return u_islower(c) ? TRUE : FALSE; }
BOOL IsCharUpper(WCHAR c) { return u_isupper(c) ? TRUE : FALSE; }
