// The program's real main window for benchmarks that go through it: made
// once per process, visible, with the application object, the editor view
// and output classes and the common controls it asks for.
#pragma once

#include "app/shared/MainWndMessaging.h"
#include "app/shell/AppFolders.h"
#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/base/utf.h"
#include "platform/display/GtkDisplay.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/mdi.h"
#include "platform/win/winuser.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

inline CMainFrame* MainWindow()
{
    static CMainFrame* frame = [] {
        // The application object the frame and its documents ask for.
        static CTheApp app;
        InstallEditorViewClasses();
        RegisterOutputClasses();
        INITCOMMONCONTROLSEX icc{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        ::InitCommonControlsEx(&icc);
        vesk::win::EnsureMDIClientClass();
        CMainFrame::RegisterResources();
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = ::DefWindowProc;
        wc.hInstance = AfxGetInstanceHandle();
        wc.lpszClassName = kMainWindowClass;
        ::RegisterClass(&wc);
        auto* f = new CMainFrame;
        const BOOL made = f->LoadFrame(CMainFrame::kMenuResource, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        if (!made) std::fprintf(stderr, "the main window was not made\n");
        return made ? f : nullptr;
    }();
    return frame;
}

// A scratch folder of this process, named after the benchmark, made the
// program's tools folder, with its "data" folder as the data folder.
inline std::filesystem::path UseScratchToolsAndDataFolders(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "data");
    g_toolsPath = CString(vesk::Utf8ToUtf16(dir.string()).c_str());
    g_dataPath = CString(vesk::Utf8ToUtf16((dir / "data").string()).c_str());
    return dir;
}

// Serves the thread's messages until `done` holds; false when it did not
// within the limit.
inline bool PumpMessagesUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG msg;
        while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessage(&msg);
        }
        if (!done()) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
    return true;
}

// The main window on the display named by DISPLAY, made the application's
// main window; false without a display that shows windows.
inline bool MainWindowOnDisplay()
{
    if (!std::getenv("DISPLAY") || !vesk::InstallGtkDisplayIfAvailable() || !MainWindow()) return false;
    AfxGetApp()->m_pMainWnd = MainWindow();
    g_pMainFrame = MainWindow();
    return true;
}
