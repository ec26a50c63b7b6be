/*
 * Checks the char16_t versions of the wide-string functions: copying, comparing, searching, case
 * mapping and character classes, number parsing and formatting, character stepping and time
 * formatting. Several tests run a table of cases through a function or a group of related ones and
 * compare with fixed results. They count in UTF-16 units, take LONG as 32 bits, and pin down edge
 * cases such as null strings, the terminator, overflow and surrogate pairs.
 */
#include "platform/base/wstring.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

TEST(WString, CopyConcatAndCompare)
{
    char16_t buf[16];
    EXPECT_EQ(wcscpy(buf, u"abc"), buf);
    EXPECT_EQ(wcslen(buf), 3u);
    wcscat(buf, u"def");
    EXPECT_EQ(std::u16string(buf), u"abcdef");
    // The count of 2 limits what is taken from the source and the terminator is added on top, so
    // gh is appended and ij dropped.
    wcsncat(buf, u"ghij", 2);
    EXPECT_EQ(std::u16string(buf), u"abcdefgh");

    // wcsncpy pads with NULs and adds no terminator when the source fills the count.
    char16_t pad[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
    // Afterwards pad is a, b, NUL, NUL, x, x: the last two positions lie beyond the count and stay
    // untouched.
    wcsncpy(pad, u"ab", 4);
    EXPECT_EQ(pad[2], 0);
    EXPECT_EQ(pad[3], 0);
    EXPECT_EQ(pad[4], u'x');
    wcsncpy(pad, u"abcdef", 3);
    EXPECT_EQ(pad[3], 0);  // from the padding before
    EXPECT_EQ(pad[2], u'c');

    // n is the limit for the two counted compares, and the last four fields are expected signs.
    // abc against abd differs in full but is equal in its first two units, hence cmp -1 and ncmp
    // 0.
    struct Case { const char16_t* a; const char16_t* b; std::size_t n; int cmp; int ncmp; int icmp; int nicmp; };
    const Case cases[] = {
        {u"abc", u"abd", 2, -1, 0, -1, 0},
        {u"abc", u"ABC", 3, 1, 1, 0, 0},
        {u"\u00c4pfel", u"\u00e4PFEL", 5, -1, -1, 0, 0},
        {u"\u0391\u0392", u"\u03b1\u03b2", 2, -1, -1, 0, 0},
        {u"\u0416", u"\u0436", 1, -1, -1, 0, 0},
        {u"ab", u"abc", 2, -1, 0, -1, 0},
        {nullptr, u"", 1, 0, 0, 0, 0},  // null reads as empty
    };
    for (const auto& c : cases) {
        // Reduced to a sign, because the size of a non-zero result is not fixed.
        const auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
        EXPECT_EQ(sign(wcscmp(c.a, c.b)), c.cmp);
        EXPECT_EQ(sign(wcsncmp(c.a, c.b, c.n)), c.ncmp);
        EXPECT_EQ(sign(_wcsicmp(c.a, c.b)), c.icmp);
        EXPECT_EQ(sign(_wcsnicmp(c.a, c.b, c.n)), c.nicmp);
    }
    // lstrcmpi stays ordinal: case folding only, no linguistic order. So
    // does wcscoll while the program runs in the "C" locale.
    EXPECT_GT(lstrcmpi(u"\u00e4", u"b"), 0);
    EXPECT_GT(wcscoll(u"\u00e4", u"b"), 0);
    // a is 0x61 and B is 0x42, so plain order puts a after B; once case is folded, a comes first.
    EXPECT_GT(wcscoll(u"a", u"B"), 0);
    EXPECT_LT(_wcsicoll(u"a", u"B"), 0);
    EXPECT_EQ(_wcsicoll(u"\u00c4rger", u"\u00e4RGER"), 0);
}

TEST(WString, Searching)
{
    const char16_t* s = u"path/to/file.txt";
    EXPECT_EQ(wcschr(s, u'/'), s + 4);
    EXPECT_EQ(wcsrchr(s, u'/'), s + 7);
    EXPECT_EQ(wcschr(s, u'\0'), s + 16);  // the terminator is part of the string
    EXPECT_EQ(wcschr(s, u'#'), nullptr);
    EXPECT_EQ(wcsstr(s, u"file"), s + 8);
    EXPECT_EQ(wcsstr(s, u""), s);
    EXPECT_EQ(wcsstr(s, u"files"), nullptr);
    EXPECT_EQ(wcspbrk(s, u"._"), s + 12);
    EXPECT_EQ(wcspbrk(s, u"#"), nullptr);
    EXPECT_EQ(wcsspn(s, u"aphtt"), 4u);
    EXPECT_EQ(wcscspn(s, u"./"), 4u);
    EXPECT_EQ(wcschr(static_cast<const char16_t*>(nullptr), u'a'), nullptr);
    EXPECT_EQ(wcsstr(static_cast<const char16_t*>(nullptr), u"a"), nullptr);

    char16_t mutableText[] = u"a.b";
    char16_t* dot = wcschr(mutableText, u'.');
    *dot = u'-';
    EXPECT_EQ(std::u16string(mutableText), u"a-b");
}

TEST(WString, CaseMappingAndClasses)
{
    // Both functions change text in place. The sharp s stays as it is in upper case, since its
    // full upper-case form would be two letters and the mapping goes from one unit to one unit.
    char16_t text[] = u"\u00c4rger \u00df \u0391\u03b2 \u0416\u0443\u043a Stra\u00dfe";
    EXPECT_EQ(std::u16string(_wcslwr(text)), u"\u00e4rger \u00df \u03b1\u03b2 \u0436\u0443\u043a stra\u00dfe");
    EXPECT_EQ(std::u16string(_wcsupr(text)), u"\u00c4RGER \u00df \u0391\u0392 \u0416\u0423\u041a STRA\u00dfE");
    // One character can travel in the pointer itself.
    const auto asPointer = [](char16_t c) { return reinterpret_cast<LPWSTR>(static_cast<std::uintptr_t>(c)); };
    // A character passed this way comes back the same way, as a small pointer value; nothing is
    // read through it.
    EXPECT_EQ(CharLower(asPointer(u'\u00c4')), asPointer(u'\u00e4'));
    EXPECT_EQ(CharUpper(asPointer(u'\u0436')), asPointer(u'\u0416'));
    EXPECT_EQ(CharUpper(nullptr), nullptr);
    EXPECT_EQ(towlower(u'\u0130'), u'i');  // simple mapping: one unit to one unit
    EXPECT_EQ(towupper(u'\u00ff'), u'\u0178');
    EXPECT_EQ(towupper(char16_t(0xD800)), char16_t(0xD800));

    struct Case { char16_t c; bool alpha, digit, space, upper, lower, punct, cntrl, print; };
    const Case cases[] = {
        {u'A', true, false, false, true, false, false, false, true},
        {u'\u00e4', true, false, false, false, true, false, false, true},
        {u'\u03a9', true, false, false, true, false, false, false, true},
        {u'\u0436', true, false, false, false, true, false, false, true},
        {u'7', false, true, false, false, false, false, false, true},
        {u'\u0663', false, false, false, false, false, false, false, true},  // Arabic-Indic three
        {u' ', false, false, true, false, false, false, false, true},
        {u'\u3000', false, false, true, false, false, false, false, true},
        {u'\t', false, false, true, false, false, false, true, false},
        {u'$', false, false, false, false, false, true, false, true},
        {u'\u00bf', false, false, false, false, false, true, false, true},
        {u'\u0007', false, false, false, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.c));
        EXPECT_EQ(iswalpha(c.c) != 0, c.alpha);
        // The Arabic-Indic three is neither alpha nor digit in the table but still counts as
        // alphanumeric, so it is named separately.
        EXPECT_EQ(iswalnum(c.c) != 0, c.alpha || c.digit || c.c == u'\u0663');
        EXPECT_EQ(iswdigit(c.c) != 0, c.digit);
        EXPECT_EQ(iswspace(c.c) != 0, c.space);
        EXPECT_EQ(iswupper(c.c) != 0, c.upper);
        EXPECT_EQ(iswlower(c.c) != 0, c.lower);
        EXPECT_EQ(iswpunct(c.c) != 0, c.punct);
        EXPECT_EQ(iswcntrl(c.c) != 0, c.cntrl);
        EXPECT_EQ(iswprint(c.c) != 0, c.print);
        EXPECT_EQ(iswalpha(int(c.c)), iswalpha(c.c));  // the int form agrees
    }
    EXPECT_TRUE(iswxdigit(u'f'));
    EXPECT_TRUE(iswxdigit(u'F'));
    EXPECT_FALSE(iswxdigit(u'g'));
}

TEST(WString, ParsingNumbers)
{
    // used counts the units consumed, with leading space, sign and prefix included: +0x1F takes 5,
    // and two spaces with 42 take 4. range says whether ERANGE is expected. For zz in base 36 the
    // value is 35 * 36 + 35 = 1295.
    struct Case { const char16_t* text; int base; LONG value; std::size_t used; bool range; };
    const Case cases[] = {
        {u"  42xyz", 10, 42, 4, false},
        {u"-17", 10, -17, 3, false},
        {u"+0x1F", 0, 31, 5, false},
        {u"0x1F", 16, 31, 4, false},
        {u"017", 0, 15, 3, false},
        {u"0x", 16, 0, 1, false},      // "0" parses, the x does not
        {u"zz", 36, 1295, 2, false},
        {u"abc", 10, 0, 0, false},     // nothing parsed: end is the start
        {u"2147483647", 10, 2147483647, 10, false},
        {u"2147483648", 10, 2147483647, 10, true},   // LONG is 32 bits
        {u"-2147483648", 10, -2147483647 - 1, 11, false},
        {u"-99999999999", 10, -2147483647 - 1, 12, true},
        {u"\u3000 12", 10, 12, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::u16string(c.text).size());
        char16_t* end = nullptr;
        // Cleared before each call, because a successful parse leaves errno as it was.
        errno = 0;
        EXPECT_EQ(wcstol(c.text, &end, c.base), c.value);
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.used);
        EXPECT_EQ(errno == ERANGE, c.range);
    }
    errno = 0;
    // The minus sign is applied in unsigned arithmetic, so -1 becomes the largest value. The next
    // call gives the same number by clamping 4294967296, one more than fits, and that is the range
    // error.
    EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 0xFFFFFFFFu);
    EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 0xFFFFFFFFu);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(_wtoi(u"  -12abc"), -12);
    EXPECT_EQ(_wtoi(u"99999999999"), 2147483647);
    EXPECT_EQ(_wtol(nullptr), 0);
    EXPECT_EQ(_wtoi64(u"9223372036854775807"), 9223372036854775807LL);
    EXPECT_EQ(_wtoi64(u"-9223372036854775809"), -9223372036854775807LL - 1);

    char16_t* end = nullptr;
    EXPECT_DOUBLE_EQ(wcstod(u" 3.25e2x", &end), 325.0);
    EXPECT_EQ(*end, u'x');
    EXPECT_DOUBLE_EQ(_wtof(u"-0.5\u00e9"), -0.5);
    const char16_t* none = u"\u00e9";
    EXPECT_EQ(wcstod(none, &end), 0.0);
    EXPECT_EQ(end, none);
}

TEST(WString, FormattingNumbers)
{
    char16_t buf[72];
    struct Case { std::u16string out; std::u16string expected; };
    // The rows share buf: each result is copied into its own u16string before the next call
    // overwrites it.
    const Case cases[] = {
        {_itow(-123, buf, 10), u"-123"},
        {_itow(-1, buf, 16), u"ffffffff"},       // other radixes show the bits
        {_itow(255, buf, 2), u"11111111"},
        {_ltow(-2147483647 - 1, buf, 10), u"-2147483648"},
        {_ultow(4294967295u, buf, 10), u"4294967295"},
        {_i64tow(-9223372036854775807LL - 1, buf, 10), u"-9223372036854775808"},
        {_i64tow(-1, buf, 16), u"ffffffffffffffff"},
        {_ui64tow(35, buf, 36), u"z"},
        {_itow(0, buf, 10), u"0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, c.expected);
    EXPECT_EQ(_itow(5, nullptr, 10), nullptr);
}

TEST(WString, DuplicateAndCharacterSteps)
{
    char16_t* copy = _wcsdup(u"\u00e4bc");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), u"\u00e4bc");
    std::free(copy);
    EXPECT_EQ(_wcsdup(nullptr), nullptr);

    // a, e with two combining marks, a surrogate pair, z.
    const char16_t* s = u"ae\u0301\u0302\U0001F600z";
    // Offsets: a at 0, e at 1 with its marks at 2 and 3, the surrogate pair at 4 and 5, z at 6,
    // the terminator at 7. The steps therefore land on 1, 4, 6 and 7, and CharPrev walks the same
    // places back.
    const char16_t* p = CharNext(s);
    EXPECT_EQ(p, s + 1);
    p = CharNext(p);
    EXPECT_EQ(p, s + 4);
    p = CharNext(p);
    EXPECT_EQ(p, s + 6);
    p = CharNext(p);
    EXPECT_EQ(p, s + 7);
    EXPECT_EQ(CharNext(p), p);  // stays on the terminator
    EXPECT_EQ(CharPrev(s, s + 7), s + 6);
    EXPECT_EQ(CharPrev(s, s + 6), s + 4);
    EXPECT_EQ(CharPrev(s, s + 4), s + 1);
    EXPECT_EQ(CharPrev(s, s + 1), s);
    EXPECT_EQ(CharPrev(s, s), s);
    EXPECT_EQ(CharNext(nullptr), nullptr);
}

TEST(WString, FormattingTimes)
{
    // tm counts years from 1900, months from 0 and weekdays from Sunday as 0. The day of the year
    // is also zero-based: 31 + 29 + 4 = 64, which %j prints as 065.
    struct tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    t.tm_wday = 2;
    t.tm_yday = 64;
    struct Case { const char16_t* format; std::u16string out; };
    // The # flag drops leading zeros, so 05.03 comes out as 5.3.
    const Case cases[] = {
        {u"%Y-%m-%d %H:%M:%S", u"2024-03-05 14:07:09"},
        {u"%#d.%#m.%Y", u"5.3.2024"},
        {u"%c", u"03/05/24 14:07:09"},
        {u"%A %B %%", u"Tuesday March %"},
        {u"\u00e9t\u00e9 %j", u"\u00e9t\u00e9 065"},
    };
    char16_t buf[64];
    for (const auto& c : cases) {
        const std::size_t n = wcsftime(buf, 64, c.format, &t);
        EXPECT_EQ(std::u16string(buf), c.out);
        EXPECT_EQ(n, c.out.size());
    }
    // 2024-03 needs 7 units and a terminator, more than the 5 offered.
    EXPECT_EQ(wcsftime(buf, 5, u"%Y-%m", &t), 0u);  // too small: nothing, and an empty string
    EXPECT_EQ(buf[0], 0);
}
