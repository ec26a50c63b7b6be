/*
 * Cancels an event request in the VM, if a session is active, and in the local tables.
 */
#include "java/jdwp/CJPDAEventCommand.h"

#include "java/jdwp/CJPDAClearEventCommand.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPCommandTables.h"

void CJPDAEventCommand::CancelRequest()
{
    if (CJPDASession* session = CJPDASession::Active())
        session->QueueUrgentCommand(new CJPDAClearEventCommand(std::uint8_t(GetEventKind()), GetRequestID()));
    // This may drop the last reference, so a caller that goes on using the command needs its own.
    JDWPCommandTables::Instance().RemoveEvent(GetRequestID());
}
