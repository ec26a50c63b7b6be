// The sample dialog with an option tree on a real X server, driven with
// xdotool as a user drives it: a category expanded by its box, the divider
// dragged, text typed into a row, a radio box clicked, a colour picked from
// the pop-up. The owner's notifications are checked and the screen kept as
// build/test/snapshots/option_tree_x11.png. Skipped without VESK_TEST_DISPLAY.
#include "tests/controls/optiontree/OptionTreeSample.h"

#include "controls/optiontree/COptionTreeColorPopUp.h"
#include "controls/optiontree/COptionTreeItemColor.h"

#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/keyboard.h"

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

class OptionTreeOnXServer : public ::testing::Test {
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
    size_t Count(const std::string& line) const
    {
        return static_cast<size_t>(std::count(log_.begin(), log_.end(), line));
    }
    void Collect() { for (auto& line : sample_->owner->Take()) log_.push_back(line); }

    std::string display_;
    vesk::display::GtkDisplay* gtk_ = nullptr;
    vesk::DisplayBackend* previous_ = nullptr;
    std::unique_ptr<XServerTurn> turn_;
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

} // namespace
