/*
 * Delivers a script function call or a callback after a delay, with one detached thread for each
 * call. ScheduleThread stamps the call with the current generation and counts it as pending; Run
 * then waits on the shared condition variable and delivers unless the wait was ended early.
 * KillScheduledCalls ends the waits under way, while CloseScheduledCalls also refuses new calls
 * and blocks until none is pending.
 */
#include "scripting/ScheduledCall.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shell/GlobalObjects.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "platform/base/wstring.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace {

struct Schedule {
    std::mutex lock;
    std::condition_variable changed;
    uint64_t generation = 0; // advanced by every kill
    bool closing = false;
    int pending = 0;
    ScheduledCallSink sink;
    std::function<void()> startHook;
};

Schedule& State()
{
    static Schedule* state = new Schedule; // outlives every thread, even at exit
    return *state;
}

void Deliver(const ScheduledCall& call, const ScheduledCallSink& sink)
{
    if (sink) return sink(call);
    if (!call.functionName.empty()) {
        auto* args = new ScriptCallArgs;
        args->scriptPath = _wcsdup(call.scriptPath.c_str());
        args->functionName = _wcsdup(call.functionName.c_str());
        args->arguments = new VARIANT[1];
        VariantInit(&args->arguments[0]);
        VariantCopy(&args->arguments[0], &call.argument);
        args->argumentCount = 1;
        args->posted = 1;
        // A post that cannot be made frees the record itself.
        PostToMainFrame(UM_POST_RUN_SCRIPT, 0, reinterpret_cast<LPARAM>(args));
    } else if (call.callback) {
        // The posted message needs a reference of its own, because Run deletes the call right
        // after delivery and its destructor releases the callback.
        call.callback->AddRef();
        auto* value = new VARIANT;
        VariantInit(value);
        VariantCopy(value, &call.argument);
        PostToMainFrame(UM_POST_INVOKE_CALLBACK, reinterpret_cast<WPARAM>(call.callback), reinterpret_cast<LPARAM>(value));
    }
}

void Run(ScheduledCall* call)
{
    Schedule& s = State();
    std::function<void()> hook;
    {
        std::lock_guard guard(s.lock);
        hook = s.startHook;
    }
    if (hook) hook();
    bool due = false;
    ScheduledCallSink sink;
    {
        std::unique_lock guard(s.lock);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(call->delay);
        // A kill made at any time since the call was made counts, even one
        // made before this thread began to wait.
        const bool ended = s.changed.wait_until(guard, deadline, [&] {
            // A call stamped 4 ends when a kill moves the generation to 5; one made after the kill
            // is stamped 5 and waits on.
            return s.closing || s.generation != call->generation;
        });
        due = !ended && !g_bShuttingDown;
        // The copy lets the sink run without the lock, so it may schedule further calls.
        sink = s.sink;
    }
    if (due) Deliver(*call, sink);
    delete call;
    std::lock_guard guard(s.lock);
    // Counted down only after delivery and deletion, so CloseScheduledCalls cannot return while a
    // call is still being delivered.
    --s.pending;
    s.changed.notify_all();
}

} // namespace

ScheduledCall::ScheduledCall() { VariantInit(&argument); }

ScheduledCall::~ScheduledCall()
{
    VariantClear(&argument);
    if (callback) callback->Release();
}

uint32_t ScheduleDelay(double seconds)
{
    if (!(seconds > 0)) return 0; // negative and not-a-number alike
    const double ms = seconds * 1000.0;
    const double longest = static_cast<double>(std::numeric_limits<uint32_t>::max());
    // 1.5 seconds gives 1500. 5,000,000 seconds would be 5,000,000,000 ms, beyond the 32-bit
    // range, and is capped instead of cast.
    return ms >= longest ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(ms);
}

// Takes over the call in either case: a refused one is deleted here, an accepted one by Run. The
// caller must not touch it afterwards.
bool ScheduleThread(ScheduledCall* call)
{
    Schedule& s = State();
    {
        std::lock_guard guard(s.lock);
        if (s.closing || g_bShuttingDown) {
            delete call;
            return false;
        }
        call->generation = s.generation;
        // Counted before the thread starts, so a close that comes in between still waits for it.
        ++s.pending;
    }
    std::thread(Run, call).detach();
    return true;
}

void KillScheduledCalls()
{
    Schedule& s = State();
    std::lock_guard guard(s.lock);
    ++s.generation;
    s.changed.notify_all();
}

// Must not be called from the sink or the start hook: their own call is still pending, and the
// wait would never end.
void CloseScheduledCalls()
{
    Schedule& s = State();
    std::unique_lock guard(s.lock);
    s.closing = true;
    s.changed.notify_all();
    s.changed.wait(guard, [&] { return s.pending == 0; });
}

int ScheduledCallsPending()
{
    Schedule& s = State();
    std::lock_guard guard(s.lock);
    return s.pending;
}

void SetScheduledCallSink(ScheduledCallSink sink)
{
    Schedule& s = State();
    std::lock_guard guard(s.lock);
    s.sink = std::move(sink);
}

void SetScheduledCallStartHook(std::function<void()> hook)
{
    Schedule& s = State();
    std::lock_guard guard(s.lock);
    s.startHook = std::move(hook);
}

void ReopenScheduledCalls()
{
    Schedule& s = State();
    std::lock_guard guard(s.lock);
    s.closing = false;
}
