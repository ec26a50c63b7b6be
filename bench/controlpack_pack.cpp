// The control pack's per-event costs: one item-tip request (the hook's
// look-up of the cell under the pointer and whether its text is cut) over a
// report list of 100,000 rows and five columns, and the layout manager's
// resize of a container with 60 children tied to one another.
#include "controlpack/COXItemTip.h"
#include "controlpack/COXLayoutManager.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CListCtrl.h"
#include "platform/mfc/CWinApp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace ht = vesk::display::test;

namespace {

CWinApp* App()
{
    static CWinApp* app = new CWinApp(u"ControlPackBench");
    return app;
}

void BM_ItemTipRequest(benchmark::State& state)
{
    App();
    auto* frame = new CFrameWnd;
    frame->Create(nullptr, u"List", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 600));
    frame->ShowWindow(SW_SHOW);
    auto list = std::make_unique<CListCtrl>();
    list->Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 680, 560), frame, 100);
    for (int c = 0; c < 5; ++c) list->InsertColumn(c, u"Column", LVCFMT_LEFT, 110);
    list->SetItemCount(100000);
    for (int r = 0; r < 100000; ++r) {
        const std::u16string text = u"row " + std::u16string(1, static_cast<char16_t>(u'0' + r % 10)) +
                                    u" with a text wider than its column";
        list->InsertItem(r, text.c_str());
        for (int c = 1; c < 5; ++c) list->SetItemText(r, c, u"cell text that is cut by the column");
    }
    list->EnsureVisible(50000, FALSE);
    COXItemTip tip;
    tip.Attach(list.get());
    ht::PumpUntilIdle();
    CRect cell;
    list->GetSubItemRect(list->GetTopIndex() + 3, 2, LVIR_BOUNDS, cell);
    for (auto _ : state) {
        OXITEMTIPDATA data{};
        data.point = cell.CenterPoint();
        data.item = data.subitem = -1;
        data.maxTextLength = 300;
        data.result = ITEMTIP_SHOW;
        tip.GetItemTipData(&data);
        benchmark::DoNotOptimize(data.result);
        if (data.result != ITEMTIP_SHOW) state.SkipWithError("no tip for a cut cell");
    }
    tip.Detach();
    list->DestroyWindow();
    frame->DestroyWindow();
    ht::PumpUntilIdle();
}
BENCHMARK(BM_ItemTipRequest)->Unit(benchmark::kMicrosecond);

void BM_LayoutManagerOnSize(benchmark::State& state)
{
    App();
    auto* frame = new CFrameWnd;
    frame->Create(nullptr, u"Layout", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600));
    std::vector<std::unique_ptr<CWnd>> children;
    for (int i = 0; i < 60; ++i) {
        auto child = std::make_unique<CWnd>();
        child->CreateEx(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, CRect(10 + (i % 6) * 120, 10 + (i / 6) * 50, 100 + (i % 6) * 120, 50 + (i / 6) * 50),
                        frame, static_cast<UINT>(1000 + i));
        children.push_back(std::move(child));
    }
    COXLayoutManager lm;
    lm.Attach(frame);
    for (int i = 0; i < 60; ++i) {
        const UINT id = static_cast<UINT>(1000 + i);
        lm.AddChild(id);
        // Each child keeps its left edge on the previous one's right and its
        // right edge at a distance from the container's: chains across the rows.
        const UINT base = (i % 6) ? static_cast<UINT>(1000 + i - 1) : 0;
        lm.SetSideConstraint(id, COXLayoutManager::OX_LMS_LEFT, base ? COXLayoutManager::OX_LMT_OPPOSITE : COXLayoutManager::OX_LMT_SAME, 10, base);
        lm.SetSideConstraint(id, COXLayoutManager::OX_LMS_RIGHT, COXLayoutManager::OX_LMT_SAME, -(5 - i % 6) * 120 - 10, 0);
        lm.SetSideConstraint(id, COXLayoutManager::OX_LMS_TOP, COXLayoutManager::OX_LMT_SAME, 10 + (i / 6) * 50, 0);
        lm.SetSideConstraint(id, COXLayoutManager::OX_LMS_BOTTOM, COXLayoutManager::OX_LMT_SAME, 50 + (i / 6) * 50, 0);
    }
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        benchmark::DoNotOptimize(lm.OnSize(flip ? 800 : 760, flip ? 600 : 560));
    }
    lm.Detach();
    frame->DestroyWindow();
    ht::PumpUntilIdle();
}
BENCHMARK(BM_LayoutManagerOnSize)->Unit(benchmark::kMicrosecond);

} // namespace
