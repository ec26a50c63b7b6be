/*
 * Holds a running child's handles so that a stop request can terminate it. Destroying the entry
 * closes the handles but does not end the child.
 */
#include "java/process/CStopProcessCommand.h"

#include "app/shared/OutputLines.h"
#include "platform/base/handle.h"
#include "platform/base/process.h"

IMPLEMENT_DYNAMIC(CStopProcessCommand, CStopCommand)

CStopProcessCommand::CStopProcessCommand(const PROCESS_INFORMATION& processInfo, COutputEdit* outputEdit)
    : CStopCommand(u"Process", u"", DeferRegistration{}),
      m_hThread(processInfo.hThread),
      m_hProcess(processInfo.hProcess),
      m_processId(processInfo.dwProcessId),
      m_pOutput(outputEdit)
{
    // Registered in the body, once the initialisers have set the handles and the output that Stop
    // uses.
    m_bListed = Register();
}

CStopProcessCommand::~CStopProcessCommand()
{
    if (m_hThread) ::CloseHandle(m_hThread);
    if (m_hProcess) ::CloseHandle(m_hProcess);
}

void CStopProcessCommand::Stop()
{
    CStopCommand::Stop();
    ::TerminateProcess(m_hProcess, 0xFFFFFFFF);
    WriteOutput(u"Process terminated\r\n", -3, m_pOutput, 1, 1);
}
