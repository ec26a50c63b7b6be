/*
 * Turns a stop request into a last queued command, which the session thread writes to jdb like any
 * other.
 */
#include "java/process/CExitJdbProcessCommand.h"

#include "java/process/InteractData.h"
#include "java/process/QueuedCommand.h"

CExitJdbProcessCommand::CExitJdbProcessCommand(InteractData* session)
    : CStopCommand(u"JDB", u"", DeferRegistration{}), m_session(session)
{
    AddSessionReference(m_session);
    Register(); // last: from here on another thread may stop and delete the entry
}

CExitJdbProcessCommand::~CExitJdbProcessCommand() { ReleaseSession(m_session); }

void CExitJdbProcessCommand::Stop()
{
    CStopCommand::Stop();
    {
        // One lock covers emptying and refilling, so the session thread cannot take an old command
        // in between.
        SessionLock held(m_session);
        for (QueuedCommand* command : m_session->commandQueue) delete command;
        m_session->commandQueue.clear();
        m_session->commandQueue.push_back(new QueuedCommand(u"exit\n", false));
    }
    // The session thread leaves its loop when this is false, before it would write the exit
    // command.
    m_session->running = true;
    ::SetEvent(m_session->queueEvent);
    ::SetEvent(m_session->readyEvent);
}
