// The Tools/Stop entry "JPDA debugger" of a connection to a VM that the
// debugger did not start: stopping it ends the connection. It holds its own
// copy of the connection's stop event, so it stays safe to stop while the
// connection ends by itself.
#pragma once

#include "app/shell/CStopCommand.h"

class CStopThreadCommand : public CStopCommand {
    DECLARE_DYNAMIC(CStopThreadCommand)
public:
    // Registers itself.
    explicit CStopThreadCommand(HANDLE stopEvent);
    ~CStopThreadCommand() override;
    void Stop() override;

private:
    HANDLE m_stopEvent = nullptr;
};
