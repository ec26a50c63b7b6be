// The window tabs over 100 MDI child frames: a pass of UpdateContents when
// nothing changed (it runs whenever the children or their titles may have
// changed, so at least once per activation or title change) asks every
// child for its title and finds its tab, and must leave the frame's layout
// alone.
#include "framework/tabs/COXTabClientWnd.h"
#include "platform/mfc/afxwin.h"
#include "platform/win/commctrl/commctrl.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kChildren = 100;

struct Scene {
    CWinApp app{u"TabsBench"};
    CMDIFrameWnd* frame = nullptr;
    COXTabClientWnd tabs;

    Scene()
    {
        ::InitCommonControls();
        frame = new CMDIFrameWnd;
        if (!frame->Create(nullptr, u"Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 1200, 800))) {
            std::fprintf(stderr, "no frame\n");
            return;
        }
        app.m_pMainWnd = frame;
        for (int i = 0; i < kChildren; ++i) {
            auto* child = new CMDIChildWnd;
            const std::u16string title = u"Document " + std::u16string(1, u'A' + i % 26) + u"-" +
                                         std::u16string(1, u'0' + i / 26) + u".txt";
            child->Create(nullptr, title.c_str(), WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CFrameWnd::rectDefault,
                          frame);
        }
        if (!tabs.Attach(frame, 0x243)) std::fprintf(stderr, "tabs not attached\n");
    }
};

Scene& TheScene()
{
    static Scene* scene = new Scene;
    return *scene;
}

void BM_UpdateContentsUnchanged(benchmark::State& state)
{
    Scene& scene = TheScene();
    COXTabWorkspace& workspace = scene.tabs.m_workspace;
    workspace.UpdateContents(TRUE);
    if (workspace.GetEntryCount() != kChildren) {
        state.SkipWithError("not every child has its tab");
        return;
    }
    for (auto _ : state) workspace.UpdateContents(FALSE);
    state.counters["tabs"] = workspace.GetEntryCount();
}
BENCHMARK(BM_UpdateContentsUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace
