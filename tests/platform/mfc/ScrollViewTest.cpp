// CScrollView: scroll bars sized from the document, scrolling by lines,
// pages and the wheel, and painting shifted by the scroll position.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CScrollView.h"

using namespace fwtest;

namespace {

// A 1000 x 2000 document: a red square at (500, 1000).
class CTallView : public CScrollView {
    DECLARE_DYNCREATE(CTallView)
public:
    void OnInitialUpdate() override
    {
        CScrollView::OnInitialUpdate();
        SetScrollSizes(MM_TEXT, CSize(1000, 2000), CSize(100, 200), CSize(10, 20));
    }
    void OnDraw(CDC* pDC) override
    {
        CRect all(0, 0, 1000, 2000);
        pDC->FillSolidRect(&all, RGB(255, 255, 255));
        pDC->FillSolidRect(500, 1000, 40, 40, RGB(255, 0, 0));
    }
};
IMPLEMENT_DYNCREATE(CTallView, CScrollView)

class CTallFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTallFrame)
};
IMPLEMENT_DYNCREATE(CTallFrame, CFrameWnd)

} // namespace

TEST(ScrollViewTest, ScrollsByLinesPagesAndThumbAndPaintsAtTheScrolledPlace)
{
    CTestApp app;
    CCreateContext ctx;
    ctx.m_pNewViewClass = RUNTIME_CLASS(CTallView);
    auto* frame = new CTallFrame;
    ASSERT_TRUE(frame->Create(nullptr, u"scroll", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, nullptr, 0, &ctx));
    frame->InitialUpdateFrame(nullptr, TRUE);
    auto* view = static_cast<CTallView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    vesk::display::test::PumpUntilIdle();

    EXPECT_EQ(view->GetTotalSize(), CSize(1000, 2000));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));
    CRect rc;
    view->GetClientRect(&rc);
    // The vertical range is the document; the page is the window.
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ASSERT_TRUE(::GetScrollInfo(view->m_hWnd, SB_VERT, &si));
    EXPECT_EQ(si.nMax, 1999);
    EXPECT_EQ(static_cast<int>(si.nPage), rc.Height());

    view->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 20));
    view->SendMessage(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 220));
    view->SendMessage(WM_VSCROLL, SB_PAGEUP);
    view->SendMessage(WM_VSCROLL, SB_PAGEUP);
    EXPECT_EQ(view->GetScrollPosition(), CPoint(0, 0));  // not below zero
    view->SendMessage(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(view->GetScrollPosition().y, 2000 - rc.Height());  // the last page, not past it
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(view->GetScrollPosition().y, 2000 - rc.Height() - 60);  // three lines up

    view->ScrollToPosition(CPoint(480, 980));
    EXPECT_EQ(view->GetScrollPosition(), CPoint(480, 980));
    view->Invalidate();
    vesk::display::test::PumpUntilIdle();
    // The square drawn at (500, 1000) shows at (20, 20) of the view.
    CPoint inFrame(25, 25);
    view->ClientToScreen(&inFrame);
    frame->ScreenToClient(&inFrame);
    EXPECT_EQ(vesk::display::test::PixelAt(frame->m_hWnd, inFrame.x, inFrame.y), RGB(255, 0, 0));
    frame->DestroyWindow();
}

TEST(ImageListTest, OwnsItsListAndWrapsForeignOnes)
{
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32, 0, 4));
    CWindowDC screen(nullptr);
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 32, 16));  // two images wide
    EXPECT_EQ(list.Add(&bmp, static_cast<CBitmap*>(nullptr)), 0);
    EXPECT_EQ(list.GetImageCount(), 2);
    int cx = 0, cy = 0;
    list.GetIconSize(cx, cy);
    EXPECT_EQ(cx, 16);
    HIMAGELIST h = list.Detach();
    CImageList* temp = CImageList::FromHandle(h);
    EXPECT_EQ(temp->GetImageCount(), 2);
    CImageList::DeleteTempMap();  // the temporary wrapper leaves the list alone
    EXPECT_EQ(ImageList_GetImageCount(h), 2);
    ImageList_Destroy(h);
}
