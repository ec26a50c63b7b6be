// Cross-thread round trips through the wait core. A cross-thread SendMessage
// is one such round trip; its target is under 20 microseconds.
#include "platform/base/Waitable.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

// Two auto-reset events bounced between this thread and a partner.
void BM_EventPingPong(benchmark::State& state)
{
    HANDLE ping = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE pong = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::atomic<bool> stop{false};
    std::thread partner([&] {
        while (WaitForSingleObject(ping, INFINITE) == WAIT_OBJECT_0 && !stop) SetEvent(pong);
    });
    for (auto _ : state) {
        SetEvent(ping);
        WaitForSingleObject(pong, INFINITE);
    }
    stop = true;
    SetEvent(ping);
    partner.join();
    CloseHandle(ping);
    CloseHandle(pong);
}
BENCHMARK(BM_EventPingPong)->UseRealTime();

// The shape of a sent message: the sender raises a flag in the receiver's
// queue and wakes it; the receiver, in a message wait, serves it and signals
// the sender's reply event.
class BenchQueue : public vesk::ThreadQueueHook {
public:
    std::atomic<int> pending{0};
    HANDLE reply = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ~BenchQueue() override { CloseHandle(reply); }
    bool HasInput(DWORD, DWORD) override { return false; }
    void ServeSentMessages() override
    {
        if (pending.exchange(0)) SetEvent(reply);
    }
};

void BM_SentMessageRoundTrip(benchmark::State& state)
{
    BenchQueue queue;
    HANDLE quit = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> receiverId{0};
    std::thread receiver([&] {
        vesk::SetThreadQueueHook(&queue);
        receiverId = GetCurrentThreadId();
        while (MsgWaitForMultipleObjects(1, &quit, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        }
        vesk::SetThreadQueueHook(nullptr);
    });
    while (!receiverId) std::this_thread::yield();
    for (auto _ : state) {
        queue.pending = 1;
        vesk::WakeThread(receiverId);
        WaitForSingleObject(queue.reply, INFINITE);
    }
    SetEvent(quit);
    receiver.join();
    CloseHandle(quit);
}
BENCHMARK(BM_SentMessageRoundTrip)->UseRealTime();

} // namespace
