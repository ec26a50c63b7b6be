// Dates as day counts: the calendar arithmetic both sides of the epoch,
// refused dates, and reading back what the locale writes.
#include "platform/mfc/COleDateTime.h"

#include <gtest/gtest.h>

namespace {

// Builds dates from their parts and checks the day count, the parts read back and the status, then
// sends dates through text and back. Day 0 is 30 December 1899, and weekdays run from 1 for Sunday
// to 7 for Saturday. Before day 0 the whole part counts backwards while the fraction still runs
// forward from midnight, so 29 December 1899 at 6:00 is -1.25, not -0.75.
TEST(COleDateTimeTest, DayCountsAndParts)
{
    struct Case {
        int y, mo, d, h, mi;
        double days;
        int dayOfWeek;
    };
    const Case cases[] = {
        {1899, 12, 30, 0, 0, 0.0, 7},   {1900, 1, 1, 0, 0, 2.0, 2},      {2000, 1, 1, 0, 0, 36526.0, 7},
        {2000, 2, 29, 12, 0, 36585.5, 3}, {1899, 12, 29, 6, 0, -1.25, 6}, {100, 1, 1, 0, 0, -657434.0, 6},
        {9999, 12, 31, 0, 0, 2958465.0, 6},
    };
    for (const Case& c : cases) {
        // Names the failing row as one number: 29 February 2000 shows as 20000229.
        SCOPED_TRACE(c.y * 10000 + c.mo * 100 + c.d);
        COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, 0);
        ASSERT_EQ(t.GetStatus(), COleDateTime::valid);
        EXPECT_DOUBLE_EQ(t.m_dt, c.days);
        EXPECT_EQ(t.GetYear(), c.y);
        EXPECT_EQ(t.GetMonth(), c.mo);
        EXPECT_EQ(t.GetDay(), c.d);
        EXPECT_EQ(t.GetHour(), c.h);
        EXPECT_EQ(t.GetDayOfWeek(), c.dayOfWeek);
    }
    // One broken rule each: 29 February outside a leap year, a year below 100, month 13 and hour
    // 24.
    for (auto bad : {COleDateTime(2023, 2, 29, 0, 0, 0), COleDateTime(99, 1, 1, 0, 0, 0), COleDateTime(2024, 13, 1, 0, 0, 0),
                     COleDateTime(2024, 1, 1, 24, 0, 0)})
        EXPECT_EQ(bad.GetStatus(), COleDateTime::invalid);
}

TEST(COleDateTimeTest, ReadsWhatItWrites)
{
    for (auto t : {COleDateTime(2024, 3, 5, 0, 0, 0), COleDateTime(1999, 12, 31, 0, 0, 0), COleDateTime(2024, 11, 23, 14, 30, 0),
                   COleDateTime(1850, 7, 4, 0, 0, 0)}) {
        const CString text = t.Format();
        SCOPED_TRACE(std::string(text.GetLength(), ' '));
        COleDateTime back;
        ASSERT_TRUE(back.ParseDateTime(text)) << "text of " << t.m_dt;
        EXPECT_EQ(back.GetYear(), t.GetYear());
        EXPECT_EQ(back.GetMonth(), t.GetMonth());
        EXPECT_EQ(back.GetDay(), t.GetDay());
        EXPECT_EQ(back.GetHour(), t.GetHour());
        EXPECT_EQ(back.GetMinute(), t.GetMinute());
    }
    COleDateTime iso;
    EXPECT_TRUE(iso.ParseDateTime(u"2024-03-05"));
    EXPECT_EQ(iso.GetDay(), 5);
    // A failed parse must also mark the object invalid, not just return false.
    for (const char16_t* bad : {u"", u"None", u"1/2", u"99/99/2024", u"3/5/2024 x"}) {
        COleDateTime t;
        EXPECT_FALSE(t.ParseDateTime(bad));
        EXPECT_EQ(t.GetStatus(), COleDateTime::invalid);
    }
    COleDateTime none;
    // A null date gives empty text, not the text of day 0.
    none.SetStatus(COleDateTime::null);
    EXPECT_TRUE(none.Format().IsEmpty());
}

} // namespace
