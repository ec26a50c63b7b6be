#include "java/jdwp/CJPDAResumeVMCommand.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAResultData.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/CJPDASimpleCommandData.h"
#include "java/jdwp/JDWPConstants.h"

int CJPDAResumeVMCommand::Send(CJDWChannel& channel)
{
    CJPDASimpleCommandData(jdwp::SET_VIRTUAL_MACHINE, jdwp::CMD_RESUME).Prepare(channel, m_commandId);
    return m_flag ? 5 : 4;
}

int CJPDAResumeVMCommand::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    CJPDAResultData header;
    if (!header.Read(reader) || header.m_errorCode != 0) return -1;
    if (channel.m_session) {
        channel.m_session->SetVMRunning(true);
        channel.RaiseNamedEvent(u"resume", m_flag ? u"step" : u"cont");
    }
    return 1;
}
