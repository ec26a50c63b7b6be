/*
 * Sends the version request and, on an error-free reply, raises the "Version" event on the channel
 * with a one-line text; a failed read or an error code raises nothing.
 */
#include "java/jdwp/CJPDAVersionVMCommand.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAGetVersionVMResultData.h"
#include "java/jdwp/CJPDASimpleCommandData.h"
#include "java/jdwp/JDWPConstants.h"

#include "platform/base/utf.h"

int CJPDAVersionVMCommand::Send(CJDWChannel& channel)
{
    CJPDASimpleCommandData(jdwp::SET_VIRTUAL_MACHINE, jdwp::CMD_VERSION).Prepare(channel, m_commandId);
    return 1;
}

int CJPDAVersionVMCommand::HandleReply(CJDWChannel& channel, JDWPPacketReader& reader)
{
    CJPDAGetVersionVMResultData version;
    if (!version.Read(reader) || version.m_errorCode != 0) return -1;
    // A description D, version 1 and 8, VM version V and name N give "D (1:8) [V:N]" between two
    // line feeds.
    CString text(u"\n");
    text += CString(vesk::Utf8ToUtf16(version.m_description).c_str());
    text.AppendFormat(u" (%i:%i) ", version.m_major, version.m_minor);
    text += u"[";
    text += CString(vesk::Utf8ToUtf16(version.m_vmVersion).c_str());
    text += u":";
    text += CString(vesk::Utf8ToUtf16(version.m_vmName).c_str());
    text += u"]\n";
    channel.RaiseNamedEvent(u"Version", text);
    return 1;
}
