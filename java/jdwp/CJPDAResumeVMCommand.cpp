#include "java/jdwp/CJPDAResumeVMCommand.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDASimpleCommandData.h"
#include "java/jdwp/JDWPConstants.h"

int CJPDAResumeVMCommand::Send(CJDWChannel& channel)
{
    // The VM may report its next stop before its reply to this command: the
    // program is taken as running, and the resume handler runs, before the
    // request goes, so that they never come after that stop.
    if (channel.m_session) {
        channel.m_session->SetVMRunning(true);
        channel.RaiseNamedEvent(u"resume", m_flag ? u"step" : u"cont");
    }
    CJPDASimpleCommandData(jdwp::SET_VIRTUAL_MACHINE, jdwp::CMD_RESUME).Prepare(channel, m_commandId);
    return m_flag ? 5 : 4;
}

int CJPDAResumeVMCommand::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    return header.Read(reader) && header.m_errorCode == 0 ? 1 : -1;
}
