// One instance at a time: a start that names a file while the program runs
// hands its request to the running instance and ends.
//
// The instances meet through the named mutex "VeskProWindow" and the main
// window class of that name, which the layer publishes over a Unix socket
// that only the same user can reach (a request can run script functions,
// so no other user may send one). The request is the text of a shell
// command, "[open(...)]" or "[exec(...)]", in UTF-16 with its terminating
// zero, at most kHandOverUnits units: a longer one is refused and logged,
// never cut, because a cut path would open another file.
#pragma once

#include "platform/base/CString.h"
#include "platform/win/winuser.h"

class CEditorsCommandLineInfo;

constexpr int kHandOverUnits = 520; // terminating zero included

// Builds the request of a command line; false (out empty) when it would not
// fit kHandOverUnits.
bool BuildOpenRequest(const CEditorsCommandLineInfo& info, CString& out);
bool BuildExecRequest(const CEditorsCommandLineInfo& info, CString& out);
// The script an exec request names: the file as named when it exists, else
// the name taken inside the tools folder; empty when neither exists.
CString FindExecScript(const CString& name, const CString& toolsFolder);

// The running instance's main window when this start must hand over, else
// null. Creates the instance mutex into `mutex` (kept by the caller). Waits
// up to `waitMs` for a starting instance's window.
HWND FindRunningInstance(const CEditorsCommandLineInfo& info, HANDLE& mutex, DWORD waitMs = 120000);

// Sends the request to the running window; false when it was refused here
// (too long; logged) or could not be delivered.
bool ForwardToInstance(const CEditorsCommandLineInfo& info, HWND target);

// The receiving side: the request text of a WM_COPYDATA record, or false
// for a malformed one (odd or oversized length, no terminating zero), which
// is logged. The ANSI form (first two bytes both non-zero) is converted from
// the default code page.
bool ReadHandOverRequest(const COPYDATASTRUCT* data, CString& text);
