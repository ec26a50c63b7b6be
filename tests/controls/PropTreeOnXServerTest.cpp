// The sample property dialog on a real X server, driven with xdotool as a
// user drives it: a check box clicked, text typed into an edit row and
// committed with Enter, and "false" picked with the mouse from the dropped
// true/false list. The owner's notifications and the values stored in the
// fake properties are checked and the screen kept as
// build/test/snapshots/prop_tree_x11.png. Skipped without VESK_TEST_DISPLAY.
#include "tests/controls/PropTreeSample.h"

#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cairo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

namespace {

namespace dt = vesk::display::test;

// The display tests share one X server: they take turns.
class XServerTurn {
public:
    explicit XServerTurn(std::string display)
    {
        std::replace(display.begin(), display.end(), ':', '_');
        std::replace(display.begin(), display.end(), '/', '_');
        fd_ = open(("/tmp/vesk-gtk-tests" + display + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (fd_ >= 0) flock(fd_, LOCK_EX);
    }
    ~XServerTurn()
    {
        if (fd_ >= 0) close(fd_);
    }

private:
    int fd_ = -1;
};

class PropTreeOnXServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no X server for display tests (VESK_TEST_DISPLAY unset)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
        turn_ = std::make_unique<XServerTurn>(d);
        display_ = d;
        setenv("DISPLAY", d, 1);
        setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        previous_ = vesk::CurrentDisplayBackend();
        ASSERT_TRUE(vesk::InstallGtkDisplayIfAvailable());
        gtk_ = vesk::display::GtkDisplay::Instance();
        ASSERT_NE(gtk_, nullptr);
        vesk::SetDisplayBackend(gtk_);
        BYTE none[256] = {};
        ::SetKeyboardState(none);
    }
    void TearDown() override
    {
        if (!gtk_) return;
        sample_.reset();
        dt::PumpUntilIdle();
        vesk::SetDisplayBackend(previous_);
    }

    // A shell command on a thread of its own while this thread pumps, so that
    // it can drive our windows; true when it ended well.
    bool Run(const std::string& command)
    {
        std::atomic<bool> done{false};
        int status = -1;
        const std::string line = "DISPLAY=" + display_ + " timeout 10 " + command + " >/dev/null 2>&1";
        std::thread t([&] {
            status = std::system(line.c_str());
            done.store(true);
        });
        dt::PumpUntil([&] { return done.load(); }, 15000);
        t.join();
        return status == 0;
    }
    // A real click at a point of a window's client area.
    bool ClickAt(HWND hwnd, POINT client)
    {
        const POINT p = dt::ToScreen(hwnd, client);
        return Run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    }
    static bool SaveScreen(const std::string& name)
    {
        GdkWindow* root = gdk_get_default_root_window();
        const int w = gdk_window_get_width(root), h = gdk_window_get_height(root);
        GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, w, h);
        if (!shot) return false;
        cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
        cairo_t* cr = cairo_create(png);
        gdk_cairo_set_source_pixbuf(cr, shot, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        const std::string dir = std::string(VESK_SOURCE_DIR) + "/build/test/snapshots";
        std::filesystem::create_directories(dir);
        const bool ok = cairo_surface_write_to_png(png, (dir + "/" + name).c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(png);
        g_object_unref(shot);
        return ok;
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

    std::string display_;
    vesk::display::GtkDisplay* gtk_ = nullptr;
    vesk::DisplayBackend* previous_ = nullptr;
    std::unique_ptr<XServerTurn> turn_;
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
