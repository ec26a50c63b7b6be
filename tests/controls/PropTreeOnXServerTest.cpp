// The sample property dialog on a real X server, driven with xdotool as a
// user drives it: a check box clicked, text typed into an edit row and
// committed with Enter, and "false" picked with the mouse from the dropped
// true/false list. The owner's notifications and the values stored in the
// fake properties are checked and the screen kept as
// build/test/snapshots/prop_tree_x11.png. Skipped without VESK_TEST_DISPLAY.
#include "tests/controls/PropTreeSample.h"

#include "tests/platform/display/XServerFixture.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/controls/stdctrls.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace dt = vesk::display::test;

class PropTreeOnXServer : public XServerFixture {
protected:
    void TearDown() override
    {
        sample_.reset();
        XServerFixture::TearDown();
    }

    // Lets the X server show what the windows last painted: the requests
    // are flushed and answered, then what they brought is dispatched, twice.
    void Settle()
    {
        for (int round = 0; round < 2; ++round) {
            gdk_display_sync(gdk_display_get_default());
            while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
            dt::PumpUntilIdle();
        }
    }
    size_t Count(const std::string& line) const
    {
        return static_cast<size_t>(std::count(log_.begin(), log_.end(), line));
    }
    void Collect() { for (auto& line : sample_->owner->Take()) log_.push_back(line); }

    std::unique_ptr<ptsample::Sample> sample_;
    std::vector<std::string> log_;
};

TEST_F(PropTreeOnXServer, RealClicksAndTypingStoreValuesInTheProperties)
{
    CPropTree::SetImagesFolder(u"" VESK_SOURCE_DIR "/res/Images");
    sample_ = std::make_unique<ptsample::Sample>();
    ptsample::Sample& s = *sample_;
    ASSERT_TRUE(s.Build(320, 300));
    s.owner->SetWindowText(u"Property tree sample");
    ASSERT_TRUE(dt::PumpUntil([&] {
        GtkWidget* w = gtk_->WidgetOf(s.owner->m_hWnd);
        return w && gtk_widget_get_mapped(w);
    }));
    ASSERT_TRUE(Run("xdotool search --name '^Property tree sample$' windowfocus --sync"));
    dt::PumpUntil([&] { return ::GetActiveWindow() == s.owner->m_hWnd; }, 2000);
    const HWND list = s.List();
    auto stored = [&] { return std::exchange(s.bridge.log, {}); };

    // The check box of Wrap.
    ASSERT_TRUE(s.wrap->IsChecked());
    ASSERT_TRUE(ClickAt(list, s.CheckPoint(s.wrap)));
    dt::PumpUntil([&] { Collect(); return Count("CHECK Wrap") == 1; }, 3000);
    EXPECT_EQ(Count("CHECK Wrap"), 1u);
    EXPECT_FALSE(s.wrap->IsChecked());

    // Text typed into Name, committed with Enter.
    ASSERT_TRUE(ClickAt(list, s.ValuePoint(s.name)));
    ASSERT_TRUE(dt::PumpUntil([&] { return s.name->m_hWnd && ::GetFocus() == s.name->m_hWnd; }, 3000));
    ASSERT_TRUE(Run("xdotool type --delay 30 'Pro'"));
    CString text;
    EXPECT_TRUE(dt::PumpUntil([&] {
        s.name->GetWindowText(text);
        return text == CString(u"Pro");
    }, 3000));
    ASSERT_TRUE(Run("xdotool key Return"));
    dt::PumpUntil([&] { Collect(); return Count("CHANGED Name") == 1; }, 3000);
    EXPECT_EQ(Count("CHANGED Name"), 1u);
    EXPECT_EQ(stored(), std::vector<std::string>{"SET Name=Pro cookie=2 option=null"});

    // "false" picked from the dropped list of Enabled.
    ASSERT_TRUE(ClickAt(list, s.ValuePoint(s.enabled)));
    ASSERT_TRUE(dt::PumpUntil([&] { return s.enabled->GetDroppedState() != FALSE; }, 3000));
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(::GetComboBoxInfo(s.enabled->m_hWnd, &info));
    ASSERT_NE(info.hwndList, nullptr);
    dt::PumpUntil([&] {
        GtkWidget* w = gtk_->WidgetOf(info.hwndList);
        return w && gtk_widget_get_mapped(w);
    }, 3000);
    Settle();
    ASSERT_TRUE(SaveScreen("prop_tree_x11_combo.png"));
    RECT entry{};
    ASSERT_NE(::SendMessage(info.hwndList, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&entry)), LB_ERR);
    const POINT at = dt::ToScreen(info.hwndList, POINT{(entry.left + entry.right) / 2, (entry.top + entry.bottom) / 2});
    ASSERT_TRUE(Run("xdotool mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y - 1) +
                    " mousemove --sync " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"));
    dt::PumpUntil([&] { Collect(); return Count("CHANGED Enabled") == 1; }, 3000);
    EXPECT_EQ(Count("CHANGED Enabled"), 1u);
    EXPECT_EQ(stored(), std::vector<std::string>{"SET Enabled=false cookie=2 option=false"});
    EXPECT_FALSE(s.enabled->IsWindowVisible());
    Settle();
    ASSERT_TRUE(SaveScreen("prop_tree_x11.png"));
}

} // namespace
