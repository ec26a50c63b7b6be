// The end of the user's session for this process's windows, carried out as
// the system does at log-off, and the bridge that turns the signals asking a
// process to end into window messages.
//
// Signals are never handled in signal context here: WatchSignals blocks
// them in every thread and takes them on a thread of its own with sigwait,
// where the program may send and post messages as from any worker thread.
#pragma once

#include "platform/base/windef.h"

#include <csignal>

namespace vesk {

// Asks every top-level window of the process, in z-order, whether the
// session may end (WM_QUERYENDSESSION with `flags` in lParam); the first
// window that answers FALSE keeps the session and nobody after it is asked.
// Then every window that agreed gets WM_ENDSESSION with the outcome in
// wParam (TRUE: the session ends). Answers whether the session ends. Works
// from any thread: the messages are sent, so each window answers on its own
// thread; a window destroyed meanwhile is left out.
BOOL EndSessionOfWindows(LPARAM flags);

// Blocks `signals` for the calling thread (and so for every thread it
// starts later) and starts a thread that takes them one by one and calls
// `onSignal` with each. Call it once, before the process starts other
// threads, so that no thread receives them in signal context.
void WatchSignals(const sigset_t& signals, void (*onSignal)(int signal));

} // namespace vesk
