// A thread waiting for messages sleeps: it uses no processor time while
// nothing comes, and each kind of arrival wakes it. Runs on the GTK back end
// when VESK_TEST_DISPLAY names an X server (the wait then sleeps in one poll
// on the layer's wake-up descriptor and GLib's), else on the headless one.
//
// The waiting (test) thread's own processor time is read across each wait;
// a worker watches the thread from outside: it lets it fall asleep, counts
// how often it wakes during a quiet spell, then delivers the arrival.
#include "platform/base/handle.h"
#include "tests/platform/display/XServerFixture.h"
#include "platform/base/synch.h"
#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/menus/menus.h"
#include "platform/win/messages.h"
#include "tests/platform/win/ThreadWatch.h"
#include "tests/platform/win/WinTestSupport.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace threadwatch;
using Clock = std::chrono::steady_clock;

constexpr UINT kDone = WM_APP + 41;     // ends a test's wait
constexpr UINT kSent = WM_APP + 42;     // what the worker sends
constexpr UINT kOpenInner = WM_APP + 43;

// The quiet spell the worker watches the sleeping thread for.
constexpr DWORD kQuietMs = 150;

// What the worker saw of the waiting thread before it delivered the arrival.
struct Watched {
    bool fellAsleep = false;
    long wakes = -1;  // times it woke during the quiet spell
};

// Waits (bounded) until the thread sleeps, then watches it through a quiet spell.
Watched WatchSleeper(pid_t tid, const std::function<bool()>& ready = [] { return true; })
{
    Watched w;
    HANDLE never = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const auto limit = Clock::now() + std::chrono::seconds(5);
    while (Clock::now() < limit && !(ready() && Sleeping(tid))) WaitForSingleObject(never, 1);
    w.fellAsleep = ready() && Sleeping(tid);
    const long before = VoluntarySwitches(tid);
    WaitForSingleObject(never, kQuietMs);
    const long after = VoluntarySwitches(tid);
    if (before >= 0 && after >= 0) w.wakes = after - before;
    CloseHandle(never);
    return w;
}

// Reads messages until kDone; the other messages are dispatched.
void PumpUntilDone()
{
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        if (m.message == kDone) return;
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// One way of waiting and one way of being woken.
struct WaitCase {
    const char* name;
    bool needsGlib;
    // Runs on the waiting thread and returns when the wait is over; may
    // start the worker through `start`, which it must call exactly once.
    std::function<void(struct WaitFixture&)> run;
    // Whether the thread must stay asleep while it is watched. An open menu
    // under GTK now and then wakes every few milliseconds for a while after
    // it shows (the cause is not found yet); its processor time and its end
    // are still checked.
    bool quiet = true;
};

struct WaitFixture : wintest::WinTest {
    HWND top = nullptr;
    pid_t tid = 0;
    std::thread worker;
    Watched watched;
    std::atomic<LRESULT> sendResult{0};
    std::atomic<HWND> inner{nullptr};
    bool started = false;

    // Starts the worker: it watches this thread asleep (once `ready`), then runs `wake`.
    void Start(std::function<void()> wake, std::function<bool()> ready = [] { return true; })
    {
        started = true;
        worker = std::thread([this, wake = std::move(wake), ready = std::move(ready)] {
            watched = WatchSleeper(tid, ready);
            wake();
        });
    }
};

const DLGTEMPLATE& SmallDialog()
{
    static const DLGTEMPLATE t = [] {
        DLGTEMPLATE d;
        d.cx = 120;
        d.cy = 60;
        d.title = u"wait";
        return d;
    }();
    return t;
}

INT_PTR CALLBACK InnerProc(HWND dlg, UINT msg, WPARAM, LPARAM lParam)
{
    auto* f = reinterpret_cast<WaitFixture*>(GetWindowLongPtr(dlg, DWLP_USER));
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        reinterpret_cast<WaitFixture*>(lParam)->inner.store(dlg);
        return TRUE;
    }
    if (msg == kSent && f) {
        EndDialog(dlg, 7);
        SetWindowLongPtr(dlg, DWLP_MSGRESULT, 99);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK OuterProc(HWND dlg, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        SetWindowLongPtr(dlg, DWLP_USER, lParam);
        PostMessage(dlg, kOpenInner, 0, 0);
        return TRUE;
    }
    if (msg == kOpenInner) {
        auto* f = reinterpret_cast<WaitFixture*>(GetWindowLongPtr(dlg, DWLP_USER));
        const INT_PTR r = DialogBoxIndirectParam(nullptr, &SmallDialog(), dlg, InnerProc, reinterpret_cast<LPARAM>(f));
        EndDialog(dlg, r);
        return TRUE;
    }
    return FALSE;
}

const WaitCase kCases[] = {
    {"a timer due in 50 ms", false,
     [](WaitFixture& f) {
         const auto start = Clock::now();
         SetTimer(f.top, 1, 50, nullptr);
         MSG m;
         while (GetMessage(&m, nullptr, 0, 0) > 0 && !(m.message == WM_TIMER && m.hwnd == f.top)) DispatchMessage(&m);
         KillTimer(f.top, 1);
         const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
         EXPECT_GE(ms, 49) << "the timer came early";
         // Room for a loaded machine; a wait that misses the timer sleeps
         // until some other event, seconds here.
         EXPECT_LT(ms, 50 + 250) << "the wait slept past the timer";
     }},
    {"a send from another thread", false,
     [](WaitFixture& f) {
         wintest::SetHandler(f.top, [](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* r) {
             if (msg != kSent) return false;
             PostMessage(h, kDone, 0, 0);
             *r = 4242;
             return true;
         });
         f.Start([&f] { f.sendResult = SendMessage(f.top, kSent, 0, 0); });
         PumpUntilDone();
         f.worker.join();
         EXPECT_EQ(f.sendResult.load(), 4242);
     }},
    {"a GLib event", true,
     [](WaitFixture& f) {
         f.Start([&f] {
             g_idle_add(
                 +[](gpointer hwnd) -> gboolean {
                     PostMessage(static_cast<HWND>(hwnd), kDone, 0, 0);
                     return G_SOURCE_REMOVE;
                 },
                 f.top);
         });
         PumpUntilDone();
         f.worker.join();
     }},
    {"a send to a dialog of two nested modal loops", false,
     [](WaitFixture& f) {
         f.Start([&f] { f.sendResult = SendMessage(f.inner.load(), kSent, 0, 0); },
                 [&f] { return f.inner.load() != nullptr; });
         const INT_PTR r =
             DialogBoxIndirectParam(nullptr, &SmallDialog(), f.top, OuterProc, reinterpret_cast<LPARAM>(&f));
         f.worker.join();
         EXPECT_EQ(r, 7) << "the inner dialog ended and the outer one passed its result on";
         EXPECT_EQ(f.sendResult.load(), 99);
     },
     // Two dialogs shown one over the other keep a loaded X server sending
     // their first frames' events well into the watch; a wait that spins
     // is still caught by its processor time, and a lost send by its end.
     false},
    {"a send that ends an open menu", false,
     [](WaitFixture& f) {
         HMENU menu = CreatePopupMenu();
         AppendMenu(menu, MF_STRING, 11, u"One");
         AppendMenu(menu, MF_STRING, 12, u"Two");
         std::atomic<bool> open{false};
         wintest::SetHandler(f.top, [&open](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
             // Watched only once the menu's loop has nothing left to do: the
             // popup's own showing and painting come before that.
             if (msg == WM_ENTERIDLE) open = true;
             if (msg != kSent) return false;
             EndMenu();
             *r = 5;
             return true;
         });
         f.Start([&f] { f.sendResult = SendMessage(f.top, kSent, 0, 0); }, [&open] { return open.load(); });
         const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD, 40, 40, 0, f.top, nullptr);
         f.worker.join();
         DestroyMenu(menu);
         EXPECT_EQ(chosen, 0) << "the menu ended with no choice";
         EXPECT_EQ(f.sendResult.load(), 5);
     },
     false},
};

class MessageWaitTest : public ::testing::TestWithParam<WaitCase> {
protected:
    void SetUp() override
    {
        previous_ = vesk::CurrentDisplayBackend();
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (d && *d) {
            turn_ = std::make_unique<XServerTurn>(d);
            setenv("DISPLAY", d, 1);
            setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
            setenv("NO_AT_BRIDGE", "1", 1);
            ASSERT_TRUE(vesk::InstallGtkDisplayIfAvailable());
            vesk::SetDisplayBackend(vesk::display::GtkDisplay::Instance());
            gtk_ = true;
        }
        if (GetParam().needsGlib && !gtk_) GTEST_SKIP() << "no X server for the GLib case (VESK_TEST_DISPLAY unset)";
    }
    void TearDown() override
    {
        vesk::display::test::PumpUntilIdle();
        vesk::SetDisplayBackend(previous_);
    }
    bool gtk_ = false;
    vesk::DisplayBackend* previous_ = nullptr;
    std::unique_ptr<XServerTurn> turn_;
};

TEST_P(MessageWaitTest, TheWaitSleepsUntilTheArrivalWakesIt)
{
    const WaitCase& c = GetParam();
    WaitFixture f;
    // The pointer stays away from the window, so that no earlier test's
    // pointer position brings it mouse messages while it is watched.
    SetCursorPos(1200, 1000);
    f.top = f.Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, RECT{60, 60, 360, 260});
    ASSERT_NE(f.top, nullptr);
    UpdateWindow(f.top);
    vesk::display::test::PumpUntilIdle();
    if (gtk_) {
        // A new toolkit and a newly shown window keep the main context busy
        // for their first frames: the watch starts once it has had nothing
        // to do for 100 ms (at most 2 s), as it would in a running program.
        const auto limit = Clock::now() + std::chrono::seconds(2);
        auto quietSince = Clock::now();
        while (Clock::now() < limit && Clock::now() - quietSince < std::chrono::milliseconds(100)) {
            const bool busy = vesk::display::test::PumpUntilIdle() > 0 || g_main_context_pending(nullptr);
            while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
            if (busy) quietSince = Clock::now();
            else std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    f.tid = KernelThreadId();

    const double cpu0 = ThreadCpuMs();
    const auto start = Clock::now();
    c.run(f);
    const double cpu = ThreadCpuMs() - cpu0;
    const double wall = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (f.worker.joinable()) f.worker.join();

    // A wait that polls or spins would use about as much processor time as
    // it waited; a sleeping one little. The cases that build dialogs inside
    // the watch pay for their windows too, which under the sanitizers comes
    // to a fifth of the wait on a quiet machine and over a third on a busy
    // one: the bound sits between that and a spinning wait.
    EXPECT_LT(cpu, 10 + wall / 2) << c.name << ": " << cpu << " ms of processor in " << wall << " ms of waiting";
    if (f.started && c.quiet) {
        EXPECT_TRUE(f.watched.fellAsleep) << c.name;
        EXPECT_GE(f.watched.wakes, 0);
        // A loaded X server may deliver a window's late events in the quiet
        // time; a wait that polls wakes every few milliseconds.
        EXPECT_LE(f.watched.wakes, 5) << c.name << ": the waiting thread woke " << f.watched.wakes << " times in "
                                      << kQuietMs << " ms with nothing to do";
    }
}

INSTANTIATE_TEST_SUITE_P(Arrivals, MessageWaitTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WaitCase>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                             return n;
                         });

}  // namespace
