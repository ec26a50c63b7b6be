/*
 * Wide-string calls in the style of Windows and the C runtime, over zero-terminated char16_t text.
 * Case-insensitive comparison and case conversion both rest on the one-unit mappings ToLower16 and
 * ToUpper16, so they never change a string's length. Most C-runtime names forward to the
 * Windows-style function or to an overload that does the work. Integer parsing runs in two stages:
 * ParseInteger reads the text into a sign and a 64-bit magnitude, then SignedResult or
 * UnsignedResult fits that to the width asked for. FormatInteger is the way back to text for each
 * integer type.
 */
#include "platform/base/wstring.h"

#include "platform/base/format.h"
#include "platform/base/locale.h"
#include "platform/base/utf.h"

#include <cerrno>
#include <cstdint>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <locale.h>
#include <string>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace vesk {

char16_t ToLower16(char16_t c)
{
    // ASCII is settled without ICU: 'A' (0x41) plus 32 is 'a' (0x61).
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    // Half of a surrogate pair has no case of its own, so it passes through unchanged and the pair
    // stays intact.
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const UChar32 r = u_tolower(c);
    // A mapping that needs more than 16 bits cannot replace a single unit, so the character is
    // kept as it is.
    return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

char16_t ToUpper16(char16_t c)
{
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    // This is the simple mapping, one character to one: U+00DF (sharp s), whose full upper case is
    // "SS", stays as it is.
    const UChar32 r = u_toupper(c);
    return r <= 0xFFFF ? static_cast<char16_t>(r) : c;
}

// The order is that of the lowered code units, not a linguistic one. Since letters compare in
// lower case, '_' (0x5F) sorts before 'Z', which counts as 'z' (0x7A).
int CompareNoCase16(const char16_t* a, std::size_t na, const char16_t* b, std::size_t nb)
{
    const std::size_t n = na < nb ? na : nb;
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t ca = ToLower16(a[i]);
        const char16_t cb = ToLower16(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    // With the common part equal, the shorter string sorts first: "ab" against "ABC" gives -1.
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

} // namespace vesk

int lstrlen(LPCWSTR s) { return static_cast<int>(vesk::StrLen16(s)); }

int lstrcmp(LPCWSTR a, LPCWSTR b)
{
    if (!a) a = u"";
    if (!b) b = u"";
    // Testing *a is enough to stop at either end: if b ends first, its zero differs from *a and
    // the loop stops there.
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
    // The condition tests the unit just stored, so the terminator is copied before the loop ends.
    // `dest` must have room for it.
    while ((*d++ = *src++)) {}
    return dest;
}

LPWSTR lstrcpyn(LPWSTR dest, LPCWSTR src, int maxChars)
{
    // With no room even for a terminator, `dest` is left untouched.
    if (!dest || maxChars <= 0) return dest;
    if (!src) src = u"";
    int i = 0;
    // One unit is held back for the terminator: maxChars 4 with "abcdef" stores "abc" and a zero.
    for (; i < maxChars - 1 && src[i]; ++i) dest[i] = src[i];
    dest[i] = 0;
    return dest;
}

LPWSTR lstrcat(LPWSTR dest, LPCWSTR src)
{
    if (!dest) return nullptr;
    // A null `src` is read as empty by lstrcpy, so `dest` keeps its text.
    lstrcpy(dest + vesk::StrLen16(dest), src);
    return dest;
}

DWORD CharLowerBuff(LPWSTR s, DWORD length)
{
    if (!s) return 0;
    // The count alone ends the loop. A zero unit inside the range maps to itself and the
    // conversion goes on behind it.
    for (DWORD i = 0; i < length; ++i) s[i] = vesk::ToLower16(s[i]);
    return length;
}

DWORD CharUpperBuff(LPWSTR s, DWORD length)
{
    if (!s) return 0;
    for (DWORD i = 0; i < length; ++i) s[i] = vesk::ToUpper16(s[i]);
    return length;
}

namespace {
// CharLower/CharUpper also take a single character in place of the pointer
// (a value whose high word is zero) and give the converted character back
// the same way.
bool IsCharInPointer(LPWSTR s) { return (reinterpret_cast<std::uintptr_t>(s) >> 16) == 0; }
// Widening through uintptr_t leaves the upper bits zero, so the result again passes
// IsCharInPointer.
LPWSTR CharAsPointer(char16_t c) { return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(c)); }
char16_t CharFromPointer(LPWSTR s) { return static_cast<char16_t>(reinterpret_cast<std::uintptr_t>(s)); }
} // namespace

LPWSTR CharLower(LPWSTR s)
{
    // A null pointer also takes this path: it reads as character 0, maps to 0 and comes back as
    // null, so the length is never taken of a null string.
    if (IsCharInPointer(s)) return CharAsPointer(vesk::ToLower16(CharFromPointer(s)));
    CharLowerBuff(s, static_cast<DWORD>(vesk::StrLen16(s)));
    return s;
}

LPWSTR CharUpper(LPWSTR s)
{
    if (IsCharInPointer(s)) return CharAsPointer(vesk::ToUpper16(CharFromPointer(s)));
    CharUpperBuff(s, static_cast<DWORD>(vesk::StrLen16(s)));
    return s;
}

BOOL IsCharAlpha(WCHAR c) { return u_isalpha(c) ? TRUE : FALSE; }
BOOL IsCharAlphaNumeric(WCHAR c) { return u_isalnum(c) ? TRUE : FALSE; }
BOOL IsCharLower(WCHAR c) { return u_islower(c) ? TRUE : FALSE; }
BOOL IsCharUpper(WCHAR c) { return u_isupper(c) ? TRUE : FALSE; }

// ---------------------------------------------------------------------------
// Characters

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// The code point at p and the units it takes.
UChar32 CodePointAt(const char16_t* p, int& units)
{
    // p[1] is read only after a high surrogate, which is not a terminator, so the read stays
    // within the string. D83D DE00 gives U+1F600 and two units.
    if (IsHighSurrogate(p[0]) && IsLowSurrogate(p[1])) {
        units = 2;
        return U16_GET_SUPPLEMENTARY(p[0], p[1]);
    }
    // An unpaired half counts as one unit, so a caller that adds `units` moves forward even
    // through malformed text.
    units = 1;
    return p[0];
}

// Only nonspacing and enclosing marks count. Spacing combining marks are characters of their own
// here.
bool IsNonSpacingMark(UChar32 c) { return (U_GET_GC_MASK(c) & (U_GC_MN_MASK | U_GC_ME_MASK)) != 0; }

const char16_t* Safe(const char16_t* s) { return s ? s : u""; }

} // namespace

LPWSTR CharNext(LPCWSTR s)
{
    if (!s) return nullptr;
    // At the terminator the pointer stays put, so repeated calls do not run past the end.
    if (!*s) return const_cast<LPWSTR>(s);
    int units;
    CodePointAt(s, units);
    // The first character is stepped over whatever it is, and only then are marks absorbed: from
    // 'e', U+0301, 'x' the result points at 'x'.
    const char16_t* p = s + units;
    while (*p && IsNonSpacingMark(CodePointAt(p, units))) p += units;
    return const_cast<LPWSTR>(p);
}

LPWSTR CharPrev(LPCWSTR start, LPCWSTR current)
{
    // A position at or before the start cannot move back and gives `start`.
    if (!start || !current || current <= start) return const_cast<LPWSTR>(start);
    const auto stepBack = [start](const char16_t* p) {
        --p;
        // The p > start test comes first because p[-1] would otherwise be read in front of the
        // string.
        if (p > start && IsLowSurrogate(*p) && IsHighSurrogate(p[-1])) --p;
        return p;
    };
    const char16_t* p = stepBack(current);
    // CodePointAt needs this output, but its value is not used: stepBack finds the width going
    // backwards. The loop ends at a base character, or at `start` if the text begins with marks.
    int units;
    while (p > start && IsNonSpacingMark(CodePointAt(p, units))) p = stepBack(p);
    return const_cast<LPWSTR>(p);
}

int iswalpha(int c) { return u_isalpha(c) ? 1 : 0; }
int iswalnum(int c) { return u_isalnum(c) ? 1 : 0; }
int iswdigit(int c) { return c >= u'0' && c <= u'9'; }
int iswxdigit(int c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }
int iswspace(int c) { return u_isspace(c) ? 1 : 0; }
int iswupper(int c) { return u_isupper(c) ? 1 : 0; }
int iswlower(int c) { return u_islower(c) ? 1 : 0; }
// As in the C locale, symbols count as punctuation: every visible
// character that is neither letter nor digit.
int iswpunct(int c) { return u_isgraph(c) && !u_isalnum(c) ? 1 : 0; }
int iswcntrl(int c) { return u_iscntrl(c) ? 1 : 0; }
int iswprint(int c) { return u_isprint(c) ? 1 : 0; }
int iswgraph(int c) { return u_isgraph(c) ? 1 : 0; }
// Values outside 16 bits come back unchanged. Without the range test the cast would cut 0x10041
// down to 'A' and return 'a'.
int towlower(int c) { return c >= 0 && c <= 0xFFFF ? vesk::ToLower16(static_cast<char16_t>(c)) : c; }
int towupper(int c) { return c >= 0 && c <= 0xFFFF ? vesk::ToUpper16(static_cast<char16_t>(c)) : c; }
// The cast to int selects the int overload. Without it this function, and the ones like it below,
// would call themselves.
int iswalpha(char16_t c) { return iswalpha(static_cast<int>(c)); }
int iswalnum(char16_t c) { return iswalnum(static_cast<int>(c)); }
int iswdigit(char16_t c) { return iswdigit(static_cast<int>(c)); }
int iswxdigit(char16_t c) { return iswxdigit(static_cast<int>(c)); }
int iswspace(char16_t c) { return iswspace(static_cast<int>(c)); }
int iswupper(char16_t c) { return iswupper(static_cast<int>(c)); }
int iswlower(char16_t c) { return iswlower(static_cast<int>(c)); }
int iswpunct(char16_t c) { return iswpunct(static_cast<int>(c)); }
int iswcntrl(char16_t c) { return iswcntrl(static_cast<int>(c)); }
int iswprint(char16_t c) { return iswprint(static_cast<int>(c)); }
int iswgraph(char16_t c) { return iswgraph(static_cast<int>(c)); }
char16_t towlower(char16_t c) { return vesk::ToLower16(c); }
char16_t towupper(char16_t c) { return vesk::ToUpper16(c); }

// ---------------------------------------------------------------------------
// Strings

std::size_t wcslen(const char16_t* s) { return vesk::StrLen16(s); }

char16_t* wcscpy(char16_t* dest, const char16_t* src) { return lstrcpy(dest, src); }

char16_t* wcsncpy(char16_t* dest, const char16_t* src, std::size_t count)
{
    if (!dest) return nullptr;
    src = Safe(src);
    std::size_t i = 0;
    // Copying "abc" with a count of 5 leaves two units for the padding loop; with a count of 3 it
    // leaves none.
    for (; i < count && src[i]; ++i) dest[i] = src[i];
    for (; i < count; ++i) dest[i] = 0;  // pads, and leaves no terminator when src fills count
    return dest;
}

char16_t* wcscat(char16_t* dest, const char16_t* src) { return lstrcat(dest, src); }

char16_t* wcsncat(char16_t* dest, const char16_t* src, std::size_t count)
{
    if (!dest) return nullptr;
    src = Safe(src);
    char16_t* d = dest + vesk::StrLen16(dest);
    std::size_t i = 0;
    for (; i < count && src[i]; ++i) d[i] = src[i];
    // The terminator comes on top of `count`: appending at most 3 units of "wxyz" to "ab" gives
    // "abwxy" and needs six units in `dest`.
    d[i] = 0;
    return dest;
}

int wcscmp(const char16_t* a, const char16_t* b) { return lstrcmp(a, b); }

int wcsncmp(const char16_t* a, const char16_t* b, std::size_t count)
{
    a = Safe(a);
    b = Safe(b);
    for (std::size_t i = 0; i < count; ++i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
        // The units are equal here, so a zero in one means both strings have ended. Going on would
        // read behind the terminators.
        if (!a[i]) break;
    }
    return 0;
}

int _wcsicmp(const char16_t* a, const char16_t* b) { return lstrcmpi(a, b); }

int _wcsnicmp(const char16_t* a, const char16_t* b, std::size_t count)
{
    a = Safe(a);
    b = Safe(b);
    for (std::size_t i = 0; i < count; ++i) {
        // The same lowering as in CompareNoCase16, but ended by a terminator or the count, so
        // neither length has to be measured first.
        const char16_t ca = vesk::ToLower16(a[i]);
        const char16_t cb = vesk::ToLower16(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (!ca) break;
    }
    return 0;
}

namespace {
// The runtime's "C" locale (and its UTF-8 form) collates by code unit; any
// locale the program set goes to the linguistic comparison of that locale.
bool CollatesByCodeUnit()
{
    // A null locale argument only queries the current name and changes nothing.
    const char* name = std::setlocale(LC_COLLATE, nullptr);
    return !name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0 || std::strncmp(name, "C.", 2) == 0;
}
} // namespace

int wcscoll(const char16_t* a, const char16_t* b)
{
    if (CollatesByCodeUnit()) return lstrcmp(a, b);
    // CompareString answers 1, 2 or 3 for less, equal or greater, so subtracting CSTR_EQUAL (2)
    // gives -1, 0 or 1. A length of -1 marks a zero-terminated string.
    return CompareString(LOCALE_USER_DEFAULT, 0, Safe(a), -1, Safe(b), -1) - CSTR_EQUAL;
}

int _wcsicoll(const char16_t* a, const char16_t* b)
{
    if (CollatesByCodeUnit()) return lstrcmpi(a, b);
    return CompareString(LOCALE_USER_DEFAULT, NORM_IGNORECASE, Safe(a), -1, Safe(b), -1) - CSTR_EQUAL;
}

const char16_t* wcschr(const char16_t* s, char16_t c)
{
    if (!s) return nullptr;
    for (;; ++s) {
        // The match is tested before the end, so searching for 0 finds the terminator, as in the C
        // library.
        if (*s == c) return s;
        if (!*s) return nullptr;
    }
}

// The cast to const picks the overload above; without it the call would recurse.
char16_t* wcschr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcschr(static_cast<const char16_t*>(s), c)); }

const char16_t* wcsrchr(const char16_t* s, char16_t c)
{
    if (!s) return nullptr;
    const char16_t* found = nullptr;
    for (;; ++s) {
        // Recorded before the end test, so that a search for 0 yields the terminator here too.
        if (*s == c) found = s;
        if (!*s) return found;
    }
}

char16_t* wcsrchr(char16_t* s, char16_t c) { return const_cast<char16_t*>(wcsrchr(static_cast<const char16_t*>(s), c)); }

const char16_t* wcsstr(const char16_t* s, const char16_t* find)
{
    if (!s) return nullptr;
    find = Safe(find);
    // An empty pattern matches at the start. This must come before the loop, which would not run
    // at all for an empty `s`.
    if (!*find) return s;
    for (; *s; ++s) {
        // The inner loop cannot pass the end of `s`, whose zero differs from any pattern unit
        // still to match. For "ab" in "aab", offset 0 fails at the second unit and offset 1
        // matches.
        std::size_t i = 0;
        while (find[i] && s[i] == find[i]) ++i;
        if (!find[i]) return s;
    }
    return nullptr;
}

char16_t* wcsstr(char16_t* s, const char16_t* find)
{
    return const_cast<char16_t*>(wcsstr(static_cast<const char16_t*>(s), find));
}

std::size_t wcsspn(const char16_t* s, const char16_t* set)
{
    s = Safe(s);
    // s[n] must be tested before wcschr, which would report the terminator as a member of the set.
    std::size_t n = 0;
    while (s[n] && wcschr(Safe(set), s[n])) ++n;
    return n;
}

std::size_t wcscspn(const char16_t* s, const char16_t* set)
{
    s = Safe(s);
    set = Safe(set);
    std::size_t n = 0;
    while (s[n] && !wcschr(set, s[n])) ++n;
    return n;
}

const char16_t* wcspbrk(const char16_t* s, const char16_t* set)
{
    if (!s) return nullptr;
    // With no match the count is the whole length, so s[n] is the terminator and the result is
    // null.
    const std::size_t n = wcscspn(s, set);
    return s[n] ? s + n : nullptr;
}

char16_t* wcspbrk(char16_t* s, const char16_t* set)
{
    return const_cast<char16_t*>(wcspbrk(static_cast<const char16_t*>(s), set));
}

char16_t* _wcslwr(char16_t* s) { return CharLower(s); }
char16_t* _wcsupr(char16_t* s) { return CharUpper(s); }

char16_t* _wcsdup(const char16_t* s)
{
    if (!s) return nullptr;
    // The extra unit is the terminator, which memcpy takes along.
    const std::size_t n = vesk::StrLen16(s) + 1;
    auto* copy = static_cast<char16_t*>(std::malloc(n * sizeof(char16_t)));
    if (copy) std::memcpy(copy, s, n * sizeof(char16_t));
    return copy;
}

// ---------------------------------------------------------------------------
// Numbers

namespace {

struct ParsedInteger {
    ULONGLONG magnitude = 0;  // saturated at ULLONG_MAX
    bool negative = false;
    bool overflow = false;
};

int DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    // Larger than any permitted base, so it ends the digit loop in ParseInteger, at the terminator
    // as well.
    return 99;
}

// strtol's grammar: white space, a sign, an optional 0x (base 16 or 0) or
// leading 0 (base 0: octal), digits. With no digits `end` is `s`.
ParsedInteger ParseInteger(const char16_t* s, char16_t** end, int base)
{
    ParsedInteger r;
    // Set before anything can fail, so `end` has a defined value on every return.
    if (end) *end = const_cast<char16_t*>(s);
    if (!s || base < 0 || base == 1 || base > 36) {
        errno = EINVAL;
        return r;
    }
    const char16_t* p = s;
    while (*p && iswspace(*p)) ++p;
    if (*p == u'+' || *p == u'-') r.negative = *p++ == u'-';
    // The prefix is taken only when a hex digit follows. "0xg" reads as 0 with `end` at the 'x'.
    if ((base == 0 || base == 16) && p[0] == u'0' && (p[1] == u'x' || p[1] == u'X') && DigitValue(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // The leading 0 is not skipped: it counts as a digit, so a plain "0" is a valid number.
        base = p[0] == u'0' ? 8 : 10;
    }
    const char16_t* digits = p;
    for (int d; (d = DigitValue(*p)) < base; ++p) {
        // Tests whether magnitude * base + d would pass the 64-bit limit without computing it. In
        // base 10, 1844674407370955161 may still take a 5 but not a 6. After an overflow the loop
        // keeps consuming digits, so `end` lands behind the whole number.
        if (r.magnitude > (~0ULL - d) / base) r.overflow = true;
        r.magnitude = r.overflow ? ~0ULL : r.magnitude * base + d;
    }
    if (p == digits) {
        // A sign without digits is no number: the result is plain zero and `end` stays at `s`.
        r.negative = false;
        return r;
    }
    if (end) *end = const_cast<char16_t*>(p);
    return r;
}

// A signed result within [-(max+1), max].
LONGLONG SignedResult(const ParsedInteger& r, ULONGLONG max)
{
    if (!r.negative) {
        if (r.overflow || r.magnitude > max) {
            errno = ERANGE;
            return static_cast<LONGLONG>(max);
        }
        return static_cast<LONGLONG>(r.magnitude);
    }
    // The negative side reaches one further: for a max of 0x7FFFFFFF, "-2147483648" is in range
    // and sets no error.
    if (r.overflow || r.magnitude > max + 1) {
        errno = ERANGE;
        // Written as -max - 1 because max + 1 itself does not fit a LONGLONG when max is the
        // 64-bit limit.
        return -static_cast<LONGLONG>(max) - 1;
    }
    return static_cast<LONGLONG>(0 - r.magnitude);
}

// An unsigned result: out of range saturates, a '-' negates within the width.
ULONGLONG UnsignedResult(const ParsedInteger& r, ULONGLONG max)
{
    // The magnitude is checked before the sign is applied. At 32 bits "-1" becomes 0xFFFFFFFF
    // without an error, while "-4294967296" is clamped to the same value with ERANGE.
    if (r.overflow || r.magnitude > max) {
        errno = ERANGE;
        return max;
    }
    return r.negative ? (0 - r.magnitude) & max : r.magnitude;
}

char16_t* FormatInteger(ULONGLONG magnitude, bool negative, char16_t* buffer, int radix)
{
    if (!buffer) return nullptr;
    // Also keeps a radix of 0 from reaching the division below.
    if (radix < 2 || radix > 36) {
        errno = EINVAL;
        buffer[0] = 0;
        return buffer;
    }
    // The longest case is 64 digits, a full 64-bit value in radix 2. The caller's buffer needs
    // room for the digits, a possible '-' and the terminator.
    char16_t digits[72];
    int n = 0;
    // Digits come out lowest first and are reversed on output: 26 in radix 16 yields 'a', then
    // '1', and is written "1a". Testing at the end gives zero its one digit.
    do {
        const int d = static_cast<int>(magnitude % static_cast<unsigned>(radix));
        digits[n++] = static_cast<char16_t>(d < 10 ? u'0' + d : u'a' + d - 10);
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude);
    char16_t* out = buffer;
    if (negative) *out++ = u'-';
    while (n) *out++ = digits[--n];
    *out = 0;
    return buffer;
}

} // namespace

LONG wcstol(const char16_t* s, char16_t** end, int base)
{
    return static_cast<LONG>(SignedResult(ParseInteger(s, end, base), 0x7FFFFFFFULL));
}

ULONG wcstoul(const char16_t* s, char16_t** end, int base)
{
    return static_cast<ULONG>(UnsignedResult(ParseInteger(s, end, base), 0xFFFFFFFFULL));
}

LONGLONG _wcstoi64(const char16_t* s, char16_t** end, int base)
{
    return SignedResult(ParseInteger(s, end, base), 0x7FFFFFFFFFFFFFFFULL);
}

ULONGLONG _wcstoui64(const char16_t* s, char16_t** end, int base)
{
    return UnsignedResult(ParseInteger(s, end, base), ~0ULL);
}

double wcstod(const char16_t* s, char16_t** end)
{
    if (end) *end = const_cast<char16_t*>(s);
    if (!s) return 0.0;
    const char16_t* p = s;
    while (*p && iswspace(*p)) ++p;
    // A number is ASCII; copy up to the first other unit and let the C
    // library read it in the "C" locale ('.' as the decimal point).
    std::string ascii;
    // One byte per unit, so an offset in `ascii` is also an offset from `p`.
    for (const char16_t* q = p; *q && *q < 0x80; ++q) ascii += static_cast<char>(*q);
    // Created once, on the first call, and kept for the life of the process. Using it keeps the
    // result independent of setlocale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char* stop = nullptr;
    const double v = strtod_l(ascii.c_str(), &stop, cLocale);
    const std::size_t used = static_cast<std::size_t>(stop - ascii.c_str());
    // `end` counts from behind the white space: for "  1.5x", p is s + 2, three units are used,
    // and `end` points at the 'x'. With nothing converted it stays at `s`.
    if (used && end) *end = const_cast<char16_t*>(p + used);
    return v;
}

int _wtoi(const char16_t* s) { return static_cast<int>(wcstol(s, nullptr, 10)); }
LONG _wtol(const char16_t* s) { return wcstol(s, nullptr, 10); }
LONGLONG _wtoi64(const char16_t* s) { return _wcstoi64(s, nullptr, 10); }
double _wtof(const char16_t* s) { return wcstod(s, nullptr); }

char16_t* _itow(int value, char16_t* buffer, int radix) { return _ltow(value, buffer, radix); }

char16_t* _ltow(LONG value, char16_t* buffer, int radix)
{
    // The value is widened before it is negated, so the lowest LONG gives the magnitude
    // 2147483648, which a LONG cannot hold.
    if (radix == 10 && value < 0)
        return FormatInteger(0 - static_cast<ULONGLONG>(static_cast<LONGLONG>(value)), true, buffer, radix);
    // Going through ULONG keeps the bit pattern at 32 bits: -1 in radix 16 is "ffffffff", eight
    // digits and not sixteen.
    return FormatInteger(static_cast<ULONG>(value), false, buffer, radix);
}

char16_t* _ultow(ULONG value, char16_t* buffer, int radix) { return FormatInteger(value, false, buffer, radix); }

char16_t* _i64tow(LONGLONG value, char16_t* buffer, int radix)
{
    // Negating as unsigned also covers the lowest LONGLONG, whose magnitude is 2^63.
    if (radix == 10 && value < 0) return FormatInteger(0 - static_cast<ULONGLONG>(value), true, buffer, radix);
    return FormatInteger(static_cast<ULONGLONG>(value), false, buffer, radix);
}

char16_t* _ui64tow(ULONGLONG value, char16_t* buffer, int radix) { return FormatInteger(value, false, buffer, radix); }

// ---------------------------------------------------------------------------
// Time

std::size_t wcsftime(char16_t* out, std::size_t size, const char16_t* format, const struct tm* time)
{
    if (!out || !size) return 0;
    // Every later failure therefore leaves an empty string.
    out[0] = 0;
    if (!format || !time) {
        errno = EINVAL;
        return 0;
    }
    std::u16string text;
    if (!vesk::FormatTime(text, format, *time)) return 0;
    // The whole text is built first and copied only if it fits with its terminator, so `out` never
    // holds a truncated result.
    if (text.size() + 1 > size) {
        errno = ERANGE;
        return 0;
    }
    std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(char16_t));
    // An empty result also returns 0, so 0 by itself does not prove a failure.
    return text.size();
}
