/*
 * Exercises the Windows time functions: calendar and tick conversion, clocks, time zones and DOS
 * timestamps. A calendar value is turned into a FILETIME and back, and Ticks flattens a FILETIME
 * into one 64-bit number so tests can subtract and compare. Tests that depend on a time zone hold
 * a ZoneGuard, which changes the process-wide TZ variable for their scope. Tests of refused input
 * also check the last-error code.
 */
#include "platform/base/wintime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

SYSTEMTIME Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    // Zeroing leaves wDayOfWeek at 0 whatever the date, so a weekday read back after a round trip
    // must have been computed from the date.
    SYSTEMTIME st{};
    st.wYear = WORD(y);
    st.wMonth = WORD(mo);
    st.wDay = WORD(d);
    st.wHour = WORD(h);
    st.wMinute = WORD(mi);
    st.wSecond = WORD(s);
    st.wMilliseconds = WORD(ms);
    return st;
}

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// The unit is 100 ns, so one second is 10000000.
ULONGLONG Ticks(const FILETIME& ft) { return (ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime; }

// Runs a test body under another time zone and puts the old one back.
class ZoneGuard {
public:
    explicit ZoneGuard(const char* tz)
    {
        // The text is copied into old_ before setenv runs, since setenv may invalidate the pointer
        // getenv returned. had_ keeps an unset variable distinct from one set to an empty string.
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        setenv("TZ", tz, 1);
        // The C library keeps its own parsed copy of TZ, and tzset makes it read the new value.
        tzset();
    }
    // Guards in one scope unwind in reverse order, so an inner guard first restores the outer
    // guard's zone, and the outer one then restores the original.
    ~ZoneGuard()
    {
        if (had_) setenv("TZ", old_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

} // namespace

TEST(WinTime, SystemTimeRoundTripsThroughFileTime)
{
    // A ticks value of 0 means the tick count is not checked, except for 1601, where 0 is the real
    // answer. 1970 lies 134774 days after the epoch, and 134774 * 864000000000 gives its count.
    struct Case { SYSTEMTIME st; ULONGLONG ticks; WORD dayOfWeek; };
    const Case cases[] = {
        {Make(1601, 1, 1), 0, 1},                                   // the epoch, a Monday
        {Make(1970, 1, 1), 116444736000000000ULL, 4},               // Thursday
        {Make(2000, 2, 29, 23, 59, 59, 999), 0, 2},                 // leap day of a century leap year
        {Make(2024, 2, 29, 12), 0, 4},
        {Make(2100, 3, 1), 0, 1},                                   // 2100 is no leap year
        {Make(30827, 12, 31, 23, 59, 59, 999), 0, 5},               // the last representable day
    };
    for (const auto& c : cases) {
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
        // The year test tells the true zero of the epoch from the zeros that merely skip this
        // check.
        if (c.ticks || c.st.wYear == 1601) {
            EXPECT_EQ(Ticks(ft), c.ticks);
        }
        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
        // Weekdays count from Sunday as 0, so Thursday 2024-02-29 gives 4.
        EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek) << c.st.wYear << "-" << c.st.wMonth << "-" << c.st.wDay;
    }
}

TEST(WinTime, InvalidFieldsAreRejected)
{
    // Each entry breaks one limit: the years just outside 1601 to 30827, days the month lacks,
    // month and day 0, month 13, and hour, minute, second and millisecond one past their maximum.
    const SYSTEMTIME bad[] = {
        Make(1600, 12, 31), Make(30828, 1, 1), Make(2023, 2, 29), Make(2100, 2, 29), Make(2024, 4, 31),
        Make(2024, 0, 1),   Make(2024, 13, 1), Make(2024, 1, 0),  Make(2024, 1, 1, 24), Make(2024, 1, 1, 0, 60),
        Make(2024, 1, 1, 0, 0, 60), Make(2024, 1, 1, 0, 0, 0, 1000),
    };
    for (const auto& st : bad) {
        FILETIME ft{1, 2};
        // Clearing the code first proves that this very call set the error, not an earlier loop
        // pass.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    // A high half of 0x80000000 makes 2^63 ticks, the first count that no longer fits a signed
    // 64-bit number.
    const FILETIME tooLate{0, 0x80000000u};
    SYSTEMTIME st;
    EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinTime, ClocksMoveForward)
{
    const DWORD t0 = GetTickCount();
    const ULONGLONG t64 = GetTickCount64();
    LARGE_INTEGER c0, c1, f;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    // At ten million counts a second one count is 100 ns, so the 20 ms pause below must add at
    // least 200000 counts.
    EXPECT_EQ(f.QuadPart, 10000000);
    ASSERT_TRUE(QueryPerformanceCounter(&c0));
    timespec pause{0, 20 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    ASSERT_TRUE(QueryPerformanceCounter(&c1));
    EXPECT_GE(c1.QuadPart - c0.QuadPart, 200000);
    // Unsigned 32-bit subtraction wraps, so the elapsed time stays right even if the counter rolls
    // over between the two readings.
    EXPECT_GE(DWORD(GetTickCount() - t0), 20u);
    EXPECT_EQ(DWORD(t64), DWORD(t64 & 0xFFFFFFFFu));
    EXPECT_GE(GetTickCount64(), t64 + 20);
}

TEST(WinTime, SystemAndLocalTimeAgree)
{
    // POSIX offsets count westward, so CET-1 is one hour ahead of UTC. M3.5.0 and M10.5.0 mean the
    // last Sunday of March and of October; the first change uses the default hour 2:00, the second
    // names 3:00.
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    SYSTEMTIME utc, local;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    GetSystemTime(&utc);
    GetLocalTime(&local);
    FILETIME a, b;
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &a));
    ASSERT_TRUE(SystemTimeToFileTime(&local, &b));
    // The casts to signed matter: GetSystemTime stops at milliseconds, so its value can fall
    // slightly below the finer one read before it, and an unsigned difference would wrap.
    EXPECT_LT(std::llabs(LONGLONG(Ticks(a)) - LONGLONG(Ticks(now))), 10000000LL * 5);  // within seconds
    // Adding 30 seconds before dividing by the 600000000 ticks of a minute rounds to the nearest
    // minute, which absorbs the moment between the two readings. A gap of 60 minutes and 10 ms
    // gives 60.
    const LONGLONG diffMinutes = (LONGLONG(Ticks(b)) - LONGLONG(Ticks(a)) + 300000000LL) / 600000000LL;
    // The result depends on the date of the run: 60 in winter, 120 under daylight time.
    EXPECT_TRUE(diffMinutes == 60 || diffMinutes == 120) << diffMinutes;

    const SYSTEMTIME when = Make(2024, 5, 5);
    SetLastError(0);
    // Even a valid date must be refused here with the privilege error.
    EXPECT_FALSE(SetLocalTime(&when));
    EXPECT_EQ(GetLastError(), ERROR_PRIVILEGE_NOT_HELD);
}

TEST(WinTime, TimeZoneInformationDescribesTheRules)
{
    ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
    TIME_ZONE_INFORMATION tzi;
    const DWORD id = GetTimeZoneInformation(&tzi);
    EXPECT_TRUE(id == TIME_ZONE_ID_STANDARD || id == TIME_ZONE_ID_DAYLIGHT);
    // The bias is what must be added to local time to get UTC, so zones ahead of it are negative.
    // In summer both parts add up: -60 + -60 = -120 minutes.
    EXPECT_EQ(tzi.Bias, -60);
    EXPECT_EQ(tzi.StandardBias, 0);
    EXPECT_EQ(tzi.DaylightBias, -60);
    EXPECT_EQ(std::u16string(tzi.StandardName), u"CET");
    EXPECT_EQ(std::u16string(tzi.DaylightName), u"CEST");
    // Daylight time begins on the last Sunday of March at 2:00 standard time,
    // and ends on the last Sunday of October at 3:00 daylight time.
    EXPECT_EQ(tzi.DaylightDate.wMonth, 3);
    // In a yearly rule wDay is not a calendar day but the occurrence of the weekday in the month,
    // and 5 stands for the last one.
    EXPECT_EQ(tzi.DaylightDate.wDay, 5);
    EXPECT_EQ(tzi.DaylightDate.wDayOfWeek, 0);
    EXPECT_EQ(tzi.DaylightDate.wHour, 2);
    EXPECT_EQ(tzi.StandardDate.wMonth, 10);
    EXPECT_EQ(tzi.StandardDate.wDay, 5);
    EXPECT_EQ(tzi.StandardDate.wHour, 3);

    // Those rules, given back, convert as the zone itself does.
    struct Case { SYSTEMTIME utc; int hour; int day; };
    const Case cases[] = {
        {Make(2024, 1, 15, 12), 13, 15},
        {Make(2024, 7, 15, 12), 14, 15},
        {Make(2024, 3, 31, 0, 59), 1, 31},   // a minute before the change
        {Make(2024, 3, 31, 1, 0), 3, 31},    // the change: 2:00 becomes 3:00
        {Make(2024, 10, 27, 0, 59), 2, 27},
        {Make(2024, 10, 27, 1, 0), 2, 27},   // 3:00 daylight becomes 2:00 standard
        {Make(2024, 12, 31, 23, 30), 0, 1},
    };
    for (const auto& c : cases) {
        // A null zone means the current one, which the guard has set, so each case runs once
        // through the returned rules and once through the zone itself.
        const TIME_ZONE_INFORMATION* zones[] = {&tzi, nullptr};
        for (const TIME_ZONE_INFORMATION* z : zones) {
            SYSTEMTIME local;
            ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(z, &c.utc, &local));
            EXPECT_EQ(local.wHour, c.hour) << c.utc.wMonth << "/" << c.utc.wDay << " " << c.utc.wHour << (z ? " rules" : " zone");
            EXPECT_EQ(local.wDay, c.day);
            SYSTEMTIME back;
            ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(z, &local, &back));
            // The repeated hour is read back as standard time: 2:00 returns to 1:00 UTC as
            // expected, but 2:59 would return as 1:59 UTC instead of the original 0:59, so that
            // case is left out.
            if (!(c.utc.wMonth == 10 && c.utc.wHour == 0)) {  // 2:59 on that day happens twice
                EXPECT_EQ(back.wHour, c.utc.wHour);
            }
        }
    }

    // The first guard is still alive here, so this one saves the CET rules as its old value.
    ZoneGuard utc("UTC0");
    EXPECT_EQ(GetTimeZoneInformation(&tzi), TIME_ZONE_ID_UNKNOWN);
    EXPECT_EQ(tzi.Bias, 0);
    // Month 0 marks a zone that has no daylight change.
    EXPECT_EQ(tzi.DaylightDate.wMonth, 0);
}

TEST(WinTime, LocalFileTimeUsesTheCurrentBias)
{
    // EST5 is five hours behind UTC and has no daylight rule, so the July date below gets the same
    // bias as any other.
    ZoneGuard zone("EST5");
    const SYSTEMTIME st = Make(2024, 7, 1, 12);
    FILETIME utc, local, back;
    ASSERT_TRUE(SystemTimeToFileTime(&st, &utc));
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    EXPECT_EQ(Ticks(utc) - Ticks(local), 5ULL * 3600 * 10000000);
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(CompareFileTime(&back, &utc), 0);
    EXPECT_EQ(CompareFileTime(&local, &utc), -1);
    EXPECT_EQ(CompareFileTime(&utc, &local), 1);
    const FILETIME zero{0, 0};
    SetLastError(0);
    EXPECT_FALSE(FileTimeToLocalFileTime(&zero, &local));  // would fall before 1601
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(WinTime, DosDateAndTime)
{
    // 2023-06-15 13:45:58, as a zip entry stores it.
    const WORD date = WORD(((2023 - 1980) << 9) | (6 << 5) | 15);
    // The hour sits in the top five bits, the minute in the next six, and the low five hold half
    // the seconds: 29 stands for 58.
    const WORD time = WORD((13 << 11) | (45 << 5) | 29);
    FILETIME ft;
    ASSERT_TRUE(DosDateTimeToFileTime(date, time, &ft));
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wYear, 2023);
    EXPECT_EQ(st.wMonth, 6);
    EXPECT_EQ(st.wDay, 15);
    EXPECT_EQ(st.wHour, 13);
    EXPECT_EQ(st.wMinute, 45);
    EXPECT_EQ(st.wSecond, 58);
    WORD d2 = 0, t2 = 0;
    ASSERT_TRUE(FileTimeToDosDateTime(&ft, &d2, &t2));
    EXPECT_EQ(d2, date);
    EXPECT_EQ(t2, time);

    // An odd second rounds down to the two-second step.
    const SYSTEMTIME odd = Make(1999, 12, 31, 23, 59, 59);
    ASSERT_TRUE(SystemTimeToFileTime(&odd, &ft));
    ASSERT_TRUE(FileTimeToDosDateTime(&ft, &d2, &t2));
    // The low five bits hold 59 / 2 = 29, which reads back as 58.
    EXPECT_EQ(t2 & 0x1F, 29);

    EXPECT_FALSE(DosDateTimeToFileTime(0, 0, &ft));  // day and month 0
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // DOS years count up from 1980, so the day before its first day has no encoding.
    const SYSTEMTIME early = Make(1979, 12, 31);
    ASSERT_TRUE(SystemTimeToFileTime(&early, &ft));
    EXPECT_FALSE(FileTimeToDosDateTime(&ft, &d2, &t2));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}
