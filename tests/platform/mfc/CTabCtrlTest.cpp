// A tab control made through its framework class in a process that never
// initialised the common controls itself: Create registers them, as it does
// for the status bar and the toolbar.
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CTabCtrl.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

TEST(CTabCtrlTest, CreateNeedsNoEarlierInitialisation)
{
    CWinApp app(u"TabCtrlTest");
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), u"Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                nullptr, nullptr));
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 280, 150), &parent, 7));
    EXPECT_EQ(tabs.InsertItem(0, u"One"), 0);
    EXPECT_EQ(tabs.GetItemCount(), 1);
    EXPECT_EQ(tabs.GetDlgCtrlID(), 7);
    tabs.DestroyWindow();
    parent.DestroyWindow();
    vesk::display::test::PumpUntilIdle();
}
