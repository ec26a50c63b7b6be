// The information panel's tab container: four scroll buttons and the tab
// buttons along the bottom row, the page above them over the whole width;
// no scroll bars, splitter or size box, whatever scroll bars a page has.
#include "scriptobjects/ui/CSimpleTabViewContainer.h"

#include "tests/framework/tabs/TabContainerFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace tabstest;

class SimpleTabViewContainerTest : public TabsFixture {};

TEST_F(SimpleTabViewContainerTest, BottomRowHoldsTheButtonsAndThePageTakesTheRest)
{
    CSimpleTabViewContainer box;
    const int e = ::GetSystemMetrics(SM_CXEDGE);
    ASSERT_TRUE(box.CreateContainer(&top_, 0, 0, 500 + 2 * e, 200 + 2 * e, WS_CHILD | WS_VISIBLE, 100));
    CRect client;
    box.GetClientRect(&client);
    ASSERT_EQ(client, CRect(0, 0, 500, 200));
    CNotingPage page("p");
    ASSERT_TRUE(page.Make(&box, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL));
    ASSERT_TRUE(box.InsertPage(0, &page, u"Pane"));
    const int w = ::GetSystemMetrics(SM_CXHSCROLL), h = ::GetSystemMetrics(SM_CYHSCROLL);
    EXPECT_EQ(box.GetPageRect(), CRect(0, 0, 500, 200 - h));
    EXPECT_EQ(box.GetTabAreaRect(), CRect(4 * w, 200 - h, 500, 200));
    EXPECT_TRUE(box.GetSplitterRect().IsRectEmpty());
    EXPECT_EQ(box.HitTest(CPoint(w / 2, 200 - h / 2)), COXTabViewContainer::HitFirstBtn);
    EXPECT_EQ(box.HitTest(CPoint(3 * w + w / 2, 200 - h / 2)), COXTabViewContainer::HitLastBtn);
    // The container made no scroll bars of its own and left the page's alone.
    for (CScrollBar* bar : {box.GetHorzScrollBar(), box.GetVertScrollBar()})
        EXPECT_TRUE(!bar || !bar->m_hWnd);
    CRect at;
    page.GetWindowRect(&at);
    box.ScreenToClient(&at);
    EXPECT_EQ(at, box.GetPageRect());
    box.DeletePage(0, FALSE);
    box.DestroyWindow();
}

} // namespace
