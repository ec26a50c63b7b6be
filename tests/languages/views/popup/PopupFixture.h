// A visible main window that records the popup lists' posted picks (the
// program's main window runs the notify script with them), a message pump
// that lets the popups see keys and clicks first as the program's does, and
// lists of script values.
#pragma once

#include "app/shared/CXList.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "mainframe/MainFrameMessages.h"
#include "mainframe/MainFramePayloads.h"

#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afxmsg.h"
#include "platform/mfc/afxwin.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace popuptest {

namespace test = vesk::display::test;

// One UM_RUN_SCRIPT_FOR_WINDOW as the main window received it.
struct Pick {
    std::u16string script;
    std::u16string value;
    IDispatch* owner = nullptr;
    HWND window = nullptr;
};

class CPickRecorder : public CFrameWnd {
public:
    std::vector<Pick> picks;
    // The views UM_ACTIVATE_EDITOR asked to bring to the front.
    std::vector<LPARAM> activated;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == UM_ACTIVATE_EDITOR) {
            activated.push_back(lParam);
            return 1;
        }
        if (message != UM_RUN_SCRIPT_FOR_WINDOW) return CFrameWnd::WindowProc(message, wParam, lParam);
        if (auto* call = reinterpret_cast<WindowScriptRequest*>(lParam)) {
            Pick pick;
            pick.script = call->scriptPath.GetString();
            pick.value = StringFromVariant(call->second, u"");
            pick.owner = V_VT(&call->first) == VT_DISPATCH ? V_DISPATCH(&call->first) : nullptr;
            pick.window = call->window;
            picks.push_back(pick);
        }
        ReleasePostedPayload(UM_RUN_SCRIPT_FOR_WINDOW, wParam, lParam);
        return 0;
    }
};

// Reads the queue as the program's loop does: a window's PreTranslateMessage
// chain sees each message before it is translated and dispatched.
inline void Pump()
{
    MSG m;
    while (::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (CWnd::WalkPreTranslateTree(nullptr, &m)) continue;
        ::TranslateMessage(&m);
        ::DispatchMessage(&m);
    }
}

// A List of the texts; the caller holds its one reference.
inline CXList* MakeList(std::initializer_list<const char16_t*> texts)
{
    auto* list = new CXList;
    for (const char16_t* text : texts) list->AddString(text);
    return list;
}

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedShuttingDown_ = g_bShuttingDown;
        g_bShuttingDown = 0;
        savedMain_ = g_pMainFrame;
        main_ = new CPickRecorder;
        ASSERT_TRUE(main_->Create(nullptr, u"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 400)));
        g_pMainFrame = main_;
        Pump();
    }
    void TearDown() override
    {
        Pump();
        if (::IsWindow(main_->GetSafeHwnd())) main_->DestroyWindow(); // the frame deletes itself
        g_pMainFrame = savedMain_;
        g_bShuttingDown = savedShuttingDown_;
        test::PumpUntilIdle();
    }
    CPickRecorder* main_ = nullptr;
    CWnd* savedMain_ = nullptr;
    int savedShuttingDown_ = 0;
};

} // namespace popuptest
