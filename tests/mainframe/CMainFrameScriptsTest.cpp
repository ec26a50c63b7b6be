// The main window's requests for script calls, waits and small services,
// against a started application: the stop list, the wait that keeps the
// windows alive (and that other threads and closing can reach), script
// calls on the user-interface thread and on a thread of their own, the wait
// cursor, late file deletion, DDE without servers and records that are null.
#include "app/shared/MainWndMessaging.h"
#include "app/shared/WakeUpEvent.h"
#include "app/shell/CStopCommand.h"
#include "editor/document/DocumentHooks.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"
#include "mainframe/ScriptRequestRecords.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "platform/base/utf.h"
#include "platform/base/wintime.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/objbase.h"
#include "platform/com/oleauto.h"
#include "scripting/CXApplication.h"
#include "scripting/HostScriptData.h"
#include "tests/mainframe/StartedMainFrameFixture.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dt = vesk::display::test;

namespace {

// What the scripts did: they reach it as new ActiveXObject("VeskTest.ScriptTrail").
class TrailObject : public DispatchObject {
public:
    // Script calls can arrive on another thread, so Add takes the lock before it touches the list.
    // The text's length comes from SysStringLen, since a BSTR carries its own length and may hold
    // null characters.
    TrailObject()
    {
        Table().Method(u"Add", 1, VT_EMPTY, {DispParam{VT_BSTR}}, [this](DispCall& c) {
            std::lock_guard g(lock);
            trail.push_back(vesk::Utf16ToUtf8(std::u16string(c.Arg(0).bstrVal, SysStringLen(c.Arg(0).bstrVal))));
        });
    }
    // Hands the list over and leaves an empty one behind, so each case of a table starts without
    // the notes of the case before it.
    std::vector<std::string> Take()
    {
        std::lock_guard g(lock);
        return std::exchange(trail, {});
    }
    // Polled while a script may still be running on its own thread, hence the lock even for a mere
    // count.
    size_t Size()
    {
        std::lock_guard g(lock);
        return trail.size();
    }
    std::mutex lock;
    std::vector<std::string> trail;
};

constexpr CLSID kTrailClsid = {0x5a1b2c3d, 0x0002, 0x4e5f, {0x80, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x78}};

// A stop entry that registers only when the test says so.
class TestStop : public CStopCommand {
public:
    // Being deferred, the entry stays off the stop list until a test sends
    // UM_REGISTER_STOP_COMMAND with its address.
    explicit TestStop(LPCTSTR name) : CStopCommand(name, name, DeferRegistration{}) {}
};

// Copies the names from the head on while the lock is held, so that the comparison and its failure
// text run after the lock is given back.
std::vector<CString> StopListNames()
{
    std::vector<CString> names;
    ::EnterCriticalSection(&g_stopListLock);
    for (CStopCommand* c = g_stopCommands; c; c = c->m_next) names.push_back(c->m_name);
    ::LeaveCriticalSection(&g_stopListLock);
    return names;
}

class CMainFrameScriptsTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        // The base class comes first: the frame, and with it the window handle read next, exists
        // once the application has started.
        StartedMainFrameFixture::SetUp();
        hwnd_ = Frame()->m_hWnd;
        trail_ = new TrailObject;
        // The factory answers each creation with the one trail object instead of a new one.
        // Whatever script adds a note, on whatever thread, it lands in the list the test reads.
        ASSERT_EQ(S_OK, ComRegisterClass(
                            kTrailClsid, u"VeskTest.ScriptTrail",
                            [this](IUnknown*, REFIID riid, void** ppv) { return trail_->QueryInterface(riid, ppv); },
                            &cookie_));
    }
    void TearDown() override
    {
        // The wake-up event stays set once signalled. Left that way, it would end the waits of the
        // next test in this process at once.
        ResetWakeUpEvent();
        // Each script made by Script() holds a global that refers to the trail, so scripts are let
        // go before the class and the fixture's own reference. The class is revoked before the
        // release because its factory uses trail_.
        ReleaseThreadScripts();
        ComRevokeClass(cookie_);
        trail_->Release();
        StartedMainFrameFixture::TearDown();
    }
    // A script file under the test's folder; its full path.
    CString Script(const std::string& rel, const std::string& body)
    {
        // The Trail variable is created at the top level of the script, so a test passes just its
        // functions as the body and can call Trail.Add in them.
        MakeFile(rel, "!!script\nvar Trail = new ActiveXObject(\"VeskTest.ScriptTrail\");\n" + body + "\n!!/script\n");
        return P(rel).c_str();
    }
    // Returns after the window has handled the message, so a test can check the effect at once.
    // Requests made with PostToMainFrame need the queue pumped first.
    LRESULT Send(UINT message, WPARAM w = 0, LPARAM l = 0) { return ::SendMessage(hwnd_, message, w, l); }

    HWND hwnd_ = nullptr;
    TrailObject* trail_ = nullptr;
    DWORD cookie_ = 0;
};

} // namespace

TEST_F(CMainFrameScriptsTest, TheStopListKeepsEachEntryOnceNewestFirst)
{
    // The entries live on the stack while the list keeps pointers to them, so the steps must take
    // a and b off again before the test returns. The third one is never added.
    TestStop a(u"A"), b(u"B"), unknown(u"C");
    struct Step {
        const char* what;
        WPARAM add;
        CStopCommand* entry;
        std::vector<CString> after;
    };
    // The steps build on each other, so their order matters: with B, A in the list, removing A
    // leaves B, and adding A again puts it in front, giving A, B.
    const Step steps[] = {
        {"add A", 1, &a, {u"A"}},
        {"add A again", 1, &a, {u"A"}},
        {"add B", 1, &b, {u"B", u"A"}},
        {"remove an unknown entry", 0, &unknown, {u"B", u"A"}},
        {"remove the oldest", 0, &a, {u"B"}},
        {"remove it again", 0, &a, {u"B"}},
        {"add A back at the head", 1, &a, {u"A", u"B"}},
        {"remove the head", 0, &a, {u"B"}},
        {"remove the last", 0, &b, {}},
    };
    for (const Step& s : steps) {
        // The answer is 0 whether or not the list changed, so the effect has to be read from the
        // list itself.
        EXPECT_EQ(Send(UM_REGISTER_STOP_COMMAND, s.add, reinterpret_cast<LPARAM>(s.entry)), 0) << s.what;
        EXPECT_EQ(StopListNames(), s.after) << s.what;
        // Entries that are off the list are checked as well. Had A kept its link to B after its
        // removal from B, A, then B's m_next would no longer be A and the check would fail.
        for (CStopCommand* c : {static_cast<CStopCommand*>(&a), static_cast<CStopCommand*>(&b)}) {
            // The links agree both ways.
            if (c->m_next) EXPECT_EQ(c->m_next->m_previous, c) << s.what;
            if (c->m_previous) EXPECT_EQ(c->m_previous->m_next, c) << s.what;
        }
    }
    EXPECT_EQ(g_stopCommands, nullptr);
}

TEST_F(CMainFrameScriptsTest, AWaitEndsAtOnceForNoTimeAndWhenTheWakeUpEventIsSet)
{
    // The time travels as a signed number in lParam. Read as unsigned, -1 would be INFINITE and
    // the wait would not end by itself.
    for (long ms : {0L, -1L, -5000L}) {
        const DWORD start = ::GetTickCount();
        EXPECT_EQ(Send(UM_WAIT_WITH_MESSAGES, 0, ms), 0);
        EXPECT_LT(::GetTickCount() - start, 1000u) << ms;
    }
    // Closing sets the wake-up event: a wait that began before, or begins
    // after, ends at once.
    SignalWakeUpEvent();
    // The event is still set here, so the 20 seconds asked for must not pass. The difference of
    // two unsigned tick counts stays right even if the counter wraps in between.
    const DWORD start = ::GetTickCount();
    EXPECT_EQ(Send(UM_WAIT_WITH_MESSAGES, 0, 20000), 0);
    EXPECT_LT(::GetTickCount() - start, 5000u);
}

TEST_F(CMainFrameScriptsTest, WhileAScriptWaitsAWorkersSendIsServedAndClosingEndsTheWait)
{
    TestStop entry(u"worker");
    // Starts at -1 so that the expected answer 0 cannot be mistaken for a send that never
    // returned.
    std::atomic<LRESULT> answered{-1};
    std::atomic<bool> servedBeforeWake{false};
    std::thread worker([&] {
        // Served by the user-interface thread, which is inside the wait.
        answered = ::SendMessage(hwnd_, UM_REGISTER_STOP_COMMAND, 1, reinterpret_cast<LPARAM>(&entry));
        // Read before the event is signalled, so a true value shows that the registration was
        // served while the wait was still running and not after it.
        servedBeforeWake = CStopCommand::IsRegistered(&entry);
        // What closing does.
        SignalWakeUpEvent();
    });
    const DWORD start = ::GetTickCount();
    // This blocks the thread that owns the window. The worker's send can return because the wait
    // itself serves sent messages.
    Send(UM_WAIT_WITH_MESSAGES, 0, 30000);
    const DWORD waited = ::GetTickCount() - start;
    // The worker uses entry and the two atomics by reference, so it must have ended before they
    // are read and before the function returns.
    worker.join();
    EXPECT_EQ(answered.load(), 0);
    EXPECT_TRUE(servedBeforeWake.load());
    EXPECT_LT(waited, 10000u) << "the wake-up event did not end the wait";
    // Takes the stack entry off the list before it goes out of scope.
    Send(UM_REGISTER_STOP_COMMAND, 0, reinterpret_cast<LPARAM>(&entry));
}

TEST_F(CMainFrameScriptsTest, TheKeepKeysFlagLeavesKeysQueuedWhileOtherMessagesAreServed)
{
    struct Case {
        WPARAM keepKeys;
        bool keyStaysQueued;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        // The file serves as a signal: it vanishes when the wait has dispatched the delete
        // request. The key is posted before that request, so by then the wait has also had its
        // chance to take the key.
        MakeFile("late/file.txt");
        const CString path = P("late/file.txt").c_str();
        ::PostMessage(hwnd_, WM_KEYDOWN, 'Q', 0);
        // A posted request the wait dispatches; once it ran, the wait is woken.
        ::PostMessage(hwnd_, UM_DELETE_FILE_LATER, 0, reinterpret_cast<LPARAM>(new DeleteFileLaterRequest{path}));
        // The user-interface thread is busy inside the wait, so another thread has to watch the
        // file. It signals even when it gives up after 20000 rounds, so a request that was not
        // served shows up as a failed check below.
        std::thread waker([&] {
            for (int i = 0; i < 20000 && Exists("late/file.txt"); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            SignalWakeUpEvent();
        });
        Send(UM_WAIT_WITH_MESSAGES, c.keepKeys, 30000);
        waker.join();
        // Without this the second round's wait would end at once, before it had dispatched the
        // posted messages.
        ResetWakeUpEvent();
        EXPECT_FALSE(Exists("late/file.txt")) << c.keepKeys;
        MSG msg;
        // Looks for the key and removes it in the same call, so a key that was kept back in the
        // first round does not reach the second.
        EXPECT_EQ(::PeekMessage(&msg, hwnd_, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) != 0, c.keyStaysQueued) << c.keepKeys;
    }
}

TEST_F(CMainFrameScriptsTest, ScriptCallsRunOnTheirThreadAndEndWithTheirRecord)
{
    const CString script = Script("calls/trail.script", "function Note(text) { Trail.Add(text); }");
    struct Case {
        const char* what;
        CString path;
        int onWorkerThread;
        std::vector<std::string> trail;
    };
    const Case cases[] = {
        {"on the user-interface thread", script, 0, {"here"}},
        {"on a thread of its own", script, 1, {"here"}},
        {"an empty path runs nothing", u"", 0, {}},
        {"a missing script runs nothing", P("calls/missing.script").c_str(), 1, {}},
    };
    for (const Case& c : cases) {
        // Posting hands the record over, together with the string in its argument; the test frees
        // neither. The string comes from SysAllocString because clearing a VT_BSTR variant frees
        // it with SysFreeString.
        auto* request = new CScriptEventRequest;
        request->scriptPath = c.path;
        request->functionName = u"Note";
        V_VT(&request->argument) = VT_BSTR;
        request->argument.bstrVal = SysAllocString(u"here");
        request->onWorkerThread = c.onWorkerThread;
        ASSERT_TRUE(PostToMainFrame(UM_POST_SCRIPT_CALL, 0, reinterpret_cast<LPARAM>(request)));
        // Where a note is expected, an idle queue is not enough, since a script on its own thread
        // may still be running. The test therefore pumps until the note is there, for at most 20
        // seconds.
        if (c.trail.empty()) {
            dt::PumpUntilIdle();
        } else {
            EXPECT_TRUE(dt::PumpUntil([&] { return trail_->Size() >= c.trail.size(); }, 20000)) << c.what;
        }
        EXPECT_EQ(trail_->Take(), c.trail) << c.what;
    }
}

TEST_F(CMainFrameScriptsTest, AnIntegerAnswerIsTakenFromTheHandlersResult)
{
    struct Case {
        const char* what;
        std::string body; // empty: no script file
        LRESULT answer;
    };
    // The handler gets the text "hello", so the answer 5 for t.length shows that the argument
    // reached the script.
    const Case cases[] = {
        {"a number as a string", "function OnEvent(t) { return '42'; }", 42},
        {"a number", "function OnEvent(t) { return -7; }", -7},
        {"nothing", "function OnEvent(t) { }", 0},
        {"a text that is no number", "function OnEvent(t) { return 'many'; }", 0},
        {"the text it was given", "function OnEvent(t) { return t.length; }", 5},
        {"no script", "", 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A file name for each case, handler0, handler1 and so on, keeps a script loaded for one
        // case from answering for the next.
        const std::string rel = "int/handler" + std::to_string(n++) + ".script";
        const CString path = c.body.empty() ? CString(P(rel).c_str()) : Script(rel, c.body);
        // Both arguments are plain pointers. They stay valid because the send returns before path
        // goes out of scope.
        EXPECT_EQ(Send(UM_CALL_SCRIPT_INT, reinterpret_cast<WPARAM>(LPCTSTR(path)),
                       reinterpret_cast<LPARAM>(u"hello")),
                  c.answer)
            << c.what;
    }
}

TEST_F(CMainFrameScriptsTest, NotificationsReachTheScriptsRegisteredForTheirName)
{
    const CString script = Script("notify/listener.script", "function OnNotify(name, value) { Trail.Add(name); }");
    CXApplication::RegisterNotificationScript(u"project.changed", script);
    // Registered a second time on purpose: one notification must still give one note.
    CXApplication::RegisterNotificationScript(u"project.changed", script);
    for (const char16_t* name : {u"project.changed", u"other.name"}) {
        auto* record = new NamedScriptObject;
        record->name = name;
        ASSERT_TRUE(PostToMainFrame(UM_POST_NAMED_OBJECT, 0, reinterpret_cast<LPARAM>(record)));
    }
    // The records are only posted, so they have to be handled before the scripts are unregistered,
    // or they would find no listener.
    dt::PumpUntilIdle();
    CXApplication::UnregisterNotificationScripts();
    EXPECT_EQ(trail_->Take(), std::vector<std::string>{"project.changed"}) << "once, and only for its name";
}

TEST_F(CMainFrameScriptsTest, TheWaitCursorDoesNotNest)
{
    struct Case {
        const char* what;
        std::vector<LPARAM> calls;
        int count;
    };
    // The count stays at 0 or 1: after on, on a single off brings it to 0, and an off at 0 does
    // not take it to -1, so the following on gives 1.
    const Case cases[] = {
        {"on", {1}, 1},
        {"on, on", {1, 1}, 1},
        {"on, on, off", {1, 1, 0}, 0},
        {"off alone", {0}, 0},
        {"off, on", {0, 1}, 1},
    };
    for (const Case& c : cases) {
        for (LPARAM on : c.calls) Send(UM_SET_WAIT_CURSOR, 0, on);
        EXPECT_EQ(app_->m_nWaitCursorCount, c.count) << c.what;
        Send(UM_SET_WAIT_CURSOR, 0, 0);
        EXPECT_EQ(app_->m_nWaitCursorCount, 0) << c.what;
    }
}

TEST_F(CMainFrameScriptsTest, AFileThatCannotBeDeletedYetIsKeptForLater)
{
    MakeFile("del/plain.txt");
    MakeFile("del/busy/inside.txt"); // a folder that is not empty is no file to delete
    struct Case {
        const char* rel;
        bool goneAfter;
        bool kept;
    };
    // A file that does not exist counts as done and is not kept, whereas the folder stays and is
    // put on the list.
    const Case cases[] = {
        {"del/plain.txt", true, false},
        {"del/busy", false, true},
        {"del/never-there.txt", true, false},
    };
    for (const Case& c : cases) {
        const CString path = P(c.rel).c_str();
        // Compared as a difference, because the folder kept in the second case is still on the
        // list when the third one runs.
        const INT_PTR before = Frame()->m_filesToDelete.GetCount();
        ASSERT_TRUE(PostToMainFrame(UM_DELETE_FILE_LATER, 0, reinterpret_cast<LPARAM>(new DeleteFileLaterRequest{path})));
        dt::PumpUntilIdle();
        EXPECT_EQ(!Exists(c.rel), c.goneAfter) << c.rel;
        EXPECT_EQ(Frame()->m_filesToDelete.GetCount() - before, c.kept ? 1 : 0) << c.rel;
        if (c.kept) EXPECT_EQ(Frame()->m_filesToDelete.GetTail(), path);
    }
}

// The documents' hook for a file they could not delete (a backup copy) is
// the main window's: the file is kept for a later try.
TEST_F(CMainFrameScriptsTest, DocumentsHandFilesTheyCannotDeleteToTheMainWindow)
{
    ASSERT_NE(g_pfnDeleteFileLater, nullptr);
    // A file inside makes the folder one that cannot be deleted, which forces the path to be kept.
    MakeFile("late/busy/inside.txt");
    const CString path = P("late/busy").c_str();
    const INT_PTR before = Frame()->m_filesToDelete.GetCount();
    g_pfnDeleteFileLater(path);
    dt::PumpUntilIdle();
    ASSERT_EQ(Frame()->m_filesToDelete.GetCount() - before, 1);
    EXPECT_EQ(Frame()->m_filesToDelete.GetTail(), path);
}

TEST_F(CMainFrameScriptsTest, ADdeExecuteFindsNoServerButSetsItsCompletionEvent)
{
    DdeExecuteRequest request;
    request.command = u"[open(\"a.txt\")]";
    request.topic = u"System";
    request.service = u"Elsewhere";
    // A manual-reset event that starts unset: once signalled it stays so, even if that happens
    // before the worker begins to wait.
    request.completion = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    std::atomic<LRESULT> answer{-1};
    // WAIT_FAILED stands for "not finished yet"; the pump below runs until the worker has replaced
    // it.
    std::atomic<DWORD> waited{WAIT_FAILED};
    // The sender is a worker that waits for the completion event.
    std::thread worker([&] {
        answer = ::SendMessage(hwnd_, UM_DDE_EXECUTE, 0, reinterpret_cast<LPARAM>(&request));
        waited = ::WaitForSingleObject(request.completion, 5000);
    });
    // This thread must pump, since the worker's send is served here. Joining right away would
    // leave both threads waiting for each other.
    EXPECT_TRUE(dt::PumpUntil([&] { return waited.load() != WAIT_FAILED; }, 10000));
    worker.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_EQ(waited.load(), WAIT_OBJECT_0);
    EXPECT_EQ(request.done, 0) << "no server took the command";
    ::CloseHandle(request.completion);
}

TEST_F(CMainFrameScriptsTest, TheClipboardsEndEmptiesTheScriptsPrivateClipboard)
{
    V_VT(&g_privateClipboard) = VT_BSTR;
    g_privateClipboard.bstrVal = SysAllocString(u"kept by a script");
    EXPECT_EQ(Send(WM_DESTROYCLIPBOARD), 0);
    EXPECT_EQ(V_VT(&g_privateClipboard), VT_EMPTY);
    // The high word is the wheel's movement, 120 for one notch, and the low word says that no key
    // or button is held.
    EXPECT_EQ(Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0), 0);
}

TEST_F(CMainFrameScriptsTest, NullRecordsAnswerZeroAndATerminatedNothingOne)
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM w;
        LRESULT answer;
    };
    // Each message is sent with lParam 0 as its record. UM_REGISTER_STOP_COMMAND appears twice
    // because wParam chooses between adding and removing, and both ways must cope with null.
    const Case cases[] = {
        {"UM_POST_SCRIPT_CALL", UM_POST_SCRIPT_CALL, 0, 0},
        {"UM_DDE_EXECUTE", UM_DDE_EXECUTE, 0, 0},
        {"UM_DELETE_FILE_LATER", UM_DELETE_FILE_LATER, 0, 0},
        {"UM_POST_RUN_SCRIPT", UM_POST_RUN_SCRIPT, 0, 0},
        {"UM_RUN_SCRIPT_FOR_WINDOW", UM_RUN_SCRIPT_FOR_WINDOW, 0, 0},
        {"UM_DEFERRED_CALL", UM_DEFERRED_CALL, 0, 0},
        {"UM_POST_NAMED_OBJECT", UM_POST_NAMED_OBJECT, 0, 0},
        {"UM_POST_EVENT_SCRIPT_ARGS", UM_POST_EVENT_SCRIPT_ARGS, 0, 0},
        {"UM_RUN_SCRIPT_EVENT", UM_RUN_SCRIPT_EVENT, 0, 0},
        {"UM_REGISTER_STOP_COMMAND add", UM_REGISTER_STOP_COMMAND, 1, 0},
        {"UM_REGISTER_STOP_COMMAND remove", UM_REGISTER_STOP_COMMAND, 0, 0},
        {"UM_INVOKE_CALLBACK", UM_INVOKE_CALLBACK, 0, 0},
        {"UM_POST_INVOKE_CALLBACK", UM_POST_INVOKE_CALLBACK, 0, 0},
        {"UM_FORWARD_TO_WINDOW", UM_FORWARD_TO_WINDOW, 0, 0},
        {"UM_CALL_SCRIPT_INT", UM_CALL_SCRIPT_INT, 0, 0},
        {"UM_RUN_EVENT_SCRIPT_TEXT", UM_RUN_EVENT_SCRIPT_TEXT, 0, 0},
        {"UM_POST_RUN_EVENT_SCRIPT_TEXT", UM_POST_RUN_EVENT_SCRIPT_TEXT, 0, 0},
        {"UM_APPLICATION_NOTICE", UM_APPLICATION_NOTICE, 0, 0},
        {"UM_SEND_KEY", UM_SEND_KEY, 0, 0},
        {"UM_TERMINATE_PROCESS", UM_TERMINATE_PROCESS, 0, 1},
        {"UM_CREATE_SCRIPT_TOOLBAR", UM_CREATE_SCRIPT_TOOLBAR, 0, 0},
        {"UM_DESTROY_SCRIPT_TOOLBAR", UM_DESTROY_SCRIPT_TOOLBAR, 0, 0},
        {"UM_SHOW_TOOLBAR", UM_SHOW_TOOLBAR, 0, 0},
        {"UM_HIDE_TOOLBAR", UM_HIDE_TOOLBAR, 0, 0},
        {"UM_NEW_TOOLBAR_BUTTON", UM_NEW_TOOLBAR_BUTTON, 0, 0},
        {"UM_SET_TOOLBAR_BUTTON", UM_SET_TOOLBAR_BUTTON, 0, 0},
        {"UM_APPEND_TOOLBAR_BUTTON", UM_APPEND_TOOLBAR_BUTTON, 0, 0},
        {"UM_GET_MENU_HANDLE", UM_GET_MENU_HANDLE, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Send(c.message, c.w, 0), c.answer) << c.name;
    // Without a name the script menu is the first document type's menu,
    // past the last type none.
    EXPECT_TRUE(::IsMenu(reinterpret_cast<HMENU>(Send(UM_GET_SCRIPT_MENU, 0, 0))));
    EXPECT_EQ(Send(UM_GET_SCRIPT_MENU, 10000, 0), 0);
}
