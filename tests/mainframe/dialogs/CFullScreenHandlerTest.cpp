// Full-screen mode on the running main window: the active editor (with the
// menu bar when the preferences keep it) covers the screen exactly, leaving
// puts the window back, nothing happens without an editor window, and the
// floating close window finds its place and asks to leave only once.
#include "app/shared/CXMapFile.h"
#include "app/shell/CTheApp.h"
#include "editor/document/CSourceDoc.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/dialogs/CFullScreenCtrlWindow.h"
#include "mainframe/dialogs/CFullScreenHandler.h"
#include "framework/toolbar/COXCoolToolBar.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/ScriptRequestRecords.h"
#include "scriptobjects/ui/CXToolBar.h"
#include "mainframe/frames/CPadFrame.h"
#include "platform/com/oleauto.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CView.h"
#include "platform/win/menus/menus.h"
#include "tests/app/AppInstallFixture.h"
#include "tests/mainframe/StartedMainFrameFixture.h"
#include "tests/controls/ModalStep.h"

namespace dt = vesk::display::test;

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class FullScreenTest : public StartedMainFrameFixture {
protected:
    void SetUp() override
    {
        StartedMainFrameFixture::SetUp();
        if (HasFatalFailure()) return;
        ::SetWindowPos(Main(), nullptr, 60, 40, 700, 500, SWP_NOZORDER);
        dt::PumpUntilIdle();
        screen_ = SIZE{::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
        // The program's start wrote every preference with its default; these
        // tests start from a full screen that shows the editor alone.
        if (CXMapFile* preferences = OpenMapFile(u"Preferences.map", false)) {
            for (LPCTSTR key : {u"Show menu bar in full screen view", u"Show 'close' window in full screen view",
                                u"Show menu bar and tool bars in full screen view"})
                preferences->SetBool(false, key);
            preferences->Save();
            preferences->Release();
        }
    }
    void TearDown() override
    {
        g_fullScreenHandler.Leave(Frame());
        // The preferences one test wrote go with its data folder.
        FlushMapFiles();
        AppInstallFixture::TearDown();
    }
    HWND Main() { return Frame()->m_hWnd; }
    void OpenFile()
    {
        MakeFile("work/a.java", "class A {}\n");
        ASSERT_TRUE(app_->OpenDocumentFileEx(P("work/a.java").c_str(), TRUE, TRUE, 0));
        dt::PumpUntilIdle();
    }
    RECT ViewRect()
    {
        RECT r{};
        CMDIChildWnd* child = Frame()->MDIGetActive();
        if (child && child->GetActiveView()) ::GetWindowRect(child->GetActiveView()->m_hWnd, &r);
        return r;
    }
    // What full screen spreads over the screen: the window tabs' area while
    // they are on, else the active view.
    RECT ContentRect()
    {
        RECT r = ViewRect();
        if (Frame()->m_wndTabClient.IsAttached()) ::GetWindowRect(Frame()->m_wndTabClient.m_workspace.m_hWnd, &r);
        return r;
    }
    RECT MainRect()
    {
        RECT r{};
        ::GetWindowRect(Main(), &r);
        return r;
    }
    // Takes the full-screen commands out of the main window's queue.
    int PostedFullScreenCommands()
    {
        int n = 0;
        MSG msg;
        while (::PeekMessage(&msg, Main(), WM_COMMAND, WM_COMMAND, PM_REMOVE))
            if (LOWORD(msg.wParam) == CMainFrame::kCmdFullScreen) ++n;
        return n;
    }
    // Lets the mouse input reach its windows and nothing else run (the
    // command that a click posts stays queued).
    void DeliverMouseInput()
    {
        MSG msg;
        while (::PeekMessage(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
    }
    // The active editor window fills the window area, as editors open.
    void MaximizeChild()
    {
        Frame()->MDIMaximize(Frame()->MDIGetActive());
        dt::PumpUntilIdle();
    }
    SIZE screen_{};
};

} // namespace

TEST_F(FullScreenTest, TheEditorOrTheMenuBarAndEditorCoverTheScreenAndLeavingPutsTheWindowBack)
{
    OpenFile();
    MaximizeChild();
    const RECT before = MainRect();
    const struct {
        const char* what;
        FullScreenOptions options;
        bool menuShown;
    } cases[] = {
        {"editor alone", {false, false, false}, false},
        {"menu bar", {false, true, false}, true},
        {"menu bar and tool bars", {true, false, false}, true},
        {"both menu preferences", {true, true, false}, true},
    };
    // The window tabs' area fills the screen while they are on, the view
    // alone while they are off.
    for (bool tabs : {true, false}) {
    SCOPED_TRACE(tabs ? "window tabs" : "no window tabs");
    if (tabs) ASSERT_TRUE(Frame()->m_wndTabClient.IsAttached());
    else Frame()->m_wndTabClient.Detach();
    dt::PumpUntilIdle();
    for (const auto& c : cases) {
        ASSERT_TRUE(g_fullScreenHandler.Enter(Frame(), c.options)) << c.what;
        dt::PumpUntilIdle();
        EXPECT_TRUE(g_fullScreenHandler.IsFullScreen()) << c.what;
        const RECT view = ContentRect();
        if (tabs) {
            // The view lies inside the tab area, under its tabs.
            const RECT inner = ViewRect();
            EXPECT_GT(inner.top, view.top) << c.what;
            EXPECT_LE(inner.bottom, view.bottom) << c.what;
        }
        RECT bar{};
        CWnd* menuBar = Frame()->GetMenuBar();
        ASSERT_TRUE(menuBar && ::IsWindow(menuBar->m_hWnd)) << c.what;
        menuBar->GetWindowRect(&bar);
        EXPECT_EQ(c.menuShown ? bar.top : view.top, 0) << c.what;
        EXPECT_EQ(view.left, 0) << c.what;
        EXPECT_EQ(view.right, screen_.cx) << c.what;
        EXPECT_EQ(view.bottom, screen_.cy) << c.what;
        // The frame stands past the screen on every side.
        const RECT main = MainRect();
        EXPECT_LT(main.left, 0) << c.what;
        EXPECT_LT(main.top, 0) << c.what;
        EXPECT_GT(main.right, screen_.cx) << c.what;
        EXPECT_GT(main.bottom, screen_.cy) << c.what;
        g_fullScreenHandler.Leave(Frame());
        dt::PumpUntilIdle();
        EXPECT_FALSE(g_fullScreenHandler.IsFullScreen()) << c.what;
        EXPECT_TRUE(SameRect(MainRect(), before)) << c.what;
    }
    }
    const SIZE track = CFullScreenHandler::GetMaxTrackSize();
    EXPECT_EQ(track.cx, screen_.cx + 1000);
    EXPECT_EQ(track.cy, screen_.cy + 1000);
}

TEST_F(FullScreenTest, TheCommandTogglesOnlyWithAnEditorWindowAndIsCheckedInFullScreen)
{
    auto state = [&] {
        struct Seen {
            bool enabled = false;
            int check = -1;
        };
        class Probe : public CCmdUI {
        public:
            Seen* seen;
            void Enable(BOOL on) override { seen->enabled = on != FALSE; }
            void SetCheck(int check) override { seen->check = check; }
        };
        Seen seen;
        Probe probe;
        probe.seen = &seen;
        probe.m_nID = CMainFrame::kCmdFullScreen;
        Frame()->OnCmdMsg(CMainFrame::kCmdFullScreen, CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return seen;
    };
    const RECT before = MainRect();
    // Without an editor window nothing changes.
    EXPECT_FALSE(state().enabled);
    Frame()->SendMessage(WM_COMMAND, CMainFrame::kCmdFullScreen);
    EXPECT_FALSE(g_fullScreenHandler.IsFullScreen());
    EXPECT_TRUE(SameRect(MainRect(), before));

    OpenFile();
    MaximizeChild();
    EXPECT_TRUE(state().enabled);
    EXPECT_EQ(state().check, 0);
    Frame()->SendMessage(WM_COMMAND, CMainFrame::kCmdFullScreen);
    EXPECT_TRUE(g_fullScreenHandler.IsFullScreen());
    EXPECT_EQ(state().check, 1);
    EXPECT_EQ(ContentRect().top, 0);
    Frame()->SendMessage(WM_COMMAND, CMainFrame::kCmdFullScreen);
    EXPECT_FALSE(g_fullScreenHandler.IsFullScreen());
    EXPECT_TRUE(SameRect(MainRect(), before));
}

TEST_F(FullScreenTest, TheCloseWindowFindsItsPlaceAndTwoQuickClicksAskToLeaveOnce)
{
    OpenFile();
    const FullScreenOptions withCloseWindow{false, false, true};
    ASSERT_TRUE(g_fullScreenHandler.Enter(Frame(), withCloseWindow));
    dt::PumpUntilIdle();
    CFullScreenCtrlWindow* close = g_fullScreenHandler.m_pCloseWindow;
    ASSERT_TRUE(close && ::IsWindowVisible(close->m_hWnd));
    EXPECT_EQ(::GetWindow(close->m_hWnd, GW_OWNER), Main());
    dt::SaveWindowPng(close->m_hWnd, modal_step::SnapshotPath("full-screen-close.png"));
    // First time: three text widths from the right edge, five text heights down.
    SIZE text{};
    HDC dc = ::GetDC(close->m_hWnd);
    SIZE a{}, b{};
    ::GetTextExtentPoint32(dc, u"Close Full Screen", 17, &a);
    ::GetTextExtentPoint32(dc, u"See View/Preferences...", 23, &b);
    ::ReleaseDC(close->m_hWnd, dc);
    text = SIZE{std::max(a.cx, b.cx), a.cy + b.cy};
    RECT r;
    ::GetWindowRect(close->m_hWnd, &r);
    EXPECT_EQ(r.left, screen_.cx - 3 * text.cx);
    EXPECT_EQ(r.top, 5 * text.cy);

    // Two quick clicks: one request to leave, and the place is kept.
    ::SetWindowPos(close->m_hWnd, nullptr, 30, 70, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PostedFullScreenCommands();
    dt::Click(close->m_hWnd, POINT{5, 5});
    dt::Click(close->m_hWnd, POINT{5, 5});
    DeliverMouseInput();
    EXPECT_EQ(PostedFullScreenCommands(), 1);
    EXPECT_EQ(app_->GetProfileInt(CFullScreenCtrlWindow::kSection, u"left", -1), 30);
    EXPECT_EQ(app_->GetProfileInt(CFullScreenCtrlWindow::kSection, u"top", -1), 70);
    g_fullScreenHandler.Leave(Frame());
    EXPECT_EQ(g_fullScreenHandler.m_pCloseWindow, nullptr);

    // Next time it comes back there; a place off the screen is moved onto it.
    const struct {
        POINT stored, expected;
    } places[] = {
        {{30, 70}, {30, 70}},
        {{screen_.cx + 200, screen_.cy + 50}, {screen_.cx - (r.right - r.left), screen_.cy - (r.bottom - r.top)}},
        {{-500, -20}, {0, 0}},
    };
    for (const auto& p : places) {
        app_->WriteProfileInt(CFullScreenCtrlWindow::kSection, u"left", p.stored.x);
        app_->WriteProfileInt(CFullScreenCtrlWindow::kSection, u"top", p.stored.y);
        ASSERT_TRUE(g_fullScreenHandler.Enter(Frame(), withCloseWindow));
        ASSERT_TRUE(g_fullScreenHandler.m_pCloseWindow);
        RECT at;
        ::GetWindowRect(g_fullScreenHandler.m_pCloseWindow->m_hWnd, &at);
        EXPECT_EQ(at.left, p.expected.x) << p.stored.x;
        EXPECT_EQ(at.top, p.expected.y) << p.stored.y;
        g_fullScreenHandler.Leave(Frame());
    }
}

TEST_F(FullScreenTest, TheCommandFollowsThePreferencesFile)
{
    OpenFile();
    MaximizeChild();
    // No preferences: the editor alone, no close window.
    EXPECT_FALSE(CFullScreenHandler::ReadOptions().menuBar);
    CXMapFile* preferences = OpenMapFile(u"Preferences.map");
    ASSERT_TRUE(preferences);
    VARIANT on;
    ::VariantInit(&on);
    V_VT(&on) = VT_BOOL;
    V_BOOL(&on) = VARIANT_TRUE;
    preferences->SetVariant(u"Show menu bar in full screen view", on);
    preferences->SetVariant(u"Show 'close' window in full screen view", on);
    preferences->Save();
    preferences->Release();
    const FullScreenOptions options = CFullScreenHandler::ReadOptions();
    EXPECT_TRUE(options.menuBar);
    EXPECT_TRUE(options.closeWindow);
    EXPECT_FALSE(options.menuBarAndToolbars);

    Frame()->SendMessage(WM_COMMAND, CMainFrame::kCmdFullScreen);
    ASSERT_TRUE(g_fullScreenHandler.IsFullScreen());
    RECT bar{};
    CWnd* menuBar = Frame()->GetMenuBar();
    ASSERT_TRUE(menuBar && ::IsWindow(menuBar->m_hWnd));
    menuBar->GetWindowRect(&bar);
    EXPECT_EQ(bar.top, 0);
    ASSERT_TRUE(g_fullScreenHandler.m_pCloseWindow);
    EXPECT_TRUE(::IsWindowVisible(g_fullScreenHandler.m_pCloseWindow->m_hWnd));
    Frame()->SendMessage(WM_COMMAND, CMainFrame::kCmdFullScreen);
    EXPECT_FALSE(g_fullScreenHandler.IsFullScreen());
    EXPECT_EQ(g_fullScreenHandler.m_pCloseWindow, nullptr);
}

TEST_F(FullScreenTest, TheWorkspacePanelAndScriptToolbarsGoWhileOnlyTheMenuBarStays)
{
    OpenFile();
    MaximizeChild();
    ScriptToolBarRequest request;
    request.placement = 1;
    request.name = u"Full Screen Bar";
    auto* bar = reinterpret_cast<COXCoolToolBar*>(
        ::SendMessage(Main(), UM_CREATE_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(&request)));
    ASSERT_NE(bar, nullptr);
    auto* script = new CXToolBar(u"Full Screen Bar", bar, u"");
    // A bar no script object stands for is not the handler's to hide.
    ScriptToolBarRequest plain;
    plain.placement = 1;
    plain.name = u"Plain Bar";
    auto* other = reinterpret_cast<COXCoolToolBar*>(
        ::SendMessage(Main(), UM_CREATE_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(&plain)));
    ASSERT_NE(other, nullptr);
    dt::PumpUntilIdle();

    const struct {
        const char* what;
        FullScreenOptions options;
        bool panelShown; // before entering
        bool scriptBarHidden;
    } cases[] = {
        {"menu bar only, panel shown", {false, true, false}, true, true},
        {"menu bar and tool bars", {true, false, false}, true, false},
        {"both menu preferences: the first decides", {true, true, false}, false, false},
        {"editor alone", {false, false, false}, false, false},
    };
    for (const auto& c : cases) {
        Frame()->ShowWorkspacePanel(c.panelShown);
        ::SendMessage(Main(), UM_SHOW_TOOLBAR, 0, reinterpret_cast<LPARAM>(static_cast<CControlBar*>(bar)));
        ::SendMessage(Main(), UM_SHOW_TOOLBAR, 0, reinterpret_cast<LPARAM>(static_cast<CControlBar*>(other)));
        dt::PumpUntilIdle();
        ASSERT_EQ(Frame()->IsProjectPanelVisible() != 0, c.panelShown) << c.what;
        ASSERT_TRUE(bar->IsWindowVisible()) << c.what;

        ASSERT_TRUE(g_fullScreenHandler.Enter(Frame(), c.options)) << c.what;
        dt::PumpUntilIdle();
        EXPECT_FALSE(Frame()->IsProjectPanelVisible()) << c.what;
        EXPECT_EQ(g_fullScreenHandler.m_bRestoreWorkspacePanel != 0, c.panelShown) << c.what;
        EXPECT_EQ(!bar->IsWindowVisible(), c.scriptBarHidden) << c.what;
        EXPECT_TRUE(other->IsWindowVisible()) << c.what;
        // The documents' area still fills the screen with the panel gone.
        const RECT view = ContentRect();
        EXPECT_EQ(view.left, 0) << c.what;
        EXPECT_EQ(view.right, screen_.cx) << c.what;

        g_fullScreenHandler.Leave(Frame());
        dt::PumpUntilIdle();
        EXPECT_EQ(Frame()->IsProjectPanelVisible() != 0, c.panelShown) << c.what;
        EXPECT_TRUE(bar->IsWindowVisible()) << c.what;
    }

    // A bar the user hid while in full screen comes back too; one that went
    // meanwhile is skipped.
    Frame()->ShowWorkspacePanel(FALSE);
    ASSERT_TRUE(g_fullScreenHandler.Enter(Frame(), {false, true, false}));
    ASSERT_EQ(g_fullScreenHandler.m_hiddenToolbars.size(), 1u);
    g_fullScreenHandler.m_hiddenToolbars.push_back(reinterpret_cast<HWND>(0x7ffffff0));
    g_fullScreenHandler.Leave(Frame());
    dt::PumpUntilIdle();
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_TRUE(g_fullScreenHandler.m_hiddenToolbars.empty());
    script->ExternalRelease();
    ::SendMessage(Main(), UM_DESTROY_SCRIPT_TOOLBAR, 0, reinterpret_cast<LPARAM>(static_cast<CControlBar*>(other)));
    dt::PumpUntilIdle();
}
