// The dock context's hooks for drags that run a loop of their own: the
// outline drawn where the context draws its own, and the double click that
// reaches a derived context's toggle.
#include "tests/platform/mfc/BarTestSupport.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CMiniDockFrameWnd.h"
#include "platform/mfc/afxres.h"

using namespace fwtest;
using namespace bartest;
namespace ht = vesk::display::test;

namespace {

COLORREF Inverted(COLORREF c) { return RGB(255 - GetRValue(c), 255 - GetGValue(c), 255 - GetBValue(c)); }

class CCountingContext : public CDockContext {
public:
    using CDockContext::CDockContext;
    void ToggleDocking() override { ++m_nToggles; }
    int m_nToggles = 0;
};

} // namespace

class CDockContextTest : public MdiFixture {
protected:
    void SetUp() override
    {
        MdiFixture::SetUp();
        RegisterResources(dir.dir_.string());
        bars = MakeBars(main, true);
        main->GetWindowRect(&window);
    }
    // A pixel of the main window at a screen point.
    COLORREF At(CPoint pt) { return ht::WindowPixelAt(main->m_hWnd, pt.x - window.left, pt.y - window.top); }
    // A screen rectangle in the middle of the MDI client.
    CRect InClient(int dx, int dy)
    {
        CRect client;
        ::GetWindowRect(main->m_hWndMDIClient, &client);
        return CRect(client.left + 40 + dx, client.top + 30 + dy, client.left + 200 + dx, client.top + 130 + dy);
    }

    Bars bars;
    CRect window;
};

TEST_F(CDockContextTest, DragRectInvertsItsBorderOnceAndTakesTheLastOneAway)
{
    CDockContext ctx(bars.toolbar);
    ctx.m_pDockSite = main;
    ASSERT_EQ(ctx.GetOutlineWindow(), main->m_hWnd);
    const CRect first = InClient(0, 0);
    const CRect second = InClient(60, 40);
    // Points on the border (cx 3, cy 2), just inside it and well inside.
    const CPoint leftEdge(first.left + 2, first.top + 50), insideLeft(first.left + 3, first.top + 50);
    const CPoint topEdge(first.left + 80, first.top + 1), insideTop(first.left + 80, first.top + 2);
    const CPoint corner(first.left, first.top), middle(first.left + 80, first.top + 50);
    const CPoint points[] = {leftEdge, insideLeft, topEdge, insideTop, corner, middle};
    std::vector<COLORREF> before;
    for (CPoint p : points) before.push_back(At(p));

    ctx.DrawDragRect(first, CSize(3, 2), FALSE);
    EXPECT_EQ(At(leftEdge), Inverted(before[0]));
    EXPECT_EQ(At(insideLeft), before[1]);
    EXPECT_EQ(At(topEdge), Inverted(before[2]));
    EXPECT_EQ(At(insideTop), before[3]);
    EXPECT_EQ(At(corner), Inverted(before[4])) << "a corner is inverted once, not twice";
    EXPECT_EQ(At(middle), before[5]);
    EXPECT_EQ(ctx.m_rectDragLast, first);

    // The next outline takes the first away: in the halftone pattern about
    // every other pixel of its border is inverted.
    ctx.DrawDragRect(second, CSize(1, 1), TRUE);
    for (size_t i = 0; i < std::size(points); ++i) {
        if (second.PtInRect(points[i]) && (points[i].x == second.left || points[i].y == second.top)) continue;
        EXPECT_EQ(At(points[i]), before[i]) << i;
    }
    int inverted = 0, total = 0;
    for (int x = second.left; x < second.right; ++x, ++total) {
        const CPoint p(x, second.top);
        const COLORREF under = At(CPoint(x, second.top + 1));
        if (At(p) == Inverted(under)) ++inverted;
    }
    EXPECT_GT(inverted, total / 3);
    EXPECT_LT(inverted, total * 2 / 3);
    EXPECT_TRUE(ctx.m_bDitherLast);

    // An empty rectangle only takes the last one away.
    ctx.DrawDragRect(CRect(), CSize(0, 0), FALSE);
    for (int x = second.left; x < second.right; ++x)
        ASSERT_EQ(At(CPoint(x, second.top)), At(CPoint(x, second.top + 1))) << x;
    EXPECT_TRUE(ctx.m_rectDragLast.IsRectEmpty());
}

TEST_F(CDockContextTest, DoubleClicksReachADerivedContextsToggle)
{
    CToolBar* tb = bars.toolbar;
    delete tb->m_pDockContext;
    auto* ctx = new CCountingContext(tb);
    tb->m_pDockContext = ctx;
    CRect inside;
    tb->GetClientRect(&inside);
    // On the docked bar's gripper.
    ht::DoubleClick(tb->m_hWnd, POINT{-4, inside.Height() / 2});
    ht::PumpUntilIdle();
    EXPECT_EQ(ctx->m_nToggles, 1);
    EXPECT_FALSE(tb->IsFloating());

    // On the caption of the floating frame it stands in (the message alone:
    // the first click of a real double click starts a drag).
    main->FloatControlBar(tb, CPoint(200, 200));
    ht::PumpUntilIdle();
    ASSERT_TRUE(tb->IsFloating());
    const POINT caption = ht::ToScreen(tb->GetParentFrame()->m_hWnd, POINT{20, -6});
    tb->GetParentFrame()->SendMessage(WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(caption.x, caption.y));
    ht::PumpUntilIdle();
    EXPECT_EQ(ctx->m_nToggles, 2);
    EXPECT_TRUE(tb->IsFloating());
}
