// The column ruler of a wide editor window on the headless display: the
// scroll position moves by one character and the ruler strip (2000 pixels
// of ticks and numbers) is read again and repainted, as on every sideways
// scroll of the editor.
#include "framework/hooks/COXRulerOrganizer.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxwin.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_CharacterRulerRepaintAfterScroll(benchmark::State& state)
{
    auto app = std::make_unique<CWinApp>(u"RulersBench");
    CWnd wnd;
    if (!wnd.CreateEx(0, AfxRegisterWndClass(0), u"Ruled", WS_POPUP | WS_VISIBLE | WS_HSCROLL,
                      CRect(0, 0, 2000, 300), nullptr, 0)) {
        state.SkipWithError("no window");
        return;
    }
    COXRulerOrganizer rulers;
    rulers.Attach(&wnd, FALSE);
    LOGFONT lf{};
    lf.lfHeight = -13;
    ::lstrcpyn(lf.lfFaceName, u"Monospace", LF_FACESIZE);
    rulers.m_horzRuler.SetScaleAndFont(43, &lf, RGB(232, 232, 232), RGB(0, 128, 0));
    rulers.m_horzRuler.m_nUnits = 8;
    vesk::display::test::PumpUntilIdle();
    SCROLLINFO si{sizeof(si), SIF_RANGE | SIF_POS | SIF_PAGE, 0, 100000, 1900, 43, 0};
    int step = 0;
    for (auto _ : state) {
        si.nPos = 43 + 8 * (step++ % 500);
        wnd.SetScrollInfo(SB_HORZ, &si, FALSE);
        rulers.UpdateScrollOffsets();  // reads the position and repaints the strip at once
    }
    rulers.Detach();
    wnd.DestroyWindow();
    CWnd::DeleteTempMap();
}
BENCHMARK(BM_CharacterRulerRepaintAfterScroll)->Unit(benchmark::kMicrosecond);

} // namespace
