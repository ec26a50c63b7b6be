// The entry of a session in the list of running operations ("Process",
// "JDB" or "Debugger"). Its Stop ends the session and terminates the child;
// deleting it runs the session's end script (OnNotify with an empty text).
#pragma once

#include "app/shell/CStopCommand.h"

struct InteractData;
struct PROCESS_INFORMATION;

class CStopInteractiveProcessCommand : public CStopCommand {
public:
    // Takes a reference on the session and copies of the child's handles,
    // then registers the entry.
    CStopInteractiveProcessCommand(InteractData* session, LPCTSTR name, const PROCESS_INFORMATION& info);
    ~CStopInteractiveProcessCommand() override;

    void Stop() override;

private:
    InteractData* m_session;
    HANDLE m_hThread = nullptr;
    HANDLE m_hProcess = nullptr;
    DWORD m_processId = 0;
};
