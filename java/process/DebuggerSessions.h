// jdb and command-line debugger sessions: the debugger runs as a console
// child; queued commands are written to its input, and a reader thread splits
// its output into lines and prompts and hands each line, in this order of
// precedence, to the output handler script, the callback of the command in
// progress, the handler scripts of text patterns, and the output panel.
//
// A jdb session writes every queued command at once and pairs output with
// the command written last; a command-line debugger session writes one
// command at a time and waits for the prompt, recognised by the prompt
// script, before the next. Each has a stop entry ("JDB", "Debugger") that
// terminates the debugger and an exit entry registered after it ("JDB",
// "Command line debugger") that asks it to exit: a first Tools/Stop asks, a
// second one terminates.
#pragma once

#include "platform/base/windef.h"

class COutputEdit;
struct InteractData;

// The idle limits of a command-line debugger: with commands waiting, the
// command in progress is dropped after this long without a new line, the
// first time and then every later time.
constexpr DWORD kFirstIdleLimitMs = 4000;
constexpr DWORD kLaterIdleLimitMs = 1000;

// Verbose 1 echoes every output line, 2 the lines nothing claimed. The
// child is created with `creationFlags`; with CREATE_SUSPENDED the caller
// resumes it once it has set the session's fields. Null when the debugger
// could not be started.
InteractData* StartJdbSession(COutputEdit* output, int showWindow, LPCTSTR applicationName, LPCTSTR commandLine,
                              int verbose, DWORD creationFlags);
InteractData* StartCommandLineDebugSession(COutputEdit* output, int showWindow, LPCTSTR applicationName,
                                           LPCTSTR commandLine, int verbose, DWORD creationFlags);
