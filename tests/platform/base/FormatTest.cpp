/*
 * Pins down the text formatting functions by comparing their output with literal results.
 * Printf-style formats run through Fmt, which turns UTF-16 output into UTF-8 so that failures
 * print readably, while the buffer-writing forms are called directly to check return values,
 * terminators and the characters they must leave alone. Message inserts and time formats have
 * tables of their own, since they take an argument array and a std::tm and report failure through
 * a bool.
 */
#include "platform/base/format.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cmath>

using vesk::Utf16ToUtf8;

namespace {

// Arguments are taken by value, so literals decay to pointers and a Named stays alive until Format
// has copied its text into the result.
template <typename... Args>
std::string Fmt(const char16_t* format, Args... args)
{
    return Utf16ToUtf8(vesk::Format(format, args...));
}

// A stand-in with the framework string's GetString(), to show that such
// arguments are passed as their text.
struct Named {
    std::u16string text;
    // Points into text, so it is valid only as long as the object lives.
    const char16_t* GetString() const { return text.c_str(); }
};

} // namespace

TEST(Format, Conversions)
{
    // Typed as LONG and DWORD because a plain long may have 64 bits here; %lx of big must give
    // eight f's, not sixteen.
    const LONG minus5 = -5;
    const DWORD big = 0xFFFFFFFFu;
    // The nulls need a character type, so that they arrive as wide and narrow strings.
    const char16_t* nullWide = nullptr;
    const char* nullNarrow = nullptr;
    struct Case { std::string got; std::string want; const char* what; };
    // Narrow sizes keep the low bits: 70000 - 65536 = 4464 for %hd and 300 - 256 = 44 for %hhd. A
    // sign counts towards the width, so %05d of -42 is -0042. %.0d prints nothing for zero. 2.005
    // is stored slightly below its written value and gives 2.00, while 2.25 is an exact tie and
    // goes to the even digit, 2.2. An unknown conversion such as %y loses its percent and keeps
    // its letter.
    const Case cases[] = {
        {Fmt(u"%s|%c", u"wide", u'W'), "wide|W", "wide %s and %c"},
        {Fmt(u"%S|%C", "narrow", 'n'), "narrow|n", "narrow %S and %C"},
        {Fmt(u"%hs|%ls|%ws|%hc|%lc", "h", u"l", u"w", 'x', u'y'), "h|l|w|x|y", "explicit sizes"},
        {Fmt(u"%S", "\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9", "narrow text in the process code page"},
        {Fmt(u"%s|%S", nullWide, nullNarrow), "(null)|(null)", "NULL strings"},
        {Fmt(u"%.3s", nullWide), "(nu", "precision applies to (null)"},
        {Fmt(u"%ld|%lu|%lx", minus5, big, big), "-5|4294967295|ffffffff", "l is 32 bits"},
        {Fmt(u"%d %i %u", INT_MIN, -1, 3000000000u), "-2147483648 -1 3000000000", "int sizes"},
        {Fmt(u"%I64d|%I64u|%I64x|%I64X", LONGLONG(-1234567890123LL), ULONGLONG(18446744073709551615ULL),
             LONGLONG(0x1234ABCD5678LL), LONGLONG(0x1234ABCD5678LL)),
         "-1234567890123|18446744073709551615|1234abcd5678|1234ABCD5678", "I64"},
        {Fmt(u"%I64i", LONGLONG(-7)), "-7", "I64i"},
        {Fmt(u"%I32d|%I32x", -2, 0xABu), "-2|ab", "I32"},
        {Fmt(u"%Id|%Iu|%zu", INT_PTR(-9), UINT_PTR(1) << 40, std::size_t(7)), "-9|1099511627776|7", "pointer-sized"},
        {Fmt(u"%lld|%llu", -8LL, 9ULL), "-8|9", "ll"},
        {Fmt(u"%hd|%hu|%hhd", 70000, 70000, 300), "4464|4464|44", "short and char sizes"},
        {Fmt(u"%p", reinterpret_cast<void*>(0x12ab)), "00000000000012AB", "pointer"},
        {Fmt(u"%20p|", reinterpret_cast<void*>(0x1)), "    0000000000000001|", "pointer in a field"},
        {Fmt(u"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 7, 7), "   42|42   |-0042|+7| 7", "flags"},
        {Fmt(u"%#x|%#X|%#o|%#x", 255, 255, 8, 0), "0xff|0XFF|010|0", "alternate forms"},
        {Fmt(u"%08X|%.5d|%8.3d|%.0d|", 0xBEEFu, 42, -7, 0), "0000BEEF|00042|    -007||", "precision"},
        {Fmt(u"%*d|%-*d|%.*s", 6, 1, 4, 2, 3, u"abcdef"), "     1|2   |abc", "star width and precision"},
        {Fmt(u"%*d|", -4, 9), "9   |", "negative star width left-aligns"},
        {Fmt(u"%.*d|", -1, 5), "5|", "negative star precision is none"},
        {Fmt(u"%05s|%-4s|%3c", u"ab", u"ab", u'z'), "000ab|ab  |  z", "padded text"},
        {Fmt(u"%e|%E", 1.0, 12345.678), "1.000000e+00|1.234568E+04", "two-digit exponents"},
        {Fmt(u"%f|%.2f|%10.3f|%-8.1f|", 3.14159, 2.005, -1.5, 2.25), "3.141590|2.00|    -1.500|2.2     |", "fixed"},
        {Fmt(u"%g|%G|%g", 0.0001, 1e-10, 100000.0), "0.0001|1E-10|100000", "general"},
        {Fmt(u"%+.1f|%#.0f|%08.2f", 1.0, 3.0, -3.5), "+1.0|3.|-0003.50", "real flags"},
        {Fmt(u"%f|%f", HUGE_VAL, -HUGE_VAL), "inf|-inf", "infinities"},
        {Fmt(u"%lf|%Lf", 0.5, 0.25), "0.500000|0.250000", "l and L read a double"},
        {Fmt(u"100%%|%y|", 1), "100%|y|", "percent and unknown conversions"},
        {Fmt(u"%s", Named{u"framework string"}), "framework string", "GetString() arguments"},
        {Fmt(u"trailing %"), "trailing ", "a lone trailing percent"},
        {Fmt(u"%s", u"\U0001F600"), "\U0001F600", "surrogate pairs pass through"},
    };
    // The rows were formatted while the table was built; only the comparison happens here.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Format, PercentNIsRefused)
{
    int written = 0;
    std::u16string out;
    // Cleared first, so that EINVAL can only come from the call below.
    errno = 0;
    // The whole result is dropped, including the abc in front of %n, and nothing is stored through
    // the pointer.
    EXPECT_EQ(vesk::Format(u"abc%n", &written), u"");
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(written, 0);
    char16_t buf[16] = u"junk";
    EXPECT_EQ(swprintf(buf, 16, u"x%n", &written), -1);
    // The buffer form must also leave an empty string in place of the old junk.
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(vesk::Format(nullptr), u"");
}

TEST(Format, CountedFormsNeverOverrun)
{
    // Each buffer has a guard after the part the call may use.
    struct Case { const char* form; int count; int result; std::u16string content; bool terminated; };
    // For swprintf the count includes the terminator: hello needs 6, and with 5 it returns -1 but
    // still leaves "hell" and a zero. _snwprintf counts characters only, so 5 is enough for hello,
    // without a terminator, and 3 gives -1 with "hel" unterminated.
    const Case cases[] = {
        {"swprintf", 8, 5, u"hello", true},
        {"swprintf", 6, 5, u"hello", true},
        {"swprintf", 5, -1, u"hell", true},
        {"swprintf", 1, -1, u"", true},
        {"_snwprintf", 8, 5, u"hello", true},
        {"_snwprintf", 5, 5, u"hello", false},
        {"_snwprintf", 3, -1, u"hel", false},
    };
    for (const auto& c : cases) {
        char16_t buf[16];
        std::fill(std::begin(buf), std::end(buf), u'#');
        const int r = std::string(c.form) == "swprintf" ? swprintf(buf, c.count, u"%s", u"hello")
                                                        : _snwprintf(buf, c.count, u"%s", u"hello");
        EXPECT_EQ(r, c.result) << c.form << " " << c.count;
        // Built with an explicit length, because _snwprintf may have left no zero to stop at.
        EXPECT_EQ(std::u16string(buf, c.content.size()), c.content) << c.form << " " << c.count;
        if (c.terminated) {
            EXPECT_EQ(buf[c.content.size()], 0) << c.form << " " << c.count;
        }
        // From index count onwards the filler must be untouched, even after truncation.
        for (int i = c.count; i < 16; ++i) EXPECT_EQ(buf[i], u'#') << c.form << " wrote past " << c.count;
    }
    // With no buffer and a zero count, _snwprintf measures: 12345 needs 5 characters. swprintf
    // offers no such mode and returns -1.
    EXPECT_EQ(_snwprintf(nullptr, 0, u"%d", 12345), 5);
    EXPECT_EQ(swprintf(nullptr, 0, u"%d", 1), -1);
    char16_t one[1];
    EXPECT_EQ(swprintf(one, 0, u"%d", 1), -1);
}

TEST(Format, WsprintfStopsAt1024Characters)
{
    std::u16string longText(2000, u'a');
    // Larger than the 2000-character text, so a missing limit would show up as a failed check and
    // not as a write past the buffer.
    std::vector<char16_t> buf(2100, u'#');
    // The limit of 1024 includes the terminator, which leaves 1023 characters of text and puts the
    // zero at index 1023.
    EXPECT_EQ(wsprintf(buf.data(), u"%s", longText.c_str()), 1023);
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(buf[1024], u'#');
    EXPECT_EQ(wsprintf(buf.data(), u"%d-%s", 5, u"x"), 3);
    EXPECT_EQ(std::u16string(buf.data()), u"5-x");
    // The counted forms have no such limit.
    EXPECT_EQ(swprintf(buf.data(), buf.size(), u"%s", longText.c_str()), 2000);
}

TEST(Format, MessageInserts)
{
    // Each slot is a pointer-sized integer without a type; the format between the exclamation
    // marks decides how it is read. A bare %1 takes its slot as a wide string.
    const DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>(u"file.txt"), 42, static_cast<DWORD_PTR>(-3),
                              reinterpret_cast<DWORD_PTR>("narrow")};
    struct Case { const char16_t* format; std::u16string want; };
    // %2!04x! turns 42 into 002a. %n writes a carriage return and a line feed, but a newline
    // already in the format is kept as it is. %0 ends the message at once.
    const Case cases[] = {
        {u"%1 has %2!d! lines", u"file.txt has 42 lines"},
        {u"%2!04x!|%3!d!|%4!S!", u"002a|-3|narrow"},
        {u"%1%1", u"file.txtfile.txt"},
        {u"%2!d!%1", u"42file.txt"},
        {u"a%nb%tc%rd", u"a\r\nb\tc\rd"},
        {u"100%% %. %! % end", u"100% . !  end"},
        {u"stop%0here", u"stop"},
        {u"line\nkept", u"line\nkept"},
    };
    for (const auto& c : cases) {
        std::u16string out;
        EXPECT_TRUE(vesk::FormatMessageInserts(out, c.format, args, 4)) << Utf16ToUtf8(c.format);
        EXPECT_EQ(out, c.want) << Utf16ToUtf8(c.format);
    }
    // The old text shows that a failed call empties the output. %5 fails because only four
    // arguments are announced.
    std::u16string out = u"old";
    SetLastError(0);
    EXPECT_FALSE(vesk::FormatMessageInserts(out, u"%5", args, 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(out, u"");
    EXPECT_FALSE(vesk::FormatMessageInserts(out, u"%1!s", args, 4)) << "unclosed insert format";
}

TEST(Format, TimeConversions)
{
    std::tm tm{};
    tm.tm_year = 2026 - 1900;
    tm.tm_mon = 11;  // December
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 3;
    tm.tm_sec = 9;
    tm.tm_wday = 6;  // Saturday
    // Counted from zero: 334 days precede December 2026 and the 5th adds 4 more, so %j prints 339.
    tm.tm_yday = 338;
    struct Case { const char16_t* format; const char* want; };
    // '#' strips leading zeros from numbers and selects the long form of %c and %x. Week numbers
    // differ by rule: %U gives (338 + 7 - 6) / 7 = 48, while the ISO week %V is 49, because 1
    // January 2026 is a Thursday and so already lies in week 1.
    const Case cases[] = {
        {u"%c", "12/05/26 14:03:09"},
        {u"%#c", "Saturday, December 05, 2026 14:03:09"},
        {u"%x|%#x|%X", "12/05/26|Saturday, December 05, 2026|14:03:09"},
        {u"%a %A %b %B", "Sat Saturday Dec December"},
        {u"%d %#d %H %#H %I %p %j %#j %m %#m %M %#M %S %#S", "05 5 14 14 02 PM 339 339 12 12 03 3 09 9"},
        {u"%y %Y %w %u %U %W", "26 2026 6 6 48 48"},
        {u"%F %T %D %R", "2026-12-05 14:03:09 12/05/26 14:03"},
        {u"%G-W%V %%", "2026-W49 %"},
    };
    for (const auto& c : cases) {
        std::u16string out;
        EXPECT_TRUE(vesk::FormatTime(out, c.format, tm)) << c.want;
        EXPECT_EQ(Utf16ToUtf8(out), c.want);
    }
    std::u16string out;
    EXPECT_FALSE(vesk::FormatTime(out, u"%Q", tm));
    EXPECT_TRUE(out.empty());
    // Here a lone trailing percent is an error, whereas Format simply drops it.
    EXPECT_FALSE(vesk::FormatTime(out, u"end %", tm));
}
