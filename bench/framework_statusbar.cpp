// The editor sets the caret pane and the message pane of the status bar on
// every caret move: two pane texts and the repaint that follows, on a bar of
// ten panes with the arrow bitmap on two of them and one pane in red.
#include "framework/statusbar/COXStatusBar.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/icon.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// The source tree's image, found from the benchmark's place in the build
// tree (<source>/build/<kind>/bench/).
std::string ArrowPath()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    for (auto dir = exe.parent_path(); !ec && dir.has_relative_path(); dir = dir.parent_path()) {
        const auto arrow = dir / "res" / "Images" / "PaneArrow.png";
        if (std::filesystem::exists(arrow)) return arrow.string();
    }
    return {};
}

std::string LookUp(HINSTANCE, LPCWSTR name, UINT)
{
    if (IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == 399) return ArrowPath();
    return {};
}

struct Bar {
    CWinApp app{u"StatusBarBench"};
    CFrameWnd* frame = nullptr;
    COXStatusBar bar;

    Bar()
    {
        vesk::gdi::SetImageResourceLookup(&LookUp);
        frame = new CFrameWnd;
        frame->Create(nullptr, u"Status", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 300));
        app.m_pMainWnd = frame;
        bar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR);
        static const UINT ids[10] = {ID_SEPARATOR,      ID_SEPARATOR,     ID_SEPARATOR,      ID_SEPARATOR,
                                     ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL, ID_INDICATOR_OVR,
                                     ID_INDICATOR_EXT,  ID_SEPARATOR};
        bar.SetIndicators(ids, 10);
        const int widths[4] = {-1, 200, 100, 40};
        for (int i = 1; i < 4; ++i) {
            UINT id = 0, style = 0;
            int width = 0;
            bar.GetPaneInfo(i, id, style, width);
            bar.SetPaneInfo(i, id, style, widths[i]);
        }
        if (!bar.SetPaneBitmap(1, 399) || !bar.SetPaneBitmap(3, 399)) std::fprintf(stderr, "no arrow bitmap\n");
        bar.SetPaneText(1, u"65001 (UTF-8)");
        bar.SetPaneText(3, u"UNIX");
        bar.SetPaneText(9, u"REC", RGB(255, 0, 0));
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        frame->UpdateWindow();
        vesk::display::test::PumpUntilIdle();
    }
    ~Bar()
    {
        frame->DestroyWindow();
        vesk::display::test::PumpUntilIdle();
        vesk::gdi::SetImageResourceLookup(nullptr);
    }
};

void BM_SetTwoPanesAndRepaint(benchmark::State& state)
{
    static Bar* fixture = new Bar; // kept for the process: the frame outlives every run
    COXStatusBar& bar = fixture->bar;
    int column = 1;
    for (auto _ : state) {
        CString caret, message;
        caret.Format(u"Ln 12, Col %d", column);
        message.Format(u"Column %d of a long line", column);
        ++column;
        bar.SetPaneText(2, caret);
        bar.SetPaneText(0, message);
        bar.UpdateWindow();
    }
}
BENCHMARK(BM_SetTwoPanesAndRepaint)->Unit(benchmark::kMicrosecond);

} // namespace
