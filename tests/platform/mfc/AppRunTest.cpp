// The application's start and message loop: AfxWinMain runs InitInstance,
// the loop with idle updates, and ExitInstance when the main window goes.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/mfc/CCtrlView.h"
#include "platform/base/handle.h"
#include "platform/base/synch.h"
#include "tests/platform/win/ThreadWatch.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

using namespace fwtest;

namespace {

class CRunFrame : public CFrameWnd {
public:
    int idleUpdates = 0;

protected:
    afx_msg LRESULT OnIdleUpdate(WPARAM, LPARAM)
    {
        // After the first idle update the user closes the window.
        if (++idleUpdates == 1) PostMessage(WM_CLOSE);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CRunFrame, CFrameWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()

class CRunApp : public CWinApp {
public:
    CRunApp() : CWinApp(u"RunTest") {}
    CRunFrame* frame = nullptr;
    int idleUpdatesSeen = 0;
    bool exited = false;
    CCommandLineInfo info;
    BOOL InitInstance() override
    {
        ParseCommandLine(info);
        frame = new CRunFrame;
        if (!frame->Create(nullptr, u"run", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100))) return FALSE;
        m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        return TRUE;
    }
    int ExitInstance() override
    {
        exited = true;
        CWinApp::ExitInstance();
        return 3;
    }
};

class CEditLikeView : public CCtrlView {
public:
    CEditLikeView() : CCtrlView(u"VeskFwCtrlClass", WS_HSCROLL) {}
};

} // namespace

TEST(AppRunTest, WinMainRunsTheLoopUntilTheMainWindowCloses)
{
    CRunApp app;
    char arg0[] = "veskpro";
    char arg1[] = "-Automation";
    char* argv[] = {arg0, arg1};
    EXPECT_EQ(AfxWinMain(2, argv), 3);  // ExitInstance's code
    EXPECT_TRUE(app.exited);
    EXPECT_TRUE(app.info.m_bRunAutomated);
    EXPECT_EQ(app.m_pMainWnd, nullptr);  // the frame deleted itself
    EXPECT_EQ(Narrow(CString(app.m_pszExeName)).empty(), false);
    EXPECT_EQ(Narrow(CString(app.m_pszAppName)), "RunTest");
}

TEST(AppRunTest, AFailedInitInstanceEndsWithExitInstance)
{
    struct CFailApp : CWinApp {
        bool exited = false;
        BOOL InitInstance() override { return FALSE; }
        int ExitInstance() override
        {
            exited = true;
            return 9;
        }
    } app;
    char arg0[] = "veskpro";
    char* argv[] = {arg0};
    EXPECT_EQ(AfxWinMain(1, argv), 9);
    EXPECT_TRUE(app.exited);
}

TEST(AppRunTest, ACtrlViewIsAWindowOfTheControlsClass)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = ::DefWindowProc;
    wc.lpszClassName = u"VeskFwCtrlClass";
    ::RegisterClass(&wc);
    CTestApp app;
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"p", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    auto* view = new CEditLikeView;  // deletes itself with its window
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &parent, AFX_IDW_PANE_FIRST));
    WCHAR cls[64] = {};
    ::GetClassName(view->m_hWnd, cls, 64);
    EXPECT_EQ(std::u16string(cls), u"VeskFwCtrlClass");
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
    parent.DestroyWindow();
}

namespace {

// A user-interface thread without windows whose idle handler wants three
// passes (counts 0, 1 and 2) per idle period.
class CIdleCountThread : public CWinThread {
public:
    std::atomic<pid_t> tid{0};
    std::mutex mu;
    std::vector<LONG> counts;
    BOOL InitInstance() override
    {
        tid = threadwatch::KernelThreadId();
        return TRUE;
    }
    BOOL OnIdle(LONG lCount) override
    {
        std::lock_guard g(mu);
        counts.push_back(lCount);
        return lCount < 2;
    }
    std::vector<LONG> Counts()
    {
        std::lock_guard g(mu);
        return counts;
    }
};

bool WaitFor(const std::function<bool()>& done)
{
    HANDLE never = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end) ::WaitForSingleObject(never, 1);
    ::CloseHandle(never);
    return done();
}

} // namespace

// The loop runs the idle handler until it answers FALSE, once per idle
// period, and then sleeps in its message wait: no pass and no wake-up while
// nothing comes. A posted message starts the next period from count 0.
TEST(AppRunTest, IdleRunsOncePerIdlePeriodAndTheLoopSleepsBetween)
{
    auto* thread = new CIdleCountThread;
    thread->m_bAutoDelete = FALSE;
    ASSERT_TRUE(thread->CreateThread());
    const std::vector<LONG> period{0, 1, 2};
    ASSERT_TRUE(WaitFor([&] { return thread->Counts().size() >= 3 && thread->tid.load() != 0; }));
    const pid_t tid = thread->tid.load();
    ASSERT_TRUE(WaitFor([&] { return threadwatch::Sleeping(tid); })) << "the loop never went to sleep";

    // A quiet spell: no idle pass, (almost) no wake-up.
    const long before = threadwatch::VoluntarySwitches(tid);
    HANDLE never = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    ::WaitForSingleObject(never, 150);
    const long woke = threadwatch::VoluntarySwitches(tid) - before;
    EXPECT_EQ(thread->Counts(), period);
    EXPECT_LE(woke, 2) << "the idle loop woke " << woke << " times with nothing to do";

    ::PostThreadMessage(thread->m_nThreadID, WM_NULL, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return thread->Counts().size() >= 6 && threadwatch::Sleeping(tid); }));
    ::WaitForSingleObject(never, 50);
    EXPECT_EQ(thread->Counts(), (std::vector<LONG>{0, 1, 2, 0, 1, 2}));

    ::PostThreadMessage(thread->m_nThreadID, WM_QUIT, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    ::CloseHandle(never);
    delete thread;
}
