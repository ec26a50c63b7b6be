// A date and time as automation keeps it: days since 1899-12-30 in a double
// (the fraction the time of day), with a status that says whether it holds
// a valid date, an invalid one or none.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

using DATE = double;

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(DATE date) : m_dt(date) {}
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    static COleDateTime GetCurrentTime();

    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 for Sunday to 7 for Saturday.
    int GetDayOfWeek() const;

    // Reads a date (and a time of day after it) as the locale writes its
    // short dates; the status says whether it could.
    bool ParseDateTime(LPCTSTR text, DWORD flags = 0, LCID locale = LOCALE_USER_DEFAULT);
    // The locale's short date, with the time when it is not midnight.
    CString Format(DWORD flags = 0, LCID locale = LOCALE_USER_DEFAULT) const;

    operator DATE() const { return m_dt; }
    bool operator==(const COleDateTime& o) const { return m_status == o.m_status && m_dt == o.m_dt; }
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const { return m_dt < o.m_dt; }
    bool operator>(const COleDateTime& o) const { return m_dt > o.m_dt; }
    bool operator<=(const COleDateTime& o) const { return m_dt <= o.m_dt; }
    bool operator>=(const COleDateTime& o) const { return m_dt >= o.m_dt; }

    DATE m_dt = 0;
    DateTimeStatus m_status = valid;

private:
    bool ToSystemTime(SYSTEMTIME* st) const;
};
