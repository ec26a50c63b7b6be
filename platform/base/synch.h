// Synchronisation objects: events, mutexes, semaphores, critical sections,
// interlocked operations and sleeping.
//
// Events, mutexes and semaphores are waitable handles (see Waitable.h for the
// wait functions). A name makes an object findable: events and semaphores by
// name within this process; a named mutex is shared between processes through
// a lock file in the runtime folder, so that a second instance of the program
// sees the first one's mutex (ERROR_ALREADY_EXISTS) and a process that dies
// holding it leaves it abandoned (the next owner's wait returns WAIT_ABANDONED).
// Creating a named object clears the last error when the name was new, so the
// usual "CreateMutex, then test for ERROR_ALREADY_EXISTS" works.
#pragma once

#include "platform/base/Waitable.h"
#include "platform/base/windef.h"

constexpr DWORD ERROR_TOO_MANY_POSTS = 298;

constexpr DWORD SYNCHRONIZE = 0x00100000;
constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x001F0003;

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
HANDLE OpenEvent(DWORD access, BOOL inheritHandle, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
// Releases the threads waiting at this moment (all of them for a manual-reset
// event, one for an auto-reset event) and leaves the event reset.
BOOL PulseEvent(HANDLE event);

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCWSTR name);
HANDLE OpenMutex(DWORD access, BOOL inheritHandle, LPCWSTR name);
BOOL ReleaseMutex(HANDLE mutex);

HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES attributes, LONG initialCount, LONG maximumCount, LPCWSTR name);
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount);

// Signals one object (event, mutex or semaphore) and waits on another.
DWORD SignalObjectAndWait(HANDLE toSignal, HANDLE toWaitOn, DWORD milliseconds, BOOL alertable);

void Sleep(DWORD milliseconds);             // Sleep(0) yields the processor
DWORD SleepEx(DWORD milliseconds, BOOL alertable); // no APCs here: always 0

// ---------------------------------------------------------------------------
// Critical sections: recursive locks owned by a thread. The structure keeps
// the layout callers may look at (owner and recursion count); the lock itself
// lives behind LockSemaphore, allocated by Initialize and freed by Delete.
struct CRITICAL_SECTION {
    void* DebugInfo;
    LONG LockCount;
    LONG RecursionCount;
    HANDLE OwningThread; // the owner's thread id, as on Windows
    HANDLE LockSemaphore;
    ULONG_PTR SpinCount;
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

void InitializeCriticalSection(LPCRITICAL_SECTION cs);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION cs);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION cs);
void LeaveCriticalSection(LPCRITICAL_SECTION cs);
void DeleteCriticalSection(LPCRITICAL_SECTION cs);

// ---------------------------------------------------------------------------
// Interlocked operations: sequentially consistent, as full barriers on Windows.
// Increment/Decrement return the new value; Exchange, ExchangeAdd and
// CompareExchange return the value before.
LONG InterlockedIncrement(LONG volatile* target);
LONG InterlockedDecrement(LONG volatile* target);
LONG InterlockedExchange(LONG volatile* target, LONG value);
LONG InterlockedExchangeAdd(LONG volatile* target, LONG value);
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand);
LONGLONG InterlockedIncrement64(LONGLONG volatile* target);
LONGLONG InterlockedDecrement64(LONGLONG volatile* target);
LONGLONG InterlockedExchange64(LONGLONG volatile* target, LONGLONG value);
LONGLONG InterlockedExchangeAdd64(LONGLONG volatile* target, LONGLONG value);
LONGLONG InterlockedCompareExchange64(LONGLONG volatile* target, LONGLONG exchange, LONGLONG comparand);
PVOID InterlockedExchangePointer(PVOID volatile* target, PVOID value);
PVOID InterlockedCompareExchangePointer(PVOID volatile* target, PVOID exchange, PVOID comparand);
