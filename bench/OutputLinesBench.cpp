// Output lines from a worker: WriteOutput waits for the user-interface
// thread to append each line; PostOutputText only queues it.
#include "app/shared/MainWndMessaging.h"
#include "app/shared/OutputLines.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

std::atomic<long> g_receivedChars{0};
constexpr const char16_t* kLine = u"Compiling C:/work/project/src/Main.java\r\n";
constexpr long kLineLength = 41;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == UM_APPEND_OUTPUT) {
        g_receivedChars += reinterpret_cast<OutputRequest*>(lParam)->text.GetLength();
        return 0;
    }
    if (msg == UM_POST_OUTPUT_TEXT) {
        ReceivePostedOutputText(hwnd, reinterpret_cast<OutputRequest*>(lParam));
        return 0;
    }
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

// A user-interface thread with a main window that counts appended texts.
class UiThread {
public:
    UiThread()
    {
        std::promise<HWND> made;
        auto ready = made.get_future();
        thread_ = std::thread([this, &made] {
            WNDCLASS wc{};
            wc.lpfnWndProc = &Proc;
            wc.lpszClassName = u"VeskBenchMainFrame";
            ::RegisterClass(&wc);
            HWND hwnd = ::CreateWindow(u"VeskBenchMainFrame", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                       nullptr, nullptr, nullptr);
            wnd_.Attach(hwnd);
            made.set_value(hwnd);
            MSG msg;
            while (::GetMessage(&msg, nullptr, 0, 0)) ::DispatchMessage(&msg);
            wnd_.Detach();
            ::DestroyWindow(hwnd);
        });
        hwnd_ = ready.get();
        g_pMainFrame = &wnd_;
    }
    ~UiThread()
    {
        g_pMainFrame = nullptr;
        ::PostMessage(hwnd_, WM_QUIT, 0, 0);
        thread_.join();
    }

private:
    std::thread thread_;
    CWnd wnd_;
    HWND hwnd_ = nullptr;
};

void BM_WriteOutputFromWorker(benchmark::State& state)
{
    UiThread ui;
    for (auto _ : state) WriteOutput(kLine);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteOutputFromWorker);

void BM_PostOutputTextFromWorker(benchmark::State& state)
{
    UiThread ui;
    long posted = 0;
    g_receivedChars = 0;
    for (auto _ : state) {
        // A full queue refuses the post, as on Windows; only what was queued arrives.
        if (PostOutputText(kLine)) ++posted;
    }
    // Drained before the next run, so that the queue does not grow from run to run.
    while (g_receivedChars < posted * kLineLength) std::this_thread::yield();
    state.SetItemsProcessed(posted);
}
BENCHMARK(BM_PostOutputTextFromWorker);

} // namespace
