/*
 * Checks waiting on events, semaphores, threads and descriptor-backed objects, alone and in
 * groups, and how a message queue joins in. A FakeQueue is installed as the hook; message waits
 * then ask its HasInput and call its ServeSentMessages, while WakeThread lets another thread make
 * a sleeping wait look again. A thread that wakes another raises the state first and wakes second,
 * so the woken wait finds it. The later tests cover a replaceable poll function, objects signalled
 * through a file descriptor, and wakes that arrive after their wait has ended.
 */
#include "platform/base/Waitable.h"
#include "platform/base/handle.h"
#include "platform/base/pipe.h"
#include "platform/base/synch.h"
#include "platform/base/thread.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Closes the handles given to Add when the test ends, also after a failed assertion. Add returns
// its argument, so a handle can be created and recorded in one expression.
struct Handles {
    std::vector<HANDLE> h;
    ~Handles()
    {
        for (HANDLE x : h) CloseHandle(x);
    }
    HANDLE Add(HANDLE x)
    {
        h.push_back(x);
        return x;
    }
};

long long MsSince(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

TEST(WaitForMultipleObjects, AnyReturnsTheLowestSignalledIndex)
{
    Handles hs;
    HANDLE e[3];
    for (auto& x : e) x = hs.Add(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    // Set in the order 2, 1, so a result of 1 shows that the index decides and not which event was
    // signalled first.
    SetEvent(e[2]);
    SetEvent(e[1]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 1);
    SetEvent(e[0]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0);
}

TEST(WaitForMultipleObjects, AnyTakesOnlyTheObjectItReports)
{
    Handles hs;
    // Both start at 1 of at most 5, which leaves room for the release below to succeed and report
    // the earlier count: 1 if untouched, 0 if the wait had taken it.
    HANDLE s[2] = {hs.Add(CreateSemaphore(nullptr, 1, 5, nullptr)), hs.Add(CreateSemaphore(nullptr, 1, 5, nullptr))};
    EXPECT_EQ(WaitForMultipleObjects(2, s, FALSE, 0), WAIT_OBJECT_0);
    LONG previous = -1;
    ASSERT_TRUE(ReleaseSemaphore(s[1], 1, &previous));
    EXPECT_EQ(previous, 1); // the second semaphore was not touched
}

TEST(WaitForMultipleObjects, AllTakesEverythingOrNothing)
{
    Handles hs;
    HANDLE autoEvent = hs.Add(CreateEvent(nullptr, FALSE, TRUE, nullptr));
    HANDLE sem = hs.Add(CreateSemaphore(nullptr, 1, 1, nullptr));
    HANDLE notYet = hs.Add(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    HANDLE three[3] = {autoEvent, sem, notYet};

    EXPECT_EQ(WaitForMultipleObjects(3, three, TRUE, 20), WAIT_TIMEOUT);
    // Nothing was consumed by the failed wait.
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
    // The single wait just reset autoEvent, so it is set again for the next wait for all.
    SetEvent(autoEvent);
    LONG previous = -1;
    // The semaphore still stands at its maximum of 1, so adding one fails; had the timed-out wait
    // taken it, the release would succeed.
    EXPECT_FALSE(ReleaseSemaphore(sem, 1, &previous));
    EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);

    SetEvent(notYet);
    EXPECT_EQ(WaitForMultipleObjects(3, three, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(notYet, 0), WAIT_OBJECT_0); // manual reset stays set
}

TEST(WaitForMultipleObjects, AllWaitsForTheLastObjectFromAnotherThread)
{
    Handles hs;
    HANDLE e[2] = {hs.Add(CreateEvent(nullptr, FALSE, TRUE, nullptr)), hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr))};
    // e[0] is set from the start, so the wait for all cannot finish until this thread sets e[1]
    // about 30 ms later.
    std::thread setter([&] {
        std::this_thread::sleep_for(30ms);
        SetEvent(e[1]);
    });
    EXPECT_EQ(WaitForMultipleObjects(2, e, TRUE, 5000), WAIT_OBJECT_0);
    setter.join();
}

TEST(WaitForMultipleObjects, BadArguments)
{
    Handles hs;
    HANDLE ev = hs.Add(CreateEvent(nullptr, TRUE, TRUE, nullptr));
    HANDLE closed = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    CloseHandle(closed);
    HANDLE pipeRead = nullptr, pipeWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&pipeRead, &pipeWrite, nullptr, 0));
    hs.Add(pipeRead);
    hs.Add(pipeWrite);

    struct Case {
        const char* what;
        std::vector<HANDLE> handles;
        BOOL all;
        DWORD error;
    };
    std::vector<HANDLE> tooMany(MAXIMUM_WAIT_OBJECTS + 1, ev);
    const Case cases[] = {
        {"closed handle", {ev, closed}, FALSE, ERROR_INVALID_HANDLE},
        {"made-up handle", {reinterpret_cast<HANDLE>(0x12345)}, FALSE, ERROR_INVALID_HANDLE},
        {"null handle", {nullptr}, FALSE, ERROR_INVALID_HANDLE},
        {"not waitable", {pipeRead}, FALSE, ERROR_INVALID_HANDLE},
        {"too many", tooMany, FALSE, ERROR_INVALID_PARAMETER},
        {"none", {}, FALSE, ERROR_INVALID_PARAMETER},
        {"same object twice in a wait for all", {ev, ev}, TRUE, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        // Clears the code left by the previous case, so a call that sets none cannot pass on it.
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.all, 0),
                  WAIT_FAILED)
            << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // The same handle twice is fine when any one will do.
    HANDLE twice[2] = {ev, ev};
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(WaitForSingleObject, TimesOutAfterRoughlyTheTimeAsked)
{
    Handles hs;
    HANDLE ev = hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 100), WAIT_TIMEOUT);
    const auto took = MsSince(start);
    // The lower bound allows a few milliseconds of rounding; the upper one is wide so that a busy
    // machine does not fail the test.
    EXPECT_GE(took, 95);
    EXPECT_LT(took, 5000);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    EXPECT_LT(MsSince(start), 1000);
    // Waiting on oneself is a sleep.
    for (HANDLE self : {GetCurrentThread(), GetCurrentProcess()}) {
        // A thread or process that is still running is not signalled, so the caller's own handle
        // cannot satisfy the wait and the whole time passes.
        start = std::chrono::steady_clock::now();
        EXPECT_EQ(WaitForSingleObject(self, 30), WAIT_TIMEOUT);
        EXPECT_GE(MsSince(start), 25);
    }
}

// ---------------------------------------------------------------------------
// The queue hooks

namespace {

// A stand-in for a thread's message queue: a flag other threads raise, and a
// list of "sent messages" served by the owning thread.
class FakeQueue : public vesk::ThreadQueueHook {
public:
    std::atomic<bool> input{false};
    std::atomic<int> sent{0};
    std::atomic<int> served{0};
    std::atomic<int> serveCalls{0};
    DWORD lastMask = 0;
    DWORD lastFlags = 0;

    bool HasInput(DWORD wakeMask, DWORD flags) override
    {
        lastMask = wakeMask;
        lastFlags = flags;
        // Input counts when the mask includes QS_POSTMESSAGE: QS_ALLINPUT sees it, QS_KEY alone
        // does not.
        return input && (wakeMask & QS_POSTMESSAGE);
    }
    void ServeSentMessages() override
    {
        ++serveCalls;
        served = sent.load();
    }
};

// Installs the hook for the length of a scope. Declare it after the queue, so that it is destroyed
// first and the hook is gone before the queue is. It clears the hook rather than restoring an
// earlier one.
struct QueueInstalled {
    explicit QueueInstalled(vesk::ThreadQueueHook* q) { vesk::SetThreadQueueHook(q); }
    ~QueueInstalled() { vesk::SetThreadQueueHook(nullptr); }
};

} // namespace

TEST(QueueHook, WakeThreadEndsAMessageWaitWhenInputArrives)
{
    FakeQueue queue;
    QueueInstalled installed(&queue);
    Handles hs;
    HANDLE never = hs.Add(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    const DWORD me = GetCurrentThreadId();

    std::thread poster([&] {
        std::this_thread::sleep_for(30ms);
        queue.input = true;
        vesk::WakeThread(me);
    });
    const auto start = std::chrono::steady_clock::now();
    // Input is reported as the index after the last handle: WAIT_OBJECT_0 + 1 with one handle, and
    // plain WAIT_OBJECT_0 with none, as further down.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_LT(MsSince(start), 5000);
    poster.join();
    EXPECT_EQ(queue.lastMask, QS_ALLINPUT);

    // An object that is ready wins over input; input outside the mask is ignored.
    SetEvent(never);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    ResetEvent(never);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &never, FALSE, 0, QS_KEY), WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_POSTMESSAGE, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0);
    EXPECT_EQ(queue.lastFlags, MWMO_INPUTAVAILABLE);
}

TEST(QueueHook, WaitAllNeedsInputAndEveryObject)
{
    FakeQueue queue;
    QueueInstalled installed(&queue);
    Handles hs;
    HANDLE ev = hs.Add(CreateEvent(nullptr, FALSE, TRUE, nullptr));
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, TRUE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0) << "the event must not be taken without input";
    queue.input = true;
    // The reverse case: input is there now, but the check above took the auto-reset event.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, TRUE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
    SetEvent(ev);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, TRUE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
}

TEST(QueueHook, SentMessagesAreServedInMessageWaitsOnly)
{
    FakeQueue queue;
    QueueInstalled installed(&queue);
    Handles hs;
    HANDLE done = hs.Add(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    const DWORD me = GetCurrentThreadId();

    // A plain wait does not serve sends.
    EXPECT_EQ(WaitForSingleObject(done, 20), WAIT_TIMEOUT);
    EXPECT_EQ(queue.serveCalls, 0);

    // A "sender" thread sends, wakes us and waits for its reply; the reply is
    // the serving of its message during our wait.
    std::thread sender([&] {
        queue.sent = 1;
        vesk::WakeThread(me);
        while (queue.served < 1) std::this_thread::sleep_for(1ms);
        SetEvent(done);
    });
    // The flag asks this wait to serve sent messages. Without it done would not be set, since the
    // sender first waits for served to reach 1.
    EXPECT_EQ(vesk::WaitCore(1, &done, false, 10000, 0, vesk::WAIT_SERVE_SENT_MESSAGES), WAIT_OBJECT_0);
    sender.join();
    EXPECT_EQ(queue.served, 1);

    // MsgWaitForMultipleObjects serves even with an empty mask.
    queue.serveCalls = 0;
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 0, 0), WAIT_TIMEOUT);
    EXPECT_GE(queue.serveCalls, 1);
}

TEST(QueueHook, NestedWaitDoesNotSwallowTheOuterWake)
{
    // The hook's serving runs a wait of its own (as a window procedure may);
    // the wake that arrives meanwhile must still end the outer wait.
    struct NestingQueue : FakeQueue {
        HANDLE inner = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        bool nested = false;
        ~NestingQueue() override { CloseHandle(inner); }
        void ServeSentMessages() override
        {
            // Serving nests once: the first call waits on inner, and later calls return at once.
            if (nested) return;
            nested = true;
            WaitForSingleObject(inner, 10000);
        }
    } queue;
    QueueInstalled installed(&queue);
    const DWORD me = GetCurrentThreadId();
    // After about 30 ms the input is raised and the wake sent, while the outer wait should still
    // be inside ServeSentMessages. inner is set some 30 ms later and ends the nested wait, which
    // may have used up the wake by then; the outer wait must still find the input.
    std::thread other([&] {
        std::this_thread::sleep_for(30ms);
        queue.input = true;
        vesk::WakeThread(me);
        std::this_thread::sleep_for(30ms);
        SetEvent(queue.inner);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_POSTMESSAGE), WAIT_OBJECT_0);
    other.join();
}

TEST(QueueHook, SurvivesAHookThatThrowsOrRemovesItself)
{
    Handles hs;
    HANDLE ev = hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr));
    struct Throwing : FakeQueue {
        void ServeSentMessages() override { throw std::runtime_error("from a window procedure"); }
    } throwing;
    {
        QueueInstalled installed(&throwing);
        // The exception reaches the caller through the wait itself, so the wait has to undo its
        // registrations on the way out.
        EXPECT_THROW(MsgWaitForMultipleObjects(1, &ev, FALSE, 1000, QS_ALLINPUT), std::runtime_error);
    }
    // The failed wait left nothing registered on the event.
    std::thread([&] { SetEvent(ev); }).join();
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_OBJECT_0);

    // A hook that uninstalls itself while serving is not asked again.
    struct Leaving : FakeQueue {
        void ServeSentMessages() override { vesk::SetThreadQueueHook(nullptr); }
        bool HasInput(DWORD, DWORD) override
        {
            ADD_FAILURE() << "asked after it left";
            return false;
        }
    } leaving;
    vesk::SetThreadQueueHook(&leaving);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 10, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_EQ(vesk::GetThreadQueueHook(), nullptr);

    // These handles alone are within the limit. With the queue counted as one more they are not,
    // so a message wait takes at most MAXIMUM_WAIT_OBJECTS - 1.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS, ev);
    EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many.data(), FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << "the queue takes one of the slots";
}

TEST(QueueHook, WakeThreadOfAnUnknownThreadIsHarmless)
{
    EXPECT_FALSE(vesk::WakeThread(0x7ffffff0));
}

TEST(PollFunction, MessageWaitsUseIt)
{
    std::atomic<int> calls{0};
    // Counts the calls and passes them on to the real poll. The lambda refers to a local variable,
    // so the function must be replaced before the test returns.
    vesk::SetThreadPollFunction([&](pollfd* fds, nfds_t n, int timeout) {
        ++calls;
        return poll(fds, n, timeout);
    });
    FakeQueue queue;
    QueueInstalled installed(&queue);
    Handles hs;
    HANDLE ev = hs.Add(CreateEvent(nullptr, FALSE, FALSE, nullptr));

    EXPECT_EQ(WaitForSingleObject(ev, 10), WAIT_TIMEOUT);
    EXPECT_EQ(calls, 0) << "plain waits poll by themselves";

    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        SetEvent(ev);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 10000, QS_ALLINPUT), WAIT_OBJECT_0);
    setter.join();
    EXPECT_GE(calls, 1);

    // A poll function that keeps failing with EINTR is retried, then a real
    // error fails the wait.
    int round = 0;
    vesk::SetThreadPollFunction([&](pollfd*, nfds_t, int) {
        // round counts the calls: the first two fail with EINTR and the third with EBADF, so the
        // wait must end at exactly 3. EBADF shows up as ERROR_INVALID_HANDLE.
        errno = ++round < 3 ? EINTR : EBADF;
        return -1;
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 10000, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(round, 3);
    vesk::SetThreadPollFunction(nullptr);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 0, QS_ALLINPUT), WAIT_TIMEOUT);
}

// ---------------------------------------------------------------------------
// Descriptor-backed objects (the shape sockets and change notifications take)

namespace {

// Signalled while its pipe holds data; reading the pipe is its "consume".
class PipeWaitable : public vesk::KernelObject, public vesk::Waitable {
public:
    PipeWaitable()
    {
        if (pipe(fds) != 0) fds[0] = fds[1] = -1;
    }
    ~PipeWaitable() override
    {
        close(fds[0]);
        close(fds[1]);
    }
    vesk::Waitable* AsWaitable() override { return this; }
    // Nothing in the class clears ready once it is set, so a test that wants to wait afresh resets
    // it itself.
    bool IsSignalled(DWORD) override { return ready; }
    int PollDescriptor() override { return fds[0]; }
    void OnDescriptorReady() override
    {
        char c;
        // One byte is taken per call, outside the guard; the flag that IsSignalled reads is
        // changed while WaitCoreGuard is held.
        if (read(fds[0], &c, 1) == 1) {
            vesk::WaitCoreGuard g;
            ready = true;
        }
    }
    int fds[2];
    bool ready = false;
};

} // namespace

TEST(DescriptorWaitable, ReadinessOfItsDescriptorEndsTheWait)
{
    auto obj = std::make_shared<PipeWaitable>();
    HANDLE h = vesk::RegisterHandle(obj);
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
    std::thread writer([&] {
        std::this_thread::sleep_for(20ms);
        ASSERT_EQ(write(obj->fds[1], "x", 1), 1);
    });
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    writer.join();
    ASSERT_EQ(write(obj->fds[1], "y", 1), 1);
    // With ready cleared and the y still in the pipe, the next wait can succeed only by finding
    // the descriptor readable and calling OnDescriptorReady.
    obj->ready = false;
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "a zero timeout still polls once";
    CloseHandle(h);
}

TEST(WaitSpinning, AWakeDeliveredAfterTheWaitAndItsThreadEndedLandsInNoOtherFile)
{
    // The descriptor that wakes a sleeping waiter is written after the waker
    // lets go of the core lock. By then the wait, even its thread, may have
    // ended: its descriptor must not have been closed and its number given
    // to a file opened since, or the wake would land in that file.
    Handles hs;
    HANDLE ev = hs.Add(CreateEvent(nullptr, TRUE, FALSE, nullptr));
    std::atomic<bool> stop{false};
    std::thread setter([&] {
        // Sets and resets without a pause, so that some wakes fall just as a 1 ms wait is ending.
        while (!stop) {
            SetEvent(ev);
            ResetEvent(ev);
        }
    });
    std::vector<int> opened;
    // Each round runs its wait in a new thread, joins it and then opens an eventfd. The new files
    // stay open until the setter has ended, so a late wake into one of them is still there to be
    // found.
    for (int i = 0; i < 300; ++i) {
        std::thread([&] { WaitForSingleObject(ev, 1); }).join();
        // Most likely to take the number the ended thread's descriptors had.
        opened.push_back(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    }
    // The setter must be done before the check, or a wake could land after a file had been read.
    stop = true;
    setter.join();
    int stray = 0;
    for (int fd : opened) {
        std::uint64_t value = 0;
        // An eventfd opened at 0 has nothing to read, and being nonblocking it fails at once. A
        // successful 8-byte read therefore means that something was written to it.
        if (fd >= 0 && read(fd, &value, sizeof value) == sizeof value) ++stray;
        if (fd >= 0) close(fd);
    }
    EXPECT_EQ(stray, 0) << "wakes written into files opened after their wait";
}
