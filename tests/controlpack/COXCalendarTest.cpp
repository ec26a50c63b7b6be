// The date field on its own: reading typed text, the range and its refusals,
// the first day of the week, and the month calendar's grid and picks.
#include "controlpack/COXCalendar.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

namespace ht = vesk::display::test;

namespace {

HWND g_guarded = nullptr;

// A pick that nothing ends would wait for ever: a guard ends it as
// cancelled after a few seconds, so that the test fails instead.
void CALLBACK EndStuckPick(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    ADD_FAILURE() << "the pick did not end by itself";
    if (g_guarded) ::PostMessage(g_guarded, UM_CALENDARPOPUP_END, FALSE, 0);
}

BOOL GuardedPick(COXCalendarPopup& popup, COleDateTime& current, const COleDateTime& latest, const CRect& field,
                 const COleDateTime& earliest)
{
    g_guarded = popup.m_hWnd;
    const UINT_PTR guard = ::SetTimer(nullptr, 0, 3000, EndStuckPick);
    const BOOL picked = popup.Pick(current, latest, field, earliest);
    ::KillTimer(nullptr, guard);
    return picked;
}

class CalendarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = new CWinApp(u"CalendarTest");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Dates", WS_OVERLAPPEDWINDOW, CRect(100, 100, 500, 400)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        field = new COXCalendar;
        ASSERT_TRUE(field->Create(CRect(10, 10, 210, 34), frame));
        ht::PumpUntilIdle();
    }
    void TearDown() override
    {
        delete field;
        if (frame) frame->DestroyWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        delete app;
    }
    CWinApp* app = nullptr;
    CFrameWnd* frame = nullptr;
    COXCalendar* field = nullptr;
};

TEST_F(CalendarTest, ReadsTheTextFromItsFirstDigit)
{
    const COleDateTime day(2024, 3, 5, 0, 0, 0);
    ASSERT_TRUE(field->SetDate(day));
    CString text;
    field->GetEdit().GetWindowText(text);
    EXPECT_NE(text.Find(day.Format()), -1);
    EXPECT_GT(text.Find(day.Format()), 0) << "a day name comes first";
    EXPECT_EQ(field->GetDate(), day);
    for (const char16_t* none : {u"None", u""}) {
        field->GetEdit().SetWindowText(none);
        EXPECT_EQ(field->GetDate().GetStatus(), COleDateTime::null);
    }
    COleDateTime null;
    null.SetStatus(COleDateTime::null);
    ASSERT_TRUE(field->SetDate(null));
    field->GetEdit().GetWindowText(text);
    EXPECT_EQ(text, CString(u"None"));
}

TEST_F(CalendarTest, RangeAndFirstDayRefuseWhatBreaksThem)
{
    const COleDateTime a(2020, 1, 1, 0, 0, 0), b(2020, 12, 31, 0, 0, 0);
    EXPECT_FALSE(field->SetRange(b, a));
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(field->SetRange(bad, b));
    ASSERT_TRUE(field->SetRange(a, b));
    EXPECT_FALSE(field->SetDate(COleDateTime(2021, 1, 1, 0, 0, 0)));
    EXPECT_TRUE(field->SetDate(COleDateTime(2020, 6, 1, 0, 0, 0)));
    // A typed date outside the range moves to the nearer limit when the edit loses the focus.
    field->GetEdit().SetFocus();
    field->GetEdit().SetWindowText(COleDateTime(2022, 2, 2, 0, 0, 0).Format());
    frame->SetFocus();
    ht::PumpUntilIdle();
    EXPECT_EQ(field->GetDate(), b);
    for (int d = 0; d <= 6; ++d) {
        ASSERT_TRUE(field->SetFirstDayOfWeek(d));
        EXPECT_EQ(field->GetFirstDayOfWeek(), d);
    }
    EXPECT_FALSE(field->SetFirstDayOfWeek(7));
}

TEST_F(CalendarTest, TheMonthGridAndAPick)
{
    field->SetFirstDayOfWeek(1); // Monday
    COXCalendarPopup& popup = field->GetPopup();
    CRect fieldRect, popupRect;
    field->GetWindowRect(&fieldRect);
    popup.GetWindowRect(&popupRect);
    // The popup opens below the field, its right edge at the field's.
    const int x = std::max(0, static_cast<int>(fieldRect.right) - popupRect.Width());
    popup.SetWindowPos(nullptr, x, fieldRect.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const COleDateTime none;
    COleDateTime latest, earliest;
    latest.SetStatus(COleDateTime::null);
    earliest.SetStatus(COleDateTime::null);

    // April 2024 begins on a Monday: a whole week of March comes first, so
    // April 15 is cell 7 + 14.
    COleDateTime current(2024, 4, 10, 0, 0, 0);
    ht::Click(popup.m_hWnd, popup.GetCellRect(21).CenterPoint());
    ASSERT_TRUE(GuardedPick(popup, current, latest, fieldRect, earliest));
    EXPECT_EQ(current, COleDateTime(2024, 4, 15, 0, 0, 0));
    EXPECT_EQ(popup.GetFirstGridDate(), COleDateTime(2024, 3, 25, 0, 0, 0));
    EXPECT_FALSE(popup.IsWindowVisible());
    CRect shown;
    popup.GetWindowRect(&shown);
    EXPECT_EQ(shown.top, fieldRect.bottom);

    // Esc, or a click outside, leaves the date alone.
    ht::Press(VK_ESCAPE);
    EXPECT_FALSE(GuardedPick(popup, current, latest, fieldRect, earliest));
    ht::Click(frame->m_hWnd, CPoint(380, 250)); // right of the popup, which ends at the field's right edge
    EXPECT_FALSE(GuardedPick(popup, current, latest, fieldRect, earliest));
    EXPECT_EQ(current, COleDateTime(2024, 4, 15, 0, 0, 0));
    // A day outside the range cannot be picked: the click does nothing and Esc ends.
    const COleDateTime from(2024, 4, 12, 0, 0, 0), to(2024, 4, 14, 0, 0, 0);
    current = COleDateTime(2024, 4, 13, 0, 0, 0);
    ht::Click(popup.m_hWnd, popup.GetCellRect(21).CenterPoint());
    ht::Press(VK_ESCAPE);
    EXPECT_FALSE(GuardedPick(popup, current, to, fieldRect, from));
    EXPECT_EQ(current, COleDateTime(2024, 4, 13, 0, 0, 0));
    // The arrows step the month shown, as far as the range allows.
    COleDateTime open;
    open.SetStatus(COleDateTime::null);
    current = COleDateTime(2024, 4, 13, 0, 0, 0);
    CRect client;
    popup.GetClientRect(&client);
    ht::Click(popup.m_hWnd, CPoint(client.right - 3, 3));
    ht::Press(VK_ESCAPE);
    EXPECT_FALSE(GuardedPick(popup, current, open, fieldRect, open));
    EXPECT_EQ(popup.GetDisplayedMonth().GetMonth(), 5);
    ht::Click(popup.m_hWnd, CPoint(client.right - 3, 3));
    ht::Click(popup.m_hWnd, CPoint(client.right - 3, 3));
    ht::Press(VK_ESCAPE);
    EXPECT_FALSE(GuardedPick(popup, current, COleDateTime(2024, 4, 30, 0, 0, 0), fieldRect, COleDateTime(2024, 4, 1, 0, 0, 0)));
    EXPECT_EQ(popup.GetDisplayedMonth().GetMonth(), 5) << "May's grid still reaches into April, June's does not";
    // An empty range shows nothing.
    EXPECT_FALSE(GuardedPick(popup, current, from, fieldRect, to));
    (void)none;
}

} // namespace

namespace {

// Steps played from a thread timer while the popup's own loop runs.
std::vector<std::function<void()>>* g_calendarSteps = nullptr;
size_t g_calendarNext = 0;
void CALLBACK CalendarStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_calendarSteps && g_calendarNext < g_calendarSteps->size()) (*g_calendarSteps)[g_calendarNext++]();
}

class CalendarLoopTest : public CalendarTest {
protected:
    BOOL PickWith(COleDateTime& current, std::vector<std::function<void()>> steps)
    {
        COXCalendarPopup& popup = field->GetPopup();
        CRect fieldRect;
        field->GetWindowRect(&fieldRect);
        // The field's own limits, so that Today is enabled.
        const COleDateTime earliest(100, 1, 1, 0, 0, 0), latest(9999, 12, 31, 0, 0, 0);
        g_calendarSteps = &steps;
        g_calendarNext = 0;
        const UINT_PTR timer = ::SetTimer(nullptr, 0, 5, &CalendarStep);
        const BOOL picked = GuardedPick(popup, current, latest, fieldRect, earliest);
        ::KillTimer(nullptr, timer);
        EXPECT_EQ(g_calendarNext, steps.size()) << "every step ran inside the pick";
        g_calendarSteps = nullptr;
        return picked;
    }
    int MonthIndex() const
    {
        const COleDateTime& m = field->GetPopup().GetDisplayedMonth();
        return m.GetYear() * 12 + m.GetMonth() - 1;
    }
};

TEST_F(CalendarLoopTest, AHeldArrowStepsAMonthAtEachTickWhileThePointerStaysOnIt)
{
    field->SetFirstDayOfWeek(0);
    COXCalendarPopup& popup = field->GetPopup();
    CRect client;
    popup.GetClientRect(&client);
    const CPoint next(client.right - 3, 3), prev(3, 3);
    COleDateTime current(2024, 4, 10, 0, 0, 0);
    const int start = 2024 * 12 + 3;
    std::vector<int> months;
    auto tick = [&] {
        const int before = MonthIndex();
        popup.SendMessage(WM_TIMER, 0); // the repeat timer, fired by hand
        months.push_back(MonthIndex() - before);
    };
    const BOOL picked = PickWith(current, {
        [&] { ht::MouseDown(popup.m_hWnd, next); },
        [&] { ht::PumpUntilIdle(); months.push_back(MonthIndex() - start); },
        tick, tick, tick,
        [&] { ht::MouseMove(popup.m_hWnd, CPoint(client.CenterPoint())); }, // off the arrow: the repeat stops
        [&] { ht::PumpUntilIdle(); },
        tick,
        [&] { ht::MouseUp(popup.m_hWnd, CPoint(client.CenterPoint())); },
        [&] { ht::MouseDown(popup.m_hWnd, prev); },
        [&] { ht::PumpUntilIdle(); },
        tick,
        [&] { ht::MouseUp(popup.m_hWnd, prev); },
        [&] { ht::PumpUntilIdle(); },
        tick, // the button went up: no more steps
        [&] { ht::Press(VK_ESCAPE); },
    });
    EXPECT_FALSE(picked);
    EXPECT_EQ(months, (std::vector<int>{1, 1, 1, 1, 0, -1, 0}));
    EXPECT_EQ(current, COleDateTime(2024, 4, 10, 0, 0, 0)) << "Esc keeps the date";
}

TEST_F(CalendarLoopTest, TheOpenCalendarShowsItsMonthAndAQuitEndsThePick)
{
    field->SetFirstDayOfWeek(0);
    COXCalendarPopup& popup = field->GetPopup();
    COleDateTime current(2024, 4, 10, 0, 0, 0);
    const auto dir = std::filesystem::path(VESK_SOURCE_DIR) / "build" / "test" / "snapshots";
    std::filesystem::create_directories(dir);
    bool saved = false;
    EXPECT_FALSE(PickWith(current, {
        [&] { ht::PumpUntilIdle(); },
        [&] { saved = ht::SaveWindowPng(popup.m_hWnd, (dir / "calendar_open_april_2024.png").string()); },
        [&] { ::PostQuitMessage(7); },
    }));
    EXPECT_TRUE(saved);
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(::GetCapture(), nullptr);
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the quit is posted again";
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(current, COleDateTime(2024, 4, 10, 0, 0, 0));
}

} // namespace
