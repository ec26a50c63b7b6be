// The date field on an X server with the real pointer: a click on its drop
// button maps the calendar, a click on a day sets the field's text, and Esc
// in a second pick keeps it. Skipped without an X server named in
// VESK_TEST_DISPLAY.
#include "controlpack/COXCalendar.h"

#include "platform/display/GtkDisplay.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "tests/platform/display/XServerFixture.h"

#include <gtk/gtk.h>

#include <atomic>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace ht = vesk::display::test;

namespace {

// Looks at the popup from inside its own loop, where the test's pumping
// does not run: a thread timer is dispatched there too.
std::function<void()>* g_whilePicking = nullptr;
void CALLBACK LookWhilePicking(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_whilePicking) (*g_whilePicking)();
}

class CalendarOnXServer : public XServerFixture {
protected:
    void SetUp() override
    {
        XServerFixture::SetUp();
        if (!gtk_) return;
        app = std::make_unique<CWinApp>(u"CalendarOnXServer");
        frame = new CFrameWnd;
        ASSERT_TRUE(frame->Create(nullptr, u"Dates", WS_OVERLAPPEDWINDOW, CRect(200, 150, 560, 480)));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        field = std::make_unique<COXCalendar>();
        ASSERT_TRUE(field->Create(CRect(10, 10, 250, 34), frame));
        ASSERT_TRUE(field->SetDate(COleDateTime(2024, 4, 10, 0, 0, 0)));
        ASSERT_TRUE(ht::PumpUntil([&] { return Mapped(frame->m_hWnd); }));
        ht::PumpUntil([] { return false; }, 300); // the first exposure paints
    }
    void TearDown() override
    {
        if (!gtk_) return;
        field.reset();
        if (frame) frame->DestroyWindow();
        // The main window's end posts a quit: it is not for the next test.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        app.reset();
        XServerFixture::TearDown();
    }
    bool Mapped(HWND w)
    {
        GtkWidget* widget = gtk_->WidgetOf(w);
        return widget && gtk_widget_get_mapped(widget);
    }
    static std::string Xy(POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); }
    // Runs xdotool on its own thread while the test pumps until `done` or the
    // command ends; the calendar's own loop keeps dispatching meanwhile.
    bool Drive(const std::string& args, const std::function<bool()>& done)
    {
        std::atomic<bool> finished{false};
        const std::string line = "DISPLAY=" + display_ + " timeout 15 xdotool " + args + " >/dev/null 2>&1";
        std::thread t([&] {
            std::system(line.c_str());
            finished.store(true);
        });
        const bool ok = ht::PumpUntil([&] { return done() && finished.load(); }, 20000);
        t.join();
        return ok;
    }
    CString Text()
    {
        CString text;
        field->GetEdit().GetWindowText(text);
        return text;
    }

    std::unique_ptr<CWinApp> app;
    CFrameWnd* frame = nullptr;
    std::unique_ptr<COXCalendar> field;
};

TEST_F(CalendarOnXServer, ARealPickSetsTheTextAndEscKeepsIt)
{
    // A click on the text gives the focus and shows the drop button.
    ASSERT_TRUE(ClickAt(field->GetEdit().m_hWnd, POINT{20, 8}));
    ASSERT_TRUE(ht::PumpUntil([&] { return field->IsDropButtonShown() != FALSE; }, 3000));
    const CString before = Text();
    // Where the popup will open: below the field, right edges lined up.
    COXCalendarPopup& popup = field->GetPopup();
    CRect fieldRect, popupRect;
    field->GetWindowRect(&fieldRect);
    popup.GetWindowRect(&popupRect);
    const POINT origin{std::max<LONG>(0, fieldRect.right - popupRect.Width()), fieldRect.bottom};
    field->SetFirstDayOfWeek(1); // Monday
    // April 2024 with Monday first starts on March 25: April 17 is cell 23.
    const CPoint cell = popup.GetCellRect(23).CenterPoint();
    const POINT day{origin.x + cell.x, origin.y + cell.y};
    const POINT drop = ht::ToScreen(field->m_hWnd, field->GetDropButtonRect().CenterPoint());
    bool sawPopup = false;
    std::function<void()> look = [&] {
        sawPopup = sawPopup || (popup.IsPicking() && Mapped(popup.m_hWnd));
    };
    g_whilePicking = &look;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, &LookWhilePicking);
    ASSERT_TRUE(Drive("mousemove --sync " + Xy(drop) + " click 1 sleep 0.8 mousemove --sync " + Xy(day) +
                          " sleep 0.2 click 1",
                      [&] { return Text() != before; }));
    EXPECT_TRUE(sawPopup) << "the calendar mapped on the X server";
    ht::PumpUntil([] { return false; }, 200);
    CRect window;
    frame->GetWindowRect(&window);
    EXPECT_TRUE(SaveXScreen("calendar_on_xserver_picked.png", &window));
    EXPECT_EQ(field->GetDate(), COleDateTime(2024, 4, 17, 0, 0, 0));
    const CString picked = Text();
    ASSERT_TRUE(ht::PumpUntil([&] { return !popup.IsPicking(); }, 3000));

    // A second pick left with Esc keeps the text.
    ASSERT_TRUE(ht::PumpUntil([&] { return field->IsDropButtonShown() != FALSE; }, 3000));
    bool opened = false;
    look = [&] { opened = opened || (popup.IsPicking() && Mapped(popup.m_hWnd)); };
    ASSERT_TRUE(Drive("mousemove --sync " + Xy(drop) + " click 1 sleep 0.8 key Escape",
                      [&] { return opened && !popup.IsPicking(); }));
    ::KillTimer(nullptr, timer);
    g_whilePicking = nullptr;
    EXPECT_TRUE(opened);
    EXPECT_EQ(Text(), picked);
    // A plain click after the picks still reaches the field.
    ASSERT_TRUE(ClickAt(field->GetEdit().m_hWnd, POINT{30, 8}));
    ASSERT_TRUE(ht::PumpUntil([&] { return ::GetFocus() == field->GetEdit().m_hWnd; }, 3000));
    EXPECT_EQ(field->GetDate(), COleDateTime(2024, 4, 17, 0, 0, 0));
}

} // namespace
