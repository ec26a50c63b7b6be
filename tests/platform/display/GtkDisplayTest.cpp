// The GTK back end on a real X server (tools/run-tests starts Xvfb and names
// it in VESK_TEST_DISPLAY; without it these tests skip). Input comes from
// xdotool through XTest, as from a user, and pixels are read back from the X
// server, so the whole path window layer -> GTK -> X and back is covered.
#include "platform/base/globalmem.h"
#include "tests/platform/display/XServerFixture.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/base/wintime.h"
#include "platform/base/HtmlClipboardBlock.h"
#include "platform/display/GtkClipboard.h"
#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/gdi/bitmaps.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/icon.h"
#include "platform/gdi/region.h"
#include "tests/platform/win/WinTestSupport.h"
#include "platform/win/messages.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/dialogs/dialogs.h"

#include <gtk/gtk.h>
#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <fstream>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using vesk::display::GtkDisplay;
using wintest::MessageLog;

// Runs a shell command on a thread of its own while the calling (GTK) thread
// keeps pumping, so that the command can talk to our windows; the output.
class Command {
public:
    explicit Command(std::string cmd)
        : thread_([this, cmd] {
              FILE* f = popen(cmd.c_str(), "r");
              if (f) {
                  char buf[512];
                  std::size_t n;
                  while ((n = fread(buf, 1, sizeof buf, f)) > 0) output_.append(buf, n);
                  status_ = pclose(f);
              }
              done_.store(true);
          })
    {
    }
    ~Command()
    {
        if (thread_.joinable()) thread_.join();
    }
    bool Done() const { return done_.load(); }
    // Pumps until the command ends; its output.
    std::string Finish(DWORD timeoutMs = 15000)
    {
        vesk::display::test::PumpUntil([&] { return Done(); }, timeoutMs);
        if (thread_.joinable() && Done()) thread_.join();
        return output_;
    }
    int Status() const { return status_; }

private:
    std::string output_;
    int status_ = -1;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

LRESULT CALLBACK PaintProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return wintest::LogProc(hwnd, msg, wParam, lParam);
}

void RegisterColourClasses()
{
    static bool done = [] {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = PaintProc;
        wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 200));
        wc.lpszClassName = u"GtkTestBlue";
        RegisterClassEx(&wc);
        wc.hbrBackground = CreateSolidBrush(RGB(220, 0, 0));
        wc.lpszClassName = u"GtkTestRed";
        RegisterClassEx(&wc);
        return true;
    }();
    (void)done;
}

// A pixel as the X server has it, read from a GDK window.
COLORREF PixelOf(GdkWindow* window, int x, int y)
{
    GdkPixbuf* pb = gdk_pixbuf_get_from_window(window, x, y, 1, 1);
    if (!pb) return CLR_INVALID;
    const guchar* p = gdk_pixbuf_read_pixels(pb);
    COLORREF c = RGB(p[0], p[1], p[2]);
    g_object_unref(pb);
    return c;
}

class GtkDisplayTest : public ::testing::Test, public wintest::WinTest {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no X server for display tests (VESK_TEST_DISPLAY unset)";
        turn_ = std::make_unique<XServerTurn>(d);
        setenv("DISPLAY", d, 1);
        setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1); // no input-method daemon under Xvfb
        setenv("NO_AT_BRIDGE", "1", 1);                       // nor an accessibility bus
        previous_ = vesk::CurrentDisplayBackend();
        ASSERT_TRUE(vesk::InstallGtkDisplayIfAvailable());
        gtk_ = GtkDisplay::Instance();
        ASSERT_NE(gtk_, nullptr);
        vesk::SetDisplayBackend(gtk_);
        RegisterColourClasses();
    }
    void TearDown() override
    {
        if (!gtk_) return;
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (IsWindow(*it)) DestroyWindow(*it);
        made.clear();
        vesk::display::test::PumpUntilIdle();
        vesk::SetDisplayBackend(previous_);
        // The pointer shape is global: leave none, so that the next shape set
        // reaches the back end in use then.
        SetCursor(nullptr);
    }

    // A shown top-level window with a child, both painted, mirrored on the X
    // server; its X window id.
    unsigned long ShowWindowWithChild(HWND* top, HWND* child)
    {
        *top = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{100, 100, 420, 340}, 0, u"GtkTestBlue");
        *child = Make(WS_CHILD | WS_VISIBLE, *top, RECT{20, 30, 170, 130}, 0, u"GtkTestRed");
        UpdateWindow(*top);
        unsigned long xid = 0;
        vesk::display::test::PumpUntil([&] {
            xid = gtk_->XWindowOf(*top);
            GtkWidget* w = gtk_->WidgetOf(*top);
            return xid != 0 && w && gtk_widget_get_mapped(w);
        });
        // The user brings the window to the front; the first exposure paints
        // before anything looks at the screen.
        if (xid) {
            Command focus("timeout 10 xdotool windowfocus --sync " + std::to_string(xid));
            focus.Finish();
        }
        vesk::display::test::PumpUntil([] { return false; }, 300);
        return xid;
    }

    // The colour the X server shows at window coordinates of a top-level.
    COLORREF ScreenPixel(HWND top, int x, int y)
    {
        return PixelOf(gtk_widget_get_window(gtk_->WidgetOf(top)), x, y);
    }

    GtkDisplay* gtk_ = nullptr;
    vesk::DisplayBackend* previous_ = nullptr;
    std::unique_ptr<XServerTurn> turn_;
};

std::vector<wintest::Logged> MessagesOf(HWND hwnd, std::initializer_list<UINT> which)
{
    std::vector<wintest::Logged> out;
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == hwnd && std::find(which.begin(), which.end(), e.msg) != which.end()) out.push_back(e);
    return out;
}

TEST_F(GtkDisplayTest, RealKeyAndClickReachTheChildAndItsPixelsAreOnScreen)
{
    HWND top, child;
    unsigned long xid = ShowWindowWithChild(&top, &child);
    ASSERT_NE(xid, 0u);
    SetFocus(child);

    // What the X server shows is what the layer painted: the child red, the
    // parent's client area blue.
    RECT wr;
    GetWindowRect(top, &wr);
    POINT inChild{5, 5}, inParent{200, 150};
    ClientToScreen(child, &inChild);
    ClientToScreen(top, &inParent);
    EXPECT_EQ(ScreenPixel(top, inChild.x - wr.left, inChild.y - wr.top), RGB(220, 0, 0));
    EXPECT_EQ(ScreenPixel(top, inParent.x - wr.left, inParent.y - wr.top), RGB(0, 0, 200));

    // The window as the X server has it, for a look by eye.
    std::string dir = std::string(VESK_SOURCE_DIR) + "/build/test/snapshots";
    mkdir((std::string(VESK_SOURCE_DIR) + "/build").c_str(), 0777);
    mkdir((std::string(VESK_SOURCE_DIR) + "/build/test").c_str(), 0777);
    mkdir(dir.c_str(), 0777);
    GdkWindow* gw = gtk_widget_get_window(gtk_->WidgetOf(top));
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gw, 0, 0, wr.right - wr.left, wr.bottom - wr.top);
    ASSERT_NE(shot, nullptr);
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, wr.right - wr.left, wr.bottom - wr.top);
    cairo_t* cr = cairo_create(png);
    gdk_cairo_set_source_pixbuf(cr, shot, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(png, (dir + "/gtk_window_with_child.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(png);
    g_object_unref(shot);

    // A real key press and a click, through XTest.
    MessageLog::Get().Clear();
    POINT click{10, 15};
    ClientToScreen(child, &click);
    Command input("timeout 10 xdotool windowfocus --sync " + std::to_string(xid) + " key a mousemove " +
                  std::to_string(click.x) + " " + std::to_string(click.y) + " click 1 2>&1");
    std::string out = input.Finish();
    EXPECT_EQ(input.Status(), 0) << out;
    vesk::display::test::PumpUntil([&] {
        return MessageLog::Get().Count(child, WM_LBUTTONUP) > 0 && MessageLog::Get().Count(child, WM_KEYUP) > 0;
    });

    auto keys = MessagesOf(child, {WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    ASSERT_EQ(keys.size(), 3u);
    EXPECT_EQ(keys[0].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ((keys[0].lParam >> 16) & 0xFF, 0x1E) << "scan code of A";
    EXPECT_EQ(keys[1].msg, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>(u'a'));
    EXPECT_EQ(keys[2].msg, static_cast<UINT>(WM_KEYUP));
    EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>('A'));

    auto clicks = MessagesOf(child, {WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(clicks[0].lParam, MAKELPARAM(10, 15));
    EXPECT_EQ(clicks[1].msg, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(MessageLog::Get().Count(top, WM_LBUTTONDOWN), 0);
}

// The layer paints with cairo only: a shown, painted window must not have
// brought an OpenGL driver into the process, where it would stay resident.
TEST_F(GtkDisplayTest, AShownWindowLoadsNoOpenGlDriver)
{
    HWND top, child;
    ASSERT_NE(ShowWindowWithChild(&top, &child), 0u);
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        EXPECT_EQ(line.find("_dri.so"), std::string::npos) << line;
        EXPECT_EQ(line.find("libGLX_mesa"), std::string::npos) << line;
        EXPECT_EQ(line.find("libLLVM"), std::string::npos) << line;
    }
}

TEST_F(GtkDisplayTest, ShiftedKeysAndNavigationKeysGiveTheirVirtualKeys)
{
    HWND top, child;
    unsigned long xid = ShowWindowWithChild(&top, &child);
    ASSERT_NE(xid, 0u);
    SetFocus(child);
    MessageLog::Get().Clear();
    Command input("timeout 10 xdotool windowfocus --sync " + std::to_string(xid) +
                  " key shift+1 Left KP_Enter ctrl+b F5 ISO_Level3_Shift alt+f 2>&1");
    std::string out = input.Finish();
    EXPECT_EQ(input.Status(), 0) << out;
    vesk::display::test::PumpUntil([&] { return MessageLog::Get().Count(child, WM_SYSCHAR) > 0; });

    std::vector<std::pair<UINT, WPARAM>> seen;
    for (auto& e : MessagesOf(child, {WM_KEYDOWN, WM_CHAR, WM_SYSKEYDOWN, WM_SYSCHAR})) seen.emplace_back(e.msg, e.wParam);
    std::vector<std::pair<UINT, WPARAM>> want = {
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, '1'},      {WM_CHAR, u'!'},     {WM_KEYDOWN, VK_LEFT},
        {WM_KEYDOWN, VK_RETURN}, {WM_CHAR, 0x0D},       {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, 'B'},
        {WM_CHAR, 0x02},         {WM_KEYDOWN, VK_F5},
        // AltGr: Ctrl and Alt, no system key
        {WM_KEYDOWN, VK_CONTROL}, {WM_KEYDOWN, VK_MENU},
        {WM_SYSKEYDOWN, VK_MENU}, {WM_SYSKEYDOWN, 'F'}, {WM_SYSCHAR, u'f'},
    };
    EXPECT_EQ(seen, want);
    // Left is an extended key, KP_Enter too (bit 24).
    for (auto& e : MessagesOf(child, {WM_KEYDOWN})) {
        if (e.wParam == VK_LEFT || e.wParam == VK_RETURN) {
            EXPECT_TRUE(e.lParam & (1 << 24)) << e.wParam;
        }
    }
}

// A typing tool types a newline as a line feed and a character no key of the
// layout has by binding a spare key code to it for the moment of the press.
// Here the GTK thread is busy while the tool types, so the events are read
// only after the binding was taken back: every character still arrives, the
// newlines as Enter.
TEST_F(GtkDisplayTest, TypedCharactersArriveThoughTheirKeyWasBoundOnlyForAMoment)
{
    HWND top, child;
    unsigned long xid = ShowWindowWithChild(&top, &child);
    ASSERT_NE(xid, 0u);
    SetFocus(child);
    vesk::display::test::PumpUntilIdle();
    MessageLog::Get().Clear();
    // Run to its end without pumping. The tool keeps each binding for half
    // its delay: long enough for the watcher on a loaded machine.
    ASSERT_EQ(std::system("timeout 10 xdotool type --delay 150 'a\nb \u00f1\u00e7\nc' >/dev/null 2>&1"), 0);
    vesk::display::test::PumpUntil(
        [&] {
            auto chars = MessagesOf(child, {WM_CHAR});
            return !chars.empty() && chars.back().wParam == u'c';
        },
        5000);
    std::u16string typed;
    for (auto& e : MessagesOf(child, {WM_CHAR})) typed += static_cast<char16_t>(e.wParam);
    EXPECT_EQ(typed, u"a\rb \u00f1\u00e7\rc");
    std::vector<WPARAM> enter;
    for (auto& e : MessagesOf(child, {WM_KEYDOWN}))
        if (e.wParam == VK_RETURN) enter.push_back(e.wParam);
    EXPECT_EQ(enter.size(), 2u) << "each newline is a press of Enter";
}

TEST_F(GtkDisplayTest, WheelAndOtherButtonsArriveOnce)
{
    HWND top, child;
    unsigned long xid = ShowWindowWithChild(&top, &child);
    ASSERT_NE(xid, 0u);
    SetFocus(child);
    MessageLog::Get().Clear();
    POINT at{30, 40};
    ClientToScreen(child, &at);
    Command input("timeout 10 xdotool windowfocus --sync " + std::to_string(xid) + " mousemove " + std::to_string(at.x) +
                  " " + std::to_string(at.y) + " click 3 click 4 click 5 2>&1");
    input.Finish();
    vesk::display::test::PumpUntil([&] { return MessagesOf(child, {WM_MOUSEWHEEL}).size() >= 2; }, 3000);
    auto wheels = MessagesOf(child, {WM_MOUSEWHEEL});
    ASSERT_EQ(wheels.size(), 2u);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheels[0].wParam)), 120);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(wheels[1].wParam)), -120);
    auto right = MessagesOf(child, {WM_RBUTTONDOWN, WM_RBUTTONUP});
    ASSERT_EQ(right.size(), 2u);
    EXPECT_EQ(right[0].lParam, MAKELPARAM(30, 40));

    // The pointer leaving the X window ends mouse tracking.
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, child, 0};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    Command leave("timeout 10 xdotool mousemove 1000 900");
    leave.Finish();
    EXPECT_TRUE(vesk::display::test::PumpUntil([&] { return MessageLog::Get().Count(child, WM_MOUSELEAVE) == 1; },
                                               3000));
}

TEST_F(GtkDisplayTest, WindowManagerMovesAndCloseRequestsReachTheLayer)
{
    HWND top, child;
    unsigned long xid = ShowWindowWithChild(&top, &child);
    ASSERT_NE(xid, 0u);
    Command move("timeout 10 xdotool windowmove --sync " + std::to_string(xid) + " 300 250 2>&1");
    move.Finish();
    RECT r{};
    vesk::display::test::PumpUntil([&] {
        GetWindowRect(top, &r);
        return r.left == 300 && r.top == 250;
    });
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 250);
    EXPECT_EQ(r.right - r.left, 320) << "a move keeps the size";

    // The layer moving the window moves the X window, and the echo of that
    // configure is not taken for a user move back.
    SetWindowPos(top, nullptr, 50, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SetWindowPos(top, nullptr, 70, 80, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    vesk::display::test::PumpUntil([] { return false; }, 300);
    GetWindowRect(top, &r);
    EXPECT_EQ(r.left, 70);
    EXPECT_EQ(r.top, 80);
    gint x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(gtk_->WidgetOf(top)), &x, &y);
    EXPECT_EQ(x, 70);
    EXPECT_EQ(y, 80);

    // Title, hiding and showing follow the layer.
    SetWindowText(top, u"Gr\u00fc\u00dfe \u2603");
    vesk::display::test::PumpUntilIdle();
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(gtk_->WidgetOf(top))), "Gr\xc3\xbc\xc3\x9f" "e \xe2\x98\x83");
    ShowWindow(top, SW_HIDE);
    vesk::display::test::PumpUntilIdle();
    EXPECT_FALSE(gtk_widget_get_visible(gtk_->WidgetOf(top)));
    ShowWindow(top, SW_SHOW);
    vesk::display::test::PumpUntil([&] { return gtk_widget_get_mapped(gtk_->WidgetOf(top)); }, 2000);
    EXPECT_TRUE(gtk_widget_get_mapped(gtk_->WidgetOf(top)));

    // The window manager's close button: WM_SYSCOMMAND SC_CLOSE, then WM_CLOSE.
    MessageLog::Get().Clear();
    GdkEvent* ev = gdk_event_new(GDK_DELETE);
    ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(gtk_->WidgetOf(top))));
    gtk_main_do_event(ev);
    gdk_event_free(ev);
    wintest::SetHandler(top, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        *r = 0;
        return msg == WM_CLOSE; // kept open, as a program asking "save?" would
    });
    vesk::display::test::PumpUntil([&] { return MessageLog::Get().Count(top, WM_CLOSE) > 0; }, 2000);
    auto seq = MessagesOf(top, {WM_SYSCOMMAND, WM_CLOSE});
    ASSERT_EQ(seq.size(), 2u);
    EXPECT_EQ(seq[0].wParam & 0xFFF0, static_cast<WPARAM>(SC_CLOSE));
    EXPECT_TRUE(IsWindow(top));
}

// Without a window manager, X leaves the focus on the root when the focused
// window goes, and tells the window the pointer then stands over that it has
// the focus. That is not the user choosing it: the layer has given the
// activation where the program said, and the report must not take it away.
TEST_F(GtkDisplayTest, TheWindowUnderThePointerIsNotActivatedWhenTheFocusedWindowAboveItGoes)
{
    HWND under, child;
    ASSERT_NE(ShowWindowWithChild(&under, &child), 0u);
    HWND chosen = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{600, 100, 900, 300}, 0, u"GtkTestRed");
    HWND above = Make(WS_POPUP | WS_CAPTION | WS_VISIBLE, nullptr, RECT{150, 150, 350, 280}, 0, u"GtkTestRed");
    unsigned long aboveXid = 0;
    vesk::display::test::PumpUntil([&] {
        aboveXid = gtk_->XWindowOf(above);
        GtkWidget* a = gtk_->WidgetOf(above);
        GtkWidget* c = gtk_->WidgetOf(chosen);
        return aboveXid != 0 && a && gtk_widget_get_mapped(a) && c && gtk_widget_get_mapped(c);
    });
    ASSERT_NE(aboveXid, 0u);
    Command focus("timeout 10 xdotool mousemove 250 200 windowfocus --sync " + std::to_string(aboveXid) + " 2>&1");
    focus.Finish();
    vesk::display::test::PumpUntil([&] { return GetActiveWindow() == above; }, 3000);
    ASSERT_EQ(GetActiveWindow(), above);
    vesk::display::test::PumpUntil([] { return false; }, 200);

    // As a modal dialog ends: its owner is disabled while it goes, the
    // activation passes to the other window, then the owner is enabled.
    MessageLog::Get().Clear();
    EnableWindow(under, FALSE);
    ShowWindow(above, SW_HIDE);
    EXPECT_EQ(GetActiveWindow(), chosen);
    EnableWindow(under, TRUE);
    vesk::display::test::PumpUntil([] { return false; }, 500);
    EXPECT_EQ(GetActiveWindow(), chosen);
    EXPECT_EQ(MessageLog::Get().Count(under, WM_ACTIVATE), 0) << "pointer focus activated the window under it";
}

TEST_F(GtkDisplayTest, CrossThreadSendIsServedWhileTheGtkThreadWaits)
{
    HWND top, child;
    ShowWindowWithChild(&top, &child);
    // The GTK thread sits in GetMessage, which pumps GLib through the back
    // end's Poll; a worker's SendMessage must still be served there.
    wintest::SetHandler(top, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 7) return false;
        *r = 4242;
        PostQuitMessage(3);
        return true;
    });
    std::atomic<LRESULT> got{0};
    std::thread worker([&] { got = SendMessage(top, WM_USER + 7, 0, 0); });
    MSG m;
    int guard = 0;
    while (GetMessage(&m, nullptr, 0, 0) > 0 && ++guard < 100000) DispatchMessage(&m);
    worker.join();
    EXPECT_EQ(got.load(), 4242);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
}

// GTK runs work on this thread from inside the message wait (its own events,
// work other threads hand it). When that work invalidates a window, the same
// GetMessage must come back with WM_PAINT, not sleep until the next input; a
// watchdog message ends the wait if it never comes.
TEST_F(GtkDisplayTest, AWindowInvalidatedByWorkGtkRunsInTheWaitIsPaintedWithoutFurtherInput)
{
    constexpr UINT kWatchdog = WM_APP + 9;
    HWND top, child;
    ShowWindowWithChild(&top, &child);
    vesk::display::test::PumpUntilIdle();
    ASSERT_FALSE(GetUpdateRect(child, nullptr, FALSE));
    const DWORD ui = GetCurrentThreadId();
    HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        gtk_->RunOnGtkThread([child] { InvalidateRect(child, nullptr, FALSE); });
        if (WaitForSingleObject(stop, 5000) == WAIT_TIMEOUT) PostThreadMessage(ui, kWatchdog, 0, 0);
    });
    MSG m{};
    bool painted = false;
    for (int guard = 0; guard < 1000 && GetMessage(&m, nullptr, 0, 0) > 0; ++guard) {
        if (m.message == kWatchdog) break;
        if (m.message == WM_PAINT && m.hwnd == child) painted = true;
        DispatchMessage(&m);
        if (painted) break;
    }
    SetEvent(stop);
    worker.join();
    CloseHandle(stop);
    EXPECT_TRUE(painted) << "the wait slept through the invalidation";
    EXPECT_FALSE(GetUpdateRect(child, nullptr, FALSE));
}

TEST_F(GtkDisplayTest, WindowsOfAnotherThreadAppearOnTheGtkThread)
{
    std::atomic<HWND> made{nullptr};
    std::atomic<bool> quit{false};
    std::thread ui([&] {
        HWND h = CreateWindowEx(0, u"GtkTestRed", u"other thread", WS_POPUP | WS_VISIBLE, 500, 500, 60, 40, nullptr,
                                nullptr, nullptr, nullptr);
        made = h;
        while (!quit) vesk::display::test::PumpUntil([&] { return quit.load(); }, 50);
        DestroyWindow(h);
    });
    vesk::display::test::PumpUntil([&] {
        HWND h = made.load();
        GtkWidget* w = h ? gtk_->WidgetOf(h) : nullptr;
        return w && gtk_widget_get_mapped(w);
    });
    HWND h = made.load();
    ASSERT_NE(h, nullptr);
    GtkWidget* w = gtk_->WidgetOf(h);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(gtk_widget_get_mapped(w));
    // A popup without caption is not managed by the window manager.
    EXPECT_EQ(gtk_window_get_window_type(GTK_WINDOW(w)), GTK_WINDOW_POPUP);
    // An owned window with a caption is managed, and transient for its owner.
    HWND dlg = CreateWindowEx(0, u"GtkTestBlue", u"owned", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 520, 520,
                              200, 100, h, nullptr, nullptr, nullptr);
    ASSERT_NE(dlg, nullptr);
    vesk::display::test::PumpUntilIdle();
    GtkWidget* dw = gtk_->WidgetOf(dlg);
    ASSERT_NE(dw, nullptr);
    EXPECT_EQ(gtk_window_get_window_type(GTK_WINDOW(dw)), GTK_WINDOW_TOPLEVEL);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dw)), GTK_WINDOW(w));
    DestroyWindow(dlg);
    quit = true;
    ui.join();
    vesk::display::test::PumpUntil([&] { return gtk_->WidgetOf(h) == nullptr; }, 2000);
    EXPECT_EQ(gtk_->WidgetOf(h), nullptr);
}

TEST_F(GtkDisplayTest, CaptureGrabsThePointerAndCursorAndIconReachTheWindow)
{
    HWND top, child;
    unsigned long xid = ShowWindowWithChild(&top, &child);
    ASSERT_NE(xid, 0u);
    GdkDisplay* d = gdk_display_get_default();
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(d));

    // With capture, motion far outside every window of ours still comes to
    // the capturing child, in its client coordinates.
    SetCapture(child);
    vesk::display::test::PumpUntil([&] { return gdk_display_device_is_grabbed(d, pointer); }, 2000);
    EXPECT_TRUE(gdk_display_device_is_grabbed(d, pointer));
    MessageLog::Get().Clear();
    Command away("timeout 10 xdotool mousemove 900 800");
    away.Finish();
    POINT origin{0, 0};
    ClientToScreen(child, &origin);
    vesk::display::test::PumpUntil([&] {
        for (auto& e : MessagesOf(child, {WM_MOUSEMOVE}))
            if (e.lParam == MAKELPARAM(900 - origin.x, 800 - origin.y)) return true;
        return false;
    }, 3000);
    bool seen = false;
    for (auto& e : MessagesOf(child, {WM_MOUSEMOVE})) seen |= e.lParam == MAKELPARAM(900 - origin.x, 800 - origin.y);
    EXPECT_TRUE(seen) << "motion outside the window under capture";
    ReleaseCapture();
    vesk::display::test::PumpUntil([&] { return !gdk_display_device_is_grabbed(d, pointer); }, 2000);
    EXPECT_FALSE(gdk_display_device_is_grabbed(d, pointer));

    // SetCursorPos moves the real pointer.
    SetCursorPos(610, 505);
    gint x = 0, y = 0;
    vesk::display::test::PumpUntil([&] {
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return x == 610 && y == 505;
    }, 2000);
    EXPECT_EQ(x, 610);
    EXPECT_EQ(y, 505);

    // SetCursor changes the shape over our windows; no cursor is a blank one,
    // and a cursor of the program's own shows its image.
    GdkWindow* gw = gtk_widget_get_window(gtk_->WidgetOf(top));
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    SetCursor(nullptr);
    vesk::display::test::PumpUntilIdle();
    ASSERT_NE(gdk_window_get_cursor(gw), nullptr);
    EXPECT_EQ(gdk_cursor_get_cursor_type(gdk_window_get_cursor(gw)), GDK_BLANK_CURSOR);
    SetCursor(LoadCursor(nullptr, IDC_IBEAM));
    vesk::display::test::PumpUntilIdle();
    ASSERT_NE(gdk_window_get_cursor(gw), nullptr);
    EXPECT_NE(gdk_cursor_get_cursor_type(gdk_window_get_cursor(gw)), GDK_BLANK_CURSOR);

    std::vector<DWORD> pixels(16 * 16, 0xFF00C000);
    std::vector<BYTE> opaque(16 * 2, 0);
    HBITMAP colour = CreateBitmap(16, 16, 1, 32, pixels.data());
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, opaque.data());
    ICONINFO info{FALSE, 3, 4, mask, colour};
    HCURSOR own = CreateIconIndirect(&info);
    ASSERT_NE(own, nullptr);
    SetCursor(own);
    DestroyCursor(own); // the shape stays on screen however the program handles its cursor
    DeleteObject(colour);
    DeleteObject(mask);
    vesk::display::test::PumpUntilIdle();
    GdkCursor* shown = gdk_window_get_cursor(gw);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(gdk_cursor_get_cursor_type(shown), GDK_CURSOR_IS_PIXMAP);

    // The icons the window manager shows: WM_SETICON, or a PNG file.
    HICON appIcon = LoadIcon(nullptr, IDI_APPLICATION);
    ASSERT_NE(appIcon, nullptr);
    SendMessage(top, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(appIcon));
    vesk::display::test::PumpUntilIdle();
    GList* icons = gtk_window_get_icon_list(GTK_WINDOW(gtk_->WidgetOf(top)));
    EXPECT_EQ(g_list_length(icons), 1u);
    g_list_free(icons);

    std::string png = std::string(VESK_SOURCE_DIR) + "/build/test/gtk_icon_test.png";
    cairo_surface_t* icon = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(icon);
    cairo_set_source_rgb(cr, 0, 0.6, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(icon, png.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(icon);
    EXPECT_TRUE(gtk_->SetIconFromPng(top, png));
    EXPECT_NE(gtk_window_get_icon(GTK_WINDOW(gtk_->WidgetOf(top))), nullptr);
    EXPECT_FALSE(gtk_->SetIconFromPng(top, png + ".missing"));
    // A PNG of a few dozen bytes that declares a picture of 30000 x 30000 is
    // refused without decoding it; so is a file that is no PNG.
    {
        std::ofstream huge(png, std::ios::binary | std::ios::trunc);
        const unsigned char bytes[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                       0, 0, 0x75, 0x30, 0, 0, 0x75, 0x30, 8, 6, 0, 0, 0, 0x66, 0x27, 0xF8, 0xBA,
                                       0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
        huge.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    EXPECT_FALSE(gtk_->SetIconFromPng(top, png));
    std::ofstream(png, std::ios::binary | std::ios::trunc) << "BM not a PNG";
    EXPECT_FALSE(gtk_->SetIconFromPng(top, png));
    unlink(png.c_str());
}

TEST_F(GtkDisplayTest, AWindowRegionShapesTheXWindow)
{
    HWND top, child;
    unsigned long xid = ShowWindowWithChild(&top, &child);
    ASSERT_NE(xid, 0u);
    RECT wr;
    GetWindowRect(top, &wr);
    GdkWindow* root = gdk_get_default_root_window();
    auto rootPixel = [&](int x, int y) { return PixelOf(root, x, y); };
    // Right of the child, in the parent's blue client area.
    int x = wr.left + 250, y = wr.top + 150;
    EXPECT_EQ(rootPixel(x, y), RGB(0, 0, 200));
    // Cut down to its left part: what was right of it is no longer ours.
    SetWindowRgn(top, CreateRectRgn(0, 0, 200, 240), TRUE);
    vesk::display::test::PumpUntil([&] { return rootPixel(x, y) != RGB(0, 0, 200); }, 2000);
    EXPECT_NE(rootPixel(x, y), RGB(0, 0, 200));
    EXPECT_EQ(rootPixel(wr.left + 190, y), RGB(0, 0, 200));
    SetWindowRgn(top, nullptr, TRUE);
    vesk::display::test::PumpUntil([&] { return rootPixel(x, y) == RGB(0, 0, 200); }, 2000);
    EXPECT_EQ(rootPixel(x, y), RGB(0, 0, 200));
}

// A pop-up given a round shape before it is first shown (as a note balloon
// is) shows only that shape: the X server's pixels at its corners are not
// the window's.
TEST_F(GtkDisplayTest, APopupShapedBeforeItIsShownShowsOnlyItsShape)
{
    HWND popup = Make(WS_POPUP, nullptr, RECT{300, 200, 420, 300}, 0, u"GtkTestBlue");
    ASSERT_TRUE(SetWindowRgn(popup, CreateEllipticRgn(0, 0, 120, 100), FALSE));
    ShowWindow(popup, SW_SHOWNA);
    UpdateWindow(popup);
    GdkWindow* root = gdk_get_default_root_window();
    auto rootPixel = [&](int x, int y) { return PixelOf(root, x, y); };
    ASSERT_TRUE(vesk::display::test::PumpUntil([&] { return rootPixel(360, 250) == RGB(0, 0, 200); }, 3000))
        << "the middle of the shape shows the window";
    EXPECT_NE(rootPixel(302, 202), RGB(0, 0, 200)) << "a corner outside the ellipse";
    EXPECT_NE(rootPixel(417, 297), RGB(0, 0, 200));
    EXPECT_EQ(rootPixel(360, 202), RGB(0, 0, 200)) << "the ellipse's top";
}

// --- Clipboard ------------------------------------------------------------------

void PutText(HWND owner, const std::u16string& text)
{
    ASSERT_TRUE(OpenClipboard(owner));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
    std::memcpy(GlobalLock(h), text.c_str(), (text.size() + 1) * sizeof(char16_t));
    GlobalUnlock(h);
    ASSERT_NE(SetClipboardData(CF_UNICODETEXT, h), nullptr);
    ASSERT_TRUE(CloseClipboard());
}

bool ReadText(HWND owner, UINT format, std::string* narrow, std::u16string* wide)
{
    if (!OpenClipboard(owner)) return false;
    HANDLE h = GetClipboardData(format);
    bool ok = h != nullptr;
    if (ok) {
        const void* p = GlobalLock(h);
        if (format == CF_UNICODETEXT) *wide = static_cast<const char16_t*>(p);
        else *narrow = static_cast<const char*>(p);
        GlobalUnlock(h);
    }
    CloseClipboard();
    return ok;
}

TEST_F(GtkDisplayTest, CopiedTextIsReadByAnotherProgram)
{
    HWND top, child;
    ShowWindowWithChild(&top, &child);
    PutText(top, u"Gr\u00fc\u00dfe \u2603 from the layer");
    Command xclip("timeout 10 xclip -o -selection clipboard");
    std::string out = xclip.Finish();
    EXPECT_EQ(out, "Gr\xc3\xbc\xc3\x9f" "e \xe2\x98\x83 from the layer");
    EXPECT_TRUE(gtk_->Clipboard() && static_cast<vesk::display::GtkClipboard*>(gtk_->Clipboard())->Owned());
    // Our own reads still come from our own store while we own it.
    std::u16string wide;
    std::string narrow;
    ASSERT_TRUE(ReadText(top, CF_UNICODETEXT, &narrow, &wide));
    EXPECT_EQ(wide, u"Gr\u00fc\u00dfe \u2603 from the layer");
}

TEST_F(GtkDisplayTest, TextCopiedAgainIsWhatAnotherProgramReadsNext)
{
    HWND top, child;
    ShowWindowWithChild(&top, &child);
    for (const char16_t* text : {u"first copy", u"second copy", u"second copy"}) {
        PutText(top, text);
        vesk::display::test::PumpUntilIdle();
        Command xclip("timeout 10 xclip -o -selection clipboard");
        EXPECT_EQ(xclip.Finish(), vesk::Utf16ToUtf8(text));
    }
}

// xclip keeping the clipboard in the foreground (-quiet) with `text` under
// `target` until it loses it or is stopped: our child, ended by its id.
class XclipServing {
public:
    explicit XclipServing(const std::string& text, const char* target = nullptr)
    {
        int in[2];
        if (pipe(in) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            close(in[0]);
            close(in[1]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            if (target)
                execlp("xclip", "xclip", "-i", "-selection", "clipboard", "-t", target, "-quiet", static_cast<char*>(nullptr));
            else
                execlp("xclip", "xclip", "-i", "-selection", "clipboard", "-quiet", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        if (write(in[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) ADD_FAILURE() << "xclip took no text";
        close(in[1]);
    }
    ~XclipServing()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    XclipServing(const XclipServing&) = delete;
    XclipServing& operator=(const XclipServing&) = delete;

private:
    pid_t pid_ = -1;
};

TEST_F(GtkDisplayTest, TextAnotherProgramCopiedIsReadAndReplacesOurs)
{
    HWND top, child;
    ShowWindowWithChild(&top, &child);
    PutText(top, u"ours first");
    const char text[] = "from xclip \xe2\x98\x83 \xf0\x9f\x98\x80";
    XclipServing xclip(text);

    // We lose the selection: our store goes, the foreign text is offered.
    auto* seam = static_cast<vesk::display::GtkClipboard*>(gtk_->Clipboard());
    EXPECT_TRUE(vesk::display::test::PumpUntil([&] { return !seam->Owned(); }, 5000));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    std::u16string wide;
    std::string narrow;
    ASSERT_TRUE(ReadText(top, CF_UNICODETEXT, &narrow, &wide));
    EXPECT_EQ(wide, u"from xclip \u2603 \U0001F600") << "an astral character is a surrogate pair";
    ASSERT_TRUE(ReadText(top, CF_TEXT, &narrow, &wide));
    EXPECT_EQ(narrow.substr(0, 10), "from xclip");

    // A worker thread reads it too: the GTK thread fetches it for the worker
    // while it pumps.
    vesk::ForeignClipboardChanged(); // forget what was read, ask again
    std::u16string fromWorker;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        std::string n;
        ReadText(nullptr, CF_UNICODETEXT, &n, &fromWorker);
        done = true;
    });
    vesk::display::test::PumpUntil([&] { return done.load(); }, 5000);
    worker.join();
    EXPECT_EQ(fromWorker, u"from xclip \u2603 \U0001F600");
}

// HTML goes out as "text/html" beside the program's "HTML Format", and
// another program's "text/html" comes in as "HTML Format".
TEST_F(GtkDisplayTest, HtmlIsTradedWithOtherProgramsAsTextHtml)
{
    HWND top, child;
    ShowWindowWithChild(&top, &child);
    const UINT html = RegisterClipboardFormat(u"HTML Format");
    const std::string block = HtmlClipboardBlock::Wrap("<b>caf\xc3\xa9</b>");
    ASSERT_TRUE(OpenClipboard(top));
    ASSERT_TRUE(EmptyClipboard());
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, block.size() + 1);
    std::memcpy(GlobalLock(h), block.c_str(), block.size() + 1);
    GlobalUnlock(h);
    ASSERT_NE(SetClipboardData(html, h), nullptr);
    ASSERT_TRUE(CloseClipboard());
    vesk::display::test::PumpUntilIdle();
    Command out("timeout 10 xclip -o -selection clipboard -t text/html");
    EXPECT_EQ(out.Finish(), "<b>caf\xc3\xa9</b>");

    XclipServing xclip("<i>from \xe2\x98\x83</i>", "text/html");
    auto* seam = static_cast<vesk::display::GtkClipboard*>(gtk_->Clipboard());
    ASSERT_TRUE(vesk::display::test::PumpUntil([&] { return !seam->Owned(); }, 5000));
    EXPECT_TRUE(IsClipboardFormatAvailable(html));
    std::string narrow;
    std::u16string wide;
    ASSERT_TRUE(ReadText(top, html, &narrow, &wide));
    EXPECT_EQ(HtmlClipboardBlock::Html(narrow, true), "<i>from \xe2\x98\x83</i>") << narrow;
    EXPECT_EQ(HtmlClipboardBlock::Html(narrow, false).substr(0, 12), "<html><body>");
}

TEST_F(GtkDisplayTest, WhenNobodyOwnsTheClipboardReadsFailQuickly)
{
    HWND top, child;
    ShowWindowWithChild(&top, &child);
    PutText(top, u"soon gone");
    // Our claim given up from the GTK side (as when the selection is lost):
    // the store goes with it and nobody offers anything.
    gtk_clipboard_clear(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
    vesk::display::test::PumpUntil([] { return false; }, 200);
    ULONGLONG start = GetTickCount64();
    std::u16string wide;
    std::string narrow;
    EXPECT_FALSE(ReadText(top, CF_UNICODETEXT, &narrow, &wide));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_LT(GetTickCount64() - start, static_cast<ULONGLONG>(vesk::display::GtkClipboard::kWaitMs * 2 + 500));
}

TEST_F(GtkDisplayTest, ADialogWithItsControlsIsOnScreenAsPainted)
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE;
        d.x = 20;
        d.y = 20;
        d.cx = 250;
        d.cy = 150;
        d.title = u"Build Settings";
        d.items = {
            {u"Static", u"&Name:", 100, 7, 9, 36, 8, WS_VISIBLE},
            {u"Edit", u"HelloWorld", 101, 46, 7, 90, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
            {u"ComboBox", u"", 102, 46, 23, 90, 60, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0,
             {u"Java application", u"Applet"}},
            {u"Button", u"Options", 103, 7, 42, 129, 46, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"&Compile on save", 104, 14, 54, 110, 10, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
            {u"Button", u"&Debug build", 105, 14, 66, 110, 10, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
            {u"Button", u"&Release build", 106, 14, 76, 110, 10, WS_VISIBLE | BS_AUTORADIOBUTTON},
            {u"ListBox", u"", 107, 144, 7, 99, 81, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 0,
             {u"Main.java", u"Util.java", u"index.html", u"style.css", u"build.xml", u"README", u"LICENSE", u"NOTICE"}},
            {u"ScrollBar", u"", 108, 7, 96, 236, 10, WS_VISIBLE | SBS_HORZ},
            {u"Button", u"OK", IDOK, 138, 128, 50, 14, WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", IDCANCEL, 193, 128, 50, 14, WS_VISIBLE | WS_TABSTOP},
        };
        return d;
    }();
    HWND d = CreateDialogIndirectParam(nullptr, &t, nullptr, nullptr, 0);
    ASSERT_NE(d, nullptr);
    made.push_back(d);
    CheckDlgButton(d, 104, BST_CHECKED);
    CheckRadioButton(d, 105, 106, 105);
    SendDlgItemMessage(d, 102, CB_SETCURSEL, 0, 0);
    SendDlgItemMessage(d, 107, LB_SETCURSEL, 1, 0);
    SCROLLINFO si{sizeof si, SIF_ALL, 0, 100, 20, 30, 0};
    SetScrollInfo(GetDlgItem(d, 108), SB_CTL, &si, TRUE);
    // The focus on a button: no blinking caret to differ between the two pictures.
    SendMessage(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDCANCEL)), TRUE);
    UpdateWindow(d);
    unsigned long xid = 0;
    vesk::display::test::PumpUntil([&] {
        xid = gtk_->XWindowOf(d);
        GtkWidget* w = gtk_->WidgetOf(d);
        return xid != 0 && w && gtk_widget_get_mapped(w);
    });
    ASSERT_NE(xid, 0u);
    Command focus("timeout 10 xdotool windowfocus --sync " + std::to_string(xid));
    focus.Finish();
    vesk::display::test::PumpUntil([] { return false; }, 300);

    RECT wr;
    GetWindowRect(d, &wr);
    const int w = wr.right - wr.left, h = wr.bottom - wr.top;
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gtk_widget_get_window(gtk_->WidgetOf(d)), 0, 0, w, h);
    ASSERT_NE(shot, nullptr);

    // What the X server shows is what the layer painted, control by control.
    const guchar* px = gdk_pixbuf_read_pixels(shot);
    const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    int same = 0, total = 0;
    for (int y = 0; y < h; y += 3)
        for (int x = 0; x < w; x += 3) {
            const guchar* p = px + y * stride + x * channels;
            same += RGB(p[0], p[1], p[2]) == vesk::display::test::WindowPixelAt(d, x, y);
            ++total;
        }
    EXPECT_GT(same, total * 99 / 100) << same << " of " << total << " pixels agree";

    std::string dir = std::string(VESK_SOURCE_DIR) + "/build/test/snapshots";
    mkdir((std::string(VESK_SOURCE_DIR) + "/build").c_str(), 0777);
    mkdir((std::string(VESK_SOURCE_DIR) + "/build/test").c_str(), 0777);
    mkdir(dir.c_str(), 0777);
    cairo_surface_t* png = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    cairo_t* cr = cairo_create(png);
    gdk_cairo_set_source_pixbuf(cr, shot, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    EXPECT_EQ(cairo_surface_write_to_png(png, (dir + "/gtk_dialog_controls.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(png);
    g_object_unref(shot);
}

} // namespace
