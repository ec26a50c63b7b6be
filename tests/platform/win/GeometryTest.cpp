// Geometry: SetWindowPos and its messages, frames and client areas,
// minimise/maximise/restore, coordinates, z-order, placement, hit testing.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/base/handle.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace wintest;

namespace {

// Each test creates windows through Make, acts on them with the windowing API, and compares what
// the API then reports with numbers worked out from the requested rectangles. Tests that check
// traffic share the MessageLog: they clear it, act, then read it back, so the clear must come
// after window creation and right before the action under test. SetHandler puts a test's own code
// in front of a window's normal processing; a handler returns false to let that processing go on
// and true when it has answered the message itself. Within a test the steps build on each other,
// since later checks use the position, state or handler that earlier steps left.
class Geometry : public ::testing::Test, public WinTest {};

// A client rectangle starts at 0,0, so callers read right and bottom as the client width and
// height. The window must exist.
RECT ClientOf(HWND h)
{
    RECT r;
    GetClientRect(h, &r);
    return r;
}

// Works backwards from the result: the real client size is grown by AdjustWindowRectEx and must
// give the 300 by 200 window again. With a one pixel border the client is 298 by 198, the grown
// rectangle is -1,-1,299,199, and the client origin lies at 51,61.
TEST_F(Geometry, FramesGiveTheClientAreaThatAdjustWindowRectPredicts)
{
    struct Case {
        DWORD style;
        DWORD exStyle;
    };
    const Case cases[] = {
        {WS_POPUP, 0},
        {WS_POPUP | WS_BORDER, 0},
        {WS_OVERLAPPEDWINDOW, 0},
        {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_DLGMODALFRAME},
        {WS_POPUP | WS_DLGFRAME, 0},
        {WS_POPUP | WS_CAPTION, WS_EX_TOOLWINDOW},
        {WS_POPUP, WS_EX_CLIENTEDGE},
        {WS_POPUP | WS_BORDER, WS_EX_STATICEDGE},
        {WS_POPUP | WS_THICKFRAME, WS_EX_CLIENTEDGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " " << c.exStyle);
        // The rectangle holds edges, not a size: 50 to 350 is 300 wide, 60 to 260 is 200 high.
        HWND h = Make(c.style, nullptr, {50, 60, 350, 260}, c.exStyle);
        ASSERT_TRUE(h);
        RECT client = ClientOf(h);
        RECT expect{0, 0, client.right, client.bottom};
        // The style is read back from the window rather than taken from the table, so that bits
        // changed at creation count in the prediction as well.
        AdjustWindowRectEx(&expect, static_cast<DWORD>(GetWindowLong(h, GWL_STYLE)), FALSE, c.exStyle);
        EXPECT_EQ(expect.right - expect.left, 300);
        EXPECT_EQ(expect.bottom - expect.top, 200);
        // The client origin on screen is the window origin plus the left/top frame.
        POINT p{0, 0};
        ClientToScreen(h, &p);
        // expect.left and expect.top are zero or negative here, so subtracting them moves the
        // point inwards by the frame's thickness.
        EXPECT_EQ(p.x, 50 - expect.left);
        EXPECT_EQ(p.y, 60 - expect.top);
        DestroyWindow(h);
    }
    // Scroll bars take their room out of the client area too.
    HWND s = Make(WS_POPUP | WS_VSCROLL | WS_HSCROLL, nullptr, {0, 0, 100, 100});
    // A bare popup has no frame, so the bar's thickness is the only difference between window and
    // client size.
    EXPECT_EQ(ClientOf(s).right, 100 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(ClientOf(s).bottom, 100 - GetSystemMetrics(SM_CYHSCROLL));
}

// The cases run in order on one window and each starts where the last one stopped. From 50 by 30
// at 10,10 it goes to 20,15, then to 80 by 50, then to 30 by 30 at 5,5. The last two cases change
// neither place nor size, so the checks after the loop find the values of "both". A case added or
// reordered must keep that end state.
TEST_F(Geometry, SetWindowPosSendsItsMessagesAndHonoursItsFlags)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND h = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, top, {10, 10, 60, 40});
    const std::vector<UINT> watched = {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE};
    struct Case {
        const char* name;
        int x, y, cx, cy;
        UINT flags;
        std::vector<UINT> expected;
    };
    // An expected list holds only the watched messages, in order of arrival. WM_MOVE and WM_SIZE
    // appear only where place or size really changes, and SWP_FRAMECHANGED brings WM_NCCALCSIZE
    // even when neither does.
    const Case cases[] = {
        {"move", 20, 15, 0, 0, SWP_NOSIZE | SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE}},
        {"size", 0, 0, 80, 50, SWP_NOMOVE | SWP_NOZORDER,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_SIZE}},
        {"both", 5, 5, 30, 30, SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}},
        {"nothing", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}},
        {"frame changed", 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED,
         {WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MessageLog::Get().Clear();
        EXPECT_TRUE(SetWindowPos(h, nullptr, c.x, c.y, c.cx, c.cy, c.flags));
        std::vector<UINT> got;
        // The sequence pairs each message with its window, so those of other windows, such as the
        // parent, are dropped here.
        for (auto& [w, m] : MessageLog::Get().Sequence(watched))
            if (w == h) got.push_back(m);
        EXPECT_EQ(got, c.expected);
    }
    RECT r;
    GetWindowRect(h, &r);
    POINT o{0, 0};
    ClientToScreen(top, &o);
    // GetWindowRect answers in screen coordinates; taking off the parent's client origin gives the
    // child's place within its parent.
    EXPECT_EQ(r.left - o.x, 5);
    EXPECT_EQ(r.right - r.left, 30);
    // 30 wide less a one pixel border on each side.
    EXPECT_EQ(ClientOf(h).right, 28);

    // WM_WINDOWPOSCHANGING may change the request.
    SetHandler(h, [](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
        if (msg == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(lp)->cx = 44;
        return false;
    });
    SetWindowPos(h, nullptr, 0, 0, 70, 70, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 44);
    EXPECT_EQ(r.bottom - r.top, 70);

    // MoveWindow and deferred moves land where asked.
    MoveWindow(h, 1, 2, 3, 4, TRUE);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left - o.x, 1);
    HWND h2 = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 10, 10});
    // The count is only a starting size for the list. DeferWindowPos may hand back a different
    // handle, so each result must replace d, and the windows move when EndDeferWindowPos runs.
    HDWP d = BeginDeferWindowPos(2);
    d = DeferWindowPos(d, h, nullptr, 30, 30, 10, 10, SWP_NOZORDER);
    d = DeferWindowPos(d, h2, nullptr, 40, 40, 5, 5, SWP_NOZORDER);
    EXPECT_TRUE(EndDeferWindowPos(d));
    GetWindowRect(h2, &r);
    EXPECT_EQ(r.left - o.x, 40);
    EXPECT_EQ(r.right - r.left, 5);
}

// Walks one window through normal, maximised, minimised, maximised and normal again, so each step
// depends on the state before it. The normal rectangle is taken first because every later restore
// is measured against it.
TEST_F(Geometry, MinimiseMaximiseRestoreAndPlacement)
{
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {100, 100, 500, 400});
    RECT normal;
    GetWindowRect(h, &normal);
    MessageLog::Get().Clear();
    ShowWindow(h, SW_MAXIMIZE);
    EXPECT_TRUE(IsZoomed(h));
    std::vector<WPARAM> sizes;
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == h && e.msg == WM_SIZE) sizes.push_back(e.wParam);
    // Comparing the whole list also proves that maximising sends one WM_SIZE and no passing
    // SIZE_RESTORED.
    EXPECT_EQ(sizes, (std::vector<WPARAM>{SIZE_MAXIMIZED}));
    RECT work;
    SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
    POINT o{0, 0};
    ClientToScreen(h, &o);
    EXPECT_EQ(o.x, work.left); // the frame hangs outside the work area
    EXPECT_EQ(ClientOf(h).right, work.right - work.left);

    MessageLog::Get().Clear();
    ShowWindow(h, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(h));
    EXPECT_FALSE(IsZoomed(h));
    EXPECT_EQ(MessageLog::Get().Count(h, WM_SIZE), 1);
    for (auto& e : MessageLog::Get().Entries()) {
        if (e.hwnd == h && e.msg == WM_SIZE) {
            EXPECT_EQ(e.wParam, SIZE_MINIMIZED);
        }
    }

    WINDOWPLACEMENT wp{};
    // GetWindowPlacement needs the length filled in beforehand.
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    // Taken while minimised, the placement carries three things at once: the present state, the
    // flag that a restore leads back to maximised, and the normal rectangle kept from before both
    // changes.
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    EXPECT_EQ(wp.flags & WPF_RESTORETOMAXIMIZED, WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, normal.right - normal.left);

    // Restored from minimised, it goes back to maximised, then to normal.
    MessageLog::Get().Clear();
    ShowWindow(h, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(h));
    // WM_QUERYOPEN belongs to leaving the minimised state. The log was cleared just before, so the
    // count covers this restore alone.
    EXPECT_EQ(MessageLog::Get().Count(h, WM_QUERYOPEN), 1);
    ShowWindow(h, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(h));
    RECT now;
    GetWindowRect(h, &now);
    EXPECT_TRUE(EqualRect(&now, &normal));

    // The program stores a placement and puts it back later.
    wp.showCmd = SW_SHOWNORMAL;
    wp.flags = 0;
    OffsetRect(&wp.rcNormalPosition, 10, 20);
    ASSERT_TRUE(SetWindowPlacement(h, &wp));
    GetWindowRect(h, &now);
    EXPECT_EQ(now.left, normal.left + 10);
    EXPECT_EQ(now.top, normal.top + 20);

    // System commands do the same through DefWindowProc.
    SendMessage(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_TRUE(IsZoomed(h));
    SendMessage(h, WM_SYSCOMMAND, SC_RESTORE, 0);
    EXPECT_FALSE(IsZoomed(h));
}

// The windows are nested so that each level adds its offset. The popup has no frame, so its client
// origin is 100,50; a adds 10,20 and its one pixel border, b adds 5,5, which gives 116,76 on
// screen.
TEST_F(Geometry, CoordinatesMapBetweenWindows)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 50, 400, 350});
    HWND a = Make(WS_CHILD | WS_VISIBLE | WS_BORDER, top, {10, 20, 110, 120});
    HWND b = Make(WS_CHILD | WS_VISIBLE, a, {5, 5, 50, 50});
    POINT p{0, 0};
    ClientToScreen(b, &p);
    EXPECT_EQ(p.x, 100 + 10 + 1 + 5);
    EXPECT_EQ(p.y, 50 + 20 + 1 + 5);
    ScreenToClient(top, &p);
    EXPECT_EQ(p.x, 16);
    POINT pts[2] = {{0, 0}, {3, 4}};
    // Both points move by b's offset within top, which is 16,26: 0,0 becomes 16,26 and 3,4 becomes
    // 19,30.
    MapWindowPoints(b, top, pts, 2);
    EXPECT_EQ(pts[0].x, 16);
    EXPECT_EQ(pts[1].y, 26 + 4);
    // The count of 1 converts only the first point, from 16 to 116; the second stays in top's
    // coordinates.
    MapWindowPoints(top, nullptr, pts, 1); // to the screen
    EXPECT_EQ(pts[0].x, 116);
}

TEST_F(Geometry, ZOrderOfSiblingsAndTopmostWindows)
{
    HWND top = Make(WS_POPUP);
    HWND a = Make(WS_CHILD, top);
    HWND b = Make(WS_CHILD, top);
    HWND c = Make(WS_CHILD, top);
    // Lists the children from the front of the z-order to the back, reading it afresh at each
    // call.
    auto order = [&] {
        std::vector<HWND> v;
        for (HWND w = GetWindow(top, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) v.push_back(w);
        return v;
    };
    // New children go behind their older siblings, so creation order is also front to back order.
    EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{c, a, b}));
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(order(), (std::vector<HWND>{a, b, c}));
    // The second argument names the window that will stand directly in front of the moved one, so
    // a ends up behind b and still before c.
    SetWindowPos(a, b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); // after b
    EXPECT_EQ(order(), (std::vector<HWND>{b, a, c}));
    BringWindowToTop(c);
    EXPECT_EQ(order().front(), c);

    HWND t1 = Make(WS_POPUP | WS_VISIBLE);
    HWND t2 = Make(WS_POPUP | WS_VISIBLE);
    SetWindowPos(t1, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetWindowLong(t1, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // HWND_TOP raises t2 only among the windows that are not topmost, so t1 must still come first.
    SetWindowPos(t2, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // A topmost window stays above the others.
    EXPECT_EQ(GetTopWindow(nullptr), t1);
    SetWindowPos(t1, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_FALSE(GetWindowLong(t1, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// SWP_ASYNCWINDOWPOS on another thread's window leaves the placement to that
// thread: the call returns at once, even while that thread serves nothing,
// and the window moves (its messages on its own thread) when it next does.
TEST_F(Geometry, AnAsynchronousPlacementOfAnotherThreadsWindowIsLeftToThatThread)
{
    // Manual reset events, so once set they stay set, whichever thread arrives first.
    HANDLE ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<HWND> theirs{nullptr};
    // Zero stands for "not placed yet", as no thread has that id.
    std::atomic<DWORD> placedOn{0};
    std::atomic<DWORD> workerId{0};
    std::thread worker([&] {
        workerId = GetCurrentThreadId();
        HWND h = CreateWindowEx(0, u"LogWnd", u"worker", WS_POPUP | WS_VISIBLE, 10, 10, 100, 80, nullptr, nullptr,
                                nullptr, nullptr);
        // Set after creation, so messages from creating the window can't be taken for the
        // placement, and before ready is signalled, so the placement can't be missed.
        SetHandler(h, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
            if (msg == WM_WINDOWPOSCHANGED) placedOn = GetCurrentThreadId();
            return false;
        });
        theirs = h;
        SetEvent(ready);
        // Serves nothing until told (or until a placement made synchronously gave up waiting).
        WaitForSingleObject(go, 10000);
        // Fetching messages is what lets the waiting placement run on this thread. The loop ends
        // with the WM_QUIT posted by the test, and the window is then destroyed by the thread that
        // created it, as Windows requires.
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
        DestroyWindow(h);
    });
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);
    const HWND h = theirs;
    EXPECT_TRUE(SetWindowPos(h, HWND_TOP, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS));
    RECT r{};
    GetWindowRect(h, &r);
    // The worker is still waiting on go, so the old left edge of 10 must show and no placement may
    // have been recorded.
    EXPECT_EQ(r.left, 10) << "placed before its thread served anything";
    EXPECT_EQ(placedOn.load(), 0u);
    SetEvent(go);
    // The limit turns a placement that never comes into a failed check instead of an endless loop.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (placedOn.load() == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(placedOn.load(), workerId.load()) << "placed on the window's own thread";
    // WM_WINDOWPOSCHANGED comes once the window has its new place, so the rectangle can be read as
    // soon as placedOn is set. SWP_NOSIZE keeps the width of 100.
    GetWindowRect(h, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right - r.left, 100);
    // Without WM_QUIT the worker would stay in GetMessage and the join would never return. The
    // events are closed after the join because the worker waits on one of them.
    PostThreadMessage(workerId, WM_QUIT, 0, 0);
    worker.join();
    CloseHandle(ready);
    CloseHandle(go);
}

TEST_F(Geometry, HitTestingFindsFrameCaptionScrollBarsAndClient)
{
    HWND h = Make(WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, nullptr, {100, 100, 400, 300});
    RECT r;
    GetWindowRect(h, &r);
    // Takes offsets from the window's top left corner, while the message wants screen coordinates.
    // The window is 300 by 200, so 299 and 199 are its last column and row.
    auto hit = [&](int x, int y) { return SendMessage(h, WM_NCHITTEST, 0, MAKELPARAM(r.left + x, r.top + y)); };
    int frame = GetSystemMetrics(SM_CXFRAME);
    int cap = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(hit(150, frame + cap / 2), HTCAPTION);
    EXPECT_EQ(hit(1, 100), HTLEFT);
    EXPECT_EQ(hit(299, 100), HTRIGHT);
    EXPECT_EQ(hit(150, 1), HTTOP);
    EXPECT_EQ(hit(150, 199), HTBOTTOM);
    EXPECT_EQ(hit(1, 1), HTTOPLEFT);
    EXPECT_EQ(hit(299, 199), HTBOTTOMRIGHT);
    // Three pixels inside the right frame at mid caption height falls on the close button, the
    // rightmost one.
    EXPECT_EQ(hit(300 - frame - 3, frame + cap / 2), HTCLOSE);
    EXPECT_EQ(hit(300 - frame - GetSystemMetrics(SM_CXVSCROLL) / 2, 100), HTVSCROLL);
    EXPECT_EQ(hit(100, 100), HTCLIENT);
    // 400 lies 100 pixels beyond the right edge.
    EXPECT_EQ(hit(400, 100), HTNOWHERE);
}

TEST_F(Geometry, ShowWindowMessagesAndVisibility)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND h = Make(WS_CHILD, top);
    MessageLog::Get().Clear();
    // ShowWindow returns whether the window was visible before, not whether the call succeeded.
    EXPECT_FALSE(ShowWindow(h, SW_SHOWNA)); // was hidden
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(ShowWindow(h, SW_HIDE)); // was visible
    // Hiding a hidden window must send nothing: the list below has one group of three for the show
    // and one for the first hide.
    EXPECT_FALSE(ShowWindow(h, SW_HIDE));
    auto seq = MessageLog::Get().Sequence({WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED});
    std::vector<std::pair<HWND, UINT>> expected = {{h, WM_SHOWWINDOW}, {h, WM_WINDOWPOSCHANGING},
                                                   {h, WM_WINDOWPOSCHANGED}, {h, WM_SHOWWINDOW},
                                                   {h, WM_WINDOWPOSCHANGING}, {h, WM_WINDOWPOSCHANGED}};
    EXPECT_EQ(seq, expected);
    auto& d = vesk::display::HeadlessDisplay::Instance();
    // The display keeps its own shown state for a top-level window, and it must follow ShowWindow.
    EXPECT_TRUE(d.Info(top).shown);
    ShowWindow(top, SW_HIDE);
    EXPECT_FALSE(d.Info(top).shown);
}

TEST_F(Geometry, MinMaxInfoLimitsSizingOfSizeableWindows)
{
    HWND h = Make(WS_OVERLAPPEDWINDOW, nullptr, {0, 0, 300, 300});
    // Fills in the limits and returns true, so they stand as the answer. A request for 50 by 50 is
    // raised to 150 by 120, and one for 900 by 900 is cut to 400 by 350.
    SetHandler(h, [](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
        if (msg != WM_GETMINMAXINFO) return false;
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        mmi->ptMinTrackSize = POINT{150, 120};
        mmi->ptMaxTrackSize = POINT{400, 350};
        return true;
    });
    RECT r;
    SetWindowPos(h, nullptr, 0, 0, 50, 50, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 120);
    SetWindowPos(h, nullptr, 0, 0, 900, 900, SWP_NOMOVE | SWP_NOZORDER);
    GetWindowRect(h, &r);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(r.bottom - r.top, 350);
    // A popup without a sizing frame takes any size.
    HWND p = Make(WS_POPUP, nullptr, {0, 0, 5, 5});
    GetWindowRect(p, &r);
    EXPECT_EQ(r.right - r.left, 5);
}

TEST_F(Geometry, ATopLevelWindowGrowsPastTheScreenOnlyWhenItsLimitsAllowIt)
{
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // By default the tracking size stops just past the screen.
    HWND plain = Make(WS_OVERLAPPEDWINDOW, nullptr, {0, 0, 300, 300});
    // Asks for 800 more than the screen width and 600 more than its height, so that both sides run
    // into the default limit.
    SetWindowPos(plain, nullptr, -400, -300, sw + 800, sh + 600, SWP_NOZORDER);
    RECT r;
    GetWindowRect(plain, &r);
    EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXMAXTRACK));
    EXPECT_EQ(r.bottom - r.top, GetSystemMetrics(SM_CYMAXTRACK));
    // A window that answers larger limits stands past every edge.
    HWND big = Make(WS_OVERLAPPEDWINDOW, nullptr, {0, 0, 300, 300});
    SetHandler(big, [sw, sh](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT*) {
        if (msg != WM_GETMINMAXINFO) return false;
        auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
        // The limit of screen plus 1000 lies above the requested screen plus 800, so nothing is
        // cut. The right edge is then -400 + sw + 800, or sw + 400, and the bottom -300 + sh +
        // 600, or sh + 300.
        mmi->ptMaxSize = mmi->ptMaxTrackSize = POINT{sw + 1000, sh + 1000};
        return true;
    });
    SetWindowPos(big, nullptr, -400, -300, sw + 800, sh + 600, SWP_NOZORDER);
    GetWindowRect(big, &r);
    EXPECT_EQ(r.left, -400);
    EXPECT_EQ(r.top, -300);
    EXPECT_EQ(r.right, sw + 400);
    EXPECT_EQ(r.bottom, sh + 300);
}

} // namespace
