// The program's wake-up event: a manual-reset event that the close of the
// main window sets so that every wait for it ends at once. Scripts that wait
// while messages keep flowing (the main window's UM_WAIT_WITH_MESSAGES) wait
// on it, so that closing never sits behind a script's pause.
#pragma once

#include "platform/base/windef.h"

// The event, created unsignalled at first use; it lives until the process ends.
HANDLE GetWakeUpEvent();
// Ends every wait for the event: closing calls it.
void SignalWakeUpEvent();
// A close that was refused puts the event back, so that later waits wait again.
void ResetWakeUpEvent();
