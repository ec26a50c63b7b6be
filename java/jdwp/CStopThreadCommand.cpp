/*
 * Adds a stop entry whose Stop does the base class's work and then sets the connection's event
 * through a duplicated handle.
 */
#include "java/jdwp/CStopThreadCommand.h"

#include "platform/base/handle.h"

IMPLEMENT_DYNAMIC(CStopThreadCommand, CStopCommand)

CStopThreadCommand::CStopThreadCommand(HANDLE stopEvent)
    : CStopCommand(u"JPDA debugger", u"", DeferRegistration{})
{
    ::DuplicateHandle(::GetCurrentProcess(), stopEvent, ::GetCurrentProcess(), &m_stopEvent, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    // Comes last, so that the handle has been duplicated before the entry is registered.
    Register();
}

CStopThreadCommand::~CStopThreadCommand()
{
    if (m_stopEvent) ::CloseHandle(m_stopEvent);
}

void CStopThreadCommand::Stop()
{
    CStopCommand::Stop();
    if (m_stopEvent) ::SetEvent(m_stopEvent);
}
