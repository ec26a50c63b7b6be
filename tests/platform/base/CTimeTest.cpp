/*
 * Checks that CTime turns local calendar fields into UTC seconds and back, formats them and does
 * arithmetic on them. The fixture sets one fixed time zone before each of its tests and puts the
 * process's own zone back afterwards, so the expected numbers do not depend on the machine. Table
 * rows pair local fields with their UTC second, and each row is read through the getters and sent
 * back through SYSTEMTIME and FILETIME. A span is a plain count of seconds, so the span test at
 * the end needs no zone and runs without the fixture.
 */
#include "platform/base/CTime.h"
#include "platform/base/filetime.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

std::string U8(const CString& s) { return vesk::Utf16ToUtf8(s.View()); }

// Runs each test in a known zone with daylight saving time (UTC-5, UTC-4 in
// summer), given as a rule so that no zone database is needed.
class CTimeTest : public ::testing::Test {
protected:
    // The old value is copied into a string because setenv may invalidate the pointer that getenv
    // returned. tzset then makes the C library read the new rule.
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        hadTz_ = tz != nullptr;
        if (tz) savedTz_ = tz;
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
    }
    void TearDown() override
    {
        // A variable that was unset is removed again, not set to an empty string, which would be a
        // different state.
        if (hadTz_) setenv("TZ", savedTz_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    bool hadTz_ = false;
    std::string savedTz_;
};

} // namespace

TEST_F(CTimeTest, LocalFieldsRoundTrip)
{
    // Days of the week count from Sunday as 1, so Thursday is 5. The 1970 row is local midnight at
    // UTC-5, which is 5 * 3600 = 18000 in UTC.
    struct Case { int y, mo, d, h, mi, s; std::int64_t utc; int dayOfWeek; };
    const Case cases[] = {
        {2026, 1, 15, 8, 30, 0, 1768483800, 5},   // winter: UTC-5, a Thursday
        {2026, 7, 4, 12, 0, 59, 1783180859, 7},   // summer: UTC-4, a Saturday
        {2000, 2, 29, 23, 59, 59, 951886799, 3},  // leap day, a Tuesday
        {1970, 1, 1, 0, 0, 0, 18000, 5},
        {3000, 12, 31, 18, 59, 59, 32535215999LL, 4}, // the last second the calendar has
    };
    for (const auto& c : cases) {
        const CTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_EQ(t.GetTime(), c.utc) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(t.GetYear(), c.y);
        EXPECT_EQ(t.GetMonth(), c.mo);
        EXPECT_EQ(t.GetDay(), c.d);
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(t.GetMinute(), c.mi);
        EXPECT_EQ(t.GetSecond(), c.s);
        EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek);

        SYSTEMTIME st{};
        ASSERT_TRUE(t.GetAsSystemTime(st));
        EXPECT_EQ(CTime(st).GetTime(), c.utc) << "SYSTEMTIME round trip";
        const FILETIME ft = vesk::FileTimeFromUnix(c.utc, 0);
        EXPECT_EQ(CTime(ft).GetTime(), c.utc) << "a FILETIME is UTC whatever the season";
    }
}

TEST_F(CTimeTest, ImpossibleDatesAndTimes)
{
    EXPECT_EQ(CTime(2026, 13, 1, 0, 0, 0).GetTime(), -1);
    EXPECT_EQ(CTime(1899, 1, 1, 0, 0, 0).GetTime(), -1);
    EXPECT_EQ(CTime(2026, 1, 1, 24, 0, 0).GetTime(), -1);
    // This moment is 04:00 UTC on 1 January 1970, a positive count of seconds, yet it is refused
    // because its local date falls in 1969.
    EXPECT_EQ(CTime(1969, 12, 31, 23, 0, 0).GetTime(), -1) << "before the calendar";
    EXPECT_EQ(CTime(3000, 12, 31, 19, 0, 0).GetTime(), -1) << "after the calendar";
    // Time 0 is 1969 here: no local fields, but GMT ones.
    const CTime zero(0);
    EXPECT_EQ(zero.GetYear(), 0);
    EXPECT_EQ(U8(zero.Format(u"%#c")), "");
    EXPECT_EQ(U8(zero.FormatGmt(u"%Y-%m-%d")), "1970-01-01");
    EXPECT_EQ(CTime(18000).GetYear(), 1970);
    const CTime before1970(-100);
    EXPECT_EQ(before1970.GetYear(), 0);
    // Hour 0 is a real hour, so the failure value is -1 here, while the year and the weekday can
    // use 0.
    EXPECT_EQ(before1970.GetHour(), -1);
    EXPECT_EQ(before1970.GetDayOfWeek(), 0);
    EXPECT_EQ(U8(before1970.Format(u"%Y")), "");
    SYSTEMTIME st{};
    EXPECT_FALSE(before1970.GetAsSystemTime(st));
    EXPECT_FALSE(CTime::IsValidFILETIME(FILETIME{0, 0}));
    EXPECT_TRUE(CTime::IsValidFILETIME(vesk::FileTimeFromUnix(0, 0)));
}

TEST_F(CTimeTest, Format)
{
    const CTime t(2026, 7, 4, 9, 5, 3);
    struct Case { const char16_t* format; const char* local; const char* gmt; };
    const Case cases[] = {
        {u"%Y-%m-%d %H:%M:%S", "2026-07-04 09:05:03", "2026-07-04 13:05:03"},
        {u"%#c", "Saturday, July 04, 2026 09:05:03", "Saturday, July 04, 2026 13:05:03"},
        {u"%c", "07/04/26 09:05:03", "07/04/26 13:05:03"},
        {u"%#x, %#H:%M", "Saturday, July 04, 2026, 9:05", "Saturday, July 04, 2026, 13:05"},
        {u"%I %p", "09 AM", "01 PM"},
        {u"%z", "-0400", "+0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(U8(t.Format(c.format)), c.local) << vesk::Utf16ToUtf8(c.format);
        EXPECT_EQ(U8(t.FormatGmt(c.format)), c.gmt) << vesk::Utf16ToUtf8(c.format);
    }
    EXPECT_EQ(U8(t.Format(u"%Q")), "") << "unknown conversion";
    // 127 characters and the terminator just fill the buffer. One more gives an empty string, not
    // a shortened one.
    EXPECT_EQ(U8(t.Format(std::u16string(127, u'x').c_str())).size(), 127u);
    EXPECT_EQ(U8(t.Format(std::u16string(128, u'x').c_str())), "") << "longer than the 128-character buffer";
}

TEST_F(CTimeTest, Arithmetic)
{
    const CTime a(2026, 3, 7, 12, 0, 0);
    const CTime b(2026, 3, 9, 12, 0, 0); // the clocks moved forward in between
    const CTimeSpan d = b - a;
    // The clocks change on 8 March, so these two noons are 47 hours apart: 169200 seconds, which
    // split into 1 day and 23 hours.
    EXPECT_EQ(d.GetTotalSeconds(), 2 * 86400 - 3600);
    EXPECT_EQ(d.GetDays(), 1);
    EXPECT_EQ(d.GetHours(), 23);
    EXPECT_EQ(a + d, b);
    EXPECT_EQ(b - d, a);
    EXPECT_LT(a, b);
    CTime c = a;
    c += CTimeSpan(1, 2, 3, 4);
    // One day, two hours, three minutes and four seconds: 86400 + 7200 + 180 + 4 = 93784.
    EXPECT_EQ(c.GetTime() - a.GetTime(), 93784);
    c -= CTimeSpan(0, 0, 0, 4);
    EXPECT_EQ(U8(c.Format(u"%d %H:%M:%S")), "08 15:03:00") << "a span is seconds: past the switch the clock reads an hour later";
}

TEST(CTimeSpan, PartsAndFormat)
{
    const CTimeSpan span(3, 4, 5, 6);
    EXPECT_EQ(span.GetDays(), 3);
    EXPECT_EQ(span.GetHours(), 4);
    EXPECT_EQ(span.GetMinutes(), 5);
    EXPECT_EQ(span.GetSeconds(), 6);
    EXPECT_EQ(span.GetTotalHours(), 76);
    EXPECT_EQ(span.GetTotalMinutes(), 76 * 60 + 5);
    EXPECT_EQ(span.GetTotalSeconds(), 273906);
    struct Case { CTimeSpan span; const char16_t* format; const char* want; };
    // Days are the largest part and do not wrap. A negative span carries its sign in each part:
    // -3661 is -1 hour, -1 minute and -1 second.
    const Case cases[] = {
        {span, u"%D days %H:%M:%S", "3 days 04:05:06"},
        {span, u"100%% %X%D", "100% 3"},          // unknown conversions are dropped
        {span, u"ends with %", "ends with "},      // a lone '%' at the end stops
        {CTimeSpan(400, 0, 0, 0), u"%D", "400"},
        {CTimeSpan(-3661), u"%H:%M:%S", "-1:-1:-1"},
    };
    for (const auto& c : cases) EXPECT_EQ(U8(c.span.Format(c.format)), c.want) << vesk::Utf16ToUtf8(c.format);
}
