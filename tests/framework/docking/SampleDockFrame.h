// A sample MDI program on the size-dock frame, shared by the docking tests:
// a toolbar at the top, two panels side by side at the bottom ("Output" and
// "Info"), one at the left ("Workspace") and two MDI children, in a frame
// of 800 by 600 on the headless display. Each panel records the layout
// notifications it gets. The application keeps its profile in a scratch
// folder removed after the test.
//
//   class MyTest : public dockfix::SampleDockFrame {};
//   TEST_F(MyTest, Something) { Build(); ... frame->RecalcLayout(); ... }
#pragma once

#include "framework/docking/COXMDIFrameWndSizeDock.h"
#include "framework/docking/COXSizeControlBar.h"
#include "framework/docking/COXSizeDockBar.h"

#include "platform/display/HeadlessTest.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CDockContext.h"
#include "platform/mfc/CMDIChildWnd.h"
#include "platform/mfc/CToolBar.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxres.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace dockfix {

constexpr UINT ID_BAR_OUTPUT = 0x6F01;
constexpr UINT ID_BAR_INFO = 0x6F02;
constexpr UINT ID_BAR_WORKSPACE = 0x6F03;
constexpr UINT ID_BAR_TOOLS = 0x6F10;
constexpr UINT ID_TOOL_FIRST = 0x6F20;

// A panel that remembers each layout notification.
class CSamplePanel : public COXSizeControlBar {
public:
    struct Layout {
        int cx;
        int cy;
        BOOL floating;
        UINT flags;
    };
    explicit CSamplePanel(DWORD dwStyle = SIZEBAR_CONTEXTMENU) : COXSizeControlBar(dwStyle) {}
    void OnLayoutChanged(int cx, int cy, BOOL bFloating, UINT nFlags) override
    {
        layouts.push_back({cx, cy, bFloating, nFlags});
    }
    std::vector<Layout> layouts;
};

class CSampleApp : public CWinApp {
public:
    CSampleApp() : CWinApp(u"DockSample") {}
};

class SampleDockFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/vesk-dock-XXXXXX";
        scratch = mkdtemp(tmpl);
        app = new CSampleApp;
        app->m_pszProfileName = _wcsdup(Utf16(scratch / "dock.ini").c_str());
        CDockContext::s_bDragEnded = FALSE;
    }

    void TearDown() override
    {
        if (app->m_pMainWnd && ::IsWindow(app->m_pMainWnd->m_hWnd)) app->m_pMainWnd->DestroyWindow();
        app->m_pMainWnd = nullptr;
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        delete app;
        app = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }

    static std::u16string Utf16(const std::filesystem::path& p)
    {
        const std::string s = p.string();
        return std::u16string(s.begin(), s.end());
    }

    // A frame of its own (not the application's main window unless asked),
    // with its bars and children, shown and laid out.
    COXMDIFrameWndSizeDock* MakeFrame(bool mainWindow = true)
    {
        auto* f = new COXMDIFrameWndSizeDock;
        f->m_strTitle = u"Dock Sample";
        EXPECT_TRUE(f->Create(nullptr, u"Dock Sample", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 800, 600)));
        if (mainWindow) app->m_pMainWnd = f;
        f->EnableDocking(CBRS_ALIGN_ANY);
        return f;
    }

    void AddBars(COXMDIFrameWndSizeDock* f, CToolBar& tb, CSamplePanel& output, CSamplePanel& info,
                 CSamplePanel& workspace)
    {
        static const UINT buttons[] = {ID_TOOL_FIRST, ID_TOOL_FIRST + 1, ID_SEPARATOR, ID_TOOL_FIRST + 2};
        EXPECT_TRUE(tb.Create(f, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS, ID_BAR_TOOLS));
        EXPECT_TRUE(tb.SetButtons(buttons, static_cast<int>(std::size(buttons))));
        tb.SetWindowText(u"Tools");
        tb.EnableDocking(CBRS_ALIGN_ANY);
        f->DockControlBar(&tb, AFX_IDW_DOCKBAR_TOP);

        auto make = [&](CSamplePanel& p, LPCTSTR name, UINT id, CSize size) {
            EXPECT_TRUE(p.Create(nullptr, name, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, CRect(CPoint(0, 0), size), f, id));
            p.m_sizeVert = CSize(size.cy, size.cx);
            p.EnableDocking(CBRS_ALIGN_ANY);
        };
        make(output, u"Output", ID_BAR_OUTPUT, CSize(400, 150));
        make(info, u"Info", ID_BAR_INFO, CSize(300, 150));
        make(workspace, u"Workspace", ID_BAR_WORKSPACE, CSize(180, 200));
        f->DockControlBar(&output, AFX_IDW_DOCKBAR_BOTTOM);
        // Info joins Output's row: docked at a rectangle beside it.
        f->RecalcLayout();
        CRect r;
        output.GetWindowRect(&r);
        f->DockControlBar(&info, AFX_IDW_DOCKBAR_BOTTOM, CRect(r.right + 2, r.top, r.right + 302, r.bottom));
        f->DockControlBar(&workspace, AFX_IDW_DOCKBAR_LEFT);
        f->RecalcLayout();
    }

    // The sample program: frame, bars and two children, idle.
    void Build()
    {
        frame = MakeFrame();
        AddBars(frame, toolbar, output, info, workspace);
        for (int i = 0; i < 2; ++i) {
            CMDIChildWnd* child = frame->CreateNewChild(RUNTIME_CLASS(CMDIChildWnd), 0);
            ASSERT_NE(child, nullptr);
            child->SetWindowText(i == 0 ? u"First" : u"Second");
            children.push_back(child);
        }
        frame->ShowWindow(SW_SHOW);
        frame->RecalcLayout();
        frame->UpdateWindow();
        vesk::display::test::PumpUntilIdle();
    }

    COXSizeDockBar* DockBar(UINT id, COXMDIFrameWndSizeDock* f = nullptr)
    {
        CControlBar* p = (f ? f : frame)->GetControlBar(id);
        return p && p->IsKindOf(RUNTIME_CLASS(COXSizeDockBar)) ? static_cast<COXSizeDockBar*>(p) : nullptr;
    }

    // A window's rectangle in the client coordinates of another.
    static CRect RectIn(CWnd* wnd, CWnd* parent)
    {
        CRect r;
        wnd->GetWindowRect(&r);
        parent->ScreenToClient(&r);
        return r;
    }

    std::filesystem::path scratch;
    CSampleApp* app = nullptr;
    COXMDIFrameWndSizeDock* frame = nullptr;
    CToolBar toolbar;
    CSamplePanel output;
    CSamplePanel info;
    CSamplePanel workspace;
    std::vector<CMDIChildWnd*> children;
};

} // namespace dockfix
