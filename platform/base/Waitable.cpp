#include "platform/base/Waitable.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace vesk {

// One wait in progress. A thread waiting inside a window procedure that was
// called from an outer wait has two levels, each with its own eventfd, so a
// wake drained by the inner wait still reaches the outer one.
//
// A waker raises `signalled` and writes to the eventfd only when the waiter
// has said it is going to sleep; a waiter about to sleep says so and then
// looks at `signalled` once more. Both sides use sequentially consistent
// operations, so one of them always sees the other and no wake is lost, while
// a quick answer reaches a waiter that is still spinning without any system
// call on either side.
//
// The write itself happens after the waker has let go of the core lock, so
// that the waiter it wakes (and everybody else) does not find the lock taken
// by a thread busy in the kernel. By then the wait may have ended: its
// descriptor is never closed, only handed to a later wait (of any thread),
// which a late wake merely makes check once more.
struct WaitLevel {
    int fd;
    DWORD threadId;
    std::atomic<bool> signalled{false};
    std::atomic<bool> sleeping{false};
};

namespace {

// The descriptors of ended threads, for the waits of others.
struct FdPool {
    std::mutex lock;
    std::vector<int> fds;
};
FdPool& SharedFds()
{
    static FdPool* pool = new FdPool;
    return *pool;
}

} // namespace

struct ThreadWaitState {
    DWORD threadId = 0;
    std::vector<WaitLevel*> active;   // core lock
    std::vector<Waitable*> owned;     // core lock
    std::vector<int> spareFds;        // owning thread only
    ThreadQueueHook* hook = nullptr;  // owning thread only
    ThreadPollFunction poll;          // owning thread only

    ~ThreadWaitState()
    {
        // A wake may still be on its way to one of them.
        auto& pool = SharedFds();
        std::lock_guard<std::mutex> g(pool.lock);
        pool.fds.insert(pool.fds.end(), spareFds.begin(), spareFds.end());
    }
};

namespace {

// Descriptors to write once the calling thread lets go of the core lock.
// Plain values: the lock is still taken and let go while a thread ends,
// after its other thread-local objects are gone.
constexpr int kMaxPendingWakes = 16;
thread_local int t_pendingFds[kMaxPendingWakes];
thread_local int t_pendingCount = 0;

void WriteWake(int fd)
{
    const std::uint64_t one = 1;
    // A full counter (never in practice) still leaves the descriptor readable.
    [[maybe_unused]] ssize_t n = write(fd, &one, sizeof one);
}

void WriteWakes()
{
    const int count = t_pendingCount;
    if (count == 0) return;
    int fds[kMaxPendingWakes];
    std::copy(t_pendingFds, t_pendingFds + count, fds);
    t_pendingCount = 0;
    for (int i = 0; i < count; ++i) WriteWake(fds[i]);
}

// Never destroyed: threads may end during static destruction.
// Adaptive: the sections under it are short, so a thread that finds it taken
// spins a little before it sleeps.
pthread_mutex_t& CoreMutex()
{
    static pthread_mutex_t* m = [] {
        auto* mu = new pthread_mutex_t;
        pthread_mutexattr_t a;
        pthread_mutexattr_init(&a);
#ifdef PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP
        pthread_mutexattr_settype(&a, PTHREAD_MUTEX_ADAPTIVE_NP);
#endif
        pthread_mutex_init(mu, &a);
        pthread_mutexattr_destroy(&a);
        return mu;
    }();
    return *m;
}

// Thread id -> wait state. Its lock may be taken while the core lock is held,
// never the other way round.
struct Registry {
    std::mutex lock;
    std::unordered_map<DWORD, std::shared_ptr<ThreadWaitState>> threads;
};
Registry& Threads()
{
    static Registry* r = new Registry;
    return *r;
}

std::shared_ptr<ThreadWaitState> FindThread(DWORD threadId)
{
    auto& r = Threads();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.threads.find(threadId);
    return it == r.threads.end() ? nullptr : it->second;
}

// The calling thread's state. Its end-of-thread work runs from a pthread key
// destructor, which comes after every C++ thread-local destructor, so those
// can still wait. The pointer itself is a plain thread-local for speed.
thread_local ThreadWaitState* t_wait = nullptr;

void EndThreadState(void* p)
{
    std::unique_ptr<std::shared_ptr<ThreadWaitState>> state(static_cast<std::shared_ptr<ThreadWaitState>*>(p));
    WaitCoreThreadEnding();
    t_wait = nullptr;
    auto& r = Threads();
    std::lock_guard<std::mutex> g(r.lock);
    auto it = r.threads.find((*state)->threadId);
    if (it != r.threads.end() && it->second == *state) r.threads.erase(it);
}

pthread_key_t StateKey()
{
    static const pthread_key_t key = [] {
        pthread_key_t k;
        pthread_key_create(&k, EndThreadState);
        return k;
    }();
    return key;
}

ThreadWaitState& CurrentState()
{
    if (!t_wait) {
        auto s = std::make_shared<ThreadWaitState>();
        s->threadId = GetCurrentThreadId();
        {
            auto& r = Threads();
            std::lock_guard<std::mutex> g(r.lock);
            r.threads[s->threadId] = s;
        }
        t_wait = s.get();
        pthread_setspecific(StateKey(), new std::shared_ptr<ThreadWaitState>(std::move(s)));
    }
    return *t_wait;
}

// Core lock held.
void Signal(WaitLevel* level)
{
    level->signalled.store(true);
    if (!level->sleeping.load()) return;
    for (int i = 0; i < t_pendingCount; ++i)
        if (t_pendingFds[i] == level->fd) return;
    if (t_pendingCount == kMaxPendingWakes) {
        WriteWake(level->fd);
        return;
    }
    t_pendingFds[t_pendingCount++] = level->fd;
}

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// How long a waiter keeps looking before it sleeps, so a partner that
// answers soon (a sent message, an event ping-pong) is seen without either
// side entering the kernel. Pointless with one processor.
// A sender whose receiver serves three other senders first waits several
// times one answer; once it sleeps, the receiver must write its wake, which
// makes every answer slower and the next spin miss too. The floor is kept
// above a few answers' time so that a thread's spin, once shortened by a
// slow answer, still catches the ordinary ones.
constexpr std::chrono::nanoseconds kMaxSpin{60000};
constexpr std::chrono::nanoseconds kMinSpin{20000};

int Processors()
{
    static const int n = static_cast<int>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    return n;
}

// The threads spinning now. Spinning pays only while the partner runs on
// another processor: when more threads want to spin than half the
// processors, the rest sleep at once rather than take the processors from
// the threads that would answer them.
std::atomic<int> g_spinning{0};

// What spinning has been worth to this thread lately: a spin that saw its
// wake lets the next one spin the full while again; one that did not halves
// it, down to a few microseconds, which still catch a partner that answers
// at once. A thread whose partner is slow (or busy, or asleep) thus stops
// burning a processor in vain, and two threads that answer each other
// quickly keep finding each other awake.
struct SpinLearning {
    std::chrono::nanoseconds budget = kMaxSpin;
};
thread_local SpinLearning t_spin;        // waits
thread_local SpinLearning t_spinChange;  // SpinWhileUnchanged

// Spins until `ready` answers true or the learnt spin time (bounded by the
// remaining timeout, -1 for none) is over. True when it answered true.
template <class Ready>
bool SpinLearnt(SpinLearning& learnt, int remainingMs, Ready ready)
{
    if (Processors() < 2 || remainingMs == 0) return false;
    auto limit = learnt.budget;
    if (remainingMs > 0 && std::chrono::milliseconds(remainingMs) < limit) limit = std::chrono::milliseconds(remainingMs);
    if (g_spinning.fetch_add(1, std::memory_order_relaxed) >= std::max(1, Processors() / 2)) {
        g_spinning.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    const auto end = std::chrono::steady_clock::now() + limit;
    bool seen = false;
    for (;;) {
        for (int i = 0; i < 64; ++i) {
            if (ready()) {
                seen = true;
                break;
            }
            CpuRelax();
        }
        if (seen) break;
        if (std::chrono::steady_clock::now() >= end) break;
    }
    g_spinning.fetch_sub(1, std::memory_order_relaxed);
    learnt.budget = seen ? kMaxSpin : std::max(learnt.budget / 2, kMinSpin);
    return seen;
}

bool SpinForSignal(WaitLevel& level, int remainingMs)
{
    return SpinLearnt(t_spin, remainingMs, [&] { return level.signalled.load(std::memory_order_relaxed); });
}

int TakeFd(ThreadWaitState& st)
{
    if (!st.spareFds.empty()) {
        int fd = st.spareFds.back();
        st.spareFds.pop_back();
        return fd;
    }
    {
        auto& pool = SharedFds();
        std::lock_guard<std::mutex> g(pool.lock);
        if (!pool.fds.empty()) {
            int fd = pool.fds.back();
            pool.fds.pop_back();
            return fd;
        }
    }
    return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void Drain(int fd)
{
    std::uint64_t value;
    [[maybe_unused]] ssize_t n = read(fd, &value, sizeof value);
}

int RemainingMs(DWORD timeoutMs, std::chrono::steady_clock::time_point deadline)
{
    if (timeoutMs == INFINITE) return -1;
    auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int PollOnce(const ThreadPollFunction& fn, std::vector<pollfd>& fds, int timeoutMs)
{
    return fn ? fn(fds.data(), fds.size(), timeoutMs) : poll(fds.data(), fds.size(), timeoutMs);
}

} // namespace

struct WaitCoreAccess {
    static std::vector<WaitLevel*>& Waiters(Waitable* w) { return w->waiters_; }
};

// ---------------------------------------------------------------------------
// Waitable

Waitable::~Waitable() = default;

DWORD Waitable::Acquire(DWORD) { return WAIT_OBJECT_0; }

void Waitable::AbandonedBy(DWORD) {}

void Waitable::NotifyStateChanged()
{
    WaitCoreGuard g;
    WakeWaitersLocked();
}

void Waitable::WakeWaitersLocked()
{
    for (WaitLevel* level : waiters_) Signal(level);
}

void Waitable::NoteOwnedByCurrentThread()
{
    auto& owned = CurrentState().owned;
    if (std::find(owned.begin(), owned.end(), this) == owned.end()) owned.push_back(this);
}

void Waitable::NoteReleasedByThread(DWORD threadId)
{
    auto st = FindThread(threadId);
    if (!st) return;
    auto& owned = st->owned;
    owned.erase(std::remove(owned.begin(), owned.end(), this), owned.end());
}

std::vector<DWORD> Waitable::WaitingThreadsLocked() const
{
    std::vector<DWORD> ids;
    for (const WaitLevel* level : waiters_)
        if (std::find(ids.begin(), ids.end(), level->threadId) == ids.end()) ids.push_back(level->threadId);
    return ids;
}

bool SpinWhileUnchanged(const std::atomic<unsigned>& word, unsigned seen)
{
    return SpinLearnt(t_spinChange, -1, [&] { return word.load(std::memory_order_relaxed) != seen; });
}

void LockWaitCore() { pthread_mutex_lock(&CoreMutex()); }

void UnlockWaitCore()
{
    pthread_mutex_unlock(&CoreMutex());
    WriteWakes();
}

// ---------------------------------------------------------------------------
// Hooks

void SetThreadQueueHook(ThreadQueueHook* hook) { CurrentState().hook = hook; }

ThreadQueueHook* GetThreadQueueHook() { return CurrentState().hook; }

void SetThreadPollFunction(ThreadPollFunction poll) { CurrentState().poll = std::move(poll); }

BOOL WakeThread(DWORD threadId)
{
    auto st = FindThread(threadId);
    if (!st) return FALSE;
    WaitCoreGuard g;
    for (WaitLevel* level : st->active) Signal(level);
    return TRUE;
}

void WaitCoreThreadEnding()
{
    if (!t_wait) return;
    ThreadWaitState& st = *t_wait;
    WaitCoreGuard g;
    std::vector<Waitable*> owned;
    owned.swap(st.owned);
    for (Waitable* w : owned) w->AbandonedBy(st.threadId);
}

// ---------------------------------------------------------------------------
// The wait

namespace {

// Checks the objects and takes what the wait asks for. Core lock held.
// Returns WAIT_TIMEOUT when the wait is not satisfied yet.
DWORD TryTake(const std::vector<Waitable*>& objects, bool waitAll, DWORD threadId)
{
    const DWORD n = static_cast<DWORD>(objects.size());
    if (!waitAll) {
        for (DWORD i = 0; i < n; ++i) {
            if (!objects[i]->IsSignalled(threadId)) continue;
            DWORD r = objects[i]->Acquire(threadId);
            return (r == WAIT_ABANDONED_0 ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
        }
        return WAIT_TIMEOUT;
    }
    for (DWORD i = 0; i < n; ++i) {
        if (objects[i]->IsSignalled(threadId)) continue;
        for (DWORD j = 0; j < i; ++j) objects[j]->Unprobe();
        return WAIT_TIMEOUT;
    }
    DWORD result = WAIT_OBJECT_0;
    for (DWORD i = 0; i < n; ++i) {
        if (objects[i]->Acquire(threadId) == WAIT_ABANDONED_0 && result == WAIT_OBJECT_0)
            result = WAIT_ABANDONED_0 + i;
    }
    return result;
}

// Stands for the pseudo handles of the calling thread and process in waits.
std::shared_ptr<KernelObject> Never()
{
    struct NeverSignalled final : KernelObject, Waitable {
        Waitable* AsWaitable() override { return this; }
        bool IsSignalled(DWORD) override { return false; }
    };
    static std::shared_ptr<KernelObject>* never = new std::shared_ptr<KernelObject>(std::make_shared<NeverSignalled>());
    return *never;
}

} // namespace

DWORD WaitCore(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs, DWORD wakeMask,
               DWORD flags)
{
    const bool serve = (flags & WAIT_SERVE_SENT_MESSAGES) != 0;
    const bool queueWait = wakeMask != 0 || serve;
    if (count > MAXIMUM_WAIT_OBJECTS || (count && !handles) || (count == 0 && !queueWait)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> keep;
    std::vector<Waitable*> objects;
    keep.reserve(count);
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        // The calling thread or process cannot end while it waits on itself:
        // such a wait just times out (a way some code sleeps).
        auto obj = handles[i] == GetCurrentThread() || handles[i] == GetCurrentProcess() ? Never()
                                                                                         : LookupHandle(handles[i]);
        Waitable* w = obj ? obj->AsWaitable() : nullptr;
        if (!w) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        if (waitAll && std::find(keep.begin(), keep.end(), obj) != keep.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return WAIT_FAILED;
        }
        keep.push_back(std::move(obj));
        objects.push_back(w);
    }

    ThreadWaitState& st = CurrentState();
    // A copy: the function may replace itself while it runs.
    const ThreadPollFunction pollFn = queueWait ? st.poll : nullptr;
    const DWORD inputFlags = flags & MWMO_INPUTAVAILABLE;

    WaitLevel level{TakeFd(st), st.threadId};
    if (level.fd < 0) {
        FailFromErrno(errno);
        return WAIT_FAILED;
    }

    std::vector<pollfd> fds;
    std::vector<Waitable*> fdOwners; // fds[i + 1] belongs to fdOwners[i]
    int recheckMs = -1;
    for (Waitable* w : objects) {
        int fd = w->PollDescriptor();
        if (fd >= 0) {
            fdOwners.push_back(w);
            fds.push_back(pollfd{fd, w->PollEvents(), 0});
        }
        int every = w->RecheckIntervalMs();
        if (every >= 0 && (recheckMs < 0 || every < recheckMs)) recheckMs = every;
    }
    fds.insert(fds.begin(), pollfd{level.fd, POLLIN, 0});

    // Registered with the thread and the objects for the length of the wait,
    // however it ends (a hook or poll function may throw).
    struct Registration {
        ThreadWaitState& st;
        WaitLevel& level;
        const std::vector<Waitable*>& objects;
        Registration(ThreadWaitState& s, WaitLevel& l, const std::vector<Waitable*>& o) : st(s), level(l), objects(o)
        {
            WaitCoreGuard g;
            st.active.push_back(&level);
            for (Waitable* w : objects) WaitCoreAccess::Waiters(w).push_back(&level);
        }
        ~Registration()
        {
            {
                WaitCoreGuard g;
                st.active.erase(std::find(st.active.begin(), st.active.end(), &level));
                for (Waitable* w : objects) {
                    auto& ws = WaitCoreAccess::Waiters(w);
                    ws.erase(std::find(ws.begin(), ws.end(), &level));
                    w->OnWaiterLeft(st.threadId);
                }
            }
            // A wake that came after the last poll may still be counted; the
            // next wait that uses this descriptor then merely checks once more.
            st.spareFds.push_back(level.fd);
        }
    } registration(st, level, objects);

    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
    DWORD result = WAIT_TIMEOUT;
    bool polled = false;
    for (;;) {
        // Cleared before the checks: a wake from now on is one they may miss.
        level.signalled.store(false);
        // Asked afresh each time: serving may install or remove the hook.
        ThreadQueueHook* hook = queueWait ? st.hook : nullptr;
        if (serve && hook) hook->ServeSentMessages();
        hook = queueWait ? st.hook : nullptr;
        const bool input = wakeMask && hook && hook->HasInput(wakeMask, inputFlags);
        if (waitAll && wakeMask) {
            // Every object and input: the objects are taken only with input there.
            if (input) {
                WaitCoreGuard g;
                result = TryTake(objects, true, st.threadId);
            }
        } else {
            {
                WaitCoreGuard g;
                result = count ? TryTake(objects, waitAll, st.threadId) : WAIT_TIMEOUT;
            }
            if (result == WAIT_TIMEOUT && input) result = WAIT_OBJECT_0 + count;
        }
        if (result != WAIT_TIMEOUT) break;
        int wait = RemainingMs(timeoutMs, deadline);
        if (wait == 0 && (polled || fds.size() == 1)) break;
        if (recheckMs >= 0 && (wait < 0 || wait > recheckMs)) wait = recheckMs;
        if (SpinForSignal(level, wait)) continue;
        level.sleeping.store(true);
        if (level.signalled.load()) {
            level.sleeping.store(false);
            continue;
        }
        for (auto& p : fds) p.revents = 0;
        int rc = PollOnce(pollFn, fds, wait);
        level.sleeping.store(false);
        polled = true;
        if (rc < 0) {
            if (errno == EINTR) continue;
            FailFromErrno(errno);
            result = WAIT_FAILED;
            break;
        }
        if (fds[0].revents) Drain(level.fd);
        for (std::size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents) fdOwners[i - 1]->OnDescriptorReady();
    }

    return result;
}

} // namespace vesk

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    return vesk::WaitCore(1, &handle, false, milliseconds, 0, 0);
}

DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL)
{
    return vesk::WaitCore(1, &handle, false, milliseconds, 0, 0);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds)
{
    return vesk::WaitCore(count, handles, waitAll != FALSE, milliseconds, 0, 0);
}

DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, BOOL)
{
    return vesk::WaitCore(count, handles, waitAll != FALSE, milliseconds, 0, 0);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask)
{
    return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask,
                                       waitAll ? MWMO_WAITALL : 0);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags)
{
    // The queue takes one of the slots.
    if (count > MAXIMUM_WAIT_OBJECTS - 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // A zero wake mask still makes this a message wait: sent messages are
    // served and the queue is consulted for nothing else.
    return vesk::WaitCore(count, handles, (flags & MWMO_WAITALL) != 0, milliseconds, wakeMask,
                          (flags & MWMO_INPUTAVAILABLE) | vesk::WAIT_SERVE_SENT_MESSAGES);
}
