/*
 * Converts between clock readings, calendar fields, DOS date words and zone-local time. The common
 * form is an unsigned count of 100 ns ticks since 1601: TicksOf builds it from a SYSTEMTIME,
 * SystemTimeOf splits it again, and AddSeconds shifts it by a zone offset. That offset comes from
 * localtime_r through OffsetAt, or from a caller's rules through ZoneBiasAt. TicksOf checks
 * nothing, so ValidSystemTime has to run first. The BOOL functions report errors through Fail and
 * then leave their outputs untouched.
 */
#include "platform/base/wintime.h"

#include "platform/base/filetime.h"

#include <cstring>
#include <ctime>

namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000ULL;  // FILETIME units: 100 ns
constexpr std::uint64_t kTicksPerDay = kTicksPerSecond * 86400ULL;
// Tick counts with the top bit set are refused.
constexpr std::uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochDays = 134774;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m)
{
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. The adjustment makes the division round down for
    // negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // From March the months repeat 31, 30, 31, 30, 31, which is 153 days per five months. For 1
    // May the month index is 2 and (306 + 2) / 5 = 61, the days of March and April.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the day number of 1970-01-01 counted from 0000-03-01. That date gives era 4 and
    // doe 135080, so 584388 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out so that dividing by 365 gives the year. On the last day of an era,
    // 146096 - 100 + 4 - 1 = 145999 gives year 399; without the last term it would be 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts from March as 0, so 10 and 11 are January and February, which the next line moves
    // into the following calendar year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool ValidSystemTime(const SYSTEMTIME& st)
{
    // The month is tested before DaysInMonth uses it as an index. wDayOfWeek is not checked, and
    // second 60 is refused.
    return st.wYear >= 1601 && st.wYear <= 30827 && st.wMonth >= 1 && st.wMonth <= 12 && st.wDay >= 1
           && st.wDay <= DaysInMonth(st.wYear, st.wMonth) && st.wHour < 24 && st.wMinute < 60 && st.wSecond < 60
           && st.wMilliseconds < 1000;
}

std::uint64_t TicksOf(const SYSTEMTIME& st)
{
    // Needs a valid date: from 1601 on the day count is not negative, so the cast to unsigned
    // keeps its value.
    const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kEpochDays;
    return static_cast<std::uint64_t>(days) * kTicksPerDay
           + ((st.wHour * 60ULL + st.wMinute) * 60ULL + st.wSecond) * kTicksPerSecond
           + st.wMilliseconds * 10000ULL;
}

SYSTEMTIME SystemTimeOf(std::uint64_t ticks)
{
    const std::uint64_t days = ticks / kTicksPerDay;
    std::uint64_t rest = ticks % kTicksPerDay;
    int y;
    unsigned m, d;
    CivilFromDays(static_cast<std::int64_t>(days) - kEpochDays, y, m, d);
    SYSTEMTIME st;
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
    st.wHour = static_cast<WORD>(rest / (3600 * kTicksPerSecond));
    rest %= 3600 * kTicksPerSecond;
    st.wMinute = static_cast<WORD>(rest / (60 * kTicksPerSecond));
    rest %= 60 * kTicksPerSecond;
    st.wSecond = static_cast<WORD>(rest / kTicksPerSecond);
    // Evaluated left to right: the ticks within the second, divided by 10000. Anything below a
    // millisecond is cut off.
    st.wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / 10000);
    return st;
}

// Wall clock time, which can jump when the system clock is set; the tick counters use the
// monotonic clock instead.
std::uint64_t NowTicks()
{
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return vesk::FileTimeToU64(vesk::FileTimeFromUnix(ts.tv_sec, ts.tv_nsec));
}

std::int64_t UnixSeconds(std::uint64_t ticks)
{
    // Dividing before subtracting the epoch offset rounds down for times before 1970 too.
    return static_cast<std::int64_t>(ticks / kTicksPerSecond) - vesk::kFileTimeEpochOffset;
}

// Seconds east of UTC at a Unix time in the process's zone.
long OffsetAt(std::int64_t unixSeconds, int* isDst = nullptr)
{
    const time_t t = static_cast<time_t>(unixSeconds);
    tm local;
    // A failed conversion counts as UTC and leaves isDst unwritten, so callers set it beforehand.
    if (!localtime_r(&t, &local)) return 0;
    if (isDst) *isDst = local.tm_isdst;
    return local.tm_gmtoff;
}

bool AddSeconds(std::uint64_t ticks, std::int64_t seconds, std::uint64_t& out)
{
    const std::int64_t delta = seconds * static_cast<std::int64_t>(kTicksPerSecond);
    // The result has to stay between 0 and kMaxFileTime. out is written only on success, which
    // GetLocalTime relies on.
    if (delta < 0 && ticks < static_cast<std::uint64_t>(-delta)) return false;
    // A negative delta wraps as unsigned, and adding it modulo 2^64 subtracts its magnitude.
    const std::uint64_t r = ticks + static_cast<std::uint64_t>(delta);
    if (r > kMaxFileTime) return false;
    out = r;
    return true;
}

BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// The date a zone rule names in a year: a fixed date when wYear is set,
// otherwise the wDay-th wDayOfWeek of wMonth (5 = the last one).
std::uint64_t RuleTicks(int year, const SYSTEMTIME& rule)
{
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(year);
    st.wMonth = rule.wMonth;
    st.wHour = rule.wHour;
    st.wMinute = rule.wMinute;
    st.wSecond = rule.wSecond;
    if (rule.wYear) {
        st.wDay = rule.wDay;
    } else {
        // The second % 7 keeps the weekday in 0 to 6 for months before 1970, where the day count
        // is negative.
        const int firstDow = static_cast<int>((DaysFromCivil(year, rule.wMonth, 1) + 4) % 7 + 7) % 7;  // 1970-01-01 was a Thursday
        // Second Sunday of March 2024: the 1st is a Friday (5), so 1 + 2 + 7 = 10. Last Sunday of
        // October 2024: the 1st is a Tuesday (2), so 1 + 5 + 28 = 34, which the loop brings back
        // to 27.
        int day = 1 + (rule.wDayOfWeek - firstDow + 7) % 7 + 7 * (rule.wDay - 1);
        while (day > DaysInMonth(year, rule.wMonth)) day -= 7;
        st.wDay = static_cast<WORD>(day);
    }
    if (!ValidSystemTime(st)) return 0;
    return TicksOf(st);
}

// Minutes to add to UTC for local time under a zone's rules at a UTC moment.
LONG ZoneBiasAt(const TIME_ZONE_INFORMATION& z, std::uint64_t utc)
{
    const LONG standard = z.Bias + z.StandardBias;
    // A month of 0 in either rule means that the zone has no daylight time.
    if (z.DaylightDate.wMonth == 0 || z.StandardDate.wMonth == 0) return standard;
    const LONG daylight = z.Bias + z.DaylightBias;
    const int year = SystemTimeOf(utc).wYear;
    // Rule times are local: the start in standard time, the end in daylight time.
    const std::uint64_t start = RuleTicks(year, z.DaylightDate) + static_cast<std::uint64_t>(standard * 60LL * kTicksPerSecond);
    // A negative bias wraps in the unsigned product, and the sum wraps back to the right tick.
    const std::uint64_t end = RuleTicks(year, z.StandardDate) + static_cast<std::uint64_t>(daylight * 60LL * kTicksPerSecond);
    // South of the equator daylight time spans the new year, so start lies after end. With start
    // in October and end in April, a moment in January is not between end and start and counts as
    // daylight time.
    const bool dst = start < end ? (utc >= start && utc < end) : !(utc >= end && utc < start);
    return dst ? daylight : standard;
}

void CopyName(WCHAR (&dest)[32], const char* name)
{
    std::size_t k = 0;
    // Stops at 31 characters to leave room for the null; a null name gives an empty string. The
    // cast keeps bytes above 127 from being sign-extended.
    for (; name && name[k] && k < 31; ++k) dest[k] = static_cast<unsigned char>(name[k]);
    dest[k] = 0;
}

// The local wall time just before a transition, as a recurring rule.
SYSTEMTIME RuleFromTransition(std::int64_t unixSeconds, long offsetBefore)
{
    // A change at 07:00 UTC on 10 March 2024 with offset -18000 is 02:00 local, and becomes month
    // 3, Sunday, week 2, 02:00. wYear stays 0, which marks the rule as recurring.
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(unixSeconds + offsetBefore + vesk::kFileTimeEpochOffset) * kTicksPerSecond;
    SYSTEMTIME st = SystemTimeOf(ticks);
    SYSTEMTIME rule{};
    rule.wMonth = st.wMonth;
    rule.wDayOfWeek = st.wDayOfWeek;
    // A day in the last seven of its month becomes 5, meaning the last such weekday: for 27
    // October, 27 + 7 exceeds 31.
    rule.wDay = static_cast<WORD>(st.wDay + 7 > DaysInMonth(st.wYear, st.wMonth) ? 5 : (st.wDay - 1) / 7 + 1);
    rule.wHour = st.wHour;
    rule.wMinute = st.wMinute;
    rule.wSecond = st.wSecond;
    return rule;
}

} // namespace

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

ULONGLONG GetTickCount64()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<ULONGLONG>(ts.tv_sec) * 1000ULL + static_cast<ULONGLONG>(ts.tv_nsec) / 1000000ULL;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count) return Fail(ERROR_INVALID_PARAMETER);
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Counts units of 100 ns; this must match the 10000000 that QueryPerformanceFrequency reports.
    count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 10000000LL + ts.tv_nsec / 100;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency) return Fail(ERROR_INVALID_PARAMETER);
    frequency->QuadPart = 10000000;
    return TRUE;
}

void GetSystemTime(LPSYSTEMTIME time)
{
    if (time) *time = SystemTimeOf(NowTicks());
}

void GetLocalTime(LPSYSTEMTIME time)
{
    if (!time) return;
    const std::uint64_t now = NowTicks();
    std::uint64_t local = now;
    // The result can be ignored: if the shift fails, local still holds the UTC time.
    AddSeconds(now, OffsetAt(UnixSeconds(now)), local);
    *time = SystemTimeOf(local);
}

void GetSystemTimeAsFileTime(LPFILETIME time)
{
    if (time) *time = vesk::U64ToFileTime(NowTicks());
}

BOOL SetLocalTime(const SYSTEMTIME* time)
{
    // A malformed time gets the parameter error before the privilege error, so callers can tell
    // bad input from refusal.
    if (!time || !ValidSystemTime(*time)) return Fail(ERROR_INVALID_PARAMETER);
    return Fail(ERROR_PRIVILEGE_NOT_HELD);
}

BOOL SetSystemTime(const SYSTEMTIME* time) { return SetLocalTime(time); }

BOOL FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime)
{
    if (!fileTime || !systemTime) return Fail(ERROR_INVALID_PARAMETER);
    const std::uint64_t ticks = vesk::FileTimeToU64(*fileTime);
    if (ticks > kMaxFileTime) return Fail(ERROR_INVALID_PARAMETER);
    *systemTime = SystemTimeOf(ticks);
    return TRUE;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime)
{
    if (!systemTime || !fileTime || !ValidSystemTime(*systemTime)) return Fail(ERROR_INVALID_PARAMETER);
    *fileTime = vesk::U64ToFileTime(TicksOf(*systemTime));
    return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, LPFILETIME localFileTime)
{
    if (!fileTime || !localFileTime) return Fail(ERROR_INVALID_PARAMETER);
    std::uint64_t out;
    if (!AddSeconds(vesk::FileTimeToU64(*fileTime), OffsetAt(UnixSeconds(NowTicks())), out))
        return Fail(ERROR_INVALID_PARAMETER);
    *localFileTime = vesk::U64ToFileTime(out);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, LPFILETIME fileTime)
{
    if (!localFileTime || !fileTime) return Fail(ERROR_INVALID_PARAMETER);
    std::uint64_t out;
    if (!AddSeconds(vesk::FileTimeToU64(*localFileTime), -OffsetAt(UnixSeconds(NowTicks())), out))
        return Fail(ERROR_INVALID_PARAMETER);
    *fileTime = vesk::U64ToFileTime(out);
    return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b)
{
    // A null pointer compares as tick 0, so two nulls are equal.
    const std::uint64_t x = a ? vesk::FileTimeToU64(*a) : 0;
    const std::uint64_t y = b ? vesk::FileTimeToU64(*b) : 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

DWORD GetTimeZoneInformation(LPTIME_ZONE_INFORMATION info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return TIME_ZONE_ID_INVALID;
    }
    // Loads tzname and daylight, read below; localtime_r is not required to do so.
    tzset();
    std::memset(info, 0, sizeof *info);
    const std::int64_t now = UnixSeconds(NowTicks());
    int nowDst = 0;
    const long nowOffset = OffsetAt(now, &nowDst);

    // Walk the current year a day at a time for changes of daylight time,
    // then narrow each change down to the second.
    const int year = SystemTimeOf(NowTicks()).wYear;
    const std::int64_t yearStart = DaysFromCivil(year, 1, 1) * 86400;
    const std::int64_t yearEnd = DaysFromCivil(year + 1, 1, 1) * 86400;
    long standardOffset = nowDst > 0 ? 0 : nowOffset, daylightOffset = nowDst > 0 ? nowOffset : 0;
    bool haveStandard = nowDst <= 0, haveDaylight = nowDst > 0;
    std::int64_t toDaylight = -1, toStandard = -1;
    int prevDst = 0;
    const long prevOffset0 = OffsetAt(yearStart, &prevDst);
    long prevOffset = prevOffset0;
    // One sample per day finds a change if the daylight flag differs between neighbouring samples.
    // An offset change with the same flag is not taken as a transition.
    for (std::int64_t t = yearStart + 86400; t <= yearEnd; t += 86400) {
        int dst = 0;
        const long off = OffsetAt(t, &dst);
        if ((dst > 0) != (prevDst > 0)) {
            std::int64_t lo = t - 86400, hi = t;
            // lo keeps the old state and hi the new one. Halving 86400 seconds takes at most 17
            // rounds and leaves hi on the first second of the new state.
            while (hi - lo > 1) {
                const std::int64_t mid = lo + (hi - lo) / 2;
                int midDst = 0;
                OffsetAt(mid, &midDst);
                ((midDst > 0) == (prevDst > 0) ? lo : hi) = mid;
            }
            if (dst > 0) {
                toDaylight = hi;
                daylightOffset = off;
                standardOffset = prevOffset;
            } else {
                toStandard = hi;
                standardOffset = off;
                daylightOffset = prevOffset;
            }
            haveStandard = haveDaylight = true;
        }
        prevDst = dst;
        prevOffset = off;
    }
    // Daylight time all year with no change found: the current offset becomes the base, which
    // would otherwise stay 0.
    if (!haveStandard) standardOffset = nowOffset;

    // Offsets count seconds east of UTC and Bias minutes the other way: -18000 becomes 300.
    info->Bias = static_cast<LONG>(-standardOffset / 60);
    CopyName(info->StandardName, tzname[0]);
    CopyName(info->DaylightName, daylight ? tzname[1] : tzname[0]);
    // Without both changes the rule dates stay zeroed, and ZoneBiasAt reads month 0 as no daylight
    // time.
    if (toDaylight < 0 || toStandard < 0 || !haveDaylight) return TIME_ZONE_ID_UNKNOWN;
    // Relative to Bias: clocks one hour ahead give -60.
    info->DaylightBias = static_cast<LONG>(-(daylightOffset - standardOffset) / 60);
    info->DaylightDate = RuleFromTransition(toDaylight, standardOffset);
    info->StandardDate = RuleFromTransition(toStandard, daylightOffset);
    return nowDst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToTzSpecificLocalTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* universal,
                                     LPSYSTEMTIME local)
{
    if (!universal || !local || !ValidSystemTime(*universal)) return Fail(ERROR_INVALID_PARAMETER);
    const std::uint64_t utc = TicksOf(*universal);
    // The bias is UTC minus local in minutes, so it is negated and turned into seconds: 300
    // becomes -18000.
    const std::int64_t offset = zone ? -static_cast<std::int64_t>(ZoneBiasAt(*zone, utc)) * 60 : OffsetAt(UnixSeconds(utc));
    std::uint64_t out;
    if (!AddSeconds(utc, offset, out)) return Fail(ERROR_INVALID_PARAMETER);
    *local = SystemTimeOf(out);
    return TRUE;
}

BOOL TzSpecificLocalTimeToSystemTime(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME* local,
                                     LPSYSTEMTIME universal)
{
    if (!universal || !local || !ValidSystemTime(*local)) return Fail(ERROR_INVALID_PARAMETER);
    const std::uint64_t wall = TicksOf(*local);
    // Guess with the offset at the wall time read as UTC, then correct once
    // with the offset in force at the guess.
    const auto offsetAt = [zone](std::uint64_t utc) -> std::int64_t {
        return zone ? -static_cast<std::int64_t>(ZoneBiasAt(*zone, utc)) * 60 : OffsetAt(UnixSeconds(utc));
    };
    std::uint64_t guess;
    // Say offsets go from -5 to -4 hours at 07:00 UTC. Wall time 05:00 that day first uses -5, a
    // guess of 10:00 UTC; there -4 applies, and the result is 09:00 UTC.
    if (!AddSeconds(wall, -offsetAt(wall), guess)) return Fail(ERROR_INVALID_PARAMETER);
    std::uint64_t out;
    if (!AddSeconds(wall, -offsetAt(guess), out)) return Fail(ERROR_INVALID_PARAMETER);
    *universal = SystemTimeOf(out);
    return TRUE;
}

BOOL DosDateTimeToFileTime(WORD fatDate, WORD fatTime, LPFILETIME fileTime)
{
    if (!fileTime) return Fail(ERROR_INVALID_PARAMETER);
    SYSTEMTIME st{};
    // The date word holds 7 bits of year, 4 of month and 5 of day: 0x5821 is 44, 1, 1, or
    // 2024-01-01. A month or day of 0 is refused by SystemTimeToFileTime.
    st.wYear = static_cast<WORD>(1980 + (fatDate >> 9));
    st.wMonth = (fatDate >> 5) & 0x0F;
    st.wDay = fatDate & 0x1F;
    st.wHour = fatTime >> 11;
    st.wMinute = (fatTime >> 5) & 0x3F;
    // The field counts two-second steps; 30 and 31 give 60 and 62, which are refused.
    st.wSecond = static_cast<WORD>((fatTime & 0x1F) * 2);
    return SystemTimeToFileTime(&st, fileTime);
}

BOOL FileTimeToDosDateTime(const FILETIME* fileTime, LPWORD fatDate, LPWORD fatTime)
{
    if (!fileTime || !fatDate || !fatTime) return Fail(ERROR_INVALID_PARAMETER);
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(fileTime, &st)) return FALSE;
    // Seven bits of year reach 1980 + 127 = 2107. Odd seconds round down below: 59 is stored as 29
    // and reads back as 58.
    if (st.wYear < 1980 || st.wYear > 2107) return Fail(ERROR_INVALID_PARAMETER);
    *fatDate = static_cast<WORD>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
    *fatTime = static_cast<WORD>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
    return TRUE;
}
