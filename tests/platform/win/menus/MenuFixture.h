// A frame owning the menus under test, and a script of user actions that
// runs from inside the menu loop: each step is called when the loop goes
// idle (WM_ENTERIDLE) and may answer false to be asked again later.
#pragma once

#include "tests/platform/win/WinTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/win/menus/menus.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

namespace menutest {

namespace dt = vesk::display::test;

class MenuTest : public ::testing::Test, public wintest::WinTest {
public:
    using Step = std::function<bool()>;

    void SetUp() override
    {
        frame = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, {40, 40, 440, 340});
        wintest::SetHandler(frame, [this](HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* r) {
            if (msg == WM_ENTERIDLE) {
                idlePopup = reinterpret_cast<HWND>(lParam);
                RunStep();
            }
            if (msg == WM_TIMER && wParam == kKick) return true;
            if (extra) return extra(h, msg, wParam, lParam, r);
            return false;
        });
        // A heartbeat so that a step waiting for something is asked again.
        SetTimer(frame, kKick, 30, nullptr);
        dt::PumpUntilIdle();
        wintest::MessageLog::Get().Clear();
    }

    void TearDown() override
    {
        KillTimer(frame, kKick);
        extra = nullptr;
        dt::PumpUntilIdle();
        wintest::ClearHandlers();
    }

    void RunStep()
    {
        if (++idleCalls > 2000) {
            EndMenu(); // a stuck script must not hang the suite
            return;
        }
        if (script.empty()) return;
        if (script.front()()) script.pop_front();
    }

    void Do(std::function<void()> f)
    {
        script.push_back([f] {
            f();
            return true;
        });
    }
    void Key(UINT vk) { Do([vk] { dt::Press(vk); }); }
    void WaitFor(Step s) { script.push_back(std::move(s)); }

    // The centre of item `i` of an open menu (or the bar), on screen.
    POINT ItemCentre(HMENU menu, int i, HWND owner = nullptr)
    {
        RECT r{};
        EXPECT_TRUE(GetMenuItemRect(owner ? owner : frame, menu, static_cast<UINT>(i), &r)) << "item " << i;
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    static bool IsOpen(HMENU menu)
    {
        RECT r;
        return GetMenuItemRect(nullptr, menu, 0, &r) != FALSE;
    }
    // Mouse actions on screen points, aimed at whichever window is there.
    void MoveTo(HMENU menu, int i)
    {
        Do([this, menu, i] {
            POINT p = ItemCentre(menu, i);
            dt::MouseMove(frame, Client(p));
        });
    }
    void ClickOn(HMENU menu, int i)
    {
        Do([this, menu, i] {
            POINT p = ItemCentre(menu, i);
            dt::Click(frame, Client(p));
        });
    }
    POINT Client(POINT screen)
    {
        ScreenToClient(frame, &screen);
        return screen;
    }

    // The notifications of the menu loop the frame got, in order.
    std::vector<wintest::Logged> Notes()
    {
        static const std::vector<UINT> kinds{WM_ENTERMENULOOP, WM_INITMENU,  WM_INITMENUPOPUP, WM_MENUSELECT,
                                             WM_UNINITMENUPOPUP, WM_EXITMENULOOP, WM_COMMAND, WM_SYSCOMMAND};
        std::vector<wintest::Logged> out;
        for (auto& e : wintest::MessageLog::Get().Entries())
            if (e.hwnd == frame && std::find(kinds.begin(), kinds.end(), e.msg) != kinds.end()) out.push_back(e);
        return out;
    }

    static constexpr UINT_PTR kKick = 0x77;
    HWND frame = nullptr;
    HWND idlePopup = nullptr;
    int idleCalls = 0;
    std::deque<Step> script;
    wintest::Handler extra;
};

} // namespace menutest
