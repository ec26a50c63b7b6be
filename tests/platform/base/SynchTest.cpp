/*
 * Exercises events, mutexes, semaphores, critical sections, interlocked operations, sleeping and
 * the runtime folder through Win32-style calls. Blocking is tested with real threads, and short
 * sleeps give them time to reach their waits. For the named-mutex tests the program starts itself
 * again with an environment variable set, and that copy plays its part during static
 * initialisation and exits there. Parent and helper keep step through two pipes: "held" tells the
 * parent that the mutex is taken, and closing the helper's input lets it go on. Both find the same
 * temporary runtime folder through XDG_RUNTIME_DIR.
 */
#include "platform/base/synch.h"

#include "platform/base/handle.h"
#include "platform/base/pipe.h"
#include "platform/base/process.h"
#include "platform/base/runtimedir.h"
#include "platform/base/thread.h"
#include "platform/base/utf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

extern char** environ;

namespace {

// When this test program is started with VESK_MUTEX_HELPER=<mode>:<name>, it
// plays the other process of the named-mutex tests instead of running tests:
// it takes the mutex, says "held", waits for its standard input to close, and
// then releases the mutex ("release") or dies holding it ("die"). With
// "create" it makes the mutex owned from the start instead of waiting for
// it (and fails when the mutex existed), then releases it as "release" does.
bool RunMutexHelperIfAsked()
{
    const char* spec = std::getenv("VESK_MUTEX_HELPER");
    if (!spec) return false;
    const std::string s = spec;
    // The cut is at the first colon, so the name may hold further colons but the mode may not.
    const std::string mode = s.substr(0, s.find(':'));
    const std::u16string name = vesk::Utf8ToUtf16(s.substr(s.find(':') + 1));
    const bool create = mode == "create";
    HANDLE m = CreateMutex(nullptr, create ? TRUE : FALSE, name.c_str());
    if (create) {
        // Each failure has its own exit code: 5 for making the mutex, 2 for opening or waiting, 3
        // for the "held" line and 4 for the release. Finish accepts only 0.
        if (!m || GetLastError() != ERROR_SUCCESS) _exit(5);
    } else if (!m || WaitForSingleObject(m, 20000) != WAIT_OBJECT_0) {
        _exit(2);
    }
    if (write(1, "held\n", 5) != 5) _exit(3);
    char buf[16];
    // On a pipe, read returns 0 once the last write end is closed, so this blocks until the parent
    // closes its end. Anything that arrives before that is ignored.
    while (read(0, buf, sizeof buf) > 0) {
    }
    if ((mode == "release" || create) && !ReleaseMutex(m)) _exit(4);
    // _exit runs no destructors and no exit handlers, so in "die" mode nothing in this program
    // gives the mutex back before the process is gone.
    _exit(0);
}
// In an ordinary run the variable is unset and this becomes false; in a helper the call does not
// return, so no test runs there.
const bool g_isHelper = RunMutexHelperIfAsked();

// Gives a scope a runtime folder of its own and deletes the whole tree at the end. The destructor
// unsets XDG_RUNTIME_DIR instead of putting back an earlier value, so code that runs later in this
// process finds none.
struct TempRuntimeDir {
    std::string path;
    TempRuntimeDir()
    {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/vesk-synch-XXXXXX";
        path = mkdtemp(tmpl);
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~TempRuntimeDir()
    {
        unsetenv("XDG_RUNTIME_DIR");
        std::filesystem::remove_all(path);
    }
};

// Thread body that returns while it still owns the mutex. The result of the wait becomes the
// thread's exit code.
DWORD TakeMutexAndEnd(LPVOID mutex)
{
    return WaitForSingleObject(static_cast<HANDLE>(mutex), 5000);
}

} // namespace

// ---------------------------------------------------------------------------
// Events

TEST(Event, AutoResetReleasesOneWaiterManualResetReleasesAll)
{
    for (BOOL manual : {FALSE, TRUE}) {
        HANDLE ev = CreateEvent(nullptr, manual, FALSE, nullptr);
        std::atomic<int> released{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.emplace_back([&] {
                if (WaitForSingleObject(ev, 10000) == WAIT_OBJECT_0) ++released;
            });
        // All three threads should be blocked before the event is set, or the count below would
        // say nothing about waiters.
        std::this_thread::sleep_for(50ms);
        SetEvent(ev);
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(released, manual ? 3 : 1) << (manual ? "manual" : "auto");
        // The manual-reset event stays signalled after releasing everyone. The auto-reset one was
        // used up by the single thread it released, so this wait times out.
        EXPECT_EQ(WaitForSingleObject(ev, 0), manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        // With auto-reset two threads are still blocked here. Each SetEvent lets at most one
        // through, and setting an event that is already set adds nothing, hence the pause between
        // calls. Without this loop the joins would last until the 10-second waits run out.
        while (released < 3) {
            SetEvent(ev);
            std::this_thread::sleep_for(10ms);
        }
        for (auto& t : waiters) t.join();
        CloseHandle(ev);
    }
}

TEST(Event, PulseReleasesTheWaitersOfTheMomentAndLeavesItReset)
{
    for (BOOL manual : {FALSE, TRUE}) {
        HANDLE ev = CreateEvent(nullptr, manual, FALSE, nullptr);
        std::atomic<int> started{0}, released{0};
        std::vector<std::thread> waiters;
        for (int i = 0; i < 2; ++i)
            waiters.emplace_back([&] {
                ++started;
                // The timeout has to outlast the 100 ms pause before the pulse, but it also sets
                // the length of the test, because with auto-reset one of the two threads runs into
                // it.
                if (WaitForSingleObject(ev, 1500) == WAIT_OBJECT_0) ++released;
            });
        while (started < 2) std::this_thread::sleep_for(1ms);
        std::this_thread::sleep_for(100ms); // from "started" into the wait
        EXPECT_TRUE(PulseEvent(ev));
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
        for (auto& t : waiters) t.join(); // the one an auto-reset pulse leaves times out
        EXPECT_EQ(released, manual ? 2 : 1) << (manual ? "manual" : "auto");
        // With nobody waiting a pulse changes nothing.
        EXPECT_TRUE(PulseEvent(ev));
        EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
        CloseHandle(ev);
    }
}

TEST(Event, NamesAreSharedWithinTheProcess)
{
    HANDLE a = CreateEvent(nullptr, TRUE, FALSE, u"VeskTestEvent");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    // A leftover value that the second creation has to overwrite.
    SetLastError(12345);
    HANDLE b = CreateEvent(nullptr, FALSE, TRUE, u"VeskTestEvent");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(a, b);
    HANDLE c = OpenEvent(EVENT_ALL_ACCESS, FALSE, u"VeskTestEvent");
    ASSERT_NE(c, nullptr);
    SetEvent(b); // the same manual-reset event: the second call's arguments are ignored
    // Two zero waits in a row succeed, which shows that the event kept its manual reset: an
    // auto-reset event, as the second call asked for, would be used up by the first wait.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_OBJECT_0);

    // Events, semaphores and mutexes share one set of names. A name in use by another kind of
    // object makes the call fail with ERROR_INVALID_HANDLE, whereas an unknown name gives
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(CreateSemaphore(nullptr, 0, 1, u"VeskTestEvent"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(OpenMutex(MUTEX_ALL_ACCESS, FALSE, u"VeskTestEvent"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, u"NoSuchEvent"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(c);
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, u"VeskTestEvent"), nullptr) << "gone with its last handle";
}

TEST(Event, CallsOnWrongHandles)
{
    HANDLE sem = CreateSemaphore(nullptr, 0, 1, nullptr);
    // A valid handle to the wrong kind of object must be refused in the same way as a null handle.
    for (HANDLE h : {sem, static_cast<HANDLE>(nullptr)}) {
        SetLastError(0);
        EXPECT_FALSE(SetEvent(h));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(ResetEvent(h));
        EXPECT_FALSE(ReleaseMutex(h));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    CloseHandle(sem);
}

// ---------------------------------------------------------------------------
// Mutexes

TEST(Mutex, RecursiveOwnershipAndNotOwner)
{
    // Created owned and then waited for twice, the mutex is held three times. Three releases
    // therefore succeed below and the fourth fails.
    HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);

    std::thread other([&] {
        EXPECT_EQ(WaitForSingleObject(m, 20), WAIT_TIMEOUT);
        // A release by a thread that is not the owner must fail without touching the owner's
        // count; the three releases below would come out wrong otherwise.
        EXPECT_FALSE(ReleaseMutex(m));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    });
    other.join();

    for (int i = 0; i < 3; ++i) EXPECT_TRUE(ReleaseMutex(m)) << i;
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    // Another thread can get the mutex only if the third release really freed it.
    std::thread taker([&] {
        EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(m));
    });
    taker.join();
    CloseHandle(m);
}

TEST(Mutex, AThreadThatEndsOwningItAbandonsIt)
{
    HANDLE m = CreateMutex(nullptr, FALSE, nullptr);
    // A thread of CreateThread: its handle signals only after the abandonment.
    HANDLE t = CreateThread(nullptr, 0, TakeMutexAndEnd, m, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    CloseHandle(t);
    // WAIT_ABANDONED still grants ownership, so the mutex has to be released like after any other
    // successful wait.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0) << "abandonment is reported once";
    EXPECT_TRUE(ReleaseMutex(m));

    // Any other thread too; and in a multiple wait the index comes with it.
    std::thread([&] { EXPECT_EQ(WaitForSingleObject(m, 1000), WAIT_OBJECT_0); }).join();
    HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // The event is never set, so only the mutex at index 1 can end the wait, and the result is
    // WAIT_ABANDONED_0 + 1.
    HANDLE both[2] = {ev, m};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 1000), WAIT_ABANDONED_0 + 1);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(ev);
    CloseHandle(m);
}

TEST(Mutex, SignalObjectAndWait)
{
    HANDLE m = CreateMutex(nullptr, TRUE, nullptr);
    HANDLE go = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE back = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    std::thread partner([&] {
        if (WaitForSingleObject(go, 5000) == WAIT_OBJECT_0) SetEvent(back);
    });
    // Setting go wakes the partner, which answers by setting back. The wait can succeed only if
    // the signal is sent before the waiting begins.
    EXPECT_EQ(SignalObjectAndWait(go, back, 5000, FALSE), WAIT_OBJECT_0);
    partner.join();
    // The partner has used up the auto-reset event go, so the wait times out, but the mutex was
    // given up before it. The same call again fails at the signalling step, with ERROR_NOT_OWNER,
    // and never gets as far as a timeout.
    EXPECT_EQ(SignalObjectAndWait(m, go, 0, FALSE), WAIT_TIMEOUT); // releases the mutex
    EXPECT_EQ(SignalObjectAndWait(m, go, 0, FALSE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    EXPECT_EQ(SignalObjectAndWait(nullptr, go, 0, FALSE), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    for (HANDLE h : {m, go, back}) CloseHandle(h);
}

// The other process is this test program started as a helper (see above).
class NamedMutex : public ::testing::Test {
protected:
    // Each test gets a fresh folder, and it is in place before the first helper starts, because
    // Start copies the environment as it is at that moment.
    TempRuntimeDir runtime;
    // The process id keeps two runs of this program at the same time from meeting in one mutex.
    std::u16string name = u"Global\\VeskTest/" + vesk::Utf8ToUtf16(std::to_string(getpid()));

    // The parent's side of one helper: its process and thread handles and the two pipe ends the
    // parent keeps. Finish closes all four.
    struct Helper {
        PROCESS_INFORMATION pi{};
        HANDLE stdinWrite = nullptr;
        HANDLE stdoutRead = nullptr;
    };

    // Starts this executable in the given mode and returns after reading the helper's "held" line,
    // so callers can take the mutex as owned by the other process. The checks are EXPECT and not
    // ASSERT because a googletest ASSERT returns without a value and cannot be used in a function
    // that returns one.
    Helper Start(const char* mode)
    {
        Helper h;
        HANDLE inRead, outWrite;
        EXPECT_TRUE(CreatePipe(&inRead, &h.stdinWrite, nullptr, 0));
        EXPECT_TRUE(CreatePipe(&h.stdoutRead, &outWrite, nullptr, 0));
        // The environment block is a run of NUL-terminated strings closed by one more NUL, such as
        // "A=1\0VESK_MUTEX_HELPER=die:name\0\0". The NULs are added as single characters, since
        // appending a literal would stop at the first one. The existing variables go in too, so
        // that XDG_RUNTIME_DIR reaches the helper.
        std::u16string env;
        for (char** e = environ; *e; ++e) env += vesk::Utf8ToUtf16(*e) + u'\0';
        env += u"VESK_MUTEX_HELPER=" + vesk::Utf8ToUtf16(mode) + u":" + name + u'\0';
        env += u'\0';
        // /proc/self/exe links to the running binary, so the helper is the same program whatever
        // the current folder or the name it was started by.
        const std::u16string self = vesk::Utf8ToUtf16(std::filesystem::read_symlink("/proc/self/exe").string());
        // CreateProcess takes the command line as a pointer to writable text, so it is kept in a
        // string of its own and not passed as a literal.
        std::u16string cmd = u"helper";
        STARTUPINFO si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = inRead;
        si.hStdOutput = outWrite;
        si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        EXPECT_TRUE(CreateProcess(self.c_str(), cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
                                  env.data(), nullptr, &si, &h.pi));
        // The helper's ends are closed in the parent once the process is started. If the parent
        // kept outWrite open, its read from a helper that died early would block instead of
        // reaching the end of the pipe.
        CloseHandle(inRead);
        CloseHandle(outWrite);
        char buf[8] = {};
        DWORD got = 0;
        // This read is the meeting point: the helper writes the five bytes only after it has taken
        // the mutex.
        EXPECT_TRUE(vesk::LookupHandle(h.stdoutRead)->Read(buf, 5, &got));
        EXPECT_EQ(std::string(buf, got), "held\n");
        return h;
    }

    // Lets the helper run to its end, checks that it reported no failure and closes the parent's
    // handles, so it is called once for each helper. Closing stdinWrite must come first, because
    // the helper stays in its read loop until then and the wait would run out.
    static void Finish(Helper& h)
    {
        CloseHandle(h.stdinWrite); // the helper goes on
        EXPECT_EQ(WaitForSingleObject(h.pi.hProcess, 20000), WAIT_OBJECT_0);
        // Starting at 1 keeps a call that leaves the value untouched from passing as success.
        DWORD code = 1;
        EXPECT_TRUE(GetExitCodeProcess(h.pi.hProcess, &code));
        EXPECT_EQ(code, 0u);
        for (HANDLE x : {h.pi.hProcess, h.pi.hThread, h.stdoutRead}) CloseHandle(x);
    }
};

TEST_F(NamedMutex, IsSharedWithAnotherProcessAndAbandonedByItsDeath)
{
    Helper holder = Start("release");
    HANDLE m = CreateMutex(nullptr, TRUE, name.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT) << "the other process owns it (initial ownership is ignored)";
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    HANDLE opened = OpenMutex(SYNCHRONIZE, FALSE, name.c_str());
    EXPECT_NE(opened, nullptr);
    CloseHandle(opened);

    // Released properly: the wait that was blocked gets it, not abandoned.
    std::thread closer([&] {
        // The pause gives the main thread time to block in its wait. Finish has to run on a second
        // thread because the main one is waiting for what it brings about.
        std::this_thread::sleep_for(50ms);
        Finish(holder);
    });
    EXPECT_EQ(WaitForSingleObject(m, 20000), WAIT_OBJECT_0);
    closer.join();
    EXPECT_TRUE(ReleaseMutex(m));

    // The holder dies while this process waits.
    Helper dying = Start("die");
    // The second helper could report "held" only because the mutex was released above. This
    // process has kept its handle, so the helper opened the same mutex and did not make a new one.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_TIMEOUT);
    std::thread killer([&] {
        std::this_thread::sleep_for(50ms);
        Finish(dying);
    });
    // The helper exits with code 0 but without a release, so the waiter gets the mutex with
    // WAIT_ABANDONED where the first helper's release gave WAIT_OBJECT_0.
    EXPECT_EQ(WaitForSingleObject(m, 20000), WAIT_ABANDONED);
    killer.join();
    EXPECT_TRUE(ReleaseMutex(m));
    // After one proper release the mutex is ordinary again, and the abandonment is not reported a
    // second time.
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);

    // Nobody has it open any more: a new mutex of that name is new.
    m = CreateMutex(nullptr, TRUE, name.c_str());
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
    EXPECT_EQ(OpenMutex(SYNCHRONIZE, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// What keeps two program starts at the same moment from both staying: the
// start that makes the mutex owns it from that moment, so another process
// that opens it waits until it is released.
TEST_F(NamedMutex, OwnershipAskedAtCreationHoldsAgainstAnotherProcess)
{
    Helper creator = Start("create");
    // The helper has made the mutex before Start returns, so this call opens an existing one and
    // its TRUE gives no ownership.
    HANDLE m = CreateMutex(nullptr, TRUE, name.c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(WaitForSingleObject(m, 100), WAIT_TIMEOUT) << "the creator owns it";
    EXPECT_FALSE(ReleaseMutex(m));
    Finish(creator); // released, then the helper ends
    EXPECT_EQ(WaitForSingleObject(m, 20000), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

TEST_F(NamedMutex, StaleLockFileOfACrashedProcessIsNotAbandonment)
{
    Helper dying = Start("die");
    Finish(dying); // dies owning it; nobody else had it open
    HANDLE m = CreateMutex(nullptr, FALSE, name.c_str());
    // In the first test this process had the mutex open when its owner died and was told so. Here
    // nobody had, so the name starts afresh: creation reports no existing mutex and the first wait
    // is an ordinary one.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    CloseHandle(m);
}

// ---------------------------------------------------------------------------
// Semaphores

TEST(Semaphore, CountsAndLimits)
{
    // The maximum must be above 0 and the initial count between 0 and the maximum. The three calls
    // break this with 2 of 1, 0 of 0 and -1 of 3.
    EXPECT_EQ(CreateSemaphore(nullptr, 2, 1, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CreateSemaphore(nullptr, 0, 0, nullptr), nullptr);
    EXPECT_EQ(CreateSemaphore(nullptr, -1, 3, nullptr), nullptr);

    HANDLE s = CreateSemaphore(nullptr, 1, 3, nullptr);
    // One release and what it should report. From 1 of 3, the first two steps return the counts
    // before them, 1 and 2, and fill the semaphore to 3. The third would make 4 and fails, as do
    // amounts of 0 and -1.
    struct Step {
        LONG release;
        BOOL ok;
        LONG previous;
        DWORD error;
    };
    const Step steps[] = {
        {1, TRUE, 1, 0},
        {1, TRUE, 2, 0},
        {1, FALSE, -1, ERROR_TOO_MANY_POSTS},
        {0, FALSE, -1, ERROR_INVALID_PARAMETER},
        {-1, FALSE, -1, ERROR_INVALID_PARAMETER},
    };
    for (const auto& st : steps) {
        // No count is ever -1, so finding it again shows that a failed release did not write the
        // previous count.
        LONG previous = -1;
        SetLastError(0);
        EXPECT_EQ(ReleaseSemaphore(s, st.release, &previous), st.ok) << st.release;
        EXPECT_EQ(previous, st.previous) << st.release;
        EXPECT_EQ(GetLastError(), st.error) << st.release;
    }
    // Exactly three waits succeed, so the failed releases left the count at 3.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);

    std::thread releaser([&] {
        std::this_thread::sleep_for(20ms);
        ReleaseSemaphore(s, 2, nullptr);
    });
    // The releaser adds two: this blocked wait takes one, the next wait takes the other, and the
    // last finds nothing.
    EXPECT_EQ(WaitForSingleObject(s, 5000), WAIT_OBJECT_0);
    releaser.join();
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_TIMEOUT);
    CloseHandle(s);
}

// ---------------------------------------------------------------------------
// Critical sections, interlocked operations, sleeping

TEST(CriticalSection, RecursiveAndExclusive)
{
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    EXPECT_EQ(cs.RecursionCount, 2);
    // The field has a handle's type but holds the owner's thread id, hence the cast. It is null
    // when nobody owns the section.
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(cs.OwningThread), GetCurrentThreadId());
    std::thread([&] {
        EXPECT_FALSE(TryEnterCriticalSection(&cs));
        LeaveCriticalSection(&cs); // not the owner: no effect
    }).join();
    EXPECT_EQ(cs.RecursionCount, 2);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    EXPECT_EQ(cs.OwningThread, nullptr);

    // A plain variable, so 4 threads times 5000 rounds gives 20000 only if the section keeps the
    // increments apart; two that overlapped could lose one.
    long plain = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 5000; ++i) {
                EnterCriticalSection(&cs);
                ++plain;
                LeaveCriticalSection(&cs);
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(plain, 20000);
    DeleteCriticalSection(&cs);
}

TEST(Interlocked, ReturnValues)
{
    LONG v = 5;
    // Increment and decrement return the new value, while the exchange forms return the old one:
    // adding 3 to 9 returns 9 and leaves 12.
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 9), 5);
    EXPECT_EQ(InterlockedExchangeAdd(&v, 3), 9);
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 11), 12) << "no match: unchanged";
    EXPECT_EQ(v, 12);
    EXPECT_EQ(InterlockedCompareExchange(&v, 1, 12), 12);
    EXPECT_EQ(v, 1);

    // The values cross the 32-bit limit, so a cut to 32 bits would show: 0x100000001 less 2 leaves
    // 0xFFFFFFFF, which the comparison then matches and replaces with 7.
    LONGLONG w = 0x100000000LL;
    EXPECT_EQ(InterlockedIncrement64(&w), 0x100000001LL);
    EXPECT_EQ(InterlockedExchangeAdd64(&w, -2), 0x100000001LL);
    EXPECT_EQ(InterlockedCompareExchange64(&w, 7, 0xFFFFFFFFLL), 0xFFFFFFFFLL);
    EXPECT_EQ(InterlockedExchange64(&w, 1), 7);
    EXPECT_EQ(InterlockedDecrement64(&w), 0);

    int a = 0, b = 0;
    PVOID p = &a;
    // The first call compares with null, does not match and leaves p at &a. The second matches and
    // stores &b, which the exchange after it returns.
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, nullptr), &a);
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &b, &a), &a);
    EXPECT_EQ(InterlockedExchangePointer(&p, nullptr), &b);

    LONG shared = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10000; ++i) InterlockedIncrement(&shared);
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared, 40000);
}

TEST(Sleep, SleepsAtLeastTheTimeAsked)
{
    auto start = std::chrono::steady_clock::now();
    Sleep(0);
    // TRUE makes the sleep alertable; a result of 0 means that the full time passed.
    EXPECT_EQ(SleepEx(30, TRUE), 0u);
    // The limit is one millisecond below the 30 asked for, which leaves room for rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 29ms);
}

// ---------------------------------------------------------------------------
// Runtime folder

TEST(RuntimeFolder, UnderXdgRuntimeDirOrTmp)
{
    {
        TempRuntimeDir runtime;
        // The call also creates the folder, which is why stat can find it right afterwards.
        const std::string folder = vesk::RuntimeFolder();
        EXPECT_EQ(folder, runtime.path + "/veskpro");
        struct stat st;
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        // The mask drops the file type bits and leaves the permissions; 0700 gives access to the
        // owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // A folder someone left open to others is closed again.
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(vesk::RuntimeFolder(), folder);
        ASSERT_EQ(stat(folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    unsetenv("XDG_RUNTIME_DIR");
    // Without the variable the folder goes under /tmp, which all users share, so its name carries
    // the user id.
    EXPECT_EQ(vesk::RuntimeFolder(), "/tmp/veskpro-" + std::to_string(getuid()));
}

TEST(RuntimeFolder, RefusesAFolderThatIsNotTheUsersOwn)
{
    TempRuntimeDir runtime;
    const std::string folder = runtime.path + "/veskpro";
    // A symbolic link planted where the folder goes.
    ASSERT_EQ(symlink(runtime.path.c_str(), folder.c_str()), 0);
    SetLastError(0);
    // The link leads to a folder of the user's own, yet being a link is enough to be refused. An
    // empty path is how the failure is reported.
    EXPECT_EQ(vesk::RuntimeFolder(), "");
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // A named mutex depends on the runtime folder, so the refusal comes out of CreateMutex with
    // the same error.
    EXPECT_EQ(CreateMutex(nullptr, FALSE, u"VeskTestRefused"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The link has to go before mkdir can use the name.
    unlink(folder.c_str());

    if (geteuid() != 0) GTEST_SKIP() << "giving a folder to another user needs root";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // The permissions are already 0700, so the foreign owner is the only reason left for a
    // refusal.
    ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
    EXPECT_EQ(vesk::RuntimeFolder(), "");
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}
