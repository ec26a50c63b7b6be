// The menu bar: from the request to open a popup to the popup painted and
// waiting for input (the frame's first idle call inside the popup's loop),
// and the idle update of a frame with the menu bar and three toolbars of
// thirty buttons each when nothing changed.
#include "framework/menus/COXMenuBar.h"

#include "platform/display/HeadlessTest.h"
#include "platform/gdi/imagelist.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/commctrl/toolbar.h"
#include "platform/win/menus/menus.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

// Toolbar command ids count up from here without gaps between bars, so one range in the message
// map can serve them all.
constexpr UINT kFirst = 41000;
constexpr int kBars = 3, kButtons = 30;

using Clock = std::chrono::steady_clock;

class CMenuBenchFrame : public CMDIFrameWnd {
public:
    // A menu's modal loop sends WM_ENTERIDLE to its owner when it has no messages left, which is
    // after the popup has painted. The first one takes the time and closes the menu, and that lets
    // DropDownItem return to the benchmark.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_ENTERIDLE && wParam == MSGF_MENU) {
            // Only the first idle call counts; a later one before the loop ends must not move the
            // time.
            if (!stopped) {
                painted = Clock::now();
                stopped = true;
            }
            ::EndMenu();
            return 0;
        }
        return CMDIFrameWnd::WindowProc(message, wParam, lParam);
    }
    afx_msg void OnUpdateButton(CCmdUI* pCmdUI)
    {
        pCmdUI->Enable(TRUE);
        if (pCmdUI->m_nID == kFirst + 5) pCmdUI->SetCheck(1);
    }
    afx_msg void OnButton(UINT) {}
    Clock::time_point painted;
    // Cleared by the benchmark before each popup; still false afterwards means that painted holds
    // no time for this run.
    bool stopped = false;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMenuBenchFrame, CMDIFrameWnd)
    ON_UPDATE_COMMAND_UI_RANGE(kFirst, kFirst + kBars * kButtons, OnUpdateButton)
    ON_COMMAND_RANGE(kFirst, kFirst + kBars * kButtons, OnButton)
END_MESSAGE_MAP()

struct Scene {
    CWinApp app{u"MenuBarBench"};
    CMenuBenchFrame* frame = nullptr;
    COXMenuBar menuBar;
    COXCoolToolBar bars[kBars];
    HIMAGELIST images = nullptr;
    HMENU menu = nullptr;

    Scene()
    {
        frame = new CMenuBenchFrame;
        frame->Create(nullptr, u"Menus", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1200, 600));
        app.m_pMainWnd = frame;
        // With automatic enabling on, MFC would grey the menu commands, since the 42000 ids have
        // no handler in the message map above.
        frame->m_bAutoMenuEnable = FALSE;
        menu = ::CreateMenu();
        const char16_t* tops[] = {u"&File", u"&Edit", u"&Search", u"&View", u"&Project", u"&Tools", u"&Window",
                                  u"&Help"};
        for (const char16_t* top : tops) {
            HMENU popup = ::CreatePopupMenu();
            for (int i = 0; i < 20; ++i) {
                // Every fifth entry is a separator (4, 9, 14 and 19), which leaves 16 commands in
                // each popup.
                if (i % 5 == 4) ::AppendMenu(popup, MF_SEPARATOR, 0, nullptr);
                else ::AppendMenu(popup, MF_STRING, 42000 + i, u"&Command with a name\tCtrl+Shift+F12");
            }
            ::AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), top);
        }
        menuBar.Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, 0xE810);
        menuBar.SetMenu(menu);
        images = ImageList_Create(16, 15, ILC_COLOR24, kButtons, 0);
        for (int b = 0; b < kBars; ++b) {
            bars[b].Create(frame, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM, AFX_IDW_TOOLBAR + 10 + b);
            bars[b].SendMessage(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
            std::vector<TBBUTTON> buttons(kButtons);
            for (int i = 0; i < kButtons; ++i) {
                TBBUTTON& t = buttons[static_cast<size_t>(i)];
                // Positions 5, 11, 17, 23 and 29 are separators, so a bar has 25 real buttons out
                // of 30.
                const bool separator = i % 6 == 5;
                // For a separator this field is its width in pixels, not an image index.
                t.iBitmap = separator ? 8 : i;
                // Button 3 of the second bar gets 41000 + 1 * 30 + 3 = 41033. Separators use up a
                // number in the count but carry the id 0.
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
        // The first pass may still change button states. Running it here means the idle benchmark
        // measures passes that find nothing to change.
        IdlePass();
        vesk::display::test::PumpUntilIdle();
    }
    // Sends the bars the message MFC sends them when the program goes idle. TRUE asks for commands
    // without a handler to be disabled.
    void IdlePass()
    {
        menuBar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        for (auto& bar : bars) bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    }
};

// Both benchmarks share this scene, and the library may call each function several times, so the
// windows are built once.
Scene& TheScene()
{
    static Scene* scene = new Scene; // kept for the process: the frame outlives every run
    return *scene;
}

void BM_MenuBarDropDownToPaintedPopup(benchmark::State& state)
{
    Scene& scene = TheScene();
    int item = 0;
    for (auto _ : state) {
        scene.frame->stopped = false;
        const auto start = Clock::now();
        scene.menuBar.DropDownItem(item);
        // Without this check a popup that never went idle would be timed with the painted value of
        // an earlier run.
        if (!scene.frame->stopped) {
            state.SkipWithError("the popup never went idle");
            break;
        }
        // The time ends at the idle call, so closing the popup and the pumping below are left out.
        state.SetIterationTime(std::chrono::duration<double>(scene.frame->painted - start).count());
        vesk::display::test::PumpUntilIdle();
        // Steps through the eight top-level menus, 7 being followed by 0.
        item = (item + 1) % 8;
    }
}
// Manual time is needed for the values given to SetIterationTime to be used.
BENCHMARK(BM_MenuBarDropDownToPaintedPopup)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_IdleUpdateMenuBarAndThreeToolbarsUnchanged(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) scene.IdlePass();
}
BENCHMARK(BM_IdleUpdateMenuBarAndThreeToolbarsUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace
