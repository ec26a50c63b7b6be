// Focus, activation and capture.
#include "tests/platform/win/WinTestSupport.h"
#include "tests/platform/win/QuietDisplay.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

class Focus : public ::testing::Test, public WinTest {};

// A display that records which top-level windows the program asked it to
// give the input to.
class ActivationDisplay : public QuietDisplay {
public:
    std::vector<HWND> activated;
    void TopLevelActivated(HWND hwnd) override { activated.push_back(hwnd); }
};

// The active window brought to the foreground again asks the display for
// the input once more (another program may have taken it a moment ago),
// without any activation message; SetActiveWindow on it asks nothing.
TEST_F(Focus, SetForegroundWindowOnTheActiveWindowAsksTheDisplayAgain)
{
    ActivationDisplay display;
    vesk::DisplayBackend* previous = vesk::CurrentDisplayBackend();
    vesk::SetDisplayBackend(&display);
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(SetForegroundWindow(top));
    ASSERT_EQ(GetActiveWindow(), top);
    display.activated.clear();
    MessageLog::Get().Clear();
    EXPECT_TRUE(SetForegroundWindow(top));
    EXPECT_EQ(display.activated, std::vector<HWND>{top});
    for (auto& e : MessageLog::Get().Entries()) EXPECT_NE(e.msg, static_cast<UINT>(WM_ACTIVATE));
    display.activated.clear();
    SetActiveWindow(top);
    EXPECT_TRUE(display.activated.empty());
    vesk::SetDisplayBackend(previous);
}

TEST_F(Focus, SetFocusSendsKillThenSetWithTheOtherWindow)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND a = Make(WS_CHILD | WS_VISIBLE, top);
    HWND b = Make(WS_CHILD | WS_VISIBLE, top);
    SetFocus(a);
    MessageLog::Get().Clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    auto e = MessageLog::Get().Entries();
    std::vector<Logged> focus;
    for (auto& x : e)
        if (x.msg == WM_KILLFOCUS || x.msg == WM_SETFOCUS) focus.push_back(x);
    ASSERT_EQ(focus.size(), 2u);
    EXPECT_EQ(focus[0].hwnd, a);
    EXPECT_EQ(focus[0].msg, WM_KILLFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(focus[0].wParam), b);
    EXPECT_EQ(focus[1].hwnd, b);
    EXPECT_EQ(focus[1].msg, WM_SETFOCUS);
    EXPECT_EQ(reinterpret_cast<HWND>(focus[1].wParam), a);

    EXPECT_EQ(SetFocus(nullptr), b);
    EXPECT_EQ(GetFocus(), nullptr);
    // Destroying the focus window hands focus to its parent.
    SetFocus(b);
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(Focus, ActivationMessagesGoToTheOldThenTheNewWindow)
{
    HWND one = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND two = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_EQ(GetActiveWindow(), two);
    EXPECT_EQ(GetForegroundWindow(), two);
    MessageLog::Get().Clear();
    EXPECT_EQ(SetActiveWindow(one), two);
    auto seq = MessageLog::Get().Sequence({WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS, WM_KILLFOCUS});
    std::vector<std::pair<HWND, UINT>> expected = {{two, WM_NCACTIVATE}, {two, WM_ACTIVATE}, {one, WM_NCACTIVATE},
                                                   {one, WM_ACTIVATE},   {two, WM_KILLFOCUS}, {one, WM_SETFOCUS}};
    EXPECT_EQ(seq, expected);
    for (auto& e : MessageLog::Get().Entries()) {
        if (e.msg != WM_ACTIVATE) continue;
        if (e.hwnd == two) {
            EXPECT_EQ(LOWORD(e.wParam), WA_INACTIVE);
            EXPECT_EQ(reinterpret_cast<HWND>(e.lParam), one);
        } else {
            EXPECT_EQ(LOWORD(e.wParam), WA_ACTIVE);
            EXPECT_EQ(reinterpret_cast<HWND>(e.lParam), two);
        }
    }
    EXPECT_EQ(GetActiveWindow(), one);
    EXPECT_EQ(GetFocus(), one);
    // Hiding the active window activates another.
    ShowWindow(one, SW_HIDE);
    EXPECT_NE(GetActiveWindow(), one);
    // Focus on a child activates its top-level window.
    HWND child = Make(WS_CHILD | WS_VISIBLE, one);
    ShowWindow(one, SW_SHOWNA);
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), one);
    EXPECT_EQ(GetFocus(), child);
}

TEST_F(Focus, CaptureChangesAreAnnounced)
{
    HWND top = Make(WS_POPUP | WS_VISIBLE);
    HWND a = Make(WS_CHILD | WS_VISIBLE, top);
    HWND b = Make(WS_CHILD | WS_VISIBLE, top);
    EXPECT_EQ(SetCapture(a), nullptr);
    EXPECT_EQ(GetCapture(), a);
    MessageLog::Get().Clear();
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    std::vector<Logged> changes;
    for (auto& e : MessageLog::Get().Entries())
        if (e.msg == WM_CAPTURECHANGED) changes.push_back(e);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].hwnd, a);
    EXPECT_EQ(reinterpret_cast<HWND>(changes[0].lParam), b);
    EXPECT_EQ(changes[1].hwnd, b);
    EXPECT_EQ(changes[1].lParam, 0);
    // A destroyed capture window leaves no capture behind.
    SetCapture(a);
    DestroyWindow(a);
    EXPECT_EQ(GetCapture(), nullptr);
}

} // namespace

// An owned popup hidden and then made active again (focus put on one of
// its children) and destroyed: activation goes back to its owner, as when
// the active window is hidden; no window is left without the input.
TEST_F(Focus, DestroyingTheActiveWindowActivatesItsOwnerEvenWhenItWasHidden)
{
    HWND owner = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND other = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    struct Case {
        const char* name;
        bool hideFirst;
    };
    for (const Case c : {Case{"visible", false}, Case{"hidden, then focused", true}}) {
        SCOPED_TRACE(c.name);
        // (A top-level window made with a parent is owned by it.)
        HWND popup = CreateWindowEx(0, u"LogWnd", u"floating", WS_POPUP | WS_VISIBLE, 10, 10, 100, 50, owner, nullptr,
                                    nullptr, nullptr);
        ASSERT_NE(popup, nullptr);
        HWND child = Make(WS_CHILD | WS_VISIBLE, popup);
        SetFocus(child);
        ASSERT_EQ(GetActiveWindow(), popup);
        if (c.hideFirst) {
            ShowWindow(popup, SW_HIDE);
            EXPECT_EQ(GetActiveWindow(), owner);
            SetFocus(child);
            ASSERT_EQ(GetActiveWindow(), popup);
        }
        DestroyWindow(popup);
        EXPECT_EQ(GetActiveWindow(), owner) << "not the owner: " << GetActiveWindow() << " (other " << other << ")";
    }
}
