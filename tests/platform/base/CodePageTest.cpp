/*
 * Checks conversion between byte strings in many code pages and UTF-16, together with the queries
 * that describe, list and guess encodings. ToWide and ToNarrow wrap the usual pair of calls, first
 * for the size and then for the data, and check that both give the same count. Tables of bytes and
 * matching text drive them for valid, damaged and unmappable input. Error checks clear the last
 * error first, so that an old code cannot pass for a new one. The last tests run random input
 * through the installed pages and convert from several threads at once.
 */
#include "platform/base/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Asks for the length with a null buffer, then converts into a string of just that length. A
// failed or empty conversion gives length 0 and so an empty string, without a second call.
std::u16string ToWide(UINT cp, const std::string& bytes, DWORD flags = 0)
{
    const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<std::size_t>(n), u'\0');
    if (n > 0) {
        const int written = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
        EXPECT_EQ(written, n);
    }
    return out;
}

// The flag behind `used` is handed to both calls, so the caller sees what the converting call
// wrote, or what the size call wrote when there was nothing to convert.
std::string ToNarrow(UINT cp, const std::u16string& text, BOOL* used = nullptr, LPCSTR defaultChar = nullptr)
{
    const int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, used);
    std::string out(static_cast<std::size_t>(n), '\0');
    if (n > 0) {
        const int written =
            WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar, used);
        EXPECT_EQ(written, n);
    }
    return out;
}

} // namespace

TEST(CodePage, RoundTripsPerPage)
{
    struct Case { UINT cp; std::string bytes; std::u16string text; };
    const Case cases[] = {
        {1252, "caf\xE9 \x80 \x9F \x93q\x94", u"caf\u00e9 \u20ac \u0178 \u201cq\u201d"},
        {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008d\u008f\u0090\u009d"},  // the five holes keep their bytes
        {1250, "\x8A\xE8\xB9", u"\u0160\u010d\u0105"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"\u041f\u0440\u0438\u0432\u0435\u0442"},
        {1253, "\xC1\xE2\xE3", u"\u0391\u03b2\u03b3"},
        {437, "\xC9\xCD\xBB\xBA\xC4", u"\u2554\u2550\u2557\u2551\u2500"},
        {850, "\x9B", u"\u00f8"},
        {932, "\x93\xFA\x96\x7B\xB1", u"\u65e5\u672c\uff71"},
        {936, "\xD6\xD0\xCE\xC4", u"\u4e2d\u6587"},
        {949, "\xC7\xD1\xB1\xDB", u"\ud55c\uae00"},
        {950, "\xA4\xA4\xA4\xE5\xA3\xE1", u"\u4e2d\u6587\u20ac"},
        {28591, "\xE9\x85", u"\u00e9\u0085"},
        {28605, "\xA4", u"\u20ac"},
        {20127, "plain", u"plain"},
        {65001, "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00e4\u20ac\U0001F600"},
        {65000, "+AGEAYgBj-", u"abc"},
        {65000, "a+-b", u"a+b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(ToWide(c.cp, c.bytes), c.text);
        // Valid bytes must also pass the strict mode. UTF-7 does not accept the strict flag, so
        // its rows run with no flags again.
        EXPECT_EQ(ToWide(c.cp, c.bytes, c.cp == 65000 ? 0 : MB_ERR_INVALID_CHARS), c.text);
        if (c.cp != 65000) {
            // Starts as TRUE so that the FALSE expected below has to be written by the call. UTF-8
            // gets a null pointer because it refuses this argument.
            BOOL used = TRUE;
            EXPECT_EQ(ToNarrow(c.cp, c.text, c.cp == 65001 ? nullptr : &used), c.bytes);
            if (c.cp != 65001) {
                EXPECT_FALSE(used);
            }
        } else {
            // UTF-7 can spell the same text in several ways: abc may stand as plain letters or as
            // +AGEAYgBj-. Only the decoded text is compared, not the bytes.
            EXPECT_EQ(ToWide(c.cp, ToNarrow(c.cp, c.text)), c.text);
        }
    }
}

TEST(CodePage, InvalidInputIsReplacedOrRejected)
{
    // The lenient column is the result without flags. The replacement depends on the page: U+FFFD
    // for UTF-8, U+30FB for 932 and a question mark for the others here. The cut-off UTF-8
    // sequence E2 82 gives two replacements, one per byte.
    struct Case { UINT cp; std::string bytes; std::u16string lenient; };
    const Case cases[] = {
        {65001, "a\xFF" "b", u"a\uFFFDb"},
        {65001, "\xC3", u"\uFFFD"},
        {65001, "\xE2\x82", u"\uFFFD\uFFFD"},
        {932, "a\x82", u"a\u30fb"},            // lead byte cut off at the end
        {932, "\x82\x20", u"\u30fb "},         // lead byte followed by no trail
        {932, "\x85\x40z", u"\u30fbz"},        // an unassigned pair is one character
        {949, "\xFF", u"?"},
        {1253, "\xAA", u"?"},
        {20127, "\xE9", u"?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        EXPECT_EQ(ToWide(c.cp, c.bytes), c.lenient);
        WCHAR buf[16];
        // The strict flag must fail the size query too, or a caller would allocate a buffer for
        // text it can never get.
        for (int size : {16, 0}) {  // converting and asking for the size alike
            SetLastError(0);
            EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()),
                                          size ? buf : nullptr, size),
                      0);
            EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        }
    }
}

TEST(CodePage, CountAndBufferContract)
{
    WCHAR wide[8];
    // -1 converts and counts the terminator.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab\xE9", -1, nullptr, 0), 4);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "ab\xE9", -1, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), u"ab\u00e9");
    // An explicit count converts no terminator and goes past embedded NULs.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\0b", 3, wide, 8), 3);
    EXPECT_EQ(wide[1], u'\0');
    EXPECT_EQ(wide[2], u'b');

    // A count of 0 or below -1 is an error, as is a missing input. A missing output is an error
    // only when its size is not 0, since null with 0 asks for the length.
    struct Bad { LPCSTR in; int inSize; LPWSTR out; int outSize; DWORD error; };
    const Bad bad[] = {
        {"abc", -1, wide, 3, ERROR_INSUFFICIENT_BUFFER},  // no room for the terminator
        {"abc", 0, wide, 8, ERROR_INVALID_PARAMETER},
        {"abc", -2, wide, 8, ERROR_INVALID_PARAMETER},
        {nullptr, 3, wide, 8, ERROR_INVALID_PARAMETER},
        {"abc", 3, nullptr, 8, ERROR_INVALID_PARAMETER},
        {"abc", 3, wide, -1, ERROR_INVALID_PARAMETER},
    };
    for (const auto& b : bad) {
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(1252, 0, b.in, b.inSize, b.out, b.outSize), 0);
        EXPECT_EQ(GetLastError(), b.error);
    }

    char narrow[8];
    // The euro sign takes three bytes in UTF-8 and the terminator one, so 4. In the next call
    // three bytes hold the sign but not the terminator, and the call fails.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, nullptr, 0, nullptr, nullptr), 4);
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\u20ac", -1, narrow, 3, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The Chinese character takes two bytes and x one. With room for two, the first character
    // would fit, but the call still returns 0 and not a partial count.
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u4e2dx", 2, narrow, 3, nullptr, nullptr), 3);
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"\u4e2dx", 2, narrow, 2, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(CodePage, UnknownPagesAndFlagsAreRejected)
{
    WCHAR wide[4];
    char narrow[4];
    BOOL used = FALSE;
    // Each row breaks one rule. The last two columns matter only when converting to bytes: UTF-8
    // and UTF-7 take no flag pointer, and UTF-8 takes no default character.
    struct Case { UINT cp; DWORD flags; bool toWide; LPCSTR defaultChar; LPBOOL used; DWORD error; };
    const Case cases[] = {
        {12345, 0, true, nullptr, nullptr, ERROR_INVALID_PARAMETER},
        {12345, 0, false, nullptr, nullptr, ERROR_INVALID_PARAMETER},
        {1200, 0, true, nullptr, nullptr, ERROR_INVALID_PARAMETER},  // the caller decodes UTF-16 itself
        {CP_UTF8, MB_PRECOMPOSED, true, nullptr, nullptr, ERROR_INVALID_FLAGS},
        {CP_UTF7, MB_ERR_INVALID_CHARS, true, nullptr, nullptr, ERROR_INVALID_FLAGS},
        {1252, MB_PRECOMPOSED | MB_COMPOSITE, true, nullptr, nullptr, ERROR_INVALID_FLAGS},
        {CP_UTF8, 0, false, "?", nullptr, ERROR_INVALID_PARAMETER},
        {CP_UTF8, 0, false, nullptr, &used, ERROR_INVALID_PARAMETER},
        {CP_UTF7, 0, false, nullptr, &used, ERROR_INVALID_PARAMETER},
        {1252, WC_ERR_INVALID_CHARS, false, nullptr, nullptr, ERROR_INVALID_FLAGS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        SetLastError(0);
        const int r = c.toWide ? MultiByteToWideChar(c.cp, c.flags, "ab", 2, wide, 4)
                               : WideCharToMultiByte(c.cp, c.flags, u"ab", 2, narrow, 4, c.defaultChar, c.used);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST(CodePage, DefaultCharacterIsReported)
{
    struct Case { UINT cp; std::u16string text; LPCSTR defaultChar; std::string bytes; bool used; };
    const Case cases[] = {
        {1252, u"a\u0416b", nullptr, "a?b", true},
        {1252, u"a\u0416b", "#", "a#b", true},
        {1252, u"a\U0001F600b", "*", "a*b", true},          // one character, one replacement
        {1251, u"\u0416", nullptr, "\xC6", false},
        {932, u"x\u0e01", nullptr, "x?", true},
        {932, u"\u0e01", "\x81\x45", "\x81\x45", true},      // a double-byte default character
        {949, std::u16string(1, char16_t(0xD800)), nullptr, "?", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cp);
        // Set to the opposite of what is expected, so a call that leaves the flag untouched fails
        // the check.
        BOOL used = !c.used;
        EXPECT_EQ(ToNarrow(c.cp, c.text, &used, c.defaultChar), c.bytes);
        EXPECT_EQ(used != FALSE, c.used);
    }
    // A missing accented or compatibility form falls back to its plain letter,
    // unless the caller asks for no such best fit.
    struct Fit { UINT cp; std::u16string text; DWORD flags; std::string bytes; bool used; };
    const Fit fits[] = {
        {1252, u"\u0100\u0151\uff21", 0, "AoA", false},
        {1252, u"\u0100\u0151\uff21", WC_NO_BEST_FIT_CHARS, "???", true},
        {1251, u"\u00e9", 0, "e", false},
        {932, u"\u00e9", 0, "e", false},
        {1252, u"\u0301\u221e", 0, "??", true},  // a lone accent; no plain form
    };
    for (const auto& f : fits) {
        SCOPED_TRACE(f.cp);
        char buf[16];
        BOOL used = !f.used;
        const int n = WideCharToMultiByte(f.cp, f.flags, f.text.data(), int(f.text.size()), buf, 16, nullptr, &used);
        // A failed call returns 0, which gives an empty string here and a plain mismatch in the
        // report.
        EXPECT_EQ(std::string(buf, std::size_t(n > 0 ? n : 0)), f.bytes);
        EXPECT_EQ(used != FALSE, f.used);
    }

    // UTF-8: a lone surrogate becomes U+FFFD, or fails when asked to.
    const std::u16string lone = std::u16string(u"a") + char16_t(0xDC00);
    EXPECT_EQ(ToNarrow(CP_UTF8, lone), "a\xEF\xBF\xBD");
    char out[8];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone.data(), 2, out, 8, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
}

TEST(CodePage, Utf7Forms)
{
    // The run Jjo is base64: values 9, 35 and 40 give the bits 0010 0110 0011 1010 and two spare
    // zeros, which is U+263A. The first minus after it closes the run, and the second is text.
    EXPECT_EQ(ToWide(CP_UTF7, "Hi Mom -+Jjo--!"), u"Hi Mom -\u263a-!");
    EXPECT_EQ(ToWide(CP_UTF7, "+AGEAYgBj"), u"abc");  // unterminated run at the end
    // The plus sign must be escaped because it opens a run, and the last character takes two
    // UTF-16 units, so both cases go through the round trip.
    const std::u16string text = u"1 + 1 = \u00e9\u65e5\U0001F600.";
    EXPECT_EQ(ToWide(CP_UTF7, ToNarrow(CP_UTF7, text)), text);
}

TEST(CodePage, ProcessPageFollowsTheUtf8Locale)
{
    // These values hold only when the test process runs in a UTF-8 locale.
    EXPECT_EQ(GetACP(), 65001u);
    EXPECT_EQ(GetOEMCP(), 65001u);
    EXPECT_EQ(ToWide(CP_ACP, "\xC3\xA4"), u"\u00e4");
    EXPECT_EQ(ToWide(CP_THREAD_ACP, "\xC3\xA4"), u"\u00e4");
    CPINFOEX info;
    ASSERT_TRUE(GetCPInfoEx(CP_ACP, 0, &info));
    EXPECT_EQ(info.CodePage, 65001u);
    EXPECT_EQ(std::u16string(info.CodePageName), u"65001 (UTF-8)");

    struct Charset { const char* name; UINT cp; };
    const Charset charsets[] = {{"UTF-8", 65001}, {"utf8", 65001}, {"ISO-8859-15", 28605}, {"ISO-8859-2", 28592},
                                {"CP1251", 1251}, {"EUC-KR", 949}, {"BIG5-HKSCS", 950}, {"KOI8-R", 0}};
    // Spelling may vary in case and hyphen, as utf8 shows, and a variant such as BIG5-HKSCS maps
    // to its base page 950. A charset without a page here gives 0.
    for (const auto& c : charsets) EXPECT_EQ(vesk::CodePageFromCharset(c.name), c.cp) << c.name;
}

TEST(CodePage, InfoAndNames)
{
    struct Case { UINT cp; const char16_t* name; UINT maxSize; };
    // The number is padded to five columns before the space and the bracket, so 874 is followed by
    // three spaces and 20127 by one.
    const Case cases[] = {
        {874, u"874   (ANSI/OEM - Thai)", 1},
        {932, u"932   (ANSI/OEM - Japanese Shift-JIS)", 2},
        {1252, u"1252  (ANSI - Latin I)", 1},
        {20127, u"20127 (US-ASCII)", 1},
        {28591, u"28591 (ISO 8859-1 Latin I)", 1},
        {65000, u"65000 (UTF-7)", 5},
        {65001, u"65001 (UTF-8)", 4},
    };
    for (const auto& c : cases) {
        CPINFOEX info;
        ASSERT_TRUE(GetCPInfoEx(c.cp, 0, &info)) << c.cp;
        EXPECT_EQ(std::u16string(info.CodePageName), c.name);
        EXPECT_EQ(info.MaxCharSize, c.maxSize);
        EXPECT_EQ(info.DefaultChar[0], '?');
    }
    CPINFO info;
    ASSERT_TRUE(GetCPInfo(932, &info));
    // Lead bytes are listed as pairs of first and last value, closed by a zero: 0x81 to 0x9F, then
    // 0xE0 to 0xFC. That is why 0x82 is a lead byte below, while 0xA1 falls in the gap.
    EXPECT_EQ(info.LeadByte[0], 0x81);
    EXPECT_EQ(info.LeadByte[1], 0x9F);
    EXPECT_EQ(info.LeadByte[2], 0xE0);
    EXPECT_EQ(info.LeadByte[3], 0xFC);
    EXPECT_EQ(info.LeadByte[4], 0);
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x82));
    EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA1));  // half-width katakana are single bytes
    EXPECT_TRUE(IsDBCSLeadByteEx(936, 0xA1));
    EXPECT_FALSE(IsDBCSLeadByte(0xC3));         // the process page is UTF-8

    SetLastError(0);
    EXPECT_FALSE(GetCPInfo(4711, &info));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(GetCPInfoEx(1252, 1, nullptr));

    for (UINT cp : {437u, 850u, 874u, 932u, 936u, 949u, 950u, 1200u, 1201u, 1250u, 1258u, 20127u, 28591u, 28599u,
                    28603u, 28605u, 65000u, 65001u})
        EXPECT_TRUE(IsValidCodePage(cp)) << cp;
    // 0, 1 and 3 are selectors such as CP_ACP. A conversion resolves them to a real page, but they
    // are not page numbers themselves.
    for (UINT cp : {0u, 1u, 3u, 28602u, 4711u}) EXPECT_FALSE(IsValidCodePage(cp)) << cp;
}

namespace {
// Shared with the callback through globals because the enumeration passes it nothing but the
// number. Each run must clear the list and set the limit first.
std::vector<std::u16string> g_enumerated;
int g_stopAfter = 0;
BOOL CALLBACK Collect(LPWSTR number)
{
    g_enumerated.emplace_back(number);
    // Returning false ends the enumeration. With a limit of 3, the first two calls go on and the
    // third stops.
    return static_cast<int>(g_enumerated.size()) < g_stopAfter;
}
} // namespace

TEST(CodePage, EnumerationListsInstalledPagesInOrder)
{
    g_enumerated.clear();
    // High enough that the callback does not stop a full listing early, so the last entry really
    // is the end of the list.
    g_stopAfter = 1000;
    ASSERT_TRUE(EnumSystemCodePages(Collect, CP_INSTALLED));
    ASSERT_GE(g_enumerated.size(), 20u);
    // The order is by number, not by text: as strings, 1250 would come before 437.
    EXPECT_EQ(g_enumerated.front(), u"437");
    EXPECT_EQ(g_enumerated.back(), u"65001");
    for (const auto& n : g_enumerated) {
        EXPECT_NE(n, u"1200");  // UTF-16 is offered by the program itself
        EXPECT_NE(n, u"1201");
    }
    g_enumerated.clear();
    g_stopAfter = 3;
    // Stopping early from the callback still counts as success, and no further page is delivered
    // after the third.
    ASSERT_TRUE(EnumSystemCodePages(Collect, CP_SUPPORTED));
    EXPECT_EQ(g_enumerated.size(), 3u);

    SetLastError(0);
    EXPECT_FALSE(EnumSystemCodePages(Collect, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_FALSE(EnumSystemCodePages(nullptr, CP_INSTALLED));
}

TEST(CodePage, IsTextUnicode)
{
    struct Case { std::string bytes; int tests; BOOL expected; int found; };
    // The length is given because the text holds zero bytes, at which a plain literal would be cut
    // off. Eleven characters of two bytes make 22.
    const std::string le = std::string("h\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d\0", 22);
    const std::string be = std::string("\0h\0e\0l\0l\0o\0 \0w\0o\0r\0l\0d", 22);
    const Case cases[] = {
        {std::string("\xFF\xFEh\0", 4), IS_TEXT_UNICODE_SIGNATURE, TRUE, IS_TEXT_UNICODE_SIGNATURE},
        {std::string("\xFE\xFF\0h", 4), IS_TEXT_UNICODE_REVERSE_SIGNATURE, TRUE, IS_TEXT_UNICODE_REVERSE_SIGNATURE},
        {le, IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_CONTROLS, TRUE,
         IS_TEXT_UNICODE_ASCII16 | IS_TEXT_UNICODE_CONTROLS},
        {le, IS_TEXT_UNICODE_NULL_BYTES, TRUE, IS_TEXT_UNICODE_NULL_BYTES},
        {be, IS_TEXT_UNICODE_REVERSE_ASCII16, TRUE, IS_TEXT_UNICODE_REVERSE_ASCII16},
        {be, IS_TEXT_UNICODE_ASCII16, FALSE, 0},
        // Narrow text of even length is no UTF-16, however it reads.
        {"Bush hid the facts", IS_TEXT_UNICODE_STATISTICS | IS_TEXT_UNICODE_ASCII16, FALSE, 0},
        {"abc", IS_TEXT_UNICODE_ODD_LENGTH | IS_TEXT_UNICODE_ASCII16, FALSE, IS_TEXT_UNICODE_ODD_LENGTH},
        {std::string("a\0\0\0", 4), IS_TEXT_UNICODE_ILLEGAL_CHARS | IS_TEXT_UNICODE_ASCII16, FALSE,
         IS_TEXT_UNICODE_ILLEGAL_CHARS},
    };
    for (const auto& c : cases) {
        // The mask works both ways: it names the tests to run going in and the tests that matched
        // coming out. A match can also speak against UTF-16: an odd length or a zero character is
        // reported while the verdict is FALSE.
        int result = c.tests;
        EXPECT_EQ(IsTextUnicode(c.bytes.data(), int(c.bytes.size()), &result), c.expected) << c.bytes;
        EXPECT_EQ(result, c.found) << c.bytes;
    }
    EXPECT_TRUE(IsTextUnicode(le.data(), int(le.size()), nullptr));
    EXPECT_FALSE(IsTextUnicode("plain narrow text.", 18, nullptr));
    // Cyrillic units have the high byte 04, so only the space has a zero byte. The statistics test
    // must recognise the text without relying on zero bytes.
    const std::u16string cyrillic = u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440";
    int stats = IS_TEXT_UNICODE_STATISTICS;
    EXPECT_TRUE(IsTextUnicode(cyrillic.data(), int(cyrillic.size() * 2), &stats));
    EXPECT_EQ(stats, IS_TEXT_UNICODE_STATISTICS);
    EXPECT_FALSE(IsTextUnicode(nullptr, 4, nullptr));
}

namespace {
UINT g_pages[64];
int g_pageCount = 0;
BOOL CALLBACK CollectPage(LPWSTR number)
{
    UINT cp = 0;
    // Builds the number digit by digit: 437 goes through 4, 43 and 437. The text must hold decimal
    // digits only.
    for (const char16_t* p = number; *p; ++p) cp = cp * 10 + UINT(*p - u'0');
    g_pages[g_pageCount++] = cp;
    // Stops when the array is full, so the write above stays within its 64 entries.
    return g_pageCount < 64;
}
} // namespace

// Random bytes and random units, in buffers of exactly their size so that the
// address sanitizer sees any read past the end, through every page.
TEST(CodePage, AnyInputConvertsWithoutOverreading)
{
    g_pageCount = 0;
    ASSERT_TRUE(EnumSystemCodePages(CollectPage, CP_INSTALLED));
    // A fixed seed gives the same inputs on every run, so a failure can be repeated.
    unsigned seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short cycle, so they are dropped. The
        // unsigned multiplication above may wrap, which is well defined.
        return seed >> 8;
    };
    for (int k = 0; k < g_pageCount; ++k) {
        const UINT cp = g_pages[k];
        SCOPED_TRACE(cp);
        for (int round = 0; round < 40; ++round) {
            const std::size_t n = 1 + next() % 40;
            std::vector<char> bytes(n);
            for (auto& b : bytes) b = static_cast<char>(next());
            const int need = MultiByteToWideChar(cp, 0, bytes.data(), int(n), nullptr, 0);
            // Damaged input is replaced, not refused, so even one random byte must give some
            // output. The second call must then fill exactly the size announced.
            ASSERT_GT(need, 0);
            std::vector<WCHAR> wide(static_cast<std::size_t>(need));
            ASSERT_EQ(MultiByteToWideChar(cp, 0, bytes.data(), int(n), wide.data(), need), need);

            std::vector<WCHAR> units(n);
            // At least a third of the units are forced into the surrogate range, 0xD800 to 0xDFFF,
            // so that lone and paired surrogates turn up often.
            for (auto& u : units) u = static_cast<WCHAR>(next() % 3 == 0 ? 0xD800 + next() % 0x800 : next());
            const int bytesNeeded = WideCharToMultiByte(cp, 0, units.data(), int(n), nullptr, 0, nullptr, nullptr);
            ASSERT_GT(bytesNeeded, 0);
            std::vector<char> narrow(static_cast<std::size_t>(bytesNeeded));
            ASSERT_EQ(WideCharToMultiByte(cp, 0, units.data(), int(n), narrow.data(), bytesNeeded, nullptr, nullptr),
                      bytesNeeded);
        }
    }
}

// Conversion state must never be shared between threads: several threads
// converting through the same pages all get their own exact results.
TEST(CodePage, ThreadsConvertIndependently)
{
    struct Sample { UINT cp; std::string bytes; std::u16string text; };
    const Sample samples[] = {
        {932, "\x93\xFA\x96\x7B\x8C\xEA", u"\u65e5\u672c\u8a9e"},
        {936, "\xD6\xD0\xCE\xC4", u"\u4e2d\u6587"},
        {65000, "+ZeVnLIqe-", u"\u65e5\u672c\u8a9e"},
        {1251, "\xCF\xF0\xE8", u"\u041f\u0440\u0438"},
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The thread number is copied because the loop goes on changing it. The table is only
        // referenced, which works because the threads are joined before it goes out of scope.
        threads.emplace_back([&samples, t] {
            for (int i = 0; i < 300; ++i) {
                // Each thread starts one row further on, so different pages tend to be in use at
                // once: at i = 0, thread 0 takes 932 and thread 1 takes 936.
                const Sample& s = samples[(t + i) % 4];
                WCHAR wide[16];
                const int n = MultiByteToWideChar(s.cp, 0, s.bytes.data(), int(s.bytes.size()), wide, 16);
                EXPECT_EQ(std::u16string(wide, std::size_t(n > 0 ? n : 0)), s.text);
                char narrow[32];
                const int m = WideCharToMultiByte(s.cp, 0, s.text.data(), int(s.text.size()), narrow, 32, nullptr,
                                                  nullptr);
                // The UTF-7 bytes may be spelled differently from the sample, so only its decoding
                // is compared.
                if (s.cp != 65000) {
                    EXPECT_EQ(std::string(narrow, std::size_t(m > 0 ? m : 0)), s.bytes);
                }
            }
        });
    }
    for (auto& th : threads) th.join();
}
