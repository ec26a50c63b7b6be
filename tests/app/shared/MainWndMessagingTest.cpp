/*
 * Exercises the traffic between callers, worker threads and the main window: posted payloads and
 * who frees them, waits that keep dispatching messages, pumps with idle work, and nested edit
 * batches. A TestMainFrame plays the main window, and its handler returns true for the messages it
 * takes. The start-up and shutdown flags, the payload release and the view list are global, so
 * tests set them around the calls and put them back in order. Workers that send to the window
 * depend on the test thread pumping meanwhile.
 */
#include "tests/app/CountedDispatch.h"
#include "tests/app/TestMainFrame.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/PumpOneMessage.h"
#include "app/documents/OpenDocRegistry.h"
#include "app/documents/FileIdentity.h"
#include "platform/base/collections.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "tests/platform/base/TempTree.h"
#include "platform/base/wintime.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CDocument.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// An application whose idle handler counts its calls and wants three.
class IdleApp : public CWinApp {
public:
    IdleApp() : CWinApp(u"MessagingTest") {}
    BOOL OnIdle(LONG count) override
    {
        counts.push_back(count);
        // TRUE for counts 0 and 1 asks for another call and FALSE for 2 ends the round, so one
        // full round records 0, 1, 2.
        return count < 2;
    }
    std::vector<LONG> counts;
};

// At namespace scope so that the release function, a lambda without captures, can reach it.
int g_scriptCallsFreed = 0;

TEST(MainWndMessaging, PostsThatCannotBeMadeFreeTheirPayload)
{
    CountedDispatch callback;
    // Builds fresh payloads on each call, because a post takes ownership whether or not it
    // succeeds. The callback's count rises by two: one reference travels in WPARAM, the other
    // inside the named object's VARIANT.
    auto post = [&] {
        auto* value = new VARIANT;
        VariantInit(value);
        V_VT(value) = VT_BSTR;
        value->bstrVal = SysAllocString(u"payload");
        callback.AddRef();
        auto* named = new NamedScriptObject;
        named->name = u"project.changed";
        V_VT(&named->value) = VT_DISPATCH;
        named->value.pdispVal = &callback;
        callback.AddRef();
        std::vector<BOOL> r;
        r.push_back(PostToMainFrame(UM_POST_INVOKE_CALLBACK, reinterpret_cast<WPARAM>(&callback),
                                    reinterpret_cast<LPARAM>(value)));
        r.push_back(PostToMainFrame(UM_POST_NAMED_OBJECT, 0, reinterpret_cast<LPARAM>(named)));
        r.push_back(PostToMainFrame(UM_POST_OUTPUT_TEXT, 0, reinterpret_cast<LPARAM>(new OutputRequest)));
        r.push_back(PostToMainFrame(UM_POST_RUN_EVENT_SCRIPT_TEXT, reinterpret_cast<WPARAM>(new CString(u"a")),
                                    reinterpret_cast<LPARAM>(new CString(u"b"))));
        r.push_back(PostToMainFrame(UM_DELETE_FILE_LATER, 0, reinterpret_cast<LPARAM>(new DeleteFileLaterRequest)));
        // Carries no pointer at all; only the release function registered below can tell that the
        // record was disposed of.
        r.push_back(PostToMainFrame(UM_POST_SCRIPT_CALL, 0, 0));
        return r;
    };
    g_scriptCallsFreed = 0;
    SetPostedPayloadRelease(UM_POST_SCRIPT_CALL, [](WPARAM, LPARAM) { ++g_scriptCallsFreed; });

    EXPECT_EQ(post(), std::vector<BOOL>(6, FALSE)) << "no main window";
    EXPECT_EQ(callback.refs, 1) << "both references given with the payloads were released";
    EXPECT_EQ(g_scriptCallsFreed, 1) << "the owner's release ran for its record";

    {
        TestMainFrame frame;
        // The window exists this time, so the refusal comes from the flag alone.
        g_bShuttingDown = 1;
        EXPECT_EQ(post(), std::vector<BOOL>(6, FALSE)) << "closing";
        g_bShuttingDown = 0;
        EXPECT_EQ(callback.refs, 1);
        EXPECT_EQ(post(), std::vector<BOOL>(6, TRUE));
        EXPECT_EQ(callback.refs, 3) << "posted: the receiver owns the references";
        PumpPendingMessages(TRUE); // the stand-in frees what it receives
        EXPECT_EQ(callback.refs, 1);
    }
    SetPostedPayloadRelease(UM_POST_SCRIPT_CALL, nullptr);
    // One release from the post without a window, one from the post while closing, and one when
    // the frame received the message.
    EXPECT_EQ(g_scriptCallsFreed, 3);
    EXPECT_EQ(SendToMainFrame(UM_GET_LINE_COUNT, 0, 0), 0) << "no main window: 0 without sending";
}

TEST(MainWndMessaging, WaitReturnsOnItsEventAndKeepsServingTheWindow)
{
    TestMainFrame frame;
    std::atomic<int> served{0};
    frame.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT& result) {
        if (msg != UM_GET_LINE_COUNT) return false;
        result = 42;
        ++served;
        return true;
    };
    // Manual reset: the event stays signalled after the first wait, so it has to be reset before
    // the time-out check.
    HANDLE done = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::thread worker([&] {
        // A worker asks the window for answers while the user-interface thread waits.
        for (int i = 0; i < 5; ++i) EXPECT_EQ(GetLineCountOnUiThread(nullptr), 42);
        ::PostMessage(frame.hwnd, WM_APP + 77, 0, 0);
        ::SetEvent(done);
    });
    const DWORD start = ::GetTickCount();
    // The worker's requests are answered on this thread. If the wait did not dispatch them, the
    // worker would block in its first request and never set the event.
    EXPECT_EQ(WaitForHandleWithMessages(done), 1u);
    EXPECT_LT(::GetTickCount() - start, 900u) << "returned on the event, not the time-out";
    worker.join();
    EXPECT_EQ(served, 5);

    ::ResetEvent(done);
    EXPECT_EQ(WaitForHandlesWithMessages(1, &done, 50), 0u) << "time-out";
    ::CloseHandle(done);
}

TEST(MainWndMessaging, PumpOneMessageDispatchesOneMessageAtATime)
{
    TestMainFrame frame;
    int seen = 0;
    frame.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        if (msg != WM_APP + 78) return false;
        ++seen;
        return true;
    };
    // Empties the queue of whatever creating the frame left there, so that the counts below
    // concern only the two posted messages.
    while (PumpOneMessage()) {
    }
    seen = 0;
    ::PostMessage(frame.hwnd, WM_APP + 78, 0, 0);
    ::PostMessage(frame.hwnd, WM_APP + 78, 0, 0);
    EXPECT_TRUE(PumpOneMessage());
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(PumpOneMessage());
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(PumpOneMessage()) << "an empty queue";
}

TEST(MainWndMessaging, WaitForSeveralHandlesNeedsAllOfThemAndNoInput)
{
    // The first event is auto-reset and the second manual-reset; the check at the end relies on
    // the first being consumed by the wait.
    HANDLE events[2] = {::CreateEvent(nullptr, FALSE, FALSE, nullptr), ::CreateEvent(nullptr, TRUE, FALSE, nullptr)};
    std::thread setter([&] {
        ::SetEvent(events[0]);
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        ::SetEvent(events[1]);
    });
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(WaitForHandlesWithMessages(2, events, 5000), 1u);
    const DWORD took = ::GetTickCount() - start;
    // The second event comes after about 60 ms; the lower bound leaves room for the coarse steps
    // of GetTickCount.
    EXPECT_GE(took, 40u) << "waited for the second event";
    EXPECT_LT(took, 2000u) << "no input was needed to end the wait";
    setter.join();
    EXPECT_EQ(::WaitForSingleObject(events[0], 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the auto-reset event was taken";
    ::CloseHandle(events[0]);
    ::CloseHandle(events[1]);
}

TEST(MainWndMessaging, PumpsRunIdleWorkOnlyAfterStartUpAndStopAtQuit)
{
    IdleApp app;
    TestMainFrame frame;
    int seen = 0;
    // The increment is reached only for the expected message and is then non-zero, so the handler
    // claims that message and no other.
    frame.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT&) { return msg == WM_APP + 5 && ++seen; };
    ::PostMessage(frame.hwnd, WM_APP + 5, 0, 0);
    g_bStartingUp = 1;
    PumpPendingMessages(FALSE);
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(app.counts.empty()) << "no idle work while starting up";
    g_bStartingUp = 0;
    PumpPendingMessages(FALSE);
    EXPECT_EQ(app.counts, (std::vector<LONG>{0, 1, 2}));
    app.counts.clear();
    PumpPendingMessages(TRUE);
    EXPECT_TRUE(app.counts.empty()) << "skipIdle";

    ::PostQuitMessage(3);
    ::PostMessage(frame.hwnd, WM_APP + 5, 0, 0);
    const DWORD start = ::GetTickCount();
    WaitWithMessages(2000);
    EXPECT_LT(::GetTickCount() - start, 1000u) << "the wait ended at the quit";
    MSG msg;
    ASSERT_TRUE(::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT)) << "the quit is put back for the main loop";
    EXPECT_EQ(seen, 2) << "the posted message came before the quit, as on Windows";
    // Drains the queue so that no leftover reaches the pumps of a later test.
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    g_bStartingUp = 1;
}

TEST(MainWndMessaging, NestedEditBatchesEndTheEditorGroupsOnce)
{
    TestMainFrame frame;
    std::vector<HWND> ended;
    frame.handler = [&](UINT msg, WPARAM, LPARAM, LRESULT&) {
        // The comma expression records the window and then yields true, claiming the message.
        return msg == UM_EDITOR_END_GROUP && (ended.push_back(frame.hwnd), true);
    };
    CPtrList views;
    SetApplicationLists(&views, nullptr);
    // The list holds a bare pointer to the frame's window. Both are locals, so the application
    // lists are cleared before the test ends.
    views.AddTail(&frame.wnd);
    BeginEditBatch();
    BeginEditBatch();
    EndEditBatch();
    EXPECT_TRUE(ended.empty()) << "the outer call is still running";
    // The depth went 1, 2, 1 and now 0; only the return to 0 ends the groups.
    EndEditBatch();
    EXPECT_EQ(ended.size(), 1u);
    std::thread worker([] {
        BeginEditBatch();
        EndEditBatch(); // from a script thread: sent to the view's thread
    });
    while (ended.size() < 2) WaitWithMessages(5);
    // Joining before the loop above had pumped would deadlock: the worker waits in EndEditBatch
    // for this thread to handle the sent message.
    worker.join();
    SetApplicationLists(nullptr, nullptr);
    EXPECT_EQ(g_editBatchDepth, 0);
}

} // namespace
