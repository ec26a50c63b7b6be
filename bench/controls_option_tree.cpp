// The option tree on the headless display: a repaint of the rows of a tree
// with 10,000 expanded rows of which one page shows, and the insertion of
// 10,000 items (100 categories of 99 rows each) into a shown tree.
#include "controls/optiontree/COptionTree.h"
#include "controls/optiontree/COptionTreeItem.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxwin.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace test = vesk::display::test;

namespace {

// Times repainting and filling an option tree inside a visible owner window. The fixture creates
// the window, places the tree in it and pumps messages until idle, and Fill then adds the items.
// The paint benchmark fills one tree before its loop, whereas the insertion benchmark needs a new,
// empty one each round. On teardown the owner window is destroyed while the tree object is still
// alive.
struct ShownTree {
    CWnd owner;
    std::unique_ptr<COptionTree> tree = std::make_unique<COptionTree>();
    ShownTree()
    {
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
        owner.CreateEx(0, cls, u"Options", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 420, 700, nullptr, nullptr);
        tree->Create(CRect(0, 0, 400, 640), &owner);
        tree->LayoutPanes(&owner);
        test::PumpUntilIdle();
    }
    ~ShownTree()
    {
        owner.DestroyWindow();
        tree.reset();
    }
    // 100 expanded categories of 99 labelled rows.
    void Fill()
    {
        // Each category is inserted before its rows because they name it as their parent. That
        // makes 100 * (1 + 99) = 10,000 items.
        for (int c = 0; c < 100; ++c) {
            auto* category = new COptionTreeItem;
            category->SetLabelText(u"Category");
            category->SetCategory(TRUE);
            tree->InsertItem(nullptr, category);
            for (int r = 0; r < 99; ++r) {
                auto* row = new COptionTreeItem;
                row->SetLabelText(u"A row of options");
                tree->InsertItem(category, row);
            }
        }
    }
};

void BM_PaintTenThousandExpandedRows(benchmark::State& state)
{
    ShownTree shown;
    shown.Fill();
    shown.tree->ExpandAllItems();
    // Finishes work left by filling and expanding, so that it does not land in the first timed
    // repaint.
    test::PumpUntilIdle();
    CWnd* list = shown.tree->GetListWindow();
    for (auto _ : state) {
        list->InvalidateRect(nullptr, FALSE);
        // Has the invalidated list paint at once, within this round, instead of when messages are
        // next pumped.
        list->UpdateWindow();
    }
}
BENCHMARK(BM_PaintTenThousandExpandedRows)->Unit(benchmark::kMillisecond);

void BM_InsertTenThousandItems(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownTree>();
        state.ResumeTiming();
        shown->Fill();
        // Pumped with the timer running, so layout or painting that the insertions left pending is
        // counted too.
        test::PumpUntilIdle();
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertTenThousandItems)->Unit(benchmark::kMillisecond);

} // namespace
