// What the application asks of its main window without knowing its class:
// the class to create (through its run-time class), the resource it loads
// with, its first showing and its accelerators. The main-window module
// fills this in (InstallMainFrameClasses); the application calls it when the
// seam is still empty, so that every start gets the same main window.
#pragma once

#include "platform/win/messages.h"

struct CRuntimeClass;
class CFrameWnd;

struct MainFrameSeam {
    // The main window's run-time class (created with CreateObject, then
    // LoadFrame with resourceId).
    CRuntimeClass* frameClass = nullptr;
    UINT resourceId = 0;
    // Called once the application holds the created frame as its main
    // window, before the start-up scripts run.
    void (*frameCreated)(CFrameWnd* frame) = nullptr;
    // Shows the created frame for the first time.
    void (*showWithPlacement)(CFrameWnd* frame, int showCmd) = nullptr;
    // The frame's own key translation; TRUE when it took the message.
    BOOL (*translateAccelerators)(CFrameWnd* frame, MSG* msg) = nullptr;
    // Called once as the program's message loop starts, after the start-up:
    // work in the background that only a running program wants.
    void (*messageLoopStarting)(CFrameWnd* frame) = nullptr;
};

extern MainFrameSeam g_mainFrameSeam;

// Defined by the main-window module: fills g_mainFrameSeam and registers the
// frame classes the document templates find by name.
void InstallMainFrameClasses();
