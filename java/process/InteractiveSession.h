// Interactive sessions: a console child process whose standard input takes
// queued texts and whose output (standard output and error) is shown in the
// output panel as it comes, complete lines at once and a partial line (a
// prompt) after 200 ms without a new byte.
//
// Three threads serve a session: the session thread writes queued texts,
// the output pump moves assembled text to the output panel, and the pipe
// reader assembles the child's bytes into lines.
#pragma once

#include "platform/base/windef.h"

class COutputEdit;
struct InteractData;

// How long the pump waits for a new byte before it shows a partial line.
constexpr DWORD kPartialLineDelayMs = 200;

// Starts the child with both pipes and the session thread. With `stopEntry`
// the session has an entry "Process" in the list of running operations.
// Null when the child could not be started (the reason is in the output).
// The child is created with `creationFlags`; one created with
// CREATE_SUSPENDED runs once the caller has finished setting the session's
// fields and resumes it (ResumeThread(session->threadHandle)).
InteractData* StartInteractiveSession(COutputEdit* output, int showWindow, LPCTSTR applicationName,
                                      LPCTSTR commandLine, bool stopEntry, DWORD creationFlags);
