// Starting a child whose standard input is one pipe and whose standard
// output and error are another, for sessions that feed the child input and
// read what it writes.
#pragma once

#include "platform/base/windef.h"

class COutputEdit;
struct PROCESS_INFORMATION;

// Creates the two pipes and launches the child (LaunchProcess: the path
// checks, the file locks) with their child ends. Whatever happens, the
// child's ends are closed in this process before the call returns, and on
// failure every end it made is closed too. True when the process was
// created: then `inputWrite` is this process's end of the child's standard
// input, `outputRead` its end of the child's standard output and error,
// `processInfo` holds the child's process and thread handles, and the
// caller owns all four. Pipe failures and a failed creation are explained in
// `outputEdit` (null: the current output tab).
BOOL StartRedirectedProcess(COutputEdit* outputEdit, LPCTSTR applicationName, LPCTSTR commandLine,
                            PROCESS_INFORMATION* processInfo, DWORD creationFlags, int showWindow,
                            HANDLE* inputWrite, HANDLE* outputRead);
