// The entry "JDB" that asks a jdb session's debugger to exit: registered
// after the session's stop entry, so that a first Tools/Stop sends "exit"
// and a second one terminates jdb.
#pragma once

#include "app/shell/CStopCommand.h"

struct InteractData;

class CExitJdbProcessCommand : public CStopCommand {
public:
    // Takes a reference on the session, then registers the entry.
    explicit CExitJdbProcessCommand(InteractData* session);
    ~CExitJdbProcessCommand() override;

    // Drops the waiting commands and queues "exit\n".
    void Stop() override;

private:
    InteractData* m_session;
};
