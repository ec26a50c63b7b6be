// The rows of the sizeable dock bars in the sample frame: panels share their
// row, splitters between them resize them with the mouse, a panel expands
// over its row.
#include "tests/framework/docking/SampleDockFrame.h"

#include "platform/display/HeadlessTest.h"

namespace ht = vesk::display::test;
using namespace dockfix;

namespace {

class SizeDockBarTest : public SampleDockFrame {
protected:
    COXSplitterRect* SplitterBetween(COXSizeDockBar* dock, short type)
    {
        for (INT_PTR i = 0; i < dock->m_arrSplitters.GetSize(); ++i) {
            auto* s = static_cast<COXSplitterRect*>(dock->m_arrSplitters[i]);
            if (s->m_type == type) return s;
        }
        return nullptr;
    }

    // Drags with the mouse in the dock bar's client coordinates.
    void Drag(CWnd* wnd, CPoint from, CPoint to)
    {
        ht::MouseMove(wnd->m_hWnd, from);
        ht::MouseDown(wnd->m_hWnd, from);
        ht::MouseMove(wnd->m_hWnd, CPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
        ht::MouseMove(wnd->m_hWnd, to);
        ht::MouseUp(wnd->m_hWnd, to);
        ht::PumpUntilIdle();
    }
};

} // namespace

TEST_F(SizeDockBarTest, PanelsShareTheirRowWithASplitterBetween)
{
    Build();
    COXSizeDockBar* bottom = DockBar(AFX_IDW_DOCKBAR_BOTTOM);
    ASSERT_NE(bottom, nullptr);
    ASSERT_EQ(output.m_pDockBar, bottom);
    ASSERT_EQ(info.m_pDockBar, bottom);
    const CRect o = RectIn(&output, bottom), i = RectIn(&info, bottom);
    EXPECT_EQ(o.top, i.top) << "one row";
    EXPECT_EQ(i.left - o.right, 8) << "an 8-pixel splitter between the panels";
    CRect dockRect;
    bottom->GetClientRect(&dockRect);
    // Shares are truncated: the row may fall short of the end by a pixel.
    EXPECT_NEAR(i.right, dockRect.right, 1) << "the row fills the dock bar";
    EXPECT_EQ(o.top, 8) << "a row splitter above the bottom row";
    EXPECT_EQ(o.Height(), i.Height());
    COXSplitterRect* between = SplitterBetween(bottom, COXSplitterRect::kVertical);
    ASSERT_NE(between, nullptr);
    EXPECT_EQ(between->m_rect, CRect(o.right, o.top, i.left, o.bottom));

    // A wider frame: both keep their proportion.
    const double before = double(o.Width()) / i.Width();
    frame->SetWindowPos(nullptr, 0, 0, 1000, 600, SWP_NOMOVE | SWP_NOZORDER);
    ht::PumpUntilIdle();
    const CRect o2 = RectIn(&output, bottom), i2 = RectIn(&info, bottom);
    EXPECT_NEAR(double(o2.Width()) / i2.Width(), before, 0.02);
    EXPECT_GT(o2.Width(), o.Width());
}
