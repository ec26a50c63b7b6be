// The idle update of the toolbars with nothing changed: three cool toolbars
// of thirty buttons each, every button enabled by an update handler of the
// frame, one bar with a checked button. Each pass asks every handler and
// must leave the controls untouched.
#include "framework/toolbar/COXCoolToolBar.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/toolbar.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr UINT kFirst = 41000;
constexpr int kBars = 3, kButtons = 30;

class CBenchFrame : public CFrameWnd {
public:
    afx_msg void OnUpdateButton(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(TRUE);
        if (pCmdUI->m_nID == kFirst + 5) pCmdUI->SetCheck(1);
    }
    afx_msg void OnButton(UINT) {}
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBenchFrame, CFrameWnd)
    ON_UPDATE_COMMAND_UI_RANGE(kFirst, kFirst + kBars * kButtons, OnUpdateButton)
    ON_COMMAND_RANGE(kFirst, kFirst + kBars * kButtons, OnButton)
END_MESSAGE_MAP()

struct Bars {
    CWinApp app{u"ToolbarIdleBench"};
    CBenchFrame* frame = nullptr;
    COXCoolToolBar bars[kBars];
    HIMAGELIST images = nullptr;

    Bars()
    {
        frame = new CBenchFrame;
        frame->Create(nullptr, u"Toolbars", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 300));
        app.m_pMainWnd = frame;
        images = ImageList_Create(16, 15, ILC_COLOR24, kButtons, 0);
        for (int b = 0; b < kBars; ++b) {
            bars[b].Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, AFX_IDW_TOOLBAR + 10 + b);
            bars[b].SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
            std::vector<TBBUTTON> buttons(kButtons);
            for (int i = 0; i < kButtons; ++i) {
                TBBUTTON& t = buttons[static_cast<size_t>(i)];
                const bool separator = i % 6 == 5;
                t.iBitmap = separator ? 8 : i;
                t.idCommand = separator ? 0 : static_cast<int>(kFirst + b * kButtons + i);
                t.fsState = TBSTATE_ENABLED;
                t.fsStyle = separator ? TBSTYLE_SEP : TBSTYLE_BUTTON;
                t.iString = -1;
            }
            bars[b].SendMessage(TB_ADDBUTTONSW, kButtons, reinterpret_cast<LPARAM>(buttons.data()));
        }
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        frame->UpdateWindow();
        // The first pass sets the checked button; later ones change nothing.
        for (auto& bar : bars) bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        vesk::display::test::PumpUntilIdle();
    }
};

void BM_IdleUpdateThreeToolbarsUnchanged(benchmark::State& state)
{
    static Bars* fixture = new Bars; // kept for the process: the frame outlives every run
    for (auto _ : state) {
        for (auto& bar : fixture->bars) bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    }
}
BENCHMARK(BM_IdleUpdateThreeToolbarsUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace
