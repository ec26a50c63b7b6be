// An application with a main MDI frame, for the tests that open documents
// into child frames: the profile goes to a file of the test's folder and
// every message box is recorded and answered OK.
#pragma once

#include "app/shared/MainWndMessaging.h"

#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/CMDIFrameWnd.h"
#include "platform/mfc/CWinApp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class CMdiTestMain : public CMDIFrameWnd {};

class MdiTestApp {
public:
    explicit MdiTestApp(const std::u16string& profile)
    {
        app = new CWinApp(u"VeskTest");
        app->m_pszProfileName = _wcsdup(profile.c_str());
        AfxSetMessageBoxHandler([this](HWND, LPCTSTR text, LPCTSTR, UINT) {
            messages.push_back(vesk::Utf16ToUtf8(text));
            return IDOK;
        });
        main = new CMdiTestMain;
        EXPECT_TRUE(main->Create(nullptr, u"Vesk", WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, CRect(0, 0, 640, 420)));
        app->m_pMainWnd = main;
        g_pMainFrame = main;
        main->ShowWindow(SW_SHOW);
        vesk::display::test::PumpUntilIdle();
    }
    ~MdiTestApp()
    {
        app->CloseAllDocuments(TRUE);
        g_pMainFrame = nullptr;
        if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        CWnd::DeleteTempMap();
        AfxSetMessageBoxHandler({});
        delete app;
    }
    MdiTestApp(const MdiTestApp&) = delete;
    MdiTestApp& operator=(const MdiTestApp&) = delete;

    int ChildCount() const
    {
        int n = 0;
        for (HWND h = ::GetWindow(main->m_hWndMDIClient, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) ++n;
        return n;
    }

    CWinApp* app = nullptr;
    CMdiTestMain* main = nullptr;
    std::vector<std::string> messages;
};
