// Input through the headless display: mouse and keys become messages in
// Windows order, with hooks, capture, focus, double clicks and
// TranslateMessage applying as for real input.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <thread>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

// Checks how injected mouse, keyboard and window events turn into Win32 messages, and how the
// user32 state calls answer afterwards. Tests lay out windows, inject through the dt helpers,
// vesk::input or SendInput, pump the queue until idle, and then read what the windows recorded in
// the shared MessageLog. A test that needs the standard pair calls SetUpWindows itself, and clears
// the log again before a second phase so that counts start from zero. Both standard windows have
// their client origin at screen (200, 200), so client (30, 40) is screen (230, 240) throughout.
class Input : public ::testing::Test, public WinTest {
protected:
    // A visible, active top-level window with a child filling its left half.
    void SetUpWindows(LPCWSTR childClass = u"LogWnd")
    {
        top = Make(WS_POPUP | WS_VISIBLE, nullptr, {200, 200, 400, 300});
        child = Make(WS_CHILD | WS_VISIBLE, top, {0, 0, 100, 100}, 0, childClass, 1);
        SetForegroundWindow(top);
        // Creation and activation messages have to be drained before the log is cleared, or they
        // would be counted with the messages of the test's own input.
        dt::PumpUntilIdle();
        MessageLog::Get().Clear();
    }
    HWND top = nullptr;
    HWND child = nullptr;
};

// WM_MOUSEACTIVATE is in the filter so that its absence is checked too: a click in a window that
// is already active must not produce one.
const std::vector<UINT> kMouse = {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEACTIVATE, WM_MOUSEMOVE, WM_LBUTTONDOWN,
                                  WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN, WM_RBUTTONUP};

// Sequence yields (window, message) pairs across all windows in arrival order. Keeping just those
// for h preserves that order, so the result can be compared with an exact list.
std::vector<UINT> MessagesTo(HWND h, const std::vector<UINT>& which)
{
    std::vector<UINT> v;
    for (auto& [w, m] : MessageLog::Get().Sequence(which))
        if (w == h) v.push_back(m);
    return v;
}

TEST_F(Input, AClickArrivesInWindowsOrderWithClientCoordinates)
{
    SetUpWindows();
    dt::Click(child, POINT{30, 40});
    dt::PumpUntilIdle();
    // Three input events, namely the move to the point, the press and the release, each preceded
    // by its own hit test and cursor query.
    EXPECT_EQ(MessagesTo(child, kMouse),
              (std::vector<UINT>{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONDOWN,
                                 WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP}));
    for (auto& e : MessageLog::Get().Entries()) {
        if (e.hwnd != child) continue;
        if (e.msg == WM_LBUTTONDOWN) {
            EXPECT_EQ(e.lParam, MAKELPARAM(30, 40));
            // The button flags describe the state after the event: the press already includes the
            // left button, and the release below no longer does.
            EXPECT_EQ(e.wParam, MK_LBUTTON);
        }
        if (e.msg == WM_LBUTTONUP) {
            EXPECT_EQ(e.wParam, 0u);
        }
        if (e.msg == WM_SETCURSOR) {
            EXPECT_EQ(LOWORD(e.lParam), HTCLIENT);
        }
    }
    // GetMessagePos and GetCursorPos answer in screen coordinates, unlike the lParam above: 200 +
    // 30 and 200 + 40.
    EXPECT_EQ(GetMessagePos(), static_cast<DWORD>(MAKELONG(230, 240)));
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, 230);
    EXPECT_EQ(p.y, 240);
}

TEST_F(Input, AClickInAnInactiveWindowActivatesItThroughWmMouseActivate)
{
    SetUpWindows();
    HWND other = Make(WS_POPUP | WS_VISIBLE, nullptr, {500, 200, 600, 300});
    // Showing the second popup takes activation away from top. The rest of the test depends on
    // that, hence the assertion.
    ASSERT_EQ(GetActiveWindow(), other);
    MessageLog::Get().Clear();
    dt::Click(child, POINT{5, 5});
    dt::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), top);
    auto seq = MessageLog::Get().Sequence({WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN});
    // Two WM_MOUSEACTIVATE, at least one WM_ACTIVATE and the press make four. The check also
    // guards the indexing that follows.
    ASSERT_GE(seq.size(), 4u);
    // The child is asked, passes the question to its parent, then activation, then the click.
    EXPECT_EQ(seq[0], std::make_pair(child, WM_MOUSEACTIVATE));
    EXPECT_EQ(seq[1], std::make_pair(top, WM_MOUSEACTIVATE));
    EXPECT_EQ(seq.back(), std::make_pair(child, WM_LBUTTONDOWN));

    // A window answering MA_NOACTIVATEANDEAT stays inactive and loses the click.
    SetActiveWindow(other);
    // The handler sits on top although the child is clicked, because the child's default
    // processing passes the question to its parent and returns the parent's answer. Returning true
    // makes *r the result; returning false leaves the message to normal handling.
    SetHandler(top, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_MOUSEACTIVATE) return false;
        *r = MA_NOACTIVATEANDEAT;
        return true;
    });
    MessageLog::Get().Clear();
    dt::Click(child, POINT{5, 5});
    dt::PumpUntilIdle();
    EXPECT_EQ(GetActiveWindow(), other);
    EXPECT_EQ(MessageLog::Get().Count(child, WM_LBUTTONDOWN), 0);
    // Eating applies to the press that asked for activation. The release asks nothing and is
    // delivered as usual.
    EXPECT_EQ(MessageLog::Get().Count(child, WM_LBUTTONUP), 1);
}

TEST_F(Input, DoubleClicksOnlyForClassesThatAskForThem)
{
    // The same four button events give down, up, double click, up for LogDbl (one WM_LBUTTONDOWN),
    // but down, up, down, up for LogWnd (two).
    for (LPCWSTR cls : {u"LogDbl", u"LogWnd"}) {
        SetUpWindows(cls);
        dt::DoubleClick(child, POINT{10, 10});
        dt::PumpUntilIdle();
        bool dbl = std::u16string(cls) == u"LogDbl";
        EXPECT_EQ(MessageLog::Get().Count(child, WM_LBUTTONDBLCLK), dbl ? 1 : 0);
        EXPECT_EQ(MessageLog::Get().Count(child, WM_LBUTTONDOWN), dbl ? 1 : 2);
        // Destroying top takes the child with it. The next SetUpWindows overwrites both handles
        // and places new windows at the same spot.
        DestroyWindow(top);
    }
    // Too far apart in time is two clicks.
    SetUpWindows(u"LogDbl");
    dt::Click(child, POINT{10, 10});
    dt::PumpUntilIdle();
    // Both clicks hit the same point of a class that accepts double clicks, so elapsed time is the
    // one thing that separates them.
    Sleep(GetDoubleClickTime() + 50);
    dt::Click(child, POINT{10, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(child, WM_LBUTTONDBLCLK), 0);
}

TEST_F(Input, CaptureTakesTheMouseWhereverItIs)
{
    SetUpWindows();
    SetCapture(child);
    dt::MouseMove(top, POINT{150, 50}); // over the parent, right of the child
    dt::PumpUntilIdle();
    ASSERT_EQ(MessageLog::Get().Count(child, WM_MOUSEMOVE), 1);
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == child && e.msg == WM_MOUSEMOVE) {
            // The point lies outside the child, which is 100 wide, yet it is still reported
            // relative to the child's client area. The numbers match the ones passed for top
            // because both client origins coincide.
            EXPECT_EQ(e.lParam, MAKELPARAM(150, 50));
        }
    EXPECT_EQ(MessageLog::Get().Count(top, WM_MOUSEMOVE), 0);
    EXPECT_EQ(MessageLog::Get().Count(child, WM_SETCURSOR), 0); // no cursor talk during capture
    ReleaseCapture();
    // The same point again, now without capture, so ordinary hit testing finds top.
    dt::MouseMove(top, POINT{150, 50});
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(top, WM_MOUSEMOVE), 1);
}

TEST_F(Input, KeysGoToTheFocusAndTranslateIntoCharacters)
{
    SetUpWindows();
    SetFocus(child);
    SHORT shiftSeen = 0;
    SetHandler(child, [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT*) {
        // GetKeyState follows the messages as they are retrieved, so Shift has to be sampled while
        // the key is being handled; after pumping it is up again. Both 'a' and 'A' arrive as key
        // 'A', and the second overwrites the first, leaving the shifted sample. '!' comes from key
        // '1' and does not touch it.
        if (msg == WM_KEYDOWN && wp == 'A') shiftSeen = GetKeyState(VK_SHIFT);
        return false;
    });
    dt::Type(u"aA!");
    dt::PumpUntilIdle();
    std::u16string chars;
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == child && e.msg == WM_CHAR) chars += static_cast<char16_t>(e.wParam);
    EXPECT_EQ(chars, u"aA!");
    EXPECT_TRUE(shiftSeen & 0x8000);
    EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
    // lParam: repeat count 1, the scan code, and the transition bits of key up.
    for (auto& e : MessageLog::Get().Entries()) {
        // The character 'A' has the same value as the virtual key, so its WM_CHAR passes this
        // filter too and must carry the same repeat count and scan code as the key.
        if (e.hwnd != child || e.wParam != 'A') continue;
        auto lp = static_cast<DWORD>(e.lParam);
        EXPECT_EQ(lp & 0xFFFF, 1u);
        EXPECT_EQ((lp >> 16) & 0xFF, 0x1Eu);
        if (e.msg == WM_KEYUP) {
            // Bit 30 says the key was down before and bit 31 that it is being released: both are
            // set on key up, neither on a first key down.
            EXPECT_EQ(lp >> 30, 3u);
        }
        if (e.msg == WM_KEYDOWN) {
            EXPECT_EQ(lp >> 30, 0u);
        }
    }
    // Alt+F is a system key with a system character.
    MessageLog::Get().Clear();
    // The three flags are Shift, Ctrl and Alt, in that order.
    dt::Press('F', false, false, true);
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(child, WM_SYSKEYDOWN), 2); // Alt, then F
    EXPECT_EQ(MessageLog::Get().Count(child, WM_SYSCHAR), 1);
    EXPECT_EQ(MessageLog::Get().Count(child, WM_KEYDOWN), 0);
    // Ctrl+C types the control character.
    MessageLog::Get().Clear();
    dt::Press('C', false, true, false);
    dt::PumpUntilIdle();
    for (auto& e : MessageLog::Get().Entries())
        if (e.msg == WM_CHAR) {
            // Ctrl maps a letter to its place in the alphabet, so C gives 3.
            EXPECT_EQ(e.wParam, 3u);
        }
}

TEST_F(Input, DeadKeysAndInputMethodText)
{
    SetUpWindows();
    SetFocus(child);
    // The last argument marks the key as dead: its accent arrives as WM_DEADCHAR and so stays out
    // of the characters collected below.
    vesk::input::Key(VK_OEM_7, 0x28, false, true, u"\u00B4", true);
    vesk::input::Key(VK_OEM_7, 0x28, false, false);
    // Text arrives without any key. The é is one UTF-16 unit and the emoji two, so three WM_CHARs
    // are expected.
    vesk::input::Text(u"é\U0001F600");
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(child, WM_DEADCHAR), 1);
    std::u16string chars;
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == child && e.msg == WM_CHAR) chars += static_cast<char16_t>(e.wParam);
    EXPECT_EQ(chars, u"é\U0001F600"); // a surrogate pair is two WM_CHARs
}

// A nonzero result from a keyboard hook discards the key before the window sees it. Everything
// else must go on to CallNextHookEx so that other hooks in the chain still run.
LRESULT CALLBACK EatF5(int code, WPARAM wp, LPARAM lp)
{
    if (code == HC_ACTION && wp == VK_F5) return 1;
    return CallNextHookEx(nullptr, code, wp, lp);
}

// Hook procedures are plain functions with no context argument, so the results go into a global.
// The structure is copied because lp points to data that is valid only during the call.
std::vector<MOUSEHOOKSTRUCT> g_mouseSeen;
LRESULT CALLBACK WatchMouse(int code, WPARAM wp, LPARAM lp)
{
    if (code == HC_ACTION && wp == WM_LBUTTONDOWN) g_mouseSeen.push_back(*reinterpret_cast<MOUSEHOOKSTRUCT*>(lp));
    return CallNextHookEx(nullptr, code, wp, lp);
}

TEST_F(Input, KeyboardAndMouseHooksSeeInputAndMayEatIt)
{
    SetUpWindows();
    SetFocus(child);
    HHOOK k = SetWindowsHookEx(WH_KEYBOARD, EatF5, nullptr, GetCurrentThreadId());
    HHOOK m = SetWindowsHookEx(WH_MOUSE, WatchMouse, nullptr, GetCurrentThreadId());
    g_mouseSeen.clear();
    dt::Press(VK_F5);
    dt::Press(VK_F6);
    dt::Click(child, POINT{7, 8});
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(child, WM_KEYDOWN), 1); // F6 only
    for (auto& e : MessageLog::Get().Entries())
        if (e.msg == WM_KEYDOWN) {
            EXPECT_EQ(e.wParam, static_cast<WPARAM>(VK_F6));
        }
    // The hook also runs for the move and the release of the click; WatchMouse records just the
    // press.
    ASSERT_EQ(g_mouseSeen.size(), 1u);
    EXPECT_EQ(g_mouseSeen[0].hwnd, child);
    EXPECT_EQ(g_mouseSeen[0].pt.x, 207);
    EXPECT_EQ(g_mouseSeen[0].wHitTestCode, static_cast<UINT>(HTCLIENT));
    // The hooks belong to the thread, not to the windows. Left installed, EatF5 would go on
    // swallowing F5 in later tests on this thread.
    UnhookWindowsHookEx(k);
    UnhookWindowsHookEx(m);
}

TEST_F(Input, TheWheelGoesToTheFocusThenUpTheParents)
{
    SetUpWindows();
    SetFocus(child);
    dt::Wheel(child, POINT{5, 5}, -WHEEL_DELTA);
    dt::PumpUntilIdle();
    ASSERT_EQ(MessageLog::Get().Count(child, WM_MOUSEWHEEL), 1);
    ASSERT_EQ(MessageLog::Get().Count(top, WM_MOUSEWHEEL), 1); // DefWindowProc of the child passed it on
    for (auto& e : MessageLog::Get().Entries())
        if (e.msg == WM_MOUSEWHEEL) {
            EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(e.wParam), -WHEEL_DELTA);
        }
    UINT lines = 0;
    SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
    EXPECT_EQ(lines, 3u);
}

TEST_F(Input, CursorsComeFromTheParentChainThenTheClass)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = LogProc;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    wc.lpszClassName = u"LogIBeam";
    RegisterClass(&wc);
    SetUpWindows(u"LogIBeam");
    dt::MouseMove(child, POINT{5, 5});
    dt::PumpUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_IBEAM));
    // The backend is told the cursor by its resource identifier, so what is displayed is checked
    // separately from what GetCursor says.
    EXPECT_EQ(vesk::display::HeadlessDisplay::Instance().Cursor(), 32513u);
    // The parent decides first.
    SetHandler(top, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        // Default processing of WM_SETCURSOR in the child asks the parent first. A TRUE result
        // ends the search, so the class's I-beam is not set again.
        if (msg != WM_SETCURSOR) return false;
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        *r = TRUE;
        return true;
    });
    dt::MouseMove(child, POINT{6, 6});
    dt::PumpUntilIdle();
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
    EXPECT_EQ(vesk::display::HeadlessDisplay::Instance().Cursor(), 32514u);
}

TEST_F(Input, TrackMouseEventReportsLeavingAndHovering)
{
    SetUpWindows();
    dt::MouseMove(child, POINT{5, 5});
    dt::PumpUntilIdle();
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE | TME_HOVER, child, 30};
    ASSERT_TRUE(TrackMouseEvent(&tme));
    // GetMessage alone, with nothing else arriving, wakes for the hover.
    HWND hovered = nullptr;
    HANDLE stop = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // Keeps a missing hover from hanging the test: after three seconds it posts a message that
    // ends the loop, and hovered stays null so the expectation fails instead.
    std::thread watchdog([&] {
        if (WaitForSingleObject(stop, 3000) == WAIT_TIMEOUT) PostMessage(top, WM_USER + 77, 0, 0);
    });
    MSG m;
    while (GetMessage(&m, nullptr, 0, 0) > 0) {
        // Dispatching comes before the exit check, because the hover has to reach the window
        // procedure to be counted in the log later.
        DispatchMessage(&m);
        if (m.message == WM_MOUSEHOVER) hovered = m.hwnd;
        if (m.message == WM_MOUSEHOVER || m.message == WM_USER + 77) break;
    }
    EXPECT_EQ(hovered, child);
    // Must be signalled before the join, or the join would wait out the rest of the watchdog's
    // three seconds.
    SetEvent(stop);
    watchdog.join();
    CloseHandle(stop);
    dt::PumpUntilIdle();
    // A hover request is used up when it fires, while the leave request made with it stays active
    // until the pointer moves to top below.
    EXPECT_EQ(MessageLog::Get().Count(child, WM_MOUSEHOVER), 1);
    dt::MouseMove(top, POINT{150, 50});
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(child, WM_MOUSELEAVE), 1);
    // Tracking a window the pointer is not over reports leaving at once.
    TRACKMOUSEEVENT again{sizeof again, TME_LEAVE, child, 0};
    TrackMouseEvent(&again);
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(child, WM_MOUSELEAVE), 2);
}

TEST_F(Input, ScrollBarClicksScroll)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE | WS_VSCROLL, nullptr, {100, 100, 300, 300});
    SetForegroundWindow(h);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 20, 500, 0};
    // With a range of 0 to 99 and a page of 20, the last position is 99 - 20 + 1 = 80, so the
    // requested 500 becomes 80.
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &si, TRUE), 80); // clamped to max - page + 1
    SCROLLINFO got{sizeof got, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &got));
    EXPECT_EQ(got.nPos, 80);
    EXPECT_EQ(got.nPage, 20u);
    // Returns the previous position, 80, and leaves the bar at 10, where there is room to scroll
    // down.
    EXPECT_EQ(SetScrollPos(h, SB_VERT, 10, TRUE), 80);
    dt::PumpUntilIdle();
    MessageLog::Get().Clear();
    // The bottom arrow of the bar.
    dt::ClickWindowPoint(h, POINT{200 - 8, 200 - 8});
    dt::PumpUntilIdle();
    std::vector<WPARAM> codes;
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == h && e.msg == WM_VSCROLL) codes.push_back(LOWORD(e.wParam));
    // The press on the arrow sends the line command and the release sends the end of scrolling.
    // The code is in the low word of wParam.
    EXPECT_EQ(codes, (std::vector<WPARAM>{SB_LINEDOWN, SB_ENDSCROLL}));
    // A range that fits hides the bar.
    SCROLLINFO fits{sizeof fits, SIF_RANGE | SIF_PAGE, 0, 9, 20, 0, 0};
    SetScrollInfo(h, SB_VERT, &fits, TRUE);
    // The range 0 to 9 is ten units and the page covers twenty, so nothing can scroll. The style
    // bit goes and the client area regains the full width of 200.
    EXPECT_FALSE(GetWindowLong(h, GWL_STYLE) & WS_VSCROLL);
    RECT c;
    GetClientRect(h, &c);
    EXPECT_EQ(c.right, 200);
}

TEST_F(Input, TheDisplayClosesMovesAndActivatesWindows)
{
    HWND a = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {10, 10, 300, 200});
    HWND b = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {50, 50, 300, 200});
    vesk::input::FocusIn(a);
    // The window b was made last, so a becomes active only through FocusIn. Nothing is pumped
    // before the check: the change has to take effect within the call.
    EXPECT_EQ(GetActiveWindow(), a);
    vesk::input::Configured(a, RECT{20, 30, 420, 330});
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 330);
    EXPECT_EQ(vesk::display::HeadlessDisplay::Instance().Info(a).rect.right, 420);
    SetWindowText(a, u"Title");
    EXPECT_EQ(vesk::display::HeadlessDisplay::Instance().Info(a).title, u"Title");
    vesk::input::CloseRequested(b);
    dt::PumpUntilIdle();
    EXPECT_FALSE(IsWindow(b)); // WM_SYSCOMMAND SC_CLOSE, WM_CLOSE, DestroyWindow
    EXPECT_FALSE(vesk::display::HeadlessDisplay::Instance().Knows(b));
}

TEST_F(Input, InputFromAnotherThreadWakesAMessageWait)
{
    SetUpWindows();
    std::thread t([&] {
        Sleep(30);
        // The event names the top-level window and a screen point, (203, 203). Finding the child
        // under it is left to hit testing, which the PeekMessage below confirms.
        vesk::input::MouseButton(top, dt::ToScreen(child, POINT{3, 3}), vesk::input::Button::Left, true);
    });
    // With no handles to wait for, WAIT_OBJECT_0 means that input arrived. A timeout gives a
    // different value, so a missed wake-up fails after five seconds.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_MOUSEBUTTON), WAIT_OBJECT_0);
    t.join();
    MSG m;
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
    EXPECT_EQ(m.hwnd, child);
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) & 0x8000);
    // Releases the button again so that it does not remain down in the key state shared with later
    // input.
    vesk::input::MouseButton(top, dt::ToScreen(child, POINT{3, 3}), vesk::input::Button::Left, false);
    dt::PumpUntilIdle();
}

TEST_F(Input, AWindowSavesAsPng)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE | WS_BORDER, nullptr, {0, 0, 40, 30});
    dt::PumpUntilIdle();
    char path[] = "/tmp/vesk-png-XXXXXX";
    // Only the unique name is needed, so the descriptor is closed at once and the PNG is written
    // over the empty file.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(dt::SaveWindowPng(h, path));
    std::ifstream in(path, std::ios::binary);
    // The first 24 bytes hold the 8-byte signature, the header chunk's length and type at 8 and
    // 12, then the width at 16 and the height at 20, both big-endian.
    std::string head(24, '\0');
    in.read(head.data(), 24);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    auto be32 = [&](int at) {
        // The casts to unsigned char stop bytes of 0x80 and above from being sign-extended and
        // spoiling the combined value.
        return (static_cast<unsigned char>(head[at]) << 24) | (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), 40);
    EXPECT_EQ(be32(20), 30);
    std::remove(path);
}

TEST(Keyboard, TheFixedEnglishTableAnswersKeyQuestions)
{
    EXPECT_EQ(VkKeyScan(u'a'), 'A');
    // The high byte holds the modifiers, where 1 is Shift, and the low byte the key. A character
    // that no key types, such as é below, gives -1.
    EXPECT_EQ(VkKeyScan(u'A'), 0x100 | 'A');
    EXPECT_EQ(VkKeyScan(u'!'), 0x100 | '1');
    EXPECT_EQ(VkKeyScan(u'/'), VK_OEM_2);
    EXPECT_EQ(VkKeyScan(u'\u00e9'), -1);
    EXPECT_EQ(MapVirtualKey('A', MAPVK_VK_TO_VSC), 0x1Eu);
    EXPECT_EQ(MapVirtualKey(0x1E, MAPVK_VSC_TO_VK), static_cast<UINT>('A'));
    // The extended mapping tells left from right, so this scan code gives VK_RSHIFT rather than
    // plain VK_SHIFT.
    EXPECT_EQ(MapVirtualKey(0x36, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_RSHIFT));
    EXPECT_EQ(MapVirtualKey(VK_OEM_1, MAPVK_VK_TO_CHAR), static_cast<UINT>(u';'));
    struct Case {
        LONG lParam;
        const char16_t* name;
    };
    // Laid out like a key message's lParam: the scan code from bit 16 and the extended flag in bit
    // 24. That flag alone separates Enter from Num Enter, which share 0x1C.
    const Case names[] = {
        {0x1E << 16, u"A"},         {0x1C << 16, u"Enter"},           {(0x1C << 16) | (1 << 24), u"Num Enter"},
        {0x53 << 16, u"Num Del"},   {(0x53 << 16) | (1 << 24), u"Delete"}, {0x3B << 16, u"F1"},
        {0x39 << 16, u"Space"},     {(0x1D << 16) | (1 << 24), u"Right Ctrl"}, {0x0C << 16, u"-"},
    };
    for (auto& c : names) {
        WCHAR buf[32];
        GetKeyNameText(c.lParam, buf, 32);
        EXPECT_EQ(std::u16string(buf), c.name);
    }
}

TEST_F(Input, ContextMenuHelpAndMenuKeysComeFromDefWindowProc)
{
    SetUpWindows();
    SetFocus(child);
    dt::Click(child, POINT{12, 13}, dt::Button::Right);
    dt::PumpUntilIdle();
    std::vector<Logged> menus;
    for (auto& e : MessageLog::Get().Entries())
        if (e.msg == WM_CONTEXTMENU) menus.push_back(e);
    ASSERT_EQ(menus.size(), 2u); // the child, then its parent asked on its behalf
    EXPECT_EQ(menus[0].hwnd, child);
    EXPECT_EQ(menus[1].hwnd, top);
    // The parent's wParam still names the child, so a parent can tell which window was clicked.
    EXPECT_EQ(reinterpret_cast<HWND>(menus[1].wParam), child);
    EXPECT_EQ(menus[0].lParam, MAKELPARAM(212, 213)); // screen coordinates

    MessageLog::Get().Clear();
    dt::Press(VK_APPS);
    dt::Press(VK_F10, true);
    dt::PumpUntilIdle();
    int fromKeys = 0;
    // An lParam of -1 marks a menu asked for by keyboard, with no pointer position. The Apps key
    // and Shift+F10 should each give one.
    for (auto& e : MessageLog::Get().Entries())
        if (e.msg == WM_CONTEXTMENU && e.hwnd == child && e.lParam == -1) ++fromKeys;
    EXPECT_EQ(fromKeys, 2);

    MessageLog::Get().Clear();
    dt::Press(VK_F1);
    dt::PumpUntilIdle();
    EXPECT_EQ(MessageLog::Get().Count(child, WM_HELP), 1);
    EXPECT_EQ(MessageLog::Get().Count(top, WM_HELP), 1);

    MessageLog::Get().Clear();
    dt::Press(VK_MENU);        // Alt alone
    dt::Press('F', false, false, true); // Alt+F
    dt::PumpUntilIdle();
    std::vector<LPARAM> keyMenus;
    // The low four bits of a WM_SYSCOMMAND wParam are reserved for the system and have to be
    // masked off before comparing. The lParam is 0 for Alt alone and the typed character for
    // Alt+F.
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == top && e.msg == WM_SYSCOMMAND && (e.wParam & 0xFFF0) == SC_KEYMENU) keyMenus.push_back(e.lParam);
    EXPECT_EQ(keyMenus, (std::vector<LPARAM>{0, 'f'}));
}

TEST_F(Input, SendInputAndKeybdEventQueueLikeTheDisplay)
{
    SetUpWindows();
    SetFocus(child);
    INPUT in[4]{};
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = 'Q';
    in[1].type = INPUT_KEYBOARD;
    in[1].ki.wVk = 'Q';
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    in[2].type = INPUT_KEYBOARD;
    // With KEYEVENTF_UNICODE the character travels in wScan and wVk stays 0, so text that no key
    // produces can be sent.
    in[2].ki.wScan = u'\u00fc';
    in[2].ki.dwFlags = KEYEVENTF_UNICODE;
    in[3].type = INPUT_MOUSE;
    in[3].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP;
    // The mouse entry is a relative move by zero, so its click lands wherever the cursor already
    // is. Setting the cursor to (230, 240) first gives client (30, 40).
    SetCursorPos(230, 240);
    in[3].mi.dx = 0;
    in[3].mi.dy = 0;
    EXPECT_EQ(SendInput(4, in, sizeof(INPUT)), 4u);
    keybd_event(VK_SPACE, 0, 0, 0);
    keybd_event(VK_SPACE, 0, KEYEVENTF_KEYUP, 0);
    dt::PumpUntilIdle();
    std::u16string chars;
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == child && e.msg == WM_CHAR) chars += static_cast<char16_t>(e.wParam);
    EXPECT_EQ(chars, u"q\u00fc ");
    ASSERT_EQ(MessageLog::Get().Count(child, WM_LBUTTONDOWN), 1);
    for (auto& e : MessageLog::Get().Entries())
        if (e.hwnd == child && e.msg == WM_LBUTTONDOWN) {
            EXPECT_EQ(e.lParam, MAKELPARAM(30, 40));
        }
    // A wrong structure size is refused outright: nothing is inserted and the count returned is 0.
    EXPECT_EQ(SendInput(1, in, 3), 0u);
}

TEST_F(Input, MovesInARowArriveAsTheLastOne)
{
    SetUpWindows();
    dt::MouseMove(child, POINT{1, 1});
    dt::MouseMove(child, POINT{2, 2});
    dt::MouseMove(child, POINT{3, 4});
    dt::PumpUntilIdle();
    // No message is retrieved between the three moves, so they merge into a single WM_MOUSEMOVE
    // carrying the latest position, (3, 4).
    ASSERT_EQ(MessageLog::Get().Count(child, WM_MOUSEMOVE), 1);
    for (auto& e : MessageLog::Get().Entries())
        if (e.msg == WM_MOUSEMOVE) {
            EXPECT_EQ(e.lParam, MAKELPARAM(3, 4));
        }
}

} // namespace
