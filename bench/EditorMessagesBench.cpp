// The round trip of an editor message from a worker thread: the worker
// sends UM_EDITOR_GET_LINE_LENGTH to a view whose thread waits in its
// message loop, as a script thread asks an editor. The median of the single
// round trips is reported as median_us (target: below 20 microseconds).
#include "bench/ShownEditorFile.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/EditorMessages.h"
#include "platform/base/handle.h"
#include "platform/base/utf.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxwin.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace test = vesk::display::test;

namespace {

// A file of 1000 lines shown in a view of a frame.
struct ShownFile : ShownEditorFile {
    ShownFile()
        : ShownEditorFile(
              "editor_messages_bench.txt",
              [](std::ostream& out) {
                  for (int i = 0; i < 1000; ++i) out << "line " << i << " of the text\n";
              },
              CSize(800, 600))
    {
    }
};

void BM_GetLineLengthFromWorker(benchmark::State& state)
{
    ShownFile shown;
    if (!shown.view) {
        state.SkipWithError("the view did not open");
        return;
    }
    const HWND hwnd = shown.view->m_hWnd;
    constexpr int kBatch = 2000;
    std::vector<double> all;
    bool wrong = false;
    for (auto _ : state) {
        std::vector<double> batch(kBatch);
        HANDLE done = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
        const auto started = std::chrono::steady_clock::now();
        std::thread worker([&] {
            for (int i = 0; i < kBatch; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                const LRESULT length = ::SendMessage(hwnd, UM_EDITOR_GET_LINE_LENGTH, 0, i % 1000);
                batch[size_t(i)] =
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
                if (length <= 0) wrong = true;
            }
            ::SetEvent(done);
        });
        // The user-interface thread waits for input as its idle loop does;
        // sent messages are answered inside the wait.
        for (;;) {
            const DWORD woke = ::MsgWaitForMultipleObjects(1, &done, FALSE, 10000, QS_ALLINPUT);
            if (woke == WAIT_OBJECT_0) break;
            if (woke == WAIT_TIMEOUT) {
                wrong = true; // a hung worker: the join below shows it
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
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        all.insert(all.end(), batch.begin(), batch.end());
    }
    if (wrong) state.SkipWithError("a line length was not answered");
    if (all.empty()) return;
    std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
    state.counters["median_us"] = all[all.size() / 2];
    state.SetItemsProcessed(int64_t(all.size()));
}
BENCHMARK(BM_GetLineLengthFromWorker)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
