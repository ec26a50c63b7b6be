// Starting a debug run of the VM debugger on the user-interface thread: the
// request a script's launchDebugger posts to the main window, and the
// launch that the main window's handler carries out with it.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/windef.h"

class CXMSJDebug;

// UM_MSJDEBUG_NOTIFY's wParam when events of the debugged VM wait to be
// handled (lParam 0); 0 carries a launch request in lParam.
constexpr WPARAM kMsjDebugEventsWaiting = 1;

struct MsjDebugLaunchRequest {
    CXMSJDebug* debugger = nullptr; // holds the run reference taken for it
    CString commandLine;
    CString className;
    // The program runs in a terminal window of its own instead of writing
    // into the output tab.
    bool console = false;
};

// The command line with the VM's debugging option after the program's name
// (a name in double quotes is kept whole): the VM connects to the debugger
// on the loopback port and waits for it before running anything.
CString MsjDebugCommandLine(const CString& commandLine, int port);

// Listens for the VM, starts the command line with its output in the
// current output tab (or in a terminal window of its own) and hands the run
// to a CXMSJDebugProcess. Frees the request; a run that cannot start
// gives back its run reference.
void LaunchMsjDebuggee(MsjDebugLaunchRequest* request);
