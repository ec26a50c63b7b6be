// The multi-column tree at scale: 100,000 items with five columns inserted
// under the expanded root, one page painted, a node of 10,000 children
// expanded in a tree of 100,000 rows, and those children sorted by a header
// click.
#include "controlpack/tree/COXTreeCtrl.h"
#include "controlpack/tree/COXTreeSubItem.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace ht = vesk::display::test;

namespace {

// Times insertion, painting, expansion and sorting by calling a tree control's methods directly,
// with no simulated input. The base fixture builds a shown frame holding a tree with five columns,
// and its Add method creates one filled item and appends it under a given parent. A derived
// fixture uses Add to prefill a large tree once the base constructor has made the control. Setup
// and teardown stay outside the timing, either before and after the loop or with the timer paused.
struct Bench {
    Bench()
    {
        static CWinApp* app = new CWinApp(u"TreeBench");
        (void)app;
        frame = new CFrameWnd;
        frame->Create(nullptr, u"Tree", WS_OVERLAPPEDWINDOW, CRect(0, 0, 700, 760));
        frame->ShowWindow(SW_SHOW);
        tree = std::make_unique<COXTreeCtrl>();
        tree->CreateTree(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, CRect(0, 0, 680, 720),
                         frame, 100, TVOXS_COLUMNHDR);
        tree->SetItemHeight(16);
        tree->SetColumnWidth(0, 200);
        // Column 0 is only given a width here, not inserted. The widths add up to 200 + 4 * 110 =
        // 640, which fits the 680 wide tree.
        for (int c = 1; c < 5; ++c) tree->CListCtrl::InsertColumn(c, u"Column", LVCFMT_LEFT, 110);
        ht::PumpUntilIdle();
    }
    ~Bench()
    {
        // The tree goes while its parent frame still exists. The loop below then removes leftover
        // messages without dispatching them, so the next fixture on this thread does not start
        // with them.
        tree.reset();
        frame->DestroyWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HTREEITEM Add(int i, HTREEITEM parent)
    {
        std::u16string text = u"item ";
        for (char ch : std::to_string(i)) text.push_back(static_cast<char16_t>(ch));
        auto* item = new COXTreeItem(text.c_str());
        // Sub-items cover columns 1 to 4, as the item's own text serves column 0. They must be
        // added before the next loop can fetch them by column.
        for (int c = 1; c < 5; ++c) item->subItems.Add(new COXTreeSubItem(c));
        for (int c = 1; c < 5; ++c) item->GetSubItem(c)->text = u"cell";
        return tree->InsertItemObject(item, parent, TVI_LAST);
    }
    CFrameWnd* frame = nullptr;
    std::unique_ptr<COXTreeCtrl> tree;
};

void BM_Insert100kFiveColumns(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<Bench>();
        state.ResumeTiming();
        for (int i = 0; i < 100000; ++i) b->Add(i, TVI_ROOT);
        state.PauseTiming();
        benchmark::DoNotOptimize(b->tree->GetItemCount());
        b.reset(); // the teardown is not what is measured
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Insert100kFiveColumns)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PaintOnePage(benchmark::State& state)
{
    Bench b;
    for (int i = 0; i < 1000; ++i) b.Add(i, TVI_ROOT);
    CRect client;
    b.tree->GetClientRect(&client);
    HDC dc = ::GetDC(b.tree->m_hWnd);
    for (auto _ : state) {
        // Forty rows of five columns through the tree's own row drawing.
        for (int row = 0; row < 40; ++row) {
            DRAWITEMSTRUCT dis{};
            dis.CtlType = ODT_LISTVIEW;
            dis.itemID = static_cast<UINT>(row);
            dis.itemAction = ODA_DRAWENTIRE;
            dis.hwndItem = b.tree->m_hWnd;
            dis.hDC = dc;
            // The rectangle and item data are fetched inside the loop, so their look-up counts
            // towards the page time.
            b.tree->CListCtrl::GetItemRect(row, &dis.rcItem, LVIR_BOUNDS);
            dis.itemData = static_cast<ULONG_PTR>(b.tree->GetItemData(row));
            b.tree->DrawItem(&dis);
        }
    }
    ::ReleaseDC(b.tree->m_hWnd, dc);
}
BENCHMARK(BM_PaintOnePage)->Unit(benchmark::kMillisecond);

// A tree of 100,000 rows whose middle node has 10,000 children.
struct BigTree : Bench {
    BigTree()
    {
        for (int i = 0; i < 45000; ++i) Add(i, TVI_ROOT);
        node = Add(-1, TVI_ROOT);
        // 7919 shares no factor with 10000, so this yields each number from 0 to 9999 once, in
        // scattered order: 0, 7919, 5838, 3757 and so on. The sort thus starts from unsorted,
        // distinct labels.
        for (int i = 0; i < 10000; ++i) Add((i * 7919) % 10000, node);
        for (int i = 0; i < 45000; ++i) Add(i, TVI_ROOT);
    }
    HTREEITEM node = nullptr;
};

void BM_Expand10kIn100kRows(benchmark::State& state)
{
    BigTree b;
    for (auto _ : state) {
        b.tree->Expand(b.node, TVE_EXPAND);
        state.PauseTiming();
        // Collapsing with the timer paused gives the next round a closed node to expand again.
        b.tree->Expand(b.node, TVE_COLLAPSE);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Expand10kIn100kRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortTenThousandByHeaderClick(benchmark::State& state)
{
    BigTree b;
    b.tree->Expand(b.node, TVE_EXPAND);
    bool ascending = true;
    for (auto _ : state) {
        // What a header click does: sort the node's children by the column.
        b.tree->SortChildren(b.node, 0, ascending);
        // Without the flip, later rounds would sort children already in the requested order.
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortTenThousandByHeaderClick)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
