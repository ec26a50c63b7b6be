// A panel floating as an MDI window of the sample frame: the window it
// stands in, its title and floating size, where a later float starts, that
// it does not drag or toggle, and what closing it does.
#include "tests/framework/docking/SampleDockFrame.h"

#include "framework/docking/COXDragDockContext.h"
#include "framework/docking/COXMDIFloatWnd.h"

#include <gtest/gtest.h>

namespace ht = vesk::display::test;

class COXMDIFloatWndTest : public dockfix::SampleDockFrame {};

TEST_F(COXMDIFloatWndTest, PanelStandsInAnMdiWindowThatKeepsItsSizeAndPlace)
{
    Build();
    frame->FloatBarAsMDIChild(&output, CPoint(100, 100), TRUE);
    ht::PumpUntilIdle();
    auto* floating = DYNAMIC_DOWNCAST(COXMDIFloatWnd, output.GetParentFrame());
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(::GetParent(floating->m_hWnd), frame->m_hWndMDIClient);
    EXPECT_FALSE(floating->GetExStyle() & WS_EX_CLIENTEDGE);
    EXPECT_EQ(floating->m_wndDockBar.GetDlgCtrlID(), static_cast<int>(AFX_IDW_DOCKBAR_FLOAT));
    EXPECT_TRUE(floating->m_wndDockBar.m_dwStyle & CBRS_ALIGN_TOP);
    CString title;
    floating->GetWindowText(title);
    EXPECT_TRUE(title == u"Output");

    // Its client size is the panel's floating size.
    CRect wanted(0, 0, 260, 140);
    floating->CalcWindowRect(&wanted);
    floating->SetWindowPos(nullptr, 0, 0, wanted.Width(), wanted.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ht::PumpUntilIdle();
    EXPECT_EQ(output.m_sizeFloat, CSize(260, 140));

    // Where it is moved, a later float starts.
    floating->SetWindowPos(nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect placed;
    floating->GetWindowRect(&placed);
    EXPECT_EQ(output.m_pDockContext->m_ptMRUFloatPos, placed.TopLeft());

    // It neither drags nor toggles into a dock.
    auto* ctx = static_cast<COXDragDockContext*>(output.m_pDockContext);
    EXPECT_FALSE(ctx->BeginDrag(placed.CenterPoint()));
    EXPECT_FALSE(ctx->IsTracking());
    ctx->ToggleDocking();
    ht::PumpUntilIdle();
    EXPECT_EQ(output.GetParentFrame(), floating);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(COXMDIFloatWndTest, ClosingHidesThePanel)
{
    Build();
    frame->FloatBarAsMDIChild(&output, CPoint(100, 100), TRUE);
    ht::PumpUntilIdle();
    auto* floating = DYNAMIC_DOWNCAST(COXMDIFloatWnd, output.GetParentFrame());
    ASSERT_NE(floating, nullptr);
    floating->SendMessage(WM_CLOSE);
    ht::PumpUntilIdle();
    EXPECT_FALSE(output.IsWindowVisible());
    EXPECT_TRUE(::IsWindow(output.m_hWnd)) << "hidden, not destroyed";
}
