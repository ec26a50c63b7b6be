// Synchronisation objects and waiting: the wait functions, events, mutexes,
// semaphores, critical sections, interlocked operations and sleeping.
//
// Events, mutexes, semaphores, threads and processes are waitable handles
// (Waitable.h has the machinery underneath and the window layer's hooks).
//
// A name makes an object findable: events and semaphores by name within this
// process; a named mutex is shared between processes through a lock file in
// the runtime folder, so that a second instance of the program sees the first
// one's mutex (ERROR_ALREADY_EXISTS) and a process that dies holding it leaves
// it abandoned (the next owner's wait returns WAIT_ABANDONED). Creating a
// named object clears the last error when the name was new, so the usual
// "CreateMutex, then test for ERROR_ALREADY_EXISTS" works.
#pragma once

#include "platform/base/windef.h"

constexpr DWORD ERROR_TOO_MANY_POSTS = 298;

// ---------------------------------------------------------------------------
// Waiting. WAIT_OBJECT_0 + i names the lowest-numbered object taken (any one
// of them), WAIT_ABANDONED_0 + i an abandoned mutex; a bad or closed handle
// fails with ERROR_INVALID_HANDLE, more than MAXIMUM_WAIT_OBJECTS (or the same
// object twice in a wait for all) with ERROR_INVALID_PARAMETER. A wait for all
// takes every object at once or none. Waiting on GetCurrentThread() or
// GetCurrentProcess() times out.

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForSingleObjectEx(HANDLE handle, DWORD milliseconds, BOOL alertable);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);
DWORD WaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                               BOOL alertable);

// Queue status bits (wake masks of the message waits).
constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_HOTKEY = 0x0080;
constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
constexpr UINT QS_RAWINPUT = 0x0400;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;

constexpr DWORD MWMO_WAITALL = 0x0001;
constexpr DWORD MWMO_ALERTABLE = 0x0002;
constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

// Waits for the objects or for queue input; messages sent to the thread from
// other threads are served meanwhile. Asynchronous procedure calls do not
// exist in this layer, so "alertable" waits never end with WAIT_IO_COMPLETION.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                  DWORD flags);

// ---------------------------------------------------------------------------
// Objects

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
