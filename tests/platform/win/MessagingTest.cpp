// Sending and posting: same-thread and cross-thread sends, serving sends
// while waiting, dead windows and threads, queue order, filters, quit.
#include "tests/platform/win/WinTestSupport.h"

#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/wintime.h"
#include "platform/display/HeadlessTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <time.h>

using namespace wintest;
namespace dt = vesk::display::test;

namespace {

// Exercises sending, posting and waiting for messages, both within the test's thread and between
// threads. A test installs a handler on a window with SetHandler; the handler writes its answer
// through the result pointer and returns true for the messages it takes. WindowThread supplies a
// window owned by a second thread, which either pumps or serves nothing. A cross-thread send is
// answered only when the owning thread pumps or waits in a call that serves sends, so most tests
// turn on who is waiting where. Events and atomics carry order and results between the threads,
// and helper threads are joined before plain shared data is read.
class Messaging : public ::testing::Test, public WinTest {};

// A window owned by a thread of its own, which pumps until told to stop.
class WindowThread {
public:
    // Returns only after the worker has created its window and set ready_, so hwnd() and tid() are
    // valid from then on. With pump false the thread owns a window but leaves every send to it
    // waiting.
    explicit WindowThread(bool pump = true) : pump_(pump)
    {
        ready_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        stop_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        // The thread works on this object through the captured pointer, so the object must stay in
        // place until the thread is joined.
        thread_ = std::thread([this] {
            RegisterLogClasses();
            hwnd_ = CreateWindowEx(0, u"LogWnd", u"worker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            tid_ = GetCurrentThreadId();
            SetEvent(ready_);
            if (pump_) {
                for (;;) {
                    // The wait ends with WAIT_OBJECT_0 when stop_ is set and with the next value
                    // up when the queue has input; only the second goes on to pump.
                    DWORD r = MsgWaitForMultipleObjects(1, &stop_, FALSE, INFINITE, QS_ALLINPUT);
                    if (r == WAIT_OBJECT_0) break;
                    Pump();
                }
            } else {
                WaitForSingleObject(stop_, INFINITE); // serves nothing
            }
        });
        WaitForSingleObject(ready_, INFINITE);
    }
    ~WindowThread()
    {
        // The thread must be joined before the events are closed, because it waits on stop_ until
        // its end.
        Stop();
        CloseHandle(ready_);
        CloseHandle(stop_);
    }
    void Stop()
    {
        SetEvent(stop_);
        // The joinable check lets Stop be called again, as the destructor does, after an earlier
        // explicit call.
        if (thread_.joinable()) thread_.join();
    }
    HWND hwnd() const { return hwnd_; }
    DWORD tid() const { return tid_; }

private:
    bool pump_;
    HANDLE ready_;
    HANDLE stop_;
    std::thread thread_;
    // Written by the worker before it sets ready_ and read after the constructor has waited for
    // that event, so neither this nor tid_ needs a lock.
    HWND hwnd_ = nullptr;
    DWORD tid_ = 0;
};

TEST_F(Messaging, SameThreadSendCallsTheProcedureDirectlyAndReenters)
{
    HWND h = Make(WS_POPUP);
    int depth = 0;
    SetHandler(h, [&](HWND hwnd, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
        if (msg != WM_USER) return false;
        ++depth;
        // Re-entrant: the procedure sends to its own window.
        *r = wp == 0 ? 1 : static_cast<LRESULT>(wp) + SendMessage(hwnd, WM_USER, wp - 1, 0);
        return true;
    });
    // wp counts down 4, 3, 2, 1, 0, which makes five nested calls; the innermost answers 1 and
    // each outer one adds its wp, giving 11.
    EXPECT_EQ(SendMessage(h, WM_USER, 4, 0), 4 + 3 + 2 + 1 + 1);
    EXPECT_EQ(depth, 5);
    EXPECT_FALSE(InSendMessage()); // not from another thread
}

TEST_F(Messaging, CrossThreadSendIsServedWhileTheOwnerWaitsInMsgWaitForMultipleObjects)
{
    HWND h = Make(WS_POPUP);
    const DWORD me = GetCurrentThreadId();
    std::atomic<DWORD> ranOn{0};
    SetHandler(h, [&](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
        if (msg != WM_USER + 1) return false;
        ranOn = GetCurrentThreadId();
        EXPECT_TRUE(InSendMessage());
        // The mask leaves two bits: the message came from a waiting send, and no reply has gone
        // out yet.
        EXPECT_EQ(InSendMessageEx(nullptr) & (ISMEX_SEND | ISMEX_REPLIED), ISMEX_SEND);
        *r = static_cast<LRESULT>(wp) * 10 + *reinterpret_cast<int*>(lp); // the sender's record stays valid
        return true;
    });
    HANDLE done = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<LRESULT> got{0};
    std::thread sender([&] {
        int payload = 5;
        got = SendMessage(h, WM_USER + 1, 3, reinterpret_cast<LPARAM>(&payload));
        SetEvent(done);
    });
    // The mask asks only for posted messages, yet the send has to be served inside this wait. The
    // call returns through the event, which the sender sets after it has its answer; otherwise the
    // 10 second limit ends it.
    DWORD r = MsgWaitForMultipleObjects(1, &done, FALSE, 10000, QS_POSTMESSAGE);
    sender.join();
    EXPECT_EQ(r, WAIT_OBJECT_0);
    // wp 3 times 10 plus the payload 5.
    EXPECT_EQ(got.load(), 35);
    EXPECT_EQ(ranOn.load(), me);
    CloseHandle(done);
}

TEST_F(Messaging, CrossThreadSendIsServedInAModalLoop)
{
    HWND h = Make(WS_POPUP);
    SetHandler(h, [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
        if (msg == WM_USER + 2) {
            *r = static_cast<LRESULT>(wp) + 1;
            return true;
        }
        if (msg == WM_USER + 3) {
            // Runs on the loop's own thread, as the window belongs to it, and passes 77 out as the
            // loop's result.
            dt::EndModalLoop(static_cast<int>(wp));
            return true;
        }
        return false;
    });
    std::vector<LRESULT> results;
    std::thread sender;
    int loopResult = dt::RunModalLoop([&] {
        sender = std::thread([&] {
            // Only the sender writes to the vector, and the test reads it after the join. Each
            // send waits for its answer, so entry i holds i + 1.
            for (int i = 0; i < 50; ++i) results.push_back(SendMessage(h, WM_USER + 2, static_cast<WPARAM>(i), 0));
            // Posted after the last send has returned, so the loop cannot end while an answer is
            // still due.
            PostMessage(h, WM_USER + 3, 77, 0);
        });
    });
    sender.join();
    EXPECT_EQ(loopResult, 77);
    ASSERT_EQ(results.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(results[static_cast<size_t>(i)], i + 1);
}

TEST_F(Messaging, ABlockedSenderServesSendsToItsOwnWindows)
{
    // Each thread sends to the other's window from inside a sent message:
    // both wait, and both serve, so neither deadlocks.
    HWND mine = Make(WS_POPUP);
    SetHandler(mine, [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 4) return false;
        *r = static_cast<LRESULT>(wp) * 2;
        return true;
    });
    WindowThread other;
    SetHandler(other.hwnd(), [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 5) return false;
        *r = SendMessage(mine, WM_USER + 4, wp, 0) + 1; // back to the blocked sender
        return true;
    });
    // The 21 goes to the other thread, which sends it back here and gets 42, then adds 1. This
    // thread serves that inner send while it is itself blocked in the outer one.
    EXPECT_EQ(SendMessage(other.hwnd(), WM_USER + 5, 21, 0), 43);
}

TEST_F(Messaging, WindowsOfAnEndedThreadAreGoneAndAnswerNothing)
{
    HWND theirs;
    {
        WindowThread other;
        theirs = other.hwnd();
        ASSERT_TRUE(IsWindow(theirs));
    }
    // The destructor has joined the thread by now, and a thread's windows are destroyed with it.
    EXPECT_FALSE(IsWindow(theirs));
    // Cleared first, so that the error read below must come from the send.
    SetLastError(0);
    EXPECT_EQ(SendMessage(theirs, WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(PostMessage(theirs, WM_USER, 0, 0));
}

TEST_F(Messaging, ASendPendingWhenTheOwnerThreadEndsReturnsZero)
{
    // Held by pointer so that the thread can be ended in the middle of the test.
    auto other = std::make_unique<WindowThread>(false); // never serves
    HWND theirs = other->hwnd();
    std::atomic<bool> returned{false};
    // Starts at -1, so a 0 at the end can only have come from the send.
    std::atomic<LRESULT> result{-1};
    std::thread sender([&] {
        result = SendMessage(theirs, WM_USER, 0, 0);
        returned = true;
    });
    // Gives the sender time to get into its send; the check that follows then shows that it is
    // blocked there.
    Sleep(50);
    EXPECT_FALSE(returned.load());
    other.reset(); // the owner ends without serving
    sender.join();
    EXPECT_TRUE(returned.load());
    EXPECT_EQ(result.load(), 0);
}

TEST_F(Messaging, SendMessageTimeoutGivesUpOnABusyOwnerAndTheMessageStillArrivesLater)
{
    WindowThread busy(false);
    std::atomic<int> arrived{0};
    SetHandler(busy.hwnd(), [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 6) return false;
        ++arrived;
        *r = 9;
        return true;
    });
    DWORD_PTR result = 123;
    ULONGLONG start = GetTickCount64();
    SetLastError(0);
    EXPECT_EQ(SendMessageTimeout(busy.hwnd(), WM_USER + 6, 0, 0, SMTO_NORMAL, 100, &result), 0);
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    // The bound is a little under the 100 ms limit, because the tick count moves in coarse steps.
    EXPECT_GE(GetTickCount64() - start, 90u);
    EXPECT_EQ(arrived.load(), 0);

    // With an owner that pumps, the same call answers.
    WindowThread pumping;
    SetHandler(pumping.hwnd(), [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 6) return false;
        *r = 9;
        return true;
    });
    // A non-zero return means the message was answered; the answer itself replaces the old value
    // in result.
    EXPECT_NE(SendMessageTimeout(pumping.hwnd(), WM_USER + 6, 0, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, 5000, &result), 0);
    EXPECT_EQ(result, 9u);
}

TEST_F(Messaging, ReplyMessageReleasesTheSenderBeforeTheProcedureReturns)
{
    HWND h = Make(WS_POPUP);
    HANDLE senderBack = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> sawEarlyReturn{false};
    SetHandler(h, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 7) return false;
        // This reply is what the sender gets. The 99 set at the end comes too late to reach it.
        EXPECT_TRUE(ReplyMessage(7));
        EXPECT_TRUE(InSendMessageEx(nullptr) & ISMEX_REPLIED);
        EXPECT_FALSE(ReplyMessage(8)); // once only
        // The sender sets this event only after its SendMessage has returned. Seeing it while the
        // procedure is still running proves the early release.
        sawEarlyReturn = WaitForSingleObject(senderBack, 5000) == WAIT_OBJECT_0;
        *r = 99;
        return true;
    });
    std::atomic<LRESULT> got{0};
    std::thread sender([&] {
        got = SendMessage(h, WM_USER + 7, 0, 0);
        SetEvent(senderBack);
    });
    // Serves the send; the handler runs inside this call and blocks there until the sender has
    // come back.
    dt::PumpUntil([&] { return sawEarlyReturn.load(); });
    sender.join();
    EXPECT_TRUE(sawEarlyReturn.load());
    EXPECT_EQ(got.load(), 7);
    EXPECT_FALSE(ReplyMessage(1)); // not in a sent message
    CloseHandle(senderBack);
}

TEST_F(Messaging, NotifyAndCallbackSendsDoNotWait)
{
    WindowThread other;
    HANDLE gate = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    SetHandler(other.hwnd(), [&](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 8) return false;
        // Keeps the other thread inside its procedure until the gate opens, so a send that waited
        // for an answer would be held up here.
        WaitForSingleObject(gate, 5000);
        *r = static_cast<LRESULT>(wp) + 1000;
        return true;
    });
    EXPECT_TRUE(SendNotifyMessage(other.hwnd(), WM_USER + 8, 1, 0)); // returns while the other is held
    // The callback is a plain function pointer and cannot capture, so its results go into statics.
    // The value is reset below in case the test runs more than once in a process.
    static std::atomic<LRESULT> callbackResult{0};
    static std::atomic<DWORD> callbackThread{0};
    callbackResult = 0;
    EXPECT_TRUE(SendMessageCallback(other.hwnd(), WM_USER + 8, 2, 0,
                                    [](HWND, UINT, ULONG_PTR data, LRESULT r) {
                                        callbackResult = r + static_cast<LRESULT>(data);
                                        callbackThread = GetCurrentThreadId();
                                    },
                                    5));
    SetEvent(gate);
    // The callback runs on this thread, when it reads its queue.
    EXPECT_TRUE(dt::PumpUntil([&] { return callbackResult.load() != 0; }));
    // The procedure answers 2 + 1000, and the callback adds its data value 5.
    EXPECT_EQ(callbackResult.load(), 1007);
    EXPECT_EQ(callbackThread.load(), GetCurrentThreadId());
    CloseHandle(gate);
}

TEST_F(Messaging, QueueOrderSentThenPostedThenInputThenPaintThenTimer)
{
    HWND h = Make(WS_POPUP | WS_VISIBLE, nullptr, {300, 300, 400, 400});
    dt::PumpUntilIdle();
    // Clears what creating and showing the window left behind, so that only the messages made
    // below are counted.
    ValidateRect(h, nullptr);
    MessageLog::Get().Clear();

    // The kinds are produced in the reverse of the expected order: timer, paint, mouse, posted,
    // sent. The 30 ms sleep makes the 10 ms timer due before anything is read.
    SetTimer(h, 1, 10, nullptr);
    Sleep(30);
    InvalidateRect(h, nullptr, FALSE);
    dt::MouseMove(h, POINT{5, 5});
    PostMessage(h, WM_USER + 10, 0, 0);
    PostMessage(h, WM_USER + 11, 0, 0);
    // Needs a thread of its own, since the send blocks until this thread looks at its queue.
    std::thread sender([&] { SendMessage(h, WM_USER + 12, 0, 0); });
    // The sent message is served as soon as the thread looks at its queue.
    while (GetQueueStatus(QS_SENDMESSAGE) == 0) Sleep(1);

    std::vector<UINT> order;
    MSG m;
    while (order.size() < 5 && PeekMessage(&m, h, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        // WM_PAINT is made anew as long as an update region is left, and would otherwise be
        // returned again ahead of the timer.
        if (m.message == WM_PAINT) ValidateRect(h, nullptr);
        if (m.message == WM_TIMER) KillTimer(h, 1);
    }
    sender.join();
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 10, WM_USER + 11, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
    // The sent one ran before any of them was read.
    auto seq = MessageLog::Get().Sequence({WM_USER + 12});
    // The sent message appears in the procedure's log but not in order, because PeekMessage calls
    // the procedure for it and does not return it.
    EXPECT_EQ(seq.size(), 1u);
}

TEST_F(Messaging, FiltersAndNoRemoveAndThreadMessages)
{
    HWND a = Make(WS_POPUP);
    HWND b = Make(WS_POPUP);
    PostMessage(a, WM_USER + 1, 1, 0);
    PostMessage(b, WM_USER + 2, 2, 0);
    PostThreadMessage(GetCurrentThreadId(), WM_APP + 3, 3, 0);
    PostMessage(a, WM_APP + 4, 4, 0);

    MSG m;
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, WM_USER + 2u);
    ASSERT_TRUE(PeekMessage(&m, b, 0, 0, PM_REMOVE)); // still there after NOREMOVE
    EXPECT_EQ(m.message, WM_USER + 2u);
    // Without a window filter, both thread messages and window messages match. The range admits
    // WM_APP + 3 and WM_APP + 4, and the one posted first is returned.
    ASSERT_TRUE(PeekMessage(&m, nullptr, WM_APP, WM_APP + 100, PM_REMOVE));
    EXPECT_EQ(m.message, WM_APP + 3u);
    EXPECT_EQ(m.hwnd, nullptr);
    // A window handle of -1 asks for thread messages only.
    ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE) == FALSE); // no thread message left
    // The range holds WM_APP alone, so the waiting WM_APP + 4 is not matched.
    ASSERT_TRUE(PeekMessage(&m, a, WM_APP, WM_APP, PM_REMOVE) == FALSE);
    ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessage(&m, a, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_APP + 4u);
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messaging, QuitComesAfterPostedMessagesAndEndsGetMessage)
{
    HWND h = Make(WS_POPUP);
    // Quit is requested before the post on purpose: it is kept as a state of the queue and
    // reported only when no posted message is left.
    PostQuitMessage(3);
    PostMessage(h, WM_USER, 0, 0);
    MSG m;
    ASSERT_EQ(GetMessage(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, WM_USER);
    EXPECT_EQ(GetMessage(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, WM_QUIT);
    EXPECT_EQ(m.wParam, 3u);
    // The quit is reported once, and reading it has used it up.
    EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messaging, PostedMessagesKeepTheirOrderAcrossThreads)
{
    HWND h = Make(WS_POPUP);
    std::thread t1([&] {
        for (int i = 0; i < 500; ++i) PostMessage(h, WM_USER, 1, i);
    });
    std::thread t2([&] {
        for (int i = 0; i < 500; ++i) PostMessage(h, WM_USER, 2, i);
    });
    t1.join();
    t2.join();
    // Indexed by wParam, which is 1 or 2, so slot 0 stays unused. Each entry is the lParam
    // expected next from that thread.
    LPARAM next[3] = {0, 0, 0};
    MSG m;
    int n = 0;
    // The two streams may interleave in any way; only the order within each is checked.
    while (PeekMessage(&m, h, WM_USER, WM_USER, PM_REMOVE)) {
        ASSERT_EQ(m.lParam, next[m.wParam]) << "from thread " << m.wParam;
        ++next[m.wParam];
        ++n;
    }
    EXPECT_EQ(n, 1000);
}

TEST_F(Messaging, MsgWaitForMultipleObjectsSeesQueueInputByMask)
{
    HWND h = Make(WS_POPUP);
    dt::PumpUntilIdle();
    // Nothing new: the wait times out.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);
    PostMessage(h, WM_USER, 0, 0);
    // A wait with another mask must not use up the newness of the post, as the next wait still
    // relies on it.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_KEY), WAIT_TIMEOUT); // other kinds only
    // With no handles given, WAIT_OBJECT_0 stands for queue input.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_POSTMESSAGE), WAIT_OBJECT_0);
    // Once looked at, the message is no longer new...
    EXPECT_NE(GetQueueStatus(QS_POSTMESSAGE) & QS_POSTMESSAGE, 0u);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_POSTMESSAGE, 0), WAIT_TIMEOUT);
    // ...but still there for a wait that asks for any input.
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 20, QS_POSTMESSAGE, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0);
    // Another thread's post wakes a waiting thread.
    std::thread poster([&] {
        Sleep(30);
        PostMessage(h, WM_USER + 1, 0, 0);
    });
    ULONGLONG start = GetTickCount64();
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_POSTMESSAGE), WAIT_OBJECT_0);
    // The post comes after about 30 ms, so staying well under the 5 second limit shows that it
    // ended the wait.
    EXPECT_LT(GetTickCount64() - start, 4000u);
    poster.join();
    dt::PumpUntilIdle();
}

TEST_F(Messaging, RegisteredMessagesAreSharedByName)
{
    UINT a = RegisterWindowMessage(u"Vesk.Test.Message");
    // Registered messages take their numbers from 0xC000 upwards.
    EXPECT_GE(a, 0xC000u);
    // Names are compared without regard to case.
    EXPECT_EQ(RegisterWindowMessage(u"vesk.test.MESSAGE"), a);
    EXPECT_NE(RegisterWindowMessage(u"Vesk.Test.Other"), a);
    SetLastError(0);
    EXPECT_EQ(RegisterWindowMessage(u""), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(Messaging, DispatchToAnotherThreadsWindowIsRefused)
{
    WindowThread other;
    // Filled in by hand, because reading its own queue would not give this thread a message for
    // another thread's window.
    MSG m{other.hwnd(), WM_USER, 0, 0, 0, {0, 0}};
    std::atomic<int> calls{0};
    SetHandler(other.hwnd(), [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT*) {
        if (msg == WM_USER) ++calls;
        return false;
    });
    EXPECT_EQ(DispatchMessage(&m), 0);
    EXPECT_EQ(calls.load(), 0);
}

TEST_F(Messaging, SmtoBlockDoesNotServeSendsWhileWaiting)
{
    HWND mine = Make(WS_POPUP);
    SetHandler(mine, [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 20) return false;
        *r = 5;
        return true;
    });
    WindowThread other;
    std::atomic<LRESULT> backResult{0};
    SetHandler(other.hwnd(), [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
        if (msg != WM_USER + 21) return false;
        backResult = SendMessage(mine, WM_USER + 20, 0, 0); // back to a sender that does not serve
        *r = 1;
        return true;
    });
    DWORD_PTR result = 0;
    SetLastError(0);
    // The other thread's handler sends back to this thread, which does not serve it under
    // SMTO_BLOCK. Both sides wait until the 150 ms run out.
    EXPECT_FALSE(SendMessageTimeout(other.hwnd(), WM_USER + 21, 0, 0, SMTO_BLOCK, 150, &result));
    EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
    EXPECT_EQ(backResult.load(), 0);
    // Served when this thread next reads its queue; the other side then finishes.
    EXPECT_TRUE(dt::PumpUntil([&] { return backResult.load() == 5; }));
    // Without SMTO_BLOCK the same exchange completes.
    backResult = 0;
    // Now the wait serves the inner send, which gives 5, and then the outer answer 1 arrives.
    EXPECT_TRUE(SendMessageTimeout(other.hwnd(), WM_USER + 21, 0, 0, SMTO_NORMAL, 5000, &result));
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(backResult.load(), 5);
}

TEST_F(Messaging, AnIdleThreadIsNotHung)
{
    WindowThread idle;
    Sleep(5200); // longer than the hung limit, spent waiting for messages
    DWORD_PTR result = 0;
    // WM_NULL asks for no work, so the result depends only on whether the owner counts as hung.
    EXPECT_TRUE(SendMessageTimeout(idle.hwnd(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result));
}

TEST_F(Messaging, QueueLimitsAndThreadsWithoutQueues)
{
    HWND h = Make(WS_POPUP);
    int posted = 0;
    while (posted < 10001 && PostMessage(h, WM_USER, 0, 0)) ++posted;
    // The loop would allow 10001 posts, so it is the failing one that ends it at exactly 10000.
    EXPECT_EQ(posted, 10000); // the per-queue limit; the caller keeps what failed to post
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
    // The high word tells which kinds are in the queue now; the low word tells which arrived since
    // the last look.
    EXPECT_TRUE(GetQueueStatus(QS_POSTMESSAGE) >> 16 & QS_POSTMESSAGE);
    MSG m;
    while (PeekMessage(&m, h, WM_USER, WM_USER, PM_REMOVE)) {
    }
    SetLastError(0);
    DWORD plainId = 0;
    {
        // A thread that never touched a window has no queue to post to.
        HANDLE got = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        std::thread t([&] {
            plainId = GetCurrentThreadId();
            SetEvent(got);
            // Keeps the thread alive during the post, so that the refusal is due to the missing
            // queue and not to an ended thread.
            Sleep(100);
        });
        // Once the event is set, plainId has been written and can be read here.
        WaitForSingleObject(got, INFINITE);
        EXPECT_FALSE(PostThreadMessage(plainId, WM_USER, 0, 0));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
        t.join();
        CloseHandle(got);
    }
    EXPECT_FALSE(GetInputState());
}

TEST_F(Messaging, WaitMessageReturnsForNewInput)
{
    HWND h = Make(WS_POPUP);
    dt::PumpUntilIdle();
    std::thread poster([&] {
        Sleep(20);
        PostMessage(h, WM_USER, 0, 0);
    });
    EXPECT_TRUE(WaitMessage());
    poster.join();
    MSG m;
    // WaitMessage only waits; the message that ended the wait is still in the queue.
    EXPECT_TRUE(PeekMessage(&m, h, WM_USER, WM_USER, PM_REMOVE));
}

TEST_F(Messaging, AGetMessageForOneWindowSleepsWhileAnotherNeedsPainting)
{
    HWND a = Make(WS_POPUP | WS_VISIBLE, nullptr, {0, 0, 20, 20});
    HWND b = Make(WS_POPUP);
    // The timer and the invalid area keep input pending for a, which the filtered read below must
    // pass over without being kept awake by it.
    SetTimer(a, 1, 10, nullptr);
    InvalidateRect(a, nullptr, TRUE); // left unpainted: only b's messages are read below
    std::thread poster([&] {
        Sleep(150);
        PostMessage(b, WM_USER, 0, 0);
    });
    timespec before{}, after{};
    // This clock counts the processor time of this thread alone, so sleeping adds nothing to it,
    // while spinning through the 150 ms would go well past the limit.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &before);
    MSG m;
    ASSERT_EQ(GetMessage(&m, b, 0, 0), TRUE);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &after);
    poster.join();
    EXPECT_EQ(m.message, WM_USER);
    // Seconds and nanoseconds are both turned into milliseconds: 0 s and 2500000 ns give 2.5.
    double cpuMs = (after.tv_sec - before.tv_sec) * 1e3 + (after.tv_nsec - before.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 60.0); // it slept instead of spinning on a's paint and timer
    KillTimer(a, 1);
}

TEST_F(Messaging, ManySendersAtOnceAreEachServedInOrderAndAnsweredBeforeGoingOn)
{
    // Four threads send a stream each to this thread's window (the way
    // workers write output lines), and every 97th message the procedure sends
    // back to a window of the sending thread, which is blocked in its send;
    // while this thread waits for that answer it serves the other senders,
    // whose procedures send back too, so waits for answers nest.
    // Each sender's messages arrive in its order, none is lost or doubled,
    // each answer is its own, and the nested sends are served.
    constexpr int kSenders = 4;
    constexpr int kPerSender = 1500;
    HWND h = Make(WS_POPUP);
    // The sequence number expected next from each sender. Only this thread's procedure touches it,
    // nested calls included, so it needs no lock.
    std::vector<int> next(kSenders, 0);
    int outOfOrder = 0, nestedWrong = 0;
    // Each sender stores its window here before its first send, so the procedure finds the handle
    // in place when it sends back.
    std::vector<std::atomic<HWND>> senderWindows(kSenders);
    SetHandler(h, [&](HWND, UINT msg, WPARAM wp, LPARAM lp, LRESULT* r) {
        if (msg != WM_USER + 20) return false;
        const int who = static_cast<int>(wp), seq = static_cast<int>(lp);
        // On a mismatch the expected number does not move on, so after a lost message the later
        // ones from that sender count as wrong too.
        if (who < 0 || who >= kSenders || seq != next[static_cast<size_t>(who)]) ++outOfOrder;
        else ++next[static_cast<size_t>(who)];
        // With time limits: a lost wake fails the test instead of hanging it.
        DWORD_PTR nested = 0;
        // Number 0 qualifies as well: 0, 97, up to 1455 make 16 nested sends for each sender. The
        // answer has to be seq + 7, so 97 must bring back 104.
        if (seq % 97 == 0 && (!SendMessageTimeout(senderWindows[static_cast<size_t>(who)].load(), WM_USER + 21, seq, 0,
                                                  SMTO_NORMAL, 10000, &nested) ||
                              nested != static_cast<DWORD_PTR>(seq + 7)))
            ++nestedWrong;
        *r = static_cast<LRESULT>(who) * 1000000 + seq;
        return true;
    });
    std::atomic<int> finished{0}, wrongAnswers{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t)
        senders.emplace_back([&, t] {
            // Created on the sending thread, which therefore owns it and serves the nested send
            // while blocked in its own.
            HWND own = CreateWindowEx(0, u"LogWnd", u"sender", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
            SetHandler(own, [](HWND, UINT msg, WPARAM wp, LPARAM, LRESULT* r) {
                if (msg != WM_USER + 21) return false;
                *r = static_cast<LRESULT>(wp) + 7;
                return true;
            });
            senderWindows[static_cast<size_t>(t)] = own;
            for (int n = 0; n < kPerSender; ++n) {
                DWORD_PTR answer = 0;
                // The expected answer names sender and number together: sender 2 with n = 15 gets
                // 2000015. As n stays below 1500, no two senders can share an answer.
                if (!SendMessageTimeout(h, WM_USER + 20, static_cast<WPARAM>(t), n, SMTO_NORMAL, 10000, &answer) ||
                    answer != static_cast<DWORD_PTR>(t) * 1000000 + n)
                    ++wrongAnswers;
            }
            DestroyWindow(own);
            ++finished;
        });
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (finished < kSenders && std::chrono::steady_clock::now() < limit) {
        // A sender that finishes posts nothing here, so the wait is cut to 50 ms and the counter
        // and the time limit are looked at again.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        Pump();
    }
    // Checked before the joins, which would never return for a sender that hangs.
    ASSERT_EQ(finished.load(), kSenders) << "the senders hung";
    for (auto& s : senders) s.join();
    EXPECT_EQ(outOfOrder, 0);
    EXPECT_EQ(nestedWrong, 0);
    EXPECT_EQ(wrongAnswers.load(), 0);
    for (int t = 0; t < kSenders; ++t) EXPECT_EQ(next[static_cast<size_t>(t)], kPerSender) << "sender " << t;
}

} // namespace
