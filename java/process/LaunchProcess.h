// Starting a child process with its standard handles given.
//
// Every launch first asks the main window to let go of the file locks of
// open documents (the child may write those files), also when the path
// checks then refuse. The child gets exactly the handles passed here as its
// standard input, output and error: the program's own standard handles are
// never changed, so launches on several threads do not disturb each other.
#pragma once

#include "platform/base/windef.h"

class COutputEdit;
struct PROCESS_INFORMATION;

// Checks the application path when one is given (a name within a matched
// pair of double quotes is looked for without them), then creates the
// process with `commandLine` (which alone names the program when there is no
// application name), the creation flags and, when `showWindow` is not 0,
// that show-window value. `input` is the child's standard input and
// `output` its standard output and error; INVALID_HANDLE_VALUE gives the
// child none. A refused path is explained in `outputEdit` only when one is
// given; without one the refusal is silent. `attempted` tells whether the
// creation itself was tried (false: the path checks refused). True when the
// process was created; the caller then owns the handles in `processInfo`.
BOOL LaunchProcess(LPCTSTR applicationName, LPCTSTR commandLine, DWORD creationFlags, int showWindow, HANDLE input,
                   HANDLE output, COutputEdit* outputEdit, BOOL* attempted, PROCESS_INFORMATION* processInfo);

// A pipe for a child's standard handles, with the system's default size.
BOOL CreateChildPipe(HANDLE* readEnd, HANDLE* writeEnd);

// Written to the output when a launch was tried and the process was not created.
extern const TCHAR kCannotRunProcessText[];
