/*
 * Checks Windows-style locale calls (item lookup, calendar enumeration, date and time formatting,
 * string comparison) against fixed expected results for a few locales. Small helpers make the
 * calls, record a failure and hand back a plain string, so that tables of cases can be compared
 * directly. Checks of an error code first reset the last error to 0, so a code left by an earlier
 * call cannot satisfy them. Expectations on the user's default locale need the process to run
 * under the C locale, so the test that changes LC_ALL must put it back.
 */
#include "platform/base/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// An LCID holds the language in its low ten bits and the regional variant above them: 0x0409 is
// language 0x09, English, with variant 1, the United States.
constexpr LCID kEnglishUS = 0x0409;
constexpr LCID kGerman = 0x0407;
constexpr LCID kRussian = 0x0419;

// Asks for the size first with a zero-length buffer, then fetches into a string of just that size.
// The count includes the terminator, so "Monday" gives n = 7 and the last unit is dropped. A
// failed size query records the failure and returns an empty string.
std::u16string Info(LCID lcid, LCTYPE type)
{
    const int n = GetLocaleInfo(lcid, type, nullptr, 0);
    EXPECT_GT(n, 0) << std::hex << type;
    if (n <= 0) return {};
    std::u16string s(static_cast<std::size_t>(n), u'\0');
    EXPECT_EQ(GetLocaleInfo(lcid, type, s.data(), n), n);
    s.resize(static_cast<std::size_t>(n - 1));
    return s;
}

// On failure the buffer may never have been written, so a marker text is returned instead of
// reading it. The caller's comparison then fails too and shows which case it was.
std::u16string Date(LCID lcid, DWORD flags, const SYSTEMTIME& st, const char16_t* picture)
{
    WCHAR buf[128];
    const int n = GetDateFormat(lcid, flags, &st, picture, buf, 128);
    EXPECT_GT(n, 0) << GetLastError();
    return n > 0 ? std::u16string(buf) : std::u16string(u"<failed>");
}

std::u16string Time(LCID lcid, DWORD flags, const SYSTEMTIME& st, const char16_t* picture)
{
    WCHAR buf[128];
    const int n = GetTimeFormat(lcid, flags, &st, picture, buf, 128);
    EXPECT_GT(n, 0) << GetLastError();
    return n > 0 ? std::u16string(buf) : std::u16string(u"<failed>");
}

} // namespace

// Holds only if the environment the tests run in names no other locale. A LANGID is the low 16
// bits of an LCID, hence the same 0x0409.
TEST(Locale, ProcessLocaleIsEnglishUnderTheCLocale)
{
    EXPECT_EQ(GetUserDefaultLCID(), kEnglishUS);
    EXPECT_EQ(GetUserDefaultLangID(), 0x0409);
    EXPECT_EQ(GetSystemDefaultLCID(), kEnglishUS);
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME), u"en");
    EXPECT_EQ(Info(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE), u"English");
}

// While the process has not called setlocale, the environment names the
// user's locale, as setlocale(LC_ALL, "") would.
TEST(Locale, EnvironmentNamesTheUserLocale)
{
    const char* old = std::getenv("LC_ALL");
    // Copied before setenv runs, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    // The codeset and the "@euro" modifier must not disturb the match: language and country alone
    // give 0x0407.
    setenv("LC_ALL", "de_DE.UTF-8@euro", 1);
    const LCID lcid = GetUserDefaultLCID();
    WCHAR buf[64];
    // The third field is the day of the week. It is left 0, which would mean Sunday, yet
    // "Dienstag" is expected, so the weekday has to come from the date itself.
    const SYSTEMTIME st{2024, 3, 0, 5, 0, 0, 0, 0};
    const int n = GetDateFormat(LOCALE_USER_DEFAULT, DATE_LONGDATE, &st, nullptr, buf, 64);
    const int order = CompareString(LOCALE_USER_DEFAULT, 0, u"\u00e4", -1, u"b", -1);
    setenv("LC_ALL", "sv_SE.UTF-8", 1);
    const int swedishOrder = CompareString(LOCALE_USER_DEFAULT, 0, u"\u00e4", -1, u"z", -1);
    // Results are gathered above and judged below, so a fatal assertion cannot leave a foreign
    // locale behind for later tests. A variable that was unset is unset again, not left empty.
    if (old) setenv("LC_ALL", saved.c_str(), 1);
    else unsetenv("LC_ALL");

    EXPECT_EQ(lcid, kGerman);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::u16string(buf), u"Dienstag, 5. M\u00e4rz 2024");
    EXPECT_EQ(order, CSTR_LESS_THAN);
    EXPECT_EQ(swedishOrder, CSTR_GREATER_THAN);  // collation follows the locale: Swedish sorts \u00e4 after z
    // English is back as soon as the variable is restored, so the answer must follow the
    // environment and not be kept from the first lookup.
    EXPECT_EQ(GetUserDefaultLCID(), kEnglishUS);
}

TEST(Locale, InfoItems)
{
    struct Case { LCID lcid; LCTYPE type; std::u16string value; };
    // Two day numberings meet here: the day name items run from 1 for Monday to 7 for Sunday,
    // while the first day of the week counts from 0 for Monday, so Sunday is 6. Numeric items
    // arrive as decimal text. The last three LCIDs are Japanese and Chinese as used in mainland
    // China and in Taiwan, whose ANSI code pages are multi-byte.
    const Case cases[] = {
        {kEnglishUS, LOCALE_SDAYNAME1, u"Monday"},
        {kEnglishUS, LOCALE_SDAYNAME7, u"Sunday"},
        {kEnglishUS, LOCALE_SABBREVDAYNAME3, u"Wed"},
        {kEnglishUS, LOCALE_SMONTHNAME1, u"January"},
        {kEnglishUS, LOCALE_SABBREVMONTHNAME12, u"Dec"},
        {kEnglishUS, LOCALE_IFIRSTDAYOFWEEK, u"6"},  // Sunday
        {kEnglishUS, LOCALE_SDECIMAL, u"."},
        {kEnglishUS, LOCALE_STHOUSAND, u","},
        {kEnglishUS, LOCALE_SSHORTDATE, u"M/d/yyyy"},
        {kEnglishUS, LOCALE_SLONGDATE, u"dddd, MMMM d, yyyy"},
        {kEnglishUS, LOCALE_STIMEFORMAT, u"h:mm:ss tt"},
        {kEnglishUS, LOCALE_SDATE, u"/"},
        {kEnglishUS, LOCALE_STIME, u":"},
        {kEnglishUS, LOCALE_S1159, u"AM"},
        {kEnglishUS, LOCALE_IDEFAULTANSICODEPAGE, u"1252"},
        {kEnglishUS, LOCALE_SISO3166CTRYNAME, u"US"},
        {kEnglishUS, LOCALE_SNAME, u"en-US"},
        {kGerman, LOCALE_SDAYNAME1, u"Montag"},
        {kGerman, LOCALE_SMONTHNAME3, u"M\u00e4rz"},
        {kGerman, LOCALE_IFIRSTDAYOFWEEK, u"0"},  // Monday
        {kGerman, LOCALE_SDECIMAL, u","},
        {kGerman, LOCALE_STHOUSAND, u"."},
        {kGerman, LOCALE_SSHORTDATE, u"dd.MM.yyyy"},
        {kGerman, LOCALE_STIMEFORMAT, u"HH:mm:ss"},
        {kGerman, LOCALE_SENGLANGUAGE, u"German"},
        {kRussian, LOCALE_IDEFAULTANSICODEPAGE, u"1251"},
        {0x0411, LOCALE_IDEFAULTANSICODEPAGE, u"932"},
        {0x0804, LOCALE_IDEFAULTANSICODEPAGE, u"936"},
        {0x0404, LOCALE_IDEFAULTANSICODEPAGE, u"950"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Info(c.lcid, c.type), c.value) << std::hex << c.lcid << " " << c.type;
}

TEST(Locale, InfoReturnContract)
{
    const int need = GetLocaleInfo(kEnglishUS, LOCALE_SDAYNAME3, nullptr, 0);
    EXPECT_EQ(need, 10);  // "Wednesday" and its terminator
    WCHAR buf[16];
    SetLastError(0);
    // One unit short is a failure with return value 0, not a truncated name. The exact size
    // succeeds on the next call.
    EXPECT_EQ(GetLocaleInfo(kEnglishUS, LOCALE_SDAYNAME3, buf, need - 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(GetLocaleInfo(kEnglishUS, LOCALE_SDAYNAME3, buf, need), need);

    DWORD number = 0;
    // With LOCALE_RETURN_NUMBER the buffer receives a binary DWORD instead of text. Sizes are
    // still counted in 16-bit units, so four bytes are passed, and returned, as 2.
    EXPECT_EQ(GetLocaleInfo(kGerman, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                            reinterpret_cast<LPWSTR>(&number), sizeof number / sizeof(WCHAR)),
              2);
    EXPECT_EQ(number, 1252u);

    struct Bad { LCID lcid; LCTYPE type; LPWSTR out; int size; DWORD error; };
    // A bad item or flag is told apart from a bad argument: an unknown item, or a day name asked
    // for as a number, gives ERROR_INVALID_FLAGS, while an unknown locale, a null buffer with a
    // nonzero size or a negative size gives ERROR_INVALID_PARAMETER.
    const Bad bad[] = {
        {kEnglishUS, 0x7777, buf, 16, ERROR_INVALID_FLAGS},
        {kEnglishUS, LOCALE_SDAYNAME1 | LOCALE_RETURN_NUMBER, buf, 16, ERROR_INVALID_FLAGS},
        {0x7777, LOCALE_SDAYNAME1, buf, 16, ERROR_INVALID_PARAMETER},
        {kEnglishUS, LOCALE_SDAYNAME1, nullptr, 16, ERROR_INVALID_PARAMETER},
        {kEnglishUS, LOCALE_SDAYNAME1, buf, -1, ERROR_INVALID_PARAMETER},
    };
    for (const auto& b : bad) {
        SetLastError(0);
        EXPECT_EQ(GetLocaleInfo(b.lcid, b.type, b.out, b.size), 0);
        EXPECT_EQ(GetLastError(), b.error) << std::hex << b.type;
    }
}

namespace {
// Global because the callback receives nothing but the text and has no argument through which to
// pass a container.
std::vector<std::u16string> g_calendarItems;
BOOL CALLBACK CollectCalendar(LPWSTR text)
{
    // Copies the text, so the list does not depend on how long the caller's buffer lives.
    // Returning TRUE asks for the enumeration to go on.
    g_calendarItems.emplace_back(text);
    return TRUE;
}
} // namespace

TEST(Locale, EnumCalendarInfo)
{
    // Leftovers from an earlier run in the same process, as with repeated tests, would break the
    // exact comparison below.
    g_calendarItems.clear();
    ASSERT_TRUE(EnumCalendarInfo(CollectCalendar, kGerman, ENUM_ALL_CALENDARS, CAL_SDAYNAME7));
    // Month items are consecutive, so one past January is February. The final list has three
    // entries for three calls, which also shows that asking for all calendars yields a single
    // German Sunday.
    ASSERT_TRUE(EnumCalendarInfo(CollectCalendar, kEnglishUS, CAL_GREGORIAN, CAL_SMONTHNAME1 + 1));
    ASSERT_TRUE(EnumCalendarInfo(CollectCalendar, kEnglishUS, CAL_GREGORIAN, CAL_SABBREVMONTHNAME1));
    EXPECT_EQ(g_calendarItems, (std::vector<std::u16string>{u"Sonntag", u"February", u"Jan"}));
    SetLastError(0);
    EXPECT_FALSE(EnumCalendarInfo(CollectCalendar, kEnglishUS, CAL_GREGORIAN, 0x7000));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_FALSE(EnumCalendarInfo(nullptr, kEnglishUS, CAL_GREGORIAN, CAL_SDAYNAME1));
}

TEST(Locale, DatePictures)
{
    const SYSTEMTIME st = SYSTEMTIME{2024, 3, 0, 5, 14, 7, 9, 0};  // a Tuesday
    struct Case { LCID lcid; const char16_t* picture; std::u16string out; };
    // Quoted text is copied literally and a doubled quote stands for one quote, so 'o''clock'
    // prints o'clock and a bare pair prints a single quote. Russian months change form depending
    // on whether the picture also holds a day.
    const Case cases[] = {
        {kEnglishUS, u"d dd ddd dddd", u"5 05 Tue Tuesday"},
        {kEnglishUS, u"M MM MMM MMMM", u"3 03 Mar March"},
        {kEnglishUS, u"y yy yyyy", u"24 24 2024"},
        {kEnglishUS, u"'Today is' dddd", u"Today is Tuesday"},
        {kEnglishUS, u"yyyy-MM-dd hh:mm", u"2024-03-05 hh:mm"},  // time letters stay as text
        {kEnglishUS, u"d 'o''clock' ''", u"5 o'clock '"},
        {kGerman, u"dddd, d. MMMM yyyy", u"Dienstag, 5. M\u00e4rz 2024"},
        {kRussian, u"d MMMM", u"5 \u043c\u0430\u0440\u0442\u0430"},       // genitive with a day
        {kRussian, u"MMMM yyyy", u"\u043c\u0430\u0440\u0442 2024"},       // nominative without
    };
    for (const auto& c : cases) EXPECT_EQ(Date(c.lcid, 0, st, c.picture), c.out) << std::hex << c.lcid;
    // 2024 cannot tell "y" from "yy"; 2009 can, since only "yy" pads the 9 to two digits.
    const SYSTEMTIME early = SYSTEMTIME{2009, 1, 0, 2, 0, 0, 0, 0};
    EXPECT_EQ(Date(kEnglishUS, 0, early, u"y/yy"), u"9/09");

    // With no picture the locale supplies one, chosen by the flag. Flags of 0 mean the short date,
    // as the last line shows.
    EXPECT_EQ(Date(kEnglishUS, DATE_SHORTDATE, st, nullptr), u"3/5/2024");
    EXPECT_EQ(Date(kEnglishUS, DATE_LONGDATE, st, nullptr), u"Tuesday, March 5, 2024");
    EXPECT_EQ(Date(kGerman, DATE_SHORTDATE, st, nullptr), u"05.03.2024");
    EXPECT_EQ(Date(kEnglishUS, DATE_YEARMONTH, st, nullptr), u"March 2024");
    EXPECT_EQ(Date(LOCALE_USER_DEFAULT, 0, st, nullptr), u"3/5/2024");
}

TEST(Locale, DateFormatContract)
{
    const SYSTEMTIME st = SYSTEMTIME{2024, 2, 0, 29, 0, 0, 0, 0};
    // Four digits and the terminator make 5. A buffer of 4 would hold the digits alone, and is
    // refused below.
    EXPECT_EQ(GetDateFormat(kEnglishUS, 0, &st, u"yyyy", nullptr, 0), 5);
    WCHAR buf[8];
    SetLastError(0);
    EXPECT_EQ(GetDateFormat(kEnglishUS, 0, &st, u"yyyy", buf, 4), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);

    // 2023 is not a leap year. The picture prints just the year, yet the whole date must be valid.
    const SYSTEMTIME badDay = SYSTEMTIME{2023, 2, 0, 29, 0, 0, 0, 0};
    SetLastError(0);
    EXPECT_EQ(GetDateFormat(kEnglishUS, 0, &badDay, u"yyyy", buf, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    // A style flag selects the locale's own picture, so it conflicts with an explicit one, and two
    // styles conflict with each other.
    EXPECT_EQ(GetDateFormat(kEnglishUS, DATE_SHORTDATE, &st, u"yyyy", buf, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    SetLastError(0);
    EXPECT_EQ(GetDateFormat(kEnglishUS, DATE_SHORTDATE | DATE_LONGDATE, &st, nullptr, buf, 8), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
    EXPECT_GT(GetDateFormat(kEnglishUS, 0, nullptr, nullptr, nullptr, 0), 0);  // today
}

TEST(Locale, TimePictures)
{
    struct Case { SYSTEMTIME st; DWORD flags; const char16_t* picture; std::u16string out; };
    // On the 12-hour clock hour 0 prints as 12 AM and hour 12 as 12 PM. Leaving out a field also
    // removes the separator before it: "h:mm:ss tt" without seconds gives "2:07 PM", with no stray
    // colon. Forcing 24 hours drops the marker as well. Date letters stay as text, mirroring time
    // letters in date pictures.
    const Case cases[] = {
        {SYSTEMTIME{2024, 1, 0, 1, 14, 7, 9, 0}, 0, u"h hh H HH m mm s ss t tt", u"2 02 14 14 7 07 9 09 P PM"},
        {SYSTEMTIME{2024, 1, 0, 1, 0, 30, 0, 0}, 0, u"h:mm tt", u"12:30 AM"},
        {SYSTEMTIME{2024, 1, 0, 1, 12, 0, 0, 0}, 0, u"hh:mm tt", u"12:00 PM"},
        {SYSTEMTIME{2024, 1, 0, 1, 14, 7, 9, 0}, TIME_NOSECONDS, u"h:mm:ss tt", u"2:07 PM"},
        {SYSTEMTIME{2024, 1, 0, 1, 14, 7, 9, 0}, TIME_NOMINUTESORSECONDS, u"h:mm:ss tt", u"2 PM"},
        {SYSTEMTIME{2024, 1, 0, 1, 14, 7, 9, 0}, TIME_NOTIMEMARKER, u"h:mm:ss tt", u"2:07:09"},
        {SYSTEMTIME{2024, 1, 0, 1, 14, 7, 9, 0}, TIME_FORCE24HOURFORMAT, u"h:mm:ss tt", u"14:07:09"},
        {SYSTEMTIME{2024, 1, 0, 1, 14, 7, 9, 0}, 0, u"'at' HH'h'mm dd", u"at 14h07 dd"},
        {SYSTEMTIME{2024, 1, 0, 1, 14, 7, 9, 0}, 0, nullptr, u"2:07:09 PM"},
        {SYSTEMTIME{2024, 1, 0, 1, 14, 7, 9, 0}, TIME_NOSECONDS, nullptr, u"2:07 PM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Time(kEnglishUS, c.flags, c.st, c.picture), c.out) << (c.picture ? "picture" : "default");
    EXPECT_EQ(Time(kGerman, TIME_NOSECONDS, SYSTEMTIME{2024, 1, 0, 1, 9, 5, 0, 0}, nullptr), u"09:05");

    // Hours run from 0 to 23, so 24 is rejected and not wrapped to midnight.
    const SYSTEMTIME bad = SYSTEMTIME{2024, 1, 0, 1, 24, 0, 0, 0};
    WCHAR buf[16];
    SetLastError(0);
    EXPECT_EQ(GetTimeFormat(kEnglishUS, 0, &bad, nullptr, buf, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(Locale, CompareStringOrdersLinguistically)
{
    struct Case { LCID lcid; DWORD flags; const char16_t* a; const char16_t* b; int result; };
    const Case cases[] = {
        {kEnglishUS, 0, u"apple", u"Banana", CSTR_LESS_THAN},   // letters before case
        {kEnglishUS, 0, u"a", u"A", CSTR_LESS_THAN},
        {kEnglishUS, NORM_IGNORECASE, u"STRASSE", u"strasse", CSTR_EQUAL},
        {kEnglishUS, NORM_IGNORECASE, u"\u00c4rger", u"\u00e4rger", CSTR_EQUAL},
        {kEnglishUS, 0, u"\u00e4", u"b", CSTR_LESS_THAN},       // not after 'z' as code points put it
        {kEnglishUS, NORM_IGNORENONSPACE, u"r\u00e9sum\u00e9", u"resume", CSTR_EQUAL},
        {kEnglishUS, NORM_IGNORENONSPACE, u"R\u00e9sum\u00e9", u"resume", CSTR_GREATER_THAN},
        {kEnglishUS, NORM_IGNORECASE, u"\u0391\u03b2\u03b3", u"\u03b1\u0392\u0393", CSTR_EQUAL},
        {kEnglishUS, NORM_IGNORECASE, u"\u0416\u0443\u043a", u"\u0436\u0423\u041a", CSTR_EQUAL},
        {kEnglishUS, SORT_DIGITSASNUMBERS, u"file9", u"file10", CSTR_LESS_THAN},
        {kEnglishUS, 0, u"file9", u"file10", CSTR_GREATER_THAN},
        {kEnglishUS, NORM_IGNORESYMBOLS, u"a-b", u"ab", CSTR_EQUAL},
        {kEnglishUS, 0, u"abc", u"abcd", CSTR_LESS_THAN},
        {0x041D /* Swedish */, 0, u"\u00e4", u"z", CSTR_GREATER_THAN},
    };
    for (const auto& c : cases) {
        // A length of -1 means the string is zero-terminated. Success is never 0, even for "less
        // than", which leaves 0 free to report failure.
        EXPECT_EQ(CompareString(c.lcid, c.flags, c.a, -1, c.b, -1), c.result)
            << std::hex << c.lcid << " " << c.flags;
    }
    // Counted strings compare only their counts.
    EXPECT_EQ(CompareString(LOCALE_USER_DEFAULT, 0, u"abcX", 3, u"abcY", 3), CSTR_EQUAL);

    SetLastError(0);
    EXPECT_EQ(CompareString(kEnglishUS, 0, nullptr, -1, u"a", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    EXPECT_EQ(CompareString(kEnglishUS, 0x40000000, u"a", -1, u"a", -1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}
