// A recursive mutex whose waiters spin briefly before they sleep.
//
// The window layer's one lock is held for a few hundred nanoseconds at a time
// (a handle looked up, a field read) but taken by every thread that touches a
// window. A plain recursive mutex puts a waiter to sleep at once, and the
// holder then pays a kernel call to wake it: with several threads writing to
// one window that turned most lock hand-overs into two system calls and two
// context switches. Here the lock under the recursion count is glibc's
// adaptive mutex, whose waiters try again for a moment before they sleep.
#pragma once

#include <pthread.h>

#include <atomic>

namespace vesk {

class AdaptiveRecursiveMutex {
public:
    AdaptiveRecursiveMutex()
    {
        pthread_mutexattr_t a;
        pthread_mutexattr_init(&a);
#ifdef PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP
        pthread_mutexattr_settype(&a, PTHREAD_MUTEX_ADAPTIVE_NP);
#endif
        pthread_mutex_init(&m_, &a);
        pthread_mutexattr_destroy(&a);
    }
    ~AdaptiveRecursiveMutex() { pthread_mutex_destroy(&m_); }
    AdaptiveRecursiveMutex(const AdaptiveRecursiveMutex&) = delete;
    AdaptiveRecursiveMutex& operator=(const AdaptiveRecursiveMutex&) = delete;

    void lock()
    {
        if (HeldHere()) {
            ++depth_;
            return;
        }
        pthread_mutex_lock(&m_);
        Take();
    }
    bool try_lock()
    {
        if (HeldHere()) {
            ++depth_;
            return true;
        }
        if (pthread_mutex_trylock(&m_) != 0) return false;
        Take();
        return true;
    }
    void unlock()
    {
        if (--depth_ > 0) return;
        owner_.store(nullptr, std::memory_order_relaxed);
        pthread_mutex_unlock(&m_);
    }

private:
    // Only the holder writes the owner, so a thread that reads its own
    // marker there holds the lock; any other value means it does not.
    static const void* Self()
    {
        static thread_local const char marker = 0;
        return &marker;
    }
    bool HeldHere() const { return owner_.load(std::memory_order_relaxed) == Self(); }
    void Take()
    {
        owner_.store(Self(), std::memory_order_relaxed);
        depth_ = 1;
    }

    pthread_mutex_t m_;
    std::atomic<const void*> owner_{nullptr};
    int depth_ = 0; // read and written by the holder only
};

} // namespace vesk
