// What every start and close of the program pays for the Customize dialog:
// the main window constructs its manager (the dialog's members and its
// 32x32 icon list), asks it to save its pages when it closes (there are
// none) and destroys it. The whole round must stay well under a
// millisecond.
#include "framework/customize/COXCustomizeManager.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/commctrl_common.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

void BM_CustomizeManagerConstructSaveDestroy(benchmark::State& state)
{
    auto app = std::make_unique<CWinApp>(u"CustomizeBench");
    ::InitCommonControls();
    for (auto _ : state) {
        std::optional<COXCustomizeManager> manager;
        manager.emplace();
        benchmark::DoNotOptimize(manager->SaveAllPages());
        manager.reset();
    }
}
BENCHMARK(BM_CustomizeManagerConstructSaveDestroy)->Unit(benchmark::kMicrosecond);

void BM_CustomizeManagerEmptySave(benchmark::State& state)
{
    auto app = std::make_unique<CWinApp>(u"CustomizeBench");
    COXCustomizeManager manager;
    for (auto _ : state) benchmark::DoNotOptimize(manager.SaveAllPages());
}
BENCHMARK(BM_CustomizeManagerEmptySave)->Unit(benchmark::kMicrosecond);

} // namespace
