// The framework's absolute time (CTime, seconds since 1970-01-01 UTC as a
// 64-bit time_t) and time difference (CTimeSpan).
//
// Calendar fields are local time. The calendar covers what the Windows
// runtime's time functions accept: 1970-01-01 00:00:00 to 3000-12-31
// 23:59:59, in UTC and, for local fields, in local time too (so time 0 has
// no local fields west of Greenwich). A time outside it gives 0 from
// GetYear/GetMonth/GetDay/GetDayOfWeek, -1 from GetHour/GetMinute/GetSecond,
// FALSE from GetAsSystemTime and an empty string from Format.
// Constructors given an impossible or out-of-range date leave the time -1
// (reported on the debug log) where the framework would throw.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

#include <cstdint>
#include <ctime>

class CTimeSpan {
public:
    CTimeSpan() = default;
    CTimeSpan(std::int64_t span) : span_(span) {}
    CTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    LONGLONG GetDays() const { return span_ / 86400; }
    LONGLONG GetTotalHours() const { return span_ / 3600; }
    LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
    LONGLONG GetTotalMinutes() const { return span_ / 60; }
    LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
    LONGLONG GetTotalSeconds() const { return span_; }
    LONG GetSeconds() const { return static_cast<LONG>(span_ - GetTotalMinutes() * 60); }
    std::int64_t GetTimeSpan() const { return span_; }

    CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(span_ + other.span_); }
    CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(span_ - other.span_); }
    CTimeSpan& operator+=(CTimeSpan other) { span_ += other.span_; return *this; }
    CTimeSpan& operator-=(CTimeSpan other) { span_ -= other.span_; return *this; }
    friend auto operator<=>(CTimeSpan a, CTimeSpan b) = default;

    // %D total days, %H %M %S the hours, minutes and seconds parts (two
    // digits), %% a percent sign; other conversions are dropped.
    CString Format(LPCTSTR format) const;
    CString Format(UINT formatId) const;

private:
    std::int64_t span_ = 0;
};

class CTime {
public:
    CTime() = default;
    CTime(std::int64_t time) : time_(time) {}
    // Local time; nDST < 0 lets the C library decide whether daylight
    // saving time applies, 0 says standard time, > 0 daylight time.
    CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST = -1);
    CTime(const SYSTEMTIME& st, int nDST = -1);
    // A file time is UTC: converted exactly, whatever the local offset.
    CTime(const FILETIME& ft, int nDST = -1);

    static CTime GetCurrentTime();
    static BOOL IsValidFILETIME(const FILETIME& ft);

    std::int64_t GetTime() const { return time_; }
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday … 7 = Saturday.
    int GetDayOfWeek() const;

    // The calendar fields, or NULL when the time cannot be expressed.
    std::tm* GetLocalTm(std::tm* ptm) const;
    std::tm* GetGmtTm(std::tm* ptm) const;
    BOOL GetAsSystemTime(SYSTEMTIME& st) const;

    CTimeSpan operator-(CTime other) const { return CTimeSpan(time_ - other.time_); }
    CTime operator-(CTimeSpan span) const { return CTime(time_ - span.GetTimeSpan()); }
    CTime operator+(CTimeSpan span) const { return CTime(time_ + span.GetTimeSpan()); }
    CTime& operator+=(CTimeSpan span) { time_ += span.GetTimeSpan(); return *this; }
    CTime& operator-=(CTimeSpan span) { time_ -= span.GetTimeSpan(); return *this; }
    friend auto operator<=>(CTime a, CTime b) = default;

    // strftime conversions of the Windows runtime (vesk::FormatTime), at
    // most 127 characters; longer results and unknown conversions give an
    // empty string.
    CString Format(LPCTSTR format) const;
    CString Format(UINT formatId) const;
    CString FormatGmt(LPCTSTR format) const;
    CString FormatGmt(UINT formatId) const;

private:
    std::int64_t time_ = 0;
};
