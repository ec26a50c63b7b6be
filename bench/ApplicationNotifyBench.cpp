// "editor.activated" posted to the real main window with ten scripts
// registered for it, each already loaded (target: under 2 ms from the post
// to the last OnNotify). Each script tells which one it was through an
// event; the last one's number is checked after every post.
#include "bench/MainWindowSite.h"

#include "app/shared/EventScripts.h"
#include "app/shell/AppFolders.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "scripting/CXApplication.h"
#include "scripting/objects/ApplicationMemberTable.h"
#include "scripting/objects/ScriptingLifecycle.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr int kScripts = 10;

void Pump()
{
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

long LastTold()
{
    VARIANT v = GetScriptEvent(u"told", u"bench");
    const long n = v.vt == VT_I4 ? v.lVal : (v.vt == VT_R8 ? static_cast<long>(v.dblVal) : -1);
    VariantClear(&v);
    return n;
}

void BM_EditorActivatedToTenScripts(benchmark::State& state)
{
    CoInitialize(nullptr);
    const fs::path dir = UseScratchToolsAndDataFolders("vesk_bench_notify");
    CMainFrame* frame = MainWindow();
    if (!frame) {
        state.SkipWithError("no main window");
        return;
    }
    for (int i = 1; i <= kScripts; ++i) {
        const fs::path file = dir / ("told" + std::to_string(i) + ".script");
        std::ofstream(file) << "!!script\nfunction OnNotify(name, editor) {\n  Application.setEvent('told', " << i
                            << ");\n}\n!!/script\n";
        AppendNotifyScript(u"editor.activated", vesk::Utf8ToUtf16(file.string()));
    }
    // The first notification loads every script: the program's scripts are
    // cached by the time a user switches editors.
    PostNotificationDispatch(nullptr, u"editor.activated");
    Pump();
    if (LastTold() != kScripts) state.SkipWithError("the scripts were not told");
    for (auto _ : state) {
        PostNotificationDispatch(nullptr, u"editor.activated");
        Pump();
        state.PauseTiming();
        if (LastTold() != kScripts) {
            state.SkipWithError("the last script was not told");
            break;
        }
        state.ResumeTiming();
    }
    ClearNotifyScripts();
    ClearScriptEvents();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
BENCHMARK(BM_EditorActivatedToTenScripts)->Unit(benchmark::kMicrosecond);

} // namespace
