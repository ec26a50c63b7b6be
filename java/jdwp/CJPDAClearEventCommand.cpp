/*
 * Sends the clear packet under this command's own id and answers whether the VM accepted it.
 */
#include "java/jdwp/CJPDAClearEventCommand.h"

#include "java/jdwp/CJPDAClearEventCommandData.h"
#include "java/jdwp/CJPDAResultData.h"

int CJPDAClearEventCommand::Send(CJDWChannel& channel)
{
    CJPDAClearEventCommandData(m_eventKind, m_requestId).Prepare(channel, m_commandId);
    return 1;
}

int CJPDAClearEventCommand::HandleReply(CJDWChannel&, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    // A reply cut short counts as an error too.
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    return 1;
}
