// Tests that drive the layer's windows on a real X server with xdotool, as a
// user drives them. They take turns on the one server, switch the layer to
// the GTK display for their run, and are skipped without VESK_TEST_DISPLAY
// or xdotool.
#pragma once

#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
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
    XServerTurn(const XServerTurn&) = delete;
    XServerTurn& operator=(const XServerTurn&) = delete;

private:
    int fd_ = -1;
};

// The X server's screen, or the area of it, as build/test/snapshots/<name>:
// what the server shows, other programs' windows and pop-ups included.
inline bool SaveXScreen(const std::string& name, const RECT* area = nullptr)
{
    GdkWindow* root = gdk_get_default_root_window();
    if (!root) return false;
    const int x = area ? area->left : 0, y = area ? area->top : 0;
    const int w = area ? area->right - area->left : gdk_window_get_width(root);
    const int h = area ? area->bottom - area->top : gdk_window_get_height(root);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, x, y, w, h);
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

class XServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no X server for display tests (VESK_TEST_DISPLAY unset)";
        if (needsXdotool_ && std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed";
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
    // Derived fixtures destroy their windows first, then call this.
    void TearDown() override
    {
        if (!gtk_) return;
        vesk::display::test::PumpUntilIdle();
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
        vesk::display::test::PumpUntil([&] { return done.load(); }, 15000);
        t.join();
        return status == 0;
    }
    // A real click at a point of a window's client area.
    bool ClickAt(HWND hwnd, POINT client)
    {
        const POINT p = vesk::display::test::ToScreen(hwnd, client);
        return Run("xdotool mousemove --sync " + std::to_string(p.x) + " " + std::to_string(p.y) + " click 1");
    }
    static bool SaveScreen(const std::string& name) { return SaveXScreen(name); }

    // A fixture that gives no real input runs without xdotool.
    bool needsXdotool_ = true;
    std::string display_;
    vesk::display::GtkDisplay* gtk_ = nullptr;
    vesk::DisplayBackend* previous_ = nullptr;
    std::unique_ptr<XServerTurn> turn_;
};
