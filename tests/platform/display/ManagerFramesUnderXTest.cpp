// On a real X server (VESK_TEST_DISPLAY) with a window manager this test
// starts (openbox; skipped when either is missing): a top-level window with
// a caption is the manager's decorated window around the window's client
// area, its geometry answers come from the frame the manager reports, and
// what the manager does to it (maximise, restore, minimise, close) arrives
// as the messages Windows sends for the same clicks on its caption.
#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/wingdi.h"
#include "platform/win/WinTestSupport.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#undef FocusIn
#undef FocusOut

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace dt = vesk::display::test;
using vesk::display::GtkDisplay;
using wintest::MessageLog;

int Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class ManagerFramesUnderX : public ::testing::Test, public wintest::WinTest {
protected:
    // One manager for the suite, started before the first window: a manager
    // started later does not take on the windows of a program whose earlier
    // windows another manager had.
    static void SetUpTestSuite()
    {
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (!d || !*d || Shell("command -v openbox") != 0 || Shell("command -v wmctrl") != 0) return;
        std::string name = d;
        std::replace(name.begin(), name.end(), ':', '_');
        lock_ = open(("/tmp/vesk-gtk-tests" + name + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
        if (lock_ >= 0) flock(lock_, LOCK_EX);
        setenv("DISPLAY", d, 1);
        char arg0[] = "openbox", arg1[] = "--sm-disable";
        char* argv[] = {arg0, arg1, nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&wm_, "openbox", &actions, nullptr, argv, environ) != 0) wm_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        if (wm_ > 0 && !dt::PumpUntil([] { return Shell("wmctrl -m") == 0; }, 10000)) {
            kill(wm_, SIGKILL);
            waitpid(wm_, nullptr, 0);
            wm_ = -1;
        }
    }
    static void TearDownTestSuite()
    {
        if (wm_ > 0) {
            kill(wm_, SIGTERM);
            waitpid(wm_, nullptr, 0);
            // Gone for the X server too, before another test looks for a manager.
            dt::PumpUntil([] { return Shell("wmctrl -m") != 0; }, 5000);
            wm_ = -1;
            managing_ = false;
        }
        if (lock_ >= 0) close(lock_);
        lock_ = -1;
    }
    void SetUp() override
    {
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no X server for display tests (VESK_TEST_DISPLAY unset)";
        if (wm_ <= 0) GTEST_SKIP() << "openbox and wmctrl are not installed or did not start (tools/install-deps)";
        setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        previous_ = vesk::CurrentDisplayBackend();
        ASSERT_TRUE(vesk::InstallGtkDisplayIfAvailable());
        gtk_ = GtkDisplay::Instance();
        ASSERT_NE(gtk_, nullptr);
        vesk::SetDisplayBackend(gtk_);
        gtk_->UseManagerFrames(true);
        // A manager that has just started may not take the first windows
        // shown to it yet: one window after another until it frames one.
        if (!managing_) {
            for (int attempt = 0; attempt < 10 && !managing_; ++attempt) {
                HWND probe = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {20, 20, 220, 170});
                managing_ = dt::PumpUntil([&] { return Framed(probe); }, 1000);
                DestroyWindow(probe);
            }
            made.clear();
            ASSERT_TRUE(managing_) << "openbox frames no window";
        }
    }
    void TearDown() override
    {
        if (gtk_) {
            gtk_->UseManagerFrames(false);
            for (auto it = made.rbegin(); it != made.rend(); ++it)
                if (IsWindow(*it)) DestroyWindow(*it);
            made.clear();
            dt::PumpUntilIdle();
            vesk::SetDisplayBackend(previous_);
        }
    }

    std::string Id(HWND h)
    {
        char id[32];
        std::snprintf(id, sizeof id, "0x%lx", gtk_->XWindowOf(h));
        return id;
    }
    // _NET_FRAME_EXTENTS of the window as the manager set it (left, top, right, bottom); empty when unset.
    RECT ManagerExtents(HWND h)
    {
        GdkDisplay* gd = gdk_display_get_default();
        Display* dpy = GDK_DISPLAY_XDISPLAY(gd);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        RECT r{};
        if (XGetWindowProperty(dpy, gtk_->XWindowOf(h), XInternAtom(dpy, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                               XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
            data && count == 4) {
            const long* v = reinterpret_cast<const long*>(data);
            r = RECT{static_cast<LONG>(v[0]), static_cast<LONG>(v[2]), static_cast<LONG>(v[1]), static_cast<LONG>(v[3])};
        }
        if (data) XFree(data);
        return r;
    }
    // Where the GTK window (the client area) is on screen, and its size.
    RECT GtkClient(HWND h)
    {
        GdkWindow* w = gtk_widget_get_window(gtk_->WidgetOf(h));
        int x = 0, y = 0;
        gdk_window_get_origin(w, &x, &y);
        return RECT{x, y, x + gdk_window_get_width(w), y + gdk_window_get_height(w)};
    }
    RECT ClientOnScreen(HWND h)
    {
        RECT c;
        GetClientRect(h, &c);
        MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&c), 2);
        return c;
    }
    // The window framed and shown: the manager's extents reached the layer.
    bool Framed(HWND h)
    {
        GtkWidget* w = gtk_->WidgetOf(h);
        if (!w || !gtk_widget_get_mapped(w)) return false;
        RECT ext = ManagerExtents(h), win, client = ClientOnScreen(h);
        GetWindowRect(h, &win);
        last_ = "extents " + std::to_string(ext.left) + "," + std::to_string(ext.top) + "," +
                std::to_string(ext.right) + "," + std::to_string(ext.bottom) + "; frame in the layer " +
                std::to_string(client.left - win.left) + "," + std::to_string(client.top - win.top) + "," +
                std::to_string(win.right - client.right) + "," + std::to_string(win.bottom - client.bottom);
        return ext.top > 0 && client.left - win.left == ext.left && client.top - win.top == ext.top &&
               win.right - client.right == ext.right && win.bottom - client.bottom == ext.bottom;
    }
    std::string last_;
    // The bounding shape of the GTK window as the X server has it ("x,y wxh"
    // of its extents, in the window's own coordinates).
    std::string BoundingShape(HWND h)
    {
        FILE* p = popen(("xwininfo -shape -id " + Id(h) + " 2>/dev/null").c_str(), "r");
        if (!p) return {};
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
        // xwininfo reports "Window shape extents:  100x50+10+10".
        const auto at = out.find("Window shape extents:");
        if (at == std::string::npos) return {};
        int w = 0, ht = 0, x = 0, y = 0;
        if (std::sscanf(out.c_str() + at, "Window shape extents: %dx%d%d%d", &w, &ht, &x, &y) != 4) return {};
        return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(ht);
    }
    // The layer's client area is where the GTK window is.
    bool Settled(HWND h)
    {
        RECT g = GtkClient(h), c = ClientOnScreen(h);
        return EqualRect(&g, &c) != FALSE;
    }
    std::vector<UINT> Messages(HWND h, std::initializer_list<UINT> interesting)
    {
        std::vector<UINT> out;
        for (auto& [w, m] : MessageLog::Get().Sequence(interesting))
            if (w == h) out.push_back(m);
        return out;
    }
    WPARAM LastSize(HWND h)
    {
        WPARAM type = 99;
        for (auto& e : MessageLog::Get().Entries())
            if (e.hwnd == h && e.msg == WM_SIZE) type = e.wParam;
        return type;
    }

    GtkDisplay* gtk_ = nullptr;
    vesk::DisplayBackend* previous_ = nullptr;
    static inline pid_t wm_ = -1;
    static inline bool managing_ = false;
    static inline int lock_ = -1;
};

TEST_F(ManagerFramesUnderX, TheClientAreaIsTheGtkWindowAndTheFrameIsTheManagers)
{
    const DWORD style = WS_OVERLAPPEDWINDOW;
    HWND h = Make(style | WS_VISIBLE, nullptr, {100, 120, 600, 520});
    ASSERT_TRUE(h);
    ASSERT_TRUE(dt::PumpUntil([&] { return Framed(h); }, 5000)) << last_;
    EXPECT_TRUE(gtk_window_get_decorated(GTK_WINDOW(gtk_->WidgetOf(h))));
    // Clicks land where the program thinks its client area is.
    EXPECT_TRUE(dt::PumpUntil([&] { return Settled(h); }, 5000));
    RECT gtkClient = GtkClient(h), client = ClientOnScreen(h);
    EXPECT_EQ(gtkClient.left, client.left);
    EXPECT_EQ(gtkClient.top, client.top);
    EXPECT_EQ(gtkClient.right, client.right);
    EXPECT_EQ(gtkClient.bottom, client.bottom);
    // Sizing a window for a client area gives that client area.
    RECT want{0, 0, 300, 200};
    ASSERT_TRUE(AdjustWindowRectEx(&want, style, FALSE, 0));
    SetWindowPos(h, nullptr, 0, 0, want.right - want.left, want.bottom - want.top, SWP_NOMOVE | SWP_NOZORDER);
    RECT c;
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, 300);
    EXPECT_EQ(c.bottom, 200);
    ASSERT_TRUE(dt::PumpUntil([&] {
        RECT g = GtkClient(h);
        return g.right - g.left == 300 && g.bottom - g.top == 200;
    }, 5000)) << "the GTK window did not take the client size";

    // A child window and a popup without a caption keep the layer's own
    // frame: the one every window has without the manager's frames.
    RECT childWant{0, 0, 100, 80};
    AdjustWindowRectEx(&childWant, WS_CHILD | WS_OVERLAPPEDWINDOW, FALSE, 0);
    gtk_->UseManagerFrames(false);
    RECT drawn{0, 0, 100, 80};
    AdjustWindowRectEx(&drawn, WS_CHILD | WS_OVERLAPPEDWINDOW, FALSE, 0);
    const int drawnFrame = GetSystemMetrics(SM_CXFRAME), drawnCaption = GetSystemMetrics(SM_CYCAPTION);
    gtk_->UseManagerFrames(true);
    EXPECT_EQ(childWant.left, drawn.left);
    EXPECT_EQ(childWant.top, drawn.top);
    EXPECT_EQ(childWant.left, -drawnFrame);
    EXPECT_EQ(childWant.top, -drawnFrame - drawnCaption);
}

// What a program adds to a client area by the system metrics is the frame
// the manager gives the window, known before the window first shows: the
// window keeps the rectangle it was made with and its client area does not
// change when the manager's answer comes. A tool window keeps the layer's
// own frame and small caption, by which a floating bar is dragged to a dock.
TEST_F(ManagerFramesUnderX, TheSystemMetricsAreTheManagersFrameFromTheFirstWindowOn)
{
    struct Kind {
        const char* name;
        DWORD style;
        DWORD exStyle;
        bool managed;
    };
    const Kind kinds[] = {
        {"normal window", WS_OVERLAPPEDWINDOW, 0, true},
        {"dialog", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME, WS_EX_DLGMODALFRAME, true},
        {"tool window", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, WS_EX_TOOLWINDOW, false},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        const RECT asked{140, 130, 560, 450};
        HWND h = Make(k.style | WS_VISIBLE, nullptr, asked, k.exStyle);
        ASSERT_TRUE(h);
        RECT firstClient;
        GetClientRect(h, &firstClient);
        if (k.managed) {
            ASSERT_TRUE(dt::PumpUntil([&] { return Framed(h) && Settled(h); }, 5000)) << last_;
            // The metrics add up to the manager's frame as the classic sums do.
            const RECT ext = ManagerExtents(h);
            EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME), ext.top);
            EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), ext.left);
            EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), ext.right);
            EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), ext.bottom);
            EXPECT_EQ(GetSystemMetrics(SM_CXSIZEFRAME), GetSystemMetrics(SM_CXFRAME));
            EXPECT_EQ(GetSystemMetrics(SM_CXFIXEDFRAME), GetSystemMetrics(SM_CXFRAME));
        } else {
            // Its GTK window shows the whole window, frame and caption.
            ASSERT_TRUE(dt::PumpUntil([&] {
                RECT g = GtkClient(h), whole;
                GetWindowRect(h, &whole);
                return gtk_widget_get_mapped(gtk_->WidgetOf(h)) && EqualRect(&g, &whole);
            }, 5000));
            EXPECT_FALSE(gtk_window_get_decorated(GTK_WINDOW(gtk_->WidgetOf(h))));
            EXPECT_EQ(gtk_window_get_type_hint(GTK_WINDOW(gtk_->WidgetOf(h))), GDK_WINDOW_TYPE_HINT_UTILITY);
            RECT win, client = ClientOnScreen(h);
            GetWindowRect(h, &win);
            EXPECT_EQ(client.top - win.top, GetSystemMetrics(SM_CYSMCAPTION) + (client.left - win.left));
        }
        RECT client, win;
        GetClientRect(h, &client);
        GetWindowRect(h, &win);
        EXPECT_EQ(client.right, firstClient.right) << "the client area changed when the manager answered";
        EXPECT_EQ(client.bottom, firstClient.bottom) << "the client area changed when the manager answered";
        EXPECT_TRUE(EqualRect(&win, &asked)) << win.left << "," << win.top << "," << win.right << "," << win.bottom;
        RECT adjusted = client;
        AdjustWindowRectEx(&adjusted, k.style, FALSE, k.exStyle);
        EXPECT_EQ(adjusted.right - adjusted.left, win.right - win.left);
        EXPECT_EQ(adjusted.bottom - adjusted.top, win.bottom - win.top);
        DestroyWindow(h);
    }

    // A maximised window is as large as the metrics say.
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 120, 600, 520});
    ASSERT_TRUE(dt::PumpUntil([&] { return Framed(h); }, 5000)) << last_;
    ShowWindow(h, SW_MAXIMIZE);
    RECT win{};
    EXPECT_TRUE(dt::PumpUntil([&] {
        GetWindowRect(h, &win);
        return win.right - win.left == GetSystemMetrics(SM_CXMAXIMIZED) &&
               win.bottom - win.top == GetSystemMetrics(SM_CYMAXIMIZED) && Settled(h);
    }, 5000)) << win.right - win.left << "x" << win.bottom - win.top << " against " << GetSystemMetrics(SM_CXMAXIMIZED)
              << "x" << GetSystemMetrics(SM_CYMAXIMIZED);
}

// A window given a shape keeps it on the part of it the GTK window shows:
// the client area, inside the manager's frame.
TEST_F(ManagerFramesUnderX, AShapedWindowInTheManagersFrameKeepsItsShapeOnItsClientArea)
{
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 120, 500, 420});
    ASSERT_TRUE(dt::PumpUntil([&] { return Framed(h) && Settled(h); }, 5000)) << last_;
    RECT win;
    GetWindowRect(h, &win);
    const RECT client = ClientOnScreen(h);
    const int left = client.left - win.left, top = client.top - win.top;
    // A shape in window coordinates: a band of the client area 10 pixels in.
    ASSERT_TRUE(SetWindowRgn(h, CreateRectRgn(left + 10, top + 10, left + 110, top + 60), TRUE));
    dt::PumpUntilIdle();
    std::string shape;
    EXPECT_TRUE(dt::PumpUntil([&] {
        shape = BoundingShape(h);
        return shape == "10,10 100x50";
    }, 5000)) << "the X window's bounding shape is " << shape;
}

TEST_F(ManagerFramesUnderX, WhatTheManagerDoesArrivesAsTheCaptionsCommands)
{
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 120, 600, 520});
    ASSERT_TRUE(dt::PumpUntil([&] { return Framed(h); }, 5000)) << last_;
    const std::string id = Id(h);

    // The manager's move and size: the window follows, as after a drag of
    // its frame (the client area where the GTK window is).
    ASSERT_EQ(Shell("wmctrl -i -r " + id + " -e 0,150,160,420,300"), 0);
    ASSERT_TRUE(dt::PumpUntil([&] {
        RECT c;
        GetClientRect(h, &c);
        return c.right == 420 && c.bottom == 300 && Settled(h);
    }, 5000)) << last_;
    const RECT normal = ClientOnScreen(h);

    struct Step {
        const char* name;
        std::string command;
        UINT sysCommand;
        WPARAM sizeType;
        std::function<bool()> done;
    };
    const Step steps[] = {
        {"maximise", "wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz", SC_MAXIMIZE, SIZE_MAXIMIZED,
         [&] { return IsZoomed(h) && LastSize(h) == SIZE_MAXIMIZED && Settled(h); }},
        {"restore", "wmctrl -i -r " + id + " -b remove,maximized_vert,maximized_horz", SC_RESTORE, SIZE_RESTORED,
         [&] { return !IsZoomed(h) && LastSize(h) == SIZE_RESTORED && Settled(h); }},
        {"minimise", "xdotool windowminimize " + id, SC_MINIMIZE, SIZE_MINIMIZED,
         [&] { return IsIconic(h) && LastSize(h) == SIZE_MINIMIZED; }},
        {"restore from minimised", "wmctrl -i -a " + id, SC_RESTORE, SIZE_RESTORED,
         [&] { return !IsIconic(h) && LastSize(h) == SIZE_RESTORED; }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        MessageLog::Get().Clear();
        ASSERT_EQ(Shell(s.command), 0);
        ASSERT_TRUE(dt::PumpUntil(s.done, 5000));
        // As from the caption: the command, then the move and the size of
        // the new state (a move of the manager's may come before).
        std::vector<std::pair<UINT, WPARAM>> seq;
        for (auto& e : MessageLog::Get().Entries())
            if (e.hwnd == h && (e.msg == WM_SYSCOMMAND || e.msg == WM_WINDOWPOSCHANGING ||
                                e.msg == WM_WINDOWPOSCHANGED || e.msg == WM_SIZE))
                seq.emplace_back(e.msg, e.wParam);
        auto command = std::find_if(seq.begin(), seq.end(), [](auto& m) { return m.first == WM_SYSCOMMAND; });
        ASSERT_NE(command, seq.end());
        EXPECT_EQ(command->second & 0xFFF0, s.sysCommand);
        EXPECT_EQ(std::count_if(seq.begin(), seq.end(), [](auto& m) { return m.first == WM_SYSCOMMAND; }), 1);
        auto size = std::find_if(seq.begin(), seq.end(),
                                 [&](auto& m) { return m.first == WM_SIZE && m.second == s.sizeType; });
        ASSERT_NE(size, seq.end());
        EXPECT_LT(command - seq.begin(), size - seq.begin()) << "the new state's size before the command";
        std::vector<UINT> between;
        for (auto it = command + 1; it != size; ++it) between.push_back(it->first);
        EXPECT_EQ(between, (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
        if (s.sizeType == SIZE_MAXIMIZED) {
            // The whole work area, frame included.
            RECT work, win;
            SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
            ASSERT_TRUE(dt::PumpUntil([&] {
                GetWindowRect(h, &win);
                return EqualRect(&win, &work) != FALSE;
            }, 5000)) << win.left << "," << win.top << "," << win.right << "," << win.bottom;
        }
    }
    // Back where it was, and the program's idea of it is what is on screen
    // (the manager restores the size it keeps, which may differ by the
    // borders it drops while the window is maximised).
    RECT back;
    ASSERT_TRUE(dt::PumpUntil([&] {
        back = ClientOnScreen(h);
        return back.left == normal.left && back.top == normal.top && Framed(h) && Settled(h);
    }, 5000)) << "restored to " << back.left << "," << back.top << "," << back.right << "," << back.bottom << "; "
              << last_;

    // The manager's close button: SC_CLOSE, then WM_CLOSE, which destroys it.
    MessageLog::Get().Clear();
    ASSERT_EQ(Shell("wmctrl -i -c " + id), 0);
    ASSERT_TRUE(dt::PumpUntil([&] { return !IsWindow(h); }, 5000));
    auto seq = Messages(h, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY});
    ASSERT_EQ(seq.size(), 3u);
    EXPECT_EQ(seq[0], WM_SYSCOMMAND);
    EXPECT_EQ(seq[1], WM_CLOSE);
    EXPECT_EQ(seq[2], WM_DESTROY);
}

TEST_F(ManagerFramesUnderX, TheProgramsOwnStateChangesReachTheManager)
{
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 120, 600, 520});
    ASSERT_TRUE(dt::PumpUntil([&] { return Framed(h); }, 5000)) << last_;
    auto state = [&] {
        GdkWindow* w = gtk_widget_get_window(gtk_->WidgetOf(h));
        return gdk_window_get_state(w);
    };
    MessageLog::Get().Clear();
    ShowWindow(h, SW_MAXIMIZE);
    ASSERT_TRUE(dt::PumpUntil([&] { return (state() & GDK_WINDOW_STATE_MAXIMIZED) != 0; }, 5000));
    RECT work, win;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    ASSERT_TRUE(dt::PumpUntil([&] {
        GetWindowRect(h, &win);
        return EqualRect(&win, &work) != FALSE;
    }, 5000));
    // The manager's answer is no second command.
    EXPECT_EQ(Messages(h, {WM_SYSCOMMAND}).size(), 0u);
    EXPECT_TRUE(IsZoomed(h));
    ShowWindow(h, SW_RESTORE);
    ASSERT_TRUE(dt::PumpUntil([&] { return (state() & GDK_WINDOW_STATE_MAXIMIZED) == 0; }, 5000));
    ShowWindow(h, SW_MINIMIZE);
    ASSERT_TRUE(dt::PumpUntil([&] { return (state() & GDK_WINDOW_STATE_ICONIFIED) != 0; }, 5000));
    EXPECT_TRUE(IsIconic(h));
    EXPECT_EQ(Messages(h, {WM_SYSCOMMAND}).size(), 0u);
}

} // namespace
