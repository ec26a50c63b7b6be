// The activity indicator: its segment runs to the far end of the range and
// back, one unit a step, and is drawn where its position says.
#include "controls/CEZSnakeCtrl.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

namespace {

namespace dt = vesk::display::test;

TEST(EZSnakeCtrlTest, TheSegmentRunsToTheEndAndBack)
{
    CEZSnakeCtrl snake;
    struct Row {
        int steps;
        int pos;
    } rows[] = {{1, 1}, {58, 59}, {1, 60}, {1, 59}, {58, 1}, {1, 0}, {1, 1}};
    for (const Row& r : rows) {
        int pos = -1;
        for (int i = 0; i < r.steps; ++i) pos = snake.StepIt();
        EXPECT_EQ(pos, r.pos);
    }

    CWinApp app{u"EZSnakeCtrlTest"};
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, u"busy", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 100)));
    CEZSnakeCtrl drawn;
    ASSERT_TRUE(drawn.Create(u"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 10), frame));
    drawn.SetColors(RGB(255, 0, 0), RGB(0, 0, 255));
    for (int i = 0; i < 20; ++i) drawn.StepIt(); // at 20 on the way up: x 40 to 120
    drawn.UpdateWindow();
    dt::PumpUntilIdle();
    EXPECT_EQ(dt::PixelAt(drawn.m_hWnd, 10, 5), RGB(255, 255, 255));
    EXPECT_EQ(dt::PixelAt(drawn.m_hWnd, 40, 5), RGB(255, 0, 0));
    EXPECT_EQ(dt::PixelAt(drawn.m_hWnd, 119, 5), RGB(0, 0, 255));
    EXPECT_EQ(dt::PixelAt(drawn.m_hWnd, 150, 5), RGB(255, 255, 255));
    frame->DestroyWindow();
    dt::PumpUntilIdle();
}

} // namespace
