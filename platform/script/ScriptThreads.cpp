#include "platform/script/ScriptThreads.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vesk::jscript {
// Ends the calling thread's script context now rather than at thread exit,
// so that whoever waits for the thread knows the context is gone.
void EndThreadContext();
// Makes the calling thread's script context now, if it has none.
bool PrepareThreadContext();
} // namespace vesk::jscript

namespace vesk::script {

namespace {

// Idle workers beyond this many end at once instead of waiting.
constexpr int kMaxIdle = 4;
constexpr int kReady = kWarmScriptThreads;

struct Pool {
    std::mutex lock;
    std::condition_variable wake;  // a run was handed out, or the pool ends
    std::condition_variable ended; // an idle worker ended
    std::deque<std::function<void()>> queue;
    int idle = 0; // waiting for a run
    int live = 0; // workers whose context may still exist
    bool closing = false;
    bool keepWarm = false; // the last idle workers wait without a timeout
    std::chrono::milliseconds idleTimeout{30000};
};

Pool& ThePool()
{
    // Outlives every static destructor: the process-end handler uses it.
    static Pool* pool = new Pool;
    return *pool;
}

void Worker(std::function<void()> work)
{
    Pool& p = ThePool();
    for (;;) {
        work();
        work = nullptr;
        std::unique_lock lock(p.lock);
        if (p.closing || p.idle >= kMaxIdle)
            break;
        ++p.idle;
        // The timeout is read again on each wake, so a changed one counts.
        const auto since = std::chrono::steady_clock::now();
        while (!p.closing && p.queue.empty()) {
            // One worker, its context made, stays for the next run while
            // the program asks for it; others end after the timeout.
            if (p.keepWarm && p.idle <= kReady) {
                p.wake.wait(lock);
                continue;
            }
            if (std::chrono::steady_clock::now() >= since + p.idleTimeout) break;
            p.wake.wait_until(lock, since + p.idleTimeout);
        }
        --p.idle;
        if (p.queue.empty())
            break;
        work = std::move(p.queue.front());
        p.queue.pop_front();
    }
    vesk::jscript::EndThreadContext();
    std::lock_guard lock(p.lock);
    --p.live;
    p.ended.notify_all();
}

} // namespace

// Starts a worker for the work; false when no thread could be started.
bool StartWorker(Pool& p, std::function<void()> work)
{
    {
        std::lock_guard lock(p.lock);
        ++p.live;
    }
    try {
        std::thread(Worker, std::move(work)).detach();
    } catch (...) {
        std::lock_guard lock(p.lock);
        --p.live;
        return false;
    }
    return true;
}

bool RunOnScriptThread(std::function<void()> work)
{
    Pool& p = ThePool();
    bool handedOut = false, spareWanted = false;
    {
        std::lock_guard lock(p.lock);
        if (p.closing)
            return false; // the process is ending: no engine may start any more
        // Only as many queued runs as idle workers to take them.
        if (p.idle > static_cast<int>(p.queue.size())) {
            p.queue.push_back(std::move(work));
            p.wake.notify_one();
            handedOut = true;
        }
        // Kept warm, a run that takes the last ready worker (or finds none)
        // has a new one made ready beside it: a run the script starts next
        // (a script running another) finds it.
        spareWanted = p.keepWarm && p.idle - static_cast<int>(p.queue.size()) < kReady;
    }
    if (spareWanted) StartWorker(p, [] { vesk::jscript::PrepareThreadContext(); });
    return handedOut || StartWorker(p, std::move(work));
}

int IdleScriptThreads()
{
    Pool& p = ThePool();
    std::lock_guard lock(p.lock);
    return p.idle - static_cast<int>(p.queue.size());
}

bool EndScriptThreads(int timeoutMs)
{
    Pool& p = ThePool();
    std::unique_lock lock(p.lock);
    p.closing = true;
    p.wake.notify_all();
    return p.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return p.live == 0; });
}

void PrepareScriptContext() { vesk::jscript::PrepareThreadContext(); }

void KeepScriptThreadWarm(bool on)
{
    Pool& p = ThePool();
    int missing = 0;
    {
        std::lock_guard lock(p.lock);
        p.keepWarm = on;
        p.wake.notify_all();
        // Idle workers stay now; the missing ones are started (one busy now
        // may end up idle too: a third to wait times out).
        if (!on || p.closing) return;
        missing = kReady - p.idle;
    }
    for (; missing > 0; --missing) StartWorker(p, [] { vesk::jscript::PrepareThreadContext(); });
}

void SetScriptThreadIdleTimeout(int milliseconds)
{
    Pool& p = ThePool();
    std::lock_guard lock(p.lock);
    p.idleTimeout = std::chrono::milliseconds(milliseconds);
    p.wake.notify_all();
}

} // namespace vesk::script
