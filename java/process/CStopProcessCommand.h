// The Tools/Stop entry "Process" of a tool run that goes on while the
// script that started it carries on: stopping it ends the child (and what
// the child started) and says so in the run's output.
#pragma once

#include "app/shell/CStopCommand.h"

class COutputEdit;
struct PROCESS_INFORMATION;

class CStopProcessCommand : public CStopCommand {
    DECLARE_DYNAMIC(CStopProcessCommand)
public:
    // Takes over the process and thread handles; registers itself.
    CStopProcessCommand(const PROCESS_INFORMATION& processInfo, COutputEdit* outputEdit);
    // Closes the process and thread handles.
    ~CStopProcessCommand() override;
    void Stop() override;

    // Whether the entry went into the list of running operations (there is
    // none without a main window).
    bool IsListed() const { return m_bListed; }
    HANDLE ProcessHandle() const { return m_hProcess; }

private:
    HANDLE m_hThread;
    HANDLE m_hProcess;
    DWORD m_processId;
    COutputEdit* m_pOutput;
    bool m_bListed = false;
};
