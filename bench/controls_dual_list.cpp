// "Add All" in a dual list of 5,000 entries: every entry of the available
// list moves to the chosen one and both list boxes are filled again, as a
// script's dual-list dialog does with a long list of names. Each round
// starts from a freshly filled available list.
#include "controls/CDualListManager.h"

#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/controls/stdctrls.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a dialog from an in-memory template with two list boxes and four buttons, then has a list
// manager move every entry across. The ids below tie the template's list boxes to the look-ups
// that wrap them. Each round makes and fills a new manager with the timer paused, then issues the
// Add All command, while the dialog, names and item data are shared by all rounds.
constexpr UINT kAvailable = 1000, kChosen = 1001;

void BM_AddAll(benchmark::State& state)
{
    CWinApp app{u"DualListBench"};
    const int count = static_cast<int>(state.range(0));
    DLGTEMPLATE t;
    t.style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    t.cx = 300;
    t.cy = 200;
    t.title = u"Choose";
    const DWORD list = WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_EXTENDEDSEL;
    const DWORD button = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    t.items = {
        {u"ListBox", u"", kAvailable, 5, 5, 120, 180, list},
        {u"Button", u"Add", CDualListManager::IDC_ADD, 130, 5, 40, 14, button},
        {u"Button", u"Add all", CDualListManager::IDC_ADD_ALL, 130, 22, 40, 14, button},
        {u"Button", u"Remove", CDualListManager::IDC_REMOVE, 130, 39, 40, 14, button},
        {u"Button", u"Remove all", CDualListManager::IDC_REMOVE_ALL, 130, 56, 40, 14, button},
        {u"ListBox", u"", kChosen, 175, 5, 120, 180, list},
    };
    CDialog dialog;
    dialog.CreateIndirect(&t, nullptr);
    dialog.ShowWindow(SW_SHOW);
    CListBox available, chosen;
    // The wrappers borrow windows that the dialog created, so both are detached again before the
    // dialog is destroyed.
    available.Attach(::GetDlgItem(dialog.m_hWnd, kAvailable));
    chosen.Attach(::GetDlgItem(dialog.m_hWnd, kChosen));
    std::vector<std::u16string> names;
    // Entry 0 is "Entry A 0.0" and entry 27 is "Entry B 1.7". The pattern repeats after 260
    // entries, so 5,000 entries include many equal names and only their data pointers tell them
    // apart.
    for (int i = 0; i < count; ++i) names.push_back(u"Entry " + std::u16string(1, u'A' + i % 26) + u" " +
                                                    std::u16string(1, u'0' + (i / 26) % 10) + u"." +
                                                    std::u16string(1, u'0' + i % 10));
    // Sized once and never resized, so the addresses handed out as item data stay valid through
    // every round.
    std::vector<VARIANT> slots(static_cast<size_t>(count));
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<CDualListManager>();
        for (int i = 0; i < count; ++i)
            manager->AddAvailableItem(names[static_cast<size_t>(i)].c_str(), reinterpret_cast<DWORD_PTR>(&slots[i]));
        // The chosen list is passed before the available one.
        manager->Init(&dialog, &chosen, &available);
        state.ResumeTiming();
        // Passes the id and notification code of a button click straight to the manager, so no
        // message delivery is timed.
        manager->ProcessCommand(CDualListManager::IDC_ADD_ALL, BN_CLICKED);
        benchmark::DoNotOptimize(manager->m_chosen.size());
    }
    // The same list box serves every round, so the count matches only if refilling replaces the
    // old entries instead of adding to them.
    if (chosen.GetCount() != count) state.SkipWithError("not every entry moved");
    available.Detach();
    chosen.Detach();
    dialog.DestroyWindow();
    vesk::display::test::PumpUntilIdle();
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_AddAll)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
