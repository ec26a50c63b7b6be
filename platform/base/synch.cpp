/*
 * Implements events, semaphores and mutexes as handle objects that can be waited on, and adds
 * sleeping, critical sections and atomic operations. A wait tests an object with IsSignalled and
 * takes it with Acquire under the core lock; functions that change the state hold the same lock
 * and wake the waiters before letting go. Named objects are found through one table for this
 * process, and a named mutex also uses a lock file shared with other processes. Critical sections
 * stand apart from the wait core and rest on recursive pthread mutexes.
 */
#include "platform/base/synch.h"

#include "platform/base/EventSource.h"
#include "platform/base/Waitable.h"
#include "platform/base/handle.h"
#include "platform/base/runtimedir.h"
#include "platform/base/thread.h"
#include "platform/base/utf.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace vesk {
namespace {

// ---------------------------------------------------------------------------
// Objects

class EventObject final : public KernelObject, public Waitable {
public:
    EventObject(bool manual, bool initial) : manual_(manual), signalled_(initial) {}

    Waitable* AsWaitable() override { return this; }

    // The answer depends on the thread: after a pulse the event is unset for newcomers but still
    // signalled for a thread holding a pass.
    bool IsSignalled(DWORD threadId) override
    {
        return signalled_ || std::find(pulsed_.begin(), pulsed_.end(), threadId) != pulsed_.end();
    }

    // A pass is spent before the set state is touched, so a SetEvent that came after the pulse
    // remains for another waiter. Without a pass, an auto-reset event is cleared and a manual one
    // stays set.
    DWORD Acquire(DWORD threadId) override
    {
        auto it = std::find(pulsed_.begin(), pulsed_.end(), threadId);
        if (it != pulsed_.end())
            pulsed_.erase(it);
        else if (!manual_)
            signalled_ = false;
        return WAIT_OBJECT_0;
    }

    // Drops a pass the wait did not spend, for instance after a timeout. Left in place, it would
    // satisfy a later wait of the same thread.
    void OnWaiterLeft(DWORD threadId) override
    {
        pulsed_.erase(std::remove(pulsed_.begin(), pulsed_.end(), threadId), pulsed_.end());
    }

    // Works on its own shared pointer, so the source stays alive for this call even if SetSource
    // replaces it meanwhile. The value -1 means there is no descriptor to poll.
    int PollDescriptor() override
    {
        std::shared_ptr<EventSource> source = Source();
        return source ? source->PollDescriptor() : -1;
    }
    short PollEvents() override
    {
        std::shared_ptr<EventSource> source = Source();
        return source ? source->PollEvents() : 0;
    }
    void OnDescriptorReady() override
    {
        if (std::shared_ptr<EventSource> source = Source()) source->OnDescriptorReady();
    }
    void SetSource(std::shared_ptr<EventSource> source)
    {
        std::lock_guard<std::mutex> g(sourceLock_);
        source_ = std::move(source);
    }

    void Set()
    {
        WaitCoreGuard g;
        signalled_ = true;
        WakeWaitersLocked();
    }

    void Reset()
    {
        // No wake-up is needed, because clearing the state cannot let a waiter through.
        WaitCoreGuard g;
        signalled_ = false;
    }

    // A pulse is owed to the threads waiting now, not to the event: each gets
    // a pass it spends when its wait takes the event, or loses when its wait
    // ends otherwise.
    void Pulse()
    {
        WaitCoreGuard g;
        std::vector<DWORD> waiting = WaitingThreadsLocked();
        // An auto-reset event releases a single thread per pulse, so just the first waiter in the
        // list is kept.
        if (!manual_ && waiting.size() > 1) waiting.erase(waiting.begin() + 1, waiting.end());
        if (signalled_ && !manual_ && !waiting.empty()) waiting.clear(); // the set state serves one waiter
        // A thread holds at most one pass: two pulses before it gets to run count as one.
        for (DWORD id : waiting)
            if (std::find(pulsed_.begin(), pulsed_.end(), id) == pulsed_.end()) pulsed_.push_back(id);
        // Cleared before the wake-up, so the woken threads get through by their passes and a
        // thread that starts waiting later finds the event unset.
        signalled_ = false;
        WakeWaitersLocked();
    }

private:
    std::shared_ptr<EventSource> Source()
    {
        std::lock_guard<std::mutex> g(sourceLock_);
        return source_;
    }

    const bool manual_;
    bool signalled_;             // core lock
    std::vector<DWORD> pulsed_; // core lock
    // Guards the pointer alone and is released before the source is called, so a source's own code
    // does not run under it.
    std::mutex sourceLock_;
    std::shared_ptr<EventSource> source_; // sourceLock_
};

class SemaphoreObject final : public KernelObject, public Waitable {
public:
    SemaphoreObject(LONG count, LONG maximum) : count_(count), maximum_(maximum) {}

    Waitable* AsWaitable() override { return this; }
    bool IsSignalled(DWORD) override { return count_ > 0; }
    DWORD Acquire(DWORD) override
    {
        // There is no test here: the caller must have seen IsSignalled return true under the same
        // hold of the core lock, or the count would drop below zero.
        --count_;
        return WAIT_OBJECT_0;
    }

    BOOL Release(LONG n, LONG* previous)
    {
        if (n <= 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        WaitCoreGuard g;
        // Comparing with the room left avoids overflow: with a count of 2 and both n and the
        // maximum at 2147483647, count_ + n would not fit in a LONG. A refused release changes
        // neither the count nor *previous.
        if (n > maximum_ - count_) {
            SetLastError(ERROR_TOO_MANY_POSTS);
            return FALSE;
        }
        if (previous) *previous = count_;
        count_ += n;
        WakeWaitersLocked();
        return TRUE;
    }

private:
    LONG count_; // core lock
    const LONG maximum_;
};

// A mutex: owned by one thread at a time, recursively. A named mutex is also
// a lock file shared with other processes:
//   byte 0  the owner's lock; its content says whether the mutex is held
//           ('1' from the moment a thread owns it until it releases it), so
//           an owner that died leaves '1' behind and the next owner learns the
//           mutex was abandoned;
//   byte 1  a shared lock held by every process that has the mutex open; a
//           process that can lock it exclusively is the first (the mutex is
//           new, and stale content from a crash is cleared).
class MutexObject final : public KernelObject, public Waitable {
public:
    MutexObject() = default;
    ~MutexObject() override
    {
        WaitCoreGuard g;
        // Pairs with NoteOwnedByCurrentThread in Acquire, for a mutex destroyed while a thread
        // still owns it.
        if (owner_) NoteReleasedByThread(owner_);
        if (fd_ >= 0) close(fd_); // drops both locks; '1' stays if still owned
    }

    // Opens or creates the lock file of a named mutex. Sets `existed` when
    // another process has it open. With `mustExist`, a mutex no process has
    // open is reported as ERROR_FILE_NOT_FOUND.
    bool OpenShared(const std::u16string& name, bool mustExist, bool& existed)
    {
        const std::string folder = RuntimeFolder();
        if (folder.empty()) return false;
        const std::string path = folder + "/" + RuntimeObjectFileName("mutex", name);
        // O_CREAT is used even when the mutex must exist, because the file outlives its users and
        // its presence proves nothing. The lock on byte 1 decides whether some process has the
        // mutex open.
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return FailFromErrno(errno);
        if (LockFileByte(fd_, F_WRLCK, 1, false)) {
            if (mustExist) {
                // The caller discards the object on failure, and its destructor closes the file,
                // which gives back the lock just taken on byte 1.
                SetLastError(ERROR_FILE_NOT_FOUND);
                return false;
            }
            existed = false;
            // No process has the mutex open at this point, so a '1' found here is left from a
            // crash and would make the first owner see an abandoned mutex.
            WriteMarker('0');
            return true; // the caller downgrades with Publish()
        }
        existed = true;
        if (!LockFileByte(fd_, F_RDLCK, 1, true)) return FailFromErrno(errno);
        return true;
    }
    // Lets other processes see this process's handle on the mutex.
    void Publish()
    {
        // Turns the creator's exclusive lock on byte 1 into a shared one. For a process that
        // joined an existing mutex it asks again for the shared lock it already has.
        if (fd_ >= 0) LockFileByte(fd_, F_RDLCK, 1, true);
    }

    Waitable* AsWaitable() override { return this; }

    // More than a question: for a free named mutex it tries to lock byte 0 and keeps that lock on
    // success. A true answer must therefore be followed by Acquire or Unprobe. Ownership within
    // the process is settled first, and an owner gets true again, which allows recursion.
    bool IsSignalled(DWORD threadId) override
    {
        if (owner_) return owner_ == threadId;
        if (fd_ < 0 || fileLocked_) return true;
        fileLocked_ = LockFileByte(fd_, F_WRLCK, 0, false);
        return fileLocked_;
    }

    // Gives back the file lock of a probe that did not end in Acquire; otherwise other processes
    // would stay shut out of a mutex nobody owns. An owned mutex keeps its lock.
    void Unprobe() override
    {
        if (!owner_ && fileLocked_) UnlockFile();
    }

    DWORD Acquire(DWORD threadId) override
    {
        // A repeated acquisition just raises the count and leaves the file alone. Two acquisitions
        // need two releases before another thread can enter.
        if (owner_ == threadId) {
            ++count_;
            return WAIT_OBJECT_0;
        }
        owner_ = threadId;
        count_ = 1;
        // The call takes no thread id, so Acquire has to run on the thread that threadId names.
        NoteOwnedByCurrentThread();
        // The mark is cleared as it is read, so one owner alone is told that the mutex was
        // abandoned.
        bool abandoned = abandoned_;
        abandoned_ = false;
        if (fd_ >= 0) {
            char marker = '0';
            // Must be read before '1' is written, or each owner would find its own mark. Byte 0 is
            // locked by now, so a '1' cannot belong to a living owner: that one ended without a
            // proper release.
            if (pread(fd_, &marker, 1, 0) == 1 && marker == '1') abandoned = true;
            WriteMarker('1');
        }
        return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
    }

    void AbandonedBy(DWORD threadId) override
    {
        // Ignores a thread that does not own the mutex, so a late notice cannot take it from its
        // present owner.
        if (owner_ != threadId) return;
        owner_ = 0;
        count_ = 0;
        // The flag serves unnamed mutexes alone. For a named one the file carries the news, since
        // the next owner may be in another process.
        abandoned_ = fd_ < 0;
        if (fd_ >= 0) UnlockFile(); // the '1' left in the file tells the next owner
        WakeWaitersLocked();
    }

    BOOL Release()
    {
        WaitCoreGuard g;
        const DWORD self = GetCurrentThreadId();
        // Ownership belongs to the thread: even another thread of the same process is refused, and
        // the count stays as it was.
        if (owner_ != self) {
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
        if (--count_ == 0) {
            owner_ = 0;
            NoteReleasedByThread(self);
            if (fd_ >= 0) {
                // The order matters. Once byte 0 is unlocked, another process may take the mutex
                // and write its own '1'; it must find '0' on arrival, and a late '0' from here
                // would wipe out its mark.
                WriteMarker('0');
                UnlockFile();
            }
            WakeWaitersLocked();
        }
        return TRUE;
    }

    // Another process can release the lock at any time without telling us.
    int RecheckIntervalMs() override { return fd_ >= 0 ? 20 : -1; }

private:
    void WriteMarker(char c) { [[maybe_unused]] ssize_t n = pwrite(fd_, &c, 1, 0); }
    void UnlockFile()
    {
        LockFileByte(fd_, F_UNLCK, 0, false);
        fileLocked_ = false;
    }

    // Zero means that no thread of this process owns the mutex; another process may still hold it.
    DWORD owner_ = 0;         // core lock
    DWORD count_ = 0;         // core lock
    bool abandoned_ = false;  // core lock
    // True while this process holds the lock on byte 0, be it for an owner or for a probe not yet
    // settled.
    bool fileLocked_ = false; // core lock
    // Stays -1 for an unnamed mutex, which is how the other methods tell the two kinds apart.
    int fd_ = -1;
};

// ---------------------------------------------------------------------------
// Names within this process

struct NameTable {
    std::mutex lock;
    // Weak pointers, so a name does not keep its object alive. After the last strong reference has
    // gone, the name counts as free again, though its entry remains in the map.
    std::unordered_map<std::u16string, std::weak_ptr<KernelObject>> objects;
};
NameTable& Names()
{
    static NameTable* t = new NameTable;
    return *t;
}

// Creates (or, for an existing name, opens) a named object of type T. A name
// taken by an object of another type fails with ERROR_INVALID_HANDLE.
// `make` returns the new object or null with the last error set; `existedElsewhere`
// lets it report an object another process created.
template <class T, class Make>
HANDLE CreateNamed(LPCWSTR name, Make make)
{
    // An empty name is treated like none: the object is new on each call and does not enter the
    // table.
    if (!name || !*name) {
        bool ignored = false;
        auto obj = make(ignored);
        if (!obj) return nullptr;
        SetLastError(ERROR_SUCCESS);
        return RegisterHandle(obj);
    }
    auto& t = Names();
    // Held from the lookup to the registration, so two threads creating the same name at once end
    // up with one object.
    std::lock_guard<std::mutex> g(t.lock);
    // Inserts an empty slot for a new name. Should `make` fail, the slot stays behind empty and
    // the next call treats it as a free name.
    auto& slot = t.objects[std::u16string(name)];
    if (auto existing = slot.lock()) {
        if (!std::dynamic_pointer_cast<T>(existing)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        HANDLE h = RegisterHandle(existing);
        // Set after RegisterHandle, so that nothing done there can replace the code. Callers learn
        // from it that they got an existing object and that their initial values were not applied.
        SetLastError(ERROR_ALREADY_EXISTS);
        return h;
    }
    bool existedElsewhere = false;
    std::shared_ptr<T> obj = make(existedElsewhere);
    if (!obj) return nullptr;
    slot = obj;
    HANDLE h = RegisterHandle(obj);
    SetLastError(existedElsewhere ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

template <class T>
HANDLE OpenNamed(LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& t = Names();
    std::lock_guard<std::mutex> g(t.lock);
    // Uses find, not the index operator, so a failed lookup adds no entry. An expired object is
    // reported the same way as an unknown name.
    auto it = t.objects.find(std::u16string(name));
    auto existing = it == t.objects.end() ? nullptr : it->second.lock();
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<T>(existing)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return RegisterHandle(existing);
}

std::shared_ptr<MutexObject> MakeMutex(LPCWSTR name, bool initialOwner, bool mustExist, bool& existed)
{
    auto m = std::make_shared<MutexObject>();
    if (name && *name && !m->OpenShared(name, mustExist, existed)) return nullptr;
    // When another process already has the mutex, the request for initial ownership is ignored;
    // the caller sees ERROR_ALREADY_EXISTS and has to wait for it.
    if (initialOwner && !existed) {
        WaitCoreGuard g;
        const DWORD self = GetCurrentThreadId();
        // IsSignalled must come first, because for a named mutex it takes the lock on byte 0 that
        // Acquire relies on.
        if (m->IsSignalled(self)) m->Acquire(self);
    }
    // Comes after the acquisition: until now byte 1 is locked exclusively, so another process
    // cannot finish opening the mutex before the creator has become its owner.
    m->Publish();
    return m;
}

// The recursive lock behind a CRITICAL_SECTION.
pthread_mutex_t* CsLock(LPCRITICAL_SECTION cs) { return static_cast<pthread_mutex_t*>(cs->LockSemaphore); }

} // namespace
} // namespace vesk

using namespace vesk;

// ---------------------------------------------------------------------------
// Events

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    // The flag stays untouched because events are not shared with other processes;
    // ERROR_ALREADY_EXISTS can come just from the name table.
    return CreateNamed<EventObject>(name, [&](bool&) {
        return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
    });
}

HANDLE OpenEvent(DWORD, BOOL, LPCWSTR name) { return OpenNamed<EventObject>(name); }

BOOL SetEvent(HANDLE event)
{
    auto e = LookupHandleAs<EventObject>(event);
    if (!e) return FALSE;
    e->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    auto e = LookupHandleAs<EventObject>(event);
    if (!e) return FALSE;
    e->Reset();
    return TRUE;
}

BOOL vesk::SetEventSource(HANDLE event, std::shared_ptr<EventSource> source)
{
    auto e = LookupHandleAs<EventObject>(event);
    if (!e) return FALSE;
    e->SetSource(std::move(source));
    return TRUE;
}

BOOL PulseEvent(HANDLE event)
{
    auto e = LookupHandleAs<EventObject>(event);
    if (!e) return FALSE;
    e->Pulse();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Mutexes

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    // If this process already has the mutex, the callback does not run, and initialOwner has no
    // effect.
    return CreateNamed<MutexObject>(name, [&](bool& existed) {
        return MakeMutex(name, initialOwner != FALSE, false, existed);
    });
}

HANDLE OpenMutex(DWORD, BOOL, LPCWSTR name)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HANDLE h = OpenNamed<MutexObject>(name);
    // Just a missing name leads to the second attempt. A name held by an object of another type is
    // a final answer.
    if (h || GetLastError() != ERROR_FILE_NOT_FOUND) return h;
    // Not open in this process: another process may have it.
    h = CreateNamed<MutexObject>(name, [&](bool& existed) { return MakeMutex(name, false, true, existed); });
    // CreateNamed reports ERROR_ALREADY_EXISTS for a mutex found in another process, but for an
    // open call that is plain success.
    if (h) SetLastError(ERROR_SUCCESS);
    return h;
}

BOOL ReleaseMutex(HANDLE mutex)
{
    auto m = LookupHandleAs<MutexObject>(mutex);
    return m ? m->Release() : FALSE;
}

// ---------------------------------------------------------------------------
// Semaphores

HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name)
{
    // Establishes 0 <= count <= maximum, which the subtraction in Release depends on.
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateNamed<SemaphoreObject>(
        name, [&](bool&) { return std::make_shared<SemaphoreObject>(initialCount, maximumCount); });
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount)
{
    auto s = LookupHandleAs<SemaphoreObject>(semaphore);
    return s ? s->Release(releaseCount, previousCount) : FALSE;
}

DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL alertable)
{
    // An unusable handle gives a null pointer, fails all three casts and ends as
    // ERROR_INVALID_HANDLE.
    auto obj = LookupHandle(toSignal);
    BOOL signalled = FALSE;
    if (auto e = std::dynamic_pointer_cast<EventObject>(obj)) {
        e->Set();
        signalled = TRUE;
    } else if (auto m = std::dynamic_pointer_cast<MutexObject>(obj)) {
        signalled = m->Release();
    } else if (auto s = std::dynamic_pointer_cast<SemaphoreObject>(obj)) {
        signalled = s->Release(1, nullptr);
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
    }
    // A failed signal skips the wait, for example when the mutex is not owned by this thread or
    // the semaphore is full. The second handle is looked at after the signal, so a bad one does
    // not undo it.
    if (!signalled) return WAIT_FAILED;
    return WaitForSingleObjectEx(toWaitOn, milliseconds, alertable);
}

// ---------------------------------------------------------------------------
// Sleeping

void Sleep(DWORD milliseconds)
{
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        // pause returns whenever a signal handler has run, so an endless sleep needs the loop.
        for (;;) pause();
    }
    // For 2500 ms this gives 2 seconds and 500 * 1000000 = 500000000 nanoseconds, below the limit
    // of one second that nanosleep sets for that field.
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the time remaining in `left`, so the next round sleeps just
    // the rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// The alertable flag is ignored, and 0 tells the caller that the full time has passed.
DWORD SleepEx(DWORD milliseconds, BOOL)
{
    Sleep(milliseconds);
    return 0;
}

// ---------------------------------------------------------------------------
// Critical sections

void InitializeCriticalSection(LPCRITICAL_SECTION cs) { InitializeCriticalSectionAndSpinCount(cs, 0); }

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount)
{
    auto* m = new pthread_mutex_t;
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // A thread may enter a section it already holds; with a default pthread mutex it could block
    // on itself.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(m, &attr);
    pthread_mutexattr_destroy(&attr);
    *cs = CRITICAL_SECTION{nullptr, -1, 0, nullptr, m, spinCount};
    return TRUE;
}

namespace {
// Call it with the lock held, since the lock is what protects both fields. The count follows the
// depth of the recursive mutex: entering twice gives 2.
void Entered(LPCRITICAL_SECTION cs)
{
    cs->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
    ++cs->RecursionCount;
}
} // namespace

void EnterCriticalSection(LPCRITICAL_SECTION cs)
{
    pthread_mutex_lock(CsLock(cs));
    Entered(cs);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs)
{
    if (pthread_mutex_trylock(CsLock(cs)) != 0) return FALSE;
    Entered(cs);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs)
{
    // Leaving a section this thread does not hold would corrupt the owner's count.
    if (reinterpret_cast<ULONG_PTR>(cs->OwningThread) != GetCurrentThreadId()) return;
    // Done before unlocking, while the fields still belong to this thread. At a depth of 2 the
    // first leave gives 1 and keeps the owner; the second clears it.
    if (--cs->RecursionCount == 0) cs->OwningThread = nullptr;
    pthread_mutex_unlock(CsLock(cs));
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs)
{
    // The pointer is set to null afterwards, so deleting the same section twice does nothing the
    // second time. No thread may hold the section or be waiting for it.
    if (auto* m = CsLock(cs)) {
        pthread_mutex_destroy(m);
        delete m;
    }
    cs->LockSemaphore = nullptr;
}

// ---------------------------------------------------------------------------
// Interlocked operations

LONG InterlockedIncrement(LONG volatile* t) { return __atomic_add_fetch(t, 1, __ATOMIC_SEQ_CST); }
// Returns the new value, as the increment does. The exchange functions return the old one: adding
// 3 to 5 with InterlockedExchangeAdd stores 8 and returns 5.
LONG InterlockedDecrement(LONG volatile* t) { return __atomic_sub_fetch(t, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* t, LONG v) { return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST); }
LONG InterlockedExchangeAdd(LONG volatile* t, LONG v) { return __atomic_fetch_add(t, v, __ATOMIC_SEQ_CST); }
LONG InterlockedCompareExchange(LONG volatile* t, LONG exchange, LONG comparand)
{
    // On a mismatch the builtin writes the current value into comparand, and on a match the two
    // are equal already, so comparand ends up as the old value either way. With 7 stored,
    // comparing with 5 stores nothing and returns 7. The `false` asks for the strong form, which
    // does not fail on equal values; a caller would take such a failure for success.
    __atomic_compare_exchange_n(t, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
LONGLONG InterlockedIncrement64(LONGLONG volatile* t) { return __atomic_add_fetch(t, 1, __ATOMIC_SEQ_CST); }
LONGLONG InterlockedDecrement64(LONGLONG volatile* t) { return __atomic_sub_fetch(t, 1, __ATOMIC_SEQ_CST); }
LONGLONG InterlockedExchange64(LONGLONG volatile* t, LONGLONG v)
{
    return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST);
}
LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* t, LONGLONG v)
{
    return __atomic_fetch_add(t, v, __ATOMIC_SEQ_CST);
}
LONGLONG InterlockedCompareExchange64(LONGLONG volatile* t, LONGLONG exchange, LONGLONG comparand)
{
    // Works as in the 32-bit version: comparand holds the previous value afterwards, and the
    // caller detects success by comparing the result with what it passed.
    __atomic_compare_exchange_n(t, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
PVOID InterlockedExchangePointer(PVOID volatile* t, PVOID v) { return __atomic_exchange_n(t, v, __ATOMIC_SEQ_CST); }
PVOID InterlockedCompareExchangePointer(PVOID volatile* t, PVOID exchange, PVOID comparand)
{
    // Compares the addresses themselves, not what they point to, and returns the pointer that was
    // stored before.
    __atomic_compare_exchange_n(t, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
