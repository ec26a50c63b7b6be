// The program's application object in a fresh install tree: "inst" is the
// folder of the executable, "run" a private runtime folder (so no other
// running instance is found), and the start-up flags stand as a first start
// leaves them. Tests call InitInstance themselves when they need the main
// window; CloseApp ends what they started.
#pragma once

#include "app/shared/CXMapFile.h"
#include "app/shared/EventScripts.h"
#include "app/shell/AppFolders.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "app/workspace/CWorkspaceDoc.h"
#include "platform/win/winuser.h"
#include "tests/platform/base/TempTree.h"

#include <cstdlib>
#include <memory>

#include <sys/stat.h>

class AppInstallFixture : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // Map files that earlier tests of this process left in the shared
        // cache may name folders that have gone: written (and failed) now,
        // they are not this test's close's errors.
        FlushMapFiles();
        g_bShutdownError = 0;
        MakeDir("inst");
        MakeDir("run");
        chmod(N("run").c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", N("run").c_str(), 1);
        g_bStartingUp = 1;
        g_bStartupScriptRun = 0;
        g_bSaveStateAtExit = 1;
        g_bShuttingDown = 0;
        g_bScriptingShutDown = 0;
        g_masterIniPath.Empty();
        app_ = std::make_unique<CTheApp>();
        g_installPath = P("inst").c_str();
    }
    void TearDown() override
    {
        CloseApp();
        // Map files this test's scripts and windows left in the process-wide
        // cache live in the install about to go: written now, while it is
        // there, a later test's close does not report them as its errors.
        FlushMapFiles();
        g_bShutdownError = 0;
        unsetenv("XDG_RUNTIME_DIR");
        TempTree::TearDown();
    }
    // Destroys the main window and the application object; a second call
    // does nothing.
    void CloseApp()
    {
        if (app_ && app_->m_pMainWnd && ::IsWindow(app_->m_pMainWnd->m_hWnd)) {
            app_->DestroySplash();
            app_->m_pMainWnd->DestroyWindow();
        }
        // The main window's end posted WM_QUIT: the next test's modal loops
        // must not meet it.
        MSG msg;
        while (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        // A test that ends without closing the program leaves its project open.
        delete g_currentProject;
        app_.reset();
    }

    std::unique_ptr<CTheApp> app_;
};
