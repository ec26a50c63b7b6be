// The entry "Command line debugger" that ends a command-line debugger
// session: it writes the session's exit command and closes the debugger's
// input, or terminates the debugger when there is no exit command.
// Registered after the session's stop entry.
#pragma once

#include "app/shell/CStopCommand.h"

struct InteractData;

class CExitCLProcessCommand : public CStopCommand {
public:
    // Takes a reference on the session and makes its exit event (one per
    // session, so that sessions end independently), then registers the entry.
    explicit CExitCLProcessCommand(InteractData* session);
    ~CExitCLProcessCommand() override;

    void Stop() override;

private:
    InteractData* m_session;
};
