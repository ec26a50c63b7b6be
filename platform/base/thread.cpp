/*
 * Runs Win32-style threads and thread-local storage on top of pthreads. CreateThread starts a
 * detached pthread in ThreadMain, waits for it to publish its kernel id, and returns a handle to a
 * ThreadObject that the running thread shares. The handle functions find that object through
 * ResolveThread and act on it, so it can still answer after the thread has gone. Start-up state is
 * guarded by the object's own mutex, end state by the core lock of the wait layer. TLS values sit
 * in per-thread arrays and are checked against a shared table of slot generations.
 */
#include "platform/base/thread.h"

#include "platform/base/Waitable.h"
#include "platform/base/handle.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace vesk {
namespace {

// Two locks split the fields: lock_ covers id_ and suspendCount_, which the start-up handshake
// waits on through cv_, and the core lock covers exited_ and exitCode_. No method here holds both
// at once.
class ThreadObject final : public KernelObject, public Waitable, public ThreadControl {
public:
    explicit ThreadObject(DWORD id, DWORD suspendCount) : id_(id), suspendCount_(suspendCount) {}

    Waitable* AsWaitable() override { return this; }
    // Takes no lock itself, so the caller must hold the core lock. exited_ is never cleared, so
    // the object stays signalled once the thread has ended.
    bool IsSignalled(DWORD) override { return exited_; }

    DWORD ThreadId() override
    {
        std::lock_guard<std::mutex> g(lock_);
        return id_;
    }

    DWORD Resume() override
    {
        std::lock_guard<std::mutex> g(lock_);
        const DWORD previous = suspendCount_;
        // With CREATE_SUSPENDED the count starts at 1. After one Suspend it is 2, so the first
        // Resume returns 2 and leaves the thread held, and the second returns 1 and releases it.
        // At 0 nothing changes and 0 is returned.
        if (suspendCount_ > 0 && --suspendCount_ == 0) cv_.notify_all();
        return previous;
    }

    DWORD Suspend() override
    {
        std::lock_guard<std::mutex> g(lock_);
        // Only a thread still held at its start can be held further.
        if (suspendCount_ == 0) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return static_cast<DWORD>(-1);
        }
        return suspendCount_++;
    }

    DWORD ExitCode() override
    {
        WaitCoreGuard g;
        return exited_ ? exitCode_ : STILL_ACTIVE;
    }

    int Priority() override { return priority_.load(); }

    void SetPriority(int priority) override
    {
        priority_ = priority;
        // Lowering a thread's share is cheap and always allowed; raising it
        // above the process's needs privileges, so only the niceness a lowered
        // priority asks for is applied (and taken back at normal or above).
        static constexpr struct { int priority; int nice; } kNice[] = {
            {THREAD_PRIORITY_IDLE, 19}, {THREAD_PRIORITY_LOWEST, 10}, {THREAD_PRIORITY_BELOW_NORMAL, 5}};
        int nice = 0;
        for (const auto& n : kNice)
            if (n.priority == priority) nice = n.nice;
        const DWORD id = ThreadId();
        // An id of 0 means the thread has not reached Started yet; setpriority would take 0 as the
        // caller, so the call is skipped. On Linux a thread id given here affects that one thread.
        if (id) setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice);
    }

    // Start-up handshake of CreateThread.
    void Started(DWORD id)
    {
        std::unique_lock<std::mutex> g(lock_);
        id_ = id;
        cv_.notify_all();
        cv_.wait(g, [this] { return suspendCount_ == 0; });
    }
    DWORD WaitForId()
    {
        std::unique_lock<std::mutex> g(lock_);
        cv_.wait(g, [this] { return id_ != 0; });
        return id_;
    }

    void Finish(DWORD code)
    {
        // Code and flag change under the lock that ExitCode takes, so a reader never sees the
        // thread ended with the code not yet set.
        WaitCoreGuard g;
        exitCode_ = code;
        exited_ = true;
        WakeWaitersLocked();
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    DWORD id_;
    DWORD suspendCount_;
    std::atomic<int> priority_{THREAD_PRIORITY_NORMAL};
    bool exited_ = false; // core lock
    DWORD exitCode_ = STILL_ACTIVE;
};

thread_local DWORD t_threadId = 0;
// Per-thread data that must outlive every C++ thread-local destructor (those
// may still call into the layer) lives behind plain thread-local pointers and
// is freed by a pthread key destructor, which runs after all of them.
template <void (*Free)(void*)>
void FreeAtThreadEnd(void* value)
{
    // Each Free function has its own instance of this template and so its own key, created on
    // first use and shared by all threads. pthreads runs the destructor only for a non-null value.
    static const pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, Free);
        return k;
    }();
    pthread_setspecific(key, value);
}

// The calling thread's object (for GetCurrentThread()).
thread_local std::shared_ptr<ThreadObject>* t_self = nullptr;
void FreeSelf(void*)
{
    delete t_self;
    t_self = nullptr;
}
void SetSelf(std::shared_ptr<ThreadObject> self)
{
    if (!t_self) {
        t_self = new std::shared_ptr<ThreadObject>;
        FreeAtThreadEnd<FreeSelf>(t_self);
    }
    *t_self = std::move(self);
}
thread_local DWORD t_exitCode = 0;

std::shared_ptr<ThreadObject> Self()
{
    // A thread that did not come through ThreadMain, such as the main thread, gets its object here
    // on first use, with its id known and a suspend count of 0.
    if (!t_self) SetSelf(std::make_shared<ThreadObject>(GetCurrentThreadId(), 0));
    return *t_self;
}

std::shared_ptr<ThreadControl> ResolveThread(HANDLE h)
{
    if (h == GetCurrentThread()) return Self();
    // The cast is to the interface, not to ThreadObject, so other kinds of object that implement
    // ThreadControl work here too. A handle to something else fails as invalid.
    auto obj = std::dynamic_pointer_cast<ThreadControl>(LookupHandle(h));
    if (!obj) SetLastError(ERROR_INVALID_HANDLE);
    return obj;
}

struct StartInfo {
    std::shared_ptr<ThreadObject> self;
    LPTHREAD_START_ROUTINE start;
    LPVOID parameter;
};

// Marks the thread ended on the way out, whether its function returned or
// ExitThread unwound it.
struct EndOfThread {
    ThreadObject& self;
    DWORD returned = 0;
    // Stays false when ExitThread unwinds the stack, since the assignment after the start routine
    // is then skipped; the destructor takes the code from t_exitCode instead.
    bool hasReturned = false;
    ~EndOfThread()
    {
        WaitCoreThreadEnding(); // mutexes are abandoned before the handle signals
        self.Finish(hasReturned ? returned : t_exitCode);
    }
};

void* ThreadMain(void* p)
{
    std::unique_ptr<StartInfo> info(static_cast<StartInfo*>(p));
    // Must come before the start routine runs, so that GetCurrentThread() there resolves to the
    // same object as the creator's handle.
    SetSelf(info->self);
    ThreadObject& self = *info->self;
    self.Started(GetCurrentThreadId());
    // Declared after info and so destroyed before it: the object is still owned when Finish runs.
    EndOfThread end{self};
    end.returned = info->start(info->parameter);
    end.hasReturned = true;
    return nullptr;
}

// TLS slots. A slot's generation changes at every TlsAlloc, so a value a
// thread stored under an earlier owner of the index reads as null.
constexpr DWORD kTlsSlots = 1088;
struct TlsSlots {
    std::mutex lock;
    std::array<bool, kTlsSlots> used{};
    std::array<std::atomic<std::uint64_t>, kTlsSlots> generation{};
};
TlsSlots& Slots()
{
    // Allocated once and never deleted, so threads still running during process exit can reach the
    // table.
    static TlsSlots* s = new TlsSlots;
    return *s;
}
struct TlsValue {
    std::uint64_t generation = 0;
    LPVOID value = nullptr;
};
thread_local TlsValue* t_tls = nullptr;
thread_local DWORD t_tlsSize = 0;

void FreeTlsValues(void*)
{
    delete[] t_tls;
    t_tls = nullptr;
    t_tlsSize = 0;
}

} // namespace
} // namespace vesk

using namespace vesk;

DWORD GetCurrentThreadId()
{
    if (!t_threadId) t_threadId = static_cast<DWORD>(gettid());
    return t_threadId;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId)
{
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto self = std::make_shared<ThreadObject>(0, (creationFlags & CREATE_SUSPENDED) ? 1 : 0);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize) {
        // Less than this would not hold the C library's own frames.
        const SIZE_T minimum = 256 * 1024;
        // A request for 64 KB becomes 256 KB; a size of 0 skips this and keeps the pthread
        // default.
        pthread_attr_setstacksize(&attr, std::max(stackSize, minimum));
    }
    auto* info = new StartInfo{self, start, parameter};
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, ThreadMain, info);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // ThreadMain takes ownership of info, but only if the thread started; otherwise it is
        // freed here. pthread_create returns its error code, so rc is passed on rather than errno.
        delete info;
        FailFromErrno(rc);
        return nullptr;
    }
    const DWORD id = self->WaitForId();
    if (threadId) *threadId = id;
    return RegisterHandle(self);
}

void ExitThread(DWORD exitCode)
{
    // Stored first because pthread_exit does not return; EndOfThread reads it during the
    // unwinding.
    t_exitCode = exitCode;
    // Unwinds the thread's stack, so the end-of-thread work in ThreadMain runs.
    pthread_exit(nullptr);
}

BOOL TerminateThread(HANDLE thread, DWORD)
{
    if (!ResolveThread(thread)) return FALSE;
    std::fprintf(stderr, "veskpro: TerminateThread refused: a thread cannot be killed safely here\n");
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode)
{
    auto t = ResolveThread(thread);
    if (!t) return FALSE;
    if (!exitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = t->ExitCode();
    return TRUE;
}

DWORD ResumeThread(HANDLE thread)
{
    auto t = ResolveThread(thread);
    return t ? t->Resume() : static_cast<DWORD>(-1);
}

DWORD SuspendThread(HANDLE thread)
{
    auto t = ResolveThread(thread);
    return t ? t->Suspend() : static_cast<DWORD>(-1);
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    auto t = ResolveThread(thread);
    if (!t) return FALSE;
    // Accepts -2 to 2 and the two outliers -15 and 15; a value such as -3 or 7 is refused.
    const bool known = (priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) ||
                       priority == THREAD_PRIORITY_IDLE || priority == THREAD_PRIORITY_TIME_CRITICAL;
    if (!known) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t->SetPriority(priority);
    return TRUE;
}

int GetThreadPriority(HANDLE thread)
{
    auto t = ResolveThread(thread);
    return t ? t->Priority() : THREAD_PRIORITY_ERROR_RETURN;
}

DWORD GetThreadId(HANDLE thread)
{
    auto t = ResolveThread(thread);
    return t ? t->ThreadId() : 0;
}

std::uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type start, void* parameter,
                              unsigned initFlag, unsigned* threadId)
{
    DWORD id = 0;
    HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stackSize, start, parameter, initFlag,
                            &id);
    if (threadId) *threadId = h ? id : 0;
    return reinterpret_cast<std::uintptr_t>(h);
}

void _endthreadex(unsigned exitCode) { ExitThread(exitCode); }

DWORD TlsAlloc()
{
    auto& s = Slots();
    std::lock_guard<std::mutex> g(s.lock);
    for (DWORD i = 0; i < kTlsSlots; ++i) {
        if (s.used[i]) continue;
        s.used[i] = true;
        // Example: a slot's first owner gets generation 1, TlsFree makes it 2 and the next
        // TlsAlloc 3, so a value stored under 1 no longer matches.
        ++s.generation[i];
        return i;
    }
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
}

BOOL TlsFree(DWORD index)
{
    auto& s = Slots();
    std::lock_guard<std::mutex> g(s.lock);
    if (index >= kTlsSlots || !s.used[index]) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    s.used[index] = false;
    // Changing the generation here makes values that threads have stored read as null at once,
    // without touching their arrays.
    ++s.generation[index];
    return TRUE;
}

LPVOID TlsGetValue(DWORD index)
{
    if (index >= kTlsSlots) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Callers tell a stored null from a failure by the last error.
    SetLastError(ERROR_SUCCESS);
    // The array grows only in TlsSetValue, so an index past its end was never set by this thread.
    if (index >= t_tlsSize) return nullptr;
    const TlsValue& v = t_tls[index];
    return v.generation == Slots().generation[index].load(std::memory_order_relaxed) ? v.value : nullptr;
}

BOOL TlsSetValue(DWORD index, LPVOID value)
{
    if (index >= kTlsSlots) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (index >= t_tlsSize) {
        // Index 10 gives 64 entries, index 100 gives 101. No lock is needed, as each thread grows
        // only its own array.
        const DWORD size = std::max<DWORD>(index + 1, 64);
        auto* grown = new TlsValue[size];
        std::copy(t_tls, t_tls + t_tlsSize, grown);
        delete[] t_tls;
        t_tls = grown;
        t_tlsSize = size;
        FreeAtThreadEnd<FreeTlsValues>(grown);
    }
    t_tls[index] = TlsValue{Slots().generation[index].load(std::memory_order_relaxed), value};
    return TRUE;
}
