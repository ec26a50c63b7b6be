// The application's start and message loop: AfxWinMain runs InitInstance,
// the loop with idle updates, and ExitInstance when the main window goes.
#include "tests/platform/mfc/FrameworkTestSupport.h"

#include "platform/mfc/CCtrlView.h"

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
