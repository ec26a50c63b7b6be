/*
 * Ends a debugger session on request, choosing between a polite exit command and termination of
 * the process. Setting exitEvent makes the session thread leave its loop.
 */
#include "java/process/CExitCLProcessCommand.h"

#include "java/process/InteractData.h"
#include "platform/base/process.h"

CExitCLProcessCommand::CExitCLProcessCommand(InteractData* session)
    : CStopCommand(u"Command line debugger", u"", DeferRegistration{}), m_session(session)
{
    AddSessionReference(m_session);
    // Manual-reset and initially unset: once Stop sets it, later waits also return at once.
    if (!m_session->exitEvent) m_session->exitEvent = ::CreateEvent(nullptr, TRUE, FALSE, nullptr);
    Register(); // last: from here on another thread may stop and delete the entry
}

CExitCLProcessCommand::~CExitCLProcessCommand() { ReleaseSession(m_session); }

void CExitCLProcessCommand::Stop()
{
    CStopCommand::Stop();
    // Dropped first, so that no waiting command is sent after the exit command.
    m_session->ClearQueue();
    const CString exitCommand = m_session->ExitCommand();
    if (!exitCommand.IsEmpty()) {
        m_session->WriteInput(exitCommand);
        m_session->CloseInput();
    } else {
        ::TerminateProcess(m_session->processHandle, 0xFFFFFFFF);
    }
    m_session->running = false;
    ::SetEvent(m_session->exitEvent);
}
