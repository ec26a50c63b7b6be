// The docking framework's layout: RecalcLayout after a WM_SIZE of a size-dock
// frame holding 10 docked bars, 6 sizeable panels in 3 rows (two at the
// bottom, two at the left, two at the right) and 4 toolbars in the top dock
// bar. Each iteration gives the frame another size and lays it out, so the
// rows are shared out again every time.
//
// A drag step of a bottom panel in the same frame: the outline follows the
// pointer (Move), the context finds the dock bar it would go into
// (DockTest) and draws the new outline, alternating between a point over the
// left dock bar and one over the middle of the frame.
#include "framework/docking/COXDragDockContext.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/docking/COXSizeControlBar.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class CBenchPanel : public COXSizeControlBar {
public:
    CBenchPanel() : COXSizeControlBar(SIZEBAR_CONTEXTMENU) {}
};

struct DockingFrame {
    CWinApp app{u"DockBench"};
    COXMDIFrameWndSizeDock* frame = nullptr;
    std::vector<std::unique_ptr<CBenchPanel>> panels;
    std::vector<std::unique_ptr<CToolBar>> toolbars;

    explicit DockingFrame(bool bars = true)
    {
        frame = new COXMDIFrameWndSizeDock;
        frame->Create(nullptr, u"Bench", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 900));
        app.m_pMainWnd = frame;
        frame->EnableDocking(CBRS_ALIGN_ANY);
        static const UINT buttons[] = {0x7100, 0x7101, 0x7102, 0x7103, 0x7104};
        for (int i = 0; i < (bars ? 4 : 0); ++i) {
            auto tb = std::make_unique<CToolBar>();
            tb->Create(frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, 0x7000 + i);
            tb->SetButtons(buttons, 5);
            tb->EnableDocking(CBRS_ALIGN_ANY);
            frame->DockControlBar(tb.get(), AFX_IDW_DOCKBAR_TOP);
            toolbars.push_back(std::move(tb));
        }
        const UINT sides[3] = {AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};
        for (int row = 0; row < (bars ? 3 : 0); ++row) {
            for (int k = 0; k < 2; ++k) {
                auto p = std::make_unique<CBenchPanel>();
                const DWORD align = row == 0 ? CBRS_BOTTOM : row == 1 ? CBRS_LEFT : CBRS_RIGHT;
                p->Create(nullptr, u"Panel", WS_CHILD | WS_VISIBLE | align, CRect(0, 0, 300, 160), frame,
                          0x7200 + row * 2 + k);
                p->m_sizeVert = CSize(180, 250);
                p->EnableDocking(CBRS_ALIGN_ANY);
                frame->RecalcLayout();
                if (k == 0) {
                    frame->DockControlBar(p.get(), sides[row]);
                } else {
                    // Beside the first, in its row.
                    CRect r;
                    panels.back()->GetWindowRect(&r);
                    const CRect at = row == 0 ? CRect(r.right + 2, r.top, r.right + 302, r.bottom)
                                              : CRect(r.left, r.bottom + 2, r.right, r.bottom + 252);
                    frame->DockControlBar(p.get(), sides[row], at);
                }
                panels.push_back(std::move(p));
            }
        }
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        vesk::display::test::PumpUntilIdle();
    }

    ~DockingFrame()
    {
        frame->DestroyWindow();
        app.m_pMainWnd = nullptr;
        vesk::display::test::PumpUntilIdle();
    }
};

void BM_RecalcLayoutAfterSize(benchmark::State& state)
{
    DockingFrame f;
    int i = 0;
    for (auto _ : state) {
        const int cx = 1000 + (i % 5) * 40, cy = 760 + (i % 3) * 30;
        ++i;
        f.frame->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        f.frame->RecalcLayout();
    }
    vesk::display::test::PumpUntilIdle();
}
BENCHMARK(BM_RecalcLayoutAfterSize)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same frame without bars: what resizing and laying out the frame and
// its MDI client costs by itself.
void BM_RecalcLayoutAfterSizeNoBars(benchmark::State& state)
{
    DockingFrame f(false);
    int i = 0;
    for (auto _ : state) {
        const int cx = 1000 + (i % 5) * 40, cy = 760 + (i % 3) * 30;
        ++i;
        f.frame->SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        f.frame->RecalcLayout();
    }
    vesk::display::test::PumpUntilIdle();
}
BENCHMARK(BM_RecalcLayoutAfterSizeNoBars)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_DragStep(benchmark::State& state)
{
    DockingFrame f;
    CBenchPanel& panel = *f.panels.front();
    auto* ctx = dynamic_cast<COXDragDockContext*>(panel.m_pDockContext);
    CRect rect;
    panel.GetWindowRect(&rect);
    CPoint overLeft(8, 300), overMiddle(600, 350);
    f.frame->ClientToScreen(&overLeft);
    f.frame->ClientToScreen(&overMiddle);
    if (!ctx || !ctx->BeginDrag(CPoint(rect.left + 8, rect.top + 40))) {
        state.SkipWithError("the drag did not begin");
        return;
    }
    bool left = false;
    for (auto _ : state) {
        left = !left;
        ctx->Move(left ? overLeft : overMiddle);
        benchmark::DoNotOptimize(ctx->m_dwOverDockStyle);
    }
    ctx->CancelDrag();
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
