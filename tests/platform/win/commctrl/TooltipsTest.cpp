// The tooltip control on its own: tools, the delayed popup through a
// subclassed tool window, callbacks, popping and tracking.
#include "tests/platform/win/commctrl/BarsFixture.h"

#include "platform/base/wintime.h"
#include "platform/win/commctrl/tooltips.h"

namespace {

namespace dt = vesk::display::test;

// Exercises a real tooltip window through its messages and checks what it reports, shows and sends
// to its parent. Setup builds a static control as the tool window and a popup tip owned by the
// host, with delays short enough to wait for. The tests then register tools with records from one
// helper, move the mouse or send tracking messages, and pump the message queue so that timers and
// notifications can run. The tip must exist before tools are added, and it is destroyed before the
// base fixture tears down the host.
class Tooltips : public bars::BarTest {
protected:
    void SetUp() override
    {
        bars::BarTest::SetUp();
        target = Ctl(u"Static", u"", SS_NOTIFY, {20, 20, 220, 120}, 80);
        tips = CreateWindowEx(WS_EX_TOPMOST, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, host, nullptr, nullptr, nullptr);
        ASSERT_NE(tips, nullptr);
        // One number sets three delays: the tip appears after 40 ms, hides itself after ten times
        // that (400 ms), and reshows after a fifth (8 ms).
        SendMessage(tips, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 40);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed its assertion, so the handle may be null here.
        if (IsWindow(tips)) DestroyWindow(tips);
        bars::BarTest::TearDown();
    }
    // The host is the owner in every record, and owner plus id is what identifies a tool. The id
    // is a plain number with a rectangle in host coordinates, or a window handle when TTF_IDISHWND
    // is set, and then the rectangle stays empty. The text pointer is input when adding a tool but
    // the output buffer for TTM_GETTOOLINFO.
    TOOLINFO Info(UINT flags, UINT_PTR id, LPWSTR text, RECT r = {})
    {
        TOOLINFO ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = flags;
        ti.hwnd = host;
        ti.uId = id;
        ti.rect = r;
        ti.lpszText = text;
        return ti;
    }
    bool WaitShown() { return dt::PumpUntil([&] { return IsWindowVisible(tips) != FALSE; }, 3000); }

    HWND target = nullptr;
    HWND tips = nullptr;
};

TEST_F(Tooltips, ToolsAreKeptAndAnswered)
{
    TOOLINFO a = Info(0, 1, const_cast<LPWSTR>(u"First"), {0, 0, 50, 50});
    TOOLINFO b = Info(TTF_IDISHWND, reinterpret_cast<UINT_PTR>(target), LPSTR_TEXTCALLBACK);
    EXPECT_TRUE(SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&a)));
    EXPECT_TRUE(SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&b)));
    EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 2);
    WCHAR buf[80] = {};
    // The control copies the tool's text into buf; the message carries no length, so the buffer
    // has to be large enough.
    TOOLINFO q = Info(0, 1, buf);
    EXPECT_TRUE(SendMessage(tips, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&q)));
    EXPECT_EQ(std::u16string(buf), u"First");
    EXPECT_EQ(q.rect.right, 50);
    TOOLINFO upd = Info(0, 1, const_cast<LPWSTR>(u"Renamed"));
    SendMessage(tips, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&upd));
    // The null text does no harm: TTM_NEWTOOLRECT takes only the rectangle, and the text read back
    // below is still "Renamed".
    TOOLINFO moved = Info(0, 1, nullptr, {5, 5, 60, 60});
    SendMessage(tips, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&moved));
    EXPECT_TRUE(SendMessage(tips, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&q)));
    EXPECT_EQ(std::u16string(buf), u"Renamed");
    EXPECT_EQ(q.rect.left, 5);
    TTHITTESTINFO hi{};
    hi.hwnd = host;
    // Inside the moved rectangle (5,5 to 60,60) but outside the target, which starts at 20,20, so
    // only tool 1 can answer.
    hi.pt = POINT{10, 10};
    hi.ti.cbSize = sizeof(TOOLINFO);
    EXPECT_TRUE(SendMessage(tips, TTM_HITTEST, 0, reinterpret_cast<LPARAM>(&hi)));
    EXPECT_EQ(hi.ti.uId, 1u);

    // The record still holds the old text and rectangle; owner and id are enough to find the tool.
    SendMessage(tips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&a));
    EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
    EXPECT_FALSE(SendMessage(tips, TTM_GETTOOLINFO, 0, reinterpret_cast<LPARAM>(&q)));
    // Null and short records are refused.
    EXPECT_FALSE(SendMessage(tips, TTM_ADDTOOL, 0, 0));
    // Tool 1 is already gone, so the refusal can only come from the size and not from a duplicate
    // id.
    TOOLINFO tiny = a;
    tiny.cbSize = 8;
    EXPECT_FALSE(SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tiny)));
    EXPECT_FALSE(SendMessage(tips, TTM_GETTOOLINFO, 0, 0));
    EXPECT_EQ(SendMessage(tips, TTM_DELTOOL, 0, 0), 0);
    // The reply is the previous width, and -1 means that no limit was set.
    EXPECT_EQ(SendMessage(tips, TTM_SETMAXTIPWIDTH, 0, 200), -1);
    EXPECT_EQ(SendMessage(tips, TTM_GETMAXTIPWIDTH, 0, 0), 200);
    EXPECT_EQ(SendMessage(tips, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 400);
}

TEST_F(Tooltips, SubclassedToolShowsAfterTheDelayWithTextFromItsWindow)
{
    // The tool's messages go to its window (here the host) with TTF_IDISHWND ids.
    TOOLINFO ti = Info(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(target), LPSTR_TEXTCALLBACK);
    ASSERT_TRUE(SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    int asked = 0;
    onNotify = [&](NMHDR* nm, LRESULT*) {
        if (nm->code != TTN_GETDISPINFO) return false;
        ++asked;
        EXPECT_EQ(nm->hwndFrom, tips);
        EXPECT_EQ(nm->idFrom, reinterpret_cast<UINT_PTR>(target));
        auto* di = reinterpret_cast<NMTTDISPINFO*>(nm);
        std::u16string t = u"Hello tip";
        // copy() writes no terminator, so the next line adds it at index 9, just after the nine
        // characters.
        t.copy(di->szText, t.size());
        di->szText[t.size()] = 0;
        di->uFlags |= TTF_DI_SETITEM;
        return true;
    };
    dt::MouseMove(target, POINT{50, 50});
    dt::PumpUntilIdle();
    // The move has been handled but the 40 ms delay is still running; a tip visible here would
    // have skipped it.
    EXPECT_FALSE(IsWindowVisible(tips));
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(Text(tips), u"Hello tip");
    EXPECT_EQ(asked, 1);
    RECT tr, wr;
    GetWindowRect(tips, &tr);
    GetWindowRect(target, &wr);
    // The pointer is 50 pixels down from the target's top edge.
    EXPECT_GT(tr.top, wr.top + 50) << "below the pointer";
    SendMessage(tips, TTM_POP, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tips));
    EXPECT_EQ(Sequence({TTN_SHOW, TTN_POP}), (std::vector<UINT>{TTN_SHOW, TTN_POP}));
    // The text was kept (TTF_DI_SETITEM): showing again does not ask.
    dt::MouseMove(host, POINT{400, 300});
    // The predicate is never true, so this pumps for the whole 300 ms.
    dt::PumpUntil([] { return false; }, 300); // the tip notices the pointer left
    dt::MouseMove(target, POINT{60, 60});
    ASSERT_TRUE(WaitShown());
    EXPECT_EQ(asked, 1);
    // The auto-pop delay hides it by itself.
    EXPECT_TRUE(dt::PumpUntil([&] { return !IsWindowVisible(tips); }, 3000));
}

TEST_F(Tooltips, InactiveTipsStayHiddenAndTrackingTipsFollowThePosition)
{
    TOOLINFO ti = Info(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(target), const_cast<LPWSTR>(u"Quiet"));
    SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessage(tips, TTM_ACTIVATE, FALSE, 0);
    dt::MouseMove(target, POINT{50, 50});
    // Five times the initial delay, long enough for an active tip to have appeared.
    dt::PumpUntil([] { return false; }, 200);
    EXPECT_FALSE(IsWindowVisible(tips));
    SendMessage(tips, TTM_ACTIVATE, TRUE, 0);

    // TTF_ABSOLUTE puts the tip's corner exactly on the tracked point, which is why the window
    // rectangle can be compared with 300,200.
    TOOLINFO tr = Info(TTF_TRACK | TTF_ABSOLUTE, 9, const_cast<LPWSTR>(u"Tracking"));
    SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tr));
    SendMessage(tips, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 200));
    SendMessage(tips, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tr));
    EXPECT_TRUE(IsWindowVisible(tips));
    EXPECT_EQ(Text(tips), u"Tracking");
    RECT r;
    GetWindowRect(tips, &r);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 200);
    // An active tracking tip moves during the call itself, so no pumping is needed before reading
    // the rectangle.
    SendMessage(tips, TTM_TRACKPOSITION, 0, MAKELPARAM(320, 240));
    GetWindowRect(tips, &r);
    EXPECT_EQ(r.left, 320);
    EXPECT_EQ(r.top, 240);
    SendMessage(tips, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tr));
    EXPECT_FALSE(IsWindowVisible(tips));
    // Removing the tool window first leaves the tip working.
    DestroyWindow(target);
    dt::PumpUntilIdle();
    SendMessage(tips, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    // The tool left is the tracking one, id 9; ending its tracking hid the tip but did not remove
    // it.
    EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 1);
}

TEST_F(Tooltips, ATipLearnsThatThePointerLeftItsToolWithoutPolling)
{
    // The tool's window is asked to say when the pointer leaves it, so the
    // tip needs no timer to look while the pointer rests on the tool.
    TOOLINFO ti = Info(TTF_IDISHWND | TTF_SUBCLASS, reinterpret_cast<UINT_PTR>(target), const_cast<LPWSTR>(u"Resting"));
    ASSERT_TRUE(SendMessage(tips, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    // With the 400 ms from setup the tip would hide itself during the 450 ms watch, and its timer
    // would be counted.
    SendMessage(tips, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    dt::MouseMove(target, POINT{50, 50});
    ASSERT_TRUE(WaitShown());
    int timers = 0;
    // Unsigned subtraction keeps the elapsed time right even if the tick count wraps.
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 450) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 450 - (GetTickCount() - start), QS_ALLINPUT);
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            // The loop is written out here because the messages must be seen before dispatch; only
            // timers of the tip's own window count.
            if (m.message == WM_TIMER && m.hwnd == tips) ++timers;
            DispatchMessage(&m);
        }
    }
    EXPECT_EQ(timers, 0) << "the tip woke to look for the pointer";
    EXPECT_TRUE(IsWindowVisible(tips));
    // Onto another window: the tool's window is told, and the tip goes.
    dt::MouseMove(host, POINT{400, 300});
    EXPECT_TRUE(dt::PumpUntil([&] { return !IsWindowVisible(tips); }, 3000));
    // Back on the tool, it shows again.
    dt::MouseMove(target, POINT{60, 60});
    EXPECT_TRUE(WaitShown());
}

} // namespace
