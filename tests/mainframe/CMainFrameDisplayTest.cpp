// The program under an X server (the run's Xvfb, named by VESK_TEST_DISPLAY;
// skipped without one): the main window appears, a screenshot of the screen
// is kept as a test artifact, and File/Exit from the keyboard ends the
// program cleanly.
#include "tests/app/ShellProcessFixture.h"

#include <gdk/gdk.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string Command(const std::string& cmd)
{
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buf[256];
    while (fgets(buf, sizeof buf, pipe.get())) out += buf;
    return out;
}

// The whole screen of the display as a PNG file.
bool SaveScreen(const std::string& display, const std::string& path, int* litPixels)
{
    static bool ready = gdk_init_check(nullptr, nullptr) || true;
    (void)ready;
    // Opened once and kept: closing it unloads modules GDK loaded for it,
    // whose own small allocations the leak checker then cannot place.
    static GdkDisplay* d = gdk_display_open(display.c_str());
    if (!d) return false;
    GdkWindow* root = gdk_screen_get_root_window(gdk_display_get_default_screen(d));
    const int w = gdk_window_get_width(root), h = gdk_window_get_height(root);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, w, h);
    bool ok = false;
    if (shot) {
        const guchar* px = gdk_pixbuf_get_pixels(shot);
        const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
        *litPixels = 0;
        for (int y = 0; y < h; y += 4)
            for (int x = 0; x < w; x += 4) {
                const guchar* p = px + y * stride + x * channels;
                if (p[0] || p[1] || p[2]) ++*litPixels;
            }
        ok = gdk_pixbuf_save(shot, path.c_str(), "png", nullptr, nullptr);
        g_object_unref(shot);
    }
    return ok;
}

} // namespace

class MainWindowDisplayTest : public shelltest::InstallTree {};

TEST_F(MainWindowDisplayTest, TheWindowShowsUnderXAndClosesFromItsMenu)
{
    const char* display = std::getenv("VESK_TEST_DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X server (VESK_TEST_DISPLAY unset)";
    if (Command("command -v xdotool").empty()) GTEST_SKIP() << "xdotool is not installed";
    // GTK's own one-time allocations (accessibility bus, type system) are no leaks of ours.
    MakeFile("lsan.supp", "leak:libdbus-1\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libgtk-3\nleak:libgdk-3\n");
    shelltest::Process& p =
        Start({}, {std::string("DISPLAY=") + display, "LSAN_OPTIONS=suppressions=" + N("lsan.supp")});
    ASSERT_TRUE(WaitForMainWindow()) << Err(p);
    const std::string env = std::string("DISPLAY=") + display + " ";
    std::string id;
    ASSERT_TRUE(WaitFor([&] {
        id = Command(env + "xdotool search --onlyvisible --name '^Vesk Pro$' 2>/dev/null");
        return !id.empty();
    })) << Err(p);
    id = id.substr(0, id.find('\n'));
    // The splash goes after three seconds; the picture shows the window as the user sees it then.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));

    const char* dir = std::getenv("VESK_ARTIFACTS");
    const std::string png = (dir && *dir ? std::string(dir) : std::filesystem::temp_directory_path().string()) +
                            "/veskpro-main-window-x11.png";
    int lit = 0;
    EXPECT_TRUE(SaveScreen(display, png, &lit));
    EXPECT_GT(lit, 1000);  // the window is on the black screen

    // A click on "File" in the menu bar opens the menu; X chooses Exit. Other
    // tests share this X server and its pointer, so a click that went astray
    // is tried again.
    for (int attempt = 0; attempt < 5 && p.Running(); ++attempt) {
        if (attempt > 0) Command(env + "xdotool key Escape");  // a menu left open by the last try
        Command(env + "xdotool mousemove --window " + id + " 18 32 click 1");
        std::this_thread::sleep_for(std::chrono::milliseconds(700 + 500 * attempt));
        Command(env + "xdotool key x");
        WaitFor([&] { return !p.Running(); }, 5000);
    }
    EXPECT_EQ(p.Wait(30000), 0) << Err(p);
    EXPECT_NE(Ini().find("Count=1"), std::string::npos) << Ini();
}
