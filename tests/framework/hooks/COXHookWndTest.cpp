// Window hooks: the chain in front of a window's procedure, taking hooks out
// in either order, the window's end, somebody else subclassing in between,
// the thread's current-message record, and the mouse enter/leave posts.
#include "tests/framework/hooks/HooksFixture.h"

#include <chrono>

using namespace hookstest;
namespace dt = vesk::display::test;

namespace {

constexpr UINT UM_TEST = WM_USER + 300;
constexpr UINT UM_NESTED = WM_USER + 301;

WNDPROC ProcOf(HWND h) { return reinterpret_cast<WNDPROC>(::GetWindowLongPtr(h, GWLP_WNDPROC)); }

class COXHookWndTest : public HooksTest {
protected:
    void SetUp() override
    {
        HooksTest::SetUp();
        ASSERT_TRUE(wnd.Make(WS_POPUP | WS_VISIBLE, CRect(10, 10, 210, 160)));
        ownProc = ProcOf(wnd.m_hWnd);
    }
    void TearDown() override
    {
        if (wnd.m_hWnd) wnd.DestroyWindow();
        HooksTest::TearDown();
    }
    CNotingWnd wnd;
    WNDPROC ownProc = nullptr;
};

} // namespace

TEST_F(COXHookWndTest, MessagesPassTheNewestHookFirstThenTheOlderThenTheWindow)
{
    CNotingHook older("older");
    CNotingHook newer("newer");
    older.Hook(&wnd);
    newer.Hook(&wnd);
    EXPECT_EQ(ProcOf(wnd.m_hWnd), &COXHookWnd::SubclassWndProc);
    EXPECT_EQ(COXHookWnd::GetHookMap().FindHook(wnd.m_hWnd), &newer);
    wnd.SendMessage(UM_TEST, 5, 0);
    EXPECT_EQ(WhoSaw(UM_TEST), (std::vector<std::string>{"newer", "older", "window"}));
    EXPECT_EQ(older.GetHookedWnd(), &wnd);
    EXPECT_EQ(newer.GetHookedWnd(), &wnd);
}

TEST_F(COXHookWndTest, EitherHookLeavingKeepsTheOtherWorkingAndTheLastGivesTheProcedureBack)
{
    struct Case {
        const char* name;
        bool newerFirst;
    } cases[] = {{"older leaves first", false}, {"newer leaves first", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Trail().clear();
        CNotingHook older("older");
        CNotingHook newer("newer");
        older.Hook(&wnd);
        newer.Hook(&wnd);
        CNotingHook& first = c.newerFirst ? newer : older;
        CNotingHook& second = c.newerFirst ? older : newer;
        first.Unhook();
        EXPECT_FALSE(first.IsHooked());
        EXPECT_EQ(ProcOf(wnd.m_hWnd), &COXHookWnd::SubclassWndProc);
        EXPECT_EQ(COXHookWnd::GetHookMap().FindHook(wnd.m_hWnd), &second);
        wnd.SendMessage(UM_TEST);
        const std::string remaining = c.newerFirst ? "older" : "newer";
        EXPECT_EQ(WhoSaw(UM_TEST), (std::vector<std::string>{remaining, "window"}));
        second.Unhook();
        EXPECT_EQ(ProcOf(wnd.m_hWnd), ownProc);
        EXPECT_EQ(COXHookWnd::GetHookMap().FindHook(wnd.m_hWnd), nullptr);
        Trail().clear();
        wnd.SendMessage(UM_TEST);
        EXPECT_EQ(WhoSaw(UM_TEST), (std::vector<std::string>{"window"}));
    }
}

TEST_F(COXHookWndTest, UnhookingAHookThatIsNotHookedChangesNothing)
{
    CNotingHook hooked("hooked");
    CNotingHook idle("idle");
    hooked.Hook(&wnd);
    idle.Unhook();
    idle.Unhook();
    EXPECT_EQ(COXHookWnd::GetHookMap().FindHook(wnd.m_hWnd), &hooked);
    wnd.SendMessage(UM_TEST);
    EXPECT_EQ(WhoSaw(UM_TEST), (std::vector<std::string>{"hooked", "window"}));
}

TEST_F(COXHookWndTest, HookingNoWindowLeavesTheHookUnhookedAndTheMapAlone)
{
    CNotingHook hook("hook");
    CWnd empty;  // an object without a window
    const INT_PTR entries = COXHookWnd::GetHookMap().GetCount();
    for (CWnd* target : {static_cast<CWnd*>(nullptr), &empty}) {
        hook.Hook(target);
        EXPECT_FALSE(hook.IsHooked());
        EXPECT_EQ(COXHookWnd::GetHookMap().GetCount(), entries);
    }
    hook.Unhook();
}

TEST_F(COXHookWndTest, AHookThatKeepsAMessageKeepsItFromOlderHooksAndTheWindow)
{
    CNotingHook older("older");
    CNotingHook newer("newer");
    older.Hook(&wnd);
    newer.Hook(&wnd);
    newer.swallow = UM_TEST;
    EXPECT_EQ(wnd.SendMessage(UM_TEST), 77);
    EXPECT_EQ(WhoSaw(UM_TEST), (std::vector<std::string>{"newer"}));
    wnd.SendMessage(UM_NESTED);
    EXPECT_EQ(WhoSaw(UM_NESTED), (std::vector<std::string>{"newer", "older", "window"}));
}

TEST_F(COXHookWndTest, DestroyingTheWindowUnhooksEveryHookBeforeItsOwnProcedureSeesTheEnd)
{
    auto older = std::make_unique<CNotingHook>("older");
    auto newer = std::make_unique<CNotingHook>("newer");
    older->Hook(&wnd);
    newer->Hook(&wnd);
    const HWND h = wnd.m_hWnd;
    bool checked = false;
    wnd.onMessage = [&](UINT message, WPARAM, LPARAM) {
        if (message != WM_NCDESTROY) return;
        checked = true;
        EXPECT_FALSE(older->IsHooked());
        EXPECT_FALSE(newer->IsHooked());
        EXPECT_EQ(COXHookWnd::GetHookMap().FindHook(h), nullptr);
        EXPECT_EQ(ProcOf(h), ownProc);
    };
    wnd.DestroyWindow();
    EXPECT_TRUE(checked);
    // The hooks saw the window's destruction up to its last message but not that.
    EXPECT_EQ(WhoSaw(WM_DESTROY), (std::vector<std::string>{"newer", "older", "window"}));
    EXPECT_EQ(WhoSaw(WM_NCDESTROY), (std::vector<std::string>{"window"}));
    // Their owners let them go afterwards: nothing left to do.
    newer.reset();
    older.reset();
    EXPECT_EQ(COXHookWnd::GetHookMap().FindHook(h), nullptr);
}

namespace {

// Somebody else's subclass, put on after the hooks: notes what passes and
// calls the procedure it replaced.
WNDPROC g_replaced = nullptr;
LRESULT CALLBACK ForeignProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    Trail().push_back({"foreign", m, w});
    return ::CallWindowProc(g_replaced, h, m, w, l);
}

} // namespace

TEST_F(COXHookWndTest, TheLastHookLeavingUnderSomebodyElsesSubclassPassesMessagesOnUntilTheWindowGoes)
{
    auto hook = std::make_unique<CNotingHook>("hook");
    hook->Hook(&wnd);
    g_replaced = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(wnd.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ForeignProc)));
    ASSERT_EQ(g_replaced, &COXHookWnd::SubclassWndProc);

    // Putting the window's own procedure back now would cut the foreign one out.
    hook->Unhook();
    hook.reset();
    EXPECT_EQ(ProcOf(wnd.m_hWnd), &ForeignProc);
    wnd.SendMessage(UM_TEST);
    EXPECT_EQ(WhoSaw(UM_TEST), (std::vector<std::string>{"foreign", "window"}));

    // A new hook takes the chain over: every message reaches it once.
    CNotingHook again("again");
    again.Hook(&wnd);
    EXPECT_EQ(ProcOf(wnd.m_hWnd), &ForeignProc);
    Trail().clear();
    wnd.SendMessage(UM_NESTED);
    EXPECT_EQ(WhoSaw(UM_NESTED), (std::vector<std::string>{"foreign", "again", "window"}));
    again.Unhook();
    Trail().clear();
    wnd.SendMessage(UM_NESTED);
    EXPECT_EQ(WhoSaw(UM_NESTED), (std::vector<std::string>{"foreign", "window"}));

    // The window's end still reaches its own procedure, and no record is left.
    const HWND h = wnd.m_hWnd;
    wnd.DestroyWindow();
    EXPECT_EQ(WhoSaw(WM_NCDESTROY), (std::vector<std::string>{"foreign", "window"}));
    EXPECT_EQ(COXHookWnd::GetHookMap().FindPassThrough(h), nullptr);
}

TEST_F(COXHookWndTest, HandlersSeeTheMessageTheHookPassesAndTheCallersRecordComesBack)
{
    CNotingHook hook("hook");
    hook.Hook(&wnd);
    std::vector<UINT> recordInHook;
    std::vector<UINT> recordAfterNested;
    hook.onMessage = [&](UINT message, WPARAM, LPARAM) {
        if (message == UM_TEST) {
            recordInHook.push_back(AfxLastSentMessage().message);
            wnd.SendMessage(UM_NESTED);
            recordAfterNested.push_back(AfxLastSentMessage().message);
        } else if (message == UM_NESTED) {
            recordInHook.push_back(AfxLastSentMessage().message);
        }
    };
    const UINT before = AfxLastSentMessage().message;
    wnd.SendMessage(UM_TEST, 9, 0);
    EXPECT_EQ(recordInHook, (std::vector<UINT>{UM_TEST, UM_NESTED}));
    EXPECT_EQ(recordAfterNested, (std::vector<UINT>{UM_TEST}));
    EXPECT_EQ(AfxLastSentMessage().message, before);
}

TEST_F(COXHookWndTest, DefaultProcessingPassesTheCurrentMessageDownTheChain)
{
    // A hook that lets the rest of the chain run first, then looks.
    class CAfterHook : public COXHookWnd {
    public:
        std::vector<std::string> order;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message != UM_TEST) return COXHookWnd::WindowProc(message, wParam, lParam);
            const LRESULT r = DefaultProcessing();
            order.push_back(std::to_string(Trail().size()));
            return r + 1;
        }
    };
    CAfterHook hook;
    hook.Hook(&wnd);
    Trail().clear();
    EXPECT_EQ(wnd.SendMessage(UM_TEST, 3, 0), 1);
    ASSERT_EQ(hook.order.size(), 1u);
    EXPECT_EQ(hook.order[0], "1");  // the window had its turn by then
    ASSERT_EQ(Trail().size(), 1u);
    EXPECT_EQ(Trail()[0], (Sighting{"window", UM_TEST, 3}));
}

TEST_F(COXHookWndTest, TheCursorComingInIsPostedOnceAndLeavingIsNoticedOnlyWithTheTimer)
{
    // A second window beside the hooked one for the cursor to go to.
    CNotingWnd other;
    ASSERT_TRUE(other.Make(WS_POPUP | WS_VISIBLE, CRect(300, 10, 400, 110)));
    CNotingHook hook("hook");
    hook.Hook(&wnd);
    const auto posted = [&](UINT message) { return WhoSaw(message).size(); };

    dt::MouseMove(other.m_hWnd, CPoint(5, 5));
    dt::PumpUntilIdle();
    dt::MouseMove(wnd.m_hWnd, CPoint(20, 20));
    dt::MouseMove(wnd.m_hWnd, CPoint(30, 25));
    dt::PumpUntilIdle();
    // Seen by the hook and by the window, once each.
    EXPECT_EQ(posted(COXHookWnd::WM_HOOK_MOUSE_ENTER), 2u);
    dt::MouseMove(other.m_hWnd, CPoint(5, 5));
    dt::PumpUntilIdle();
    EXPECT_EQ(posted(COXHookWnd::WM_HOOK_MOUSE_LEAVE), 0u);

    // Coming back with the timer running: leaving is noticed within its period.
    dt::MouseMove(wnd.m_hWnd, CPoint(20, 20));
    dt::PumpUntilIdle();
    ASSERT_TRUE(hook.StartMouseTimer());
    dt::MouseMove(other.m_hWnd, CPoint(5, 5));
    const auto left = std::chrono::steady_clock::now();
    EXPECT_TRUE(dt::PumpUntil([&] { return posted(COXHookWnd::WM_HOOK_MOUSE_LEAVE) == 2; }, 3000));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - left);
    EXPECT_LT(waited.count(), 1000);  // one period of 100 ms, with room for a busy machine
    EXPECT_EQ(posted(COXHookWnd::WM_HOOK_MOUSE_ENTER), 2u);
    // The timer's ticks reach the window as well.
    EXPECT_FALSE(WhoSaw(WM_TIMER, COXHookWnd::kMouseTimerId, false).empty());

    // Unhooked, it posts nothing more.
    hook.Unhook();
    Trail().clear();
    dt::MouseMove(wnd.m_hWnd, CPoint(20, 20));
    dt::PumpUntilIdle();
    EXPECT_TRUE(WhoSaw(COXHookWnd::WM_HOOK_MOUSE_ENTER).empty());
    other.DestroyWindow();
}
