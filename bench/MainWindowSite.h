// The program's real main window for benchmarks that go through it: made
// once per process, visible, with the application object, the editor view
// and output classes and the common controls it asks for.
#pragma once

#include "app/shell/CTheApp.h"
#include "app/shell/GlobalObjects.h"
#include "editor/view/EditorViewClasses.h"
#include "mainframe/CMainFrame.h"
#include "mainframe/output/COutputTabPanel.h"
#include "platform/win/commctrl/commctrl.h"
#include "platform/win/mdi.h"
#include "platform/win/winuser.h"

#include <cstdio>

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
