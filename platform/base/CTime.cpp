/*
 * Converts between a count of seconds since 1970 and calendar fields, and formats such times and
 * time spans as text. Constructors that take calendar fields go through MakeLocal, which stores -1
 * for a date it refuses. The getters and formatters break the stored value down again on each call
 * through LocalFields or GmtFields. These reject values outside the supported range, so a refused
 * date shows up later as 0, -1, FALSE, a null pointer or an empty string, depending on the method.
 */
#include "platform/base/CTime.h"

#include "platform/base/filetime.h"
#include "platform/base/format.h"

#include <cstdio>

namespace {

// A formatted time of 127 characters is accepted; one of 128 gives an empty string.
constexpr std::size_t kMaxTimeText = 128; // characters, the NUL included

// The calendar range of the Windows runtime's 64-bit time functions:
// 1970-01-01 00:00:00 to 3000-12-31 23:59:59, in UTC and, for local time,
// in local time as well.
constexpr std::int64_t kLastTime = 32535215999LL;

// tm_year counts from 1900, so 70 is 1970 and 1100 is 3000.
bool InCalendarRange(const std::tm& tm) { return tm.tm_year >= 70 && tm.tm_year <= 1100; }

bool LocalFields(std::int64_t t, std::tm& out)
{
    if (t < 0 || t > kLastTime) return false;
    const std::time_t tt = static_cast<std::time_t>(t);
    // The local year is checked as well because the zone offset can leave the range: second 0 is
    // still 1969 in a zone west of UTC.
    return localtime_r(&tt, &out) != nullptr && InCalendarRange(out);
}

// Needs no year check, because the limits on t are already those of the range in UTC.
bool GmtFields(std::int64_t t, std::tm& out)
{
    if (t < 0 || t > kLastTime) return false;
    const std::time_t tt = static_cast<std::time_t>(t);
    return gmtime_r(&tt, &out) != nullptr;
}

std::int64_t MakeLocal(int year, int month, int day, int hour, int minute, int second, int dst)
{
    // Checked by hand because mktime would accept such fields and carry them over, turning month
    // 13 into January of the next year. The day is only tested against 31, so February 30 passes
    // and mktime carries it into March.
    if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59) {
        std::fprintf(stderr, "CTime: invalid date %d-%d-%d %d:%d:%d\n", year, month, day, hour, minute, second);
        return -1;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime decide whether daylight saving time applies; 0 means standard
    // time and 1 daylight time.
    tm.tm_isdst = dst < 0 ? -1 : (dst > 0 ? 1 : 0);
    const std::int64_t t = static_cast<std::int64_t>(std::mktime(&tm));
    // A failed mktime returns -1 and is caught by t < 0. mktime has also normalized tm, so the
    // year tested is the resulting one. Years 1900 to 1969 pass the first check and are refused
    // here.
    if (t < 0 || t > kLastTime || !InCalendarRange(tm)) {
        std::fprintf(stderr, "CTime: date out of range %d-%d-%d %d:%d:%d\n", year, month, day, hour, minute, second);
        return -1;
    }
    return t;
}

CString FormatFields(LPCTSTR format, const std::tm* tm)
{
    // A null tm is how GetLocalTm and GetGmtTm report a time out of range.
    if (!tm || !format) return CString();
    std::u16string out;
    if (!vesk::FormatTime(out, format, *tm) || out.size() >= kMaxTimeText) return CString();
    return CString(std::u16string_view(out));
}

// An id that is not in the string table gives an empty format.
CString LoadFormat(UINT id)
{
    CString format;
    format.LoadString(id);
    return format;
}

} // namespace

// ---------------------------------------------------------------------------
// CTimeSpan

CTimeSpan::CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
    : span_(nSecs + 60 * (std::int64_t(nMins) + 60 * (std::int64_t(nHours) + 24 * std::int64_t(lDays))))
{
}

// Copies the format and replaces its % codes: "%%" gives a percent sign, and an unknown code is
// dropped together with its letter.
CString CTimeSpan::Format(LPCTSTR format) const
{
    CString out;
    if (!format) return out;
    for (const char16_t* p = format; *p; ++p) {
        if (*p != u'%') {
            out += *p;
            continue;
        }
        // Without this test the switch would move p onto the terminating NUL, and the loop would
        // then step past it. "100%" gives "100".
        if (p[1] == 0) break; // a lone '%' at the end
        switch (*++p) {
        case u'%': out += u'%'; break;
        case u'D': out.AppendFormat(u"%I64d", GetDays()); break;
        case u'H': out.AppendFormat(u"%02ld", GetHours()); break;
        case u'M': out.AppendFormat(u"%02ld", GetMinutes()); break;
        case u'S': out.AppendFormat(u"%02ld", GetSeconds()); break;
        default: break;
        }
    }
    return out;
}

CString CTimeSpan::Format(UINT formatId) const { return Format(LoadFormat(formatId)); }

// ---------------------------------------------------------------------------
// CTime

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
    : time_(MakeLocal(nYear, nMonth, nDay, nHour, nMin, nSec, nDST))
{
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : time_(MakeLocal(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST))
{
}

CTime::CTime(const FILETIME& ft, int)
{
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    // Only whole seconds are kept. The value is stored without a range check, which the getters
    // make later.
    vesk::UnixFromFileTime(ft, seconds, nanoseconds);
    time_ = seconds;
}

CTime CTime::GetCurrentTime() { return CTime(static_cast<std::int64_t>(std::time(nullptr))); }

BOOL CTime::IsValidFILETIME(const FILETIME& ft)
{
    std::int64_t seconds = 0;
    long nanoseconds = 0;
    vesk::UnixFromFileTime(ft, seconds, nanoseconds);
    // File times before 1970 come out as negative seconds.
    return seconds >= 0 ? TRUE : FALSE;
}

std::tm* CTime::GetLocalTm(std::tm* ptm) const
{
    // On failure *ptm may already have been written, so its contents count only when the result is
    // not null.
    return ptm && LocalFields(time_, *ptm) ? ptm : nullptr;
}

std::tm* CTime::GetGmtTm(std::tm* ptm) const
{
    return ptm && GmtFields(time_, *ptm) ? ptm : nullptr;
}

int CTime::GetYear() const
{
    std::tm tm;
    return LocalFields(time_, tm) ? tm.tm_year + 1900 : 0;
}

int CTime::GetMonth() const
{
    std::tm tm;
    return LocalFields(time_, tm) ? tm.tm_mon + 1 : 0;
}

int CTime::GetDay() const
{
    std::tm tm;
    return LocalFields(time_, tm) ? tm.tm_mday : 0;
}

int CTime::GetHour() const
{
    std::tm tm;
    // Hour, minute and second report failure as -1 because 0 is a valid value for them; year,
    // month, day and weekday use 0.
    return LocalFields(time_, tm) ? tm.tm_hour : -1;
}

int CTime::GetMinute() const
{
    std::tm tm;
    return LocalFields(time_, tm) ? tm.tm_min : -1;
}

int CTime::GetSecond() const
{
    std::tm tm;
    return LocalFields(time_, tm) ? tm.tm_sec : -1;
}

int CTime::GetDayOfWeek() const
{
    std::tm tm;
    // tm_wday starts at 0 for Sunday, so Sunday is 1 and Saturday 7.
    return LocalFields(time_, tm) ? tm.tm_wday + 1 : 0;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    std::tm tm;
    // Returns before any field is written, so st is unchanged on failure.
    if (!LocalFields(time_, tm) || tm.tm_year + 1900 > 30827) return FALSE;
    st.wYear = static_cast<WORD>(tm.tm_year + 1900);
    st.wMonth = static_cast<WORD>(tm.tm_mon + 1);
    // SYSTEMTIME also counts weekdays from 0 for Sunday, so there is no + 1 as in GetDayOfWeek.
    st.wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st.wDay = static_cast<WORD>(tm.tm_mday);
    st.wHour = static_cast<WORD>(tm.tm_hour);
    st.wMinute = static_cast<WORD>(tm.tm_min);
    st.wSecond = static_cast<WORD>(tm.tm_sec);
    st.wMilliseconds = 0;
    return TRUE;
}

CString CTime::Format(LPCTSTR format) const
{
    std::tm tm;
    return FormatFields(format, GetLocalTm(&tm));
}

// The loaded format is a temporary that lives until the whole expression ends, so the pointer
// taken from it stays valid during the call.
CString CTime::Format(UINT formatId) const { return Format(LoadFormat(formatId)); }

CString CTime::FormatGmt(LPCTSTR format) const
{
    std::tm tm;
    return FormatFields(format, GetGmtTm(&tm));
}

CString CTime::FormatGmt(UINT formatId) const { return FormatGmt(LoadFormat(formatId)); }
