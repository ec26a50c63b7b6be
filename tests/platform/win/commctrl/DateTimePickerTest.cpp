// The date-time picker: its value, format, range and field stepping.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/win/commctrl/datetimepick.h"

namespace {

namespace dt = vesk::display::test;

SYSTEMTIME Date(WORD y, WORD m, WORD d, WORD h = 0, WORD mi = 0)
{
    SYSTEMTIME t{};
    t.wYear = y;
    t.wMonth = m;
    t.wDay = d;
    t.wHour = h;
    t.wMinute = mi;
    return t;
}

class DateTimePicker : public bars::BarTest {};

TEST_F(DateTimePicker, ValueFormatAndRange)
{
    HWND dp = Ctl(DATETIMEPICK_CLASS, nullptr, DTS_SHOWNONE, {10, 10, 260, 34}, 120);
    SYSTEMTIME t = Date(2024, 2, 29, 14, 5);
    EXPECT_TRUE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t)));
    EXPECT_TRUE(SendMessage(dp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(u"yyyy-MM-dd HH:mm 'at' ddd")));
    EXPECT_EQ(Text(dp), u"2024-02-29 14:05 at Thu");
    SYSTEMTIME got{};
    EXPECT_EQ(SendMessage(dp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), GDT_VALID);
    EXPECT_EQ(got.wDay, 29);
    EXPECT_EQ(got.wDayOfWeek, 4);
    // Invalid dates and null pointers are refused.
    SYSTEMTIME bad = Date(2023, 2, 29);
    EXPECT_FALSE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
    EXPECT_FALSE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, 0));
    EXPECT_EQ(SendMessage(dp, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
    EXPECT_TRUE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    EXPECT_EQ(SendMessage(dp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), GDT_NONE);

    SYSTEMTIME range[2] = {Date(2024, 1, 1), Date(2024, 12, 31)};
    EXPECT_TRUE(SendMessage(dp, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
    SYSTEMTIME early = Date(2020, 5, 5);
    EXPECT_TRUE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&early)));
    SendMessage(dp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wYear, 2024) << "kept inside the range";
    SYSTEMTIME back[2] = {};
    EXPECT_EQ(SendMessage(dp, DTM_GETRANGE, 0, reinterpret_cast<LPARAM>(back)), static_cast<LRESULT>(GDTR_MIN | GDTR_MAX));
    EXPECT_EQ(back[1].wMonth, 12);
}

TEST_F(DateTimePicker, ArrowKeysStepTheChosenField)
{
    HWND dp = Ctl(DATETIMEPICK_CLASS, nullptr, 0, {10, 10, 260, 34}, 121);
    SendMessage(dp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(u"yyyy-MM-dd"));
    SYSTEMTIME t = Date(2024, 1, 31);
    SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    std::vector<SYSTEMTIME> changes;
    onNotify = [&](NMHDR* nm, LRESULT*) {
        if (nm->code == DTN_DATETIMECHANGE) changes.push_back(reinterpret_cast<NMDATETIMECHANGE*>(nm)->st);
        return false;
    };
    SetFocus(dp);
    dt::PumpUntilIdle();
    dt::Press(VK_RIGHT);
    dt::Press(VK_UP); // February keeps the day inside it
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(dp), u"2024-02-29");
    dt::Press(VK_RIGHT);
    dt::Press(VK_UP); // the day wraps within the month
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(dp), u"2024-02-01");
    dt::Press(VK_HOME);
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(dp), u"2023-02-01");
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[2].wYear, 2023);
}

} // namespace

#include "platform/win/commctrl/monthcal.h"

namespace {

class MonthCalendar : public bars::BarTest {};

TEST_F(MonthCalendar, ClicksAndKeysSelectDays)
{
    HWND mc = Ctl(MONTHCAL_CLASS, nullptr, 0, {10, 10, 234, 170}, 122);
    SYSTEMTIME t = Date(2024, 3, 15);
    EXPECT_TRUE(SendMessage(mc, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&t)));
    SYSTEMTIME bad = Date(2024, 2, 30);
    EXPECT_FALSE(SendMessage(mc, MCM_SETCURSEL, 0, reinterpret_cast<LPARAM>(&bad)));
    EXPECT_FALSE(SendMessage(mc, MCM_SETCURSEL, 0, 0));
    EXPECT_FALSE(SendMessage(mc, MCM_GETCURSEL, 0, 0));
    // March 2024 starts on a Friday: the 1st is in the sixth column of the first week.
    RECT c;
    GetClientRect(mc, &c);
    int cellW = c.right / 7, cellH = c.bottom / 8;
    dt::Click(mc, POINT{5 * cellW + cellW / 2, 2 * cellH + cellH / 2});
    dt::PumpUntilIdle();
    SYSTEMTIME got{};
    SendMessage(mc, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wDay, 1);
    EXPECT_EQ(Sequence({MCN_SELCHANGE, MCN_SELECT}), (std::vector<UINT>{MCN_SELCHANGE, MCN_SELECT}));
    dt::Press(VK_LEFT);
    dt::PumpUntilIdle();
    SendMessage(mc, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wMonth, 2);
    EXPECT_EQ(got.wDay, 29);
    dt::Press(VK_NEXT);
    dt::PumpUntilIdle();
    SendMessage(mc, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wMonth, 3);
    EXPECT_EQ(got.wDay, 29);
    EXPECT_EQ(CountCode(MCN_SELECT), 1) << "keys change the selection without choosing";
    EXPECT_EQ(CountCode(MCN_SELCHANGE), 3);
}

} // namespace
