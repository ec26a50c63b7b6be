/*
 * Runs the log-off exchange of query and end messages over the process's own top-level windows,
 * and moves chosen signals to a thread that waits for them. The windows are gathered first and
 * asked afterwards, so a handler may close windows while the loops run.
 */
#include "platform/win/SessionEnd.h"

#include "platform/base/thread.h"
#include "platform/win/messages.h"
#include "platform/win/winuser.h"

#include <pthread.h>
#include <thread>
#include <vector>

namespace vesk {

namespace {

BOOL CALLBACK CollectOwnWindow(HWND hwnd, LPARAM list)
{
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    if (process == ::GetCurrentProcessId()) reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

} // namespace

BOOL EndSessionOfWindows(LPARAM flags)
{
    std::vector<HWND> windows;
    ::EnumWindows(CollectOwnWindow, reinterpret_cast<LPARAM>(&windows));
    std::vector<HWND> agreed;
    BOOL ending = TRUE;
    for (HWND hwnd : windows) {
        if (!::IsWindow(hwnd)) continue;
        if (!::SendMessage(hwnd, WM_QUERYENDSESSION, 0, flags)) {
            ending = FALSE;
            break;
        }
        agreed.push_back(hwnd);
    }
    // Runs after a refusal too: if A and B agree and C refuses, A and B get WM_ENDSESSION with
    // FALSE.
    for (HWND hwnd : agreed)
        if (::IsWindow(hwnd)) ::SendMessage(hwnd, WM_ENDSESSION, ending, flags);
    return ending;
}

void WatchSignals(const sigset_t& signals, void (*onSignal)(int signal))
{
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, onSignal] {
        for (;;) {
            int signal = 0;
            if (sigwait(&signals, &signal) == 0 && onSignal) onSignal(signal);
        }
    }).detach();
}

} // namespace vesk
