/*
 * Exercises Windows-style thread calls and thread-local storage slots: creation, exit codes,
 * suspension, priorities, ids and slot reuse. Several tests start a thread on WaitAtGate with a
 * Gate on the test's stack, check the thread while it is held there, then set the gate's event and
 * wait for the end. That order matters, as the thread uses the Gate until it finishes. The last
 * test checks what still works while a thread's own thread-local objects are being destroyed.
 */
#include "platform/base/thread.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

namespace {

// State shared between a test and a thread held in WaitAtGate. The two result fields are atomic
// because both threads touch them. The event is manual reset, so setting it before the thread
// arrives still lets it through.
struct Gate {
    HANDLE go = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<DWORD> seenId{0};
    std::atomic<bool> ran{false};
    ~Gate() { CloseHandle(go); }
};

DWORD WaitAtGate(LPVOID p)
{
    auto* g = static_cast<Gate*>(p);
    g->ran = true;
    g->seenId = GetCurrentThreadId();
    // The ten-second limit keeps the thread from waiting for good when the event is not set.
    WaitForSingleObject(g->go, 10000);
    return 42;
}

DWORD ExitEarly(LPVOID)
{
    ExitThread(7);
}

unsigned EndEarly(void*)
{
    _endthreadex(9);
}

} // namespace

TEST(Thread, RunsReportsItsIdAndExitCode)
{
    Gate g;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, WaitAtGate, &g, 0, &id);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(t), id);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(t, 20), WAIT_TIMEOUT);
    SetEvent(g.go);
    EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(g.seenId, id);
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0) << "stays signalled";
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_FALSE(GetExitCodeThread(t, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Thread, ExitThreadAndEndThreadexSetTheCode)
{
    HANDLE a = CreateThread(nullptr, 0, ExitEarly, nullptr, 0, nullptr);
    unsigned bid = 0;
    auto b = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, EndEarly, nullptr, 0, &bid));
    ASSERT_NE(b, nullptr);
    EXPECT_NE(bid, 0u);
    HANDLE both[2] = {a, b};
    // A wait for all reports WAIT_OBJECT_0 once both threads have ended, so both exit codes are
    // final below.
    ASSERT_EQ(WaitForMultipleObjects(2, both, TRUE, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(a, &code));
    EXPECT_EQ(code, 7u);
    EXPECT_TRUE(GetExitCodeThread(b, &code));
    EXPECT_EQ(code, 9u);
    CloseHandle(a);
    CloseHandle(b);
}

TEST(Thread, SuspendedStartCountsSuspensions)
{
    Gate g;
    HANDLE t = CreateThread(nullptr, 64 * 1024, WaitAtGate, &g, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    // These calls return the count before the change: the thread is created at 1, suspending
    // returns 1 and makes it 2, resuming returns 2 and leaves 1, and the next resume returns 1 and
    // starts the thread.
    EXPECT_EQ(SuspendThread(t), 1u);
    EXPECT_EQ(ResumeThread(t), 2u);
    EXPECT_EQ(WaitForSingleObject(t, 50), WAIT_TIMEOUT);
    EXPECT_FALSE(g.ran) << "still held with a count of one";
    EXPECT_EQ(ResumeThread(t), 1u);
    EXPECT_EQ(ResumeThread(t), 0u) << "running: nothing to resume";
    SetEvent(g.go);
    EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(g.ran);
    CloseHandle(t);
}

TEST(Thread, UnsupportedRequestsOnARunningThread)
{
    Gate g;
    HANDLE t = CreateThread(nullptr, 0, WaitAtGate, &g, 0, nullptr);
    EXPECT_EQ(SuspendThread(t), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(TerminateThread(t, 1));
    EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
    EXPECT_FALSE(TerminateThread(nullptr, 1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(ResumeThread(nullptr), static_cast<DWORD>(-1));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    SetEvent(g.go);
    WaitForSingleObject(t, 10000);
    CloseHandle(t);
}

TEST(Thread, KeepsRunningAfterItsHandleIsClosed)
{
    Gate g;
    // Takes the place of the closed thread handle: waiting on it keeps g and args alive until the
    // thread has finished with the gate.
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    struct Args {
        Gate* g;
        HANDLE done;
    } args{&g, done};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID p) -> DWORD {
            auto* a = static_cast<Args*>(p);
            WaitAtGate(a->g);
            SetEvent(a->done);
            return 0;
        },
        &args, 0, nullptr);
    EXPECT_TRUE(CloseHandle(t));
    SetEvent(g.go);
    EXPECT_EQ(WaitForSingleObject(done, 10000), WAIT_OBJECT_0);
    CloseHandle(done);
}

TEST(Thread, PriorityIsRemembered)
{
    Gate g;
    HANDLE t = CreateThread(nullptr, 0, WaitAtGate, &g, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(GetThreadPriority(t), THREAD_PRIORITY_NORMAL);
    for (int p : {THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_HIGHEST,
                  THREAD_PRIORITY_IDLE, THREAD_PRIORITY_NORMAL}) {
        EXPECT_TRUE(SetThreadPriority(t, p)) << p;
        EXPECT_EQ(GetThreadPriority(t), p);
    }
    // 3 lies between THREAD_PRIORITY_HIGHEST (2) and THREAD_PRIORITY_TIME_CRITICAL (15) and is
    // refused.
    EXPECT_FALSE(SetThreadPriority(t, 3));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
    // The pseudo handle names the calling thread.
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
    // The thread has been suspended since its creation, so without this the wait below would time
    // out.
    ResumeThread(t);
    SetEvent(g.go);
    WaitForSingleObject(t, 10000);
    CloseHandle(t);
}

TEST(Thread, IdsAreStableAndDistinct)
{
    const DWORD mine = GetCurrentThreadId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(GetCurrentThreadId(), mine);
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    std::set<DWORD> ids{mine};
    // Joining each thread at once means the set needs no lock. It also lets the system give an
    // ended thread's id to the next one, so two distinct ids are enough.
    for (int i = 0; i < 3; ++i) std::thread([&] { ids.insert(GetCurrentThreadId()); }).join();
    EXPECT_GE(ids.size(), 2u);
}

TEST(Tls, ValuesArePerThreadAndFreshAfterReallocation)
{
    const DWORD slot = TlsAlloc();
    ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
    // A planted error code shows that a successful TlsGetValue resets the last error.
    SetLastError(123);
    EXPECT_EQ(TlsGetValue(slot), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "a stored null is not an error";
    int mine = 0, theirs = 0;
    EXPECT_TRUE(TlsSetValue(slot, &mine));
    std::thread([&] {
        EXPECT_EQ(TlsGetValue(slot), nullptr);
        TlsSetValue(slot, &theirs);
        EXPECT_EQ(TlsGetValue(slot), &theirs);
    }).join();
    EXPECT_EQ(TlsGetValue(slot), &mine);

    EXPECT_TRUE(TlsFree(slot));
    EXPECT_FALSE(TlsFree(slot));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    const DWORD again = TlsAlloc();
    EXPECT_EQ(again, slot) << "the lowest free index is reused";
    EXPECT_EQ(TlsGetValue(again), nullptr) << "no value of the earlier owner shows through";
    TlsFree(again);

    // A bad index also yields null; the last error is what tells it from an empty slot.
    EXPECT_EQ(TlsGetValue(TLS_OUT_OF_INDEXES - 1), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(TlsSetValue(100000, nullptr));
}

TEST(Tls, RunsOutOfIndexes)
{
    std::vector<DWORD> taken;
    for (;;) {
        DWORD i = TlsAlloc();
        if (i == TLS_OUT_OF_INDEXES) break;
        taken.push_back(i);
        ASSERT_LT(taken.size(), 100000u);
    }
    EXPECT_GE(taken.size(), TLS_MINIMUM_AVAILABLE);
    // Slots are shared by the whole process, so leaving them taken would starve later tests.
    for (DWORD i : taken) TlsFree(i);
}

namespace {

DWORD g_lateSlot = TlsAlloc();
// Created set and manual reset, so a zero-timeout wait on it succeeds however often it is
// repeated.
HANDLE g_lateEvent = CreateEvent(nullptr, TRUE, TRUE, nullptr);
std::atomic<int> g_lateChecks{0};

// Its destructor runs at thread exit and adds one to g_lateChecks for each layer call that still
// works: reading the slot, waiting, writing the slot and reading the priority. With touched left
// false it skips the checks.
struct Late {
    bool touched = false;
    ~Late()
    {
        if (!touched) return;
        if (TlsGetValue(g_lateSlot) == &g_lateChecks) ++g_lateChecks;
        if (WaitForSingleObject(g_lateEvent, 0) == WAIT_OBJECT_0) ++g_lateChecks;
        if (TlsSetValue(g_lateSlot, &g_lateChecks)) ++g_lateChecks;
        if (GetThreadPriority(GetCurrentThread()) == THREAD_PRIORITY_BELOW_NORMAL) ++g_lateChecks;
    }
};
thread_local Late t_late;

} // namespace

TEST(Thread, LayerStaysUsableFromLateThreadLocalDestructors)
{
    // A thread-local object made before the layer's own per-thread state is
    // destroyed after it; its destructor may still wait and use the TLS
    // values the thread stored.
    std::thread([] {
        // First use constructs t_late, so it must come before the layer calls: thread-local
        // objects are destroyed in reverse order of construction, which puts its destructor after
        // the layer's.
        t_late.touched = true;
        TlsSetValue(g_lateSlot, &g_lateChecks);
        WaitForSingleObject(g_lateEvent, 0);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    }).join();
    EXPECT_EQ(g_lateChecks, 4);
}
