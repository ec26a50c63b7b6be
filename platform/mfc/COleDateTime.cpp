/*
 * Converts between calendar fields, the DATE double, and text in the locale's short form.
 * SetDateTime checks the fields and packs them through DaysFromCivil; ToSystemTime unpacks them
 * through CivilFromDays, and the getters and Format build on it. ParseDateTime sorts the numbers
 * in a string into fields and leaves the range checks to SetDateTime. A failed parse or a bad
 * field leaves the value 0 with the status invalid.
 */
#include "platform/mfc/COleDateTime.h"

#include "platform/base/locale.h"
#include "platform/base/wintime.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Days from 0001-01-01 of the proleptic Gregorian calendar.
long DaysFromCivil(int y, int m, int d)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day comes last. Eras are blocks of 400 years, or 146097 days. The final subtraction makes
    // 1970-01-01 day 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // The fraction 153/5 gives the days before a month counted from March: 0 for March, (153 + 2)
    // / 5 = 31 for April, (306 + 2) / 5 = 61 for May.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, with the same March-based years and the same day 0.
void CivilFromDays(long z, int* y, int* m, int* d)
{
    z += 719468;
    // Integer division rounds toward zero, so the shift by 146096 makes negative days round down
    // to the earlier era.
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // The corrections take out the leap days before dividing by 365. On the last day of an era,
    // doe 146096, this is (146096 - 100 + 4 - 1) / 365 = 399; without the final term it would
    // reach 400, a year outside the era.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    *y = static_cast<int>(yoe + era * 400 + (*m <= 2));
}

// Comes to -25569, so subtracting it turns a day count from 1970 into one from 1899-12-30.
const long kEpoch = DaysFromCivil(1899, 12, 30);

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
    return days[m - 1];
}

} // namespace

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The month is tested before DaysInMonth is called, and the short-circuit keeps a bad month
    // from reaching its table.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    const double days = static_cast<double>(DaysFromCivil(year, month, day) - kEpoch);
    // 06:00 on 1899-12-30 is 0.25, and 06:00 on the day before is -1 - 0.25 = -1.25.
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the epoch the time of day still counts forward from midnight.
    m_dt = days >= 0 ? days + time : days - time;
    m_status = valid;
    return 0;
}

COleDateTime COleDateTime::GetCurrentTime()
{
    SYSTEMTIME st{};
    ::GetLocalTime(&st);
    return COleDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

bool COleDateTime::ToSystemTime(SYSTEMTIME* st) const
{
    if (m_status != valid) return false;
    // Truncating toward zero splits off the day on both sides of the epoch: -1.25 gives day -1 and
    // a fraction of 0.25.
    const double whole = std::trunc(m_dt);
    double fraction = std::fabs(m_dt - whole);
    // Rounded, since many times have no exact binary fraction and cutting off could show a second
    // too few. Rounding can reach a full day: 2.999999 gives 86400 seconds, which becomes day 3 at
    // midnight.
    long seconds = std::lround(fraction * 86400.0);
    long day = static_cast<long>(whole);
    if (seconds >= 86400) {
        seconds -= 86400;
        day += m_dt >= 0 ? 1 : -1;
    }
    int y = 0, m = 0, d = 0;
    CivilFromDays(day + kEpoch, &y, &m, &d);
    st->wYear = static_cast<WORD>(y);
    st->wMonth = static_cast<WORD>(m);
    st->wDay = static_cast<WORD>(d);
    st->wHour = static_cast<WORD>(seconds / 3600);
    st->wMinute = static_cast<WORD>(seconds / 60 % 60);
    st->wSecond = static_cast<WORD>(seconds % 60);
    // 1899-12-30 was a Saturday.
    st->wDayOfWeek = static_cast<WORD>(((day % 7) + 7 + 6) % 7);
    st->wMilliseconds = 0;
    return true;
}

// The getters return -1 when the status is invalid or null.
int COleDateTime::GetYear() const { SYSTEMTIME st{}; return ToSystemTime(&st) ? st.wYear : -1; }
int COleDateTime::GetMonth() const { SYSTEMTIME st{}; return ToSystemTime(&st) ? st.wMonth : -1; }
int COleDateTime::GetDay() const { SYSTEMTIME st{}; return ToSystemTime(&st) ? st.wDay : -1; }
int COleDateTime::GetHour() const { SYSTEMTIME st{}; return ToSystemTime(&st) ? st.wHour : -1; }
int COleDateTime::GetMinute() const { SYSTEMTIME st{}; return ToSystemTime(&st) ? st.wMinute : -1; }
int COleDateTime::GetSecond() const { SYSTEMTIME st{}; return ToSystemTime(&st) ? st.wSecond : -1; }
// SYSTEMTIME counts Sunday as 0, hence the 1 added.
int COleDateTime::GetDayOfWeek() const { SYSTEMTIME st{}; return ToSystemTime(&st) ? st.wDayOfWeek + 1 : -1; }

bool COleDateTime::ParseDateTime(LPCTSTR text, DWORD, LCID locale)
{
    // Set first, so that each early return below leaves an invalid date.
    m_dt = 0;
    m_status = invalid;
    if (!text) return false;
    // The order of day, month and year in the locale's short date.
    TCHAR picture[80] = {};
    ::GetLocaleInfo(locale, LOCALE_SSHORTDATE, picture, 80);
    // Runs of one letter collapse: "dd.MM.yyyy" gives d, M, y. A picture that does not yield three
    // parts falls back to month, day, year.
    std::vector<char> order;
    for (const TCHAR* p = picture; *p; ++p) {
        char c = *p == u'd' ? 'd' : *p == u'M' ? 'M' : *p == u'y' ? 'y' : 0;
        if (c && (order.empty() || order.back() != c)) order.push_back(c);
    }
    if (order.size() != 3) order = {'M', 'd', 'y'};
    // Numbers and an AM/PM mark; anything else separates.
    std::vector<std::pair<long, int>> numbers; // value, digit count
    bool pm = false, am = false;
    std::u16string s(text);
    for (size_t i = 0; i < s.size();) {
        if (s[i] >= u'0' && s[i] <= u'9') {
            long v = 0;
            int digits = 0;
            // Nine digits at most keep the value within a 32-bit long; a longer run is split into
            // two numbers.
            while (i < s.size() && s[i] >= u'0' && s[i] <= u'9' && digits < 9) {
                v = v * 10 + (s[i] - u'0');
                ++digits;
                ++i;
            }
            numbers.emplace_back(v, digits);
            continue;
        }
        // Setting bit 0x20 turns ASCII capitals into small letters, so "PM" and "pm" both match.
        const char16_t c = static_cast<char16_t>(s[i] | 0x20);
        if ((c == u'a' || c == u'p') && i + 1 < s.size() && (s[i + 1] | 0x20) == u'm') {
            (c == u'p' ? pm : am) = true;
            i += 2;
            continue;
        }
        const bool separator = s[i] == u'/' || s[i] == u'-' || s[i] == u'.' || s[i] == u':' || s[i] == u' ' ||
                               s[i] == u',' || s[i] == u'\t';
        // Other letters, such as a month's name, make the whole text fail.
        if (!separator) return false;
        ++i;
    }
    if (numbers.size() < 3 || numbers.size() > 6) return false;
    int year = 0, month = 0, day = 0;
    if (numbers[0].second == 4) { // year first, as 2024-03-05
        year = static_cast<int>(numbers[0].first);
        month = static_cast<int>(numbers[1].first);
        day = static_cast<int>(numbers[2].first);
    } else {
        for (size_t k = 0; k < 3; ++k) {
            const int v = static_cast<int>(numbers[k].first);
            if (order[k] == 'd') day = v;
            else if (order[k] == 'M') month = v;
            else {
                year = v;
                // Two-digit years pivot at 50: 49 becomes 2049 and 50 becomes 1950. The digit
                // count decides, so "0049" stays 49 and SetDateTime rejects it.
                if (numbers[k].second <= 2) year += year < 50 ? 2000 : 1900;
            }
        }
    }
    int hour = numbers.size() > 3 ? static_cast<int>(numbers[3].first) : 0;
    const int minute = numbers.size() > 4 ? static_cast<int>(numbers[4].first) : 0;
    const int second = numbers.size() > 5 ? static_cast<int>(numbers[5].first) : 0;
    if (pm || am) {
        if (hour < 1 || hour > 12) return false;
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15. A mark without an hour fails the
        // test above, as the hour is then 0.
        hour = (hour % 12) + (pm ? 12 : 0);
    }
    return SetDateTime(year, month, day, hour, minute, second) == 0;
}

// The flags are not used. A null date gives an empty string, an invalid one a fixed text.
CString COleDateTime::Format(DWORD, LCID locale) const
{
    if (m_status == null) return CString();
    SYSTEMTIME st{};
    if (!ToSystemTime(&st)) return CString(u"Invalid DateTime");
    TCHAR date[100] = {};
    ::GetDateFormat(locale, DATE_SHORTDATE, &st, nullptr, date, 100);
    CString out(date);
    if (st.wHour || st.wMinute || st.wSecond) {
        TCHAR time[100] = {};
        ::GetTimeFormat(locale, 0, &st, nullptr, time, 100);
        out += u" ";
        out += time;
    }
    return out;
}
