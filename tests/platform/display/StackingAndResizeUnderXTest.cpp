// On a real X server (VESK_TEST_DISPLAY; skipped without it) with no window
// manager: an owned window stays stacked above its owner when the owner is
// raised, a window placed behind another (another program's too) or at the
// bottom is stacked there, and a maximised window keeps its size (the X
// server's configure echoes are not taken for user moves) and shows every
// part repainted.
#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/WinTestSupport.h"

#include <gtest/gtest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
// Xlib names event types with macros that clash with the layer's calls.
#undef FocusIn
#undef FocusOut

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

namespace dt = vesk::display::test;
using vesk::display::GtkDisplay;

class StackingAndResizeUnderX : public ::testing::Test, public wintest::WinTest {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no X server for display tests (VESK_TEST_DISPLAY unset)";
        // One X server is shared with the other display tests: take turns.
        std::string name = d;
        std::replace(name.begin(), name.end(), ':', '_');
        lock_ = open(("/tmp/vesk-gtk-tests" + name + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock_ >= 0) flock(lock_, LOCK_EX);
        setenv("DISPLAY", d, 1);
        setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        previous_ = vesk::CurrentDisplayBackend();
        ASSERT_TRUE(vesk::InstallGtkDisplayIfAvailable());
        gtk_ = GtkDisplay::Instance();
        ASSERT_NE(gtk_, nullptr);
        vesk::SetDisplayBackend(gtk_);
    }
    void TearDown() override
    {
        if (gtk_) {
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                if (IsWindow(*it)) DestroyWindow(*it);
            made.clear();
            dt::PumpUntilIdle();
            vesk::SetDisplayBackend(previous_);
        }
        if (lock_ >= 0) close(lock_);
    }
    bool Mapped(HWND h)
    {
        GtkWidget* w = gtk_->WidgetOf(h);
        return w && gtk_widget_get_mapped(w) && gtk_->XWindowOf(h);
    }
    // The place of `h` among the X server's top-level windows, topmost first,
    // as another program (xwininfo) sees the stacking.
    int XStackIndex(HWND h) { return XStackIndexOf(gtk_->XWindowOf(h)); }
    // The same for any X window; `count` gets how many there are.
    int XStackIndexOf(unsigned long xid, int* count = nullptr)
    {
        gdk_display_sync(gdk_display_get_default());
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx ", xid);
        FILE* f = popen("xwininfo -root -children 2>/dev/null", "r");
        if (!f) return -1;
        char line[512];
        int index = 0, at = -1;
        while (std::fgets(line, sizeof line, f)) {
            const char* p = line;
            while (*p == ' ') ++p;
            if (std::strncmp(p, "0x", 2) != 0) continue;
            if (std::strncmp(p, id, std::strlen(id)) == 0) at = index;
            ++index;
        }
        pclose(f);
        if (count) *count = index;
        return at;
    }
    GtkDisplay* gtk_ = nullptr;
    vesk::DisplayBackend* previous_ = nullptr;
    int lock_ = -1;
};

TEST_F(StackingAndResizeUnderX, AnOwnedWindowStaysAboveItsRaisedOwner)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {50, 50, 450, 350});
    HWND dialog = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, owner, {150, 150, 350, 300});
    ASSERT_TRUE(dt::PumpUntil([&] { return Mapped(owner) && Mapped(dialog); }));
    EnableWindow(owner, FALSE);
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    dt::PumpUntil([] { return false; }, 200);
    EXPECT_GE(XStackIndex(dialog), 0);
    EXPECT_LT(XStackIndex(dialog), XStackIndex(owner)) << "the dialog above its raised owner";
    // The display focusing the disabled owner (the pointer went over it)
    // activates the dialog, which stays on top.
    vesk::input::FocusIn(owner);
    dt::PumpUntil([] { return false; }, 200);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EXPECT_LT(XStackIndex(dialog), XStackIndex(owner));
}

// Without a window manager, giving a window the keyboard raises it: a
// window shown (or activated) after the windows it owns must not end up
// over them.
TEST_F(StackingAndResizeUnderX, AnOwnerShownOrActivatedLaterStaysBelowItsOwnedWindows)
{
    struct Case {
        const char* name;
        bool ownerShownFirst;
        std::function<void(HWND owner, HWND other)> bringUp;
    };
    const Case cases[] = {
        {"owner shown after its floating window", false, [](HWND o, HWND) { ShowWindow(o, SW_SHOW); }},
        {"owner activated again", true, [](HWND o, HWND other) {
             SetActiveWindow(other);
             SetActiveWindow(o);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = Make(WS_OVERLAPPEDWINDOW | (c.ownerShownFirst ? WS_VISIBLE : 0), nullptr, {50, 50, 450, 350});
        HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {500, 50, 700, 250});
        HWND owned = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, owner, {150, 150, 350, 300}, WS_EX_TOOLWINDOW);
        ASSERT_TRUE(dt::PumpUntil([&] { return Mapped(owned) && Mapped(other); }));
        c.bringUp(owner, other);
        ASSERT_TRUE(dt::PumpUntil([&] { return Mapped(owner) && GetActiveWindow() == owner; }));
        EXPECT_TRUE(dt::PumpUntil([&] {
            const int below = XStackIndex(owner);
            const int above = XStackIndex(owned);
            return below >= 0 && above >= 0 && above < below;
        })) << "owned at " << XStackIndex(owned) << ", owner at " << XStackIndex(owner);
        for (HWND h : {owned, other, owner}) DestroyWindow(h);
        dt::PumpUntilIdle();
    }
}

TEST_F(StackingAndResizeUnderX, AWindowPlacedBehindAnotherIsBelowItOnTheServer)
{
    constexpr UINT kKeep = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    HWND lower = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {50, 50, 350, 250});
    HWND upper = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 400, 300});
    ASSERT_TRUE(dt::PumpUntil([&] { return Mapped(lower) && Mapped(upper); }));
    ASSERT_TRUE(dt::PumpUntil([&] { return XStackIndex(upper) >= 0 && XStackIndex(upper) < XStackIndex(lower); }));

    SetWindowPos(upper, lower, 0, 0, 0, 0, kKeep);
    EXPECT_TRUE(dt::PumpUntil([&] { return XStackIndex(upper) == XStackIndex(lower) + 1; }))
        << "behind: " << XStackIndex(upper) << ", the other at " << XStackIndex(lower);

    // Behind another program's window, as the other instance of the program
    // places its window behind the one that asked.
    Display* dpy = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Window foreign = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 600, 100, 100, 100, 0, 0, 0);
    XMapRaised(dpy, foreign);
    XSync(dpy, False);
    ASSERT_LT(XStackIndexOf(foreign), XStackIndex(lower));
    gtk_->TopLevelPlacedBelow(lower, nullptr, foreign);
    EXPECT_TRUE(dt::PumpUntil([&] { return XStackIndex(lower) == XStackIndexOf(foreign) + 1; }))
        << "behind: " << XStackIndex(lower) << ", the other program's at " << XStackIndexOf(foreign);
    XDestroyWindow(dpy, foreign);
    XSync(dpy, False);

    // To the bottom: under every window on the server.
    SetWindowPos(upper, HWND_BOTTOM, 0, 0, 0, 0, kKeep);
    EXPECT_TRUE(dt::PumpUntil([&] {
        int count = 0;
        return XStackIndexOf(gtk_->XWindowOf(upper), &count) == count - 1;
    }));
}

TEST_F(StackingAndResizeUnderX, AMaximisedWindowKeepsItsSizeAndIsPaintedWhole)
{
    HWND top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 400, 300});
    HWND bar = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10});
    wintest::SetHandler(bar, [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_PAINT) return false;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT c;
        GetClientRect(h, &c);
        HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
        FillRect(dc, &c, b);
        DeleteObject(b);
        EndPaint(h, &ps);
        *r = 0;
        return true;
    });
    wintest::SetHandler(top, [bar](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
        if (msg == WM_SIZE) MoveWindow(bar, 0, HIWORD(lp) - 20, LOWORD(lp), 20, TRUE);
        return false;
    });
    ASSERT_TRUE(dt::PumpUntil([&] { return Mapped(top); }));
    for (int cmd : {SW_MAXIMIZE, SW_RESTORE}) {
        SCOPED_TRACE(cmd == SW_MAXIMIZE ? "maximise" : "restore");
        ShowWindow(top, cmd);
        RECT want;
        GetWindowRect(top, &want);
        GdkWindow* gw = gtk_widget_get_window(gtk_->WidgetOf(top));
        EXPECT_TRUE(dt::PumpUntil([&] {
            return gdk_window_get_width(gw) == want.right - want.left && gdk_window_get_height(gw) == want.bottom - want.top;
        }));
        // The X server's configures of the move and the resize come back; none
        // of them may size the window back.
        dt::PumpUntil([] { return false; }, 300);
        RECT now;
        GetWindowRect(top, &now);
        EXPECT_TRUE(EqualRect(&now, &want)) << now.left << "," << now.top << " " << now.right - now.left << "x"
                                            << now.bottom - now.top;
        EXPECT_EQ(IsZoomed(top) != FALSE, cmd == SW_MAXIMIZE);
        for (HWND h : {top, bar}) EXPECT_FALSE(GetUpdateRect(h, nullptr, FALSE));
        RECT c;
        GetClientRect(top, &c);
        EXPECT_EQ(dt::PixelAt(top, c.right - 5, c.bottom - 5), RGB(0, 0, 255)) << "the bar at its new place";
    }
}

} // namespace
