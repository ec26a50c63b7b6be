// The tab view container's page switch: the page left hidden, the page
// shown laid out with its scroll bars taken over, the strip repainted, and
// the posted preview message read; and filling a container with twelve
// pages (each insertion remeasures the tab row) and emptying it again.
#include "framework/tabs/COXTabViewContainer.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxwin.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sets up a visible popup window with a tab container filling it, and makes the plain scrolling
// windows that serve as pages. Each benchmark builds one on its stack, takes pages from NewPage
// and puts them into box itself. The application object is declared first, so it exists before the
// windows and is destroyed after them.
struct Stage {
    Stage()
    {
        top.CreateEx(0, AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)), u"Bench",
                     WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, CRect(0, 0, 800, 400), nullptr, 0);
        box.CreateContainer(&top, 0, 0, 800, 400, WS_CHILD | WS_VISIBLE, 100);
    }
    ~Stage()
    {
        // The windows go first and their CWnd objects after: destroying the container takes its
        // child windows along, and only then are the page objects deleted.
        box.DestroyWindow();
        pages.clear();
        top.DestroyWindow();
        vesk::display::test::PumpUntilIdle();
    }
    CWnd* NewPage()
    {
        // The stage keeps ownership, so the returned pointer is good only as long as the stage
        // lives.
        pages.push_back(std::make_unique<CWnd>());
        CWnd* page = pages.back().get();
        page->CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)), u"",
                       WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, CRect(0, 0, 10, 10), &box, 0);
        // A range of 2,000 against a page of 300 gives both bars something to scroll.
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 2000, 300, 0, 0};
        page->SetScrollInfo(SB_VERT, &si, FALSE);
        page->SetScrollInfo(SB_HORZ, &si, FALSE);
        return page;
    }
    CWinApp app{u"TabBench"};
    CWnd top;
    std::vector<std::unique_ptr<CWnd>> pages;
    COXTabViewContainer box;
};

void BM_TabContainerPageSwitch(benchmark::State& state)
{
    Stage stage;
    for (int i = 0; i < 5; ++i)
        stage.box.InsertPage(i, stage.NewPage(), (u"Page " + std::u16string(1, char16_t(u'1' + i))).c_str());
    vesk::display::test::PumpUntilIdle();
    int next = 0;
    for (auto _ : state) {
        stage.box.SetActivePageIndex(next);
        // Pumped inside the timed loop, so the messages posted by the switch count towards it.
        vesk::display::test::PumpUntilIdle();
        next = (next + 1) % 5;
    }
    if (stage.box.GetActivePageIndex() < 0) state.SkipWithError("no page active");
}
BENCHMARK(BM_TabContainerPageSwitch)->Unit(benchmark::kMicrosecond);

void BM_TabContainerFillAndEmptyTwelvePages(benchmark::State& state)
{
    Stage stage;
    std::vector<CWnd*> windows;
    // Made once and inserted again on every pass, so creating windows isn't timed.
    for (int i = 0; i < 12; ++i) windows.push_back(stage.NewPage());
    for (auto _ : state) {
        for (int i = 0; i < 12; ++i) stage.box.InsertPageInactive(i, windows[i], u"Find In Files");
        while (stage.box.GetPageCount() > 0) stage.box.DeletePage(stage.box.GetPageCount() - 1, FALSE);
    }
    vesk::display::test::PumpUntilIdle();
}
BENCHMARK(BM_TabContainerFillAndEmptyTwelvePages)->Unit(benchmark::kMicrosecond);

} // namespace
