// Threads and thread-local storage.
//
// A thread handle is a waitable object that becomes signalled when the thread
// ends; the handle and the thread are independent (closing the handle leaves
// the thread running, and the handle answers GetExitCodeThread after the
// thread is gone). Thread ids are the kernel's thread ids: nonzero, stable for
// the life of the thread, and the ids WakeThread takes.
//
// What cannot be done safely on this system fails as Windows does for an
// unsupported request, with ERROR_NOT_SUPPORTED:
// - SuspendThread of a thread that is already running (a thread created
//   suspended can be suspended further before it starts);
// - TerminateThread (killing one thread would leave locks held and memory
//   owned by nobody); the refusal is logged to stderr.
#pragma once

#include "platform/base/windef.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr DWORD STACK_SIZE_PARAM_IS_A_RESERVATION = 0x00010000;

constexpr int THREAD_PRIORITY_IDLE = -15;
constexpr int THREAD_PRIORITY_LOWEST = -2;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
constexpr int THREAD_PRIORITY_HIGHEST = 2;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7fffffff;

constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;
constexpr DWORD TLS_MINIMUM_AVAILABLE = 64;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD creationFlags, LPDWORD threadId);
[[noreturn]] void ExitThread(DWORD exitCode);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
DWORD GetThreadId(HANDLE thread);

DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

// The C runtime's thread functions: same threads, handle returned as an integer.
using _beginthreadex_proc_type = unsigned (*)(void* parameter);
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type start,
                              void* parameter, unsigned initFlag, unsigned* threadId);
[[noreturn]] void _endthreadex(unsigned exitCode);

DWORD TlsAlloc();
BOOL TlsFree(DWORD index);
LPVOID TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, LPVOID value);

namespace vesk {

// What ResumeThread and its siblings need from an object behind a thread
// handle: threads of this process and the first thread of a child process.
class ThreadControl {
public:
    virtual ~ThreadControl() = default;
    virtual DWORD ThreadId() = 0;
    // Previous suspend count, or (DWORD)-1 with the last error set.
    virtual DWORD Resume() = 0;
    virtual DWORD Suspend() = 0;
    virtual DWORD ExitCode() = 0; // STILL_ACTIVE while running
    virtual int Priority() = 0;
    virtual void SetPriority(int priority) = 0;
};

} // namespace vesk
