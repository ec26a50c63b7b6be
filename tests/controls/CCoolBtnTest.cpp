// The owner-drawn button with a drop-down part: a press and release on it
// posts its command to the window it was made for; leaving it while
// pressed lets the press go without a command.
#include "controls/CCoolBtn.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"
#include "platform/win/menus/menus.h"

#include <gtest/gtest.h>

namespace {

namespace dt = vesk::display::test;

class Owner : public CFrameWnd {
public:
    int commands = 0;
    UINT lastId = 0;

    int menuLoops = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENTERMENULOOP) ++menuLoops;
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM) override
    {
        ++commands;
        lastId = LOWORD(wParam);
        return TRUE;
    }
};

TEST(CoolBtnTest, APressReleasedOnTheButtonPostsItsCommand)
{
    CWinApp app{u"CoolBtnTest"};
    auto* owner = new Owner;
    ASSERT_TRUE(owner->Create(nullptr, u"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 100)));
    CCoolBtn button;
    ASSERT_TRUE(button.Create(u"Run", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 34), owner, 777));
    EXPECT_TRUE(button.GetStyle() & BS_OWNERDRAW);
    button.SetDropDown(true);
    dt::PumpUntilIdle();

    dt::MouseDown(button.m_hWnd, {20, 10});
    dt::PumpUntilIdle();
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(::GetCapture(), button.m_hWnd);
    dt::MouseUp(button.m_hWnd, {20, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(owner->commands, 1);
    EXPECT_EQ(owner->lastId, 777u);
    EXPECT_EQ(::GetCapture(), nullptr);

    dt::MouseDown(button.m_hWnd, {20, 10});
    dt::MouseMove(button.m_hWnd, {200, 10});
    dt::PumpUntilIdle();
    EXPECT_FALSE(button.IsPressed()) << "left while pressed";
    EXPECT_EQ(::GetCapture(), nullptr);
    dt::MouseUp(button.m_hWnd, {200, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(owner->commands, 1);

    // The rightmost 16 pixels open the menu below the button (Escape,
    // waiting in the queue, closes it); the button's own command is not sent.
    button.m_menu.AppendMenu(MF_STRING, 901, u"Build all");
    ::SetForegroundWindow(owner->m_hWnd); // the keys go to the foreground window
    dt::MouseDown(button.m_hWnd, {90, 10});
    dt::Press(VK_ESCAPE);
    dt::MouseUp(button.m_hWnd, {90, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(owner->menuLoops, 1);
    EXPECT_EQ(owner->commands, 1);
    EXPECT_FALSE(button.IsPressed());
    dt::MouseDown(button.m_hWnd, {80, 10});
    dt::MouseUp(button.m_hWnd, {80, 10});
    dt::PumpUntilIdle();
    EXPECT_EQ(owner->menuLoops, 1) << "left of the drop part: the button itself";
    EXPECT_EQ(owner->commands, 2);
    owner->DestroyWindow();
    dt::PumpUntilIdle();
}

} // namespace
