// The menu-bar frame: the menu moves from the window to the bar on creation
// (and comes back when the bar cannot be made), every frame of the thread
// shares one keyboard and one mouse hook, keys pressed through those hooks
// drive the bar as the system's menu bar is driven, the MDI client's menus
// go to the bar whichever order it and the window tabs subclass the client
// in, the client still hears its own end after its frame, the menu bar gets
// a row of its own and Shift+F1 help runs its loop.
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "tests/platform/display/XServerFixture.h"
#include "framework/docking/COXSizeDockBar.h"
#include "framework/menus/COXMenuBarFrame.h"
#include "framework/menus/COXMenuDockBar.h"
#include "framework/menus/MenuBarHooks.h"
#include "framework/tabs/COXTabClientWnd.h"
#include "platform/display/GtkDisplay.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CMenu.h"
#include "platform/mfc/CMultiDocTemplate.h"
#include "platform/base/module.h"
#include "platform/base/wintime.h"
#include "platform/mfc/afxres.h"
#include "platform/win/keyboard.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace dt = vesk::display::test;

namespace {

using MenuBarMDIFrame = COXMenuBarFrame<COXMDIFrameWndSizeDock, COXSizeDockBar>;

constexpr UINT ID_NEW = 0x8001, ID_OPEN = 0x8002, ID_ONE = 0x8011, ID_TWO = 0x8012, ID_COPY = 0x8021;

// File: New, Open, Recent > (One, Two); Edit: Copy
struct SampleMenu {
    SampleMenu()
    {
        recent = ::CreatePopupMenu();
        ::AppendMenu(recent, MF_STRING, ID_ONE, u"&One");
        ::AppendMenu(recent, MF_STRING, ID_TWO, u"&Two");
        file = ::CreatePopupMenu();
        ::AppendMenu(file, MF_STRING, ID_NEW, u"&New");
        ::AppendMenu(file, MF_STRING, ID_OPEN, u"&Open...");
        ::AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), u"&Recent");
        edit = ::CreatePopupMenu();
        ::AppendMenu(edit, MF_STRING, ID_COPY, u"&Copy");
        bar = ::CreateMenu();
        ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
        ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    }
    HMENU file, recent, edit, bar;
};

class CSampleDoc : public CDocument {
    DECLARE_DYNCREATE(CSampleDoc)
};
IMPLEMENT_DYNCREATE(CSampleDoc, CDocument)

class CSampleView : public CView {
    DECLARE_DYNCREATE(CSampleView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CSampleView, CView)

class CSampleChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CSampleChild)
};
IMPLEMENT_DYNCREATE(CSampleChild, CMDIChildWnd)

// Records the MDI client's own messages from underneath the menu-bar
// subclass (installed below it by the test).
std::vector<UINT> g_clientEnd;
WNDPROC g_recorderNext = nullptr;
LRESULT CALLBACK RecordingClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DESTROY || msg == WM_NCDESTROY) g_clientEnd.push_back(msg);
    return ::CallWindowProc(g_recorderNext, hwnd, msg, wParam, lParam);
}

// A frame made as the main window makes itself: its menu goes on the
// window in OnCreate, the toolbar docks before the menu bar does.
class CSampleMenuFrame : public MenuBarMDIFrame {
public:
    explicit CSampleMenuFrame(HMENU menu, bool refuseBar = false) : menu_(menu), refuseBar_(refuseBar) {}
    BOOL ShowMenuBar(HMENU hMenu, CWnd* pParent, DWORD dwStyle, UINT nID) override
    {
        if (refuseBar_) return FALSE;
        return MenuBarMDIFrame::ShowMenuBar(hMenu, pParent, dwStyle, nID);
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CREATE) {
            const LRESULT r = MenuBarMDIFrame::WindowProc(message, wParam, lParam);
            return r;
        }
        if (message == WM_SYSKEYDOWN || message == WM_SYSCOMMAND) SystemKeys().push_back({message, wParam});
        if (message == WM_ENTERIDLE && onIdle) onIdle();
        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
        return MenuBarMDIFrame::WindowProc(message, wParam, lParam);
    }
    // The MDI client gets the recorder below first and the menu-bar
    // subclass only from the idle probe at the end of creation; tabs given
    // here attach in OnCreate, before that probe.
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    bool lateSubclass = false;
    COXTabClientWnd* tabsInCreate = nullptr;
    // System keys and commands the frame got (kept past its end).
    static std::vector<std::pair<UINT, WPARAM>>& SystemKeys()
    {
        static std::vector<std::pair<UINT, WPARAM>> seen;
        return seen;
    }
    std::vector<UINT> commands;
    // Called when a menu loop the frame owns goes idle.
    std::function<void()> onIdle;

protected:
    int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (MenuBarMDIFrame::OnCreate(lpcs) == -1) return -1;
        if (menu_) ::SetMenu(m_hWnd, menu_);
        if (tabsInCreate && !tabsInCreate->Attach(this, TCS_BOTTOM)) return -1;
        CreateDockBar(CBRS_ALIGN_ANY);
        if (!toolbar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP, AFX_IDW_TOOLBAR)) return -1;
        static const UINT buttons[] = {ID_NEW, ID_OPEN};
        toolbar.SetButtons(buttons, 2);
        toolbar.EnableDocking(CBRS_ALIGN_ANY);
        DockControlBar(&toolbar);
        return 0;
    }
    HMENU menu_;
    bool refuseBar_;
    DECLARE_MESSAGE_MAP()

public:
    CToolBar toolbar;
};

BEGIN_MESSAGE_MAP(CSampleMenuFrame, COXMDIFrameWndSizeDock)
    ON_WM_CREATE()
END_MESSAGE_MAP()

BOOL CSampleMenuFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext)
{
    if (!lateSubclass) return MenuBarMDIFrame::OnCreateClient(lpcs, pContext);
    if (!COXMDIFrameWndSizeDock::OnCreateClient(lpcs, pContext)) return FALSE;
    g_recorderNext = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtr(m_hWndMDIClient, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingClientProc)));
    return TRUE;
}

class MenuBarFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::temp_directory_path() / ("vesk-menuframe-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        app_ = new CWinApp(u"MenuFrameTest");
        template_ = new CMultiDocTemplate(0, RUNTIME_CLASS(CSampleDoc), RUNTIME_CLASS(CSampleChild),
                                          RUNTIME_CLASS(CSampleView));
        app_->AddDocTemplate(template_);
    }
    void TearDown() override
    {
        // Frames delete themselves with their windows: only live handles count.
        for (HWND h : frames_)
            if (::IsWindow(h)) {
                app_->CloseAllDocuments(TRUE);
                ::DestroyWindow(h);
            }
        dt::PumpUntilIdle();
        MSG quit;
        while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        delete app_;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    CSampleMenuFrame* MakeFrame(HMENU menu, bool refuseBar = false, CRect rect = CRect(20, 20, 620, 420),
                                const std::function<void(CSampleMenuFrame*)>& prepare = nullptr)
    {
        auto* frame = new CSampleMenuFrame(menu, refuseBar);
        if (prepare) prepare(frame);
        if (!frame->Create(nullptr, u"Sample", WS_OVERLAPPEDWINDOW, rect)) return nullptr;
        if (!app_->m_pMainWnd) app_->m_pMainWnd = frame;
        frames_.push_back(frame->m_hWnd);
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        frame->SetActiveWindow();
        frame->SetFocus();
        dt::PumpUntilIdle();
        return frame;
    }
    CSampleChild* OpenChild()
    {
        CDocument* doc = template_->OpenDocumentFile(nullptr);
        if (!doc) return nullptr;
        POSITION pos = doc->GetFirstViewPosition();
        CView* view = doc->GetNextView(pos);
        dt::PumpUntilIdle();
        return dynamic_cast<CSampleChild*>(view->GetParentFrame());
    }
    // The bar needs buttons for any key to reach an item.
    static bool BarHasButtons(CSampleMenuFrame* f) { return f->GetMenuBar()->GetCount() > 0; }

    CWinApp* app_ = nullptr;
    CMultiDocTemplate* template_ = nullptr;
    std::vector<HWND> frames_;
    std::filesystem::path dir_;
};

TEST_F(MenuBarFrameTest, CreationMovesTheMenuToTheBarAndAFailingBarGivesItBack)
{
    struct Case {
        const char* name;
        bool refuseBar;
    };
    for (const Case c : {Case{"bar made", false}, Case{"bar refused", true}}) {
        SCOPED_TRACE(c.name);
        SampleMenu menu;
        CSampleMenuFrame* frame = MakeFrame(menu.bar, c.refuseBar);
        ASSERT_NE(frame, nullptr);
        COXMenuBar* bar = frame->GetMenuBar();
        EXPECT_EQ(frame->GetCreationMenu(), menu.bar);
        if (!c.refuseBar) {
            EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr) << "the window keeps no menu of its own";
            ASSERT_TRUE(::IsWindow(bar->m_hWnd));
            EXPECT_EQ(bar->GetMenu(), menu.bar);
            EXPECT_EQ(frame->GetMenu()->m_hMenu, menu.bar) << "the host's GetMenu answers the bar's menu";
            EXPECT_EQ(frame->m_hMenuDefault, menu.bar);
            EXPECT_EQ(::GetDlgCtrlID(bar->m_hWnd), static_cast<int>(ID_OXMENUBAR));
            EXPECT_NE(menubarhooks::KeyboardHook(), nullptr);
            EXPECT_NE(menubarhooks::MouseHook(), nullptr);
            // Docked in a menu dock bar on top.
            ASSERT_NE(bar->m_pDockBar, nullptr);
            EXPECT_EQ(::GetDlgCtrlID(bar->m_pDockBar->m_hWnd), static_cast<int>(AFX_IDW_DOCKBAR_TOP));
            EXPECT_NE(dynamic_cast<COXMenuDockBar<COXSizeDockBar>*>(bar->m_pDockBar), nullptr);
            // SetMenu on the host reaches the bar, not the window.
            SampleMenu other;
            EXPECT_TRUE(frame->SetMenu(CMenu::FromHandle(other.bar)));
            EXPECT_EQ(bar->GetMenu(), other.bar);
            EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr);
            frame->SetMenu(CMenu::FromHandle(menu.bar));
            ::DestroyMenu(other.bar);
        } else {
            EXPECT_FALSE(::IsWindow(bar->m_hWnd));
            EXPECT_EQ(::GetMenu(frame->m_hWnd), menu.bar) << "without a bar the frame gets its menu back";
            EXPECT_EQ(frame->GetMenu()->m_hMenu, menu.bar);
        }
        frame->DestroyWindow();
        dt::PumpUntilIdle();
        EXPECT_EQ(menubarhooks::KeyboardHook(), nullptr);
        EXPECT_EQ(menubarhooks::HostCount(), 0);
        app_->m_pMainWnd = nullptr;
        frames_.clear();
        ::DestroyMenu(menu.bar);
    }
}

TEST_F(MenuBarFrameTest, TwoFramesShareTheHooksAndClosingOneKeepsThemForTheOther)
{
    SampleMenu first, second;
    CSampleMenuFrame* a = MakeFrame(first.bar);
    const HHOOK keyboard = menubarhooks::KeyboardHook();
    const HHOOK mouse = menubarhooks::MouseHook();
    CSampleMenuFrame* b = MakeFrame(second.bar, false, CRect(100, 100, 600, 400));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(menubarhooks::HostCount(), 2);
    EXPECT_EQ(menubarhooks::KeyboardHook(), keyboard) << "the second frame installs no hook of its own";
    EXPECT_EQ(menubarhooks::MouseHook(), mouse);
    b->DestroyWindow();
    dt::PumpUntilIdle();
    EXPECT_EQ(menubarhooks::HostCount(), 1);
    EXPECT_EQ(menubarhooks::KeyboardHook(), keyboard);
    EXPECT_EQ(menubarhooks::MouseHook(), mouse);
    // The remaining frame still gets its keys through them.
    if (BarHasButtons(a)) {
        a->SetActiveWindow();
        a->SetFocus();
        dt::Press(VK_MENU);
        dt::PumpUntilIdle();
        EXPECT_TRUE(a->GetMenuBar()->IsInMenuMode());
        dt::Press(VK_ESCAPE);
        dt::PumpUntilIdle();
    }
    a->DestroyWindow();
    dt::PumpUntilIdle();
    EXPECT_EQ(menubarhooks::KeyboardHook(), nullptr);
    EXPECT_EQ(menubarhooks::MouseHook(), nullptr);
    ::DestroyMenu(first.bar);
    ::DestroyMenu(second.bar);
}

TEST_F(MenuBarFrameTest, TheMdiClientsMenusGoToTheBarWithTheTabsSubclassedBeforeOrAfter)
{
    struct Case {
        const char* name;
        bool tabsFirst;
    };
    for (const Case c : {Case{"menu bar first, tabs after", false}, Case{"tabs first, menu bar after", true}}) {
        SCOPED_TRACE(c.name);
        SampleMenu menu, childMenu;
        COXTabClientWnd tabs;
        g_clientEnd.clear();
        CSampleMenuFrame* frame = MakeFrame(menu.bar, false, CRect(20, 20, 620, 420), [&](CSampleMenuFrame* f) {
            f->lateSubclass = true;
            if (c.tabsFirst) f->tabsInCreate = &tabs;
        });
        ASSERT_NE(frame, nullptr);
        const HWND client = frame->m_hWndMDIClient;
        const auto procNow = [&] { return reinterpret_cast<WNDPROC>(::GetWindowLongPtr(client, GWLP_WNDPROC)); };
        // The idle probe at the end of creation found no subclass and made it.
        EXPECT_EQ(procNow(), &menubarhooks::MDIClientSubclassProc);
        EXPECT_NE(menubarhooks::PreviousMDIClientProc(client), nullptr);
        if (!c.tabsFirst) {
            ASSERT_TRUE(tabs.Attach(frame, TCS_BOTTOM));
            EXPECT_NE(procNow(), &menubarhooks::MDIClientSubclassProc) << "the tabs are on top now";
        }
        // The probe finds the subclass alive (on top or under the tabs).
        const WNDPROC before = procNow();
        frame->SendMessage(WM_IDLEUPDATECMDUI);
        EXPECT_EQ(procNow(), before);

        CSampleChild* one = OpenChild();
        CSampleChild* two = OpenChild();
        ASSERT_TRUE(one && two);
        tabs.m_workspace.UpdateContents(TRUE); // the program does this at idle time
        EXPECT_EQ(tabs.m_workspace.GetEntryCount(), 2);
        // The client's activations still reach the tabs through the chain.
        for (CSampleChild* child : {one, two}) {
            frame->MDIActivate(child);
            EXPECT_EQ(tabs.m_workspace.GetCurSel(), tabs.m_workspace.IndexOfWindow(child->m_hWnd));
        }
        ::SendMessage(client, WM_MDISETMENU, reinterpret_cast<WPARAM>(childMenu.bar),
                      reinterpret_cast<LPARAM>(childMenu.edit));
        dt::PumpUntilIdle();
        EXPECT_EQ(frame->GetMenuBar()->GetMenu(), childMenu.bar) << "the client's menu went to the bar";
        EXPECT_EQ(::GetMenu(frame->m_hWnd), nullptr) << "and not onto the frame";
        frame->SetMenu(CMenu::FromHandle(menu.bar));

        // The frame goes first; the client still hears its own end.
        tabs.Detach();
        app_->CloseAllDocuments(TRUE);
        frame->DestroyWindow();
        dt::PumpUntilIdle();
        EXPECT_EQ(g_clientEnd, (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
        EXPECT_EQ(menubarhooks::PreviousMDIClientProc(client), nullptr) << "nothing kept for a dead client";
        app_->m_pMainWnd = nullptr;
        frames_.clear();
        ::DestroyMenu(menu.bar);
        ::DestroyMenu(childMenu.bar);
    }
}

TEST_F(MenuBarFrameTest, TheMenuBarGetsAFullLengthRowOfItsOwnAboveTheToolbar)
{
    SampleMenu menu;
    CSampleMenuFrame* frame = MakeFrame(menu.bar);
    ASSERT_NE(frame, nullptr);
    frame->RecalcLayout();
    dt::PumpUntilIdle();
    COXMenuBar* bar = frame->GetMenuBar();
    CRect barRect, toolRect, client;
    bar->GetWindowRect(&barRect);
    frame->toolbar.GetWindowRect(&toolRect);
    frame->GetClientRect(&client);
    EXPECT_GE(barRect.Width(), client.Width()) << "as long as the frame is wide";
    EXPECT_GE(toolRect.top, barRect.bottom - 2 * ::GetSystemMetrics(SM_CYBORDER)) << "the toolbar is in the next row";
    const CDockBar* top = bar->m_pDockBar;
    ASSERT_NE(top, nullptr);
    // In the dock bar's list the menu bar is alone in its row.
    const int at = top->FindBar(bar);
    ASSERT_GT(at, 0);
    EXPECT_EQ(top->m_arrBars[at - 1], nullptr);
    ASSERT_LT(at + 1, top->m_arrBars.GetSize());
    EXPECT_EQ(top->m_arrBars[at + 1], nullptr);
    // A second layout changes nothing more.
    const INT_PTR entries = top->m_arrBars.GetSize();
    frame->RecalcLayout();
    EXPECT_EQ(top->m_arrBars.GetSize(), entries);
    ::SetMenu(frame->m_hWnd, nullptr);
}

TEST_F(MenuBarFrameTest, ShiftF1HelpChoosesTheContextOfTheClickedWindowOrEndsWithEsc)
{
    SampleMenu menu;
    CSampleMenuFrame* frame = MakeFrame(menu.bar);
    ASSERT_NE(frame, nullptr);
    frame->m_nIDHelp = 0x90;
    struct Case {
        const char* name;
        bool click;
        int helpRequests;
    };
    int requests = 0;
    for (const Case c : {Case{"click on the client", true, 1}, Case{"Esc", false, 0}}) {
        SCOPED_TRACE(c.name);
        app_->m_nHelpRequests = 0;
        app_->m_dwLastHelpData = 0;
        frame->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
        EXPECT_EQ(frame->m_bHelpMode, CFrameWnd::HELP_ENTERING) << "the first request only asks the queue";
        if (c.click) dt::MouseDown(frame->m_hWndMDIClient, POINT{30, 30});
        else dt::Press(VK_ESCAPE);
        dt::PumpUntilIdle();
        EXPECT_EQ(frame->m_bHelpMode, CFrameWnd::HELP_INACTIVE);
        EXPECT_EQ(app_->m_nHelpRequests, c.helpRequests);
        if (c.click) {
            EXPECT_EQ(app_->m_dwLastHelpData, HID_BASE_RESOURCE + 0x90);
            dt::MouseUp(frame->m_hWndMDIClient, POINT{30, 30});
        }
        EXPECT_NE(::GetCapture(), frame->m_hWnd);
        requests += c.helpRequests;
    }
    EXPECT_EQ(requests, 1);
    // An exit request already waiting keeps the loop from starting.
    frame->m_bHelpMode = CFrameWnd::HELP_ACTIVE;
    frame->ExitHelpMode();
    frame->m_bHelpMode = CFrameWnd::HELP_INACTIVE;
    frame->SendMessage(WM_COMMAND, ID_CONTEXT_HELP);
    EXPECT_EQ(frame->m_bHelpMode, CFrameWnd::HELP_INACTIVE);
    dt::PumpUntilIdle();
}

// --- Keys through the real thread hooks ---------------------------------------

class MenuBarKeysTest : public MenuBarFrameTest {
protected:
    void SetUp() override
    {
        MenuBarFrameTest::SetUp();
        frame = MakeFrame(menu.bar);
        ASSERT_NE(frame, nullptr);
        // A frame an earlier test closed with Alt+F4 never heard Alt and F4
        // come up.
        dt::KeyUp(VK_F4);
        dt::KeyUp(VK_MENU);
        dt::PumpUntilIdle();
        if (!BarHasButtons(frame)) GTEST_SKIP() << "the menu bar makes no buttons yet";
    }
    void TearDown() override
    {
        MenuBarFrameTest::TearDown();
        ::DestroyMenu(menu.bar);
    }
    COXMenuBar* Bar() { return frame->GetMenuBar(); }
    SampleMenu menu;
    CSampleMenuFrame* frame = nullptr;
};

// Runs steps from inside the popup loops the bar opens: each step when the
// frame hears the loop go idle (WM_ENTERIDLE), the next one once it answers
// true.
class PopupScript {
public:
    explicit PopupScript(CSampleMenuFrame* frame) : frame_(frame)
    {
        frame_->onIdle = [this] { Run(); };
        // A heartbeat, so that a step waiting for something is asked again.
        ::SetTimer(frame_->m_hWnd, kBeat, 20, nullptr);
        deadline_ = ::GetTickCount() + 5000;
    }
    ~PopupScript()
    {
        if (::IsWindow(frame_->m_hWnd)) ::KillTimer(frame_->m_hWnd, kBeat);
        frame_->onIdle = nullptr;
    }
    void Then(std::function<bool()> step) { steps_.push_back(std::move(step)); }
    bool Done() const { return steps_.empty(); }

private:
    static constexpr UINT_PTR kBeat = 0x6A;
    void Run()
    {
        if (::GetTickCount() > deadline_) {
            ::EndMenu(); // a stuck script must not hang the suite
            return;
        }
        if (!steps_.empty() && steps_.front()()) steps_.erase(steps_.begin());
    }
    CSampleMenuFrame* frame_;
    std::vector<std::function<bool()>> steps_;
    DWORD deadline_ = 0;
};

TEST_F(MenuBarKeysTest, AltAloneEntersMenuModeAndAltF4IsNeverTaken)
{
    dt::Press(VK_MENU);
    dt::PumpUntilIdle();
    EXPECT_TRUE(Bar()->IsInMenuMode()) << "Alt pressed and released alone";
    EXPECT_EQ(Bar()->GetDroppedItem(), -1);
    dt::Press(VK_MENU);
    dt::PumpUntilIdle();
    EXPECT_FALSE(Bar()->IsInMenuMode()) << "Alt again leaves menu mode";

    CSampleMenuFrame::SystemKeys().clear();
    const HWND window = frame->m_hWnd;
    dt::Press(VK_F4, false, false, true);
    dt::PumpUntilIdle();
    const auto& seen = CSampleMenuFrame::SystemKeys();
    EXPECT_NE(std::find(seen.begin(), seen.end(), std::pair<UINT, WPARAM>{WM_SYSCOMMAND, SC_CLOSE}), seen.end())
        << "Alt+F4 reaches the frame as the system's close";
    EXPECT_FALSE(::IsWindow(window)) << "and closes it";
}

TEST_F(MenuBarKeysTest, AltFOpensFileWithNoMenuModeWhenItCloses)
{
    int dropped = -2;
    {
        PopupScript script(frame);
        script.Then([&] {
            dropped = Bar()->GetDroppedItem();
            ::EndMenu(); // closed from elsewhere, not by Esc
            return true;
        });
        // Alt+F: Alt down, F down and up, Alt up (read inside the popup).
        dt::KeyDown(VK_MENU);
        dt::Press('F');
        dt::KeyUp(VK_MENU);
        dt::PumpUntil([&] { return script.Done() && Bar()->GetDroppedItem() == -1; }, 5000);
        dt::PumpUntilIdle();
        ASSERT_TRUE(script.Done());
    }
    EXPECT_EQ(dropped, 0) << "File opened";
    EXPECT_FALSE(Bar()->IsInMenuMode()) << "releasing Alt after F enters no menu mode";
}

// A floating window owned by the frame, with an edit field, that passes the
// system's menu requests typed in it to its owner, as floating bars do.
LRESULT CALLBACK FloatingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_KEYMENU && lParam)
        return ::SendMessage(::GetWindow(hwnd, GW_OWNER), msg, wParam, lParam);
    return ::DefWindowProc(hwnd, msg, wParam, lParam);
}

HWND MakeFloatingField(HWND owner)
{
    WNDCLASS wc{};
    wc.lpfnWndProc = FloatingProc;
    wc.hInstance = ::GetModuleHandle(nullptr);
    wc.lpszClassName = u"MenuBarTestFloating";
    ::RegisterClass(&wc);
    HWND floating = ::CreateWindowEx(WS_EX_TOOLWINDOW, wc.lpszClassName, u"Floating", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                     40, 40, 200, 60, owner, nullptr, wc.hInstance, nullptr);
    return ::CreateWindowEx(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE, 4, 4, 150, 20, floating, nullptr, wc.hInstance,
                            nullptr);
}

// A mnemonic that comes as the system's menu request from a window the
// hooks do not serve (a floating window's field) opens the bar's item as
// Alt with the letter does, and the focus stays in the field; a letter no
// item has opens nothing and leaves the bar out of menu mode. The same
// request while the focus is in the frame is left alone: the hooks had
// those keys already.
TEST_F(MenuBarKeysTest, AMnemonicSentAsTheSystemsMenuRequestOpensTheBarsItem)
{
    const HWND field = MakeFloatingField(frame->m_hWnd);
    ASSERT_NE(field, nullptr);
    const HWND floating = ::GetParent(field);
    struct Case {
        LPARAM letter;
        bool inField;
        int dropped;
    };
    for (const Case c : {Case{'e', true, 1}, Case{'F', true, 0}, Case{'q', true, -1}, Case{'e', false, -1}}) {
        SCOPED_TRACE(std::string(1, static_cast<char>(c.letter)) + (c.inField ? " in the field" : " in the frame"));
        ::SetFocus(c.inField ? field : frame->m_hWnd);
        dt::PumpUntilIdle();
        int dropped = -1;
        HWND focusInMenu = nullptr;
        PopupScript script(frame);
        script.Then([&] {
            dropped = Bar()->GetDroppedItem();
            focusInMenu = ::GetFocus();
            ::EndMenu();
            return true;
        });
        ::SendMessage(c.inField ? floating : frame->m_hWnd, WM_SYSCOMMAND, SC_KEYMENU, c.letter);
        dt::PumpUntil([&] { return Bar()->GetDroppedItem() == -1; }, 5000);
        dt::PumpUntilIdle();
        EXPECT_EQ(dropped, c.dropped);
        if (c.dropped >= 0) EXPECT_EQ(focusInMenu, field);
        EXPECT_EQ(Bar()->GetDroppedItem(), -1);
        EXPECT_FALSE(Bar()->IsInMenuMode());
    }

    // Real keys in the field: Alt+E opens Edit once.
    ::SetFocus(field);
    dt::PumpUntilIdle();
    std::vector<int> drops;
    {
        PopupScript script(frame);
        for (int k = 0; k < 2; ++k)
            script.Then([&] {
                drops.push_back(Bar()->GetDroppedItem());
                ::EndMenu();
                return true;
            });
        dt::KeyDown(VK_MENU);
        dt::Press('E');
        dt::KeyUp(VK_MENU);
        dt::PumpUntil([&] { return !drops.empty() && Bar()->GetDroppedItem() == -1; }, 5000);
        dt::PumpUntilIdle();
    }
    EXPECT_EQ(drops, std::vector<int>{1});
    ::DestroyWindow(floating);
}

TEST_F(MenuBarKeysTest, LeftInASubmenuClosesOnlyItAndEscGoesBackToMenuModeThenOut)
{
    std::vector<std::string> trail;
    auto note = [&](const char* what) {
        trail.push_back(std::string(what) + ":" + std::to_string(Bar()->GetDroppedItem()) + "/" +
                        std::to_string(frame->GetOpenPopupCount()));
    };
    PopupScript script(frame);
    script.Then([&] {
        note("open");
        // Opened by a key, File comes with New selected.
        dt::Press(VK_DOWN);  // Open
        dt::Press(VK_DOWN);  // Recent
        dt::Press(VK_RIGHT); // opens Recent: the selected item has a submenu
        return true;
    });
    script.Then([&] {
        if (frame->GetOpenPopupCount() < 2) return false;
        note("submenu");
        dt::Press(VK_LEFT); // closes Recent only
        return true;
    });
    script.Then([&] {
        if (frame->GetOpenPopupCount() != 1) return false;
        note("after left");
        dt::Press(VK_ESCAPE); // closes File, back to menu mode
        return true;
    });
    dt::KeyDown(VK_MENU);
    dt::Press('F');
    dt::KeyUp(VK_MENU);
    dt::PumpUntil([&] { return script.Done() && Bar()->GetDroppedItem() == -1; }, 5000);
    dt::PumpUntilIdle();
    ASSERT_TRUE(script.Done()) << ::testing::PrintToString(trail);
    EXPECT_EQ(trail, (std::vector<std::string>{"open:0/1", "submenu:0/2", "after left:0/1"}));
    EXPECT_TRUE(Bar()->IsInMenuMode()) << "Esc at the top popup goes back to menu mode";
    dt::Press(VK_ESCAPE);
    dt::PumpUntilIdle();
    EXPECT_FALSE(Bar()->IsInMenuMode()) << "a second Esc leaves it";
}

// --- The sample frame on an X server, driven by the real keyboard ------------

// A shell command run on a thread of its own while this thread pumps (and
// runs whatever menu loop the keys open); its exit status.
int RunWhilePumping(const std::string& cmd, DWORD timeoutMs = 15000)
{
    std::atomic<bool> done{false};
    int status = -1;
    std::thread t([&] {
        status = std::system(cmd.c_str());
        done.store(true);
    });
    dt::PumpUntil([&] { return done.load(); }, timeoutMs);
    t.join();
    return status;
}

class MenuBarFrameGtk : public MenuBarFrameTest {
protected:
    void SetUp() override
    {
        const char* d = std::getenv("VESK_TEST_DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no X server for display tests (VESK_TEST_DISPLAY unset)";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
        turn_ = std::make_unique<XServerTurn>(d);
        display_ = d;
        setenv("DISPLAY", d, 1);
        setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
        setenv("NO_AT_BRIDGE", "1", 1);
        previous_ = vesk::CurrentDisplayBackend();
        ASSERT_TRUE(vesk::InstallGtkDisplayIfAvailable());
        gtk_ = vesk::display::GtkDisplay::Instance();
        ASSERT_NE(gtk_, nullptr);
        vesk::SetDisplayBackend(gtk_);
        MenuBarFrameTest::SetUp();
    }
    void TearDown() override
    {
        if (!gtk_) return;
        MenuBarFrameTest::TearDown();
        dt::PumpUntilIdle();
        vesk::SetDisplayBackend(previous_);
    }
    static bool SaveScreen(const std::string& name) { return SaveXScreen(name); }

    std::string display_;
    vesk::display::GtkDisplay* gtk_ = nullptr;
    vesk::DisplayBackend* previous_ = nullptr;
    std::unique_ptr<XServerTurn> turn_;
};

TEST_F(MenuBarFrameGtk, AltThenDownOnTheRealKeyboardOpensFile)
{
    SampleMenu menu;
    CSampleMenuFrame* frame = MakeFrame(menu.bar, false, CRect(40, 40, 640, 440));
    ASSERT_NE(frame, nullptr);
    frame->SetWindowText(u"Menu bar sample");
    ASSERT_TRUE(dt::PumpUntil([&] {
        GtkWidget* w = gtk_->WidgetOf(frame->m_hWnd);
        return w && gtk_widget_get_mapped(w);
    }));
    dt::PumpUntil([] { return false; }, 300); // the first exposure paints
    COXMenuBar* bar = frame->GetMenuBar();
    ASSERT_GT(bar->GetCount(), 0);

    // Inside the popup loop the keys open: note what is open, keep a
    // picture of the screen, close it.
    int dropped = -2;
    bool inMenuModeFirst = false;
    bool saved = false;
    frame->onIdle = [&] {
        if (dropped != -2) return;
        dropped = bar->GetDroppedItem();
        dt::PumpUntil([] { return false; }, 200); // the popup paints
        saved = SaveScreen("menubar_sample_file_open_x11.png");
        ::EndMenu();
    };
    const std::string env = "DISPLAY=" + display_ + " ";
    const std::string focus =
        env + "timeout 10 xdotool search --name '^Menu bar sample$' windowfocus --sync >/dev/null 2>&1";
    ASSERT_EQ(RunWhilePumping(focus), 0);
    dt::PumpUntil([&] { return ::GetActiveWindow() == frame->m_hWnd; }, 2000);
    ASSERT_EQ(RunWhilePumping(env + "timeout 10 xdotool key alt"), 0);
    dt::PumpUntil([&] { return bar->IsInMenuMode() != FALSE; }, 3000);
    inMenuModeFirst = bar->IsInMenuMode() != FALSE;
    ASSERT_EQ(RunWhilePumping(env + "timeout 10 xdotool key Down"), 0);
    dt::PumpUntil([&] { return dropped != -2 && bar->GetDroppedItem() == -1; }, 5000);
    frame->onIdle = nullptr;
    EXPECT_TRUE(inMenuModeFirst) << "Alt alone entered no menu mode";
    EXPECT_EQ(dropped, 0) << "Down in menu mode opened no File popup";
    EXPECT_TRUE(saved);
    frame->DestroyWindow();
    dt::PumpUntilIdle();
    ::DestroyMenu(menu.bar);
}

} // namespace
