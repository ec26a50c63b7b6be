// Application.drawMenuBar: the main window's menu bar is a bar of buttons
// made from its menu on the main window's thread. A script running on a
// worker thread that changed the menu and asks for the bar to be drawn sees
// the bar rebuilt before the call returns; without a main window the call
// does nothing.
#include "scripting/CXApplication.h"
#include "scripting/CXScript.h"
#include "scripting/objects/ScriptGlobals.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shell/AppFolders.h"
#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/docking/COXSizeDockBar.h"
#include "framework/menus/COXMenuBarFrame.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/utf.h"
#include "platform/com/objbase.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CWinApp.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include "tests/scripting/objects/ScriptGlobalText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;
namespace dt = vesk::display::test;
using namespace dispatch_calls;
using vesk::Utf16ToUtf8;
using vesk::Utf8ToUtf16;

namespace {

using MenuBarMDIFrame = COXMenuBarFrame<COXMDIFrameWndSizeDock, COXSizeDockBar>;

// A main window with the program's kind of menu bar that runs work for
// other threads as the program's does.
class BarFrame : public MenuBarMDIFrame {
public:
    explicit BarFrame(HMENU menu) : menu_(menu) {}
    afx_msg LRESULT OnRun(WPARAM, LPARAM lParam)
    {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 1;
    }
    // The main menu a script asks for by ".main".
    afx_msg LRESULT OnGetScriptMenu(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(menu_); }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        if (MenuBarMDIFrame::OnCreate(lpcs) == -1) return -1;
        ::SetMenu(m_hWnd, menu_);
        CreateDockBar(CBRS_ALIGN_ANY);
        return 0;
    }
    HMENU menu_;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BarFrame, MenuBarMDIFrame)
    ON_WM_CREATE()
    ON_MESSAGE(UM_RUN_ON_UI_THREAD, OnRun)
    ON_MESSAGE(UM_GET_SCRIPT_MENU, OnGetScriptMenu)
END_MESSAGE_MAP()

class ApplicationMenuBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        dir = fs::temp_directory_path() / ("vesk_appbar_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        g_toolsPath = CString(Utf8ToUtf16(dir.string()).c_str());
        app = new CWinApp(u"ApplicationMenuBarTest");
        file = ::CreatePopupMenu();
        ::AppendMenu(file, MF_STRING, 0x8001, u"&New");
        edit = ::CreatePopupMenu();
        ::AppendMenu(edit, MF_STRING, 0x8021, u"&Copy");
        bar = ::CreateMenu();
        ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
        ::AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForScriptThreads(5000));
        g_pMainFrame = nullptr;
        if (frame && ::IsWindow(window)) ::DestroyWindow(window);
        dt::PumpUntilIdle();
        MSG quit;
        while (::PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        delete app;
        ReleaseScriptGlobals();
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        CoUninitialize();
    }
    bool OpenFrame()
    {
        frame = new BarFrame(bar);
        if (!frame->Create(nullptr, u"Main", WS_OVERLAPPEDWINDOW, CRect(20, 20, 620, 420))) return false;
        window = frame->m_hWnd;
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        frame->UpdateWindow();
        dt::PumpUntilIdle();
        g_pMainFrame = frame;
        return true;
    }
    bool StartWorker(const std::string& body)
    {
        const fs::path path = dir / "worker.script";
        std::ofstream(path, std::ios::binary) << "!!script\nfunction DoCommand() {\n" << body << "\n}\n!!/script\n";
        auto script = NewScript();
        if (!script->Load(Utf8ToUtf16(path.string()))) return false;
        return CXScript::RunAsync(std::move(script), u"", 0, nullptr);
    }
    int Buttons() { return frame->GetMenuBar()->GetCount(); }

    fs::path dir;
    CWinApp* app = nullptr;
    HMENU file = nullptr, edit = nullptr, bar = nullptr;
    BarFrame* frame = nullptr;
    HWND window = nullptr;
};

// The item the test adds to the menu shows as a button only after a
// worker's drawMenuBar, of the Application object or of a Menu object.
TEST_F(ApplicationMenuBar, AWorkersRedrawRebuildsTheBarFromTheChangedMenu)
{
    ASSERT_TRUE(OpenFrame());
    ASSERT_TRUE(::IsWindow(frame->GetMenuBar()->m_hWnd)) << "no menu bar";
    const int before = Buttons();
    ASSERT_EQ(before, 2);
    const struct {
        const char* name;
        const char* call;
    } kCases[] = {
        {"Application", "Application.drawMenuBar();"},
        {"Menu", "getMenu('main', '.main').drawMenuBar();"},
    };
    int expected = before;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ReleaseScriptGlobals();
        ::AppendMenu(bar, MF_STRING, 0x8100 + expected, u"&Zebra");
        ++expected;
        dt::PumpUntilIdle();
        EXPECT_EQ(Buttons(), expected - 1) << "the bar changed before anyone asked";
        ASSERT_TRUE(StartWorker(std::string(c.call) + "\nsetGlobal('drawn', 'yes');"));
        EXPECT_TRUE(dt::PumpUntil([] { return ScriptGlobalText(u"drawn") != "<none>"; }, 10000));
        ASSERT_TRUE(WaitForScriptThreads(5000));
        EXPECT_EQ(ScriptGlobalText(u"drawn"), "yes");
        EXPECT_EQ(Buttons(), expected);
    }
}

TEST_F(ApplicationMenuBar, WithoutAMainWindowNothingHappens)
{
    IDispatch* object = (new CXApplication(false))->GetIDispatch(FALSE);
    Outcome o = Call(object, u"drawMenuBar");
    EXPECT_TRUE(SUCCEEDED(o.hr)) << Utf16ToUtf8(o.error);
    EXPECT_EQ(V_VT(&o.value), VT_EMPTY);
    object->Release();
}

} // namespace
