/*
 * Finds the breakpoint by class and line, cancels its request and reports it on the channel.
 */
#include "java/jdwp/CJPDAClearBreakpointCommand.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/JDWPCommandTables.h"

int CJPDAClearBreakpointCommand::Send(CJDWChannel& channel)
{
    CJPDAEventCommand* breakpoint = JDWPCommandTables::Instance().FindEventCommand(m_className, m_line);
    if (!breakpoint) return 6;
    // The reference keeps the breakpoint alive while CancelRequest takes it out of the event
    // table.
    breakpoint->AddRef();
    breakpoint->CancelRequest();
    CString text;
    text.Format(u"Breakpoint cleared at %s line %i\r\n", static_cast<LPCTSTR>(m_className), m_line);
    channel.Write(text);
    breakpoint->Release();
    return 6;
}
