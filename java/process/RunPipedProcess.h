// Running one tool command line with its output captured: into the output
// panel while the caller waits, into the output panel while the caller
// carries on (listed in Tools/Stop as "Process"), or into a file.
#pragma once

#include "platform/base/windef.h"

#include <cstdio>

class COutputEdit;
struct ToolRunRecord;

// The result when the pipe for the child's output could not be made.
constexpr DWORD kRunPipedProcessFailed = 0x80004005; // E_FAIL
// The result when the process could not be created.
constexpr DWORD kRunPipedProcessNotStarted = 0xFFFFFFFF;

// `commandLine` names the program (looked up on the PATH when it has no
// folder) and its arguments. With `outputFile` the child's output is written
// to that file unchanged and the run is always synchronous; else the output
// goes to `outputEdit` (null: the current output tab). A synchronous run returns the
// child's exit code once the output has ended and the child has ended too.
// An asynchronous run returns 0 once started; when it is over (ended by
// itself or through Tools/Stop) `callbackFunction` of `callbackScript` is
// called without arguments when the script path is not empty.
DWORD RunPipedProcess(LPCTSTR commandLine, BOOL async, FILE* outputFile, LPCTSTR callbackScript,
                      LPCTSTR callbackFunction, COutputEdit* outputEdit);

// The worker of an asynchronous run; frees the record.
unsigned RunAndWaitThread(ToolRunRecord* record);
