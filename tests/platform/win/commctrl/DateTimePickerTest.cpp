// The date-time picker: its value, format, range and field stepping.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/win/commctrl/datetimepick.h"
#include "platform/win/commctrl/monthcal.h"

#include <functional>
#include <string>
#include <vector>

namespace {

namespace dt = vesk::display::test;

// Leaves the weekday, seconds and milliseconds at zero. A date that doesn't exist passes through
// unchanged, which the refusal checks rely on.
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
    // DTS_SHOWNONE gives the control a "no date" state, which the GDT_NONE steps below need.
    HWND dp = Ctl(DATETIMEPICK_CLASS, nullptr, DTS_SHOWNONE, {10, 10, 260, 34}, 120);
    SYSTEMTIME t = Date(2024, 2, 29, 14, 5);
    EXPECT_TRUE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t)));
    // Text in single quotes is copied literally, so "at" isn't read as format letters; ddd is the
    // short weekday name.
    EXPECT_TRUE(SendMessage(dp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(u"yyyy-MM-dd HH:mm 'at' ddd")));
    EXPECT_EQ(Text(dp), u"2024-02-29 14:05 at Thu");
    SYSTEMTIME got{};
    EXPECT_EQ(SendMessage(dp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), GDT_VALID);
    EXPECT_EQ(got.wDay, 29);
    // Thursday is 4, counting from Sunday as 0. Date() left the field at zero, so the control has
    // worked the weekday out itself.
    EXPECT_EQ(got.wDayOfWeek, 4);
    // Invalid dates and null pointers are refused.
    SYSTEMTIME bad = Date(2023, 2, 29);
    // 2023 is no leap year, so it has no 29 February, unlike 2024 above.
    EXPECT_FALSE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&bad)));
    EXPECT_FALSE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, 0));
    // A null pointer gives GDT_ERROR, which keeps a bad call apart from GDT_NONE, the answer for a
    // picker with no date.
    EXPECT_EQ(SendMessage(dp, DTM_GETSYSTEMTIME, 0, 0), GDT_ERROR);
    EXPECT_TRUE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_NONE, 0));
    EXPECT_EQ(SendMessage(dp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got)), GDT_NONE);

    SYSTEMTIME range[2] = {Date(2024, 1, 1), Date(2024, 12, 31)};
    EXPECT_TRUE(SendMessage(dp, DTM_SETRANGE, GDTR_MIN | GDTR_MAX, reinterpret_cast<LPARAM>(range)));
    SYSTEMTIME early = Date(2020, 5, 5);
    // A date outside the range isn't refused like an invalid one: the message succeeds and the
    // value is moved inside the limits.
    EXPECT_TRUE(SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&early)));
    SendMessage(dp, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wYear, 2024) << "kept inside the range";
    SYSTEMTIME back[2] = {};
    // The result tells which limits are set, here both; back[0] is the minimum and back[1] the
    // maximum.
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
        // The structure is copied during the notification, so the values can be checked after the
        // keys are done.
        if (nm->code == DTN_DATETIMECHANGE) changes.push_back(reinterpret_cast<NMDATETIMECHANGE*>(nm)->st);
        return false;
    };
    SetFocus(dp);
    dt::PumpUntilIdle();
    // Stepping starts at the year, so one Right reaches the month. Up turns 31 January into
    // February, and day 31 is cut to 29, the last day in 2024.
    dt::Press(VK_RIGHT);
    dt::Press(VK_UP); // February keeps the day inside it
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(dp), u"2024-02-29");
    // Another Right reaches the day. Up from 29 goes round to 1 while the month stays February.
    dt::Press(VK_RIGHT);
    dt::Press(VK_UP); // the day wraps within the month
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(dp), u"2024-02-01");
    // Home returns to the first field, the year, so Down gives 2023.
    dt::Press(VK_HOME);
    dt::Press(VK_DOWN);
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(dp), u"2023-02-01");
    // One change for each of the two Ups and the Down; Right and Home only choose a field and send
    // none.
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[2].wYear, 2023);
}

// The picker's drop-down button, in its client coordinates.
POINT ButtonPoint(HWND dp)
{
    RECT c;
    GetClientRect(dp, &c);
    // Aims at the middle of a button as wide as a scroll bar, two pixels in from the right edge.
    // With a client width of 250 and a 17-pixel scroll bar, x is 250 - 2 - 8 = 240.
    return POINT{c.right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2, c.bottom / 2};
}

// The middle of day `day` in a calendar showing its month, which starts on
// the weekday `first` (0: Sunday).
POINT DayPoint(HWND cal, int first, int day)
{
    RECT c;
    GetClientRect(cal, &c);
    // The grid has seven columns and eight rows, the top two lying above the weeks. For a month
    // starting on Friday (5), day 1 is cell 5: column 5, row 2. Day 15 is cell 19: column 5, row
    // 4.
    const int cellW = c.right / 7, cellH = c.bottom / 8, cell = first + day - 1;
    return POINT{(cell % 7) * cellW + cellW / 2, (2 + cell / 7) * cellH + cellH / 2};
}

// Null while no calendar is dropped, so the tests also use it to ask whether one is open.
HWND CalendarOf(HWND dp) { return reinterpret_cast<HWND>(SendMessage(dp, DTM_GETMONTHCAL, 0, 0)); }

TEST_F(DateTimePicker, TheButtonDropsAMonthCalendarInAWindowOfItsOwnAndAPickSetsTheDate)
{
    HWND dp = Ctl(DATETIMEPICK_CLASS, nullptr, 0, {10, 10, 260, 34}, 123);
    SendMessage(dp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(u"yyyy-MM-dd HH:mm"));
    SYSTEMTIME t = Date(2024, 3, 15, 10, 30);
    SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    HWND seenAtDrop = nullptr;
    onNotify = [&](NMHDR* nm, LRESULT*) {
        // Asks from inside the notification, which proves that the calendar already exists when
        // DTN_DROPDOWN arrives.
        if (nm->code == DTN_DROPDOWN) seenAtDrop = CalendarOf(dp);
        return false;
    };
    EXPECT_EQ(CalendarOf(dp), nullptr) << "nothing is dropped yet";

    dt::Click(dp, ButtonPoint(dp));
    dt::PumpUntilIdle();
    HWND cal = CalendarOf(dp);
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(seenAtDrop, cal) << "the parent can reach the calendar while it hears of the drop";
    EXPECT_TRUE(IsWindowVisible(cal));
    char16_t cls[32] = {};
    GetClassName(cal, cls, 32);
    EXPECT_EQ(std::u16string(cls), MONTHCAL_CLASS);
    EXPECT_NE(GetAncestor(cal, GA_ROOT), GetAncestor(dp, GA_ROOT)) << "the calendar stands in a window of its own";
    RECT pr, cr;
    // Both rectangles are in screen coordinates, so they compare although the windows have
    // different roots.
    GetWindowRect(dp, &pr);
    GetWindowRect(cal, &cr);
    EXPECT_GE(cr.top, pr.bottom) << "below the picker";
    EXPECT_EQ(GetFocus(), dp) << "the picker keeps the focus";
    SYSTEMTIME shown{};
    SendMessage(cal, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&shown));
    EXPECT_EQ(shown.wDay, 15);

    // March 2024 starts on a Friday.
    dt::Click(cal, DayPoint(cal, 5, 1));
    dt::PumpUntilIdle();
    EXPECT_EQ(CalendarOf(dp), nullptr);
    EXPECT_FALSE(IsWindowVisible(cal));
    EXPECT_EQ(Text(dp), u"2024-03-01 10:30") << "the day picked, the time of day kept";
    // The change comes before the close-up, so a parent that acts on DTN_CLOSEUP already finds the
    // new date.
    EXPECT_EQ(Sequence({DTN_DROPDOWN, DTN_DATETIMECHANGE, DTN_CLOSEUP}),
              (std::vector<UINT>{DTN_DROPDOWN, DTN_DATETIMECHANGE, DTN_CLOSEUP}));
    EXPECT_EQ(CountCode(MCN_SELECT), 0) << "the calendar reports to the picker, not to the dialog";

    // By keys: F4 drops, the arrows move the calendar's day, Enter picks.
    codes.clear();
    // The picker still has the focus, so the key goes there and, while dropped, the arrows act on
    // its calendar.
    dt::Press(VK_F4);
    dt::PumpUntilIdle();
    ASSERT_NE(CalendarOf(dp), nullptr);
    // From 1 March, Down adds a week to give the 8th and Right adds a day to give the 9th, the
    // date expected after Enter.
    dt::Press(VK_DOWN);
    dt::Press(VK_RIGHT);
    dt::PumpUntilIdle();
    EXPECT_EQ(Text(dp), u"2024-03-01 10:30") << "moving in the calendar is no pick";
    dt::Press(VK_RETURN);
    dt::PumpUntilIdle();
    EXPECT_EQ(CalendarOf(dp), nullptr);
    EXPECT_EQ(Text(dp), u"2024-03-09 10:30");
    EXPECT_EQ(CountCode(DTN_DATETIMECHANGE), 1);
}

TEST_F(DateTimePicker, EscAClickOutsideOrTheButtonCloseTheCalendarKeepingTheDate)
{
    HWND dp = Ctl(DATETIMEPICK_CLASS, nullptr, 0, {10, 10, 260, 34}, 124);
    SendMessage(dp, DTM_SETFORMAT, 0, reinterpret_cast<LPARAM>(u"yyyy-MM-dd"));
    SYSTEMTIME t = Date(2024, 3, 15);
    SendMessage(dp, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t));
    struct Case {
        const char* what;
        std::function<void()> close;
    };
    // Each way of closing must give the same result: the old text, no DTN_DATETIMECHANGE and
    // exactly one DTN_CLOSEUP.
    const Case cases[] = {
        {"Esc", [] { dt::Press(VK_ESCAPE); }},
        {"F4", [] { dt::Press(VK_F4); }},
        {"Alt+Down", [] { dt::Press(VK_DOWN, false, false, true); }},
        {"a click outside", [&] { dt::Click(host, POINT{420, 320}); }},
        {"the button again", [&] { dt::Click(dp, ButtonPoint(dp)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the counts below belong to this one drop and close.
        codes.clear();
        dt::Click(dp, ButtonPoint(dp));
        dt::PumpUntilIdle();
        HWND cal = CalendarOf(dp);
        ASSERT_NE(cal, nullptr);
        // The calendar's own day moves, but only a pick is a choice.
        dt::Press(VK_RIGHT);
        dt::PumpUntilIdle();
        c.close();
        dt::PumpUntilIdle();
        EXPECT_EQ(CalendarOf(dp), nullptr);
        EXPECT_FALSE(IsWindowVisible(cal));
        EXPECT_EQ(Text(dp), u"2024-03-15");
        EXPECT_EQ(CountCode(DTN_DATETIMECHANGE), 0);
        EXPECT_EQ(CountCode(DTN_CLOSEUP), 1);
        EXPECT_TRUE(IsWindow(host) && IsWindowVisible(host)) << "Esc closed the calendar only";
    }
    // Losing the focus or being hidden closes it too; a picker with up-down
    // arrows has none.
    dt::Press(VK_F4);
    dt::PumpUntilIdle();
    ASSERT_NE(CalendarOf(dp), nullptr);
    SetFocus(host);
    dt::PumpUntilIdle();
    EXPECT_EQ(CalendarOf(dp), nullptr);
    // The focus went to the host above; F4 reaches the picker only once it has the focus again.
    SetFocus(dp);
    dt::Press(VK_F4);
    dt::PumpUntilIdle();
    HWND dropped = CalendarOf(dp);
    ASSERT_NE(dropped, nullptr);
    ShowWindow(dp, SW_HIDE);
    dt::PumpUntilIdle();
    EXPECT_EQ(CalendarOf(dp), nullptr);
    EXPECT_FALSE(IsWindowVisible(dropped));
    EXPECT_NE(GetCapture(), GetAncestor(dropped, GA_ROOT)) << "the capture goes with the calendar";
    ShowWindow(dp, SW_SHOW);
    // With DTS_UPDOWN, neither a click at the usual button place nor F4 may drop a calendar.
    HWND spin = Ctl(DATETIMEPICK_CLASS, nullptr, DTS_UPDOWN, {10, 40, 260, 64}, 125);
    dt::Click(spin, ButtonPoint(spin));
    dt::Press(VK_F4);
    dt::PumpUntilIdle();
    EXPECT_EQ(CalendarOf(spin), nullptr);
    // A picker destroyed while dropped takes its calendar with it.
    SetFocus(dp);
    dt::Press(VK_F4);
    dt::PumpUntilIdle();
    HWND cal = CalendarOf(dp);
    ASSERT_NE(cal, nullptr);
    DestroyWindow(dp);
    dt::PumpUntilIdle();
    // Checks for the window itself, not just its visibility: a hidden calendar left behind would
    // fail here.
    EXPECT_FALSE(IsWindow(cal));
}

} // namespace

#include "platform/win/commctrl/monthcal.h"

namespace {

class MonthCalendar : public bars::BarTest {};

TEST_F(MonthCalendar, ClicksAndKeysSelectDays)
{
    // A client area of 224 by 160 gives cells of 32 by 20, so the click on the 1st below lands at
    // x 176, y 50.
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
    // A click both moves the selection and chooses, in that order.
    EXPECT_EQ(Sequence({MCN_SELCHANGE, MCN_SELECT}), (std::vector<UINT>{MCN_SELCHANGE, MCN_SELECT}));
    // One day before 1 March is 29 February, so the arrow crosses into the previous month.
    dt::Press(VK_LEFT);
    dt::PumpUntilIdle();
    SendMessage(mc, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wMonth, 2);
    EXPECT_EQ(got.wDay, 29);
    // Page Down moves a month ahead and keeps the day, as March has a 29th too.
    dt::Press(VK_NEXT);
    dt::PumpUntilIdle();
    SendMessage(mc, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.wMonth, 3);
    EXPECT_EQ(got.wDay, 29);
    EXPECT_EQ(CountCode(MCN_SELECT), 1) << "keys change the selection without choosing";
    // The click, Left and Page Down make three. Setting the date by MCM_SETCURSEL at the start
    // sent none.
    EXPECT_EQ(CountCode(MCN_SELCHANGE), 3);
}

} // namespace
