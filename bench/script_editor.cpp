// The Editor script object from a JScript worker on a view of a 100,000-line
// file, while the user-interface thread waits in its message loop as the
// program's does:
// - copy: `editor.copy(n)` of one line; the median of the per-call times of
//   batches of 500 calls is reported as median_us (target: under 30 us);
// - insert: 10,000 one-line `insert` calls in one script call (one edit
//   batch, one undo step); the time of the call (target: under 1 s).
#include "bench/ShownEditorFile.h"
#include "bench/ScriptSite.h"

#include "app/shared/MainWndMessaging.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/base/handle.h"
#include "platform/com/ComPtr.h"
#include "platform/script/ScriptEngines.h"
#include "scriptobjects/data/CXEditor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct BigFile : ShownEditorFile {
    BigFile()
        : ShownEditorFile(
              "script_editor_bench.txt",
              [](std::ostream& out) {
                  for (int i = 0; i < 100000; ++i) out << "line " << i << " of the text in the file\n";
              },
              CSize(800, 600))
    {
    }
};

// Runs `work` on a worker thread with a started JScript engine that knows
// the view's Editor object as "editor", while this thread pumps. False when
// the worker hung or a script failed.
bool OnWorker(IDispatch* editor, const std::function<void(IActiveScriptParse*)>& work)
{
    HANDLE done = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    int errors = 0;
    std::thread worker([&] {
        CoInitialize(nullptr);
        {
            Site site(editor);
            CComPtr<IActiveScript> engine;
            CreateScriptEngine(u"JScript", &engine);
            CComPtr<IActiveScriptParse> parse;
            engine.QueryInterface(&parse);
            engine->SetScriptSite(&site);
            engine->AddNamedItem(u"editor", SCRIPTITEM_ISVISIBLE);
            engine->SetScriptState(SCRIPTSTATE_STARTED);
            work(parse);
            errors = site.errors;
            engine->Close();
        }
        CoUninitialize();
        ::SetEvent(done);
    });
    bool hung = false;
    for (;;) {
        const DWORD woke = ::MsgWaitForMultipleObjects(1, &done, FALSE, 60000, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) break;
        if (woke == WAIT_TIMEOUT) {
            hung = true;
            break;
        }
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    worker.join();
    ::CloseHandle(done);
    return !hung && errors == 0;
}

IDispatch* EditorOf(CSourceEdit* view)
{
    IDispatch* editor = nullptr;
    if (view) ::SendMessage(view->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor));
    return editor;
}

void BM_CopyOneLineFromJScriptWorker(benchmark::State& state)
{
    BigFile shown;
    IDispatch* editor = EditorOf(shown.view);
    if (!editor) {
        state.SkipWithError("the view did not open");
        return;
    }
    constexpr int kBatch = 500;
    std::vector<double> perCall;
    bool ok = true;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        ok = OnWorker(editor, [&](IActiveScriptParse* parse) {
                 for (int b = 0; b < 40; ++b) {
                     const std::u16string loop = u"var t = 0; for (var i = 0; i < 500; ++i) t += editor.copy((i * 197 + " +
                                                 vesk::Utf8ToUtf16(std::to_string(b * 500)) + u") % 100000).length; t";
                     const auto t0 = std::chrono::steady_clock::now();
                     CComVariant result;
                     parse->ParseScriptText(loop.c_str(), nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISEXPRESSION,
                                            &result, nullptr);
                     perCall.push_back(
                         std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / kBatch);
                 }
             }) && ok;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    editor->Release();
    if (!ok) state.SkipWithError("the script failed or hung");
    if (perCall.empty()) return;
    std::nth_element(perCall.begin(), perCall.begin() + perCall.size() / 2, perCall.end());
    state.counters["median_us"] = perCall[perCall.size() / 2];
}
BENCHMARK(BM_CopyOneLineFromJScriptWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TenThousandInsertsInOneScriptCall(benchmark::State& state)
{
    BigFile shown;
    IDispatch* editor = EditorOf(shown.view);
    if (!editor) {
        state.SkipWithError("the view did not open");
        return;
    }
    bool ok = true;
    double worst = 0;
    for (auto _ : state) {
        double seconds = 0;
        ok = OnWorker(editor, [&](IActiveScriptParse* parse) {
                 const auto t0 = std::chrono::steady_clock::now();
                 // One script call, as the host makes it: one edit batch.
                 BeginEditBatch();
                 parse->ParseScriptText(u"for (var i = 0; i < 10000; ++i) editor.insert(i * 7, 0, 'x');", nullptr,
                                        nullptr, nullptr, 0, 0, 0, nullptr, nullptr);
                 EndEditBatch();
                 seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
             }) && ok;
        worst = std::max(worst, seconds);
        state.SetIterationTime(seconds);
    }
    editor->Release();
    if (!ok) state.SkipWithError("the script failed or hung");
    state.counters["worst_s"] = worst;
}
BENCHMARK(BM_TenThousandInsertsInOneScriptCall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
