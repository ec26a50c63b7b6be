// The sample dialog with an option tree on a real X server, driven with
// xdotool as a user drives it: a category expanded by its box, the divider
// dragged, text typed into a row, a radio box clicked, a colour picked from
// the pop-up; a date picked from its row's calendar, an address typed into
// its row's fields. The owner's notifications are checked and the screen
// kept as build/test/snapshots/option_tree_x11*.png. Skipped without
// VESK_TEST_DISPLAY.
#include "tests/controls/optiontree/OptionTreeSample.h"

#include "controls/optiontree/COptionTreeColorPopUp.h"
#include "controls/optiontree/COptionTreeItemColor.h"
#include "controls/optiontree/COptionTreeItemDate.h"
#include "controls/optiontree/COptionTreeItemIPAddress.h"

#include "tests/platform/display/XServerFixture.h"
#include "platform/display/HeadlessTest.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace dt = vesk::display::test;

class OptionTreeOnXServer : public XServerFixture {
protected:
    void TearDown() override
    {
        sample_.reset();
        XServerFixture::TearDown();
    }

    size_t Count(const std::string& line) const
    {
        return static_cast<size_t>(std::count(log_.begin(), log_.end(), line));
    }
    void Collect() { for (auto& line : sample_->owner->Take()) log_.push_back(line); }

    std::unique_ptr<otsample::Sample> sample_;
    std::vector<std::string> log_;
};

TEST_F(OptionTreeOnXServer, RealClicksAndTypingReachTheOwnerAsCommittedChanges)
{
    sample_ = std::make_unique<otsample::Sample>();
    otsample::Sample& s = *sample_;
    ASSERT_TRUE(s.Build(320, 360));
    s.owner->SetWindowText(u"Option tree sample");
    auto* color = new COptionTreeItemColor;
    color->SetLabelText(u"Highlight");
    s.tree->InsertItem(s.general, color);
    ASSERT_TRUE(color->CreateColorItem(OTREE_OPTION_HEXTEXT, RGB(255, 0, 0), RGB(0, 0, 0)));
    s.tree->UpdateView();
    ASSERT_TRUE(dt::PumpUntil([&] {
        GtkWidget* w = gtk_->WidgetOf(s.owner->m_hWnd);
        return w && gtk_widget_get_mapped(w);
    }));
    ASSERT_TRUE(Run("xdotool search --name '^Option tree sample$' windowfocus --sync"));
    dt::PumpUntil([&] { return ::GetActiveWindow() == s.owner->m_hWnd; }, 2000);
    const HWND list = s.List();

    // A category expanded by a click on its box.
    ASSERT_FALSE(s.advanced->IsExpanded());
    ASSERT_TRUE(ClickAt(list, POINT{8, s.LabelPoint(s.advanced).y}));
    EXPECT_TRUE(dt::PumpUntil([&] { return s.advanced->IsExpanded() != FALSE; }, 3000));

    // The divider dragged to x 200.
    const POINT from = dt::ToScreen(list, POINT{s.tree->GetColumn(), s.LabelPoint(s.name).y});
    ASSERT_TRUE(Run("xdotool mousemove --sync " + std::to_string(from.x) + " " + std::to_string(from.y) +
                    " mousedown 1 mousemove --sync " + std::to_string(from.x + 30) + " " + std::to_string(from.y) +
                    " mousemove --sync " + std::to_string(from.x + 50) + " " + std::to_string(from.y) +
                    " mouseup 1"));
    EXPECT_TRUE(dt::PumpUntil([&] { return s.tree->GetColumn() == 200; }, 3000));
    EXPECT_EQ(s.tree->GetColumn(), 200);

    // Text typed into the Name row, then a click on another row.
    ASSERT_TRUE(ClickAt(list, s.LabelPoint(s.name)));
    ASSERT_TRUE(dt::PumpUntil([&] { return ::GetFocus() == s.name->m_hWnd; }, 3000));
    ASSERT_TRUE(Run("xdotool type --delay 30 'My '"));
    CString text;
    EXPECT_TRUE(dt::PumpUntil([&] { return s.name->GetEditText(text) && text == CString(u"My Vesk"); }, 3000));
    Collect();
    ASSERT_TRUE(ClickAt(list, s.LabelPoint(s.password)));
    dt::PumpUntil([&] { Collect(); return Count("CHANGED Name") == 1; }, 3000);
    EXPECT_EQ(Count("CHANGED Name"), 1u);

    // A real click on the Spaces radio box checks it and clears Tabs; a click
    // on another row commits it.
    ASSERT_TRUE(ClickAt(list, s.BoxPoint(s.spaces)));
    EXPECT_TRUE(dt::PumpUntil([&] { return s.spaces->GetCheck() != FALSE; }, 3000));
    EXPECT_FALSE(s.tabs->GetCheck());
    log_.clear();
    ASSERT_TRUE(ClickAt(list, s.LabelPoint(s.general)));
    dt::PumpUntil([&] { Collect(); return Count("CHANGED Spaces") == 1; }, 3000);
    EXPECT_EQ(Count("CHANGED Spaces"), 1u);

    // A colour picked from the pop-up: Bright Green.
    ASSERT_TRUE(ClickAt(list, s.LabelPoint(color)));
    ASSERT_TRUE(dt::PumpUntil([&] { return color->IsWindowVisible() != FALSE; }, 3000));
    ASSERT_TRUE(ClickAt(color->m_hWnd, POINT{8, 10}));
    HWND popUp = nullptr;
    ASSERT_TRUE(dt::PumpUntil([&] { popUp = ::GetCapture(); return popUp != nullptr; }, 3000));
    auto* picker = dynamic_cast<COptionTreeColorPopUp*>(CWnd::FromHandlePermanent(popUp));
    ASSERT_NE(picker, nullptr);
    dt::PumpUntil([&] {
        GtkWidget* w = gtk_->WidgetOf(popUp);
        return w && gtk_widget_get_mapped(w);
    }, 3000);
    ASSERT_TRUE(SaveScreen("option_tree_x11_popup.png"));
    log_.clear();
    const POINT green = picker->GetEntryRect(27).CenterPoint();
    const POINT at = dt::ToScreen(popUp, green);
    ASSERT_TRUE(Run("xdotool mousemove --sync " + std::to_string(at.x - 3) + " " + std::to_string(at.y) +
                    " mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"));
    dt::PumpUntil([&] { Collect(); return Count("CHANGED Highlight") == 1; }, 3000);
    EXPECT_EQ(Count("CHANGED Highlight"), 1u);
    EXPECT_EQ(color->GetColor(), RGB(0, 255, 0));
    EXPECT_FALSE(::IsWindow(popUp));
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    ASSERT_TRUE(SaveScreen("option_tree_x11.png"));
}

TEST_F(OptionTreeOnXServer, TheDateCalendarAndTheAddressFieldsTakeRealClicksAndKeys)
{
    sample_ = std::make_unique<otsample::Sample>();
    otsample::Sample& s = *sample_;
    ASSERT_TRUE(s.Build(320, 360));
    s.owner->SetWindowText(u"Option tree dates");
    const otsample::DateAndIpRows rows = otsample::AddDateAndIpRows(s);
    ASSERT_TRUE(rows.date && rows.ip);
    auto* date = rows.date;
    auto* ip = rows.ip;
    s.tree->UpdateView();
    auto mapped = [&](HWND window) {
        return dt::PumpUntil([&] {
            GtkWidget* w = gtk_->WidgetOf(window);
            return w && gtk_widget_get_mapped(w);
        }, 3000);
    };
    ASSERT_TRUE(mapped(s.owner->m_hWnd));
    ASSERT_TRUE(Run("xdotool search --name '^Option tree dates$' windowfocus --sync"));
    dt::PumpUntil([&] { return ::GetActiveWindow() == s.owner->m_hWnd; }, 2000);
    const HWND list = s.List();

    // The date row opened by a click, its calendar dropped by a click on
    // the picker's button, a day picked by a click: no commit yet.
    ASSERT_TRUE(ClickAt(list, s.LabelPoint(date)));
    ASSERT_TRUE(dt::PumpUntil([&] { return ::GetFocus() == date->m_hWnd; }, 3000));
    CRect picker;
    date->GetClientRect(&picker);
    ASSERT_TRUE(ClickAt(date->m_hWnd, POINT{picker.right - 2 - ::GetSystemMetrics(SM_CXVSCROLL) / 2, picker.Height() / 2}));
    HWND calendar = nullptr;
    ASSERT_TRUE(dt::PumpUntil([&] {
        CWnd* c = date->GetMonthCalCtrl();
        calendar = c ? c->m_hWnd : nullptr;
        return calendar != nullptr;
    }, 3000));
    ASSERT_TRUE(mapped(::GetAncestor(calendar, GA_ROOT)));
    ASSERT_TRUE(SaveScreen("option_tree_x11_calendar.png"));
    Collect();
    log_.clear();
    // March 2027 starts on a Monday: the 20th is the Saturday of the third week.
    RECT days;
    ::GetClientRect(calendar, &days);
    const int cellW = days.right / 7, cellH = days.bottom / 8;
    ASSERT_TRUE(ClickAt(calendar, POINT{6 * cellW + cellW / 2, 4 * cellH + cellH / 2}));
    EXPECT_TRUE(dt::PumpUntil([&] { return date->GetMonthCalCtrl() == nullptr; }, 3000));
    SYSTEMTIME picked{};
    EXPECT_EQ(date->GetTime(&picked), static_cast<DWORD>(GDT_VALID));
    EXPECT_EQ(picked.wDay, 20);
    EXPECT_EQ(picked.wMonth, 3);
    Collect();
    EXPECT_EQ(Count("CHANGED Expires"), 0u);

    // The address row: typed with real keys, the fields hand the focus on.
    ASSERT_TRUE(ClickAt(list, s.LabelPoint(ip)));
    ASSERT_NE(ip->GetField(0), nullptr);
    ASSERT_TRUE(dt::PumpUntil([&] { return ::GetFocus() == ip->GetField(0)->m_hWnd; }, 3000));
    dt::PumpUntil([&] { Collect(); return Count("CHANGED Expires") == 1; }, 3000);
    EXPECT_EQ(Count("CHANGED Expires"), 1u);
    ASSERT_TRUE(Run("xdotool type --delay 30 '1921681.5'"));
    EXPECT_TRUE(dt::PumpUntil([&] { return ip->GetAddressText() == CString(u"192.168.1.5"); }, 3000))
        << vesk::Utf16ToUtf8(ip->GetAddressText().View());
    EXPECT_EQ(::GetFocus(), ip->GetField(3)->m_hWnd);
    ASSERT_TRUE(SaveScreen("option_tree_x11_ip.png"));
    Collect();
    EXPECT_EQ(Count("CHANGED Server"), 0u);
    ASSERT_TRUE(ClickAt(list, s.LabelPoint(s.name)));
    dt::PumpUntil([&] { Collect(); return Count("CHANGED Server") == 1; }, 3000);
    EXPECT_EQ(Count("CHANGED Server"), 1u);
    s.tree->UpdateView();
    dt::PumpUntilIdle();
    ASSERT_TRUE(SaveScreen("option_tree_x11_dates.png"));
}

} // namespace
