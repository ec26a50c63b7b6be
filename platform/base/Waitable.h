// The wait core: one primitive under every waitable HANDLE.
//
// Every object that WaitForSingleObject and its siblings accept derives from
// vesk::Waitable (and answers it from KernelObject::AsWaitable). Object state
// ("is it signalled", "take it") lives under one process-wide lock, the core
// lock, so that a wait for all of several objects can take them all at once
// or none of them.
//
// A waiting thread registers itself with each object it waits on. A state
// change (SetEvent, ReleaseMutex, a thread ending...) wakes every registered
// waiter by writing to the waiter's eventfd; the waiter then re-checks all
// states under the lock. Before it sleeps, a waiter watches for a wake for a
// few microseconds, so that a partner answering at once (a sent message)
// costs neither side a system call; for as long as such watching has lately
// paid off for the thread, and not while half the processors already spin. Objects whose state comes from the kernel (a process
// through its pidfd, later sockets and inotify watches) expose a descriptor
// that the waiter polls alongside its eventfd.
//
// The window layer builds its message waits on WaitCore: a per-thread queue
// hook tells whether input is waiting and serves messages sent from other
// threads, WakeThread interrupts a thread's wait when something is posted to
// it, and a per-thread poll function lets the display back end run its own
// main loop while the thread sleeps.
#pragma once

#include "platform/base/windef.h"

#include <poll.h>

#include <atomic>
#include <functional>
#include <vector>

namespace vesk {

struct WaitLevel; // one wait in progress on one thread (internal)

class Waitable {
public:
    virtual ~Waitable();

    // --- Called with the core lock held; must not block or call back. ---

    // True when a wait by thread `threadId` would be satisfied now.
    virtual bool IsSignalled(DWORD threadId) = 0;
    // Takes the object for `threadId` after IsSignalled answered true in the
    // same locked section (an auto-reset event resets, a semaphore counts
    // down, a mutex gains an owner). Returns WAIT_OBJECT_0, or WAIT_ABANDONED_0
    // for a mutex whose previous owner ended without releasing it.
    virtual DWORD Acquire(DWORD threadId);
    // Called when IsSignalled answered true but the wait took nothing (a wait
    // for all objects where another one was not ready), so an object that
    // reserved something while answering can give it back.
    virtual void Unprobe() {}
    // Called for every object a thread still owns when the thread ends.
    virtual void AbandonedBy(DWORD threadId);
    // Called when a wait of `threadId` on this object ends, however it ended.
    virtual void OnWaiterLeft(DWORD) {}

    // --- Called without the core lock. ---

    // A descriptor the waiter polls (for `PollEvents`), or -1. When it polls
    // ready, OnDescriptorReady runs and the states are checked again, so that
    // call must either make IsSignalled true or consume what made the
    // descriptor ready; otherwise the waiter spins.
    virtual int PollDescriptor() { return -1; }
    virtual short PollEvents() { return POLLIN; }
    virtual void OnDescriptorReady() {}
    // For state that nothing can announce (a lock held by another process):
    // the longest a waiter may sleep before checking again, or -1.
    virtual int RecheckIntervalMs() { return -1; }

    // Wakes every thread waiting on this object so that it checks the states
    // again. The first form takes the core lock itself (call it holding no
    // lock of the object's own: IsSignalled may take that lock under the core
    // lock); the second expects the caller to hold the core lock (call it
    // right after changing state under it).
    void NotifyStateChanged();
    void WakeWaitersLocked();

protected:
    // Records that the calling thread owns this object (core lock held), so
    // that AbandonedBy runs for it if the thread ends still owning it; and the
    // opposite when the thread gives it up.
    void NoteOwnedByCurrentThread();
    void NoteReleasedByThread(DWORD threadId);
    // The threads waiting on this object now, in the order they began (core lock held).
    std::vector<DWORD> WaitingThreadsLocked() const;

private:
    friend struct WaitCoreAccess;
    std::vector<WaitLevel*> waiters_;
};

// The lock that guards the state of every Waitable. Objects change their state
// under it and then call WakeWaitersLocked. Never wait or call user code while
// holding it.
void LockWaitCore();
void UnlockWaitCore();
class WaitCoreGuard {
public:
    WaitCoreGuard() { LockWaitCore(); }
    ~WaitCoreGuard() { UnlockWaitCore(); }
    WaitCoreGuard(const WaitCoreGuard&) = delete;
    WaitCoreGuard& operator=(const WaitCoreGuard&) = delete;
};

// ---------------------------------------------------------------------------
// Hooks of the window layer

// The message queue of one thread, as the wait core sees it. Both calls run on
// the thread that installed the hook, outside the core lock, and may re-enter
// the wait functions (a window procedure run by ServeSentMessages may wait).
class ThreadQueueHook {
public:
    virtual ~ThreadQueueHook() = default;
    // True when the queue holds input of a kind in `wakeMask` (QS_*). `flags`
    // carries MWMO_INPUTAVAILABLE: with it any waiting input counts; without
    // it only input that arrived since the thread last looked at its queue.
    // Asked before the thread first sleeps and again after every wake.
    virtual bool HasInput(DWORD wakeMask, DWORD flags) = 0;
    // Dispatches the messages other threads have sent to this thread's
    // windows. Called in waits that have WAIT_SERVE_SENT_MESSAGES, before
    // the first check and after every wake.
    virtual void ServeSentMessages() = 0;
};

// Installs the calling thread's queue hook (not owned; nullptr removes it).
void SetThreadQueueHook(ThreadQueueHook* hook);
ThreadQueueHook* GetThreadQueueHook();

// Interrupts the waits of thread `threadId` so that it asks its queue hook
// again. A poster calls it after putting something into that thread's queue.
// FALSE when the thread has ended, or has never waited nor installed a hook
// (it will look at its queue before it first sleeps, so nothing is lost).
BOOL WakeThread(DWORD threadId);

// The calling thread's replacement for poll(2) in the waits that watch its
// message queue (a wake mask, or WAIT_SERVE_SENT_MESSAGES). The function gets
// the descriptors the wait needs and a timeout in milliseconds (-1: none) and
// must behave as poll(2) towards them: return when one is ready (with revents
// set) or the time is up, with the count of ready entries, 0, or -1 and errno
// (EINTR is retried). Meanwhile it may run other work, such as one iteration
// of the display's main loop, and that work may wait again on this thread.
// An empty function restores poll(2). Plain waits always use poll(2).
using ThreadPollFunction = std::function<int(pollfd* fds, nfds_t count, int timeoutMs)>;
void SetThreadPollFunction(ThreadPollFunction poll);

// Flags of WaitCore; the MWMO_* values pass through.
constexpr DWORD WAIT_SERVE_SENT_MESSAGES = 0x10000;

// The wait under WaitForMultipleObjects(Ex) and MsgWaitForMultipleObjects(Ex).
// Returns WAIT_OBJECT_0 + i for the lowest-numbered object taken (WAIT_OBJECT_0
// for a wait for all), WAIT_ABANDONED_0 + i for an abandoned mutex,
// WAIT_OBJECT_0 + count when `wakeMask` is nonzero and the queue hook reports
// input (with `waitAll`, input and all objects are needed and the result is
// WAIT_OBJECT_0), WAIT_TIMEOUT, or WAIT_FAILED with the last error set.
DWORD WaitCore(DWORD count, const HANDLE* handles, bool waitAll, DWORD timeoutMs, DWORD wakeMask,
               DWORD flags);

// Watches `word` for a short while for a value other than `seen`; true when
// it changed. For a thread that expects a partner to come back at once (a
// sender whose message it just answered): seeing it without sleeping costs
// neither side a system call. The while is learnt per thread from how such
// watches went before, shorter while they keep failing, and is skipped
// when half the processors already spin.
bool SpinWhileUnchanged(const std::atomic<unsigned>& word, unsigned seen);

// Runs the end-of-thread duties of the wait core for the calling thread
// (abandons the mutexes it still owns). The thread layer calls it before a
// thread's handle becomes signalled; it also runs by itself when any thread
// ends. Safe to call more than once.
void WaitCoreThreadEnding();

} // namespace vesk
