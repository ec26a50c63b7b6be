// Window messages: a cross-thread SendMessage round trip (target: under 20
// microseconds median) and posting then dispatching 10,000 messages.
#include "platform/base/synch.h"
#include "platform/base/thread.h"
#include "platform/win/winuser.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

LRESULT CALLBACK CountingProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_USER) return static_cast<LRESULT>(wp) + 1;
    return DefWindowProc(hwnd, msg, wp, lp);
}

void RegisterBenchClass()
{
    static bool done = [] {
        WNDCLASS wc{};
        wc.lpfnWndProc = CountingProc;
        wc.lpszClassName = u"BenchWnd";
        return RegisterClass(&wc) != 0;
    }();
    (void)done;
}

// The receiving window lives on a thread that waits in GetMessage.
void BM_CrossThreadSendMessage(benchmark::State& state)
{
    RegisterBenchClass();
    std::atomic<HWND> target{nullptr};
    std::atomic<DWORD> tid{0};
    std::thread owner([&] {
        HWND h = CreateWindowEx(0, u"BenchWnd", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        tid = GetCurrentThreadId();
        target = h;
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
        DestroyWindow(h);
    });
    while (!target.load()) std::this_thread::yield();
    WPARAM i = 0;
    for (auto _ : state) {
        LRESULT r = SendMessage(target.load(), WM_USER, i, 0);
        if (r != static_cast<LRESULT>(i) + 1) state.SkipWithError("wrong answer");
        ++i;
    }
    PostThreadMessage(tid.load(), WM_QUIT, 0, 0);
    owner.join();
}
BENCHMARK(BM_CrossThreadSendMessage)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

// Four threads sending at once to one window whose thread waits in
// GetMessage (the shape of workers writing output lines): the time per
// message, every sender waiting for each answer.
void BM_FourSendersOneReceiver(benchmark::State& state)
{
    RegisterBenchClass();
    std::atomic<HWND> target{nullptr};
    std::atomic<DWORD> tid{0};
    std::thread owner([&] {
        HWND h = CreateWindowEx(0, u"BenchWnd", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        tid = GetCurrentThreadId();
        target = h;
        MSG m;
        while (GetMessage(&m, nullptr, 0, 0) > 0) DispatchMessage(&m);
        DestroyWindow(h);
    });
    while (!target.load()) std::this_thread::yield();
    constexpr int kSenders = 4, kEach = 10000;
    for (auto _ : state) {
        std::atomic<int> wrong{0};
        std::vector<std::thread> senders;
        for (int t = 0; t < kSenders; ++t)
            senders.emplace_back([&] {
                for (int i = 0; i < kEach; ++i)
                    if (SendMessage(target.load(), WM_USER, static_cast<WPARAM>(i), 0) != i + 1) ++wrong;
            });
        for (auto& s : senders) s.join();
        if (wrong) state.SkipWithError("wrong answer");
    }
    state.SetItemsProcessed(state.iterations() * kSenders * kEach);
    PostThreadMessage(tid.load(), WM_QUIT, 0, 0);
    owner.join();
}
BENCHMARK(BM_FourSendersOneReceiver)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// 10,000 PostMessage calls to an own window, then reading and dispatching them.
void BM_Post10000ThenDispatch(benchmark::State& state)
{
    RegisterBenchClass();
    HWND h = CreateWindowEx(0, u"BenchWnd", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) PostMessage(h, WM_USER, static_cast<WPARAM>(i), 0);
        MSG m;
        int n = 0;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessage(&m);
            ++n;
        }
        if (n != 10000) state.SkipWithError("messages lost");
    }
    DestroyWindow(h);
}
BENCHMARK(BM_Post10000ThenDispatch)->Unit(benchmark::kMillisecond);

} // namespace
